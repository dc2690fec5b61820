/*
 * Keeps a growable UTF-16 text in one malloc'd block of capacity plus one units, so a zero unit
 * can always follow the text. Growth runs through reserve, reserveExact and grow into reallocate,
 * which copies the text and writes the terminator again. The same bytes also act as a seekable
 * stream whose position is a byte offset shared by read, write and the seek methods. Comparison
 * and hashing work on raw units unless a comparator is given. Iterators and the buffers made by
 * the free helpers come from thread::take.
 */
#include "core/str/strbuffer/StrBuffer.h"

#include "core/str/strbuffer/Helpers.h"
#include "core/str/strbuffer/Iterator.h"

#include <cstdlib>
#include <cstring>

namespace s::str::strbuffer {

using namespace detail;

// ---------------------------------------------------------------------------------------
// Storage

StrBuffer::~StrBuffer() {
    std::free(data_);
}

// Any pointer into the old block dangles after this call, because the old block is freed.
// Shrinking below length_ cuts the text, so length_ stays within capacity_.
void StrBuffer::reallocate(uint32_t newCapacity) {
    // One spare unit so a terminator always fits after a full text.
    auto* fresh = static_cast<char16_t*>(std::malloc((size_t{newCapacity} + 1) * sizeof(char16_t)));
    // Out of memory: stopping here is better than writing through a null block.
    if (!fresh) std::abort();
    // data_ is null before the first allocation, and an empty text has nothing to copy.
    if (data_ && length_) std::memcpy(fresh, data_, size_t{length_} * sizeof(char16_t));
    std::free(data_);
    data_ = fresh;
    capacity_ = newCapacity;
    if (length_ > capacity_) length_ = capacity_;
    // Written directly rather than through putLength because length_ is already final. The block
    // holds capacity_ + 1 units, so index length_ is always inside it.
    data_[length_] = 0;
}

// total is 64-bit, so callers can pass a length plus a count without wrapping. Once the kMaxLength
// check has passed, the casts below cannot lose bits.
bool StrBuffer::roomFor(uint64_t total, bool exact) {
    if (total > kMaxLength) return false;
    if (exact)
        reserveExact(static_cast<uint32_t>(total));
    else
        reserve(static_cast<uint32_t>(total));
    return true;
}

// The terminator is already in place: every change of length writes it.
char16_t* StrBuffer::terminate() const {
    // An empty text gives null, even when storage exists; any other text gives the storage itself.
    return length_ == 0 ? nullptr : data_;
}

void StrBuffer::reserveExact(uint32_t n) {
    // Never shrinks: a request at or below capacity_ changes nothing.
    if (capacity_ < n) reallocate(n);
}

void StrBuffer::grow() {
    // Capped at kMaxLength. Once capacity_ is there, next cannot exceed it and no reallocation
    // happens, which is why appendChar checks kMaxLength before calling this.
    uint32_t next = std::min(col::_array::ArrayBase::growStep(capacity_), kMaxLength);
    if (next > capacity_) reallocate(next);
}

void StrBuffer::reserve(uint32_t n) {
    if (capacity_ < n)
        reallocate(std::max(n, std::min(col::_array::ArrayBase::grownCapacity(capacity_, n), kMaxLength)));
}

void StrBuffer::clear() {
    // Keeps the storage for reuse, unlike releaseStorage.
    putLength(0);
    position_ = 0;
}

void StrBuffer::releaseStorage() {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    // Because data_ is already null here, putLength writes no terminator.
    putLength(0);
    position_ = 0;
}

const char16_t* StrBuffer::cStr() const {
    // kEmptyText covers both null storage and an empty text, so the result is never null.
    return length_ == 0 ? kEmptyText : data_;
}

void StrBuffer::swapStorage(StrBuffer* other) {
    // position_ is not exchanged, so a position may now lie past the end of the new text.
    std::swap(data_, other->data_);
    std::swap(length_, other->length_);
    std::swap(capacity_, other->capacity_);
}

// ---------------------------------------------------------------------------------------
// Case and units

uint32_t StrBuffer::reverse() {
    // Returns the number of swaps: a 5-unit text makes 2, and its middle unit stays put.
    uint32_t swaps = length_ / 2;
    for (uint32_t i = 0; i < swaps; ++i)
        std::swap(data_[i], data_[length_ - 1 - i]);
    return swaps;
}

StrBuffer* StrBuffer::toLowerCase() {
    if (length_ == 0) return this;
    terminate();
    // The early return keeps a null data_ away from the platform call, which changes exactly
    // length_ units in place.
    plat::text::toLower(data_, static_cast<int32_t>(length_));
    return this;
}

StrBuffer* StrBuffer::toUpperCase() {
    if (length_ == 0) return this;
    terminate();
    plat::text::toUpper(data_, static_cast<int32_t>(length_));
    return this;
}

StrBuffer* StrBuffer::capitalize() {
    toLowerCase();
    // Only an ASCII a to z first unit is raised, by the fixed distance of 32 between 'a' and 'A'.
    // Any other first unit stays as toLowerCase left it.
    if (length_ > 0 && data_[0] >= u'a' && data_[0] <= u'z') data_[0] = static_cast<char16_t>(data_[0] - 32);
    return this;
}

char16_t StrBuffer::charAtLower(uint32_t i) const {
    // i must be below length(); nothing here checks it.
    return asciiLower(data_[i]);
}

char16_t StrBuffer::charAtUpper(uint32_t i) const {
    return asciiUpper(data_[i]);
}

// ---------------------------------------------------------------------------------------
// Comparison and hashing

int32_t StrBuffer::compare(const base::IComparable* other, base::IComparator* comparator) const {
    // A comparator takes over entirely, with this object as the left operand.
    if (comparator) return comparator->compare(static_cast<const base::IComparable*>(this), other);
    const auto* text = dynamic_cast<const IStr*>(other);
    // An operand that is not a text falls back to the base order.
    if (!text) return IComparable::compare(other, nullptr);
    uint32_t theirs = text->length();
    uint32_t common = std::min(length_, theirs);
    // Raw storage order: the little-endian bytes of each unit, low byte first.
    if (common > 0) {
        int c = std::memcmp(data_, text->data(), size_t{common} * sizeof(char16_t));
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // With an equal common prefix the shorter text orders first, so "ab" comes before "abc".
    return length_ < theirs ? -1 : (length_ > theirs ? 1 : 0);
}

int32_t StrBuffer::compareNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compareNoCase(static_cast<const base::IComparable*>(this), other);
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::compareNoCase(other, nullptr);
    uint32_t theirs = text->length();
    uint32_t common = std::min(length_, theirs);
    if (common > 0) {
        // Unlike compare, the platform's result is passed on as it is, not reduced to -1 or 1.
        int32_t c = plat::text::compareNoCaseN(data_, text->data(), common);
        if (c != 0) return c;
    }
    return length_ < theirs ? -1 : (length_ > theirs ? 1 : 0);
}

bool StrBuffer::equals(const base::IComparable* other, base::IComparator* comparator) const {
    // With a comparator, equality means its compare result is zero.
    if (comparator) return comparator->compare(static_cast<const base::IComparable*>(this), other) == 0;
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::equals(other, nullptr);
    if (text->length() != length_) return false;
    // Two empty texts match without touching data_, which may be null.
    return length_ == 0 || std::memcmp(data_, text->data(), size_t{length_} * sizeof(char16_t)) == 0;
}

bool StrBuffer::equalsNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compareNoCase(static_cast<const base::IComparable*>(this), other) == 0;
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::equalsNoCase(other, nullptr);
    if (text->length() != length_) return false;
    // The lengths are matched first, so compareNoCaseN only reads units that both texts hold.
    return length_ == 0 || plat::text::compareNoCaseN(data_, text->data(), length_) == 0;
}

