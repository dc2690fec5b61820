/*
 * A container component with a native window. It keeps an ordered list of children and lays them
 * out with an explicit layout manager or one of four built-in arrangements, recording the content
 * sizes that the size queries use. It paints its background from its parent, a colour, a hover
 * fill or a drawer, going through an off-screen buffer where needed. It forwards wheel, key, click
 * and mouse-move messages and collects files and web addresses dropped on it, telling each event's
 * listener list through notify. Once a native window exists, work on the children list runs on
 * that window's thread via sentToOwner; children added before then are attached when setParent
 * makes the window.
 */
#include "gui/win/Box.h"

#include "gui/win/UrlDropTarget.h"

#include <cassert>
#include <cmath>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "gui/ILayoutManager.h"
#include "gui/drawer/IWindow.h"
#include "gui/layout/FlowH.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/MemoryDc.h"
#include "platform/shell/Drop.h"
#include "platform/thread/Thread.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;
using col::_array::ArrayP;

namespace {

// Process-wide and null until setLatchedQuery is called; while null, hitTest makes every
// client-area hit on a hit-transparent box pass through.
Box::LatchedQuery latchedQuery = nullptr;

// Each list taken here is freed with delete in the destructor.
ArrayP* newList() {
    return thread::take<ArrayP>();
}

// A null component or one that is not an IBox counts as not using flow.
bool usesFlow(const IComponent* c) {
    auto* box = dynamic_cast<const IBox*>(c);
    return box && box->getLayoutKind() == IBox::kFlow;
}

// A percentage of a size, to the nearest pixel with halves away from zero.
int32_t percentOf(int32_t size, int32_t percent) {
    // Halves round away from zero: 50% of 333 is 166.5, which gives 167.
    return int32_t(std::lround(double(size) * percent / 100.0));
}

} // namespace

void Box::setLatchedQuery(LatchedQuery query) {
    latchedQuery = query;
}

Box::Box()
    : children_(newList()), droppedFiles_(thread::take<str::strarray::StrArray>()),
      droppedUrl_(thread::take<str::strbuffer::StrBuffer>()), fileDropListeners_(newList()),
      urlDropListeners_(newList()), wheelListeners_(newList()), layoutListeners_(newList()),
      boundsListeners_(newList()), paintListeners_(newList()), clickListeners_(newList()) {
    // The member initializers only make the lists; resetBox sets every other field to its starting
    // value.
    resetBox();
}

Box::~Box() {
    // reset runs first so that the children are released and the address drop target revoked while
    // the lists still exist.
    reset();
    for (ArrayP* a : {children_, fileDropListeners_, urlDropListeners_, wheelListeners_, layoutListeners_,
                      boundsListeners_, paintListeners_, clickListeners_})
        delete a;
    delete droppedFiles_;
    delete droppedUrl_;
}

void Box::reset() {
    visibilityLocked_ = false;
    setAcceptUrls(false);
    // Children are released here because resetBox only empties the list without releasing them.
    removeAll(true);
    resetComponent();
    resetBox();
}

void Box::resetBox() {
    children_->clear();
    transparent_ = true;
    layoutKind_ = kColumn;
    hAlign_ = vAlign_ = hGap_ = vGap_ = 0;
    marginLeft_ = marginRight_ = marginTop_ = marginBottom_ = 0;
    acceptFiles_ = acceptUrls_ = false;
    for (ArrayP* a : {fileDropListeners_, urlDropListeners_, wheelListeners_, layoutListeners_,
                      boundsListeners_, paintListeners_, clickListeners_})
        a->clear();
    droppedFiles_->reset();
    dropCut_ = false;
    droppedUrl_->clear();
    zeroMinWidth_ = zeroMinHeight_ = false;
    // The drawer is released only when the box owns it; the layout manager handed to
    // setLayoutManager is always released.
    if (backgroundDrawer_ && ownsDrawer_) backgroundDrawer_->release();
    backgroundDrawer_ = nullptr;
    ownsDrawer_ = false;
    if (layoutManager_) layoutManager_->release();
    layoutManager_ = nullptr;
    releasePaintBuffer();
    hitTransparent_ = true;
    hovering_ = hoverColorSet_ = false;
    hoverColor_ = 0;
    explicitMinWidth_ = -1;
    layoutDepth_ = 0;
    creating_ = false;
    wheelBusy_ = false;
    content_ = layout::ContentSizes{};
    wheelLines_ = 0;
    paintDC_ = nullptr;
    paintCancelled_ = false;
}

