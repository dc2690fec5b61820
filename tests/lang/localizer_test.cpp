/*
 * Tests the language layer: how locale texts become language identifiers and names, how a
 * Localizer built from an XML language pack picks a pack and answers texts by id or name, and how
 * it notifies listeners when the language changes. Most cases load a small inline fixture through
 * loadFixture, which fixes the system version and language name before loading. Others load the
 * embedded pack found as resource 130 of type IDR_XML. The last test runs in child processes
 * because the system language name is computed once per process.
 */
#include "lang/ILangListener.h"
#include "lang/Localizer.h"
#include "lang/SystemLanguage.h"
#include "lang/TextIds.h"
#include "resources/Resources.h"
#include "xml/Node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using s::lang::LangPack;
using s::lang::Localizer;
using s::lang::SystemLanguage;

namespace {

// Narrows a UTF-16 text for messages and comparisons: each unit below 0x80 is kept, every other
// unit becomes '?', and a null pointer gives an empty string.
std::string utf8(const char16_t* t) {
    std::string out;
    for (; t && *t; ++t) out += *t < 0x80 ? static_cast<char>(*t) : '?';
    return out;
}

// A small pack: English, German, a Venetian pack and Brazilian Portuguese. Entry 2 has no
// German text; entry 3 starts with an undeclared language; "named" is a named entry.
const char kFixture[] =
    "<lang><!-- note -->"
    "<languages>"
    "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
    "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch (Partial)\"/>"
    "<entry tagName=\"vec\" engName=\"Venetian\" trueName=\"V\xC3\xA8neto\"/>"
    "<entry tagName=\"bra\" engName=\"Portuguese_Brazilian\" trueName=\"Portugu\xC3\xAAs\"/>"
    "<entry tagName=\"zhs\" engName=\"Chinese_Simplified\" trueName=\"zh\"/>"
    "</languages>"
    "<entries>"
    "<entry id=\"1\">note for translators<eng>File Name:&#160;</eng><DEU>Dateiname:&#160;</DEU>"
    "<vec>\xC6\x9A\x61</vec><xyz>ignored</xyz></entry>"
    "<entry id=\"2\"><eng>&#10;(.avi)</eng></entry>"
    "<entry id=\"3\"><xyz>nobody</xyz><deu>nur deutsch</deu></entry>"
    "<entry id=\"1\"><eng>duplicate</eng></entry>"
    "<entry id=\"named\"><eng>N</eng><deu>D</deu></entry>"
    "</entries></lang>";

// The version and system name are set before load, because the Venetian case shows the loaded
// texts depend on the system major version; the length passed to parseUtf8 drops the array's
// terminating NUL.
Localizer* loadFixture(const char16_t* systemName, uint32_t systemMajor = 10) {
    Localizer* l = s::thread::take<Localizer>();
    l->setSystemVersion(systemMajor, 0);
    l->setSystemLanguageName(systemName);
    s::xml::Node* doc = s::thread::take<s::xml::Node>();
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(kFixture), sizeof kFixture - 1);
    l->load(doc);
    doc->release();
    l->selectLanguage(systemName);
    return l;
}

// Counts languageChanged calls; every call in these tests is expected to carry code 0.
struct Counter : s::lang::ILangListener {
    int calls = 0;
    void languageChanged(Localizer*, int32_t code) override {
        EXPECT_EQ(code, 0);
        ++calls;
    }
};

} // namespace

TEST(SystemLanguage, LocaleTextsMapToIdentifiers) {
    struct Case {
        const char* locale;
        uint16_t id;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"zh_CN.UTF-8", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK.UTF-8", 0x0C04},
        {"pt_BR.UTF-8", 0x0416}, {"pt_PT", 0x0816},       {"sr_RS@latin", 0x081A}, {"sr_RS.UTF-8", 0x0C1A},
        {"C", 0x0409},           {"POSIX", 0x0409},       {"C.UTF-8", 0x0409},  {"en_US.UTF-8", 0x0409},
        {"ro_RO", 0x0418},       {"ja_JP.eucJP", 0x0411}, {"af_ZA", 0x0436},    {"eo", 0},
    };
    // Codes with no identifier, such as "eo", give 0, which nameOf later reports as "Unknown".
    for (const Case& c : cases) EXPECT_EQ(SystemLanguage::idFromLocale(c.locale), c.id) << c.locale;
    // LC_ALL, then LC_MESSAGES, then LANG; empty values do not count.
    EXPECT_EQ(SystemLanguage::idFromEnvironment("", "fr_FR.UTF-8", "de_DE"), 0x040C);
    // A non-empty LC_ALL wins even when the other two variables are set.
    EXPECT_EQ(SystemLanguage::idFromEnvironment("it_IT", "fr_FR", "de_DE"), 0x0410);
    EXPECT_EQ(SystemLanguage::idFromEnvironment(nullptr, nullptr, "de_DE"), 0x0407);
    // With nothing set, the result is the same identifier that "C" and "POSIX" give.
    EXPECT_EQ(SystemLanguage::idFromEnvironment(nullptr, nullptr, nullptr), 0x0409);
}

