/*
 * Tests the pooled UTF-16 text buffer StrBuffer with gtest. The cases cover taking and returning
 * buffers, capacity growth, searching, comparing and hashing, trimming, building from text and
 * numbers, parsing, hex, UTF-8 and OEM conversion, splitting, and stream-style reads and writes
 * over a byte position. They also cover iterators, free helper functions and the size limits.
 * Buffers, arrays and digests come from per-thread pools through s::thread::take or newStr and are
 * either wrapped in Held or released by hand. The helpers in the anonymous namespace copy buffers
 * and arrays into standard containers so that gtest can compare and print them. Most tests run a
 * table of rows through one loop, and one test uses four threads that each assign numbers to their
 * own buffer.
 */
#include "core/base/Held.h"
#include "core/col/_array/ArrayBase.h"
#include "core/col/_array/ArrayU08.h"
#include "core/digest/md5/Md5.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/Iterator.h"
#include "core/str/strbuffer/StrBuffer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using s::col::_array::ArrayU08;
using s::str::IStr;
using s::str::strarray::StrArray;
using s::str::strbuffer::Iterator;
using s::str::strbuffer::newStr;
using s::str::strbuffer::StrBuffer;

namespace {

// Pooled objects go back to their pools at the end of a scope.
using Text = s::base::Held<StrBuffer>;
using Bytes = s::base::Held<ArrayU08>;
using List = s::base::Held<StrArray>;

// Wraps newStr so each test owns the new buffer only until the end of its scope; the argument must
// be a terminated UTF-16 literal.
Text make(const char16_t* s) {
    return Text(newStr(s));
}

// An empty buffer has a null data pointer, as NewBufferIsEmptyAndSafe asserts, so an empty literal
// is used instead to avoid constructing from null even with length zero.
std::u16string str(const IStr* s) {
    return std::u16string(s->data() ? s->data() : u"", s->length());
}
std::u16string str(const Text& s) {
    return str(s.get());
}

// Copies the elements in index order so a split result can be compared with a vector literal, and
// an empty array gives an empty vector.
std::vector<std::u16string> items(const StrArray* a) {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < a->count(); ++i)
        out.push_back(str(a->at(i)));
    return out;
}

// Returns early on a zero count so no range is formed from a data pointer that may be null when
// the array has no storage.
std::vector<uint8_t> bytesOf(const ArrayU08* a) {
    if (a->count() == 0) return {};
    return std::vector<uint8_t>(a->data(), a->data() + a->count());
}

} // namespace

// A freshly taken buffer has no storage, yet every query must still answer. cStr gives a readable
// empty string even though terminate returns null. Failed searches must leave the out value alone,
// and the hash of no units is the rule's start value, 0.
TEST(StrBuffer, NewBufferIsEmptyAndSafe) {
    Text t(s::thread::take<StrBuffer>());
    EXPECT_EQ(t->length(), 0u);
    EXPECT_EQ(t->capacity(), 0u);
    EXPECT_EQ(t->data(), nullptr);
    ASSERT_NE(t->cStr(), nullptr);
    EXPECT_EQ(t->cStr()[0], 0);
    EXPECT_EQ(t->terminate(), nullptr);
    uint32_t at = 77;
    EXPECT_FALSE(t->indexOfChar(u'a', &at));
    EXPECT_FALSE(t->lastIndexOfChar(u'a', &at));
    EXPECT_FALSE(t->indexOf(u"a", &at));
    EXPECT_EQ(at, 77u);
    EXPECT_EQ(t->hash(), 0u);
    EXPECT_EQ(t->hashNoCase(), 0u);
    EXPECT_FALSE(t->isHex());
    EXPECT_FALSE(t->isInteger());
    EXPECT_EQ(t->toInt(), 0);
    EXPECT_EQ(std::u16string(t->getClassName()), u"s_str_strbuffer_StrBuffer");
}

// The position is moved to 8 bytes before release so that the check on the reused object shows
// that release also resets the position, not only the length and capacity.
TEST(StrBuffer, ReleaseFreesTheStorageAndThePoolHandsItBack) {
    StrBuffer* t = newStr(u"some text");
    t->seekToEnd();
    t->release();
    StrBuffer* again = s::thread::take<StrBuffer>();
    // Last in, first out: the same object comes back, reset.
    EXPECT_EQ(again, t);
    EXPECT_EQ(again->length(), 0u);
    EXPECT_EQ(again->capacity(), 0u);
    EXPECT_EQ(again->getPosition(), 0);
    again->release();
}

// The first unit allocates 100 units. The 100th unit still fits, and the 101st triples the
// capacity to 300.
TEST(StrBuffer, GrowthPolicy) {
    Text t(s::thread::take<StrBuffer>());
    t->appendChar(u'x');
    EXPECT_EQ(t->capacity(), 100u);
    for (int i = 0; i < 99; ++i)
        t->appendChar(u'x');
    EXPECT_EQ(t->capacity(), 100u);
    t->appendChar(u'x');
    EXPECT_EQ(t->length(), 101u);
    EXPECT_EQ(t->capacity(), 300u);

    Text r(s::thread::take<StrBuffer>());
    r->reserveExact(100);
    r->reserve(250);
    EXPECT_EQ(r->capacity(), 300u);
    Text e(s::thread::take<StrBuffer>());
    e->reserveExact(100);
    e->reserveExact(250);
    EXPECT_EQ(e->capacity(), 250u);
    e->reserveExact(10); // storage never shrinks
    EXPECT_EQ(e->capacity(), 250u);
    // grow triples the current capacity, so 250 becomes 750.
    e->grow();
    EXPECT_EQ(e->capacity(), 750u);
}

// setLength(2) turns "abc" into "ab", and cStr stops at unit 2. With storage present, terminate
// returns the data pointer, unlike the null it gave for an empty buffer.
TEST(StrBuffer, TerminateAndClear) {
    Text t = make(u"abc");
    t->setLength(2);
    EXPECT_EQ(std::u16string(t->cStr()), u"ab");
    EXPECT_EQ(t->terminate(), t->data());
    // clear keeps the allocated storage, so the capacity stays non-zero, while releaseStorage
    // below frees it and nulls the data pointer.
    t->clear();
    EXPECT_EQ(t->length(), 0u);
    EXPECT_NE(t->capacity(), 0u);
    t->releaseStorage();
    EXPECT_EQ(t->capacity(), 0u);
    EXPECT_EQ(t->data(), nullptr);
}