void Box::handleEvent(base::IObject* source, int32_t code) {
    // The web-address drop target reports a dropped address; boxes ignore everything else.
    if (source && source == urlTarget_ && code == UrlDropTarget::kUrlDropped && handle())
        w::sendMessage(handle(), TKM_URL_DROPPED, 0, 0);
}

void Box::setAcceptUrls(bool accept) {
    // The flag is stored even without a window, so that setParent can make the target once the
    // window exists.
    acceptUrls_ = accept;
    if (accept)
        createUrlTarget();
    else
        dropUrlTarget();
}

void Box::createUrlTarget() {
    // Does nothing with a target already made or without a window; a target that fails to register
    // is dropped, and acceptUrls_ stays set so that the next setParent tries again.
    if (urlTarget_ || !handle()) return;
    urlTarget_ = new UrlDropTarget();
    urlTarget_->setOwner(this);
    if (!urlTarget_->registerOn(handle())) dropUrlTarget();
}

void Box::dropUrlTarget() {
    if (!urlTarget_) return;
    urlTarget_->revoke();
    delete urlTarget_;
    urlTarget_ = nullptr;
}

void Box::notify(ArrayP* listeners, int32_t code) {
    uint32_t n = listeners->count();
    if (n == 0) return;
    // A listener may add listeners while it is told: walk what was registered before.
    std::vector<events::IEventListener*> snapshot(n);
    for (uint32_t i = 0; i < n; ++i)
        snapshot[i] = static_cast<events::IEventListener*>(listeners->get(i));
    for (events::IEventListener* l : snapshot)
        l->handleEvent(this, code);
}

// ---- Sizes --------------------------------------------------------------------------

int32_t Box::getInnerWidth() const {
    // Clamped at zero: width 10 with margins 8 and 8 gives 0.
    return std::max(width_ - marginLeft_ - marginRight_, 0);
}

void Box::setInnerWidth(int32_t w) {
    setWidth(std::max(w + marginLeft_ + marginRight_, 0));
}

int32_t Box::getInnerHeight() const {
    return std::max(height_ - marginTop_ - marginBottom_, 0);
}

void Box::setInnerHeight(int32_t h) {
    setHeight(std::max(h + marginTop_ + marginBottom_, 0));
}

int32_t Box::getMinimumWidth() const {
    // Order of precedence: zeroMinWidth_, then a fixed width, then margins plus content, raised to
    // explicitMinWidth_. Margins 4 + 4 with content 50 and an explicit minimum of 80 give 80.
    if (zeroMinWidth_) return 0;
    if (fixedWidth_ >= 0) return fixedWidth_;
    int32_t m = marginLeft_ + marginRight_ + content_.minWidth;
    return explicitMinWidth_ >= 0 ? std::max(m, explicitMinWidth_) : m;
}

int32_t Box::getMinimumHeight() const {
    if (zeroMinHeight_) return 0;
    if (fixedHeight_ >= 0) return fixedHeight_;
    return marginTop_ + marginBottom_ + content_.minHeight;
}

int32_t Box::getPreferredWidth() const {
    // A percentage applies only while the box has a parent; without one the content decides.
    if (fixedWidth_ >= 0) return fixedWidth_;
    if (percentWidth_ >= 0 && parent_) return percentOf(parent_->getInnerWidth(), percentWidth_);
    return marginLeft_ + marginRight_ + std::max(content_.minWidth, content_.prefWidth);
}