TEST(SystemLanguage, IdentifiersMapToCapitalizedNames) {
    struct Case {
        uint16_t id;
        const char16_t* name;
    } cases[] = {
        {0x0804, u"Chinese_simplified"}, {0x0C04, u"Chinese_traditional"}, {0x0409, u"English"},
        {0x0407, u"German"},             {0x0418, u"Romanian"},            {0x0816, u"Portuguese_portugal"},
        {0x0416, u"Portuguese_brazilian"}, {0x081A, u"Serbian_latin"},     {0x0C1A, u"Serbian_cyrillic"},
        {0x041A, u"Croatian"},           {0x0429, u"Persian"},             {0x042C, u"Azeri"},
        {0x0417, u"Romansh"},            {0x0436, u"Afrikaans"},           {0x048C, u"Dari"},
        {0x0430, u"Unknown"},            {0x0000, u"Unknown"},
    };
    // The names capitalize only the first letter, even after an underscore, which is why they
    // differ from the fixture's engName values such as "Portuguese_Brazilian".
    for (const Case& c : cases) EXPECT_EQ(SystemLanguage::nameOf(c.id), c.name) << std::hex << c.id;
}

TEST(Localizer, EveryLanguageHoldsEveryIdWithTheFirstTextAsFallback) {
    Localizer* l = loadFixture(u"German");
    // One pack for each of the five entries under languages.
    ASSERT_EQ(l->packCount(), 5);
    EXPECT_EQ(utf8(l->currentLanguage()->tagName.cStr()), "deu");
    // An id that no entry has gives an empty text, not null, so the u16string constructor is safe
    // to call.
    EXPECT_EQ(std::u16string(l->textOf(99)), u"");
    // The German text comes from the upper-case DEU element, so tag matching ignores case; the
    // trailing character reference must also survive as the last character.
    EXPECT_EQ(std::u16string(l->textOf(1)), u"Dateiname: ");
    // Entry 2 has no German text, so the German pack falls back to the entry's first text, the
    // English one.
    EXPECT_EQ(std::u16string(l->textOf(2)), u"\n(.avi)");
    EXPECT_EQ(std::u16string(l->textOf(3)), u"nur deutsch");
    for (int32_t p = 0; p < l->packCount(); ++p) {
        LangPack* pack = l->packAt(p);
        // Every pack, including the Chinese one that no entry mentions, answers ids 1 to 3.
        for (int32_t id : {1, 2, 3}) EXPECT_TRUE(pack->hasId(id)) << p << " " << id;
        // The duplicate entry does not change what a lookup finds.
        EXPECT_NE(std::u16string(pack->textOf(1)), u"duplicate");
        // Named entries are kept apart from the numeric texts.
        EXPECT_NE(pack->namedText(u"named"), nullptr);
    }
    // The first element of entry 3 names no language: the others get the empty text, not
    // the previous entry's text.
    EXPECT_EQ(std::u16string(l->packAt(0)->textOf(3)), u"");
    // Named texts use the same fallback: the Venetian pack has no text of its own for "named", so
    // it gets the first one, "N".
    EXPECT_EQ(std::u16string(l->packAt(0)->namedText(u"named")), u"N");
    EXPECT_EQ(std::u16string(l->packAt(1)->namedText(u"named")), u"D");
    EXPECT_EQ(std::u16string(l->packAt(2)->namedText(u"named")), u"N");
    l->release();
}

TEST(Localizer, VenetianTextsAvoidTheBarredLOnOldSystems) {
    Localizer* oldSystem = loadFixture(u"Venetian", 5);
    // With system major 5 the Venetian text begins with U+0142 instead of the U+019A kept at major
    // 6.
    EXPECT_EQ(std::u16string(oldSystem->textOf(1)), u"\u0142a");
    oldSystem->release();
    Localizer* newSystem = loadFixture(u"Venetian", 6);
    EXPECT_EQ(std::u16string(newSystem->textOf(1)), u"\u019Aa");
    newSystem->release();
}

