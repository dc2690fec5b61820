#pragma once
// The multi-line text edit (see ITextEdit). It keeps its text with "\n" line ends and gives
// the native control "\r\n" line ends.
#include <string>

#include "core/thread/Pool.h"
#include "gui/ITextEdit.h"
#include "gui/win/EditControl.h"

namespace s::gui::win {

class TextEdit : public EditControl<ITextEdit> {
    S_POOLED_OBJECT(TextEdit, u"s_gui_win_TextEdit")
  public:
    // How many lines short of the end the view may be and still follow appended text.
    static constexpr int32_t kFollowSlack = 5;

    void reset() override { resetEdit(); }
    void appendText(const char16_t* text, bool notify) override {
        changeText(text ? text : u"", notify ? kTextAppend : kTextAppendQuiet);
    }
    void scrollToEnd() override;

    // "\r\n" and lone "\r" become "\n"; lone "\n" stay.
    static std::u16string toStored(std::u16string_view text);
    // Every line end becomes "\r\n".
    static std::u16string toNative(std::u16string_view text);

  protected:
    uint32_t nativeStyle() const override {
        return plat::ES_MULTILINE | plat::ES_AUTOVSCROLL | plat::ES_WANTRETURN | plat::WS_VSCROLL |
               plat::WS_TABSTOP | plat::WS_BORDER;
    }
    std::u16string nativeText() const override { return toNative(text_); }
    std::u16string fromNative(std::u16string native) const override { return toStored(native); }
    void applyTextChange(std::u16string_view text, plat::WParam kind) override;
    // A text edit asks for a small size and takes what the layout gives it.
    void updateContentSize() override { setContentSizes(50, 25, 50, 25); }

  private:
    void appendNative(const std::u16string& text);
};

} // namespace s::gui::win