int32_t Box::getPreferredHeight() const {
    if (fixedHeight_ >= 0) return fixedHeight_;
    if (percentHeight_ >= 0 && parent_) return percentOf(parent_->getInnerHeight(), percentHeight_);
    return marginTop_ + marginBottom_ + std::max(content_.minHeight, content_.prefHeight);
}

void Box::setSizeClamped(int32_t w, int32_t h) {
    ComponentBase::setSizeClamped(w, h);
    // Laid out after the clamped size is set, so that the children follow the new size.
    doLayout();
}

// ---- Bounds ---------------------------------------------------------------------------

void Box::setLocation(int32_t x, int32_t y) {
    ComponentBase::setLocation(x, y);
    notify(boundsListeners_, kBoundsSet);
}

void Box::setSize(int32_t w, int32_t h) {
    ComponentBase::setSize(w, h);
    notify(boundsListeners_, kBoundsSet);
}

void Box::setBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
    ComponentBase::setBounds(x, y, w, h);
    if (!handle()) pending_ = true;
    notify(boundsListeners_, kBoundsSet);
}

void Box::beginDefer() {
    // Set here directly and passed to every child, so that the whole subtree defers.
    deferred_ = true;
    for (int32_t i = 0; i < getChildCount(); ++i)
        getChild(i)->beginDefer();
}

void Box::endDefer() {
    ComponentBase::endDefer();
    for (int32_t i = 0; i < getChildCount(); ++i)
        getChild(i)->endDefer();
}

void Box::setMarginsTo(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    // Compared before assigning, so that children are moved only when a margin really changes.
    bool changed =
        left != marginLeft_ || right != marginRight_ || top != marginTop_ || bottom != marginBottom_;
    marginLeft_ = left;
    marginRight_ = right;
    marginTop_ = top;
    marginBottom_ = bottom;
    // Children move with the inner area, also when the margins go back to 0.
    if (changed && handle())
        for (int32_t i = 0; i < getChildCount(); ++i)
            getChild(i)->setOrigin(marginLeft_, marginTop_);
}

void Box::applyChildOrigins() {
    // With both margins zero no origin is set here; setMarginsTo covers margins that go back to
    // zero.
    if (marginLeft_ == 0 && marginTop_ == 0) return;
    for (int32_t i = 0; i < getChildCount(); ++i)
        getChild(i)->setOrigin(marginLeft_, marginTop_);
}

void Box::setPercentWidth(int32_t percent, bool notifyParent) {
    // Fixed and percentage sizes exclude each other: each setter clears the other, since the size
    // queries check the fixed size first.
    fixedWidth_ = -1;
    percentWidth_ = percent;
    if (handle()) relayoutBox(notifyParent);
}

void Box::setPercentHeight(int32_t percent, bool notifyParent) {
    fixedHeight_ = -1;
    percentHeight_ = percent;
    if (handle()) relayoutBox(notifyParent);
}

void Box::setFixedWidth(int32_t px, bool notifyParent) {
    percentWidth_ = -1;
    fixedWidth_ = px;
    if (handle()) relayoutBox(notifyParent);
}

void Box::setFixedHeight(int32_t px, bool notifyParent) {
    percentHeight_ = -1;
    fixedHeight_ = px;
    if (handle()) relayoutBox(notifyParent);
}

void Box::relayoutBox(bool notifyParent) {
    if (handle()) doLayout();
    // The parent is laid out again only when asked, so a parent can size several children and lay
    // out once.
    if (notifyParent && parent_) relayoutParent();
}

void Box::relayoutParent() {
    if (!parent_) return;
    parent_->relayout();
    // A second relayout runs when this box or its parent flows.
    if (usesFlow(this) || usesFlow(parent_)) parent_->relayout();
}

// ---- Layout ---------------------------------------------------------------------------

