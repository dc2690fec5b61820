#pragma once
// A style description: the properties of a font without a platform font, remembering
// which were set explicitly, so that the others can be filled from a base font.
#include <cstdint>

#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {

class IFont;

class IFontSetting : public base::IObject, public virtual thread::IPoolable {
  public:
    virtual void setSizeCode(int32_t code) = 0;
    virtual int32_t getSizeCode() const = 0;
    virtual bool hasExplicitSettings() const = 0;
    virtual const char16_t* getFaceName() const = 0;
    virtual void setFaceName(const char16_t* face) = 0;
    virtual uint32_t getTextColor() const = 0;
    virtual uint8_t getTextRed() const = 0;
    virtual uint8_t getTextGreen() const = 0;
    virtual uint8_t getTextBlue() const = 0;
    virtual void setTextColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t getBackColor() const = 0;
    virtual void setBackColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t getEffectColor() const = 0;
    virtual void setEffectColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setPointSize(int32_t points) = 0;
    virtual int32_t getHeight() const = 0;
    virtual void setHeight(int32_t height) = 0;
    virtual int32_t getWidth() const = 0;
    virtual void setWidth(int32_t width) = 0;
    virtual bool isBold() const = 0;
    virtual void setBold(bool bold) = 0;
    virtual bool isItalic() const = 0;
    virtual void setItalic(bool italic) = 0;
    virtual bool isUnderline() const = 0;
    virtual void setUnderline(bool underline) = 0;
    virtual bool isStrikeOut() const = 0;
    virtual void setStrikeOut(bool strikeOut) = 0;
    virtual int32_t getWeight() const = 0;
    virtual void setWeight(int32_t weight) = 0;
    virtual bool getWordWrap() const = 0;
    virtual void setWordWrap(bool wrap) = 0;
    virtual bool getEndEllipsis() const = 0;
    virtual void setEndEllipsis(bool ellipsis) = 0;
    virtual int32_t getEffect() const = 0;
    virtual void setEffect(int32_t effect) = 0;
    virtual bool isClearType() const = 0;
    virtual void setClearType(bool clearType) = 0;
    virtual void inheritFrom(const IFont* font) = 0;
    virtual const plat::gdi::LogFont* getLogFont() const = 0;
    // A font from the font pool with these properties and its platform font made.
    [[nodiscard]] virtual IFont* createFont() const = 0;

    // A style with every property at its reset value, taken from the pool of the toolkit's
    // font settings (gui::win::FontSetting), for code that may not name that class (the
    // drawers).
    [[nodiscard]] static IFontSetting* newSetting();
};

} // namespace s::gui
