// The language the program starts in, from the stored choice, the system language and English.
#include "app/text/LanguageChoice.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "platform/registry/Registry.h"
#include "settings/reg/MappedData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using s::app::text::LanguageChoice;
using s::lang::Localizer;
using Mode = LanguageChoice::Mode;

namespace {

namespace fs = std::filesystem;

const std::string kPack = R"(<lang><languages>
  <entry tagName="eng" engName="English" trueName="English"/>
  <entry tagName="deu" engName="German" trueName="Deutsch"/>
  <entry tagName="zhs" engName="Chinese_Simplified" trueName="Chinese"/>
</languages><entries>
  <entry id="300000"><eng>Quilvane Kinoptic</eng></entry>
  <entry id="1200000"><eng>File Name:</eng><deu>Dateiname:</deu></entry>
</entries></lang>)";

// A pack without English: an unknown name falls back to its first language.
const std::string kPackWithoutEnglish = R"(<lang><languages>
  <entry tagName="deu" engName="German" trueName="Deutsch"/>
  <entry tagName="fra" engName="French" trueName="Francais"/>
</languages><entries><entry id="1"><deu>eins</deu></entry></entries></lang>)";

// Builds a localizer straight from pack text, with systemName as the system language it reports;
// the nothing-stored cases expect that name to be chosen. The caller owns the result and releases
// it.
Localizer* localizerOf(const std::string& pack, const char16_t* systemName) {
    return Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(pack.data()), pack.size(), systemName);
}

// Reads a whole file as raw bytes, so the unreadable-database test can tell whether the file was
// rewritten.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test gets its own registry database.
class LanguageChoiceTest : public ::testing::Test {
  protected:
    // A fresh temporary folder becomes XDG_CONFIG_HOME, so each test's database lives there.
    // Closing the store drops any store an earlier test left open, so the next open uses the new
    // folder.
    void SetUp() override {
        char tmpl[] = "/tmp/kn_langchoice_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        plat::registry::closeStore();
    }
    // The store is closed before its folder is removed.
    void TearDown() override {
        plat::registry::closeStore();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    // The stored choice as a fresh store reads it; nothing when there is none.
    static std::optional<std::u16string> storedName() {
        // Opens a store of its own, not the localizer-bound one, so it reads what a write-back
        // left after that store was released.
        auto* store = s::reg::MappedData::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
        std::optional<std::u16string> name;
        // Checking valueExists first keeps a missing value apart from an empty one, as the
        // empty-name case needs.
        if (store->valueExists(LanguageChoice::kSection, LanguageChoice::kValueName))
            name = store->getString(LanguageChoice::kSection, LanguageChoice::kValueName, u"");
        store->release();
        return name;
    }

    std::string home_;
};

} // namespace

