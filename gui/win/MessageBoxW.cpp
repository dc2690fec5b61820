/*
 * Shows the platform's modal message box with a fixed button and icon set for each method, and
 * turns the pressed button into a result. The free functions borrow a pooled MessageBoxW for one
 * box.
 */
#include "gui/win/MessageBoxW.h"

#include "core/base/Held.h"
#include "platform/controls/MessageBox.h"

namespace s::gui::win {

namespace {

// A null text shows as an empty message. No owner and no caption are passed, and the platform's
// button code is returned unchanged.
int32_t show(const char16_t* text, uint32_t type) {
    // No owner: the box is modal over every window of the calling thread anyway, and a
    // start-up box has no window to belong to.
    return plat::controls::messageBox(nullptr, text ? text : u"", nullptr, type);
}

} // namespace

void MessageBoxW::reset() {
    owner_ = nullptr;
    kind_ = 0;
}

void MessageBoxW::showInformation(const char16_t* text) {
    show(text, plat::MB_OK | plat::MB_ICONINFORMATION);
}

void MessageBoxW::showWarning(const char16_t* text) {
    show(text, plat::MB_OK | plat::MB_ICONWARNING);
}

void MessageBoxW::showError(const char16_t* text) {
    show(text, plat::MB_OK | plat::MB_ICONERROR);
}

bool MessageBoxW::askYesNo(const char16_t* text) {
    return show(text, plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

// Returns false for Cancel or any other answer that is neither Yes nor No. `yes` is true only for
// Yes.
bool MessageBoxW::askYesNoCancel(const char16_t* text, bool& yes) {
    int32_t answer = show(text, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    yes = answer == plat::IDYES;
    return answer == plat::IDYES || answer == plat::IDNO;
}

void informationBox(const char16_t* text) {
    // Held gives the box back when it leaves scope. If the pool yields none, nothing is shown.
    base::Held<MessageBoxW> box(thread::take<MessageBoxW>());
    if (box) box->showInformation(text);
}

void errorBox(const char16_t* text) {
    base::Held<MessageBoxW> box(thread::take<MessageBoxW>());
    if (box) box->showError(text);
}

bool questionBox(const char16_t* text) {
    base::Held<MessageBoxW> box(thread::take<MessageBoxW>());
    // A box that cannot be taken counts as No.
    return box && box->askYesNo(text);
}

} // namespace s::gui::win
