#include "app/win/AppBase.h"

#include "app/text/LanguageChoice.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/process/Process.h"
#include "platform/text/Text.h"
#include "settings/reg/MappedData.h"

namespace s::app::win {

namespace {

// The desktop's handler takes the page, on its own: none of the program's descriptors, and
// reaped when it ends; the program does not wait for the browser.
void openWithDesktop(const std::u16string& url) {
    // A page that cannot be shown (no handler on this desktop) is no reason to stop: the
    // page is a courtesy after an installation, and nothing else depends on it.
    (void)plat::process::openAddress(plat::text::toUtf8(url.data(), url.size()));
}

} // namespace

AppBase::SystemVersion AppBase::systemVersion() {
    // The platform layer reports itself as the current NT release on every Linux system.
    return SystemVersion{};
}

bool AppBase::isSupported(const SystemVersion& v) {
    if (!v.ntFamily) return false;
    return v.major > 5 || (v.major == 5 && (v.minor == 1 || v.minor == 2));
}

AppBase::AppBase(CommandLine commandLine, lang::Localizer* langPack)
    : commandLine_(std::move(commandLine)), opener_(&openWithDesktop) {
    langPack_ = langPack ? langPack : lang::Localizer::loadFromResource();
    store_ = reg::MappedData::openRegistryStore(langPack_);
    if (!store_) return;
    store_->setAutoFlush(false);
    std::u16string version = text(lang::ids::kProductVersion);
    const char16_t* stored = store_->getString(u"Version", u"", nullptr);
    if (!stored || version != stored) store_->setString(u"Version", u"", version.c_str());
    if (langPack_) text::LanguageChoice::choose(*langPack_, store_, text::LanguageChoice::Mode::WriteBack);
    store_->setAutoFlush(true);
}

AppBase::~AppBase() {
    if (store_) {
        if (!settingsSaved_) store_->flush();
        store_->release();
    }
    if (langPack_) langPack_->release();
}

std::u16string AppBase::text(int32_t id) const {
    const char16_t* t = langPack_ ? langPack_->textOf(id) : nullptr;
    return t ? t : u"";
}

std::u16string AppBase::language() const {
    lang::LangPack* pack = langPack_ ? langPack_->currentLanguage() : nullptr;
    return pack ? std::u16string(pack->engName.cStr()) : std::u16string();
}

bool AppBase::handleInstallerHandOff() {
    std::u16string product = text(lang::ids::kRegistryName);
    if (product.empty()) product = reg::MappedData::kDefaultProductName;
    std::u16string key = u"Software\\Quilvane\\" + product;
    reg::MappedData* installer = reg::MappedData::open(key.c_str());
    if (!installer) return false;
    bool asked = installer->valueExists(u"", u"Silent");
    if (asked) installer->deleteValue(u"", u"Silent");
    installer->release();
    if (asked && opener_) opener_(text(lang::ids::kProductPageUrl));
    return asked;
}

void AppBase::saveSettings() {
    if (store_ && store_->flush()) settingsSaved_ = true;
}

} // namespace s::app::win
