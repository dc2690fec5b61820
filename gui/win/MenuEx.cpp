/*
 * Implements the menu bar. Its entries are items or pop-ups, laid out side by side with the item
 * font and painted through a memory bitmap with the skin's drawer or the built-in one. Mouse
 * messages drive the hot, pressed and open states. Opening a pop-up runs its modal tracking inside
 * openHotPopup, and meanwhile a hover timer sends WM_MOUSEMOVE again, so moving onto another
 * pop-up entry closes the current pop-up and the loop opens the next. Language changes go to the
 * bar's thread, where handleEvent relabels, remeasures and repaints.
 */
#include "gui/win/MenuEx.h"

#include <algorithm>
#include <chrono>

#include "core/base/Held.h"
#include "gui/drawer/IMenu.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/menu/win/Basic.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Font.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/MemoryDc.h"
#include "platform/window/Find.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;
using menuitem::MenuItem;

namespace {

// Milliseconds on the steady clock; only differences from lastPopupClose_ are used.
uint64_t steadyMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Shared by every bar and swapped by setClock.
MenuEx::Clock clockNow = &steadyMs;

} // namespace

MenuEx::Clock MenuEx::setClock(Clock clock) {
    Clock old = clockNow;
    // A null clock restores steadyMs, so clockNow is never null when it is called.
    clockNow = clock ? clock : &steadyMs;
    return old;
}

// The fonts and the built-in drawer are taken once per object and survive reset; only the
// destructor deletes them.
MenuEx::MenuEx()
    : itemFont_(thread::take<Font>()), hotItemFont_(thread::take<Font>()),
      drawer_(thread::take<drawer::menu::win::Basic>()) {
    reset();
}

MenuEx::~MenuEx() {
    reset();
    delete itemFont_;
    delete hotItemFont_;
    delete drawer_;
}

void MenuEx::reset() {
    // Unsubscribes from the localizer and skinner before the listener lists are cleared.
    setLocalizer(nullptr);
    setSkinner(nullptr);
    resetComponent();
    marginLeft_ = marginRight_ = marginTop_ = marginBottom_ = 0;
    transparent_ = true; // the bar shows its parent's background
    minContentWidth_ = minContentHeight_ = prefContentWidth_ = prefContentHeight_ = 0;
    for (Font* f : {itemFont_, hotItemFont_}) {
        f->reset();
        f->setSizeCode(-2);
    }
    // A skin drawer is released only when owned; one borrowed from a skin is just dropped.
    if (skinDrawer_ && ownsSkinDrawer_) skinDrawer_->release();
    skinDrawer_ = nullptr;
    ownsSkinDrawer_ = false;
    releaseEntries();
    hotIndex_ = -1;
    pressed_ = popupOpen_ = reopenPending_ = closedForSwitch_ = tracking_ = false;
    popupWindow_ = nullptr;
    lastPopupClose_ = 0;
    // -1,-1 makes the first mouseMove count as a move.
    lastMouse_ = plat::Point{-1, -1};
    listeners_.clear();
    selectedId_ = -1;
    languageListeners_.clear();
    openListeners_.clear();
    horizontalPadding_ = 6;
    verticalPadding_ = 3;
    zeroMinWidth_ = true;
    singleButton_ = openOnHover_ = lastEntryAtRight_ = drawerOption_ = false;
}

void MenuEx::releaseEntries() {
    for (Entry& e : entries_) {
        // kind is the only record of the object's type, so it chooses the cast before release.
        if (e.kind == kPopup)
            static_cast<PopupMenu*>(e.object)->release();
        else
            static_cast<MenuItem*>(e.object)->release();
    }
    entries_.clear();
}

MenuEx* MenuEx::newMenuBar(int32_t percentWidth) {
    MenuEx* bar = thread::take<MenuEx>();
    // A negative percentWidth leaves the width setting as it is.
    if (percentWidth >= 0) bar->setPercentWidth(percentWidth);
    bar->setPadding(6, 3);
    bar->setZeroMinWidth(true);
    return bar;
}

// ---- Sizes ------------------------------------------------------------------------------

int32_t MenuEx::getMinimumWidth() const {
    // zeroMinWidth_ wins over a fixed width, so a layout may shrink the bar to nothing.
    if (zeroMinWidth_) return 0;
    if (fixedWidth_ >= 0) return fixedWidth_;
    return marginLeft_ + marginRight_ + minContentWidth_;
}

