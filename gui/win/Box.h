/*
 * A container component with its own native window that holds child components in an array and
 * lays them out, either through a set layout manager or by a layout kind (row, column, flow,
 * pile), using gaps, margins, alignment and percent or fixed sizes. The inner sizes it reports are
 * its outer sizes minus the margins. Native messages are turned into events such as file and
 * web-address drops, wheel turns, paints, layout and bound changes, and clicks. Each kind of event
 * has its own listener array, and the private notify helper sends a code to the listeners in an
 * array. Hit testing and hovering also run through the messages, and hit testing uses a
 * latched-button query that the buttons install.
 */
#pragma once
#include <functional>
// The general-purpose container (see IBox) with its native window of the toolkit's class.
//
// Threads. A box is built (children, layout settings, listeners) on one thread at a time, the
// window's or the one building the window; its native window and its messages belong to the
// window's thread. Operations that change the native window (bounds, visibility, layout) run
// on the window's thread when called there and are sent there otherwise (see ComponentBase).
// handleMessage is the window's thread's alone and asserts it in debug builds.
#include "core/col/_array/ArrayP.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "gui/IBox.h"
#include "gui/layout/Layouts.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::win {

class UrlDropTarget;

class Box : public ComponentBase<IBox> {
    S_POOLED_OBJECT(Box, u"s_gui_win_Box")
  public:
    Box();
    ~Box() override;
    void reset() override;

    // IComponent
    void handleEvent(base::IObject* source, int32_t code) override;
    int32_t getInnerWidth() const override;
    void setInnerWidth(int32_t w) override;
    int32_t getInnerHeight() const override;
    void setInnerHeight(int32_t h) override;
    void setLocation(int32_t x, int32_t y) override;
    void setSize(int32_t w, int32_t h) override;
    void setBounds(int32_t x, int32_t y, int32_t w, int32_t h) override;
    int32_t getMinimumWidth() const override;
    int32_t getMinimumHeight() const override;
    // Minimum outer width minus both horizontal margins; for example, a minimum width of 120 with
    // margins of 8 and 4 gives 108.
    int32_t getMinimumInnerWidth() const override { return getMinimumWidth() - marginLeft_ - marginRight_; }
    int32_t getMinimumInnerHeight() const override { return getMinimumHeight() - marginTop_ - marginBottom_; }
    int32_t getPreferredWidth() const override;
    int32_t getPreferredHeight() const override;
    // Derived from the preferred outer width in the same way, so a margin change shows up here
    // without any separate bookkeeping.
    int32_t getPreferredInnerWidth() const override {
        return getPreferredWidth() - marginLeft_ - marginRight_;
    }
    int32_t getPreferredInnerHeight() const override {
        return getPreferredHeight() - marginTop_ - marginBottom_;
    }
    void setVisible(bool show, bool recursive) override;
    [[nodiscard]] bool setParent(IComponent* parent) override;
    void add(IComponent* child) override;
    void remove(IComponent* child, bool recursive) override;
    void removeAll(bool recursive) override;
    bool isContainer() const override { return true; }
    void setSizeClamped(int32_t w, int32_t h) override;
    // Runs the box's own layout directly; relayoutBox is the path that can also notify the parent.
    void relayout() override { doLayout(); }
    int32_t getChildCount() const override { return int32_t(children_->count()); }
    IComponent* getChild(int32_t i) const override {
        return static_cast<IComponent*>(children_->get(uint32_t(i)));
    }
    // Hands out the box's own array rather than a copy, so a change made through it changes the
    // children.
    col::_array::ArrayP* getChildren() const override { return children_; }
    image::win::BufferedImage* getBackgroundImage(int32_t* offsetX, int32_t* offsetY) override;
    void beginDefer() override;
    void endDefer() override;

    // IContainer
    void doLayout() override;
    ILayoutManager* getLayoutManager() override;
    void setLayoutManager(ILayoutManager* manager) override;

