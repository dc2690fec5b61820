#pragma once
// What the whole program shares: its command line, its language pack with the chosen
// language, and its settings store. Made once at start, before any window.
#include "app/win/CommandLine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace s::lang {
class Localizer;
}
namespace s::map {
class IMappedData;
}

namespace s::app::win {

class AppBase {
  public:
    // The system the program runs on, as the platform reports it.
    struct SystemVersion {
        bool ntFamily = true;
        int32_t major = 10;
        int32_t minor = 0;
    };
    static SystemVersion systemVersion();
    // Supported: the NT family from 5.1 on (5.1, 5.2, and 6.0 or later).
    static bool isSupported(const SystemVersion& version);

    // Loads the language pack (or takes `langPack`, loaded beforehand, which it then owns),
    // opens the settings store, records the version and chooses the language (the stored
    // choice, written back when the pack names it otherwise).
    explicit AppBase(CommandLine commandLine, lang::Localizer* langPack = nullptr);
    // Saves and closes the settings store.
    ~AppBase();
    AppBase(const AppBase&) = delete;
    AppBase& operator=(const AppBase&) = delete;

    const CommandLine& commandLine() const { return commandLine_; }
    lang::Localizer* langPack() const { return langPack_; }
    map::IMappedData* store() const { return store_; }
    // The current language's text for `id`; empty without a pack.
    std::u16string text(int32_t id) const;
    // The English name of the language in force; empty without a pack.
    std::u16string language() const;

    // How a web page is opened; the default hands it to the desktop's opener.
    using PageOpener = std::function<void(const std::u16string& url)>;
    void setPageOpener(PageOpener opener) { opener_ = std::move(opener); }
    // After an installation that asked for it (a "Silent" value in the program's key), the
    // product page opens once and the request is removed. Returns whether it opened.
    bool handleInstallerHandOff();

    void saveSettings();

  private:
    CommandLine commandLine_;
    lang::Localizer* langPack_ = nullptr;
    map::IMappedData* store_ = nullptr;
    bool settingsSaved_ = false;
    PageOpener opener_;
};

} // namespace s::app::win
