/*
 * Tests the list of code pages the platform can convert and the text conversions done through
 * them. codePageList builds its list once and then hands back the same array; buildCodePageList
 * builds a list from given numbers, keeping only numbers that have display names, adding both
 * UTF-16 pages and sorting by name without regard to case. Entries are pooled CodePage objects
 * with a number and a name, held as IObject pointers in an ArrayP. StrBuffer converts to bytes
 * through toCodePage (which counts a zero terminator) or toCodePageRaw (which does not) and back
 * through fromCodePage.
 */
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/system/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using s::col::_array::ArrayP;
using s::col::_array::ArrayU08;
using s::str::strbuffer::StrBuffer;
using s::system::codepage::CodePage;

namespace {

CodePage* entry(ArrayP* list, uint32_t i) {
    // The list holds IObject pointers, so each entry is cast to IObject first and from there to
    // CodePage.
    return static_cast<CodePage*>(static_cast<s::base::IObject*>(list->get(i)));
}

std::vector<std::u16string> names(ArrayP* list) {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < list->count(); ++i)
        out.emplace_back(entry(list, i)->name.cStr());
    return out;
}

// Linear search by number; returns null when no entry has it.
CodePage* find(ArrayP* list, int32_t number) {
    for (uint32_t i = 0; i < list->count(); ++i)
        if (entry(list, i)->number == number) return entry(list, i);
    return nullptr;
}

std::vector<uint8_t> bytesOf(const ArrayU08* a) {
    // An empty array returns an empty vector without reading data().
    if (a->count() == 0) return {};
    return std::vector<uint8_t>(a->data(), a->data() + a->count());
}

} // namespace

TEST(CodePageList, HoldsTheConvertiblePagesSortedByName) {
    ArrayP* list = s::system::codepage::codePageList();
    ASSERT_NE(list, nullptr);
    auto all = names(list);
    ASSERT_GT(all.size(), 30u);
    // Code page 1256 converts here, so "Arabic (Windows-1256)" sorts first.
    EXPECT_EQ(all.front(), u"Arabic (Windows-1256)");
    // Order is checked pairwise: each name must compare no greater than the next, ignoring case.
    for (size_t i = 1; i < all.size(); ++i) {
        StrBuffer* a = s::str::strbuffer::newStr(all[i - 1].c_str());
        StrBuffer* b = s::str::strbuffer::newStr(all[i].c_str());
        EXPECT_LE(a->compareNoCase(b), 0) << i;
        a->release();
        b->release();
    }
    ASSERT_NE(s::system::codepage::utf8CodePage(), nullptr);
    EXPECT_EQ(s::system::codepage::utf8CodePage()->number, 65001);
    EXPECT_EQ(std::u16string(s::system::codepage::utf16CodePage()->name.cStr()), u"UTF-16");
    EXPECT_EQ(std::u16string(s::system::codepage::utf16beCodePage()->name.cStr()), u"UTF-16BE");
    // Numbers the platform converts but without a display name are left out.
    EXPECT_EQ(find(list, 437), nullptr);
    // Built once.
    EXPECT_EQ(s::system::codepage::codePageList(), list);
    // The second call returns the same list, still with the same count.
    EXPECT_EQ(s::system::codepage::codePageList()->count(), all.size());
}

TEST(CodePageList, UnicodePagesAreAddedWhenThePlatformDoesNotReportThem) {
    const int32_t numbers[] = {1252, 437, 65001, 866};
    // From these numbers, 437 is dropped for lacking a display name, 65001 becomes UTF-8, and the
    // two UTF-16 pages are added; the result is sorted by name.
    ArrayP* list = s::system::codepage::buildCodePageList(numbers, 4);
    EXPECT_EQ(names(list), (std::vector<std::u16string>{u"Russian (CP-866)", u"UTF-16", u"UTF-16BE", u"UTF-8",
                                                        u"Western (Windows-1252)"}));
    list->release();

    const int32_t none[] = {0};
    // With no numbers at all the list still holds the two UTF-16 pages.
    ArrayP* bare = s::system::codepage::buildCodePageList(none, 0);
    EXPECT_EQ(names(bare), (std::vector<std::u16string>{u"UTF-16", u"UTF-16BE"}));
    bare->release();
}

TEST(CodePage, PooledDescriptor) {
    // newCodePage fills a pooled descriptor; after release, the next take yields one reset to
    // number 0 and an empty name.
    CodePage* page = s::system::codepage::newCodePage(1252, u"Western (Windows-1252)");
    EXPECT_EQ(page->number, 1252);
    EXPECT_EQ(std::u16string(page->getClassName()), u"s_system_codepage_CodePage");
    page->release();
    CodePage* again = s::thread::take<CodePage>();
    EXPECT_EQ(again->number, 0);
    EXPECT_EQ(again->name.length(), 0u);
    again->release();
    EXPECT_EQ(s::system::codepage::codePageName(20866), std::u16string(u"Russian (KOI8)"));
    // codePageName gives the display name for a known number and null otherwise.
    EXPECT_EQ(s::system::codepage::codePageName(1), nullptr);
}