void Box::doLayout() {
    // 1. No pass while the native window is being made, nor deeper than two nested passes.
    if (creating_ || layoutDepth_ >= 2) return;
    // The depth guard lets a pass start one nested pass, such as a layout listener resizing the
    // box through setSizeClamped, but stops a third.
    ++layoutDepth_;
    // 2. The content sizes start from nothing.
    content_ = layout::ContentSizes{};
    // 3. The explicit manager, or the algorithm of the layout kind.
    if (getChildCount() > 0) {
        // An explicit manager wins over layoutKind_; without children neither runs and the content
        // sizes stay zero, so only the margins count.
        if (layoutManager_) {
            layoutManager_->layoutContainer(this);
        } else {
            switch (layoutKind_) {
            case kRow:
                layout::Layouts::row(this, hAlign_, vAlign_, hGap_, &content_);
                break;
            case kFlow:
                layout::Layouts::flow(this, hAlign_, vAlign_, hGap_, vGap_, &content_);
                break;
            case kPile:
                layout::Layouts::pile(this, hAlign_, vAlign_, &content_);
                break;
            default:
                layout::Layouts::column(this, hAlign_, vAlign_, vGap_, &content_);
                break;
            }
        }
    }
    // 4. The layout listeners.
    notify(layoutListeners_, kLaidOut);
    // 5.
    --layoutDepth_;
}

ILayoutManager* Box::getLayoutManager() {
    // The shared FlowH fallback is what this accessor returns; doLayout does not use it and falls
    // back to the layout kind instead.
    return layoutManager_ ? layoutManager_ : defaultLayoutManager();
}

ILayoutManager* Box::defaultLayoutManager() const {
    return layout::FlowH::shared();
}

void Box::setLayoutManager(ILayoutManager* manager) {
    // Setting the same manager again keeps it; a different one releases the old manager, and the
    // box releases the current one in resetBox.
    if (layoutManager_ && layoutManager_ != manager) layoutManager_->release();
    layoutManager_ = manager;
}

// ---- Children -------------------------------------------------------------------------

bool Box::sentToOwner(const std::function<void()>& job) {
    w::Hwnd h = handle();
    // False without a window or when already on the window's thread, so that the caller does the
    // work in place; otherwise the job runs on the window's thread.
    if (!h || w::getWindowThreadId(h) == plat::thread::currentThreadId()) return false;
    Toolkit::runOnThreadOf(h, job);
    return true;
}

void Box::add(IComponent* child) {
    if (!child) return;
    // The list of children is the window's thread's while the box has a native window: it
    // paints and lays out from it. The child's native window is made there too.
    if (sentToOwner([&] { add(child); })) return;
    // Without a window the child is only listed; setParent attaches it when the window is made.
    children_->add(child);
    if (handle()) w::sendMessage(handle(), TKM_ATTACH_CHILD, 0, reinterpret_cast<plat::LParam>(child));
}

void Box::attachChild(IComponent* child) {
    // A child whose native window could not be made has told the user so; it stays listed
    // without one, as before.
    (void)child->setParent(this);
    // The new child gets the margins as its origin when either margin is not zero.
    applyChildOrigins();
}

void Box::remove(IComponent* child, bool recursive) {
    if (sentToOwner([&] { remove(child, recursive); })) return;
    // Only the first occurrence is removed; a child not found removes nothing, but the layout
    // still runs.
    int32_t index = -1;
    for (int32_t i = 0; i < getChildCount(); ++i)
        if (getChild(i) == child) {
            index = i;
            break;
        }
    if (index >= 0) {
        children_->removeRange(uint32_t(index), 1);
        // A recursive removal empties a child container before it is detached.
        if (recursive && child->isContainer()) child->removeAll(recursive);
        (void)child->setParent(nullptr);
        // The box holds a reference to each listed child and gives it up here.
        child->release();
    }
    doLayout();
}

void Box::removeAll(bool recursive) {
    if (sentToOwner([&] { removeAll(recursive); })) return;
    // Walks from the end and clears each slot before the child is released, so the list never
    // holds a released child while that child's removeAll runs.
    for (int32_t i = getChildCount() - 1; i >= 0; --i) {
        IComponent* child = getChild(i);
        children_->set(uint32_t(i), nullptr);
        if (recursive && child->isContainer()) child->removeAll(recursive);
        (void)child->setParent(nullptr);
        child->release();
    }
    children_->clear();
}

