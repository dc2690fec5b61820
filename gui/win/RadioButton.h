#pragma once
// The radio button (see IRadioButton) over the platform's automatic radio button. Its text
// shows every "&" literally.
#include <string>

#include "core/thread/Pool.h"
#include "gui/IRadioButton.h"
#include "gui/win/Checkable.h"

namespace s::gui::win {

class RadioButton : public Checkable<IRadioButton> {
    S_POOLED_OBJECT(RadioButton, u"s_gui_win_RadioButton")
  public:
    void reset() override { resetCheckable(); }
    using Checkable<IRadioButton>::setChecked;
    void setChecked(bool checked, bool notify) override { setCheckedNotifying(checked, notify); }
    void editableOnCheck(IComponent* t) override { link<events::Editabler>(6, true)->addTarget(t); }
    void uneditableOnUncheck(IComponent* t) override { link<events::UnEditabler>(7, false)->addTarget(t); }
    void linkEditable(IComponent* t) override {
        editableOnCheck(t);
        uneditableOnUncheck(t);
    }

  protected:
    uint32_t nativeStyle() const override { return plat::BS_AUTORADIOBUTTON | plat::WS_TABSTOP; }
    // Every check-state message is told, changed or not, with code 0.
    void stateMessage(bool, bool now) override {
        (now ? checkListeners_ : uncheckListeners_).notify(this, 0);
    }
    std::u16string nativeText() const override {
        std::u16string shown;
        for (char16_t c : text_) {
            shown += c;
            if (c == u'&') shown += u'&';
        }
        return shown;
    }
};

} // namespace s::gui::win
