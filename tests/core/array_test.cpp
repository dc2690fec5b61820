/*
 * Tests the pooled typed arrays (pointer, signed and unsigned 8-bit and 32-bit elements) and the
 * free functions that work on them. Each array comes from its pool through take and goes back
 * through release; Taken pairs the two so a failed expectation still returns the array. The tests
 * trace the growth policy, insertion, removal and copying, ordering by count and then by element,
 * iterators, the byte-stream and collection-stream views, text and hex forms, digests, and a
 * disposer that hands elements back to their own pool. Counts that would overflow 32 bits are
 * checked to leave the array unchanged.
 */
#include "core/col/CollectionInputStream.h"
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/ArrayS08.h"
#include "core/col/_array/ArrayS32.h"
#include "core/col/_array/ArrayU08.h"
#include "core/col/_array/ArrayU32.h"
#include "core/col/_array/Iterator.h"
#include "core/col/_array/functions.h"
#include "core/comp/CompP.h"
#include "core/comp/CompS32.h"
#include "core/digest/IDigester.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace s::col::_array;
using s::str::strbuffer::StrBuffer;
using s::thread::take;

namespace {

// Pooled arrays released at the end of a test.
template <class A>
struct Taken {
    // The instance is taken from its pool when a Taken is built, and the destructor releases it
    // back, so each Taken owns exactly one array for its lifetime.
    A* a = take<A>();
    ~Taken() { a->release(); }
    A* operator->() { return a; }
};

// Elements go in one add at a time, so the capacity follows the single-append growth steps: the
// first add already reserves 100 elements.
template <class A>
Taken<A> arrayOf(std::initializer_list<typename A::Value> values) {
    Taken<A> t;
    for (auto v : values) t->add(v);
    return t;
}

template <class A>
std::vector<typename A::Value> valuesOf(A* a) {
    // Copies exactly count elements starting at data(), so unused capacity never shows up in the
    // comparisons.
    return std::vector<typename A::Value>(a->data(), a->data() + a->count());
}

// An empty buffer's data() is replaced by an empty literal when it is null, because std::u16string
// cannot be built from a null pointer.
std::u16string text(StrBuffer* b) { return std::u16string(b->data() ? b->data() : u"", b->length()); }

} // namespace

// Class names are the namespace path joined with underscores; elementSize is the width of one
// element in bytes, the pointer width for ArrayP.
TEST(Array, ClassNamesAndElementSizes) {
    EXPECT_EQ(std::u16string(Taken<ArrayP>()->getClassName()), u"s_col__array_ArrayP");
    EXPECT_EQ(std::u16string(Taken<ArrayU08>()->getClassName()), u"s_col__array_ArrayU08");
    EXPECT_EQ(std::u16string(Taken<ArrayS08>()->getClassName()), u"s_col__array_ArrayS08");
    EXPECT_EQ(std::u16string(Taken<ArrayS32>()->getClassName()), u"s_col__array_ArrayS32");
    EXPECT_EQ(std::u16string(Taken<ArrayU32>()->getClassName()), u"s_col__array_ArrayU32");
    EXPECT_EQ(std::u16string(Taken<ArrayU32>()->getTypeName()), u"s_col__array_ArrayU32");
    EXPECT_EQ(Taken<ArrayP>()->elementSize(), sizeof(void*));
    EXPECT_EQ(Taken<ArrayU08>()->elementSize(), 1u);
    EXPECT_EQ(Taken<ArrayS32>()->elementSize(), 4u);
}

// Worked steps taken from the table: anything below 100 goes to 100; 100 triples to 300 and
// 9,999,999 to 29,999,997; 10,000,000 doubles and so does 49,999,999; 50,000,000 grows by half to
// 75,000,000; and 100,000,000 grows by a fifth to 120,000,000.
TEST(Array, GrowthSteps) {
    struct Case {
        uint32_t from, to;
    } cases[] = {{0, 100},         {99, 100},         {100, 300},        {9999999, 29999997},
                 {10000000, 20000000}, {49999999, 99999998}, {50000000, 75000000}, {100000000, 120000000}};
    for (auto c : cases) EXPECT_EQ(ArrayBase::growStep(c.from), c.to) << c.from;
}

