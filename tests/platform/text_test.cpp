#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace plat::text;

namespace {

std::u16string lowered(std::u16string s, const char* locale = nullptr) {
    toLower(s.data(), static_cast<int32_t>(s.size()), locale);
    return s;
}

std::u16string uppered(std::u16string s, const char* locale = nullptr) {
    toUpper(s.data(), static_cast<int32_t>(s.size()), locale);
    return s;
}

} // namespace

TEST(TextCase, MapsBeyondAscii) {
    EXPECT_EQ(lowered(u"ÀÉÎ ABC Ωμέγα ПРИВЕТ"), u"àéî abc ωμέγα привет");
    EXPECT_EQ(uppered(u"àéî abc ωμέγα привет"), u"ÀÉÎ ABC ΩΜΈΓΑ ПРИВЕТ");
}

TEST(TextCase, LocaleRulesOnRequest) {
    EXPECT_EQ(lowered(u"I"), u"i");
    EXPECT_EQ(lowered(u"I", "tr"), u"\u0131");
    EXPECT_EQ(uppered(u"i", "tr"), u"\u0130");
}

TEST(TextCase, KeepsTheLengthWhenTheFullMappingWouldNot) {
    // Full upper case of sharp s is "SS" and full lower case of U+0130 is two units:
    // in place the text keeps its size and those units map on their own.
    EXPECT_EQ(uppered(u"straße"), u"STRAßE");
    EXPECT_EQ(lowered(u"\u0130X"), u"ix");
}

TEST(TextCase, LongTextAndEmptyText) {
    std::u16string text(1000, u'Q');
    EXPECT_EQ(lowered(text), std::u16string(1000, u'q'));
    toLower(nullptr, 0);
    char16_t one = u'A';
    toLower(&one, 0);
    EXPECT_EQ(one, u'A');
}

TEST(TextCompare, NoCaseOrder) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"abc", u"ABC", 0}, {u"abc", u"ABD", -1}, {u"b", u"A", 1},  {u"ab", u"abc", -1},
        {u"", u"", 0},       {u"É", u"é", 0},      {u"_", u"a", -1}, // '_' sorts below letters once folded
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareNoCase(c.a, c.b), c.expected) << (int)c.a[0];
}

TEST(TextCompare, CountedStopsAtCountAndTerminator) {
    EXPECT_EQ(compareNoCaseN(u"HelloX", u"helloY", 5), 0);
    EXPECT_EQ(compareNoCaseN(u"HelloX", u"helloY", 6), -1);
    // The shorter text ends first: no reading past its terminator.
    EXPECT_EQ(compareNoCaseN(u"ab", u"abcdef", 100), -1);
    EXPECT_EQ(compareNoCaseN(u"ab", u"AB", 100), 0);
    EXPECT_EQ(compareNoCaseN(u"x", u"y", 0), 0);
}

TEST(TextCollation, TheLocaleComesFromTheEnvironmentWithoutItsCodeSet) {
    struct Case {
        const char *all, *collate, *lang, *expected;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},   {nullptr, "sv_SE.UTF-8@euro", "de_DE", "sv_SE"},
        {"fr_FR", "sv_SE", "de_DE", "fr_FR"},        {"", "", "nb_NO.utf8", "nb_NO"},
        {nullptr, nullptr, "C", ""},                 {nullptr, "POSIX", "de_DE", ""},
        {nullptr, nullptr, nullptr, ""},             {nullptr, nullptr, "C.UTF-8", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collationLocale(c.all, c.collate, c.lang), c.expected) << (c.lang ? c.lang : "-");
}

