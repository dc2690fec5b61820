#pragma once
// A control that shows a text: the text itself or the language pack's text of a text id,
// in the font of its font setting, with the content size following the text.
#include <cstdint>

#include "gui/IComponent.h"

namespace s::lang {
class Localizer;
}

namespace s::gui {

class IFontSetting;

class ITextControl : public IComponent {
  public:
    virtual const char16_t* getText() const = 0;
    // Takes effect on the control's window thread; returns once it is done there.
    virtual void setText(const char16_t* text) = 0;
    virtual int32_t getTextId() const = 0;
    // -1 for none (the text becomes empty); otherwise the localizer's text of the id.
    virtual void setTextId(int32_t id) = 0;
    // The localizer the text id is read from; the text follows its language changes.
    virtual void setLocalizer(lang::Localizer* localizer) = 0;
    virtual lang::Localizer* getLocalizer() const = 0;
    virtual IFontSetting* getFontSetting() = 0;
    // After changing the font setting: the control takes the new font.
    virtual void fontChanged() = 0;
    // A percentage clears the fixed size of that axis and the reverse.
    virtual void setPercentWidth(int32_t percent) = 0;
    virtual void setPercentHeight(int32_t percent) = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
};

} // namespace s::gui