// Shift left by one, carrying bit 30 of the old value into bit 0 (the old top bit is
// lost: this is not a rotation), then mix in the unit.
uint32_t StrBuffer::hash() const {
    // Example for "ab": 0 ^ 0x61 gives 0x61, then 0xC2 ^ 0x62 gives 0xA0. The empty text hashes to
    // 0.
    uint32_t h = 0;
    for (uint32_t k = 0; k < length_; ++k) {
        uint32_t shifted = h << 1;
        if (shifted & 0x80000000u) shifted |= 1;
        h = shifted ^ data_[k];
    }
    return h;
}

uint32_t StrBuffer::hashNoCase() const {
    uint32_t h = 0;
    for (uint32_t k = 0; k < length_; ++k) {
        uint32_t shifted = h << 1;
        if (shifted & 0x80000000u) shifted |= 1;
        // Same steps as hash, with each unit passed through asciiLower first.
        h = shifted ^ asciiLower(data_[k]);
    }
    return h;
}

// ---------------------------------------------------------------------------------------
// Stream views

bool StrBuffer::read(void* dst, uint32_t byteCount, uint32_t* outCount) {
    // The stream holds length_ * 2 bytes, a product that kMaxLength keeps within 32 bits.
    // position_ is passed by pointer so readBytes can move it.
    return col::_array::ArrayBase::readBytes(reinterpret_cast<const uint8_t*>(data_), length_ * 2, &position_,
                                             dst, byteCount, outCount);
}