int32_t MenuEx::getMinimumHeight() const {
    if (fixedHeight_ >= 0) return fixedHeight_;
    return marginTop_ + marginBottom_ + minContentHeight_;
}

int32_t MenuEx::getPreferredWidth() const {
    if (fixedWidth_ >= 0) return fixedWidth_;
    // A percentage needs a parent: inner width 800 at 25 gives 200. Without a parent the measured
    // content is used.
    if (percentWidth_ >= 0 && parent_) return parent_->getInnerWidth() * percentWidth_ / 100;
    return marginLeft_ + marginRight_ + std::max(minContentWidth_, prefContentWidth_);
}

int32_t MenuEx::getPreferredHeight() const {
    if (fixedHeight_ >= 0) return fixedHeight_;
    if (percentHeight_ >= 0 && parent_) return parent_->getInnerHeight() * percentHeight_ / 100;
    return marginTop_ + marginBottom_ + std::max(minContentHeight_, prefContentHeight_);
}

// A percentage and a fixed size exclude each other: setting one clears the other to -1.
void MenuEx::setPercentWidth(int32_t percent) {
    percentWidth_ = percent;
    fixedWidth_ = -1;
}

void MenuEx::setPercentHeight(int32_t percent) {
    percentHeight_ = percent;
    fixedHeight_ = -1;
}

void MenuEx::setFixedWidth(int32_t px) {
    fixedWidth_ = px;
    percentWidth_ = -1;
}

void MenuEx::setFixedHeight(int32_t px) {
    fixedHeight_ = px;
    percentHeight_ = -1;
}

// Margins move the entries' rectangles, so each margin change remeasures.
void MenuEx::setMarginLeft(int32_t px) {
    marginLeft_ = px;
    measure();
}
void MenuEx::setMarginRight(int32_t px) {
    marginRight_ = px;
    measure();
}
void MenuEx::setMarginTop(int32_t px) {
    marginTop_ = px;
    measure();
}
void MenuEx::setMarginBottom(int32_t px) {
    marginBottom_ = px;
    measure();
}
void MenuEx::setMarginsHorizontal(int32_t px) {
    marginLeft_ = marginRight_ = px;
    measure();
}
void MenuEx::setMarginsVertical(int32_t px) {
    marginTop_ = marginBottom_ = px;
    measure();
}

void MenuEx::setPadding(int32_t horizontal, int32_t vertical) {
    horizontalPadding_ = horizontal;
    verticalPadding_ = vertical;
    measure();
}

void MenuEx::setFontSizeCode(int32_t code) {
    itemFont_->setSizeCode(code);
    hotItemFont_->setSizeCode(code);
    measure();
}

void MenuEx::setFontBold(bool bold) {
    itemFont_->setBold(bold);
    hotItemFont_->setBold(bold);
    measure();
}

void MenuEx::setFontUnderline(bool underline) {
    itemFont_->setUnderline(underline);
    hotItemFont_->setUnderline(underline);
    measure();
}

void MenuEx::setSingleButton(bool single) {
    singleButton_ = single;
    // A single button is bold in both fonts; switching it off leaves the bold as it is.
    if (single) {
        itemFont_->setBold(true);
        hotItemFont_->setBold(true);
    }
    measure();
}

