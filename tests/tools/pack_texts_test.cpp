// The language pack as kinoptic-info reads it: languages chosen by name or user locale, and
// English texts that agree with the table built into the information texts.
#include "PackTexts.h"
#include "Text.h"
#include "app/text/EnglishTexts.h"

#include <gtest/gtest.h>

#include <string>

using kinoptic_info::PackTexts;
using kinoptic_info::toUtf8;

namespace {

PackTexts& pack() {
    static PackTexts texts;
    static bool loaded = texts.load();
    EXPECT_TRUE(loaded);
    return texts;
}

} // namespace

TEST(PackTexts, EnglishAgreesWithTheBuiltInTable) {
    PackTexts& texts = pack();
    ASSERT_TRUE(texts.select("English"));
    auto& english = s::app::text::EnglishTexts::instance();
    for (int32_t i = 0; i < english.count(); ++i) {
        int32_t id = english.idAt(i);
        EXPECT_EQ(toUtf8(texts.textOf(id)), toUtf8(english.textOf(id))) << "text id " << id;
    }
    EXPECT_EQ(toUtf8(texts.textOf(1)), "");
}

TEST(PackTexts, LanguagesByNameTagAndLocale) {
    PackTexts& texts = pack();
    struct Case {
        const char* asked;
        const char* chosen;
    } cases[] = {{"german", "German"},           {"deu", "German"},
                 {"de_AT", "German"},            {"zh_TW", "Chinese_Traditional"},
                 {"zh", "Chinese_Simplified"},   {"Chinese", "Chinese_Simplified"},
                 {"Portuguese", "Portuguese_Brazilian"}, {"pt_PT", "Portuguese_Brazilian"},
                 {"en", "English"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(texts.select(c.asked)) << c.asked;
        EXPECT_EQ(texts.currentName(), c.chosen) << c.asked;
    }
    ASSERT_TRUE(texts.select("English"));
    EXPECT_FALSE(texts.select("Klingon"));
    EXPECT_FALSE(texts.select(""));
    EXPECT_EQ(texts.currentName(), "English");
}

TEST(PackTexts, AnotherLanguageStillAnswersEveryId) {
    PackTexts& texts = pack();
    ASSERT_TRUE(texts.select("German"));
    auto& english = s::app::text::EnglishTexts::instance();
    // Every id has a text: the language's own or the English one.
    for (int32_t i = 0; i < english.count(); ++i)
        EXPECT_FALSE(toUtf8(texts.textOf(english.idAt(i))).empty()) << english.idAt(i);
    ASSERT_TRUE(texts.select("English"));
}