TEST(TextCollation, SortsInTheLocalesOrder) {
    // Each case: a locale and the words in the order it sorts them.
    struct Case {
        const char* locale;
        std::vector<std::u16string> sorted;
    } cases[] = {
        // German: an umlaut sorts beside its base letter, case only after the letters.
        {"de", {u"apfel", u"Apfel", u"Äpfel", u"Birne", u"zebra"}},
        // Swedish: Å, Ä and Ö are letters of their own after Z.
        {"sv", {u"apa", u"Birne", u"zebra", u"Äpfel", u"Öl"}},
        // The root order (no locale): accents beside their letters, not after "z".
        {"", {u"cote", u"coté", u"côte", u"côté", u"zèbre"}},
    };
    for (const auto& c : cases) {
        Collation collation(c.locale);
        ASSERT_TRUE(collation.isOpen()) << c.locale;
        std::vector<std::u16string> words(c.sorted.rbegin(), c.sorted.rend());
        std::stable_sort(words.begin(), words.end(), [&](const std::u16string& a, const std::u16string& b) {
            return collation.compare(a, b) < 0;
        });
        EXPECT_EQ(words, c.sorted) << c.locale;
        EXPECT_EQ(collation.compare(c.sorted[0], c.sorted[0]), 0);
        EXPECT_EQ(collation.compare(c.sorted[1], c.sorted[0]), 1);
    }
}

TEST(TextCodePages, ListHoldsTheUnicodePagesAndIsSorted) {
    auto pages = supportedCodePages();
    for (int32_t cp : {65001, 1200, 1201, 1252, 850, 932, 54936})
        EXPECT_NE(std::find(pages.begin(), pages.end(), cp), pages.end()) << cp;
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
    EXPECT_TRUE(isSupportedCodePage(1251));
    EXPECT_FALSE(isSupportedCodePage(12345));
    EXPECT_TRUE(isSupportedCodePage(oemCodePage()));
}

TEST(TextCodePages, RoundTrips) {
    struct Case {
        int32_t codePage;
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {65001, u"é€", "\xC3\xA9\xE2\x82\xAC"},
        {1252, u"é€", "\xE9\x80"},
        {1251, u"Жи", "\xC6\xE8"},
        {850, u"é", "\x82"},
        {932, u"日本", "\x93\xFA\x96\x7B"},
        {1201, u"A", "\x00\x41"},
    };
    for (const auto& c : cases) {
        int32_t units = static_cast<int32_t>(std::char_traits<char16_t>::length(c.text));
        int32_t byteCount = c.codePage == 1201 ? 2 : static_cast<int32_t>(std::strlen(c.bytes));
        char out[32] = {};
        ASSERT_EQ(fromWide(c.codePage, c.text, units, out, sizeof out), byteCount) << c.codePage;
        EXPECT_EQ(std::memcmp(out, c.bytes, byteCount), 0) << c.codePage;
        char16_t back[32] = {};
        ASSERT_EQ(toWide(c.codePage, c.bytes, byteCount, back, 32), units) << c.codePage;
        EXPECT_EQ(std::u16string(back, units), c.text) << c.codePage;
    }
}

TEST(TextCodePages, NeverWritesPastTheGivenRoom) {
    char out[8];
    std::memset(out, 'Z', sizeof out);
    // Four units of Japanese need eight bytes; only three are offered.
    int32_t needed = fromWide(932, u"日本日本", 4, out, 3);
    EXPECT_EQ(needed, 8);
    EXPECT_EQ(out[3], 'Z');
    EXPECT_EQ(fromWide(932, u"日本", 2, nullptr, 0), 4);

    char16_t units[4] = {u'Z', u'Z', u'Z', u'Z'};
    EXPECT_EQ(toWide(65001, "abcdef", 6, units, 2), 6);
    EXPECT_EQ(units[2], u'Z');
}

TEST(TextCodePages, UnmappableAndMalformed) {
    char out[8] = {};
    ASSERT_EQ(fromWide(1252, u"a\u4E00", 2, out, sizeof out), 2);
    EXPECT_EQ(out[1], '?');
    char16_t units[8] = {};
    ASSERT_EQ(toWide(65001, "a\xFF", 2, units, 8), 2);
    EXPECT_EQ(units[1], 0xFFFD);
    EXPECT_EQ(fromWide(12345, u"a", 1, out, 8), -1);
    EXPECT_EQ(toWide(12345, "a", 1, units, 8), -1);
    EXPECT_EQ(fromWide(65001, u"a", 0, out, 8), 0);
}

