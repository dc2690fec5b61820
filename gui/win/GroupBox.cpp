/*
 * Lays out, titles and paints a group box. The title comes from setTitle() or from a localizer by
 * id. It is measured with the current title font into titleWidth_ and titleHeight_, which set the
 * top inset and the least width in doLayout(). With a handle, each change of title, title font or
 * drawer measures, lays the box out, asks the parent to relayout, then repaints. Painting is
 * buffered: it fills the background, then hands the frame and title to the skin's drawer or to the
 * box's own Basic drawer.
 */
#include "gui/win/GroupBox.h"

#include "core/base/Held.h"
#include "gui/IFont.h"
#include "gui/IFontSetting.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/groupbox/win/Basic.h"
#include "gui/win/Control.h"
#include "gui/win/FontSetting.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/gdi/MemoryDc.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;

// own_ comes from its pool, and reset() puts every other field in its start state.
GroupBox::GroupBox() : own_(thread::take<drawer::groupbox::win::Basic>()) {
    reset();
}

GroupBox::~GroupBox() {
    // Resetting first stops the language subscription and releases the title font before own_ is
    // deleted.
    reset();
    delete own_;
}

void GroupBox::reset() {
    // The language subscription stops before the localizer is forgotten.
    language_.stop(this);
    localizer_ = nullptr;
    titleId_ = -1;
    if (titleFont_) titleFont_->release();
    titleFont_ = nullptr;
    resetContainer();
    own_->reset();
    skinDrawer_ = nullptr;
    frameColorSet_ = false;
    frameColor_ = 0;
    title_.clear();
    titleWidth_ = titleHeight_ = 0;
}

drawer::IGroupBox* GroupBox::getDrawer() const {
    return skinDrawer_ ? skinDrawer_ : own_;
}

IFontSetting* GroupBox::titleFont() const {
    // A custom title font applies only while enabled. Otherwise the drawer's style 1 (enabled) or
    // 2 (disabled) is used, which may be null.
    if (titleFont_ && isEnabled()) return titleFont_;
    return getDrawer()->getTitleStyle(isEnabled() ? 1 : 2);
}

IFontSetting* GroupBox::getTitleFontSetting() {
    if (!titleFont_) {
        // Made on first request and seeded from the drawer's first style. Each setter marks face,
        // height and colour as explicit, so inheritance leaves them alone.
        titleFont_ = thread::take<FontSetting>();
        if (IFontSetting* style = getDrawer()->getTitleStyle(1)) {
            titleFont_->setFaceName(style->getFaceName());
            titleFont_->setHeight(style->getHeight());
            titleFont_->setTextColor(style->getTextRed(), style->getTextGreen(), style->getTextBlue());
        }
    }
    return titleFont_;
}

void GroupBox::titleFontChanged() {
    if (handle()) {
        measureTitle();
        doLayout();
        if (parent_) parent_->relayout();
    }
    repaint();
}

void GroupBox::setTitleId(int32_t id) {
    titleId_ = id;
    reloadTitle();
}

void GroupBox::setLocalizer(lang::Localizer* localizer) {
    if (localizer_ == localizer) return;
    localizer_ = localizer;
    language_.follow(this, localizer_, getWindow());
    if (titleId_ >= 0) reloadTitle();
}

void GroupBox::languageChanged(lang::Localizer* localizer, int32_t) {
    if (localizer == localizer_ && titleId_ >= 0) reloadTitle();
}

// The title changes on the group box's own thread: a language may be chosen on another.
void GroupBox::reloadTitle() {
    // An id without a localizer leaves the title unchanged; a negative id gives an empty title.
    if (titleId_ >= 0 && !localizer_) return;
    std::u16string_view text = titleId_ < 0 ? u"" : localizer_->textOf(titleId_);
    // The message carries a pointer to the local view, and handleMessage copies it into a string
    // before setTitle.
    if (handle())
        w::sendMessage(handle(), kTextMessage, kTextSet, reinterpret_cast<plat::LParam>(&text));
    else
        setTitle(std::u16string(text).c_str());
}

void GroupBox::setTitle(const char16_t* title) {
    title_ = title ? title : u"";
    // Without a handle the title is only stored; afterAttach() applies it.
    if (!handle()) return;
    // The native text shows "&" literally: doubled, it is no mnemonic.
    std::u16string shown;
    // For example, "A&B" is shown as "A&&B".
    for (char16_t c : title_) {
        shown += c;
        if (c == u'&') shown += u'&';
    }
    w::setWindowText(handle(), shown.c_str());
    measureTitle();
    doLayout();
    if (parent_) parent_->relayout();
    repaint();
}

void GroupBox::measureTitle() {
    titleWidth_ = titleHeight_ = 0;
    IFontSetting* style = titleFont();
    // An empty title or a missing style leaves both sizes at 0. insetTop() is then 4 and
    // doLayout() adds no title span.
    if (title_.empty() || !style) return;
    base::Held<IFont> font(style->createFont());
    if (!font) return;
    gdi::MemoryDc memory(nullptr);
    gdi::Hdc dc = memory.get();
    // A font is selected only when it has a handle, and the previous one is put back afterwards.
    gdi::Hfont previous = font->handle() ? gdi::selectFont(dc, font->handle()) : nullptr;
    plat::Size size{};
    // The stored title is measured, not the text with doubled "&".
    if (gdi::getTextExtentPoint(dc, title_.c_str(), int32_t(title_.size()), &size)) {
        titleWidth_ = size.cx;
        titleHeight_ = size.cy;
    }
    if (previous) gdi::selectFont(dc, previous);
}

