#pragma once
// The properties a font and a font setting both answer, written once for both. Getters read
// the FontProperties. Every setter has one shape: change the properties, mark what it set
// as explicit (so inheritance leaves it alone), then tell the owner what kind of change it
// was: a font makes its platform font again or passes a new text colour on to the context it
// is applied to; a font setting has nothing more to do.
#include "gui/IFont.h"
#include "gui/win/FontProperties.h"
#include "platform/gdi/Types.h"

namespace s::gui::win {

template <class Interface> class FontAttributes : public Interface {
  public:
    void setSizeCode(int32_t code) override {
        set(props_.sizeCodeSet, Change::kShape, [&] {
            int32_t points = props_.applySizeCode(code);
            if (points > 0 && !props_.sizeSet) props_.applyPointSize(points);
        });
    }
    int32_t getSizeCode() const override { return props_.sizeCode; }
    bool hasExplicitSettings() const override { return props_.hasExplicitSettings(); }
    const char16_t* getFaceName() const override { return props_.logFont.faceName; }
    void setFaceName(const char16_t* face) override {
        set(props_.faceSet, Change::kShape, [&] { props_.setFace(face); });
    }
    uint32_t getTextColor() const override { return props_.textColor; }
    void setTextColor(uint8_t r, uint8_t g, uint8_t b) override {
        set(props_.textColorSet, Change::kTextColor, [&] { props_.textColor = plat::rgb(r, g, b); });
    }
    uint32_t getBackColor() const override { return props_.backColor; }
    void setBackColor(uint8_t r, uint8_t g, uint8_t b) override {
        set(props_.backColorSet, Change::kNone, [&] { props_.backColor = plat::rgb(r, g, b); });
    }
    uint32_t getEffectColor() const override { return props_.effectColor; }
    void setEffectColor(uint8_t r, uint8_t g, uint8_t b) override {
        set(props_.effectColorSet, Change::kNone, [&] { props_.effectColor = plat::rgb(r, g, b); });
    }
    void setPointSize(int32_t points) override {
        set(props_.sizeSet, Change::kShape, [&] { props_.applyPointSize(points); });
    }
    int32_t getHeight() const override { return props_.logFont.height; }
    void setHeight(int32_t height) override {
        set(props_.sizeSet, Change::kShape, [&] { props_.logFont.height = height; });
    }
    int32_t getWidth() const override { return props_.logFont.width; }
    void setWidth(int32_t width) override {
        set(props_.sizeSet, Change::kShape, [&] { props_.logFont.width = width; });
    }
    bool isBold() const override { return props_.logFont.weight >= 500; }
    void setBold(bool bold) override {
        set(props_.boldSet, Change::kShape,
            [&] { props_.logFont.weight = bold ? plat::gdi::FW_BOLD : plat::gdi::FW_NORMAL; });
    }
    bool isItalic() const override { return props_.logFont.italic != 0; }
    void setItalic(bool italic) override {
        set(props_.italicSet, Change::kShape, [&] { props_.logFont.italic = italic; });
    }
    bool isUnderline() const override { return props_.logFont.underline != 0; }
    void setUnderline(bool underline) override {
        set(props_.underlineSet, Change::kShape, [&] { props_.logFont.underline = underline; });
    }
    bool isStrikeOut() const override { return props_.logFont.strikeOut != 0; }
    void setStrikeOut(bool strikeOut) override {
        set(props_.strikeOutSet, Change::kShape, [&] { props_.logFont.strikeOut = strikeOut; });
    }
    int32_t getWeight() const override { return props_.logFont.weight; }
    void setWeight(int32_t weight) override {
        set(props_.weightSet, Change::kShape, [&] { props_.logFont.weight = weight; });
    }
    // The text drawer's flags and the effect code are never inherited: no explicit mark.
    bool getWordWrap() const override { return props_.wordWrap; }
    void setWordWrap(bool wrap) override { props_.wordWrap = wrap; }
    bool getEndEllipsis() const override { return props_.endEllipsis; }
    void setEndEllipsis(bool ellipsis) override { props_.endEllipsis = ellipsis; }
    int32_t getEffect() const override { return props_.effect; }
    void setEffect(int32_t effect) override { props_.effect = effect; }
    bool isClearType() const override { return props_.logFont.quality == FontProperties::kClearTypeQuality; }
    void setClearType(bool clearType) override {
        set(props_.qualitySet, Change::kShape, [&] {
            props_.logFont.quality =
                clearType ? FontProperties::kClearTypeQuality : FontProperties::kAntialiasedQuality;
        });
    }
    void inheritFrom(const IFont* font) override {
        if (!font) return;
        inheritProperties(props_, *font);
        changed(Change::kShape);
    }
    const plat::gdi::LogFont* getLogFont() const override { return &props_.logFont; }

  protected:
    // What a setter changed, for the owner to follow.
    enum class Change {
        kNone,      // nothing the owner keeps depends on it
        kShape,     // the logical font: a platform font made from it is out of date
        kTextColor, // the text colour
    };
    // Called after every setter and inheritance with what changed.
    virtual void changed(Change) {}

    FontProperties props_;

  private:
    template <class Assign> void set(bool& explicitlySet, Change change, Assign assign) {
        assign();
        explicitlySet = true;
        changed(change);
    }
};

} // namespace s::gui::win
