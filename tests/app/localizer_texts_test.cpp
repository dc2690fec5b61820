// The labels of the information texts taken from the program's localizer.
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/InformationText.h"
#include "app/text/LocalizerTexts.h"
#include "lang/Localizer.h"

#include <gtest/gtest.h>

using namespace kn_test;
using namespace s::app::text;

// Every id of the built-in English table must give the same text from the resource pack once
// English is selected. Id 1 is in neither and gives an empty string.
TEST(LocalizerTexts, EnglishPackAgreesWithTheBuiltInTable) {
    s::lang::Localizer* localizer = s::lang::Localizer::loadFromResource();
    ASSERT_NE(localizer, nullptr);
    ASSERT_GT(localizer->packCount(), 0);
    localizer->selectLanguage(u"English");
    LocalizerTexts texts(localizer);
    auto& english = EnglishTexts::instance();
    for (int32_t i = 0; i < english.count(); ++i) {
        int32_t id = english.idAt(i);
        const char16_t* a = texts.textOf(id);
        const char16_t* b = english.textOf(id);
        EXPECT_EQ(std::u16string(a), std::u16string(b)) << "text id " << id;
    }
    EXPECT_EQ(std::u16string(texts.textOf(1)), u"");

    // The holiday video's text reads the same with the pack's texts.
    InformationText* text = s::thread::take<InformationText>();
    Kinoptic* r = holidayRecord();
    // Composing the same record once with the pack's texts and once with the built-in table must
    // give the same detailed text.
    text->composeDetailed(*r, texts);
    std::string withPack = utf8(text->detailed);
    text->composeDetailed(*r, english);
    EXPECT_EQ(withPack, utf8(text->detailed));
    r->release();
    text->release();
    localizer->release();
}

// With a null localizer every lookup gives an empty string, even for an id the pack translates.
TEST(LocalizerTexts, WithoutALocalizerEveryTextIsEmpty) {
    LocalizerTexts texts(nullptr);
    EXPECT_EQ(std::u16string(texts.textOf(1200000)), u"");
}
