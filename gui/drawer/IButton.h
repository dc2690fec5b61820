/*
 * Declares what a button drawer offers. Painting, glyph painting and caption measuring are left to
 * the implementation. Every named colour call below forwards to IColored's setSlotColor or
 * slotColor with one of the five slot constants. An implementation such as Colored<IButton> keeps
 * the colours in one array sized by kColorCount and indexed by those constants.
 */
#pragma once
// Button drawers: a framed or flat button with a text or glyph caption.
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IBorder;
class IText;

class IButton : public IColored {
  public:
    // These constants are array indices in Colored<IButton>, so they must run from 0 to
    // kColorCount - 1 with no gaps; a slot number outside that range is dropped on set and reads
    // back as 0.
    static constexpr int32_t kNormalBorder = 0;
    static constexpr int32_t kDisabledBorder = 1;
    static constexpr int32_t kPressedBorder = 2;
    static constexpr int32_t kPressedFill = 3;
    static constexpr int32_t kFurtherColor = 4;
    static constexpr int32_t kColorCount = 5;

    // Looks: 0 flat, 1 raised, 2 sunken (a press exchanges 1 and 2). A caption starting
    // with '#' is a glyph name. `captionFont` gives the glyph colour while pressed (null:
    // caption style 1's text colour).
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t look, bool framed, const char16_t* caption, const IFontSetting* captionFont,
                       bool enabled, bool pressed, bool frameWhenIdle) = 0;
    // Slot 4 has a setter only; read it back with slotColor(kFurtherColor) or with slotRed,
    // slotGreen and slotBlue.
    void setFurtherColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kFurtherColor, r, g, b); }
    virtual void setFirstFlag(uint8_t flag) = 0;
    virtual void setSecondFlag(uint8_t flag) = 0;
    virtual void setBorderStyle(int32_t style) = 0;
    // The press-offset flag: the caption moves with looks 1 and 2.
    virtual void setThirdFlag(uint8_t flag) = 0;
    // Each channel getter makes its own slotColor call and splits the packed value, so reading all
    // three channels of one colour takes three virtual calls.
    uint8_t getNormalBorderRed() const { return slotRed(kNormalBorder); }
    uint8_t getNormalBorderGreen() const { return slotGreen(kNormalBorder); }
    uint8_t getNormalBorderBlue() const { return slotBlue(kNormalBorder); }
    void setNormalBorder(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kNormalBorder, r, g, b); }
    uint8_t getDisabledBorderRed() const { return slotRed(kDisabledBorder); }
    uint8_t getDisabledBorderGreen() const { return slotGreen(kDisabledBorder); }
    uint8_t getDisabledBorderBlue() const { return slotBlue(kDisabledBorder); }
    void setDisabledBorder(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kDisabledBorder, r, g, b); }
    // The pressed border has no named getter; read it with slotRed, slotGreen and slotBlue on
    // kPressedBorder.
    void setPressedBorder(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kPressedBorder, r, g, b); }
    void setPressedFill(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kPressedFill, r, g, b); }
    uint8_t getPressedFillRed() const { return slotRed(kPressedFill); }
    uint8_t getPressedFillGreen() const { return slotGreen(kPressedFill); }
    uint8_t getPressedFillBlue() const { return slotBlue(kPressedFill); }
    virtual bool paintGlyph(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            const char16_t* name, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual bool measureCaption(plat::gdi::Hdc dc, const char16_t* caption, plat::Size* out) = 0;
    virtual int32_t measureCaptionHeight(plat::gdi::Hdc dc, const char16_t* caption, int32_t width) = 0;
    virtual IFontSetting* getCaptionStyle1() const = 0;
    virtual IFontSetting* getCaptionStyle2() const = 0;
    virtual bool measureSecondCaption(plat::gdi::Hdc dc, const char16_t* caption, plat::Size* out) = 0;
    virtual int32_t measureSecondCaptionHeight(plat::gdi::Hdc dc, const char16_t* caption, int32_t width) = 0;
    virtual IFontSetting* getSecondCaptionStyle1() const = 0;
    // IBorder is only forward-declared here, so a caller must include IBorder.h before calling
    // through the returned pointer.
    virtual IBorder* getBorderDrawer() const = 0;
};

} // namespace s::gui::drawer