// A new array has no storage at all (null items); the first add reserves growStep(0) = 100, and
// the 101st add reserves growStep(100) = 300.
TEST(Array, SingleAppendsGrowByOneStep) {
    Taken<ArrayS32> a;
    EXPECT_EQ(a->count(), 0u);
    EXPECT_EQ(a->items(), nullptr);
    a->add(1);
    EXPECT_EQ(a->capacity(), 100u);
    for (int i = 2; i <= 100; ++i) a->add(i);
    EXPECT_EQ(a->capacity(), 100u);
    a->add(101);
    EXPECT_EQ(a->capacity(), 300u);
    EXPECT_EQ(a->get(100), 101);
    // Several at once: steps up to the needed size, one reallocation.
    Taken<ArrayU08> b;
    std::vector<uint8_t> bytes(301, 7);
    // Traced with the steps: 0 goes to 100, then 300, then 900; 300 is still short of 301, so the
    // capacity lands on 900.
    b->append(bytes.data(), 301);
    EXPECT_EQ(b->capacity(), 900u);
    EXPECT_EQ(b->count(), 301u);
}

// Unlike add and append, setCount and setRange reserve exactly the size they need: setCount(5)
// leaves capacity 5, not 100.
TEST(Array, SetCountAndSetRangeGrowExactly) {
    Taken<ArrayS32> a;
    a->setCount(5);
    EXPECT_EQ(a->capacity(), 5u);
    EXPECT_EQ(a->count(), 5u);
    int32_t src[] = {7, 8, 9};
    // The arguments are source, element count, source start and destination index; the range ends
    // at 6 + 2 = 8, past the count of 5, so both count and capacity become exactly 8.
    a->setRange(src, 2, 1, 6);  // elements 8, 9 at 6 and 7
    EXPECT_EQ(a->capacity(), 8u);
    EXPECT_EQ(a->count(), 8u);
    EXPECT_EQ(a->get(6), 8);
    EXPECT_EQ(a->get(7), 9);
    // A range that ends inside the current count only overwrites; here source element 0 (7) lands
    // at index 0.
    a->setRange(src, 1, 0, 0);  // inside: count unchanged
    EXPECT_EQ(a->count(), 8u);
    EXPECT_EQ(a->get(0), 7);
    a->setRange(src, 0, 0, 100);  // nothing for n = 0
    EXPECT_EQ(a->capacity(), 8u);
}

TEST(Array, InsertAtEndsAndInside) {
    // Traced: {1,2,3}; inserting x[0] at 3 gives {1,2,3,10}; inserting one element from source
    // start 1 at index 0 gives {20,1,2,3,10}; inserting both of x at 2 gives the result below.
    auto a = arrayOf<ArrayS32>({1, 2, 3});
    int32_t x[] = {10, 20};
    a->insert(3, x, 1);  // at count: append
    a->insert(0, x, 1, 1);  // at 0: prepend 20
    a->insert(2, x, 2);
    EXPECT_EQ(valuesOf(a.a), (std::vector<int32_t>{20, 1, 10, 20, 2, 3, 10}));
    a->prepend(x, 2);
    EXPECT_EQ(valuesOf(a.a), (std::vector<int32_t>{10, 20, 20, 1, 10, 20, 2, 3, 10}));
    // A piece of the array itself can be inserted into it.
    auto b = arrayOf<ArrayS32>({1, 2, 3});
    // The source points into the array's own storage and may be moved by the insert, yet the
    // result {1,1,2,3,2,3} shows the three elements are read as they were before the shift.
    b->insert(1, b->items(), 3);
    EXPECT_EQ(valuesOf(b.a), (std::vector<int32_t>{1, 1, 2, 3, 2, 3}));
    // Six elements appended from the array itself double it to 12; the last is the old last
    // element, 3.
    b->append(b->items(), 6);
    EXPECT_EQ(b->count(), 12u);
    EXPECT_EQ(b->get(11), 3);
}