// Each case seeds the stored value, runs choose and checks both the language in force and the
// value left stored. WriteBack replaces a differently spelled, unknown or empty name with the
// pack's engName, and ReadOnly leaves it as it was. When nothing is stored, nothing is written in
// either mode.
TEST_F(LanguageChoiceTest, StoredNameSystemLanguageAndWriteBack) {
    struct Case {
        const char* what;
        const std::string* pack;
        const char16_t* system;               // the system language name of the localizer
        std::optional<std::u16string> stored; // "Language" before
        Mode mode;
        const char16_t* chosen;              // engName in force after
        std::optional<std::u16string> after; // "Language" after
    } cases[] = {
        {"stored name wins", &kPack, u"English", u"German", Mode::WriteBack, u"German", u"German"},
        {"stored name, read only", &kPack, u"English", u"German", Mode::ReadOnly, u"German", u"German"},
        {"other spelling is stored as the pack's", &kPack, u"English", u"gERMAN", Mode::WriteBack, u"German",
         u"German"},
        {"other spelling, read only", &kPack, u"English", u"gERMAN", Mode::ReadOnly, u"German", u"gERMAN"},
        {"a variety the pack has", &kPack, u"English", u"Chinese", Mode::WriteBack, u"Chinese_Simplified",
         u"Chinese_Simplified"},
        {"unknown name selects English", &kPack, u"German", u"Esperanto", Mode::WriteBack, u"English",
         u"English"},
        {"unknown name, read only", &kPack, u"German", u"Esperanto", Mode::ReadOnly, u"English",
         u"Esperanto"},
        {"empty name selects English", &kPack, u"German", u"", Mode::WriteBack, u"English", u"English"},
        {"unknown name without English", &kPackWithoutEnglish, u"French", u"Esperanto", Mode::WriteBack,
         u"German", u"German"},
        {"nothing stored: the system language", &kPack, u"German", std::nullopt, Mode::WriteBack, u"German",
         std::nullopt},
        {"nothing stored, read only", &kPack, u"Chinese_simplified", std::nullopt, Mode::ReadOnly,
         u"Chinese_Simplified", std::nullopt},
        {"nothing stored, system language without a pack", &kPack, u"Afrikaans", std::nullopt,
         Mode::WriteBack, u"English", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Clearing the section first stops a value from the previous case from leaking in; a
            // case with nothing stored leaves the value absent.
            auto* store = s::reg::MappedData::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
            store->deleteSection(LanguageChoice::kSection);
            if (c.stored) {
                ASSERT_TRUE(store->setString(LanguageChoice::kSection, LanguageChoice::kValueName,
                                             c.stored->c_str()));
            }
            store->release();
        }
        Localizer* localizer = localizerOf(*c.pack, c.system);
        // The store is opened through the localizer, the way the program opens it, and then handed
        // to choose.
        auto* store = s::reg::MappedData::openRegistryStore(localizer);
        s::lang::LangPack* chosen = LanguageChoice::choose(*localizer, store, c.mode);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(std::u16string(chosen->engName.cStr()), c.chosen);
        // choose also makes its result the localizer's current language.
        EXPECT_EQ(localizer->currentLanguage(), chosen);
        store->release();
        localizer->release();
        // Read only after the store and the localizer are released, through a fresh store.
        EXPECT_EQ(storedName(), c.after);
    }
}

TEST_F(LanguageChoiceTest, WithoutAStoreTheSystemLanguageStays) {
    Localizer* localizer = localizerOf(kPack, u"German");
    // With no store there is nothing to read or write, so the system language, German, stays in
    // force.
    ASSERT_NE(LanguageChoice::choose(*localizer, nullptr, Mode::WriteBack), nullptr);
    EXPECT_EQ(std::u16string(localizer->currentLanguage()->engName.cStr()), u"German");
    localizer->release();

    // A localizer without languages chooses nothing and writes nothing.
    Localizer* empty = localizerOf("<lang/>", u"German");
    auto* store = s::reg::MappedData::openRegistryStore(empty);
    EXPECT_EQ(LanguageChoice::choose(*empty, store, Mode::WriteBack), nullptr);
    store->release();
    empty->release();
    EXPECT_EQ(storedName(), std::nullopt);
}

TEST_F(LanguageChoiceTest, AnUnreadableDatabaseReadsAsNothingStoredAndIsLeftAlone) {
    fs::create_directories(home_ + "/quilvane");
    const std::string path = plat::registry::databasePath();
    // 4096 filler bytes written where databasePath points. Both modes must read them as nothing
    // stored, so the system language German wins, and they must leave the bytes unchanged.
    const std::string garbage(4096, '\x5a');
    for (Mode mode : {Mode::ReadOnly, Mode::WriteBack}) {
        // Rewritten each round so the WriteBack round also starts from the same bytes.
        std::ofstream(path, std::ios::binary) << garbage;
        // Closing makes the next open read the file anew rather than reuse an open store.
        plat::registry::closeStore();
        Localizer* localizer = localizerOf(kPack, u"German");
        auto* store = s::reg::MappedData::openRegistryStore(localizer);
        s::lang::LangPack* chosen = LanguageChoice::choose(*localizer, store, mode);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(std::u16string(chosen->engName.cStr()), u"German");
        store->release();
        localizer->release();
        // Closed before comparing, so any write the store still held would have reached the file.
        plat::registry::closeStore();
        EXPECT_EQ(slurp(path), garbage);
    }
}