bool StrBuffer::write(const void* src, uint32_t byteCount, uint32_t* outCount) {
    // The end is summed in 64 bits. Past kMaxLength * 2 bytes the write fails with a zero count
    // and changes nothing.
    uint64_t end = uint64_t{position_} + byteCount;
    if (end > uint64_t{kMaxLength} * 2) {
        store(outCount, 0);
        return false;
    }
    // Rounds the byte end up to whole units, plus one more unit. Example: position 4 with 3 bytes
    // ends at byte 7 and reserves 4 units, which is 8 bytes.
    reserve(static_cast<uint32_t>(end / 2 + 1));
    auto* bytes = reinterpret_cast<uint8_t*>(data_);
    // A position beyond the text (after a seek) leaves a gap: it becomes zero units
    // rather than whatever the storage held.
    if (position_ > length_ * 2) std::memset(bytes + length_ * 2, 0, position_ - length_ * 2);
    if (byteCount) std::memcpy(bytes + position_, src, byteCount);
    position_ += byteCount;
    // An odd end leaves half a unit written where the terminator was: it is written again.
    putLength(std::max(length_, position_ / 2));
    store(outCount, byteCount);
    return true;
}

int64_t StrBuffer::rewind() {
    position_ = 0;
    return 0;
}

int64_t StrBuffer::seekToEnd() {
    // The end is the text's byte count, twice its length.
    position_ = length_ * 2;
    return position_;
}

// Positions stay between the start and the end of the longest text; a move past either end
// stops there. The differences are taken so that no 64-bit distance can wrap.
int64_t StrBuffer::seek(int64_t position) {
    constexpr int64_t kLast = int64_t{kMaxLength} * 2;
    // The position may lie past the current text; a later write fills that gap with zero units.
    position_ = static_cast<uint32_t>(position < 0 ? 0 : position > kLast ? kLast : position);
    return position_;
}

int64_t StrBuffer::seekFromEnd(int64_t n) {
    const int64_t end = int64_t{length_} * 2;
    // n counts bytes back from the end. With length 5 the end is 10, and n of 4 gives 6. An n at
    // or past 10 gives 0, and an n at or below 0 gives the end.
    return seek(n <= 0 ? end : n >= end ? 0 : end - n);
}

