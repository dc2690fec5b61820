#pragma once
// The text field and the text edit over the platform's edit control: the text read back
// from the native control, the read-only state, and the change and focus-lost listeners
// that hear of the user's edits (and of the program's only when it asks).
#include "gui/win/Control.h"

namespace s::gui::win {

template <class Interface> class EditControl : public Control<Interface> {
  public:
    // Message that selects the whole text and scrolls the caret into view.
    static constexpr uint32_t kSelectAll = plat::WM_USER + 1;

    const char16_t* getText() const override {
        if (plat::window::Hwnd h = this->handle()) this->text_ = fromNative(plat::window::windowText(h));
        return this->text_.c_str();
    }
    // A change made by the program: no change listener hears of it.
    void setText(const char16_t* text) override { setText(text, false); }
    void setText(const char16_t* text, bool notify) override {
        this->changeText(text ? text : u"", notify ? kTextSet : kTextSetQuiet);
    }
    bool isEmpty() const override {
        if (plat::window::Hwnd h = this->handle()) return plat::window::getWindowTextLength(h) == 0;
        return this->text_.empty();
    }
    void clear() override { setText(u"", false); }
    bool isEditable() const override { return editable_; }
    void setEditable(bool editable) override {
        if (editable_ == editable) return;
        editable_ = editable;
        if (this->handle()) this->sendMessage(plat::EM_SETREADONLY, editable ? 0 : 1, 0);
    }
    void addChangeListener(events::IEventListener* l) override { changeListeners_.add(l); }
    void addFocusLostListener(events::IEventListener* l) override { focusLostListeners_.add(l); }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        switch (message) {
        case plat::WM_APP + 12:
            if (notifyChange_) changeListeners_.notify(this, ITextField::kChanged);
            result = 0;
            return true;
        case plat::WM_APP + 21:
            focusLostListeners_.notify(this, ITextField::kFocusLost);
            result = 0;
            return true;
        case kSelectAll:
            this->sendMessage(plat::EM_SETSEL, 0, -1);
            this->sendMessage(plat::EM_SCROLLCARET, 0, 0);
            result = 0;
            return true;
        default:
            return Control<Interface>::handleMessage(result, message, wParam, lParam);
        }
    }

  protected:
    const char16_t* nativeClass() const override { return plat::WC_EDIT; }
    void applyStored() override {
        if (!editable_) this->sendMessage(plat::EM_SETREADONLY, 1, 0);
    }
    int32_t decorationWidth() const override { return 8; }
    int32_t decorationHeight() const override { return 8; }
    // The stored form of a native text (the text edit turns "\r\n" into "\n").
    virtual std::u16string fromNative(std::u16string native) const { return native; }

    void applyTextChange(std::u16string_view text, plat::WParam kind) override {
        notifyChange_ = kind == kTextSet || kind == kTextAppend;
        Control<Interface>::applyTextChange(text, kind);
        notifyChange_ = true;
    }

    void resetEdit() {
        this->resetControl();
        editable_ = true;
        notifyChange_ = true;
        changeListeners_.clear();
        focusLostListeners_.clear();
    }

    bool editable_ = true;
    bool notifyChange_ = true;
    Listeners changeListeners_, focusLostListeners_;
};

} // namespace s::gui::win