    // IBox
    void setHorizontalGap(int32_t px) override { hGap_ = px; }
    void setVerticalGap(int32_t px) override { vGap_ = px; }
    // Every margin setter funnels into setMarginsTo and passes the other three margins through
    // unchanged, so all margin changes take one path.
    void setMarginLeft(int32_t px) override { setMarginsTo(px, marginRight_, marginTop_, marginBottom_); }
    void setMarginRight(int32_t px) override { setMarginsTo(marginLeft_, px, marginTop_, marginBottom_); }
    void setMarginTop(int32_t px) override { setMarginsTo(marginLeft_, marginRight_, px, marginBottom_); }
    void setMarginBottom(int32_t px) override { setMarginsTo(marginLeft_, marginRight_, marginTop_, px); }
    void setMarginsHorizontal(int32_t px) override { setMarginsTo(px, px, marginTop_, marginBottom_); }
    void setMarginsVertical(int32_t px) override { setMarginsTo(marginLeft_, marginRight_, px, px); }
    void setMargins(int32_t px) override { setMarginsTo(px, px, px, px); }
    // Vertical alignment is coded as 0 for top, 1 for middle and 2 for bottom; horizontal
    // alignment on the next three lines uses 0, 1 and 2 for left, center and right.
    void alignTop() override { vAlign_ = 0; }
    void alignMiddle() override { vAlign_ = 1; }
    void alignBottom() override { vAlign_ = 2; }
    void alignLeft() override { hAlign_ = 0; }
    void alignCenter() override { hAlign_ = 1; }
    void alignRight() override { hAlign_ = 2; }
    int32_t getLayoutKind() const override { return layoutKind_; }
    // Only records the kind; the children move at the next doLayout.
    void setLayoutRow() override { layoutKind_ = kRow; }
    void setLayoutColumn() override { layoutKind_ = kColumn; }
    void setLayoutFlow() override { layoutKind_ = kFlow; }
    void setLayoutPile() override { layoutKind_ = kPile; }
    // Sets both percentages to 100 directly, so unlike setPercentWidth it has no way to tell the
    // parent.
    void setFullSize() override { percentWidth_ = percentHeight_ = 100; }
    void setPercentWidth(int32_t percent, bool notifyParent) override;
    void setPercentHeight(int32_t percent, bool notifyParent) override;
    void setFixedWidth(int32_t px, bool notifyParent) override;
    void setFixedHeight(int32_t px, bool notifyParent) override;
    // Stored as given; explicitMinWidth_ starts at -1 until this is called.
    void setExplicitMinWidth(int32_t px) override { explicitMinWidth_ = px; }
    void setAcceptFiles(bool accept) override;
    // Listeners are appended with no check for duplicates, so a listener added twice is in the
    // array twice.
    void addFileDropListener(events::IEventListener* l) override { fileDropListeners_->add(l); }
    str::strarray::StrArray* getDroppedFiles() const override { return droppedFiles_; }
    bool isDropCut() const override { return dropCut_; }
    void setAcceptUrls(bool accept) override;
    void addUrlDropListener(events::IEventListener* l) override { urlDropListeners_->add(l); }
    const char16_t* getDroppedUrl() const override { return droppedUrl_->cStr(); }
    void addWheelListener(events::IEventListener* l) override { wheelListeners_->add(l); }
    int32_t getWheelLines() const override { return wheelLines_; }
    void setZeroMinWidth(bool zero) override { zeroMinWidth_ = zero; }
    void setZeroMinHeight(bool zero) override { zeroMinHeight_ = zero; }
    void setBackgroundDrawer(drawer::IWindow* drawer, bool owned) override;
    void addLayoutListener(events::IEventListener* l) override { layoutListeners_->add(l); }
    void showOnly(int32_t index) override;
    void showOnlyPage(int32_t index) override;
    void addBoundsListener(events::IEventListener* l) override { boundsListeners_->add(l); }
    void addPaintListener(events::IEventListener* l) override { paintListeners_->add(l); }
    // Exposes paintDC_, which paint listeners can draw on; they can call cancelDefaultPaint, which
    // raises paintCancelled_.
    plat::gdi::DcObject* getPaintDC() const override { return paintDC_; }
    void cancelDefaultPaint() override { paintCancelled_ = true; }
    void setHitTransparent(bool transparent) override { hitTransparent_ = transparent; }
    void setHoverColor(uint8_t r, uint8_t g, uint8_t b) override;
    void setVisibilityLocked(bool locked) override { visibilityLocked_ = locked; }
    void releasePaintBuffer() override;
    void addClickListener(events::IEventListener* l) override;
    void reverseChildren() override;

    // The window's thread.
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

    // What the last layout pass reported.
    const layout::ContentSizes& contentSizes() const { return content_; }
    image::win::BufferedImage* paintBuffer() const { return paintBuffer_; }
    bool isHitTransparent() const { return hitTransparent_; }
    bool isHovering() const { return hovering_; }
    int32_t marginLeft() const { return marginLeft_; }
    int32_t marginTop() const { return marginTop_; }
    bool isAcceptingFiles() const { return acceptFiles_; }
    // The web-address drop target while addresses are accepted and the native window exists.
    UrlDropTarget* urlDropTarget() const { return urlTarget_; }