// Each entry is its text's extent plus the paddings on both sides, side by side from the
// content's top-left corner; a single-button bar is one entry as large as all the texts.
void MenuEx::measure() {
    // Without a native window or its DC, the content sizes stay as they were.
    w::Hwnd h = handle();
    if (!h) return;
    gdi::Hdc dc = w::getDC(h);
    if (!dc) return;
    // Only the item font is measured; the font setters give both fonts the same size, bold and
    // underline.
    gdi::Hfont previous = gdi::selectFont(dc, itemFont_->handle());
    int32_t x = marginLeft_, height = 0, total = 0;
    for (Entry& e : entries_) {
        plat::Size sz{0, 0};
        gdi::getTextExtentPoint(dc, e.label.c_str(), int32_t(e.label.size()), &sz);
        // An empty label has no extent height, so the font's height keeps it as tall as the
        // others.
        if (sz.cy == 0) sz.cy = itemFont_->measureHeight();
        // Text 40x16 with paddings 6 and 3 gives a 52x22 entry from x, and the next entry starts
        // at x+52.
        int32_t ew = sz.cx + 2 * horizontalPadding_, eh = sz.cy + 2 * verticalPadding_;
        e.rect = plat::Rect{x, marginTop_, x + ew, marginTop_ + eh};
        x += ew;
        total += ew;
        height = std::max(height, eh);
    }
    // A second pass gives every entry the height of the tallest.
    for (Entry& e : entries_)
        e.rect.bottom = e.rect.top + height;
    // Entries 52, 40 and 60 wide make the button span 152 from marginLeft_; entryAt ignores the
    // other rectangles.
    if (singleButton_ && !entries_.empty()) entries_[0].rect.right = marginLeft_ + total;
    gdi::selectFont(dc, previous);
    w::releaseDC(h, dc);
    // An empty bar keeps one line's height instead of collapsing.
    if (entries_.empty()) height = itemFont_->measureHeight() + 2 * verticalPadding_;
    minContentWidth_ = prefContentWidth_ = total;
    minContentHeight_ = prefContentHeight_ = height;
    if (parent_) parent_->relayout();
}

// ---- Entries ----------------------------------------------------------------------------

std::u16string MenuEx::labelOf(const Entry& e) const {
    // The label is cached in the entry until refreshLabels reads it again.
    if (e.kind == kPopup) return static_cast<PopupMenu*>(e.object)->getTitle();
    return static_cast<MenuItem*>(e.object)->displayText();
}

void MenuEx::addItem(MenuItem* item) {
    if (!item) return;
    Entry e;
    e.object = item;
    e.kind = kItem;
    e.label = labelOf(e);
    entries_.push_back(e);
    measure();
}

void MenuEx::addPopup(IPopupMenu* menu) {
    // Only a PopupMenu can be tracked and released here; any other IPopupMenu is ignored.
    auto* popup = dynamic_cast<PopupMenu*>(menu);
    if (!popup) return;
    Entry e;
    e.object = popup;
    e.kind = kPopup;
    e.label = labelOf(e);
    entries_.push_back(e);
    // A pop-up added before the bar is attached gets its window in setParent.
    if (window_) popup->followWindow(window_);
    measure();
}

const char16_t* MenuEx::labelAt(int32_t i) const {
    // Out of range gives null. The pointer stays valid until that entry's label changes.
    return i >= 0 && size_t(i) < entries_.size() ? entries_[size_t(i)].label.c_str() : nullptr;
}

bool MenuEx::containsId(int32_t commandId) const {
    for (const Entry& e : entries_) {
        if (e.kind == kItem && static_cast<MenuItem*>(e.object)->commandId() == commandId) return true;
        if (e.kind == kPopup && static_cast<PopupMenu*>(e.object)->containsId(commandId)) return true;
    }
    return false;
}

// Only pop-ups are asked; an item on the bar itself has no check state here.
bool MenuEx::isChecked(int32_t commandId) const {
    for (const Entry& e : entries_)
        if (e.kind == kPopup && static_cast<PopupMenu*>(e.object)->isChecked(commandId)) return true;
    return false;
}

bool MenuEx::setChecked(int32_t commandId, bool checked) {
    for (const Entry& e : entries_)
        if (e.kind == kPopup && static_cast<PopupMenu*>(e.object)->setChecked(commandId, checked))
            return true;
    return false;
}

void MenuEx::tell(const std::vector<events::IEventListener*>& listeners, int32_t code) {
    // A listener may add listeners while it is told.
    std::vector<events::IEventListener*> told = listeners;
    for (events::IEventListener* l : told)
        l->handleEvent(this, code);
}

void MenuEx::select(int32_t commandId) {
    // Set before listeners are told, so getSelectedId answers the new id inside their handlers.
    selectedId_ = commandId;
    tell(listeners_, 0);
}

// Only the cached texts change; the widths follow only after measure, as handleEvent does.
void MenuEx::refreshLabels() {
    for (Entry& e : entries_)
        e.label = labelOf(e);
}

drawer::IMenu* MenuEx::drawerInForce() const {
    return skinDrawer_ ? skinDrawer_ : drawer_;
}