// Each row calls one search through a lambda on the const buffer. "Hello, World" has H at 0, l at
// 2, 3 and 10, o at 4 and 8, the comma at 5, W at 7 and d at 11, for a length of 12. An upper
// bound is exclusive: lastIndexOfChar('l', 3) finds 2, but the bound 2 finds nothing. For
// lastIndexOf("lo", 5) the match at 3 ends at 5 and counts, while the bound 4 rejects it. A set
// length of -1 reads the set to its terminator.
TEST(StrBuffer, Searches) {
    Text t = make(u"Hello, World");
    using Search = std::function<bool(const StrBuffer*, uint32_t*)>;
    struct Row {
        const char* name;
        Search search;
        bool found;
        uint32_t at;
    } rows[] = {
        {"char", [](auto* b, auto* o) { return b->indexOfChar(u'o', o); }, true, 4},
        {"char from", [](auto* b, auto* o) { return b->indexOfChar(u'o', o, 5); }, true, 8},
        {"char from end", [](auto* b, auto* o) { return b->indexOfChar(u'H', o, 12); }, false, 0},
        {"char no case", [](auto* b, auto* o) { return b->indexOfCharNoCase(u'w', o); }, true, 7},
        {"any", [](auto* b, auto* o) { return b->indexOfAny(u",W", 2, o); }, true, 5},
        {"any no case", [](auto* b, auto* o) { return b->indexOfAnyNoCase(u"L", -1, o); }, true, 2},
        {"last char", [](auto* b, auto* o) { return b->lastIndexOfChar(u'o', o); }, true, 8},
        {"last char below 3", [](auto* b, auto* o) { return b->lastIndexOfChar(u'l', o, 3); }, true, 2},
        {"last char below 2", [](auto* b, auto* o) { return b->lastIndexOfChar(u'l', o, 2); }, false, 0},
        {"last char no case", [](auto* b, auto* o) { return b->lastIndexOfCharNoCase(u'h', o); }, true, 0},
        {"last any", [](auto* b, auto* o) { return b->lastIndexOfAny(u"Hl", 2, o); }, true, 10},
        {"last any no case", [](auto* b, auto* o) { return b->lastIndexOfAnyNoCase(u"h", 1, o, 5); }, true,
         0},
        {"text", [](auto* b, auto* o) { return b->indexOf(u"World", o); }, true, 7},
        {"text from", [](auto* b, auto* o) { return b->indexOf(u"Hello", o, 1); }, false, 0},
        {"text no case", [](auto* b, auto* o) { return b->indexOfNoCase(u"wORLD", o); }, true, 7},
        {"text no case second try", [](auto* b, auto* o) { return b->indexOfNoCase(u"LO", o); }, true, 3},
        {"text no case missing", [](auto* b, auto* o) { return b->indexOfNoCase(u"worlds", o); }, false, 0},
        {"last text", [](auto* b, auto* o) { return b->lastIndexOf(u"l", o); }, true, 10},
        {"last text bounded", [](auto* b, auto* o) { return b->lastIndexOf(u"lo", o, 5); }, true, 3},
        {"last text ends past bound", [](auto* b, auto* o) { return b->lastIndexOf(u"lo", o, 4); }, false, 0},
        {"last text no case", [](auto* b, auto* o) { return b->lastIndexOfNoCase(u"HELLO", o); }, true, 0},
        {"last text longer", [](auto* b, auto* o) { return b->lastIndexOf(u"Hello, World!", o); }, false, 0},
    };
    for (const auto& row : rows) {
        // Seeded with 999, and the position is compared only for rows that expect a hit, because a
        // miss gives no defined position.
        uint32_t at = 999;
        bool found = row.search(t.get(), &at);
        EXPECT_EQ(found, row.found) << row.name;
        if (row.found) {
            EXPECT_EQ(at, row.at) << row.name;
        }
    }
    // Searches do not need an out value.
    EXPECT_TRUE(t->indexOf(u"o", nullptr));
}

// Runs indexOf and indexOfChar against std::u16string::find for every text size from 1 to 40,
// every position of 'a' and three start offsets. When 'a' is the last unit, "ab" cannot fit. For
// example, size 5 with hit 4 gives "xxxxa": find("ab") is npos while find('a') is 4.
TEST(StrBuffer, SearchesAgreeWithTheStandardFindAtEveryOffset) {
    // Hits before, inside and after whole blocks of eight units, and at the last place
    // where the pattern still fits.
    for (uint32_t size = 1; size <= 40; ++size) {
        for (uint32_t hit = 0; hit < size; ++hit) {
            std::u16string text(size, u'x');
            text[hit] = u'a';
            // 'b' is placed only when it still fits, so the last hit position tests a pattern that
            // would run off the end.
            if (hit + 1 < size) text[hit + 1] = u'b';
            Text t = make(text.c_str());
            // Starting at hit + 1 begins just past the only match; when hit is the last unit, that
            // start equals the text length.
            for (uint32_t from : {0u, hit, hit + 1}) {
                uint32_t at = 0;
                size_t want = text.find(u"ab", from);
                ASSERT_EQ(t->indexOf(u"ab", &at, from), want != std::u16string::npos) << size << " " << hit;
                if (want != std::u16string::npos) {
                    ASSERT_EQ(at, want);
                }
                want = text.find(u'a', from);
                ASSERT_EQ(t->indexOfChar(u'a', &at, from), want != std::u16string::npos)
                    << size << " " << hit;
                if (want != std::u16string::npos) {
                    ASSERT_EQ(at, want);
                }
            }
        }
    }
}

// regionMatches(start, text, from, count) compares count units of text from index from against the
// buffer at start. "ldX" at 10 fails because its 3 units would run past the end at 12.
// startsWith("Help", 3) compares only the first three units.
TEST(StrBuffer, RegionsAndCompare) {
    Text t = make(u"Hello, World");
    EXPECT_TRUE(t->regionMatches(7, u"World"));
    EXPECT_FALSE(t->regionMatches(7, u"Wor")); // -1: must end with the text
    EXPECT_TRUE(t->regionMatches(7, u"Wor", 0, 3));
    EXPECT_TRUE(t->regionMatches(7, u"xxWorld", 2)); // the rest of the text from j
    EXPECT_FALSE(t->regionMatches(10, u"ldX", 0, 3));
    EXPECT_TRUE(t->regionMatchesNoCase(0, u"hELLO", 0, 5));
    EXPECT_TRUE(t->endsWith(u"World"));
    EXPECT_FALSE(t->endsWith(u"world"));
    EXPECT_TRUE(t->endsWithNoCase(u"WORLD"));
    EXPECT_TRUE(t->startsWith(u"Hell"));
    EXPECT_TRUE(t->startsWithNoCase(u"hELL"));
    EXPECT_FALSE(t->startsWith(u"Hello, World and more"));
    EXPECT_TRUE(t->startsWith(u"Help", 3));

    // compareAt gives 0 for a match. It gives -1 when the text is longer than what remains
    // ("Worlds" needs 6 units, but only 5 remain from 7) and 1 when the buffer goes on past a
    // shorter text such as "Wor".
    EXPECT_EQ(t->compareAt(7, u"World"), 0);
    EXPECT_EQ(t->compareAt(7, u"Worlds"), -1);
    EXPECT_EQ(t->compareAt(7, u"Wor"), 1);
    EXPECT_EQ(t->compareAt(7, u"Wor", 0, 3), 0);
    EXPECT_EQ(t->compareAt(13, u""), -1); // start beyond the text
    // A start equal to the length with an empty text compares equal, unlike start 13 on the line
    // above.
    EXPECT_EQ(t->compareAt(12, u""), 0);
    EXPECT_EQ(t->compareAtNoCase(7, u"wORLD"), 0);
    EXPECT_EQ(t->compareAtNoCase(0, u"HELP", 0, 3), 0);
}

