#pragma once
// The toolkit's message box: information, warning and error notes, and yes/no questions.
#include <cstdint>

#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

namespace s::gui {

class IMessageBox : public base::IObject, public virtual thread::IPoolable {
  public:
    virtual void setKind0() = 0;
    virtual void setKind1() = 0;
    virtual void setKind2() = 0;
    // A box with the text, an icon and an OK button.
    virtual void showInformation(const char16_t* text) = 0;
    virtual void showWarning(const char16_t* text) = 0;
    virtual void showError(const char16_t* text) = 0;
    // Yes and No: true for Yes. False also when no box could be shown.
    [[nodiscard]] virtual bool askYesNo(const char16_t* text) = 0;
    // Yes, No and Cancel: Yes gives true with `yes` set, No true with `yes` cleared, and
    // Cancel (or closing the box) false with `yes` cleared.
    [[nodiscard]] virtual bool askYesNoCancel(const char16_t* text, bool& yes) = 0;
};

} // namespace s::gui