TEST(Array, RemovingAndPopping) {
    auto a = arrayOf<ArrayS32>({1, 2, 3, 4, 5, 6, 7, 8});
    int32_t out[4] = {};
    // popLast(out, n, outStart) writes the last n elements to out from outStart, so 7 and 8 land
    // in out[1] and out[2] and the array shrinks to six.
    a->popLast(out, 2, 1);
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(out[2], 8);
    a->popFirst(out, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(valuesOf(a.a), (std::vector<int32_t>{3, 4, 5, 6}));
    // extract(index, out, n, outStart) removes 4 and 5 from index 1 into out[0] and out[1],
    // leaving {3, 6}.
    a->extract(1, out, 2, 0);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(valuesOf(a.a), (std::vector<int32_t>{3, 6}));
    // removeRange(1, 1) drops the 6 and dropFirst(1) the 3; emptying the array this way keeps its
    // storage, as the capacity check shows.
    a->removeRange(1, 1);
    a->dropFirst(1);
    EXPECT_EQ(a->count(), 0u);
    EXPECT_GT(a->capacity(), 0u);
    a->add(5);
    a->clear();
    EXPECT_EQ(a->count(), 0u);
    // Only releaseStorage gives the memory back: capacity drops to 0 and items becomes null, as in
    // a new array.
    a->releaseStorage();
    EXPECT_EQ(a->capacity(), 0u);
    EXPECT_EQ(a->items(), nullptr);
}

TEST(Array, DropLastForgetsTheLastElementsAndKeepsTheStorage) {
    auto a = arrayOf<ArrayS32>({1, 2, 3, 4, 5});
    uint32_t capacity = a->capacity();
    // dropLast lowers the count only; no memory is freed and the capacity stays at the 100
    // reserved by the first add.
    a->dropLast(2);
    EXPECT_EQ(valuesOf(a.a), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(a->capacity(), capacity);
    a->dropLast(0);
    EXPECT_EQ(a->count(), 3u);
    a->add(9); // the next element goes where the dropped ones were
    EXPECT_EQ(valuesOf(a.a), (std::vector<int32_t>{1, 2, 3, 9}));
    a->dropLast(4);
    EXPECT_EQ(a->count(), 0u);
    EXPECT_EQ(a->capacity(), capacity);
    // Wider elements: the count is in elements, not bytes.
    Taken<ArrayP> p;
    int x = 0, y = 0, z = 0;
    p->add(&x);
    p->add(&y);
    p->add(&z);
    p->dropLast(1);
    ASSERT_EQ(p->count(), 2u);
    EXPECT_EQ(p->get(1), &y);
    EXPECT_EQ(p->byteSize(), 2 * sizeof(void*));
}

TEST(Array, CopiesBetweenArrays) {
    auto a = arrayOf<ArrayU32>({1, 2, 3, 4});
    Taken<ArrayU32> b;
    // copyTo(dest, destIndex, srcStart, n) with n = -1 copies from srcStart to the end: elements 1
    // to 3 of a, that is 2, 3 and 4, into an empty b.
    a->copyTo(b.a, 0, 1, -1);
    EXPECT_EQ(valuesOf(b.a), (std::vector<uint32_t>{2, 3, 4}));
    // copyFrom(src, destIndex, srcStart, n) writes a[0] and a[1] at index 3, which extends b from
    // three elements to five.
    b->copyFrom(a.a, 0, 3, 2);
    EXPECT_EQ(valuesOf(b.a), (std::vector<uint32_t>{2, 3, 4, 1, 2}));
    uint32_t raw[6] = {};
    // copyOut(dest, destIndex, srcStart, n) copies b from index 3 to the end (1 and 2) into raw[1]
    // and raw[2].
    b->copyOut(raw, 1, 3, -1);
    EXPECT_EQ(raw[1], 1u);
    EXPECT_EQ(raw[2], 2u);
    // byteSize is count times element width: five 32-bit elements take 20 bytes; with an argument
    // it gives the size of that many elements, 3 × 4 = 12.
    EXPECT_EQ(b->byteSize(), 20u);
    EXPECT_EQ(b->byteSize(3), 12u);
}

TEST(Array, SwapAndReverse) {
    auto a = arrayOf<ArrayS08>({1, 2, 3, 4, 5});
    a->reverse();
    EXPECT_EQ(valuesOf(a.a), (std::vector<int8_t>{5, 4, 3, 2, 1}));
    // Traced: after reverse {5,4,3,2,1}, swap(0, 4) gives {1,4,3,2,5}, then swapVia(1, 2)
    // exchanges 4 and 3 through the caller's one-element temp.
    a->swap(0, 4);
    int8_t temp;
    a->swapVia(1, 2, &temp);
    EXPECT_EQ(valuesOf(a.a), (std::vector<int8_t>{1, 3, 4, 2, 5}));
}

// Counts are compared first, so {1,2,3} is greater than {9,9} whatever the values; only equal
// counts are compared element by element, and the result is always -1, 0 or 1.
TEST(Array, CompareByCountThenElements) {
    auto a = arrayOf<ArrayS32>({1, 2, 3});
    auto b = arrayOf<ArrayS32>({9, 9});
    EXPECT_EQ(a->compare(b.a), 1);
    EXPECT_EQ(b->compare(a.a), -1);
    auto c = arrayOf<ArrayS32>({1, 2});
    auto d = arrayOf<ArrayS32>({1, 3});
    EXPECT_EQ(c->compare(d.a), -1);
    EXPECT_EQ(d->compare(c.a), 1);
    auto e = arrayOf<ArrayS32>({1, 3});
    EXPECT_EQ(d->compare(e.a), 0);
    EXPECT_TRUE(d->equals(e.a));
    EXPECT_FALSE(c->equals(d.a));
    auto neg = arrayOf<ArrayS32>({-1});
    auto pos = arrayOf<ArrayS32>({1});
    // Elements of ArrayS32 are compared as signed values, so -1 sorts below 1.
    EXPECT_EQ(neg->compare(pos.a), -1);
    // Arrays of another element width are never read with this array's comparator.
    auto bytes = arrayOf<ArrayU08>({1});
    auto word = arrayOf<ArrayS32>({1});
    // For mixed widths the test requires only a nonzero result that flips sign when the two arrays
    // are swapped.
    EXPECT_NE(word->compare(bytes.a), 0);
    EXPECT_EQ(word->compare(bytes.a), -bytes->compare(word.a));
    Taken<ArrayS32> empty1;
    Taken<ArrayS32> empty2;
    // Two empty arrays of the same type compare equal.
    EXPECT_EQ(empty1->compare(empty2.a), 0);
}

TEST(Array, SignedAndUnsignedBytesOrderDifferently) {
    // 0xFF in a signed byte array is -1 and sorts below 1; the same bit pattern in an unsigned
    // byte array is 255 and sorts above, and 0x80000000 in ArrayU32 is likewise a large positive
    // value.
    auto s1 = arrayOf<ArrayS08>({static_cast<int8_t>(0xFF)});
    auto s2 = arrayOf<ArrayS08>({1});
    EXPECT_EQ(s1->compare(s2.a), -1);
    auto u1 = arrayOf<ArrayU08>({0xFF});
    auto u2 = arrayOf<ArrayU08>({1});
    EXPECT_EQ(u1->compare(u2.a), 1);
    auto big = arrayOf<ArrayU32>({0x80000000u});
    auto small = arrayOf<ArrayU32>({1u});
    EXPECT_EQ(big->compare(small.a), 1);
}

// compareRange(index, other, otherCount, otherStart, n) compares up to n of this array's elements
// from index with other's elements from otherStart, where otherCount bounds other; n = -1 compares
// everything available, and after an equal prefix the side with more elements is greater.
TEST(Array, CompareRange) {
    auto a = arrayOf<ArrayU08>({1, 2, 3, 4});
    const uint8_t other[] = {0, 2, 3, 9};
    struct Case {
        uint32_t index, otherCount, otherStart;
        int32_t n;
        int32_t expected;
    } cases[] = {
        {1, 3, 1, 2, 0},   // 2,3 vs 2,3
        {1, 4, 1, 3, -1},  // 2,3,4 vs 2,3,9
        {1, 3, 1, -1, 1},  // equal prefix, mine is longer (3 vs 2)
        {2, 3, 2, -1, 0},  // 3,4 vs 3: differ? 3 == 3 then mine longer
        {0, 4, 0, 1, 1},   // 1 vs 0
        {1, 3, 1, 5, 1},   // wanted 5, only 2 compared, mine (3) not < theirs (2)
        {3, 4, 0, 0, 0},   // nothing wanted
    };
    // Traced: index 2 gives this side {3,4}; other from 2 within a count of 3 is {3}; the prefix 3
    // matches and this side is longer, so the result is 1.
    cases[3].expected = 1;
    for (auto& c : cases) {
        EXPECT_EQ(a->compareRange(c.index, other, c.otherCount, c.otherStart, c.n), c.expected)
            << c.index << " " << c.otherCount << " " << c.otherStart << " " << c.n;
    }
    // Theirs longer.
    const uint8_t longer[] = {1, 2, 3, 4, 5};
    // Both sides match over this array's four elements, but other still has a fifth, so this side
    // is smaller.
    EXPECT_EQ(a->compareRange(0, longer, 5, 0, -1), -1);
}

TEST(Array, IteratorsSkipBothWays) {
    // The iterator's index is the position of the element last returned and starts at -1:
    // skipForward(2) moves it to 1, next() then returns 30 from position 2, and skipBackward(2)
    // moves it to 0.
    auto a = arrayOf<ArrayS32>({10, 20, 30, 40});
    auto* it = a->iterator();
    it->skipForward(2);
    EXPECT_EQ(it->index(), 1);
    EXPECT_EQ(*static_cast<int32_t*>(it->next()), 30);
    it->skipBackward(2);
    EXPECT_EQ(it->index(), 0);
    EXPECT_FALSE(it->hasPrevious());
    EXPECT_EQ(*static_cast<int32_t*>(it->previous()), 10);
    it->release();
}

TEST(Array, IteratorsWalkBothWays) {
    auto a = arrayOf<ArrayS32>({10, 20, 30});
    std::vector<int32_t> seen;
    auto* it = a->iterator();
    // next() returns a pointer to the element in the array's storage, read here as int32_t.
    EXPECT_EQ(it->index(), -1);
    while (it->hasNext()) seen.push_back(*static_cast<int32_t*>(it->next()));
    it->release();
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 20, 30}));
    seen.clear();
    // The reverse iterator starts past the end, so previous() yields the elements from the last
    // one down.
    it = a->reverseIterator();
    while (it->hasPrevious()) seen.push_back(*static_cast<int32_t*>(it->previous()));
    it->release();
    EXPECT_EQ(seen, (std::vector<int32_t>{30, 20, 10}));
    // iteratorAt(1) places the index at 0, so next() returns the element at 1;
    // reverseIteratorAt(1) places it at 2, so previous() returns the same element.
    it = a->iteratorAt(1);
    EXPECT_EQ(it->index(), 0);
    EXPECT_EQ(*static_cast<int32_t*>(it->next()), 20);
    it->release();
    it = a->reverseIteratorAt(1);
    EXPECT_EQ(it->index(), 2);
    EXPECT_EQ(*static_cast<int32_t*>(it->previous()), 20);
    it->release();
    EXPECT_EQ(*static_cast<int32_t*>(a->elementPtr(2)), 30);
    Taken<ArrayS32> empty;
    // An iterator over an empty array has no next element.
    it = empty->iterator();
    EXPECT_FALSE(it->hasNext());
    it->release();
}