// compare orders by the raw stored bytes, so "A" sorts after U+0100. compareNoCase orders a proper
// prefix first, so "abc" comes before "ABCD".
TEST(StrBuffer, ValueOrderEqualityAndHash) {
    Text a = make(u"A");
    Text wide = make(u"\u0100");
    // Raw storage order: 'A' is stored 41 00, U+0100 is 00 01.
    EXPECT_EQ(a->compare(wide.get()), 1);
    EXPECT_EQ(wide->compare(a.get()), -1);
    Text abc = make(u"abc");
    Text abcd = make(u"ABCD");
    EXPECT_EQ(abc->compareNoCase(abcd.get()), -1);
    EXPECT_EQ(abcd->compareNoCase(abc.get()), 1);
    Text abcUpper = make(u"ABC");
    EXPECT_EQ(abc->compareNoCase(abcUpper.get()), 0);
    EXPECT_FALSE(abc->equals(abcUpper.get()));
    EXPECT_TRUE(abc->equalsNoCase(abcUpper.get()));
    Text abc2 = make(u"abc");
    EXPECT_TRUE(abc->equals(abc2.get()));
    EXPECT_EQ(abc->compare(abc2.get()), 0);
    EXPECT_EQ(abc->compare(abcd.get()), 1); // 'a' > 'A'
    EXPECT_EQ(abc->hash(), abc2->hash());
    EXPECT_EQ(abc->hashNoCase(), abcUpper->hashNoCase());
    EXPECT_NE(abc->hash(), abcUpper->hash());

    // A comparator, when given, decides instead of the text order.
    struct ByLength : s::base::IComparator {
        // The comparator gets untyped pointers, so it casts them to IComparable and then to IStr,
        // and it orders only by length.
        int32_t compare(const void* a, const void* b) override {
            auto* x = dynamic_cast<const IStr*>(static_cast<const s::base::IComparable*>(a));
            auto* y = dynamic_cast<const IStr*>(static_cast<const s::base::IComparable*>(b));
            return x->length() == y->length() ? 0 : (x->length() < y->length() ? -1 : 1);
        }
    } byLength;
    Text xyz = make(u"xyz");
    EXPECT_EQ(abc->compare(xyz.get(), &byLength), 0);
    EXPECT_TRUE(abc->equals(xyz.get(), &byLength));
    EXPECT_TRUE(abc->equalsNoCase(xyz.get(), &byLength));
    EXPECT_EQ(abc->compare(xyz.get()), -1);

    // h = (h << 1 with bit 0 set from the old bit 30) ^ unit; the old top bit is lost.
    Text one = make(u"a");
    // The hash starts at 0, so a single unit hashes to itself, 0x61.
    EXPECT_EQ(one->hash(), 0x61u);
    Text two = make(u"ab");
    // Traced: 0x61 shifted left once is 0xC2, and 0xC2 ^ 0x62 is 0xA0.
    EXPECT_EQ(two->hash(), (0x61u << 1) ^ 0x62u);
    // Forty units shift well past 32 bits, so this checks the wrap-around of bit 30 into bit 0
    // against a loop that applies the rule directly.
    std::u16string longText(40, u'\x7fff');
    Text many = make(longText.c_str());
    uint32_t h = 0;
    for (char16_t u : longText) {
        // After the shift, the old bit 30 sits in bit 31, where it stays and is also copied into
        // bit 0, while the old bit 31 falls off the left.
        uint32_t shifted = h << 1;
        if (shifted & 0x80000000u) shifted |= 1;
        h = shifted ^ u;
    }
    EXPECT_EQ(many->hash(), h);
}

// trimRight removes space, tab, CR, LF and U+3000 from the end and stops at the first other unit.
// The trailing vertical tab therefore blocks the whole run until setLength drops it.
TEST(StrBuffer, Trimming) {
    Text t = make(u" \t\r\n\u3000text\u3000\n\r\t \v");
    t->trimRight();
    EXPECT_EQ(str(t), u" \t\r\n\u3000text\u3000\n\r\t \v"); // vertical tab is not white space here
    t->setLength(t->length() - 1);
    t->trimRight();
    EXPECT_EQ(str(t), u" \t\r\n\u3000text");
    t->trimLeft();
    EXPECT_EQ(str(t), u"text");

    Text k = make(u"ab    ");
    // trimRightKeep(4) never trims below 4 units: "ab    " has 6 units and loses 2. With 10, above
    // the length, nothing is removed.
    k->trimRightKeep(4);
    EXPECT_EQ(str(k), u"ab  ");
    k->trimRightKeep(10);
    EXPECT_EQ(str(k), u"ab  ");
    Text c = make(u"xxaxyx");
    // Trimming returns the buffer, so calls chain. Trimming x and y from the right takes "xxaxyx"
    // to "xxa", and trimLeftChars with a set length of 1 takes that to "a".
    c->trimRightChars(u"xy")->trimLeftChars(u"x", 1);
    EXPECT_EQ(str(c), u"a");
    // A text made only of white space trims to length zero rather than stopping at some unit.
    Text all = make(u"   ");
    all->trimLeft();
    EXPECT_EQ(all->length(), 0u);
}

// trimRightCharsKeep removes units of the set from the end but never below the minimum length, and
// it returns the same buffer. A set length of -1 reads the set to its terminator. For example,
// "abxyxy" with minimum 3 loses 3 units and becomes "abx".
TEST(StrBuffer, TrimRightCharsKeepStopsAtTheMinimum) {
    struct Case {
        const char16_t* text;
        const char16_t* set;
        int32_t setLength;
        uint32_t min;
        const char16_t* want;
    };
    const Case cases[] = {
        {u"abxyxy", u"xy", -1, 3, u"abx"},    // stops at the minimum inside the run
        {u"abxyxy", u"xy", -1, 0, u"ab"},     // no minimum: the whole run goes
        {u"abxyxy", u"xy", -1, 2, u"ab"},     // the minimum lies before the run
        {u"abxyxy", u"xy", -1, 5, u"abxyx"},  // one unit above the minimum
        {u"abxyxy", u"xy", -1, 6, u"abxyxy"}, // minimum == length: nothing
        {u"abxyxy", u"xy", -1, 60, u"abxyxy"},
        {u"abyxx", u"xy", 1, 0, u"aby"},   // only the first unit of the set counts
        {u"abyxx", u"xy", 0, 0, u"abyxx"}, // an empty set trims nothing
        {u"abc", u"xy", -1, 0, u"abc"},    // nothing of the set at the end
        {u"xxxx", u"x", -1, 1, u"x"},
        {u"xxxx", u"x", -1, 0, u""},
        {u"", u"x", -1, 0, u""},
        {u"a\u3000\u3000", u"\u3000", -1, 2, u"a\u3000"},
    };
    for (const Case& k : cases) {
        Text t = make(k.text);
        // The returned pointer is compared with the held buffer to check that trimming works in
        // place.
        StrBuffer* back = t->trimRightCharsKeep(k.set, k.min, k.setLength);
        EXPECT_EQ(back, t.get());
        EXPECT_EQ(str(t), k.want) << std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text))
                                  << " min " << k.min;
    }
}

