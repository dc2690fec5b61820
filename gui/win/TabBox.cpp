/*
 * Runs the tab box. titles_ holds one title per tab in page order, and titleIds_ holds optional
 * localizer ids by the same index; pages_ holds the pages, of which showSelected leaves only
 * selectedIndex_ visible. Before the native tab control exists, add and setTabTitle only update
 * these fields, and afterAttach then inserts every tab and applies the font, the selection and the
 * display area. Once attached, title changes travel as TKM_SET_TAB_TITLE so that writeTitle runs
 * on the control's thread. doLayout reads the header height and the display-area insets back from
 * the control to place the pages box and to derive the content sizes.
 */
#include "gui/win/TabBox.h"

#include <string>

#include "gui/IBox.h"
#include "gui/IFont.h"
#include "gui/win/Box.h"
#include "gui/win/FontSetting.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/controls/Controls.h"

namespace s::gui::win {

namespace w = plat::window;
namespace ctl = plat::controls;

TabBox::TabBox() {
    reset();
}

TabBox::~TabBox() {
    reset();
}

void TabBox::reset() {
    // The language subscription stops before the localizer and ids it reads are cleared.
    language_.stop(this);
    localizer_ = nullptr;
    titleIds_.clear();
    resetContainer();
    // Both fonts are released and nulled, so a reused tab box makes fresh ones on demand.
    if (font_) font_->release();
    font_ = nullptr;
    if (titleFont_) titleFont_->release();
    titleFont_ = nullptr;
    pages_ = nullptr;
    titles_.clear();
    selectedIndex_ = -1;
    headerHeight_ = 0;
    insetLeft_ = insetTop_ = insetRight_ = insetBottom_ = 0;
}

TabBox* TabBox::newTabBox(int32_t percentWidth, int32_t percentHeight) {
    auto* tabs = thread::take<TabBox>();
    auto* box = thread::take<Box>();
    box->setLayoutPile();
    box->setPercentWidth(100, true);
    box->setPercentHeight(100, true);
    box->alignLeft();
    box->alignTop();
    tabs->setPagesBox(box);
    // A percentage clears the fixed size of its axis.
    if (percentWidth >= 0) {
        // For example, newTabBox(50) gives a percentage width of 50 and a fixed width of -1, and
        // leaves the height's settings as they were.
        tabs->setPercentSize(percentWidth, tabs->percentHeight_);
        tabs->setFixedSize(-1, tabs->fixedHeight_);
    }
    if (percentHeight >= 0) {
        tabs->setPercentSize(tabs->percentWidth_, percentHeight);
        tabs->setFixedSize(tabs->fixedWidth_, -1);
    }
    return tabs;
}

void TabBox::setPagesBox(IBox* box) {
    // Any earlier child goes first, so the new box is the only one.
    removeAll(true);
    pages_ = box;
    if (!box) return;
    box->setBackgroundWhite(true);
    ContainerBase::add(box);
    // Detached, the display area is applied later by afterAttach.
    if (handle()) applyDisplayArea();
}

int32_t TabBox::getPageCount() const {
    return pages_ ? pages_->getChildCount() : 0;
}

IComponent* TabBox::getPage(int32_t index) const {
    return pages_ && index >= 0 && index < pages_->getChildCount() ? pages_->getChild(index) : nullptr;
}

const char16_t* TabBox::getTabTitle(int32_t index) const {
    return index >= 0 && size_t(index) < titles_.size() ? titles_[size_t(index)].c_str() : nullptr;
}

void TabBox::add(IComponent* page) {
    if (!page || !pages_) return;
    // Every new page starts hidden; showSelected below shows only the selected one.
    page->setVisible(false, true);
    // The provisional title counts from 1, so the third page gets "Tab 3"; the digits are widened
    // one by one from the narrow string.
    titles_.push_back(u"Tab " + [](int32_t n) {
        std::u16string s;
        for (char c : std::to_string(n))
            s += char16_t(c);
        return s;
    }(int32_t(titles_.size()) + 1));
    // A tab whose title id was given before its page came gets its text at once.
    size_t index = titles_.size() - 1;
    if (localizer_ && index < titleIds_.size() && titleIds_[index] >= 0)
        titles_[index] = localizer_->textOf(titleIds_[index]);
    // The tab goes in at the end, at the index of the title just pushed.
    if (handle()) insertTab(int32_t(titles_.size()) - 1);
    pages_->add(page);
    // Only the first page changes the selection, to 0; later pages keep selectedIndex_.
    if (getPageCount() == 1 && handle()) w::sendMessage(handle(), plat::TCM_SETCURSEL, 0, 0);
    showSelected(getPageCount() == 1 ? 0 : selectedIndex_);
    doLayout();
    if (parent_) parent_->relayout();
}

void TabBox::removePage(int32_t index) {
    IComponent* page = getPage(index);
    if (!page) return;
    // For example, with tab 3 selected, removing 1 gives 2; removing the selected 1 gives 0;
    // removing 2 while 0 is selected keeps 0.
    int32_t selected = selectedIndex_ == index ? 0 : selectedIndex_ > index ? selectedIndex_ - 1 : selectedIndex_;
    if (handle()) w::sendMessage(handle(), plat::TCM_DELETEITEM, plat::WParam(index), 0);
    titles_.erase(titles_.begin() + index);
    if (size_t(index) < titleIds_.size()) titleIds_.erase(titleIds_.begin() + index);
    pages_->remove(page, true);
    // With the last page gone there is nothing to select.
    if (getPageCount() == 0) selected = -1;
    if (handle() && selected >= 0) w::sendMessage(handle(), plat::TCM_SETCURSEL, plat::WParam(selected), 0);
    showSelected(selected);
    doLayout();
    if (parent_) parent_->relayout();
}

void TabBox::insertTab(int32_t index) {
    ctl::TcItem item;
    item.mask = plat::TCIF_TEXT;
    item.text = titles_[size_t(index)].data();
    w::sendMessage(handle(), plat::TCM_INSERTITEM, plat::WParam(index),
                   reinterpret_cast<plat::LParam>(&item));
}

void TabBox::setTabTitle(int32_t index, const char16_t* title) {
    if (index < 0 || size_t(index) >= titles_.size()) return;
    // Detached, the text is stored directly, and afterAttach inserts the tab with it.
    if (!handle()) {
        titles_[size_t(index)] = title ? title : u"";
        return;
    }
    // Marshalled: the title is written on the thread that owns the tab control.
    w::sendMessage(handle(), TKM_SET_TAB_TITLE, plat::WParam(index), reinterpret_cast<plat::LParam>(title));
}

void TabBox::setTabTitleIds(const std::vector<int32_t>& ids) {
    titleIds_ = ids;
    reloadTitles();
}

void TabBox::setLocalizer(lang::Localizer* localizer) {
    if (localizer_ == localizer) return;
    localizer_ = localizer;
    language_.follow(this, localizer_, getWindow());
    reloadTitles();
}

void TabBox::languageChanged(lang::Localizer* localizer, int32_t) {
    if (localizer == localizer_) reloadTitles();
}

// setTabTitle carries each title to the tab box's own thread: a language may be chosen on
// another.
void TabBox::reloadTitles() {
    if (!localizer_) return;
    // The loop stops at the shorter list; ids for pages not yet added are applied by add when
    // their page comes.
    for (size_t i = 0; i < titleIds_.size() && i < titles_.size(); ++i)
        if (titleIds_[i] >= 0)
            setTabTitle(int32_t(i), std::u16string(localizer_->textOf(titleIds_[i])).c_str());
}

void TabBox::writeTitle(int32_t index) {
    // The item is read and written back with only its text changed.
    ctl::TcItem item;
    // The parameter and image are fetched first, so that TCM_SETITEM writes them back unchanged.
    item.mask = plat::TCIF_PARAM | plat::TCIF_IMAGE;
    w::sendMessage(handle(), plat::TCM_GETITEM, plat::WParam(index), reinterpret_cast<plat::LParam>(&item));
    item.mask |= plat::TCIF_TEXT;
    item.text = titles_[size_t(index)].data();
    w::sendMessage(handle(), plat::TCM_SETITEM, plat::WParam(index), reinterpret_cast<plat::LParam>(&item));
    // A new text can change the tabs' widths and so the header.
    doLayout();
}

// The pages box shows the one page and locks the others hidden, so that showing an ancestor
// again (or attaching it) does not bring them back.
void TabBox::showSelected(int32_t index) {
    // An index with no page, such as -1 or one past the end, leaves nothing selected and nothing
    // shown.
    selectedIndex_ = getPage(index) ? index : -1;
    if (pages_) pages_->showOnlyPage(selectedIndex_);
}

void TabBox::select(int32_t index) {
    // Reselecting the current tab, or an index with no page, does nothing.
    if (!getPage(index) || index == selectedIndex_) return;
    if (handle()) w::sendMessage(handle(), plat::TCM_SETCURSEL, plat::WParam(index), 0);
    showSelected(index);
}

void TabBox::pagesChanged() {
    // Detached, layout waits for attachment.
    if (!handle()) return;
    if (pages_) pages_->doLayout();
    doLayout();
    if (parent_) parent_->relayout();
}

void TabBox::setPagesMargins(int32_t px) {
    if (!pages_) return;
    pages_->setMargins(px);
    pagesChanged();
}

void TabBox::setPagesGaps(int32_t horizontal, int32_t vertical) {
    if (!pages_) return;
    pages_->setHorizontalGap(horizontal);
    pages_->setVerticalGap(vertical);
    pagesChanged();
}

void TabBox::alignPages(Align horizontal, Align vertical) {
    if (!pages_) return;
    // Any value other than Start or Middle aligns right, and likewise bottom below.
    if (horizontal == Align::Start)
        pages_->alignLeft();
    else if (horizontal == Align::Middle)
        pages_->alignCenter();
    else
        pages_->alignRight();
    if (vertical == Align::Start)
        pages_->alignTop();
    else if (vertical == Align::Middle)
        pages_->alignMiddle();
    else
        pages_->alignBottom();
    pagesChanged();
}

IFontSetting* TabBox::getTitleFontSetting() {
    // Made only on first request; until then font_ stays null and the control keeps its default
    // font.
    if (!titleFont_) titleFont_ = thread::take<FontSetting>();
    return titleFont_;
}

void TabBox::titleFontChanged() {
    // Dropping font_ makes applyTitleFont build a new one from the changed setting.
    if (font_) font_->release();
    font_ = nullptr;
    applyTitleFont();
    pagesChanged();
    repaint();
}

void TabBox::applyTitleFont() {
    if (!titleFont_ || !handle()) return;
    if (!font_) font_ = titleFont_->createFont();
    // The 1 asks the control to redraw with the new font.
    if (font_) w::sendMessage(handle(), plat::WM_SETFONT, reinterpret_cast<plat::WParam>(font_->handle()), 1);
}

bool TabBox::createOwnNative(IComponent* parent) {
    w::Hwnd parentHandle = nativeOf(parent);
    // Created once, and only when the parent has a native window and the class and common controls
    // are ready.
    if (!handle() && parentHandle && Toolkit::ensureWindowClass() && ctl::initCommonControls())
        (void)createEx(0, plat::WC_TABCONTROL, u"",
                       plat::WS_CHILD | plat::WS_CLIPSIBLINGS | plat::WS_CLIPCHILDREN | plat::WS_TABSTOP,
                       plat::Rect{}, parentHandle, 0);
    if (!handle()) { // covers a createEx that failed
        Toolkit::reportFailure(parentHandle, u"Window Creation Failed!");
        return false;
    }
    placeNative(true, true);
    return true;
}

// Pages added before the native window existed get their tabs and titles now.
void TabBox::afterAttach() {
    // The window's localizer is adopted only when none was set on the tab box.
    if (!localizer_)
        if (auto* window = dynamic_cast<Window*>(getWindow()); window && window->getLocalizer())
            localizer_ = window->getLocalizer();
    // Attached: the titles follow the language through the window, on its thread.
    language_.follow(this, localizer_, getWindow());
    if (localizer_)
        for (size_t i = 0; i < titleIds_.size() && i < titles_.size(); ++i)
            if (titleIds_[i] >= 0) titles_[i] = localizer_->textOf(titleIds_[i]);
    applyTitleFont();
    // Every title becomes a tab, in page order.
    for (int32_t i = 0; i < int32_t(titles_.size()); ++i)
        insertTab(i);
    if (selectedIndex_ >= 0) w::sendMessage(handle(), plat::TCM_SETCURSEL, plat::WParam(selectedIndex_), 0);
    applyDisplayArea();
}

void TabBox::applyDisplayArea() {
    if (!pages_) return;
    // The pages box sits at the display area's top-left inset, sized to the inner size.
    pages_->setOrigin(insetLeft_, insetTop_);
    pages_->setSizeClamped(getInnerWidth(), getInnerHeight());
}

void TabBox::doLayout() {
    if (handle()) {
        // The header's height from the last tab; the display area's insets from the control.
        int32_t tabs = int32_t(w::sendMessage(handle(), plat::TCM_GETITEMCOUNT, 0, 0));
        if (tabs > 0) {
            plat::Rect last{};
            w::sendMessage(handle(), plat::TCM_GETITEMRECT, plat::WParam(tabs - 1),
                           reinterpret_cast<plat::LParam>(&last));
            // For example, a last tab ending at 22 gives a header height of 37.
            headerHeight_ = last.bottom + 15;
        }
        plat::Rect client{0, 0, width_, height_};
        plat::Rect area = client;
        // With wParam 0, TCM_ADJUSTRECT turns the window rectangle into the display area: for a
        // 300 by 200 client and an area of {4, 26, 296, 196}, the insets are 4, 26, 4 and 4.
        w::sendMessage(handle(), plat::TCM_ADJUSTRECT, 0, reinterpret_cast<plat::LParam>(&area));
        int32_t l = area.left, t = area.top, r = client.right - area.right, b = client.bottom - area.bottom;
        // The pages box moves only when an inset changed.
        if (l != insetLeft_ || t != insetTop_ || r != insetRight_ || b != insetBottom_) {
            insetLeft_ = l;
            insetTop_ = t;
            insetRight_ = r;
            insetBottom_ = b;
            applyDisplayArea();
        }
    }
    ContainerBase::doLayout();
    // The sizes count the display area's frame and the strip.
    int32_t dw = insetLeft_ + insetRight_, dh = insetTop_ + insetBottom_;
    // For example, a content minimum of 100 by 50 with insets 4+4 and 26+4 and a header of 37
    // gives 108 by max(80, 37) = 80.
    setContentSizes(minWidth_ + dw, std::max(minHeight_ + dh, headerHeight_), prefWidth_ + dw,
                    std::max(prefHeight_ + dh, headerHeight_));
}

bool TabBox::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
    switch (message) {
    case TKM_TAB_SELECTED:
        // The selection is read back from the control, which already changed it.
        showSelected(int32_t(w::sendMessage(handle(), plat::TCM_GETCURSEL, 0, 0)));
        result = 0;
        return true;
    case TKM_SET_TAB_TITLE: {
        auto index = int32_t(wParam);
        if (index >= 0 && size_t(index) < titles_.size()) {
            auto* title = reinterpret_cast<const char16_t*>(lParam);
            titles_[size_t(index)] = title ? title : u"";
            writeTitle(index);
        }
        result = 0;
        return true;
    }
    case plat::WM_PAINT:
    case plat::WM_ERASEBKGND:
        // Returning false leaves the message unhandled here.
        return false; // the tab control paints its strip and frame
    default:
        return ContainerBase::handleMessage(result, message, wParam, lParam);
    }
}

} // namespace s::gui::win