TEST(TextUtf8, EncodesEveryLengthAndMendsLoneSurrogates) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00e9", "\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t(0xDC00)) + u"x", "\xef\xbf\xbdx"},
        {std::u16string{u'a', char16_t(0xD83D)}, "a\xef\xbf\xbd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUtf8(c.in.data(), c.in.size()), c.out);
    // A pair cut by the length is a lone surrogate.
    const std::u16string pair = u"\U0001F600";
    EXPECT_EQ(toUtf8(pair.data(), 1), "\xef\xbf\xbd");
}

// Decoding: well-formed UTF-8 reads the same in both modes; what is not is U+FFFD in the strict
// mode (one for each maximal ill-formed part) and one U+DC80..U+DCFF unit for each byte in the
// file-name mode.
TEST(TextUtf8, DecodesStrictlyOrKeepsEveryByteOfAName) {
    // `pattern` with each '#' replaced by the unit that stands for the next of `bytes`.
    auto escaped = [](const char16_t* pattern, std::initializer_list<unsigned> bytes) {
        std::u16string out;
        auto next = bytes.begin();
        for (const char16_t* p = pattern; *p; ++p)
            out.push_back(*p == u'#' ? static_cast<char16_t>(0xDC00 + *next++) : *p);
        return out;
    };
    struct Case {
        const char* what;
        std::string in;
        std::u16string strict, name;
    } cases[] = {
        {"ASCII", "abc", u"abc", u"abc"},
        {"two to four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", u"\u00e9\u20ac\U0001F600",
         u"\u00e9\u20ac\U0001F600"},
        {"a Latin-1 byte", "caf\xe9.flac", u"caf\uFFFD.flac", escaped(u"caf#.flac", {0xE9})},
        {"an overlong slash", "a\xc0\xaf", u"a\uFFFD\uFFFD", escaped(u"a##", {0xC0, 0xAF})},
        {"an overlong three-byte form", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD",
         escaped(u"###", {0xE0, 0x80, 0xAF})},
        {"an encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD", escaped(u"###", {0xED, 0xA0, 0x80})},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
         escaped(u"####", {0xF4, 0x90, 0x80, 0x80})},
        {"a cut sequence", "\xe2\x82", u"\uFFFD", escaped(u"##", {0xE2, 0x82})},
        {"a cut sequence before ASCII", "\xe2\x82x", u"\uFFFDx", escaped(u"##x", {0xE2, 0x82})},
        {"a stray continuation byte", "\x80", u"\uFFFD", escaped(u"#", {0x80})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fromUtf8(c.in.data(), c.in.size()), c.strict);
        const std::u16string name = fileNameFromUtf8(c.in.data(), c.in.size());
        EXPECT_EQ(name, c.name);
        // Back to the very bytes for the file system; U+FFFD, never a raw byte, for a terminal
        // or a window.
        EXPECT_EQ(fileNameToUtf8(name.data(), name.size()), c.in);
        const std::string shown = toUtf8(name.data(), name.size());
        const std::u16string read = fromUtf8(shown.data(), shown.size());
        EXPECT_EQ(fileNameFromUtf8(shown.data(), shown.size()), read); // well-formed throughout
        const auto isEscaped = [](char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; };
        EXPECT_EQ(std::count(read.begin(), read.end(), u'\uFFFD'),
                  std::count_if(name.begin(), name.end(), isEscaped));
    }
    // Every byte value, and many pairs of byte values, come back unchanged.
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; b += 17) {
            const std::string in{static_cast<char>(a), static_cast<char>(b)};
            const std::u16string name = fileNameFromUtf8(in.data(), in.size());
            ASSERT_EQ(fileNameToUtf8(name.data(), name.size()), in) << a << " " << b;
        }
    }
    // Lone surrogates that do not stand for a byte are U+FFFD on the way to the file system too.
    std::u16string lone = u"a";
    lone.push_back(0xD800);
    lone.push_back(u'b');
    lone.push_back(0xDC41);
    EXPECT_EQ(fileNameToUtf8(lone.data(), lone.size()), "a\xef\xbf\xbd"
                                                        "b\xef\xbf\xbd");
}