int64_t StrBuffer::skip(int64_t n) {
    // Negating INT64_MIN would overflow, so INT64_MAX is used in its place; skipBack then stops at
    // 0 either way.
    if (n < 0) return skipBack(n == INT64_MIN ? INT64_MAX : -n);
    // A sum that would pass INT64_MAX becomes INT64_MAX, which seek caps at kLast. Example: at
    // position 10, skip(6) gives 16.
    return seek(n > INT64_MAX - position_ ? INT64_MAX : position_ + n);
}

int64_t StrBuffer::skipBack(int64_t n) {
    if (n < 0) return skip(n == INT64_MIN ? INT64_MAX : -n);
    // An n at or past position_ stops at 0. At position 10, skipBack(4) gives 6 and skipBack(12)
    // gives 0.
    return seek(n >= position_ ? 0 : position_ - n);
}

// ---------------------------------------------------------------------------------------
// Iterators

Iterator* StrBuffer::iterator() {
    Iterator* it = thread::take<Iterator>();
    // Forward iterators get an index one below the pointer's offset: -1 with data_ here, and i - 1
    // with data_ + i in iteratorAt.
    it->bind(this, data_, -1);
    return it;
}

Iterator* StrBuffer::reverseIterator() {
    Iterator* it = thread::take<Iterator>();
    // Reverse iterators get an index equal to the pointer's offset, here the end of the text.
    it->bind(this, data_ + length_, static_cast<int32_t>(length_));
    return it;
}

Iterator* StrBuffer::iteratorAt(int32_t i) {
    Iterator* it = thread::take<Iterator>();
    // -1 puts the cursor at the end with nothing left to walk forward.
    if (i < 0)
        it->bind(this, data_ + length_, static_cast<int32_t>(length_) - 1);
    else
        it->bind(this, data_ + i, i - 1);
    return it;
}

Iterator* StrBuffer::reverseIteratorAt(int32_t i) {
    Iterator* it = thread::take<Iterator>();
    // -1 puts the cursor at the start with nothing left to walk backward.
    if (i < 0)
        it->bind(this, data_, 0);
    else
        it->bind(this, data_ + length_ - i, static_cast<int32_t>(length_) - i);
    return it;
}

// ---------------------------------------------------------------------------------------
// Free helpers

StrBuffer* newStr(const char16_t* text) {
    // Each helper starts from a buffer from thread::take and chains the IStr calls, each of which
    // returns that same buffer.
    return thread::take<StrBuffer>()->assign(text);
}

StrBuffer* newStr(const IStr* text) {
    return thread::take<StrBuffer>()->assign(text);
}

StrBuffer* newStrConcat(const char16_t* a, const char16_t* b) {
    return thread::take<StrBuffer>()->append(a)->append(b);
}

StrBuffer* newStrConcat(const IStr* a, const IStr* b) {
    return thread::take<StrBuffer>()->append(a)->append(b);
}

StrBuffer* newStrPath(const char16_t* dir, const char16_t* name) {
    return thread::take<StrBuffer>()->append(dir)->appendChar(u'\\')->append(name);
}

StrBuffer* newStrPath(const IStr* dir, const IStr* name) {
    return thread::take<StrBuffer>()->append(dir)->appendChar(u'\\')->append(name);
}

StrBuffer* newStrLinkPath(const char16_t* dir, const char16_t* name) {
    // Chains on the buffer that newStrPath returns, so the extension lands after name.
    return newStrPath(dir, name)->append(u".lnk");
}

StrBuffer* newStrLinkPath(const IStr* dir, const IStr* name) {
    return newStrPath(dir, name)->append(u".lnk");
}

int32_t compareTextNoCase(void* x, void* y, void* /*userData*/) {
    // x and y must hold the IObject addresses of StrBuffer objects, because the casts go through
    // IObject* and nothing checks them.
    const auto* a = static_cast<const StrBuffer*>(static_cast<base::IObject*>(x));
    const auto* b = static_cast<const StrBuffer*>(static_cast<base::IObject*>(y));
    return a->compareNoCase(b, nullptr);
}

} // namespace s::str::strbuffer