TEST(CodePage, TextConversions) {
    ArrayP* list = s::system::codepage::codePageList();
    struct Row {
        int32_t number;
        const char16_t* text;
        std::vector<uint8_t> bytes; // without the counted 0 byte
    } rows[] = {
        {1252, u"caf\u00e9 \u20ac", {'c', 'a', 'f', 0xE9, ' ', 0x80}},
        {1251, u"\u0416", {0xC6}},
        {1200, u"A\u00e9", {0x41, 0x00, 0xE9, 0x00}},
        {1201, u"A\u00e9", {0x00, 0x41, 0x00, 0xE9}},
        {65001, u"\u00e9", {0xC3, 0xA9}},
        {932, u"\u65e5\u672c", {0x93, 0xFA, 0x96, 0x7B}},
    };
    for (const auto& row : rows) {
        CodePage* page = find(list, row.number);
        ASSERT_NE(page, nullptr) << row.number;
        StrBuffer* t = s::str::strbuffer::newStr(row.text);
        // toCodePage ends with a zero byte that it counts, while toCodePageRaw leaves it out of
        // the count yet still writes it after the last byte, which the check one past count reads.
        ArrayU08* plain = t->toCodePage(page);
        std::vector<uint8_t> withZero = row.bytes;
        withZero.push_back(0);
        EXPECT_EQ(bytesOf(plain), withZero) << row.number;
        ArrayU08* raw = t->toCodePageRaw(page);
        EXPECT_EQ(bytesOf(raw), row.bytes) << row.number;
        EXPECT_EQ(raw->data()[raw->count()], 0) << row.number;

        StrBuffer* back = s::thread::take<StrBuffer>();
        // With an explicit length, exactly the raw bytes are converted back and must give the
        // original text.
        back->fromCodePage(page, raw->data(), false, static_cast<int32_t>(raw->count()));
        EXPECT_TRUE(back->equals(t)) << row.number;
        // -1: up to the terminator (a 16-bit zero for the UTF-16 pages, which both forms
        // write in full although the plain form counts only one byte of it).
        back->fromCodePage(page, plain->data(), false, -1);
        EXPECT_TRUE(back->equals(t)) << row.number;
        back->fromCodePage(page, raw->data(), false, -1);
        EXPECT_TRUE(back->equals(t)) << row.number;
        // back already equals t, so a length of twice the text shows that passing true adds to the
        // existing content rather than replacing it.
        back->fromCodePage(page, raw->data(), true, static_cast<int32_t>(raw->count()));
        EXPECT_EQ(back->length(), 2 * t->length()) << row.number;
        back->release();
        raw->release();
        plain->release();
        t->release();
    }
}

TEST(CodePage, NoOrUnknownCodePageGivesOnlyTheTerminator) {
    StrBuffer* t = s::str::strbuffer::newStr(u"abc");
    // With no code page the result holds only the counted terminator.
    ArrayU08* bytes = t->toCodePage(nullptr);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{0}));
    CodePage* unknown = s::system::codepage::newCodePage(12345, u"None");
    // An unknown number gives no bytes at all, and converting from it leaves the text empty.
    t->toCodePageRaw(unknown, bytes);
    EXPECT_EQ(bytes->count(), 0u);
    t->fromCodePage(unknown, "xyz");
    EXPECT_EQ(t->length(), 0u);
    unknown->release();
    bytes->release();
    t->release();
}

TEST(CodePage, LongSequencesNeverOverrunTheArray) {
    // GB18030 needs four bytes for many units and ISO-2022-JP adds shift sequences
    // between scripts: more than three bytes a unit.
    ArrayP* list = s::system::codepage::codePageList();
    // Each page is found in the list and used for a 50-unit text that needs more than three bytes
    // a unit.
    for (int32_t number : {54936, 50220}) {
        CodePage* page = find(list, number);
        ASSERT_NE(page, nullptr) << number;
        StrBuffer* t = s::thread::take<StrBuffer>();
        for (int i = 0; i < 50; ++i)
            t->appendChar(number == 54936 ? u'\u00c0' : (i % 2 ? u'a' : u'\u65e5'));
        ArrayU08* bytes = t->toCodePageRaw(page);
        // The byte count must exceed three bytes a unit, and the round trip back must still give
        // the original text.
        EXPECT_GT(bytes->count(), 3 * t->length()) << number;
        StrBuffer* back = s::thread::take<StrBuffer>();
        back->fromCodePage(page, bytes->data(), false, static_cast<int32_t>(bytes->count()));
        EXPECT_TRUE(back->equals(t)) << number;
        back->release();
        bytes->release();
        t->release();
    }
}