void Box::reverseChildren() {
    // Only the order changes; no layout runs.
    int32_t n = getChildCount();
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        void* t = children_->get(uint32_t(i));
        children_->set(uint32_t(i), children_->get(uint32_t(j)));
        children_->set(uint32_t(j), t);
    }
}

void Box::showOnly(int32_t index) {
    // An index out of range hides every child.
    for (int32_t i = 0; i < getChildCount(); ++i)
        if (i != index) getChild(i)->setVisible(false, true);
    if (index >= 0 && index < getChildCount()) getChild(index)->setVisible(true, true);
}

void Box::showOnlyPage(int32_t index) {
    auto asBox = [](IComponent* c) -> Box* {
        // Matches the class name exactly, so only components reporting this name are treated as
        // boxes.
        return std::u16string_view(c->getClassName()) == u"s_gui_win_Box" ? static_cast<Box*>(c) : nullptr;
    };
    for (int32_t i = 0; i < getChildCount(); ++i) {
        if (i == index) continue;
        IComponent* c = getChild(i);
        c->setVisible(false, true);
        c->setOrigin(0, 3000);
        // Locked so that a later setVisible(true) on a hidden page, such as a recursive show from
        // the parent, is ignored.
        if (Box* b = asBox(c)) b->setVisibilityLocked(true);
    }
    // An index out of range leaves every page hidden.
    if (index < 0 || index >= getChildCount()) return;
    IComponent* page = getChild(index);
    // Unlocked before it is shown, since setVisible does nothing on a locked box.
    if (Box* b = asBox(page)) b->setVisibilityLocked(false);
    page->setOrigin(0, 0);
    page->setVisible(true, true);
}

// ---- Native window --------------------------------------------------------------------

bool Box::setParent(IComponent* parent) {
    if (!parent) {
        // A null parent detaches: the address target and the native window go, and the box no
        // longer refers to a parent or window.
        dropUrlTarget();
        if (handle()) detachNative();
        parent_ = nullptr;
        window_ = nullptr;
        return true;
    }
    parent_ = parent;
    window_ = parent->getWindow();
    // When the native window cannot be made, nothing is attached and false is returned.
    if (!createNative(parent)) return false;
    // WS_EX_CONTROLPARENT lets dialog keyboard navigation step into the box's child controls.
    uint32_t ex = uint32_t(w::getWindowLong(handle(), plat::GWL_EXSTYLE)) | plat::WS_EX_CONTROLPARENT;
    w::setWindowLong(handle(), plat::GWL_EXSTYLE, intptr_t(ex));
    if (acceptFiles_) plat::shell::dragAcceptFiles(handle(), true);
    if (acceptUrls_) createUrlTarget();
    // The children that were added before the window existed, laid out once afterwards.
    creating_ = true;
    for (int32_t i = 0; i < getChildCount(); ++i)
        w::sendMessage(handle(), TKM_ATTACH_CHILD, 0, reinterpret_cast<plat::LParam>(getChild(i)));
    creating_ = false;
    doLayout();
    relayoutParent();
    if (visible_ && !visibilityLocked_) {
        // Cleared so that setVisible does not take its early return and does show the window and
        // the children.
        visible_ = false; // shown below, with its children
        setVisible(true, true);
    }
    return true;
}

void Box::setVisible(bool show, bool recursive) {
    if (visibilityLocked_) return;
    if (show) {
        // Already shown: either there is no window yet, or the window is visible.
        if (visible_ && (!handle() || nativeVisible())) return;
        // SW_SHOWNA shows the window without activating it.
        if (handle()) w::showWindow(handle(), plat::SW_SHOWNA);
        visible_ = true;
        if (recursive)
            for (int32_t i = 0; i < getChildCount(); ++i)
                getChild(i)->setVisible(true, true);
        if (handle() && parent_) {
            parent_->relayout();
            parent_->relayout();
        }
    } else {
        if (!visible_) return;
        if (handle()) w::showWindow(handle(), plat::SW_HIDE);
        visible_ = false;
        if (recursive)
            for (int32_t i = 0; i < getChildCount(); ++i)
                getChild(i)->setVisible(false, true);
        // The buffer is freed while hidden; the next paint makes it again.
        releasePaintBuffer();
        if (handle()) setLocation(-10000, 10000);
    }
}

