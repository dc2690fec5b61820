#pragma once
// What the toolkit's controls share over their native control: creating the native control
// of a platform class when attached, listener lists, a text with its text id, font and
// localizer, and handing text changes to the thread that owns the native control.
//
// Text changes go to the native control's thread as one synchronous message
// (kTextMessage), so that the caller sees its change done when the call returns. The
// stored text, the native text, the content-size update and the parent's relayout all run
// inside that message's handler: the parent's layout is only ever run on its window's
// thread, never on a worker that hands over text while the window paints.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Held.h"
#include "gui/ITextControl.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/IText.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/ComponentBase.h"
#include "gui/win/Font.h"
#include "gui/win/FontSetting.h"
#include "gui/win/LanguageRelay.h"
#include "lang/ILangListener.h"
#include "lang/Localizer.h"
#include "platform/controls/Controls.h"

namespace s::gui::win {

// The private message that carries a text change to the control's thread: wParam is the
// kind of change, lParam the text (a std::u16string_view of the caller's).
constexpr uint32_t kTextMessage = plat::WM_USER + 4097;
constexpr plat::WParam kTextSet = 0;
constexpr plat::WParam kTextAppend = 1;
constexpr plat::WParam kTextSetQuiet = 2;
constexpr plat::WParam kTextAppendQuiet = 3;
// A change of language relabels the text quietly and leaves the parent's relayout to one
// posted message per parent, so that a window of many controls lays out once.
constexpr plat::WParam kTextRelabel = 4;
// Posted to a control whose parent waits for a relayout after a change of language.
constexpr uint32_t kRelayoutMessage = plat::WM_USER + 4098;

// The parents waiting for a relayout on this thread (compared, never followed: a control
// only lays out its own parent).
inline std::vector<const IComponent*>& parentsAwaitingLayout() {
    thread_local std::vector<const IComponent*> parents;
    return parents;
}

// A list of listeners notified in registration order.
class Listeners {
  public:
    void add(events::IEventListener* l) {
        if (l) list_.push_back(l);
    }
    void clear() { list_.clear(); }
    size_t size() const { return list_.size(); }
    void notify(base::IObject* source, int32_t code) const {
        // A copy: a listener may register further listeners while being told.
        std::vector<events::IEventListener*> now = list_;
        for (events::IEventListener* l : now)
            l->handleEvent(source, code);
    }

