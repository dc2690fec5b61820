#pragma once
// The check box and the radio button over the platform's automatic check buttons. The
// native button changes its own check state when clicked (through its check-state
// message); this class keeps the state and tells the listeners of the changes that did
// not come from the program.
#include "gui/events/Disabler.h"
#include "gui/events/Editabler.h"
#include "gui/events/Enabler.h"
#include "gui/events/UnEditabler.h"
#include "gui/win/Control.h"

namespace s::gui::win {

template <class Interface> class Checkable : public Control<Interface> {
  public:
    // On the window's background, in the skin's text colour.
    Checkable() { this->transparent_ = true; }
    bool isChecked() const override { return checked_; }
    void setChecked(bool checked) override { setCheckedNotifying(checked, false); }
    void addCheckListener(events::IEventListener* l) override { checkListeners_.add(l); }
    void addUncheckListener(events::IEventListener* l) override { uncheckListeners_.add(l); }
    void addEnableListener(events::IEventListener* l) override { enableListeners_.add(l); }
    void addDisableListener(events::IEventListener* l) override { disableListeners_.add(l); }

    void enableOnCheck(IComponent* t) override { link<events::Enabler>(0, true)->addTarget(t); }
    void disableOnUncheck(IComponent* t) override { link<events::Disabler>(1, false)->addTarget(t); }
    void linkEnabled(IComponent* t) override {
        enableOnCheck(t);
        disableOnUncheck(t);
    }
    void enableOnUncheck(IComponent* t) override { link<events::Enabler>(2, false)->addTarget(t); }
    void disableOnCheck(IComponent* t) override { link<events::Disabler>(3, true)->addTarget(t); }
    void linkEnabledInverse(IComponent* t) override {
        enableOnUncheck(t);
        disableOnCheck(t);
    }

    // Only a change tells the enable or disable listeners.
    void setEnabled(bool enable) override {
        if (enable != this->enabled_) (enable ? enableListeners_ : disableListeners_).notify(this, 0);
        Control<Interface>::setEnabled(enable);
    }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        if (message == plat::BM_SETCHECK) {
            // The native state changes first; the listeners then see the new state.
            result = this->defaultProc(message, wParam, lParam);
            bool was = checked_;
            checked_ = wParam == plat::BST_CHECKED;
            if (notify_) stateMessage(was, checked_);
            return true;
        }
        return Control<Interface>::handleMessage(result, message, wParam, lParam);
    }

  protected:
    static constexpr int32_t kLinkKinds = 6;

    // Tells the listeners of a check-state message (a check box: only of a change).
    virtual void stateMessage(bool was, bool now) {
        if (now && !was) checkListeners_.notify(this, ICheckBox::kChecked);
        if (!now && was) uncheckListeners_.notify(this, ICheckBox::kUnchecked);
    }

    void setCheckedNotifying(bool checked, bool notify) {
        if (!this->handle()) {
            bool was = checked_;
            checked_ = checked;
            if (notify) stateMessage(was, checked);
            return;
        }
        bool previous = notify_;
        notify_ = notify;
        this->sendMessage(plat::BM_SETCHECK, checked ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
        notify_ = previous;
    }

    const char16_t* nativeClass() const override { return plat::WC_BUTTON; }
    void applyStored() override {
        bool previous = notify_;
        notify_ = false;
        this->sendMessage(plat::BM_SETCHECK, checked_ ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
        notify_ = previous;
    }
    void skinChanged(drawer::ISkin* skin) override {
        this->takeSkinFont(skin);
        this->takeSkinTextColour(skin);
    }
    // The box and the gap before the text.
    int32_t decorationWidth() const override { return 20; }
    int32_t decorationHeight() const override { return 4; }

    // The link object of one kind, made on first use and put once in its list.
    template <class L> L* link(int32_t kind, bool onCheck) {
        if (!links_[kind]) {
            L* made = thread::take<L>();
            made->setOwner(this);
            (onCheck ? checkListeners_ : uncheckListeners_).add(made);
            links_[kind] = made;
        }
        return static_cast<L*>(links_[kind]);
    }

    void resetCheckable() {
        this->resetControl();
        this->transparent_ = true;
        checked_ = false;
        notify_ = true;
        checkListeners_.clear();
        uncheckListeners_.clear();
        enableListeners_.clear();
        disableListeners_.clear();
        for (events::Link*& l : links_) {
            if (l) l->release();
            l = nullptr;
        }
    }

    bool checked_ = false;
    bool notify_ = true;
    Listeners checkListeners_, uncheckListeners_, enableListeners_, disableListeners_;
    events::Link* links_[kLinkKinds + 3] = {};
};

} // namespace s::gui::win
