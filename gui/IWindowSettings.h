#pragma once
// What a top-level window remembers between runs, kept by the application's settings
// object: its bounds, whether it was maximised, and the window options the user chose.
// The window reads them when settings are attached and writes them back as they change.
#include <cstddef>
#include <cstdint>

namespace s::lang {
class Localizer;
}
namespace s::gui::drawer {
class Skinner;
}

namespace s::gui {

class IWindowSettings {
  public:
    virtual ~IWindowSettings() = default;

    // Stored bounds; each getter answers false when the value was never stored.
    virtual bool getX(int32_t* x) const = 0;
    virtual bool getY(int32_t* y) const = 0;
    virtual bool getWidth(int32_t* w) const = 0;
    virtual bool getHeight(int32_t* h) const = 0;
    virtual void setX(int32_t x) = 0;
    virtual void setY(int32_t y) = 0;
    virtual void setWidth(int32_t w) = 0;
    virtual void setHeight(int32_t h) = 0;
    // The size a window opens with when none (or no usable one) is stored.
    virtual int32_t defaultWidth() const = 0;
    virtual int32_t defaultHeight() const = 0;

    virtual bool isMaximized() const = 0;
    virtual void setMaximized(bool maximized) = 0;
    // The bounds the window returns to from maximised or minimised.
    virtual void setRestoreBounds(int32_t x, int32_t y, int32_t w, int32_t h) = 0;

    virtual bool getEasyDrag() const = 0;
    virtual void setEasyDrag(bool on) = 0;
    virtual bool getKeepOnTop() const = 0;
    virtual void setKeepOnTop(bool on) = 0;
    // "Close", "Iconize" or "DoNothing".
    virtual const char16_t* getMiddleClickAction() const = 0;
    virtual void setMiddleClickAction(const char16_t* action) = 0;

    // The language pack and skins of the application (null when it has none), and the id
    // of the first of its caption texts (the title; the version is ten further on).
    virtual lang::Localizer* getLocalizer() const = 0;
    virtual drawer::Skinner* getSkinner() const = 0;
    virtual int32_t getTextBase() const = 0;
    virtual void setSkinName(const char16_t* name) = 0;

    // The program's icon `pixels` wide and high (16, 32 and 64) as PNG bytes, and their
    // count in `size`; null when it has none of that size.
    virtual const unsigned char* iconPng(int32_t pixels, size_t* size) const {
        (void)pixels;
        *size = 0;
        return nullptr;
    }

    // Writes the settings out (at the end of the session).
    virtual void save() = 0;
};

} // namespace s::gui
