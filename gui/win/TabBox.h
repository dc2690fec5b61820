#pragma once
// Pages behind a strip of tabs: the platform's tab control is the tab box's own native window;
// an inner box in its display area holds the pages, of which only the selected one is shown.
// The user's choice of a tab (a click, the arrow keys, Ctrl+Tab in the dialog) comes back as
// the tab control's change notification and switches the page.
#include <string>
#include <vector>

#include "core/thread/Pool.h"
#include "gui/IContainer.h"
#include "gui/win/ContainerBase.h"
#include "gui/win/LanguageRelay.h"
#include "lang/ILangListener.h"

namespace s::gui {
class IBox;
class IFont;
class IFontSetting;
} // namespace s::gui
namespace s::lang {
class Localizer;
}

namespace s::gui::win {

// Sets a tab's title on the window's thread (wParam: the index, lParam: the text).
constexpr uint32_t TKM_SET_TAB_TITLE = plat::WM_USER + 4097;
// The tab control's selection change, reflected back to it.
constexpr uint32_t TKM_TAB_SELECTED = plat::WM_APP + 11;

class TabBox : public ContainerBase<IContainer>, public lang::ILangListener {
    S_POOLED_OBJECT(TabBox, u"s_gui_win_TabBox")
  public:
    TabBox();
    ~TabBox() override;
    void reset() override;

    // A tab box with a pages box (pile, full size, aligned left and top); non-negative
    // percentages become the tab box's percentage width and height.
    static TabBox* newTabBox(int32_t percentWidth = -1, int32_t percentHeight = -1);

    // Makes `box` the inner box that holds the pages (white background), the only child.
    void setPagesBox(IBox* box);
    IBox* getPagesBox() const { return pages_; }
    // Adds a page with a provisional title; the first page is selected and shown, later ones
    // stay hidden until their tab is chosen.
    void add(IComponent* page) override;
    // Takes a page and its tab away and gives the page back to its pool; the selection stays
    // on the page it was on, or goes to the first page when that was the one taken. On the
    // window's thread.
    void removePage(int32_t index);
    int32_t getPageCount() const;
    IComponent* getPage(int32_t index) const;
    void setTabTitle(int32_t index, const char16_t* title);
    const char16_t* getTabTitle(int32_t index) const;
    // Tab i takes the language's text of ids[i] as its title and follows every change of
    // language (an id of -1 leaves that tab to setTabTitle). Ids may name tabs whose pages are
    // added later.
    void setTabTitleIds(const std::vector<int32_t>& ids);
    const std::vector<int32_t>& getTabTitleIds() const { return titleIds_; }
    // The localizer the title ids are read from. Attached to a window with a localizer, the
    // tab box takes the window's when it has none.
    void setLocalizer(lang::Localizer* localizer);
    lang::Localizer* getLocalizer() const { return localizer_; }
    void languageChanged(lang::Localizer* localizer, int32_t code) override;
    int32_t getSelectedIndex() const { return selectedIndex_; }
    // Selects a tab from code, as if the user had chosen it.
    void select(int32_t index);
    // Forwarders to the pages box; each lays the tab box out again while attached.
    void setPagesMargins(int32_t px);
    void setPagesGaps(int32_t horizontal, int32_t vertical);
    enum class Align { Start, Middle, End };
    void alignPages(Align horizontal, Align vertical);
    // The font of the tab titles (the platform's until this is asked for); call
    // titleFontChanged() after changing it.
    IFontSetting* getTitleFontSetting();
    void titleFontChanged();

    int32_t getHeaderHeight() const { return headerHeight_; }
    int32_t getInnerWidth() const override { return std::max(width_ - insetLeft_ - insetRight_, 0); }
    int32_t getInnerHeight() const override { return std::max(height_ - insetTop_ - insetBottom_, 0); }

    void doLayout() override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  protected:
    bool createOwnNative(IComponent* parent) override;
    void afterAttach() override;

  private:
    void insertTab(int32_t index);
    void writeTitle(int32_t index);
    void showSelected(int32_t index);
    void applyDisplayArea();
    void applyTitleFont();
    void pagesChanged();
    void reloadTitles();

    IBox* pages_ = nullptr;
    class FontSetting* titleFont_ = nullptr;
    IFont* font_ = nullptr;
    std::vector<std::u16string> titles_;
    std::vector<int32_t> titleIds_;
    lang::Localizer* localizer_ = nullptr;
    LanguageSubscription language_;
    int32_t selectedIndex_ = -1;
    int32_t headerHeight_ = 0;
    int32_t insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
};

} // namespace s::gui::win