void Box::setAcceptFiles(bool accept) {
    acceptFiles_ = accept;
    // Through the shell's drop service, which also takes the desktop's drags to the box.
    if (handle()) plat::shell::dragAcceptFiles(handle(), accept);
}

void Box::setBackgroundDrawer(drawer::IWindow* drawer, bool owned) {
    // The old drawer is released only if the box owned it and it is being replaced by another.
    if (backgroundDrawer_ && ownsDrawer_ && backgroundDrawer_ != drawer) backgroundDrawer_->release();
    backgroundDrawer_ = drawer;
    ownsDrawer_ = owned;
    repaint();
}

void Box::setHoverColor(uint8_t r, uint8_t g, uint8_t b) {
    hoverColorSet_ = true;
    hoverColor_ = plat::rgb(r, g, b);
}

void Box::releasePaintBuffer() {
    if (paintBuffer_) paintBuffer_->release();
    paintBuffer_ = nullptr;
}

void Box::addClickListener(events::IEventListener* l) {
    clickListeners_->add(l);
    // Once a click listener exists the box stops being hit-transparent, so it gets hits and mouse
    // moves.
    hitTransparent_ = false;
}

image::win::BufferedImage* Box::getBackgroundImage(int32_t* offsetX, int32_t* offsetY) {
    if (paintBuffer_) {
        if (offsetX) *offsetX = 0;
        if (offsetY) *offsetY = 0;
        return paintBuffer_;
    }
    if (!parent_) return nullptr;
    // Without its own buffer the box uses its parent's, with the offset summed up the chain: the
    // parent's offset plus this box's origin and position, e.g. 0 + 4 + 10 = 14.
    int32_t ox = 0, oy = 0;
    image::win::BufferedImage* img = parent_->getBackgroundImage(&ox, &oy);
    if (offsetX) *offsetX = ox + originX_ + x_;
    if (offsetY) *offsetY = oy + originY_ + y_;
    return img;
}

// ---- Messages -------------------------------------------------------------------------

bool Box::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    assert(!handle() || plat::window::getWindowThreadId(handle()) == plat::thread::currentThreadId());
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_ERASEBKGND:
        // Answering 1 claims the erase is done; the whole background is drawn in paint.
        result = 1;
        return true;
    case plat::WM_NCHITTEST:
        result = hitTest(wParam, lParam);
        return true;
    case plat::WM_GETDLGCODE:
        // DLGC_WANTALLKEYS is added to the default answer so that the box receives every key.
        result = defaultProc(message, wParam, lParam) | plat::DLGC_WANTALLKEYS;
        return true;
    case plat::WM_KEYDOWN: {
        w::Hwnd parentHandle = nativeOf(parent_);
        // A key goes to the parent's window first; it counts as handled only when the parent
        // answers 0, otherwise default processing runs.
        if (parentHandle && w::sendMessage(parentHandle, message, wParam, lParam) == 0) {
            result = 0;
            return true;
        }
        return false;
    }
    case plat::WM_MOUSEMOVE:
        // A hit-transparent box leaves mouse moves to default processing.
        if (hitTransparent_) return false;
        mouseMove(wParam, lParam);
        result = 0;
        return true;
    case plat::WM_LBUTTONDOWN:
        if (clickListeners_->count() == 0) return false;
        notify(clickListeners_, kClicked);
        result = 1;
        return true;
    case plat::WM_MOUSEWHEEL:
        result = wheel(wParam, lParam);
        return true;
    case plat::WM_DROPFILES:
        dropFiles(wParam);
        result = 0;
        return true;
    case TKM_URL_DROPPED:
        // The address is read from the target when the message arrives; without a target it is
        // empty.
        droppedUrl_->assign(urlTarget_ ? urlTarget_->getUrl() : u"");
        notify(urlDropListeners_, kUrlDropped);
        result = 0;
        return true;
    case plat::WM_DESTROY:
        // The target is revoked before the window goes; returning false lets default processing
        // continue.
        dropUrlTarget();
        return false;
    case TKM_ATTACH_CHILD:
        if (lParam) attachChild(reinterpret_cast<IComponent*>(lParam));
        result = 0;
        return true;
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
}