void MenuEx::setDrawer(drawer::IMenu* drawer, bool owned) {
    // Setting the same drawer again keeps it alive instead of releasing it; a null drawer is never
    // owned.
    if (skinDrawer_ && ownsSkinDrawer_ && skinDrawer_ != drawer) skinDrawer_->release();
    skinDrawer_ = drawer;
    ownsSkinDrawer_ = drawer && owned;
    repaint();
}

// ---- Language and skin ------------------------------------------------------------------

void MenuEx::setLocalizer(lang::Localizer* localizer) {
    localizer_ = localizer;
    language_.follow(this, localizer_, window_);
}

void MenuEx::languageChanged(lang::Localizer* localizer, int32_t) {
    // A notice from a localizer the bar no longer follows, or from none, is dropped.
    if (!localizer || localizer != localizer_) return;
    // The bar measures and paints on its own thread, whichever thread chose the language.
    Toolkit::runOnThreadOf(handle(), [&] { handleEvent(localizer, 0); });
}

void MenuEx::setSkinner(drawer::Skinner* skinner) {
    // The old skinner stops notifying before the new one registers, so the bar never listens to
    // two.
    if (skinner_) skinner_->removeListener(this);
    skinner_ = skinner;
    if (!skinner_) return;
    skinner_->addListener(this);
    // Without a current skin, the previous drawer stays.
    if (drawer::ISkin* skin = skinner_->getCurrent()) setDrawer(skin->getMenu(), false);
}

void MenuEx::handleEvent(base::IObject* source, int32_t) {
    if (!source) return;
    if (source == localizer_) {
        // Labels change before the language listeners hear, and the widths are measured after
        // them.
        refreshLabels();
        tell(languageListeners_, 0);
        measure();
        repaint();
    } else if (source == skinner_) {
        drawer::ISkin* skin = skinner_->getCurrent();
        // A missing skin falls back to the built-in drawer through drawerInForce.
        setDrawer(skin ? skin->getMenu() : nullptr, false);
    }
}

bool MenuEx::setParent(IComponent* parent) {
    // Detaching unsubscribes and takes the window from every pop-up before the base class
    // detaches.
    if (!parent) {
        setSkinner(nullptr);
        setLocalizer(nullptr);
        for (Entry& e : entries_)
            if (e.kind == kPopup) static_cast<PopupMenu*>(e.object)->followWindow(nullptr);
        return ComponentBase::setParent(nullptr);
    }
    parent_ = parent;
    window_ = parent->getWindow();
    // The bar follows its window's language pack and skin unless given its own; it and its
    // pop-ups relabel on the window's thread.
    if (auto* win = dynamic_cast<Window*>(window_)) {
        // Assigned directly, because language_.follow below does the subscribing.
        if (!localizer_ && win->getLocalizer()) localizer_ = win->getLocalizer();
        if (!skinner_ && win->getSkinner()) setSkinner(win->getSkinner());
    }
    language_.follow(this, localizer_, window_);
    for (Entry& e : entries_)
        if (e.kind == kPopup) static_cast<PopupMenu*>(e.object)->followWindow(window_);
    // measure needs the native window, so it runs only after createNative.
    if (!createNative(parent)) return false;
    measure();
    if (visible_) setVisible(true, true);
    return true;
}

// ---- Geometry -----------------------------------------------------------------------------

plat::Rect MenuEx::entryRect(int32_t i) const {
    if (i < 0 || size_t(i) >= entries_.size()) return plat::Rect{};
    plat::Rect r = entries_[size_t(i)].rect;
    // Only the last entry moves to the right margin, keeping its width: bar width 400, margin 5
    // and width 60 give 335 to 395.
    if (lastEntryAtRight_ && size_t(i) + 1 == entries_.size()) {
        int32_t wdt = r.right - r.left;
        r.right = width_ - marginRight_;
        r.left = r.right - wdt;
    }
    return r;
}

int32_t MenuEx::entryAt(int32_t x, int32_t y) const {
    // A single button answers to the whole client area, margins included.
    if (singleButton_) return !entries_.empty() && x >= 0 && y >= 0 && x < width_ && y < height_ ? 0 : -1;
    for (int32_t i = 0; i < int32_t(entries_.size()); ++i)
        if (entryRect(i).contains(x, y)) return i;
    return -1;
}

