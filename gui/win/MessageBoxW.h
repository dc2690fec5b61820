#pragma once
// The message box of the toolkit on the platform's modal message box. The caption is the
// program's name; every box is modal over the calling thread's windows and blocks only
// that thread.
#include <cstdint>

#include "core/thread/Pool.h"
#include "gui/IMessageBox.h"
#include "platform/framework/Wnd.h"

namespace s::gui::win {

class MessageBoxW : public IMessageBox, public plat::framework::Wnd {
    S_POOLED_OBJECT(MessageBoxW, u"s_gui_win_MessageBox")
  public:
    MessageBoxW() = default;

    void reset() override;

    void setKind0() override { kind_ = 0; }
    void setKind1() override { kind_ = 1; }
    void setKind2() override { kind_ = 2; }
    int32_t kind() const { return kind_; }

    void showInformation(const char16_t* text) override;
    void showWarning(const char16_t* text) override;
    void showError(const char16_t* text) override;
    [[nodiscard]] bool askYesNo(const char16_t* text) override;
    [[nodiscard]] bool askYesNoCancel(const char16_t* text, bool& yes) override;

  private:
    base::IObject* owner_ = nullptr; // kept for callers that set it; boxes do not read it
    int32_t kind_ = 0;
};

// Each takes a box from the pool, shows it, gives the box back and returns the answer.
void informationBox(const char16_t* text);
void errorBox(const char16_t* text);
bool questionBox(const char16_t* text);

} // namespace s::gui::win
