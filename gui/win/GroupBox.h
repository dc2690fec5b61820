#pragma once
// A titled frame around one content component. The frame's top line runs through the middle of
// the title; the content sits inside the frame, below the title. Painted by the group box's own
// classic drawer or by the skin's drawer, with the drawer's first title style (its second while
// the group box is disabled).
#include <string>

#include "core/thread/Pool.h"
#include "gui/IContainer.h"
#include "gui/win/ContainerBase.h"
#include "gui/win/LanguageRelay.h"
#include "lang/ILangListener.h"

namespace s::gui {
class IFontSetting;
}
namespace s::gui::drawer {
class IGroupBox;
class ISkin;
} // namespace s::gui::drawer
namespace s::lang {
class Localizer;
}
namespace s::gui::win {
class FontSetting;
}
namespace s::gui::drawer::groupbox::win {
class Basic;
}

namespace s::gui::win {

class GroupBox : public ContainerBase<IContainer>, public lang::ILangListener {
    S_POOLED_OBJECT(GroupBox, u"s_gui_win_GroupBox")
  public:
    // Space between the frame and the content on the left, right and bottom; the top also
    // holds the title.
    static constexpr int32_t kInset = 6;

    GroupBox();
    ~GroupBox() override;
    void reset() override;

    void setTitle(const char16_t* title);
    const char16_t* getTitle() const { return title_.c_str(); }
    // The title becomes the language's text of `id` and follows every change of language
    // (-1: no id, an empty title).
    void setTitleId(int32_t id);
    int32_t getTitleId() const { return titleId_; }
    // The localizer the title id is read from. Attached to a window with a localizer, the group
    // box takes the window's when it has none.
    void setLocalizer(lang::Localizer* localizer);
    lang::Localizer* getLocalizer() const { return localizer_; }
    void languageChanged(lang::Localizer* localizer, int32_t code) override;
    // The title's font while enabled (the drawer's first title style until this is asked
    // for); call titleFontChanged() after changing it. A disabled group box keeps the
    // drawer's second style.
    IFontSetting* getTitleFontSetting();
    void titleFontChanged();
    // Makes `content` the only child (the previous one goes back to its pool).
    void setContent(IComponent* content);
    IComponent* getContent() const { return getChildCount() > 0 ? getChild(0) : nullptr; }
    void add(IComponent* child) override { setContent(child); }

    // The frame's colour, kept also under a skin (whose drawer is shared and keeps its own).
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b);
    // The skin's drawer replaces the group box's own (null: back to its own). Not owned.
    void setSkinDrawer(drawer::IGroupBox* drawer);
    void setSkin(drawer::ISkin* skin);
    drawer::IGroupBox* getDrawer() const;

    // Percentage and fixed sizes as for controls: each clears the other kind on its axis.
    void setPercentWidth(int32_t percent) { setAxisSize(true, percent, -1); }
    void setPercentHeight(int32_t percent) { setAxisSize(false, percent, -1); }
    void setFixedWidth(int32_t px) { setAxisSize(true, -1, px); }
    void setFixedHeight(int32_t px) { setAxisSize(false, -1, px); }

    int32_t getInnerWidth() const override { return std::max(width_ - 2 * kInset, 0); }
    int32_t getInnerHeight() const override { return std::max(height_ - insetTop() - kInset, 0); }
    int32_t getTitleWidth() const { return titleWidth_; }
    int32_t getTitleHeight() const { return titleHeight_; }
    int32_t insetTop() const { return std::max(titleHeight_, 2) + 2; }

    void doLayout() override;
    void setEnabled(bool enable) override;
    // Follows the skin a skinner it listens to makes current.
    void handleEvent(base::IObject* source, int32_t code) override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  protected:
    void afterAttach() override;

  private:
    void setAxisSize(bool horizontal, int32_t percent, int32_t fixed);
    void measureTitle();
    void reloadTitle();
    void paint();
    IFontSetting* titleFont() const;

    drawer::groupbox::win::Basic* own_ = nullptr;
    drawer::IGroupBox* skinDrawer_ = nullptr;
    FontSetting* titleFont_ = nullptr;
    lang::Localizer* localizer_ = nullptr;
    LanguageSubscription language_;
    int32_t titleId_ = -1;
    std::u16string title_;
    int32_t titleWidth_ = 0, titleHeight_ = 0;
    bool frameColorSet_ = false;
    uint32_t frameColor_ = 0;
};

} // namespace s::gui::win
