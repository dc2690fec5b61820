#pragma once
// The version window: the product's banner, icon and title, its version, release date,
// licence and web address, a donation box and a Close button, drawn with a skin of its own.
//
// It is a top-level window of its own (with its own interface thread) that behaves like a
// modal dialog: while it is open the window that opened it takes no input. Every build()
// makes a fresh window and gives the previous one back. Its texts come from the language
// pack and follow its language; its place and size are remembered under "AboutWindow\View"
// and its skin under "AboutWindow\Skin".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/thread/Pool.h"
#include "gui/events/IEventListener.h"

namespace s::lang {
class Localizer;
}
namespace s::gui {
class IWindowSettings;
class IWindowSettingsFactory;
} // namespace s::gui
namespace s::gui::win {
class Window;
class Label;
class Button;
} // namespace s::gui::win

namespace s::gui::dialogs {

class About3 : public events::IEventListener, public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(About3, u"s_gui_dialogs_About3")
  public:
    static constexpr int32_t kDefaultWidth = 340;
    static constexpr int32_t kDefaultHeight = 285;
    static constexpr const char16_t* kSettingsName = u"AboutWindow";
    static constexpr const char16_t* kDefaultSkin = u"Classic LG";
    // The text id of the donation page's address.
    static constexpr int32_t kDonationUrlTextId = 500100;
    // The licence shown when the language pack has no text for it: the pack's English text,
    // short enough for the row.
    static constexpr const char16_t* kLicenceText = u"GNU GPL version 2 or later";

    About3();
    ~About3() override;
    About3(const About3&) = delete;
    About3& operator=(const About3&) = delete;
    // Gives the window back (enabling its owner again if it was still open), and forgets the
    // settings object, the language pack and the owner.
    void reset() override;

    // Has `factory` (the application's) make the "AboutWindow" settings object (340 x 285 by
    // default, a middle click closes, the texts of `langPack`) with a skinner of its own,
    // "Classic LG" unless another skin is remembered. Without a factory the window has no
    // settings object: it remembers nothing and has the desktop's frame and colours.
    void init(IWindowSettingsFactory* factory, lang::Localizer* langPack);
    // On the owner's interface thread: gives back the previous window, builds and shows a
    // fresh one and disables `owner` until the new window is asked to close.
    void build(gui::win::Window* owner);
    // The current window (shown, or closed and not yet given back), or null.
    gui::win::Window* window() const { return window_; }

    // How an address is opened; the default hands it to the desktop's opener.
    using PageOpener = std::function<void(const std::u16string& address)>;
    void setPageOpener(PageOpener opener);

    // The settings object and the parts of the current window a user acts on.
    IWindowSettings* settings() const { return settings_.get(); }
    gui::win::Button* closeButton() const { return closeButton_; }
    gui::win::Button* closeGlyphButton() const { return closeGlyphButton_; }
    gui::win::Label* webLink() const { return webLink_; }
    gui::win::Label* donationLink() const { return donationLink_; }
    gui::win::Label* licenceLabel() const { return licenceValue_; }
    // The values of the Version and Last Updated rows.
    gui::win::Label* versionLabel() const { return versionValue_; }
    gui::win::Label* releaseDateLabel() const { return releaseDateValue_; }

    void handleEvent(base::IObject* source, int32_t code) override;

  private:
    class LanguageFollower;

    void releaseWindow();
    void setOwnerEnabled(bool enabled);
    // On the window's thread: lays the window out, sizes it to its minimum and keeps it
    // inside the screen; with `show`, shows it too.
    void fitWindow(bool show);
    void refreshLicence();
    void open(const std::u16string& address);

    gui::win::Window* ownerWindow_ = nullptr;
    std::unique_ptr<IWindowSettings> settings_;
    lang::Localizer* langPack_ = nullptr;
    gui::win::Window* window_ = nullptr;
    gui::win::Button* closeGlyphButton_ = nullptr;
    gui::win::Button* closeButton_ = nullptr;
    gui::win::Label* webLink_ = nullptr;
    gui::win::Label* donationLink_ = nullptr;
    gui::win::Label* licenceValue_ = nullptr;
    gui::win::Label* versionValue_ = nullptr;
    gui::win::Label* releaseDateValue_ = nullptr;
    int32_t donationUrlTextId_ = kDonationUrlTextId;
    PageOpener opener_;
    std::unique_ptr<LanguageFollower> follower_;
};

} // namespace s::gui::dialogs