    // Whether a child button is latched down and cannot be released by a click (the hit
    // test keeps such a button reachable through a hit-transparent box). Set by the buttons.
    using LatchedQuery = bool (*)(IComponent* button);
    // Button.cpp installs its query during static initialisation; that query answers true only for
    // an IButton that is latched and not releasable.
    static void setLatchedQuery(LatchedQuery query);

  protected:
    // The shared manager getLayoutManager() answers while none was set: the flow.
    virtual ILayoutManager* defaultLayoutManager() const;

  private:
    // True when the box's native window belongs to another thread and `job` ran there.
    bool sentToOwner(const std::function<void()>& job);
    void resetBox();
    // The single writer of all four margins, which every public margin setter above goes through.
    void setMarginsTo(int32_t left, int32_t right, int32_t top, int32_t bottom);
    void applyChildOrigins();
    // notifyParent chooses whether the parent's layout is redone as well, by way of
    // relayoutParent.
    void relayoutBox(bool notifyParent);
    // The parent's relayout, twice where a flow is involved (its height depends on the
    // width it is finally given).
    void relayoutParent();
    void notify(col::_array::ArrayP* listeners, int32_t code);
    void attachChild(IComponent* child);
    void paint();
    bool preparePaintBuffer(plat::gdi::Hdc dc, int32_t width, int32_t height);
    plat::LResult wheel(plat::WParam wParam, plat::LParam lParam);
    void dropFiles(plat::WParam drop);
    void createUrlTarget();
    void dropUrlTarget();
    plat::LResult hitTest(plat::WParam wParam, plat::LParam lParam);
    void mouseMove(plat::WParam wParam, plat::LParam lParam);

    // Holds the children as plain pointers that getChild casts back to IComponent; it starts null.
    col::_array::ArrayP* children_ = nullptr;
    ILayoutManager* layoutManager_ = nullptr;
    // A new box is laid out as a column by kind, even though getLayoutManager falls back to the
    // flow while no manager is set.
    int32_t layoutKind_ = kColumn;
    int32_t hAlign_ = 0, vAlign_ = 0, hGap_ = 0, vGap_ = 0;
    int32_t marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
    // Filled by the layout pass and read through contentSizes().
    layout::ContentSizes content_;
    int32_t explicitMinWidth_ = -1;
    bool zeroMinWidth_ = false, zeroMinHeight_ = false;
    bool creating_ = false;
    int32_t layoutDepth_ = 0;
    bool acceptFiles_ = false, acceptUrls_ = false;
    // Where the files from a drop are kept, which getDroppedFiles exposes to the file drop
    // listeners.
    str::strarray::StrArray* droppedFiles_ = nullptr;
    bool dropCut_ = false;
    str::strbuffer::StrBuffer* droppedUrl_ = nullptr;
    // Present only while web addresses are accepted and the native window exists.
    UrlDropTarget* urlTarget_ = nullptr;
    col::_array::ArrayP* fileDropListeners_ = nullptr;
    col::_array::ArrayP* urlDropListeners_ = nullptr;
    col::_array::ArrayP* wheelListeners_ = nullptr;
    col::_array::ArrayP* layoutListeners_ = nullptr;
    col::_array::ArrayP* boundsListeners_ = nullptr;
    col::_array::ArrayP* paintListeners_ = nullptr;
    col::_array::ArrayP* clickListeners_ = nullptr;
    // The count that getWheelLines reports to the wheel listeners.
    int32_t wheelLines_ = 0;
    image::win::BufferedImage* paintBuffer_ = nullptr;
    drawer::IWindow* backgroundDrawer_ = nullptr;
    // Records the owned argument given to setBackgroundDrawer together with the drawer.
    bool ownsDrawer_ = false;
    bool hovering_ = false, hoverColorSet_ = false;
    uint32_t hoverColor_ = 0;
    // Boxes start hit-transparent; the latched query keeps a latched, unreleasable button inside
    // one reachable.
    bool hitTransparent_ = true;
    bool wheelBusy_ = false;
    bool visibilityLocked_ = false;
    // Null except while a paint is in progress, since it is the DC that getPaintDC hands to paint
    // listeners.
    plat::gdi::DcObject* paintDC_ = nullptr;
    bool paintCancelled_ = false;
};

} // namespace s::gui::win