  private:
    std::vector<events::IEventListener*> list_;
};

template <class Interface> class Control : public ComponentBase<Interface>, public lang::ILangListener {
  public:
    using Base = ComponentBase<Interface>;
    Control() = default;
    // A control destroyed without a reset (a pool that keeps none) leaves no listener behind.
    ~Control() override {
        language_.stop(this);
        if (skinner_) skinner_->removeListener(this);
        if (font_) font_->release();
        if (fontSetting_) fontSetting_->release();
    }

    // ---- Text, text id, font, localizer --------------------------------------------------
    // Text operations (the text interfaces declare them; other controls simply have them).
    virtual const char16_t* getText() const { return text_.c_str(); }
    virtual void setText(const char16_t* text) { changeText(text ? text : u"", kTextSet); }
    virtual int32_t getTextId() const { return textId_; }
    virtual void setTextId(int32_t id) {
        textId_ = id;
        reloadText();
    }
    // The control takes its text of the text id from `localizer` and follows its language
    // (through its window, on the window's thread, when the window follows the same one).
    // Attached to a window, a control without a localizer takes the window's.
    virtual void setLocalizer(lang::Localizer* localizer) {
        tookLocalizer_ = false; // the caller's from now on, also when it is the window's
        if (localizer_ == localizer) return;
        localizer_ = localizer;
        language_.follow(this, localizer_, this->window_);
        reloadText();
    }
    virtual lang::Localizer* getLocalizer() const { return localizer_; }
    virtual IFontSetting* getFontSetting() { return fontSetting(); }
    // Call after changing the font setting: the native control gets the new font and the
    // content size follows.
    virtual void fontChanged() {
        if (font_) font_->release();
        font_ = nullptr;
        applyFont();
        updateContentSize();
        this->repaintIf(true);
    }
    virtual void setPercentWidth(int32_t p) {
        this->setPercentSize(p, this->percentHeight_), this->fixedWidth_ = -1;
    }
    virtual void setPercentHeight(int32_t p) {
        this->setPercentSize(this->percentWidth_, p), this->fixedHeight_ = -1;
    }
    virtual void setFixedWidth(int32_t px) {
        this->setFixedSize(px, this->fixedHeight_), this->percentWidth_ = -1;
    }
    virtual void setFixedHeight(int32_t px) {
        this->setFixedSize(this->fixedWidth_, px), this->percentHeight_ = -1;
    }

    // A text colour the caller chose is kept when a skin is taken (a label on a background
    // of its own, which the skin's text colour was not made for).
    void keepTextColour(bool keep) { ownTextColour_ = keep; }
    bool keepsTextColour() const { return ownTextColour_; }
    // The control follows the current skin of `skinner`: its font, and its drawer where it
    // has one. Attached to a window, a control without a skinner takes the window's.
    virtual void setSkinner(drawer::Skinner* skinner) {
        tookSkinner_ = false;
        if (skinner_ == skinner) return;
        if (skinner_) skinner_->removeListener(this);
        skinner_ = skinner;
        if (skinner_) skinner_->addListener(this);
        if (skinner_ && skinner_->getCurrent()) skinChanged(skinner_->getCurrent());
    }
    void handleEvent(base::IObject* source, int32_t code) override {
        if (skinner_ && source == skinner_ && skinner_->getCurrent()) skinChanged(skinner_->getCurrent());
        Base::handleEvent(source, code);
    }

    void languageChanged(lang::Localizer* localizer, int32_t) override {
        if (localizer == localizer_) onLanguageChanged();
    }

    // ---- Attach and detach ---------------------------------------------------------------
    [[nodiscard]] bool setParent(IComponent* parent) override {
        if (!parent) {
            leaveWindowsLinks();
            this->detachNative();
            return true;
        }
        this->parent_ = parent;
        this->window_ = parent->getWindow();
        takeWindowsLinks();
        plat::window::Hwnd parentHandle = nativeOf(parent);
        if (!this->handle() && parentHandle && plat::controls::initCommonControls()) {
            std::u16string shown = nativeText();
            (void)this->createEx(0, nativeClass(), shown.c_str(),
                                 plat::WS_CHILD | plat::WS_CLIPSIBLINGS | nativeStyle(), plat::Rect{},
                                 parentHandle, 0);
        }
        if (!this->handle()) { // covers a createEx that failed
            Toolkit::reportFailure(parentHandle, u"Window Creation Failed!");
            return false;
        }
        applyFont();
        if (!this->enabled_) plat::window::enableWindow(this->handle(), false);
        applyStored();
        updateContentSize();
        this->placeNative(true, true);
        if (this->parent_) this->parent_->relayout();
        if (this->visible_) {
            this->visible_ = false;
            this->setVisible(true, true);
        }
        return true;
    }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        switch (message) {
        case TKM_DESTROY:
            this->destroyWindow();
            result = 0;
            return true;
        case kTextMessage:
            applyTextChange(*reinterpret_cast<const std::u16string_view*>(lParam), wParam);
            result = 1;
            return true;
        case kRelayoutMessage: {
            auto& waiting = parentsAwaitingLayout();
            auto at = std::find(waiting.begin(), waiting.end(), this->parent_);
            if (at != waiting.end()) {
                waiting.erase(at);
                this->parent_->relayout();
            }
            result = 0;
            return true;
        }
        case TKM_CTLCOLOR:
            result = controlColours(wParam);
            return true;
        default:
            return false;
        }
    }