// Values worked out by hand from the rule h = ((h << 1) | old bit 30) ^ unit, 32 bits,
// the old top bit dropped; the no-case form lowers 'A'..'Z' first.
TEST(StrBuffer, HashValuesFollowTheRotatingRule) {
    // Each row checks both hashes. An empty text gives 0 for both, and the upper and lower forms
    // of the same sentence agree only in the no-case hash.
    struct Case {
        const char16_t* text;
        uint32_t hash;
        uint32_t hashNoCase;
    };
    const Case cases[] = {
        {u"", 0u, 0u},
        {u"Kinoptic", 0x3611u, 0x2611u},
        {u"kinoptic", 0x2611u, 0x2611u},
        {u"video.MKV", 0x5154u, 0x51B4u},
        // Long enough for bit 30 to come round into bit 0 many times.
        {u"The quick brown fox jumps over the lazy dog", 0xFEBC0B20u, 0xFEBD0B20u},
        {u"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", 0x11010ABDu, 0xFEBD0B20u},
        // Only ASCII letters change case; the neighbours of 'A'..'Z' stay.
        {u"@[`{", 0x3D7u, 0x3D7u},
        {u"\u00C4\u20AC\U0001D11E", 0x1E9E6u, 0x1E9E6u},
        {u"\u00E4\u00C4", 0x10Cu, 0x10Cu},
    };
    for (const Case& k : cases) {
        Text t = make(k.text);
        EXPECT_EQ(t->hash(), k.hash) << t->length();
        EXPECT_EQ(t->hashNoCase(), k.hashNoCase) << t->length();
    }
    // The same forty units of 0x7fff as the loop in ValueOrderEqualityAndHash, here pinned to a
    // fixed value.
    std::u16string sevenFff(40, u'\x7fff');
    Text many = make(sevenFff.c_str());
    EXPECT_EQ(many->hash(), 0xFFAA80AAu);
}

TEST(StrBuffer, BuildingText) {
    Text t(s::thread::take<StrBuffer>());
    // appendChars with a count of 2 takes only "ef" from "efg", so the chain builds "abcdefgh".
    t->append(u"bc")->prepend(u"a")->appendChar(u'd')->appendChars(u"efg", 2)->appendAscii("gh");
    EXPECT_EQ(str(t), u"abcdefgh");
    // The count limits the prepended text to "xy".
    t->prepend(u"xyz", 2);
    EXPECT_EQ(str(t), u"xyabcdefgh");

    Text n(s::thread::take<StrBuffer>());
    // The byte 0xE9 widens to 0xFFE9, so appendNarrow converts each byte as a signed char, not
    // through a code page.
    n->appendNarrow("A\xE9", 2);
    ASSERT_EQ(n->length(), 2u);
    EXPECT_EQ(n->charAt(1), 0xFFE9); // sign-extended

    // A buffer may be appended or prepended to itself, even when that reallocates it.
    Text self = make(u"0123456789");
    // Appending the buffer to itself doubles the length each pass, 10, 20, 40, 80, 160, 320, and
    // the storage grows along the way.
    for (int i = 0; i < 5; ++i)
        self->append(self.get());
    EXPECT_EQ(self->length(), 320u);
    EXPECT_EQ(str(self).substr(310), u"0123456789");
    Text pre = make(u"ab");
    // The source points into the buffer's own storage, which prepending has to move.
    pre->prepend(pre->data(), 2);
    EXPECT_EQ(str(pre), u"abab");
    Text assignSelf = make(u"keep");
    assignSelf->assign(assignSelf->cStr());
    EXPECT_EQ(str(assignSelf), u"keep");
    assignSelf->assign(assignSelf.get());
    EXPECT_EQ(str(assignSelf), u"keep");
    // Assigning from a pointer at unit 2 of the buffer's own text keeps "ep".
    assignSelf->assign(assignSelf->charPtrAt(2));
    EXPECT_EQ(str(assignSelf), u"ep");

    // A single unit is text; the number overloads print.
    Text u(s::thread::take<StrBuffer>());
    // append(u'x') takes the char16_t as one unit, while uint8_t 255 and int8_t -1 print as
    // numbers, so overload choice decides between text and digits.
    u->append(u'x')->append(7)->append(uint8_t{255})->append(int8_t{-1});
    EXPECT_EQ(str(u), u"x7255-1");
}

// Each row appends to "<" so the check also shows that the earlier text is kept. Floating values
// print with six decimals.
TEST(StrBuffer, NumbersAppendAndAssign) {
    struct Row {
        std::function<void(StrBuffer*)> append;
        std::u16string expected;
    } rows[] = {
        {[](StrBuffer* b) { b->append(int64_t{-1}); }, u"-1"},
        {[](StrBuffer* b) { b->append(INT64_MIN); }, u"-9223372036854775808"},
        {[](StrBuffer* b) { b->append(UINT64_MAX); }, u"-1"}, // 64-bit values print signed
        {[](StrBuffer* b) { b->append(uint32_t{4294967295u}); }, u"4294967295"},
        {[](StrBuffer* b) { b->append(uint16_t{65535}); }, u"65535"},
        {[](StrBuffer* b) { b->append(uint8_t{255}); }, u"255"},
        {[](StrBuffer* b) { b->append(int32_t{-2147483647 - 1}); }, u"-2147483648"},
        {[](StrBuffer* b) { b->append(int16_t{-32768}); }, u"-32768"},
        {[](StrBuffer* b) { b->append(static_cast<int8_t>(0xFF)); }, u"-1"},
        {[](StrBuffer* b) { b->append(1.5f); }, u"1.500000"},
        {[](StrBuffer* b) { b->append(-0.25); }, u"-0.250000"},
        {[](StrBuffer* b) { b->appendI64(42); }, u"42"},
        {[](StrBuffer* b) { b->appendU8(200); }, u"200"},
    };
    for (const auto& row : rows) {
        Text t = make(u"<");
        row.append(t.get());
        EXPECT_EQ(str(t), u"<" + row.expected);
    }

    Text t = make(u"old text");
    // assign replaces the whole text and returns the buffer, so the result goes straight into str.
    EXPECT_EQ(str(t->assign(int64_t{12345})), u"12345");
    EXPECT_EQ(str(t->assign(static_cast<int8_t>(-128))), u"-128");
    EXPECT_EQ(str(t->assign(uint16_t{7})), u"7");
    EXPECT_EQ(str(t->assign(2.0)), u"2.000000");
    EXPECT_EQ(str(t->assign(u"abc")), u"abc");
    Text other = make(u"xyz");
    EXPECT_EQ(str(t->assign(other.get())), u"xyz");

    // The widest double is written whole, not cut at 256 units.
    Text big(s::thread::take<StrBuffer>());
    // DBL_MAX has 309 integer digits, and with ".000000" that gives 316 units.
    big->append(DBL_MAX);
    EXPECT_EQ(big->length(), 316u);
    EXPECT_EQ(str(big).substr(309), u".000000");
}