plat::LResult Box::hitTest(plat::WParam wParam, plat::LParam lParam) {
    plat::LResult answer = defaultProc(plat::WM_NCHITTEST, wParam, lParam);
    // Only client-area hits are made transparent; borders and other non-client answers are kept.
    if (!hitTransparent_ || answer != plat::HTCLIENT) return answer;
    // A latched button stays reachable through a hit-transparent box.
    if (latchedQuery) {
        plat::Point p{plat::xOfLParam(lParam), plat::yOfLParam(lParam)};
        for (int32_t i = 0; i < getChildCount(); ++i) {
            IComponent* c = getChild(i);
            if (std::u16string_view(c->getClassName()) != u"s_gui_win_Button") continue;
            // An enabled button child under the pointer that the latched query accepts keeps the
            // hit on the box.
            if (c->containsScreenPoint(p.x, p.y) && c->isEnabled() && latchedQuery(c)) return answer;
        }
    }
    return plat::HTTRANSPARENT;
}

void Box::mouseMove(plat::WParam wParam, plat::LParam lParam) {
    // While the left button is held, the hover state and the capture stay as they are.
    if (wParam & plat::MK_LBUTTON) return;
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
    if (inside) {
        if (!hovering_) {
            hovering_ = true;
            w::invalidateRect(handle(), nullptr, true);
            w::updateWindow(handle());
        }
        // Capture while the pointer is inside means the move that leaves the box still arrives
        // here, so the hover can be ended.
        if (w::getCapture() != handle()) w::setCapture(handle());
    } else {
        if (w::getCapture() == handle()) w::releaseCapture();
        if (hovering_) {
            hovering_ = false;
            w::invalidateRect(handle(), nullptr, true);
            w::updateWindow(handle());
        }
    }
}

plat::LResult Box::wheel(plat::WParam wParam, plat::LParam lParam) {
    // 1. A wheel message that comes back to a box already handling one stops here.
    if (wheelBusy_) return 1;
    wheelBusy_ = true;
    plat::LResult result = 1;
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    // 2. A shown child container under the pointer gets the wheel first.
    if (containsScreenPoint(x, y)) {
        for (int32_t i = 0; i < getChildCount(); ++i) {
            IComponent* c = getChild(i);
            w::Hwnd ch = nativeOf(c);
            if (!c->isContainer() || !c->isShown() || !c->containsScreenPoint(x, y) || !ch) continue;
            // A child's answer of 0 means it used the wheel.
            if (w::sendMessage(ch, plat::WM_MOUSEWHEEL, wParam, lParam) == 0) {
                wheelBusy_ = false;
                return 0;
            }
        }
    }
    // 3. Otherwise this box's wheel listeners, or the top-level window.
    if (wheelListeners_->count() > 0) {
        uint32_t lines = 3;
        w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // Only the sign of the delta is used: a delta of -240 still gives -lines, one step.
        int16_t delta = int16_t(plat::hiWord(wParam));
        wheelLines_ = delta < 0 ? -int32_t(lines) : int32_t(lines);
        notify(wheelListeners_, kWheel);
        result = 0;
    } else if (w::Hwnd top = w::getTopLevel(handle()); top && top != handle()) {
        result = w::sendMessage(top, plat::WM_MOUSEWHEEL, wParam, lParam);
    }
    wheelBusy_ = false;
    return result;
}

