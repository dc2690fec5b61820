#pragma once
// A visible element of the toolkit: a position relative to its parent's content origin, a
// size, minimum and preferred sizes, visibility, enabled state, a background, a parent and,
// once attached, one native window of its own. Components are pooled: take one from its
// class's pool, configure it and add it to a container, which creates its native window.
#include <cstdint>

#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"
#include "gui/events/IEventListener.h"

namespace s::col::_array {
class ArrayP;
}
namespace s::image::win {
class BufferedImage;
}

namespace s::gui {

class IWindow;

class IComponent : public events::IEventListener, public base::IObject, public virtual thread::IPoolable {
  public:
    virtual int32_t getX() const = 0;
    virtual void setX(int32_t x) = 0;
    virtual int32_t getY() const = 0;
    virtual void setY(int32_t y) = 0;
    // The screen position of the native window's client origin (without one: origin + position).
    virtual int32_t getScreenX() const = 0;
    virtual int32_t getScreenY() const = 0;
    // False unless shown; both edges count as inside.
    virtual bool containsScreenPoint(int32_t x, int32_t y) const = 0;
    virtual int32_t getWidth() const = 0;
    virtual void setWidth(int32_t w) = 0;
    virtual int32_t getHeight() const = 0;
    virtual void setHeight(int32_t h) = 0;
    virtual int32_t getInnerWidth() const = 0;
    virtual void setInnerWidth(int32_t w) = 0;
    virtual int32_t getInnerHeight() const = 0;
    virtual void setInnerHeight(int32_t h) = 0;
    virtual void setLocation(int32_t x, int32_t y) = 0;
    virtual void setSize(int32_t w, int32_t h) = 0;
    virtual void setBounds(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // The offset of the parent's content area inside the parent's native window.
    virtual void setOrigin(int32_t ox, int32_t oy) = 0;
    virtual void moveOrigin(int32_t dx, int32_t dy) = 0;
    virtual int32_t getMinimumWidth() const = 0;
    virtual int32_t getMinimumHeight() const = 0;
    virtual int32_t getMinimumInnerWidth() const = 0;
    virtual int32_t getMinimumInnerHeight() const = 0;
    virtual int32_t getPreferredWidth() const = 0;
    virtual int32_t getPreferredHeight() const = 0;
    virtual int32_t getPreferredInnerWidth() const = 0;
    virtual int32_t getPreferredInnerHeight() const = 0;
    // The visible flag is set and a native window exists.
    virtual bool isShown() const = 0;
    virtual void setVisible(bool show, bool recursive) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enable) = 0;
    virtual bool isEditable() const = 0;
    virtual void setEditable(bool editable) = 0;
    virtual void centerInParent() = 0;
    virtual void centerHorizontally() = 0;
    virtual void centerVertically() = 0;
    virtual uint32_t getBackgroundColor() const = 0;
    virtual bool isTransparent() const = 0;
    virtual void setTransparent(bool repaint) = 0;
    virtual void setBackgroundWhite(bool repaint) = 0;
    virtual void setBackgroundDefault(bool repaint) = 0;
    virtual void setBackgroundBlack(bool repaint) = 0;
    virtual void setBackgroundPale(bool repaint) = 0;
    virtual void setBackgroundColor(uint8_t r, uint8_t g, uint8_t b, bool repaint) = 0;
    virtual IWindow* getWindow() const = 0;
    virtual IComponent* getParent() const = 0;
    // Attaches to `parent` (creating the native window) or, with null, detaches. False when
    // the native window could not be created.
    [[nodiscard]] virtual bool setParent(IComponent* parent) = 0;
    virtual void add(IComponent* child) = 0;
    virtual void remove(IComponent* child, bool recursive) = 0;
    virtual void removeAll(bool recursive) = 0;
    virtual bool isContainer() const = 0;
    virtual void repaintRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void repaint() = 0;
    // The size kept within the minimum and preferred sizes (the minimum wins).
    virtual void setSizeClamped(int32_t w, int32_t h) = 0;
    virtual void relayout() = 0;
    virtual int32_t getChildCount() const = 0;
    virtual IComponent* getChild(int32_t i) const = 0;
    virtual col::_array::ArrayP* getChildren() const = 0;
    // The image transparent children copy their background from, and where this component's
    // client area lies in it.
    virtual image::win::BufferedImage* getBackgroundImage(int32_t* offsetX, int32_t* offsetY) = 0;
    virtual bool isDeferred() const = 0;
    virtual void beginDefer() = 0;
    virtual void endDefer() = 0;
};

} // namespace s::gui