void GroupBox::afterAttach() {
    if (!localizer_)
        if (auto* window = dynamic_cast<Window*>(getWindow()); window && window->getLocalizer())
            setLocalizer(window->getLocalizer());
    // Attached: the title follows the language through the window, on its thread.
    language_.follow(this, localizer_, getWindow());
    // Now that a handle exists, the stored title reaches the native window and is measured.
    setTitle(title_.c_str());
}

void GroupBox::setContent(IComponent* content) {
    removeAll(true);
    if (content) ContainerBase::add(content);
    if (handle()) {
        doLayout();
        if (parent_) parent_->relayout();
    }
}

void GroupBox::doLayout() {
    ContainerBase::doLayout();
    // The content lies inside the frame; the sizes count the frame, and the title fits.
    for (int32_t i = 0; i < getChildCount(); ++i)
        getChild(i)->setOrigin(kInset, insetTop());
    // A title 60 wide needs 60 + 9 + 4 + 2 = 75, so both least and preferred widths are at least
    // that.
    int32_t titleSpan = titleWidth_ > 0 ? titleWidth_ + 9 + 4 + 2 : 0;
    // For example, titleHeight_ 16 gives insetTop() 18, so a content least height of 50 becomes 50
    // + 18 + 6 = 74.
    setContentSizes(std::max(minWidth_ + 2 * kInset, titleSpan), minHeight_ + insetTop() + kInset,
                    std::max(prefWidth_ + 2 * kInset, titleSpan), prefHeight_ + insetTop() + kInset);
}

void GroupBox::setAxisSize(bool horizontal, int32_t percent, int32_t fixed) {
    if (horizontal) {
        // The other kind on this axis is passed as -1, and the other axis keeps its current
        // values.
        setPercentSize(percent, percentHeight_);
        setFixedSize(fixed, fixedHeight_);
    } else {
        setPercentSize(percentWidth_, percent);
        setFixedSize(fixedWidth_, fixed);
    }
    if (handle() && parent_) parent_->relayout();
}

void GroupBox::setFrameColor(uint8_t r, uint8_t g, uint8_t b) {
    own_->setLineColor(r, g, b);
    // The colour is also kept here, so paint() passes it to a skin's drawer through paintInColor.
    frameColorSet_ = true;
    frameColor_ = plat::rgb(r, g, b);
    repaint();
}

void GroupBox::setSkinDrawer(drawer::IGroupBox* drawer) {
    skinDrawer_ = drawer;
    if (handle()) {
        measureTitle();
        doLayout();
        if (parent_) parent_->relayout();
    }
    repaint();
}

void GroupBox::setSkin(drawer::ISkin* skin) {
    setSkinDrawer(skin ? skin->getGroupBox() : nullptr);
}

void GroupBox::setEnabled(bool enable) {
    ContainerBase::setEnabled(enable);
    repaint();
}

void GroupBox::handleEvent(base::IObject* source, int32_t code) {
    if (drawer::ISkin* skin = changedSkin(source, code)) setSkin(skin);
}

bool GroupBox::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                             plat::LParam lParam) {
    if (message == kTextMessage) {
        setTitle(std::u16string(*reinterpret_cast<const std::u16string_view*>(lParam)).c_str());
        result = 1;
        return true;
    }
    if (message == plat::WM_PAINT) {
        paint();
        result = 0;
        return true;
    }
    if (message == plat::WM_NCHITTEST) {
        // Its own area is background: the mouse goes through to the window beneath (its
        // controls answer for themselves).
        result = plat::HTTRANSPARENT;
        return true;
    }
    return ContainerBase::handleMessage(result, message, wParam, lParam);
}

void GroupBox::paint() {
    paintBuffered([this](gdi::Hdc mem, int32_t wd, int32_t ht) {
        if (!paintFromParent(mem)) gdi::fillSolidRect(mem, plat::Rect{0, 0, wd, ht}, backgroundColor_);
        // f is half the title's height, so the frame's top line runs through the title's middle;
        // titleHeight_ 16 gives f = 8.
        int32_t f = titleHeight_ / 2;
        // Only the inside of the frame, below its top line, gets the group box's own background.
        if (!transparent_) gdi::fillSolidRect(mem, plat::Rect{1, f + 1, wd - 1, ht - 1}, backgroundColor_);
        if (skinDrawer_ && frameColorSet_)
            skinDrawer_->paintInColor(mem, 0, f, wd, ht, title_.c_str(), titleFont(), titleWidth_,
                                      titleHeight_, frameColor_);
        else
            getDrawer()->paint(mem, 0, f, wd, ht, title_.c_str(), titleFont(), titleWidth_, titleHeight_);
    });
}

} // namespace s::gui::win