// Left to the platform, the version is never an old one, whatever the kernel's numbers.
TEST(Localizer, VenetianTextsKeepTheBarredLOnThisPlatform) {
    Localizer* l = Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kFixture), sizeof kFixture - 1,
                                            u"Venetian");
    ASSERT_NE(l, nullptr);
    // Same fixture bytes as the older-system case, but here the barred character is kept.
    EXPECT_EQ(std::u16string(l->textOf(1)), u"\u019Aa");
    l->release();
}

TEST(Localizer, SystemNamesFindTheirPacks) {
    struct Case {
        const char16_t* systemName;
        const char* tag;
    } cases[] = {
        {u"Chinese_simplified", "zhs"},
        {u"Chinese_traditional", "zhs"},   // no traditional pack: the simplified one
        {u"Portuguese_portugal", "bra"},   // no Portugal pack: the Brazilian one
        {u"German", "deu"},
        {u"Afrikaans", "eng"},             // no pack: the first one
        {u"Unknown", "eng"},
    };
    // Each case builds and releases its own Localizer, so one case's selection cannot affect the
    // next.
    for (const Case& c : cases) {
        Localizer* l = loadFixture(c.systemName);
        EXPECT_EQ(utf8(l->currentLanguage()->tagName.cStr()), c.tag) << utf8(c.systemName);
        l->release();
    }
}

TEST(Localizer, SelectingNotifiesListenersOnlyOnAChange) {
    // Starts on English, so selecting "english" below is not a change and must not notify.
    Localizer* l = loadFixture(u"English");
    Counter a, b;
    l->addListener(&a);
    l->addListener(&b);
    l->selectLanguage(u"english");
    EXPECT_EQ(a.calls, 0);
    // Names match without regard to case; the change to German reaches both listeners once.
    l->selectLanguage(u"GERMAN");
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    // An unknown name falls back to English.
    l->selectLanguage(u"Esperanto");
    EXPECT_EQ(utf8(l->currentLanguage()->engName.cStr()), "English");
    // Moving from German to the English fallback is a change, so a counts it.
    EXPECT_EQ(a.calls, 2);
    l->removeListener(&b);
    // Index 3 is the Brazilian pack: the first call notifies a, the repeat does not, and 99, being
    // out of range, leaves the selection and the counts alone.
    l->selectLanguageAt(3);
    l->selectLanguageAt(3);
    l->selectLanguageAt(99);
    EXPECT_EQ(a.calls, 3);
    // b was removed before the index calls, so it stays at 2.
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(utf8(l->currentLanguage()->tagName.cStr()), "bra");
    l->release();
}

TEST(Localizer, MissingOrEmptyPackAnswersEmptyTexts) {
    // Null bytes give a Localizer with no packs, not a null pointer; every query below must cope
    // with the missing current language.
    Localizer* none = Localizer::loadFromBytes(nullptr, 0, u"English");
    EXPECT_EQ(none->packCount(), 0);
    EXPECT_EQ(none->currentLanguage(), nullptr);
    EXPECT_EQ(std::u16string(none->textOf(1)), u"");
    EXPECT_FALSE(none->hasFolderErrorText());
    // Selecting by name or index on an empty Localizer must neither crash nor pick anything.
    none->selectLanguage(u"German");
    none->selectLanguageAt(0);
    none->release();
    // An unknown resource type also gives an empty Localizer instead of null.
    Localizer* missing = Localizer::loadFromResource(130, u"NO_SUCH_TYPE");
    EXPECT_EQ(missing->packCount(), 0);
    missing->release();
}

TEST(EmbeddedPack, EveryLanguageLoadsAndAnswersEveryUsedId) {
    Localizer* l = Localizer::loadFromResource();
    ASSERT_NE(l, nullptr);
    // The embedded pack is expected to declare exactly 34 languages.
    EXPECT_EQ(l->packCount(), 34);
    for (int32_t p = 0; p < l->packCount(); ++p) {
        l->selectLanguageAt(p);
        LangPack* pack = l->currentLanguage();
        EXPECT_GT(pack->tagName.length(), 0u);
        EXPECT_GT(pack->engName.length(), 0u);
        EXPECT_GT(pack->trueName.length(), 0u);
        for (int32_t id : s::lang::ids::kUsedTextIds) {
            EXPECT_TRUE(pack->hasId(id)) << utf8(pack->tagName.cStr()) << " " << id;
            // Fallback to the first text is not enough here: every used id must give a non-empty
            // text in every language.
            EXPECT_NE(l->textOf(id)[0], 0) << utf8(pack->tagName.cStr()) << " " << id;
        }
        // Each language finds itself by its English name.
        EXPECT_EQ(l->findLanguage(pack->engName.cStr()), pack);
    }
    l->release();
}