plat::Point MenuEx::cursorInClient() const {
    plat::Point p{-1, -1};
    // When the cursor can't be read, -1,-1 lies outside every entry.
    if (!w::getCursorPos(&p)) return plat::Point{-1, -1};
    w::screenToClient(handle(), &p);
    return p;
}

// ---- Painting ---------------------------------------------------------------------------

void MenuEx::paint() {
    w::PaintStruct ps;
    gdi::Hdc dc = w::beginPaint(handle(), &ps);
    if (width_ > 0 && height_ > 0) {
        base::Held<image::win::BufferedImage> img(thread::take<image::win::BufferedImage>());
        // Drawing into a memory bitmap and copying it in one bitBlt avoids flicker; WM_ERASEBKGND
        // is skipped for the same reason.
        if (img && img->createFor(dc, width_, height_)) {
            gdi::MemoryDc memory(dc, img->bitmap());
            gdi::Hdc mem = memory.get();
            // A transparent bar copies its parent's background first; an opaque bar, or a failed
            // copy, fills with backgroundColor_.
            if (!transparent_ || !paintFromParent(mem))
                gdi::fillSolidRect(mem, plat::Rect{0, 0, width_, height_}, backgroundColor_);
            drawer::IMenu* d = drawerInForce();
            // The hot entry keeps the pressed look while its pop-up is open, not only while the
            // button is held.
            bool pressedLook = popupOpen_ || pressed_;
            gdi::setBkMode(mem, gdi::TRANSPARENT);
            for (int32_t i = 0; i < int32_t(entries_.size()); ++i) {
                plat::Rect r = entryRect(i);
                bool hot = i == hotIndex_;
                Font* font = hot ? hotItemFont_ : itemFont_;
                uint32_t textColor = d->getTextColor();
                if (hot && pressedLook) {
                    gdi::fillSolidRect(mem, r, gdi::getSysColor(gdi::COLOR_HIGHLIGHT));
                    textColor = gdi::getSysColor(gdi::COLOR_HIGHLIGHTTEXT);
                } else if (hot) {
                    // Hot without the pressed look: a frame in the line colour.
                    uint32_t line = d->getLineColor();
                    // Four one-pixel strips: top, bottom, left and right.
                    gdi::fillSolidRect(mem, plat::Rect{r.left, r.top, r.right, r.top + 1}, line);
                    gdi::fillSolidRect(mem, plat::Rect{r.left, r.bottom - 1, r.right, r.bottom}, line);
                    gdi::fillSolidRect(mem, plat::Rect{r.left, r.top, r.left + 1, r.bottom}, line);
                    gdi::fillSolidRect(mem, plat::Rect{r.right - 1, r.top, r.right, r.bottom}, line);
                }
                gdi::Hfont old = gdi::selectFont(mem, font->handle());
                gdi::setTextColor(mem, textColor);
                const std::u16string& label = entries_[size_t(i)].label;
                // DT_NOPREFIX draws & as itself instead of underlining the next character.
                gdi::drawText(mem, label.c_str(), int32_t(label.size()), &r,
                              gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
                gdi::selectFont(mem, old);
            }
            gdi::bitBlt(dc, 0, 0, width_, height_, mem, 0, 0, gdi::SRCCOPY);
        }
    }
    // Runs even when nothing was drawn, so the update region is validated and WM_PAINT does not
    // repeat.
    w::endPaint(handle(), &ps);
}

// ---- Pop-ups ------------------------------------------------------------------------------

bool MenuEx::hotIsPopup() const {
    return hotIndex_ >= 0 && size_t(hotIndex_) < entries_.size() &&
           entries_[size_t(hotIndex_)].kind == kPopup;
}

void MenuEx::capture() {
    // While a pop-up is tracked its loop holds the mouse.
    if (!tracking_ && w::getCapture() != handle()) w::setCapture(handle());
}

void MenuEx::releaseCaptureIfHeld() {
    // Releases only a capture the bar holds, leaving any other window's capture alone.
    if (w::getCapture() == handle()) w::releaseCapture();
}

void MenuEx::setHot(int32_t index) {
    if (hotIndex_ == index) return;
    hotIndex_ = index;
    repaint();
}

// Each pass tracks one pop-up modally. When a switch closed it (closedForSwitch_), the loop runs
// again for the new hot entry while reopenPending_ is set.
void MenuEx::openHotPopup() {
    do {
        if (!hotIsPopup() || !handle()) break;
        auto* popup = static_cast<PopupMenu*>(entries_[size_t(hotIndex_)].object);
        plat::Rect r = entryRect(hotIndex_);
        plat::Point at{r.left, r.bottom};
        w::clientToScreen(handle(), &at);
        popup->setMenuData(reinterpret_cast<uintptr_t>(handle()));
        popupWindow_ = nullptr;
        reopenPending_ = closedForSwitch_ = false;
        // Open listeners hear code 1 before tracking starts.
        tell(openListeners_, 1);
        repaint();
        // tracking_ stops capture() from taking the mouse back from the pop-up's loop.
        tracking_ = true;
        popup->trackBelow(at.x, at.y, this);
        tracking_ = false;
        // The bar may have lost its window while the loop ran.
        if (!handle()) break;
        w::killTimer(handle(), kHoverTimer);
        popupWindow_ = nullptr;
        // After a switch, the open state and the mouse stay with the bar and the loop reopens for
        // the new hot entry.
        if (closedForSwitch_) {
            capture();
            continue;
        }
        // The time stamp lets buttonDown tell the press that closed the pop-up from a fresh one.
        lastPopupClose_ = clockNow();
        popupOpen_ = false;
        releaseCaptureIfHeld();
        hotIndex_ = -1;
        repaint();
        break;
    } while (reopenPending_);
    // Cleared so that a later moveTo does not take a reopen as still due.
    reopenPending_ = false;
}

void MenuEx::closeOpenPopup() {
    if (!hotIsPopup()) return;
    if (handle()) w::killTimer(handle(), kHoverTimer);
    if (popupWindow_ && w::isWindow(popupWindow_)) {
        // Set before WM_CLOSE ends the pop-up's loop, so openHotPopup reads it when trackBelow
        // returns.
        closedForSwitch_ = true;
        w::sendMessage(popupWindow_, plat::WM_CLOSE, 0, 0);
    }
    popupWindow_ = nullptr;
}

// ---- Mouse and keys -----------------------------------------------------------------------

void MenuEx::moveTo(int32_t i) {
    if (i == hotIndex_) return;
    // Setting reopenPending_ keeps this call from starting a second tracking loop; openHotPopup's
    // running loop reopens instead.
    if (popupOpen_ && hotIsPopup()) {
        closeOpenPopup();
        reopenPending_ = true;
    }
    hotIndex_ = i;
    repaint();
    // A closed bar opens on hover only when openOnHover_ is set.
    if ((popupOpen_ || openOnHover_) && !reopenPending_) openHotPopup();
}

void MenuEx::mouseMove() {
    plat::Point p = cursorInClient();
    // The hover timer asks again and again: only a pointer that moved changes the hot entry,
    // so that one chosen with the keyboard stays while the pointer rests on another.
    bool moved = p.x != lastMouse_.x || p.y != lastMouse_.y;
    lastMouse_ = p;
    // With nothing hot, even a still pointer is hit-tested.
    if (!moved && hotIndex_ >= 0) return;
    int32_t i = entryAt(p.x, p.y);
    if (i >= 0) {
        capture();
        moveTo(i);
        return;
    }
    // Capture stays while the button is pressed or a pop-up is open, so the release or the switch
    // still reaches the bar.
    if (!pressed_ && !popupOpen_) releaseCaptureIfHeld();
    // With a pop-up open, the hot entry stays while the pointer is off the entries.
    if (hotIndex_ == -1 || (popupOpen_ && hotIsPopup())) return;
    setHot(-1);
}

void MenuEx::buttonDown() {
    plat::Point p = cursorInClient();
    lastMouse_ = p;
    int32_t i = entryAt(p.x, p.y);
    if (i >= 0) {
        pressed_ = true;
        capture();
        hotIndex_ = i;
        repaint();
        if (popupOpen_) {
            popupOpen_ = false;
            closeOpenPopup();
        } else if (clockNow() <= lastPopupClose_ + kReopenGuardMs) {
            // The press that closed a pop-up does not reopen it.
        } else {
            // Reached only after the guard: for a pop-up closed at 1000 ms, a press at 1500 is
            // ignored and one at 1501 opens.
            popupOpen_ = true;
            openHotPopup();
        }
        return;
    }
    // A press off the entries while a pop-up is open closes it and clears the hot entry.
    if (popupOpen_) {
        popupOpen_ = false;
        closeOpenPopup();
        setHot(-1);
    }
}

void MenuEx::buttonUp() {
    // Only a release that follows the bar's own press counts.
    if (!pressed_) return;
    plat::Point p = cursorInClient();
    int32_t i = entryAt(p.x, p.y);
    if (i >= 0) {
        setHot(i);
        // Releasing on an item selects its command; on a pop-up entry the pop-up opened by the
        // press stays.
        if (!hotIsPopup()) {
            popupOpen_ = false;
            releaseCaptureIfHeld();
            select(static_cast<MenuItem*>(entries_[size_t(i)].object)->commandId());
            setHot(-1);
        }
    } else {
        if (!popupWindow_) releaseCaptureIfHeld();
        setHot(-1);
    }
    pressed_ = false;
}

// Left and Right while a pop-up is open: the neighbouring pop-up entry, wrapping around.
void MenuEx::arrowKey(bool right) {
    if (!popupOpen_ || entries_.empty()) return;
    int32_t n = int32_t(entries_.size());
    int32_t i = hotIndex_ < 0 ? 0 : hotIndex_;
    for (int32_t k = 0; k < n; ++k) {
        // Adding n keeps the remainder non-negative when stepping left from 0.
        i = (i + (right ? 1 : -1) + n) % n;
        if (entries_[size_t(i)].kind == kPopup) break;
    }
    // With 4 entries, pop-ups at 0 and 2, hot 2 and Right: 3 is an item, then 0 is chosen. With no
    // other pop-up the search ends on the hot entry and nothing moves.
    if (i != hotIndex_ && entries_[size_t(i)].kind == kPopup) moveTo(i);
}

bool MenuEx::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_ERASEBKGND:
        // Answered as erased, because paint covers the whole client area itself.
        result = 1;
        return true;
    case plat::WM_INITMENUPOPUP:
        // Found by the pop-up menu window class, so closeOpenPopup can send it WM_CLOSE.
        if (w::Hwnd popup = w::findWindow(plat::WC_POPUPMENU, nullptr)) popupWindow_ = popup;
        (void)w::setTimer(handle(), kHoverTimer, kHoverTimerMs, nullptr); // on its own live window
        result = 0;
        return true;
    case plat::WM_TIMER:
        // Other timers are left to default handling.
        if (wParam != kHoverTimer) return false;
        // The pop-up's loop holds the mouse: this keeps the hover tracking going.
        w::sendMessage(handle(), plat::WM_MOUSEMOVE, 0, 0);
        result = 0;
        return true;
    case plat::WM_COMMAND:
        // A high word of 0 marks a menu command; only ids the bar contains are selected.
        if (plat::hiWord(wParam) == 0 && containsId(int32_t(plat::loWord(wParam))))
            select(int32_t(plat::loWord(wParam)));
        result = 0;
        return true;
    case plat::WM_MOUSEMOVE:
        mouseMove();
        result = 0;
        return true;
    case plat::WM_LBUTTONDOWN:
        buttonDown();
        result = 0;
        return true;
    case plat::WM_LBUTTONUP:
        buttonUp();
        result = 0;
        return true;
    case plat::WM_KEYDOWN:
        // Other keys are left unhandled.
        if (wParam != plat::VK_LEFT && wParam != plat::VK_RIGHT) return false;
        arrowKey(wParam == plat::VK_RIGHT);
        result = 0;
        return true;
    case plat::WM_NCHITTEST: {
        // Starts from the default answer, so borders and non-client parts keep their own codes.
        plat::LResult answer = defaultProc(message, wParam, lParam);
        plat::Point p{plat::xOfLParam(lParam), plat::yOfLParam(lParam)};
        w::screenToClient(handle(), &p);
        // Between the entries the mouse reaches the window underneath.
        result = answer == plat::HTCLIENT && entryAt(p.x, p.y) < 0 ? plat::HTTRANSPARENT : answer;
        return true;
    }
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
}

} // namespace s::gui::win
