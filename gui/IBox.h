#pragma once
// The general-purpose container: margins, gaps, alignment, four layout kinds, sizes in
// pixels or percent of the parent, event lists and a buffered background that transparent
// children draw from.
#include <cstdint>

#include "gui/IContainer.h"

namespace s::str::strarray {
class StrArray;
}
namespace s::gui::drawer {
class IWindow;
}
namespace plat::gdi {
struct DcObject;
}

namespace s::gui {

class IBox : public IContainer {
  public:
    // Layout kinds.
    static constexpr int32_t kRow = 0;
    static constexpr int32_t kColumn = 1;
    static constexpr int32_t kFlow = 2;
    static constexpr int32_t kPile = 3;

    // Events the box reports (the source is the box).
    static constexpr int32_t kFilesDropped = 1;
    static constexpr int32_t kWheel = 2;
    static constexpr int32_t kLaidOut = 3;
    static constexpr int32_t kBoundsSet = 4;
    static constexpr int32_t kPainting = 5;
    static constexpr int32_t kClicked = 6;
    static constexpr int32_t kUrlDropped = 7;

    virtual void setHorizontalGap(int32_t px) = 0;
    virtual void setVerticalGap(int32_t px) = 0;
    virtual void setMarginLeft(int32_t px) = 0;
    virtual void setMarginRight(int32_t px) = 0;
    virtual void setMarginTop(int32_t px) = 0;
    virtual void setMarginBottom(int32_t px) = 0;
    virtual void setMarginsHorizontal(int32_t px) = 0;
    virtual void setMarginsVertical(int32_t px) = 0;
    virtual void setMargins(int32_t px) = 0;
    virtual void alignTop() = 0;
    virtual void alignMiddle() = 0;
    virtual void alignBottom() = 0;
    virtual void alignLeft() = 0;
    virtual void alignCenter() = 0;
    virtual void alignRight() = 0;
    virtual int32_t getLayoutKind() const = 0;
    virtual void setLayoutRow() = 0;
    virtual void setLayoutColumn() = 0;
    virtual void setLayoutFlow() = 0;
    virtual void setLayoutPile() = 0;
    virtual void setFullSize() = 0;
    virtual void setPercentWidth(int32_t percent, bool notifyParent) = 0;
    virtual void setPercentHeight(int32_t percent, bool notifyParent) = 0;
    virtual void setFixedWidth(int32_t px, bool notifyParent) = 0;
    virtual void setFixedHeight(int32_t px, bool notifyParent) = 0;
    virtual void setExplicitMinWidth(int32_t px) = 0;
    virtual void setAcceptFiles(bool accept) = 0;
    virtual void addFileDropListener(events::IEventListener* listener) = 0;
    virtual str::strarray::StrArray* getDroppedFiles() const = 0;
    // True when the last drop held more files than a drop takes: getDroppedFiles() has the
    // first of them.
    virtual bool isDropCut() const = 0;
    virtual void setAcceptUrls(bool accept) = 0;
    virtual void addUrlDropListener(events::IEventListener* listener) = 0;
    virtual const char16_t* getDroppedUrl() const = 0;
    virtual void addWheelListener(events::IEventListener* listener) = 0;
    virtual int32_t getWheelLines() const = 0;
    virtual void setZeroMinWidth(bool zero) = 0;
    virtual void setZeroMinHeight(bool zero) = 0;
    // The drawer paints the background over the client area; with `owned` the box gives it
    // back to its pool when it is replaced or at reset.
    virtual void setBackgroundDrawer(drawer::IWindow* drawer, bool owned) = 0;
    virtual void addLayoutListener(events::IEventListener* listener) = 0;
    virtual void showOnly(int32_t index) = 0;
    virtual void showOnlyPage(int32_t index) = 0;
    virtual void addBoundsListener(events::IEventListener* listener) = 0;
    virtual void addPaintListener(events::IEventListener* listener) = 0;
    // The device context of the paint in progress (valid while paint listeners run).
    virtual plat::gdi::DcObject* getPaintDC() const = 0;
    virtual void cancelDefaultPaint() = 0;
    virtual void setHitTransparent(bool transparent) = 0;
    virtual void setHoverColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setVisibilityLocked(bool locked) = 0;
    virtual void releasePaintBuffer() = 0;
    // Also makes the box take mouse hits.
    virtual void addClickListener(events::IEventListener* listener) = 0;
    virtual void reverseChildren() = 0;
};

} // namespace s::gui
