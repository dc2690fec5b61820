/*
 * Tests StrArray, a pooled list of pooled StrBuffer texts. Its elementDisposer is the StrBuffer
 * class pool, so releasing the list returns every text to that pool. containsNoCase takes a raw
 * text or a StrBuffer and reports the index of the first match, leaving the index untouched on a
 * miss. sortNoCase orders case-insensitively and keeps ties in input order.
 */
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;

namespace {

std::vector<std::u16string> items(const StrArray* a) {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < a->count(); ++i)
        out.emplace_back(a->at(i)->cStr());
    return out;
}

// Returns a list the caller must release; each text is appended through addText.
StrArray* listOf(std::initializer_list<const char16_t*> texts) {
    StrArray* a = s::thread::take<StrArray>();
    for (const char16_t* t : texts)
        s::str::strarray::addText(a, t);
    return a;
}

} // namespace

TEST(StrArray, OwnsItsTextsAndGivesThemBackToThePool) {
    StrArray* a = listOf({u"one", u"two"});
    EXPECT_EQ(std::u16string(a->getClassName()), u"s_str_strarray_StrArray");
    StrBuffer* second = a->at(1);
    a->release();
    // Released lists hand their texts back: the last one given back comes out first.
    StrBuffer* next = s::thread::take<StrBuffer>();
    // The texts go back in index order, so the one at index 1 is on top of the StrBuffer pool;
    // this holds only if no other code touches that pool in between.
    EXPECT_EQ(next, second);
    EXPECT_EQ(next->length(), 0u);
    next->release();

    // A list taken again is empty and still owns what it is given.
    StrArray* b = s::thread::take<StrArray>();
    EXPECT_EQ(b->count(), 0u);
    EXPECT_EQ(b->array.elementDisposer, &s::thread::poolOf<StrBuffer>());
    b->release();
}

TEST(StrArray, ContainsNoCase) {
    StrArray* a = listOf({u"Alpha", u"beta", u"BETA"});
    uint32_t at = 99;
    // Both "beta" and "BETA" match, and the first one, index 1, is reported.
    EXPECT_TRUE(s::str::strarray::containsNoCase(a, u"BETA", &at));
    EXPECT_EQ(at, 1u);
    StrBuffer* probe = s::str::strbuffer::newStr(u"alpha");
    EXPECT_TRUE(s::str::strarray::containsNoCase(a, probe, &at));
    EXPECT_EQ(at, 0u);
    probe->assign(u"alph");
    at = 99;
    EXPECT_FALSE(s::str::strarray::containsNoCase(a, probe, &at));
    // On a miss the out index keeps its old value; a null out pointer is also accepted.
    EXPECT_EQ(at, 99u);
    probe->release();
    EXPECT_FALSE(s::str::strarray::containsNoCase(a, u"gamma", nullptr));
    a->release();
}

TEST(StrArray, SortNoCaseIsStable) {
    StrArray* a = listOf({u"delta", u"Bravo", u"alpha", u"bravo", u"Charlie", u"BRAVO", u"echo", u"ALPHA"});
    // Remember which object each tie was, to see that ties keep their order.
    StrBuffer* firstBravo = a->at(1);
    StrBuffer* secondBravo = a->at(3);
    s::str::strarray::sortNoCase(a);
    EXPECT_EQ(items(a), (std::vector<std::u16string>{u"alpha", u"ALPHA", u"Bravo", u"bravo", u"BRAVO",
                                                     u"Charlie", u"delta", u"echo"}));
    EXPECT_EQ(a->at(2), firstBravo);
    EXPECT_EQ(a->at(3), secondBravo);
    a->release();

    // A hundred texts with many ties (the same letter in either case): every tie keeps
    // its input order.
    StrArray* many = s::thread::take<StrArray>();
    std::map<StrBuffer*, int> inputIndex;
    for (int i = 0; i < 100; ++i) {
        StrBuffer* t = s::thread::take<StrBuffer>();
        // Odd positions are upper case and (i × 7) % 5 picks one of five letters; for example, i =
        // 3 gives 'B' and i = 4 gives 'd'.
        t->appendChar(static_cast<char16_t>((i % 2 ? u'A' : u'a') + (i * 7) % 5));
        // Keyed by object, so after sorting each text's input position can still be looked up.
        inputIndex[t] = i;
        many->add(t);
    }
    s::str::strarray::sortNoCase(many);
    for (uint32_t i = 1; i < many->count(); ++i) {
        StrBuffer* prev = many->at(i - 1);
        StrBuffer* cur = many->at(i);
        // Compares the case-folded first letter, so neighbours such as 'a' and 'A' count as a tie
        // and must keep their input order.
        ASSERT_LE(prev->charAtLower(0), cur->charAtLower(0));
        if (prev->charAtLower(0) == cur->charAtLower(0)) {
            EXPECT_LT(inputIndex[prev], inputIndex[cur]);
        }
    }
    many->release();
}