  protected:
    // The platform class and style bits of the native control.
    virtual const char16_t* nativeClass() const = 0;
    virtual uint32_t nativeStyle() const { return 0; }
    // The text the native control shows for the stored text.
    virtual std::u16string nativeText() const { return text_; }
    // Hands values set before attachment to the new native control.
    virtual void applyStored() {}
    // The content sizes from the text extent in the control's font plus its decoration.
    virtual void updateContentSize() {
        plat::Size extent = measure(text_.empty() ? u" " : text_.c_str());
        this->setContentSizes(extent.cx + decorationWidth(), extent.cy + decorationHeight(),
                              extent.cx + decorationWidth(), extent.cy + decorationHeight());
    }
    virtual int32_t decorationWidth() const { return 0; }
    virtual int32_t decorationHeight() const { return 0; }
    // A text change on the control's thread (see kTextMessage).
    virtual void applyTextChange(std::u16string_view text, plat::WParam kind) {
        if (kind == kTextAppend || kind == kTextAppendQuiet)
            text_.append(text);
        else
            text_.assign(text);
        if (this->handle()) plat::window::setWindowText(this->handle(), nativeText().c_str());
        afterTextChange(kind == kTextRelabel);
    }
    // The size update after a text change, on the control's thread.
    // The parent lays out again only when the content sizes changed (nothing else of the
    // control takes part in a layout); the native control has already asked for its repaint,
    // which runs when the thread next paints, so a run of changes paints once.
    virtual void afterTextChange(bool layoutLater = false) {
        int32_t before[4] = {this->minWidth_, this->minHeight_, this->prefWidth_, this->prefHeight_};
        updateContentSize();
        int32_t after[4] = {this->minWidth_, this->minHeight_, this->prefWidth_, this->prefHeight_};
        if (this->handle() && this->parent_ && !std::equal(before, before + 4, after)) {
            if (layoutLater)
                relayoutParentLater();
            else
                this->parent_->relayout();
        }
        if (plat::window::Hwnd h = this->handle()) plat::window::invalidateRect(h, nullptr, true);
    }
    // One posted relayout per waiting parent.
    void relayoutParentLater() {
        auto& waiting = parentsAwaitingLayout();
        if (std::find(waiting.begin(), waiting.end(), this->parent_) != waiting.end()) return;
        waiting.push_back(this->parent_);
        if (!this->postMessage(kRelayoutMessage, 0, 0)) {
            waiting.pop_back();
            this->parent_->relayout();
        }
    }
    virtual void onLanguageChanged() {
        if (textId_ >= 0 && localizer_) changeText(localizer_->textOf(textId_), kTextRelabel);
    }
    // Takes what the control draws itself with from the new current skin: by default the
    // skin's font.
    virtual void skinChanged(drawer::ISkin* skin) { takeSkinFont(skin); }
    // The skin's text font (its face and size, where the skin sets them) becomes the
    // control's; what the skin leaves open stays as the control has it.
    void takeSkinFont(drawer::ISkin* skin) {
        drawer::IText* text = skin ? skin->getText() : nullptr;
        IFontSetting* style = text ? text->getStyle(1) : nullptr;
        if (!style) return;
        // What a setting nobody touched holds: the skin sets only what differs.
        struct Defaults {
            std::u16string face;
            int32_t sizeCode = 0;
        };
        static const Defaults kDefaults = [] {
            base::Held<FontSetting> fresh(thread::take<FontSetting>());
            return Defaults{fresh->getFaceName(), fresh->getSizeCode()};
        }();
        FontSetting* mine = fontSetting();
        std::u16string_view face = style->getFaceName();
        bool newFace = !face.empty() && face != kDefaults.face && face != mine->getFaceName();
        bool newSize =
            style->getSizeCode() != kDefaults.sizeCode && style->getSizeCode() != mine->getSizeCode();
        if (!newFace && !newSize) return;
        if (newFace) mine->setFaceName(style->getFaceName());
        if (newSize) mine->setSizeCode(style->getSizeCode());
        fontChanged();
    }