TEST(EmbeddedPack, TextsThatNeedTheirSpacesKeepThem) {
    // The lambda asks for the size in a second lookup because find returns the bytes and writes
    // the size only through its pointer argument.
    Localizer* l = Localizer::loadFromBytes(
        s::res::Resources::find(u"IDR_XML", 130, nullptr), [] {
            size_t n = 0;
            s::res::Resources::find(u"IDR_XML", 130, &n);
            return n;
        }(), u"German");
    EXPECT_EQ(utf8(l->currentLanguage()->tagName.cStr()), "deu");
    std::u16string fileName(l->textOf(s::lang::ids::kFileName));
    ASSERT_FALSE(fileName.empty());
    // The file-name label must keep its trailing space, and the drop-extensions text its leading
    // line break.
    EXPECT_EQ(fileName.back(), u' ');
    EXPECT_EQ(l->textOf(s::lang::ids::kDropExtensions)[0], u'\n');
    // Id 1 is not among the embedded texts, so it gives the empty text.
    EXPECT_EQ(l->textOf(1)[0], 0);
    l->selectLanguage(u"English");
    EXPECT_EQ(std::u16string(l->textOf(s::lang::ids::kRegistryName)), u"Quilvane Kinoptic");
    EXPECT_EQ(std::u16string(l->textOf(s::lang::ids::kDropHere)), u"Please drop a video / audio file here!");
    l->release();
}

TEST(EmbeddedPack, TheUsersLocaleChoosesThePack) {
    struct Case {
        const char* locale;
        const char* tag;
    } cases[] = {
        {"zh_CN.UTF-8", "zhs"}, {"zh_TW.UTF-8", "zht"}, {"zh_HK", "zht"},     {"de_DE.UTF-8", "deu"},
        {"pt_PT.UTF-8", "bra"}, {"pt_BR", "bra"},       {"sr_RS@latin", "srp"}, {"sr_RS.UTF-8", "cpn"},
        {"ro_RO.UTF-8", "rom"}, {"ja_JP.UTF-8", "jpn"}, {"af_ZA.UTF-8", "eng"}, {"C", "eng"},
        {"fa_IR", "per"},       {"hr_HR", "hrv"},       {"vec_IT", "eng"},
    };
    size_t size = 0;
    const unsigned char* bytes = s::res::Resources::find(u"IDR_XML", 130, &size);
    for (const Case& c : cases) {
        // Traces the whole chain: locale to identifier, identifier to capitalized name, name to
        // pack. Locales with no pack, such as af_ZA or vec_IT, end on the first pack, eng.
        std::u16string name = SystemLanguage::nameOf(SystemLanguage::idFromLocale(c.locale));
        Localizer* l = Localizer::loadFromBytes(bytes, size, name.c_str());
        EXPECT_EQ(utf8(l->currentLanguage()->tagName.cStr()), c.tag) << c.locale;
        l->release();
    }
}

// The name is computed once per process, so each case runs in a fresh one.
TEST(SystemLanguageDeathTest, TheEnvironmentDecidesOnce) {
    // The threadsafe style starts each EXPECT_EXIT in a fresh process, so the first
    // systemLanguageName call in each child sees that case's variables.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Changing LC_ALL after the first read must not change the result; if it did, the lambda
    // returns "changed" and the child exits with 1.
    auto nameWith = [](const char* lcAll, const char* lcMessages, const char* lang) {
        setenv("LC_ALL", lcAll, 1);
        setenv("LC_MESSAGES", lcMessages, 1);
        setenv("LANG", lang, 1);
        std::u16string first(s::lang::systemLanguageName());
        setenv("LC_ALL", "fr_FR", 1);
        std::u16string second(s::lang::systemLanguageName());
        return first == second ? first : u"changed";
    };
    EXPECT_EXIT(std::exit(nameWith("", "zh_CN.UTF-8", "de_DE") == u"Chinese_simplified" ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    // LC_ALL "C" wins over LC_MESSAGES, so the name is English.
    EXPECT_EXIT(std::exit(nameWith("C", "zh_CN.UTF-8", "de_DE") == u"English" ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
    // Empty LC_ALL and LC_MESSAGES are skipped, so LANG decides.
    EXPECT_EXIT(std::exit(nameWith("", "", "sr_RS@latin") == u"Serbian_latin" ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}