void Box::dropFiles(plat::WParam drop) {
    static std::mutex dropMutex;
    // A single mutex for all boxes means one drop is read at a time.
    std::lock_guard<std::mutex> lock(dropMutex);
    const Toolkit::DropQueries& q = Toolkit::dropQueries();
    droppedFiles_->reset();
    dropCut_ = q.cut && q.cut(drop);
    if (q.count && q.length && q.name) {
        uint32_t n = q.count(drop);
        std::vector<char16_t> buffer;
        for (uint32_t i = 0; i < n; ++i) {
            // Each name is read whole: a name cut short could name another file.
            uint32_t length = q.length(drop, i);
            buffer.assign(size_t(length) + 1, u'\0');
            uint32_t got = q.name(drop, i, buffer.data(), length + 1);
            // A name whose read length differs from the reported length is skipped.
            if (got != length) continue;
            str::strarray::addText(droppedFiles_, buffer.data());
        }
    }
    // The names are ours now: the drop's own list goes before the listeners copy them again.
    if (q.finish) q.finish(drop);
    notify(fileDropListeners_, kFilesDropped);
}

// ---- Painting -------------------------------------------------------------------------

bool Box::preparePaintBuffer(gdi::Hdc dc, int32_t width, int32_t height) {
    // Made for the window's context: at a scaled screen's resolution, so the background and
    // what is drawn on it stay sharp; kept while the size and the resolution stay.
    if (!paintBuffer_) paintBuffer_ = thread::take<image::win::BufferedImage>();
    // If no buffer can be had, or it cannot be prepared, paint draws no background at all.
    return paintBuffer_ && paintBuffer_->prepareFor(dc, width, height);
}

void Box::paint() {
    w::PaintStruct ps;
    gdi::Hdc dc = w::beginPaint(handle(), &ps);
    // 1. The paint listeners.
    paintCancelled_ = false;
    if (paintListeners_->count() > 0) {
        paintDC_ = dc;
        notify(paintListeners_, kPainting);
        paintDC_ = nullptr;
    }
    if (!paintCancelled_) {
        // 2. Children are not painted over.
        for (int32_t i = 0; i < getChildCount(); ++i) {
            w::Hwnd ch = nativeOf(getChild(i));
            if (!ch || !w::isWindowVisible(ch)) continue;
            plat::Rect r;
            w::getWindowRect(ch, &r);
            plat::Point o{r.left, r.top};
            w::screenToClient(handle(), &o);
            gdi::excludeClipRect(dc, o.x, o.y, o.x + r.width(), o.y + r.height());
        }
        // 3. The background: straight from the parent, or through the paint buffer.
        bool hoverFill = hovering_ && hoverColorSet_;
        // The direct path is taken only while there is no buffer; once a buffer exists, for
        // example after a hover fill, painting goes through it until it is released.
        if (transparent_ && !paintBuffer_ && !backgroundDrawer_ && !hoverFill) {
            if (!paintFromParent(dc))
                gdi::fillSolidRect(dc, plat::Rect{0, 0, width_, height_}, backgroundColor_);
        } else if (preparePaintBuffer(dc, width_, height_)) {
            gdi::MemoryDc memory(dc, paintBuffer_->bitmap());
            gdi::Hdc mem = memory.get();
            plat::Rect all{0, 0, width_, height_};
            // A hover fill replaces the background; the drawer draws on top of either, and the
            // result is copied in one blit.
            if (hoverFill)
                gdi::fillSolidRect(mem, all, hoverColor_);
            else if (!transparent_ || !paintFromParent(mem))
                gdi::fillSolidRect(mem, all, backgroundColor_);
            if (backgroundDrawer_) backgroundDrawer_->paint(mem, 0, 0, width_, height_);
            gdi::bitBlt(dc, 0, 0, width_, height_, mem, 0, 0, gdi::SRCCOPY);
        }
    }
    // 4.
    w::endPaint(handle(), &ps);
}

} // namespace s::gui::win