// Each of four threads takes its own buffer and assigns 2000 integers. The values k * 100000 + i
// differ between threads, so text written by another thread through shared scratch storage would
// parse to a wrong value. Each thread counts only into its own slot of failures.
TEST(StrBuffer, AssignFromManyThreadsThroughTheSharedScratch) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([k, &failures] {
            StrBuffer* t = s::thread::take<StrBuffer>();
            for (int i = 0; i < 2000; ++i) {
                int32_t v = k * 100000 + i;
                t->assign(v);
                if (t->toInt() != v) ++failures[k];
            }
            t->release();
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

// Parsing skips leading white space, takes an optional sign and stops at the first non-digit. "-
// 5" gives 0 because the sign is not followed by a digit. Values outside the range saturate: toInt
// clamps 99999999999 to INT32_MAX, and toInt64 clamps 20 digits to INT64_MAX. U+0661 is not taken
// as a digit here, so "12" is the result.
TEST(StrBuffer, Parsing) {
    struct Row {
        const char16_t* text;
        int32_t asInt;
        int64_t asInt64;
    } rows[] = {
        {u"42", 42, 42},
        {u"  -17xyz", -17, -17},
        {u"\t+8", 8, 8},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"- 5", 0, 0},
        {u"99999999999", INT32_MAX, 99999999999LL},
        {u"-99999999999", INT32_MIN, -99999999999LL},
        {u"99999999999999999999", INT32_MAX, INT64_MAX},
        {u"12\u0661", 12, 12},
    };
    for (const auto& row : rows) {
        Text t = make(row.text);
        EXPECT_EQ(t->toInt(), row.asInt) << str(t).size();
        EXPECT_EQ(t->toInt64(), row.asInt64) << str(t).size();
    }
    // The exponent is honoured and trailing text is ignored, so " 2.5e1x" gives 25.
    EXPECT_FLOAT_EQ(make(u" 2.5e1x")->toFloat(), 25.0f);
    EXPECT_FLOAT_EQ(make(u"-0.125")->toFloat(), -0.125f);
    EXPECT_FLOAT_EQ(make(u"nope")->toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(make(u"1.5\u00e9")->toFloat(), 1.5f);
}

// As the rows show, isInteger allows a leading '-' followed only by digits and at least one of
// them. isHex takes digits and a-f in either case, with no sign. A trailing space fails both.
TEST(StrBuffer, IntegerAndHexChecks) {
    struct Row {
        const char16_t* text;
        bool integer;
        bool hex;
    } rows[] = {
        {u"-", false, false},  {u"-5", true, false},   {u"123", true, true}, {u"0aF9", false, true},
        {u"5-", false, false}, {u"12 ", false, false}, {u"g", false, false},
    };
    for (const auto& row : rows) {
        Text t = make(row.text);
        EXPECT_EQ(t->isInteger(), row.integer) << str(t).size();
        EXPECT_EQ(t->isHex(), row.hex) << str(t).size();
    }
}

// appendHex writes each element as lowercase hex with as many digits as its size: 2 per byte, 4
// per uint16, 8 per 32-bit value (so -1 gives ffffffff) and 16 per uint64.
TEST(StrBuffer, HexAppendsAndBytes) {
    Text t(s::thread::take<StrBuffer>());
    const uint8_t b[] = {0x0A, 0xFF};
    const uint16_t w[] = {0xBEEF};
    const uint32_t d[] = {1, 0xDEADBEEF};
    const int32_t neg[] = {-1};
    const uint64_t q[] = {0x0123456789ABCDEFull};
    const double pair[] = {1.0}; // 0x3FF0000000000000: low word first
    t->appendHex(b, 2)->appendHex(w, 1)->appendHex(d, 2)->appendHex(neg, 1)->appendHex(q, 1)->appendHex(pair,
                                                                                                        1);
    EXPECT_EQ(str(t), u"0aff"
                      u"beef"
                      u"00000001deadbeef"
                      u"ffffffff"
                      u"0123456789abcdef"
                      u"000000003ff00000");

    Text h = make(u"0aF");
    // "0aF" has an odd count of digits, and only the complete pair "0a" becomes a byte.
    Bytes bytes(h->hexToBytes());
    EXPECT_EQ(bytesOf(bytes.get()), (std::vector<uint8_t>{0x0A}));
    Text h2 = make(u"FF10");
    h2->hexToBytes(bytes.get(), true);
    EXPECT_EQ(bytesOf(bytes.get()), (std::vector<uint8_t>{0x0A, 0xFF, 0x10}));
    h2->hexToBytes(bytes.get(), false);
    EXPECT_EQ(bytesOf(bytes.get()), (std::vector<uint8_t>{0xFF, 0x10}));
    EXPECT_EQ(h2->hexDigitAt(0), 15u);
    Text bad = make(u"zz");
    // A unit that is not a hex digit reads as 0.
    EXPECT_EQ(bad->hexDigitAt(0), 0u);
}

// Replacement scans left to right and does not overlap matches. "aaa" with "aa" replaced by "b"
// gives "ba", and "aaaa" with "aa" replaced by "a" gives "aa".
TEST(StrBuffer, Replace) {
    struct Row {
        const char16_t* text;
        const char16_t* what;
        const char16_t* with;
        const char16_t* expected;
        bool noCase;
    } rows[] = {
        {u"abcab", u"ab", u"x", u"xcx", false},
        {u"aXa", u"a", u"bb", u"bbXbb", false},
        {u"aaa", u"aa", u"b", u"ba", false},
        {u"abcAb", u"AB", u"x", u"xcx", true},
        {u"abab", u"ab", u"cd", u"cdcd", false},
        {u"aaaa", u"aa", u"a", u"aa", false},
        {u"xyz", u"q", u"long", u"xyz", false},
        {u"ab", u"abc", u"", u"ab", false},
        {u"a-b-c", u"-", u"", u"abc", false},
        {u"aa", u"a", u"aa", u"aaaa", false}, // replacement text is not searched again
        {u"abc", u"", u"x", u"abc", false},   // an empty pattern replaces nothing
        {u"HeLLo", u"l", u"LL", u"HeLLLLo", true},
    };
    for (const auto& row : rows) {
        Text t = make(row.text);
        if (row.noCase)
            t->replaceNoCase(row.what, row.with);
        else
            t->replace(row.what, row.with);
        EXPECT_EQ(str(t), row.expected) << "in " << str(make(row.text)).size();
    }
    // The no-case replacement changes the length as well as the text: 5 units become 3.
    Text t = make(u"abcAb");
    t->replaceNoCase(u"AB", u"x");
    EXPECT_EQ(t->length(), 3u);
}

// Only ASCII letters change case, so É and Ö stay as they are in both directions. capitalize
// lowers the rest and raises the first unit only when it is an ASCII letter.
TEST(StrBuffer, CaseMapping) {
    Text t = make(u"hÉllo WÖRLD");
    t->toUpperCase();
    EXPECT_EQ(str(t), u"HÉLLO WÖRLD");
    t->toLowerCase();
    EXPECT_EQ(str(t), u"héllo wörld");
    t->capitalize();
    EXPECT_EQ(str(t), u"Héllo wörld");
    Text e = make(u"éCOLE");
    e->capitalize(); // only an ASCII first letter is raised
    EXPECT_EQ(str(e), u"école");
    // The unit at 1 is é, which charAtUpper leaves unchanged, while the l at 2 rises to L.
    EXPECT_EQ(t->charAtUpper(1), u'é');
    EXPECT_EQ(t->charAtLower(0), u'h');
    EXPECT_EQ(t->charAtUpper(2), u'L');
    Text r = make(u"abcde");
    EXPECT_EQ(r->reverse(), 2u);
    EXPECT_EQ(str(r), u"edcba");
}

// substring(begin, end) excludes end, so 4 to 7 gives "sub". A start at the length, 16, gives an
// empty text. Each call returns a new buffer, which is held so it goes back to the pool.
TEST(StrBuffer, RangesAndBeforeLast) {
    Text t = make(u"dir/sub/file.txt");
    Text sub(t->substring(4, 7));
    EXPECT_EQ(str(sub), u"sub");
    Text tail(t->substring(8));
    EXPECT_EQ(str(tail), u"file.txt");
    Text none(t->substring(16, 100));
    EXPECT_EQ(none->length(), 0u);
    Text dir(t->beforeLastChar(u'/'));
    EXPECT_EQ(str(dir), u"dir/sub");
    // The bound 7 excludes the '/' at 7, so the search finds the one at 3 and returns "dir".
    Text dir2(t->beforeLastChar(u'/', 7));
    EXPECT_EQ(str(dir2), u"dir");
    // With no match, the result is an empty buffer rather than null, which is why length can be
    // called on it.
    Text missing(t->beforeLastChar(u'\\'));
    EXPECT_EQ(missing->length(), 0u);
    // With two set units, the last '.' (at 12) comes after the last '/' (at 7), so the text before
    // it is "dir/sub/file".
    Text any(t->beforeLastAny(u"./", 2));
    EXPECT_EQ(str(any), u"dir/sub/file");
    Text anyNoCase(t->beforeLastAnyNoCase(u"S", 1));
    EXPECT_EQ(str(anyNoCase), u"dir/");
    Text text(t->beforeLast(u"/s"));
    EXPECT_EQ(str(text), u"dir");
    Text textNoCase(t->beforeLastNoCase(u".TXT"));
    EXPECT_EQ(str(textNoCase), u"dir/sub/file");
    Text charNoCase(t->beforeLastCharNoCase(u'F'));
    EXPECT_EQ(str(charNoCase), u"dir/sub/");
    Text copy(t->clone());
    EXPECT_TRUE(copy->equals(t.get()));
    EXPECT_NE(copy.get(), t.get());
    // keepRange cuts in place with the same exclusive end as substring. A range past the length, 5
    // to 9 on "ub", leaves the text empty.
    t->keepRange(4, 7);
    EXPECT_EQ(str(t), u"sub");
    t->keepRange(1);
    EXPECT_EQ(str(t), u"ub");
    t->keepRange(5, 9);
    EXPECT_EQ(t->length(), 0u);
}

// Separators never make empty pieces: ",a,,b," gives only "a" and "b", and a text of only commas
// gives none.
TEST(StrBuffer, Split) {
    struct Row {
        const char16_t* text;
        std::vector<std::u16string> pieces;
    } rows[] = {
        {u",a,,b,", {u"a", u"b"}}, {u"a", {u"a"}}, {u"", {}}, {u",,,", {}}, {u"one,two", {u"one", u"two"}},
    };
    for (const auto& row : rows) {
        Text t = make(row.text);
        List pieces(t->split(u','));
        EXPECT_EQ(items(pieces.get()), row.pieces);
    }
}

// In the first row, punctuation such as ',' ends a word while '%' and '+' stay in it, and later
// repeats of "the" and "cat" differing only in case do not appear. With dropStopWord set, the last
// word is dropped in the rows shown ("THE", the second "of", the second "and"), but only when it
// reaches the end of the text.
TEST(StrBuffer, SplitWords) {
    struct Row {
        const char16_t* text;
        bool dropStopWord;
        std::vector<std::u16string> words;
    } rows[] = {
        {u"The cat, the CAT and 50% +1", false, {u"The", u"cat", u"and", u"50%", u"+1"}},
        {u"lord of the rings of", true, {u"lord", u"of", u"the", u"rings"}},
        {u"war and peace and", true, {u"war", u"and", u"peace"}},
        {u"peace and war THE", true, {u"peace", u"and", u"war"}},
        {u"peace and war THE", false, {u"peace", u"and", u"war", u"THE"}},
        {u"end of the.", true, {u"end", u"of", u"the"}}, // only a word that reaches the end is dropped
        {u"東京\u3001大阪\u3002", false, {u"東京", u"大阪"}},
        {u"a\u00e9b", false, {u"a", u"b"}}, // units below 0x100 that are not letters separate
        {u"", false, {}},
    };
    for (const auto& row : rows) {
        Text t = make(row.text);
        List words(t->splitWords(row.dropStopWord));
        EXPECT_EQ(items(words.get()), row.words);
    }
}

TEST(StrBuffer, Utf8Conversions) {
    Text t = make(u"\u00e9");
    Bytes plain(t->toUtf8());
    EXPECT_EQ(bytesOf(plain.get()), (std::vector<uint8_t>{0xC3, 0xA9, 0x00}));
    Bytes raw(t->toUtf8Raw());
    EXPECT_EQ(bytesOf(raw.get()), (std::vector<uint8_t>{0xC3, 0xA9}));
    ASSERT_GE(raw->capacity(), 3u);
    EXPECT_EQ(raw->data()[2], 0);

    // Appending keeps what the array held.
    Text more = make(u"A\u20ac");
    // With the flag true, the new bytes follow the two already in the array: A is 0x41, and the
    // euro sign takes three bytes.
    more->toUtf8Raw(raw.get(), true);
    EXPECT_EQ(bytesOf(raw.get()), (std::vector<uint8_t>{0xC3, 0xA9, 0x41, 0xE2, 0x82, 0xAC}));

    Text empty(s::thread::take<StrBuffer>());
    Bytes zero(empty->toUtf8());
    EXPECT_EQ(bytesOf(zero.get()), (std::vector<uint8_t>{0}));

    Text back(s::thread::take<StrBuffer>());
    // fromUtf8 with true appends. A four-byte sequence decodes to a surrogate pair, a byte limit
    // of 2 reads only "ab", and the invalid byte 0xFF becomes U+FFFD.
    back->fromUtf8("h\xC3\xA9llo");
    EXPECT_EQ(str(back), u"h\u00e9llo");
    back->fromUtf8(" w\xC3\xB6rld\xF0\x9F\x98\x80", true);
    EXPECT_EQ(str(back), u"h\u00e9llo w\u00f6rld\U0001F600");
    back->fromUtf8("abc", false, 2);
    EXPECT_EQ(str(back), u"ab");
    back->fromUtf8("\xFF", false);
    EXPECT_EQ(str(back), u"\uFFFD");

    Text oem = make(u"x\u00e9");
    // The OEM bytes are read back as a terminated narrow string. The raw form's count is one less
    // because it leaves out the terminator.
    Bytes o(oem->toOem());
    Text fromOem(s::thread::take<StrBuffer>());
    fromOem->fromOem(reinterpret_cast<const char*>(o->data()));
    EXPECT_EQ(str(fromOem), u"x\u00e9");
    Bytes oRaw(oem->toOemRaw());
    EXPECT_EQ(oRaw->count() + 1, o->count());
}

// digest returns the number of digest bytes written: 16 for the whole digest, or the first 4 when
// the output is shorter.
TEST(StrBuffer, Digest) {
    Text t = make(u"abc");
    uint8_t md5[16];
    ASSERT_EQ(t->digest(nullptr, md5, sizeof md5), 16u);
    // The digest covers the UTF-16 storage bytes: 61 00 62 00 63 00.
    s::digest::md5::Md5* direct = s::thread::take<s::digest::md5::Md5>();
    const uint8_t storage[] = {0x61, 0, 0x62, 0, 0x63, 0};
    direct->update(storage, sizeof storage);
    direct->finish();
    uint8_t expected[16];
    direct->result(expected, sizeof expected);
    direct->release();
    EXPECT_EQ(std::memcmp(md5, expected, 16), 0);
    uint8_t head[4];
    EXPECT_EQ(t->digest(nullptr, head, 4), 4u);
    EXPECT_EQ(std::memcmp(head, expected, 4), 0);
}

// Well-known digests, each compared as lowercase hex built with appendHex against the expected
// text appended with appendAscii.
TEST(Md5, KnownDigests) {
    struct Row {
        std::string message;
        const char* hex;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& row : rows) {
        // Fed in uneven pieces to cross the block edges.
        s::digest::md5::Md5* m = s::thread::take<s::digest::md5::Md5>();
        size_t at = 0;
        // Pieces grow by 7 (1, 8, 15, 22, ...), so the cuts land at many offsets within 64-byte
        // blocks, and the last piece is shortened to what remains.
        for (size_t piece = 1; at < row.message.size(); piece += 7) {
            size_t n = std::min(piece, row.message.size() - at);
            m->update(row.message.data() + at, static_cast<uint32_t>(n));
            at += n;
        }
        m->finish();
        uint8_t out[16];
        m->result(out, 16);
        m->release();
        Text hex(s::thread::take<StrBuffer>());
        hex->appendHex(out, 16);
        Text want(s::thread::take<StrBuffer>());
        want->appendAscii(row.hex);
        EXPECT_TRUE(hex->equals(want.get())) << row.message;
    }
}

// Positions count bytes, two per unit, so "abcd" is 8 bytes. Reading 3 bytes gives "a", a zero
// byte and "b". A read of 100 then gets only the 5 bytes left. At the end a read returns false
// with 0, while a zero-length read still returns true.
TEST(StrBuffer, StreamViews) {
    Text t = make(u"abcd");
    uint8_t buf[16];
    uint32_t got = 99;
    EXPECT_TRUE(t->read(buf, 3, &got));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::memcmp(buf, "a\0b", 3), 0);
    EXPECT_TRUE(t->read(buf, 100, &got));
    EXPECT_EQ(got, 5u);
    EXPECT_FALSE(t->read(buf, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(t->read(buf, 0, &got));
    EXPECT_EQ(got, 0u);
    // From 8, seekFromEnd(2) gives 6, skipBack(2) gives 4, and skip(1) gives 5, an odd byte inside
    // the unit 'c'.
    EXPECT_EQ(t->seekToEnd(), 8);
    EXPECT_EQ(t->seekFromEnd(2), 6);
    EXPECT_EQ(t->skipBack(2), 4);
    EXPECT_EQ(t->skip(1), 5);
    EXPECT_EQ(t->rewind(), 0);

    // Writing overwrites at the position and extends the text.
    t->seek(6);
    const char16_t xy[] = u"XY";
    EXPECT_TRUE(t->write(xy, 4, &got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(str(t), u"abcXY");
    EXPECT_EQ(t->getPosition(), 10);
    // A gap left by a seek past the end reads as zero units.
    t->seek(14);
    t->write(xy, 2, &got);
    EXPECT_EQ(str(t), std::u16string(u"abcXY\0\0X", 8));
    // close resets the position to 0 but keeps the text, since seekToEnd then reaches 16 bytes,
    // which is 8 units.
    t->close();
    EXPECT_EQ(t->getPosition(), 0);
    // Through the interface the shared position is unambiguous.
    s::io::IOutputStream* out = t.get();
    out->seekToEnd();
    IStr* asText = t.get();
    EXPECT_EQ(asText->getPosition(), 16);
}

// next returns a pointer to the unit, and previousUnit and nextUnit return the unit itself. Every
// iterator comes from the pool and is released after use.
TEST(StrBuffer, Iterators) {
    Text t = make(u"abc");
    std::u16string forward;
    Iterator* it = t->iterator();
    while (it->hasNext())
        forward += *static_cast<char16_t*>(it->next());
    it->release();
    EXPECT_EQ(forward, u"abc");

    std::u16string backward;
    it = t->reverseIterator();
    while (it->hasPrevious())
        backward += it->previousUnit();
    it->release();
    EXPECT_EQ(backward, u"cba");

    // Started at 1, the iterator reports index 0 and then yields 'b'. The reverse one started at 1
    // reports 2 and also yields 'b'.
    it = t->iteratorAt(1);
    EXPECT_EQ(it->index(), 0);
    EXPECT_EQ(it->nextUnit(), u'b');
    it->release();
    it = t->iteratorAt(-1); // at the end: nothing further
    EXPECT_FALSE(it->hasNext());
    it->release();
    it = t->reverseIteratorAt(-1); // at the start: nothing before
    EXPECT_FALSE(it->hasPrevious());
    it->release();
    it = t->reverseIteratorAt(1);
    EXPECT_EQ(it->index(), 2);
    EXPECT_EQ(it->previousUnit(), u'b');
    it->release();
    it = t->iterator();
    // From the start, skipping 2 stops before 'c'. Reading 'c' moves past it, and skipping back 2
    // leaves 'a' as the previous unit.
    it->skipForward(2);
    EXPECT_EQ(it->nextUnit(), u'c');
    it->skipBackward(2);
    EXPECT_EQ(it->previousUnit(), u'a');
    it->release();

    Text empty(s::thread::take<StrBuffer>());
    it = empty->iterator();
    EXPECT_FALSE(it->hasNext());
    it->release();
}

// newStrPath joins with a backslash, and newStrLinkPath also adds ".lnk". compareTextNoCase takes
// plain IObject pointers and ranks "x" before "Y".
TEST(StrBufferHelpers, NewTexts) {
    Text a(s::str::strbuffer::newStrConcat(u"ab", u"cd"));
    EXPECT_EQ(str(a), u"abcd");
    Text p(s::str::strbuffer::newStrPath(u"Software", u"Kinoptic"));
    EXPECT_EQ(str(p), u"Software\\Kinoptic");
    Text l(s::str::strbuffer::newStrLinkPath(u"dir", u"name"));
    EXPECT_EQ(str(l), u"dir\\name.lnk");
    Text x = make(u"x");
    Text y = make(u"Y");
    Text c(s::str::strbuffer::newStrConcat(x.get(), y.get()));
    EXPECT_EQ(str(c), u"xY");
    EXPECT_EQ(s::str::strbuffer::compareTextNoCase(static_cast<s::base::IObject*>(x.get()),
                                                   static_cast<s::base::IObject*>(y.get())),
              -1);
}

// Moves of the shared position stop at the start and at the end of the longest text, however
// far they are asked to go; a write after such a move reserves only what it writes.
TEST(StrBuffer, PositionsStayWithinTheLongestText) {
    // The last byte position is kMaxLength units of two bytes each.
    constexpr int64_t kLast = int64_t{StrBuffer::kMaxLength} * 2;
    // Each case starts at byte 4 of "abcd". Backward moves stop at 0, forward ones at kLast, and a
    // negative amount moves the other way. For example, skipBack(-2) gives 6, and seekFromEnd(-5)
    // stays at the text's end, 8.
    struct Case {
        const char* what;
        std::function<int64_t(StrBuffer*)> move;
        int64_t expected;
    } cases[] = {
        {"back past the start", [](StrBuffer* t) { return t->skipBack(10); }, 0},
        {"back by the most", [](StrBuffer* t) { return t->skipBack(INT64_MAX); }, 0},
        {"a negative skip", [](StrBuffer* t) { return t->skip(-10); }, 0},
        {"a negative skip back", [](StrBuffer* t) { return t->skipBack(-2); }, 6},
        {"the smallest skip", [](StrBuffer* t) { return t->skip(INT64_MIN); }, 0},
        {"a negative seek", [](StrBuffer* t) { return t->seek(-1); }, 0},
        {"a seek past 32 bits", [](StrBuffer* t) { return t->seek(int64_t{1} << 40); }, kLast},
        {"forward by the most", [](StrBuffer* t) { return t->skip(INT64_MAX); }, kLast},
        {"from the end past the start", [](StrBuffer* t) { return t->seekFromEnd(100); }, 0},
        {"from the end backwards", [](StrBuffer* t) { return t->seekFromEnd(-5); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text t = make(u"abcd");
        t->seek(4);
        EXPECT_EQ(c.move(t.get()), c.expected);
        EXPECT_EQ(t->getPosition(), c.expected);
    }
    Text t = make(u"abcd");
    // After skipBack clamps the position to 0, the 2-byte write replaces 'a'. The small capacity
    // shows that the clamped move reserved nothing.
    t->seek(2);
    t->skipBack(10);
    uint32_t got = 0;
    EXPECT_TRUE(t->write(u"Z", 2, &got));
    EXPECT_EQ(str(t), u"Zbcd");
    EXPECT_LT(t->capacity(), 1000u);
}

// Requests whose sizes pass the longest text fail and change nothing, where a 32-bit product
// or sum would have wrapped to a small size and the copy then run past the storage.
TEST(StrBuffer, RequestsBeyondTheLongestTextChangeNothing) {
    // One-element arrays are enough because each failing request must be rejected before any
    // element is read.
    const uint64_t wide[1] = {0x1234};
    const uint8_t narrow[1] = {0x12};
    const char16_t units[2] = {u'q', 0};
    // Each request answers what the operation reported: the appends report nothing, the
    // write answers false.
    struct Case {
        const char* what;
        std::function<bool(StrBuffer*)> request;
        bool answer;
    } cases[] = {
        {"16 units for each of 2^29 items: 2^33 units",
         [&](StrBuffer* t) { return t->appendHex(wide, 0x20000000u) == t; }, true},
        {"2 units for each of 2^31 bytes: 2^32 units",
         [&](StrBuffer* t) { return t->appendHex(narrow, 0x80000000u) == t; }, true},
        {"units past the longest text", [&](StrBuffer* t) { return t->appendChars(units, INT32_MAX) == t; },
         true},
        {"units put in front past the longest text",
         [&](StrBuffer* t) { return t->prepend(units, INT32_MAX) == t; }, true},
        {"a write that ends past the longest text",
         [&](StrBuffer* t) {
             // Two bytes before the last byte position, a 100-byte write cannot fit. It answers
             // false and sets the byte count to 0.
             t->seek(int64_t{StrBuffer::kMaxLength} * 2 - 2);
             uint32_t got = 7;
             bool ok = t->write(units, 100, &got);
             EXPECT_EQ(got, 0u);
             return ok;
         },
         false},
    };
    // Each request runs on a fresh "abc", and the text and capacity must match afterwards, so a
    // rejected request allocates nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text t = make(u"abc");
        const uint32_t capacity = t->capacity();
        EXPECT_EQ(c.request(t.get()), c.answer);
        EXPECT_EQ(str(t), u"abc");
        EXPECT_EQ(t->capacity(), capacity);
    }
}

// Every operation that changes a text leaves it terminated, so that reading it (cStr, which
// other threads may do at the same time) never has to write.
TEST(StrBuffer, EveryChangeKeepsTheTerminator) {
    // Each case starts from 32 units of 'x', so stale units lie past the new length. The check at
    // data()[length()] proves that the change itself stored the terminator.
    struct Case {
        const char* what;
        std::function<void(StrBuffer*)> change;
        std::u16string expected;
    } cases[] = {
        {"append after clear",
         [](StrBuffer* t) {
             t->clear();
             t->append(u"ab");
         },
         u"ab"},
        {"one unit after clear",
         [](StrBuffer* t) {
             t->clear();
             t->appendChar(u'a');
         },
         u"a"},
        {"put in front after clear",
         [](StrBuffer* t) {
             t->clear();
             t->prepend(u"ab");
         },
         u"ab"},
        {"narrow text after clear",
         [](StrBuffer* t) {
             t->clear();
             t->appendAscii("ab");
         },
         u"ab"},
        {"keep a range", [](StrBuffer* t) { t->keepRange(1, 3); }, u"xx"},
        {"trim the right", [](StrBuffer* t) { t->assign(u"ab  ")->trimRight(); }, u"ab"},
        {"replace with less", [](StrBuffer* t) { t->assign(u"aXXb")->replace(u"XX", u""); }, u"ab"},
        {"shorter length", [](StrBuffer* t) { t->setLength(3); }, u"xxx"},
        {"decode UTF-8", [](StrBuffer* t) { t->fromUtf8("ab"); }, u"ab"},
        {"assign a number", [](StrBuffer* t) { t->assign(int32_t{7}); }, u"7"},
        {"write at the start",
         [](StrBuffer* t) {
             t->clear();
             uint32_t got = 0;
             t->write(u"ab", 4, &got);
         },
         u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text t = make(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        c.change(t.get());
        ASSERT_EQ(str(t), c.expected);
        EXPECT_EQ(t->data()[t->length()], u'\0');
        // cStr is called through a const reference, which selects the const form that only reads.
        const StrBuffer& shared = *t;
        EXPECT_EQ(std::u16string(shared.cStr()), c.expected);
    }
}