    // Attached to a window: a control without its own localizer or skinner takes the
    // window's, and hears of changes of language through the window.
    void takeWindowsLinks() {
        LanguageRelay* relay = LanguageRelay::of(this->window_);
        if (relay && !localizer_ && relay->localizer()) {
            localizer_ = relay->localizer();
            tookLocalizer_ = true;
            if (textId_ >= 0) changeText(localizer_->textOf(textId_), kTextSetQuiet);
        }
        if (localizer_) language_.follow(this, localizer_, this->window_);
        if (relay && !skinner_ && relay->skinner()) {
            setSkinner(relay->skinner());
            tookSkinner_ = true;
        }
    }
    // Detached: what was taken from the window goes; a localizer of the control's own is
    // followed directly again.
    void leaveWindowsLinks() {
        if (tookSkinner_) setSkinner(nullptr);
        if (tookLocalizer_) {
            localizer_ = nullptr;
            tookLocalizer_ = false;
        }
        language_.follow(this, localizer_, nullptr);
    }
    // The colours the native control asks for: the font's text colour on the control's
    // background, or, for a transparent control, on what the parent shows under it.
    virtual plat::LResult controlColours(plat::WParam wParam) {
        auto dc = reinterpret_cast<plat::gdi::Hdc>(wParam);
        plat::gdi::setTextColor(dc, fontSetting()->getTextColor());
        plat::ColorRef back = this->transparent_ ? backgroundUnder() : this->backgroundColor_;
        plat::gdi::setBkColor(dc, back);
        return plat::ctlColorBrush(back);
    }
    // The colour the parent's drawn background has at the control's left edge, else the
    // parent's colour.
    plat::ColorRef backgroundUnder() {
        if (!this->parent_) return this->backgroundColor_;
        int32_t ox = 0, oy = 0;
        image::win::BufferedImage* image = this->parent_->getBackgroundImage(&ox, &oy);
        int32_t x = this->originX_ + this->x_ + ox, y = this->originY_ + this->y_ + oy + this->height_ / 2;
        if (image && image->bitmap() && x >= 0 && y >= 0 && x < image->width() && y < image->height()) {
            // Read through a context: the buffer may hold a scaled screen's pixels.
            plat::gdi::Hdc mem = plat::gdi::createCompatibleDc(nullptr);
            plat::gdi::Hbitmap previous = plat::gdi::selectBitmap(mem, image->bitmap());
            plat::ColorRef c = plat::gdi::getPixel(mem, x, y);
            plat::gdi::selectBitmap(mem, previous);
            plat::gdi::deleteDc(mem);
            if (c != 0xFFFFFFFF) return c;
        }
        return this->parent_->getBackgroundColor();
    }
    // A control on the window's background writes in the skin's text colour.
    void takeSkinTextColour(drawer::ISkin* skin) {
        if (ownTextColour_) return;
        drawer::IText* text = skin->getText();
        IFontSetting* style = text ? text->getStyle(1) : nullptr;
        if (!style) return;
        uint32_t c = style->getTextColor();
        fontSetting()->setTextColor(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
        if (plat::window::Hwnd h = this->handle()) plat::window::invalidateRect(h, nullptr, true);
    }

    // Sends or applies a text change, on the control's thread in every case.
    void changeText(std::u16string_view text, plat::WParam kind) {
        if (plat::window::Hwnd h = this->handle())
            plat::window::sendMessage(h, kTextMessage, kind, reinterpret_cast<plat::LParam>(&text));
        else
            applyTextChange(text, kind);
    }
    void reloadText() {
        if (textId_ < 0)
            changeText(u"", kTextSetQuiet);
        else if (localizer_)
            changeText(localizer_->textOf(textId_), kTextSetQuiet);
    }

    FontSetting* fontSetting() {
        if (!fontSetting_) fontSetting_ = thread::take<FontSetting>();
        return fontSetting_;
    }
    IFont* font() {
        if (!font_) font_ = fontSetting()->createFont();
        return font_;
    }
    void applyFont() {
        if (this->handle() && font())
            plat::window::sendMessage(this->handle(), plat::WM_SETFONT,
                                      reinterpret_cast<plat::WParam>(font_->handle()), 0);
    }
    plat::Size measure(const char16_t* text) {
        plat::Size out{0, 0};
        withFont([&](plat::gdi::Hdc dc) { plat::gdi::getTextExtentPoint(dc, text, -1, &out); });
        return out;
    }
    // The height of `text` drawn with `format` (drawText flags) within `width`.
    int32_t measureHeight(const char16_t* text, int32_t width, uint32_t format) {
        plat::Rect r{0, 0, width, 0};
        withFont([&](plat::gdi::Hdc dc) {
            plat::gdi::drawText(dc, text, -1, &r, format | plat::gdi::DT_CALCRECT);
        });
        return r.height();
    }
    // Runs `f` with a memory context that has the control's font selected.
    template <typename F> void withFont(F f) {
        plat::gdi::Hdc dc = plat::gdi::createCompatibleDc(nullptr);
        if (!dc) return;
        plat::gdi::Hfont previous = font() ? plat::gdi::selectFont(dc, font_->handle()) : nullptr;
        f(dc);
        if (previous) plat::gdi::selectFont(dc, previous);
        plat::gdi::deleteDc(dc);
    }

    // Back to the state after construction: no native control, text, listeners or font.
    void resetControl() {
        this->resetComponent();
        language_.stop(this);
        localizer_ = nullptr;
        tookLocalizer_ = tookSkinner_ = false;
        ownTextColour_ = false;
        if (skinner_) skinner_->removeListener(this);
        skinner_ = nullptr;
        text_.clear();
        textId_ = -1;
        if (font_) font_->release();
        font_ = nullptr;
        if (fontSetting_) fontSetting_->release();
        fontSetting_ = nullptr;
    }

    mutable std::u16string text_;
    int32_t textId_ = -1;
    lang::Localizer* localizer_ = nullptr;
    LanguageSubscription language_;
    bool tookLocalizer_ = false, tookSkinner_ = false;
    bool ownTextColour_ = false;
    drawer::Skinner* skinner_ = nullptr;
    FontSetting* fontSetting_ = nullptr;
    IFont* font_ = nullptr;
};

} // namespace s::gui::win