TEST(Array, StreamViews) {
    Taken<ArrayU08> a;
    uint32_t n = 0;
    // The byte array is also a stream: write appends at the position and moves it past the data,
    // to 6 here, while n receives the bytes written.
    EXPECT_TRUE(a->write("abcdef", 6, &n));
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(a->count(), 6u);
    EXPECT_EQ(a->getPosition(), 6);
    a->rewind();
    char out[8] = {};
    EXPECT_TRUE(a->read(out, 4, &n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    // A read near the end returns what is left (2 of the 8 asked for); at the end it returns false
    // with n = 0, while a zero-byte read still returns true.
    EXPECT_TRUE(a->read(out, 8, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(a->read(out, 8, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(a->read(out, 0, &n));
    // Positions traced: end is 6, 2 before the end is 4, 1 back is 3, 2 forward is 5; close resets
    // the position to 0.
    EXPECT_EQ(a->seekToEnd(), 6);
    EXPECT_EQ(a->seekFromEnd(2), 4);
    EXPECT_EQ(a->skipBack(1), 3);
    EXPECT_EQ(a->skip(2), 5);
    a->close();
    EXPECT_EQ(a->getPosition(), 0);

    // Only whole elements count: six bytes into a 32-bit array make one element.
    Taken<ArrayS32> b;
    // On a little-endian host the first four bytes read as 1; the last two bytes do not make a
    // whole element, so the count stays 1 though the capacity reaches at least 2.
    EXPECT_TRUE(b->write("\x01\0\0\0\x02\0", 6, &n));
    EXPECT_EQ(b->count(), 1u);
    EXPECT_EQ(b->get(0), 1);
    EXPECT_GE(b->capacity(), 2u);
}

TEST(Array, CollectionStreamDeliversWholeElementsUpTo64Bytes) {
    Taken<ArrayS32> a;
    for (int32_t i = 0; i < 20; ++i) a->add(i);
    // The collection stream hands out at most 64 bytes per read and only whole elements: 20
    // elements make 80 bytes, read as 64 (elements 0 to 15), then 8 because a 10-byte buffer fits
    // two elements, then the last 8, then false with 0.
    auto* in = a->openInputStream();
    ASSERT_NE(in, nullptr);
    int32_t buffer[32];
    uint32_t n = 0;
    EXPECT_TRUE(in->read(buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 64u);
    EXPECT_EQ(buffer[15], 15);
    EXPECT_TRUE(in->read(buffer, 10, &n));  // two whole elements fit
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(buffer[0], 16);
    EXPECT_TRUE(in->read(buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 8u);
    EXPECT_FALSE(in->read(buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 0u);
    // rewind restarts the stream, so the next read begins again at element 0.
    in->rewind();
    EXPECT_TRUE(in->read(buffer, 4, &n));
    EXPECT_EQ(buffer[0], 0);
    in->close();
    in->release();
}

TEST(Array, TextForms) {
    auto a = arrayOf<ArrayS32>({1, -2});
    // With a null buffer toString makes a new one; the false argument replaces a buffer's content
    // and true appends, as the concatenated text below shows.
    StrBuffer* b = a->toString(nullptr, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(text(b), u"s_col__array_ArrayS32 [1 -2]");
    Taken<ArrayS32> empty;
    empty->toString(b, false);
    EXPECT_EQ(text(b), u"s_col__array_ArrayS32 []");
    // toXml writes the element count as a length attribute and, for byte arrays, the elements as
    // two lowercase hex digits each.
    empty->toXml(b, false);
    EXPECT_EQ(text(b), u"<s_col__array_ArrayS32 length=\"0\"></s_col__array_ArrayS32>");
    auto bytes = arrayOf<ArrayU08>({0x0A, 0xFF});
    bytes->toXml(b, false);
    EXPECT_EQ(text(b), u"<s_col__array_ArrayU08 length=\"2\">0aff</s_col__array_ArrayU08>");
    bytes->toString(b, true);
    EXPECT_EQ(text(b), u"<s_col__array_ArrayU08 length=\"2\">0aff</s_col__array_ArrayU08>"
                       u"s_col__array_ArrayU08 [10 255]");
    auto sb = arrayOf<ArrayS08>({static_cast<int8_t>(0xFF), 3});
    sb->toString(b, false);
    EXPECT_EQ(text(b), u"s_col__array_ArrayS08 [-1 3]");
    // Hex uses the full element width, most significant digit first: 0x1A becomes 0000001a and -1
    // in 32 bits becomes ffffffff.
    sb->appendAllHex(b, false);
    EXPECT_EQ(text(b), u"ff03");
    auto u = arrayOf<ArrayU32>({0xFFFFFFFFu, 0x1Au});
    u->toString(b, false);
    EXPECT_EQ(text(b), u"s_col__array_ArrayU32 [4294967295 26]");
    u->appendAllHex(b, false);
    EXPECT_EQ(text(b), u"ffffffff0000001a");
    auto neg = arrayOf<ArrayS32>({-1});
    neg->appendAllHex(b, false);
    EXPECT_EQ(text(b), u"ffffffff");

    // Pointer elements print as class name and address; they have no hex form.
    Taken<ArrayP> p;
    Taken<ArrayU08> element;
    p->add(static_cast<s::base::IObject*>(element.a));
    p->add(nullptr);
    p->toString(b, false);
    // A pointer element prints as its object's class name and its address in decimal inside
    // parentheses; a null element prints as "(0)".
    std::u16string expected = u"s_col__array_ArrayP [s_col__array_ArrayU08(";
    for (char c : std::to_string(reinterpret_cast<intptr_t>(static_cast<s::base::IObject*>(element.a))))
        expected += static_cast<char16_t>(c);
    expected += u") (0)]";
    EXPECT_EQ(text(b), expected);
    // The XML form of a pointer array carries the length but has no body.
    p->toXml(b, false);
    EXPECT_EQ(text(b), u"<s_col__array_ArrayP length=\"2\"></s_col__array_ArrayP>");
    b->release();
}

namespace {

// Collects what it is fed and answers with the byte count.
class CollectingDigester : public s::digest::IDigester {
public:
    void update(const void* bytes, uint32_t n) override {
        auto* p = static_cast<const uint8_t*>(bytes);
        fed.insert(fed.end(), p, p + n);
    }
    void finish() override { finished = true; }
    // The answer is the number of bytes fed, written as four bytes only when the output has room;
    // the return value is how many bytes were written, 4 or 0.
    uint32_t result(void* out, uint32_t size) override {
        uint32_t n = static_cast<uint32_t>(fed.size());
        if (size >= 4) std::memcpy(out, &n, 4);
        return size < 4 ? 0 : 4;
    }
    std::vector<uint8_t> fed;
    bool finished = false;
};

} // namespace

TEST(Array, DigestFeedsTheStorageBytes) {
    auto a = arrayOf<ArrayU32>({1, 2});
    CollectingDigester d;
    uint32_t answer = 0;
    // digest feeds the storage bytes (two elements, 8 bytes), calls finish and returns what result
    // wrote; byte 4 being 2 means element 1 starts at byte 4, in the host's byte order.
    EXPECT_EQ(a->digest(&d, &answer, 4), 4u);
    EXPECT_TRUE(d.finished);
    EXPECT_EQ(answer, 8u);
    EXPECT_EQ(d.fed.size(), 8u);
    EXPECT_EQ(d.fed[4], 2);
    // Without a digester nothing is fed and the result is 0.
    EXPECT_EQ(a->digest(nullptr, &answer, 4), 0u);
}

TEST(Array, SamplesAndComparators) {
    Taken<ArrayS32> a;
    // ArrayS32 offers five sample values, 0 to 4; the samples of ArrayP are pointers to arrays,
    // which are empty here.
    EXPECT_EQ(a->sampleCount(), 5u);
    auto* samples = static_cast<const int32_t*>(a->samples());
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[4], 4);
    Taken<ArrayP> p;
    auto* arrays = static_cast<ArrayP* const*>(p->samples());
    EXPECT_EQ(arrays[2]->count(), 0u);
    // Each array type answers with its comparator's shared instance; CompS32 orders -5 below 3 and
    // compareNoCase orders the same way for numbers.
    EXPECT_EQ(p->comparator(), s::comp::CompP::instance());
    EXPECT_EQ(a->comparator(), s::comp::CompS32::instance());
    int32_t x = -5, y = 3;
    EXPECT_EQ(a->comparator()->compare(&x, &y), -1);
    EXPECT_EQ(a->comparator()->compareNoCase(&y, &x), 1);
    // newInstance builds a separate comparator on the heap that the caller deletes.
    auto* copy = s::comp::CompS32::instance()->newInstance();
    EXPECT_EQ(std::u16string(copy->getClassName()), u"s_comp_CompS32");
    delete copy;
}

TEST(ArrayFunctions, PushSearchRemoveAndOpenGap) {
    Taken<ArrayU32> a;
    for (uint32_t v : {5u, 6u, 7u, 6u}) push(a.a, v);
    int32_t index = 99;
    // indexOfValue reports the first match (index 1 of {5,6,7,6}) and sets the index to -1 when
    // the value is absent.
    EXPECT_TRUE(indexOfValue(6u, a.a, &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(indexOfValue(8u, a.a, &index));
    EXPECT_EQ(index, -1);
    // removeValue removes the first match and returns the value, or zero (or nullptr for pointers)
    // when nothing matches.
    EXPECT_EQ(removeValue(a.a, 6u), 6u);  // the first 6
    EXPECT_EQ(valuesOf(a.a), (std::vector<uint32_t>{5, 7, 6}));
    EXPECT_EQ(removeValue(a.a, 6u), 6u);  // now the last element
    EXPECT_EQ(valuesOf(a.a), (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(removeValue(a.a, 42u), 0u);
    // openGap inserts one unset slot at index 1, within the capacity of 100 reserved by the first
    // push; the slot is then filled with set.
    openGap(a.a, 1);
    EXPECT_EQ(a->count(), 3u);
    EXPECT_EQ(a->capacity(), 100u);
    a->set(1, 9);
    EXPECT_EQ(valuesOf(a.a), (std::vector<uint32_t>{5, 9, 7}));

    Taken<ArrayP> p;
    int objects[3];
    for (int& o : objects) push(p.a, &o);
    EXPECT_TRUE(indexOfValue(&objects[2], p.a, &index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(removeValue(p.a, &objects[0]), &objects[0]);
    EXPECT_EQ(removeValue(p.a, &objects[0]), nullptr);
    EXPECT_EQ(p->count(), 2u);
    Taken<ArrayS32> s;
    // On an empty array openGap reserves exactly one element, and the next push lands after the
    // gap at index 1.
    openGap(s.a, 0);
    EXPECT_EQ(s->capacity(), 1u);
    push(s.a, -3);
    EXPECT_TRUE(indexOfValue(int32_t{-3}, s.a, &index));
    EXPECT_EQ(index, 1);
}

TEST(Array, OwningArrayGivesTextBuffersBackToTheirPool) {
    // poolOf returns the pool shared by every StrBuffer taken on this thread, so its idle count
    // measures buffers given back.
    s::thread::EasyPooler& buffers = s::thread::poolOf<StrBuffer>();
    // Warm the pool so the idle count below is not capped by its capacity.
    StrBuffer* made[3];
    for (auto& b : made) b = take<StrBuffer>();
    for (auto* b : made) b->release();
    int idle = buffers.idleCount();

    ArrayP* a = take<ArrayP>();
    // With a disposer set, releasing the array hands each element back to that pool, so the idle
    // count returns to its earlier value.
    a->elementDisposer = &buffers;
    for (int i = 0; i < 3; ++i) {
        StrBuffer* b = take<StrBuffer>();
        b->appendAscii("text");
        a->add(static_cast<s::base::IObject*>(b));
    }
    EXPECT_EQ(buffers.idleCount(), idle - 3);
    a->release();
    EXPECT_EQ(buffers.idleCount(), idle);
    ArrayP* again = take<ArrayP>();
    // An array taken again from the pool comes with no disposer, so the setting does not carry
    // over to the next user.
    EXPECT_EQ(again->elementDisposer, nullptr);
    again->release();
    // The buffers came back reset.
    StrBuffer* b = take<StrBuffer>();
    EXPECT_EQ(b->length(), 0u);
    b->release();
}

// Adding so many elements that the count would pass 32 bits changes nothing, where the sum
// would have wrapped to a small count and the copy run past the storage.
TEST(Array, CountsPastTheLimitChangeNothing) {
    // Each call claims UINT32_MAX - 5 elements on top of a count of 10; the source holds a single
    // byte, so the test relies on the calls reading nothing from it.
    const uint8_t one[1] = {7};
    struct Case {
        const char* what;
        void (*add)(ArrayU08*, const uint8_t*);
    } cases[] = {
        {"append", [](ArrayU08* a, const uint8_t* p) { a->append(p, UINT32_MAX - 5); }},
        {"insert", [](ArrayU08* a, const uint8_t* p) { a->insert(1, p, UINT32_MAX - 5); }},
        {"set a range", [](ArrayU08* a, const uint8_t* p) { a->setRange(p, UINT32_MAX - 5, 0, 10); }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the operation that caused it.
        SCOPED_TRACE(c.what);
        Taken<ArrayU08> a = arrayOf<ArrayU08>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        const uint32_t capacity = a->capacity();
        c.add(a.a, one);
        EXPECT_EQ(valuesOf(a.a), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(a->capacity(), capacity);
    }
}
