/*
 * Implements the raw storage of fixed-width arrays: one malloc'd block of capacity elements, each
 * 1 << shift bytes, of which count are in use. Growth passes through makeRoomFor, reserve and
 * reserveExact into reallocate, and the element operations copy and move memory blocks directly.
 * The same block doubles as a byte stream through position_. Iterators and collection streams come
 * from the thread pools and are released by the caller. Text, XML and digest output walk the
 * elements through the subclass's per-element hooks.
 */
#include "core/col/_array/ArrayBase.h"

#include "core/col/CollectionInputStream.h"
#include "core/col/_array/Iterator.h"
#include "core/digest/IDigester.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace s::col::_array {

namespace {

// Raw element memory at element index i of a block with the given shift.
inline const uint8_t* elementsAt(const void* base, uint32_t i, uint8_t shift) {
    return static_cast<const uint8_t*>(base) + (static_cast<size_t>(i) << shift);
}

inline uint8_t* elementsAt(void* base, uint32_t i, uint8_t shift) {
    return static_cast<uint8_t*>(base) + (static_cast<size_t>(i) << shift);
}

// A single element stored with one move of its own width: the common append of one
// byte, 32-bit value or pointer costs no general copy.
inline void storeOne(uint8_t* dst, const uint8_t* src, uint8_t shift) {
    switch (shift) {
    case 0: *dst = *src; break;
    case 2: std::memcpy(dst, src, 4); break;
    case 3: std::memcpy(dst, src, 8); break;
    default: std::memcpy(dst, src, size_t{1} << shift); break;
    }
}

} // namespace

ArrayBase::~ArrayBase() { freeStorage(); }

// Computed in 64 bits so the largest step cannot wrap before the clamp. Examples: 50 gives 100,
// 100 gives 300, and 20,000,000 gives 40,000,000.
uint32_t ArrayBase::growStep(uint32_t c) {
    uint64_t next;
    if (c < 100u) {
        next = 100u;
    } else if (c < 10000000u) {
        next = uint64_t{c} * 3u;
    } else if (c < 50000000u) {
        next = uint64_t{c} * 2u;
    } else if (c < 100000000u) {
        next = uint64_t{c} * 3u / 2u;
    } else {
        next = uint64_t{c} * 6u / 5u;
    }
    // Clamp: from 4,000,000,000 the x1.2 step gives 4,800,000,000, which is returned as
    // UINT32_MAX.
    return next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
}

// Example: c = 0 and n = 250 step 0 -> 100 -> 300, so the result is 300.
uint32_t ArrayBase::grownCapacity(uint32_t c, uint32_t n) {
    while (c < n) {
        uint32_t next = growStep(c);
        // A step stops growing only once c is already UINT32_MAX; n itself is then returned.
        if (next <= c) return n; // saturated at the largest count
        c = next;
    }
    return c;
}

bool ArrayBase::readBytes(const uint8_t* storage, uint32_t size, uint32_t* position, void* dst,
                          uint32_t byteCount, uint32_t* outCount) {
    if (byteCount == 0) {
        if (outCount) *outCount = 0;
        return true;
    }
    // A position at or past size, which seek can produce, leaves nothing to read instead of an
    // underflowed count.
    uint32_t left = *position < size ? size - *position : 0;
    if (left == 0) {
        if (outCount) *outCount = 0;
        return false;
    }
    // Example: size 10, position 8 and byteCount 5 copy 2 bytes and move the position to 10; the
    // next read then returns false.
    uint32_t n = std::min(byteCount, left);
    std::memcpy(dst, storage + *position, n);
    *position += n;
    if (outCount) *outCount = n;
    return true;
}

void ArrayBase::reallocate(uint32_t n) {
    // A zero-element request still allocates one byte, so a null from malloc always means out of
    // memory.
    size_t bytes = static_cast<size_t>(n) << shift_;
    auto* fresh = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    // Out of memory: stopping here is better than writing through a null block.
    if (!fresh) std::abort();
    // Only the count_ live elements are carried over; n must be at least count_ or the copy would
    // overrun the new block.
    if (items_ && count_) std::memcpy(fresh, items_, static_cast<size_t>(count_) << shift_);
    std::free(items_);
    items_ = fresh;
    capacity_ = n;
}

void ArrayBase::reserveExact(uint32_t n) {
    if (capacity_ < n) reallocate(n);
}

void ArrayBase::reserve(uint32_t n) {
    // Unlike reserveExact, this rounds up along the growth steps, so repeated small reservations
    // do not reallocate every time.
    if (capacity_ < n) reallocate(grownCapacity(capacity_, n));
}

bool ArrayBase::makeRoomFor(uint32_t n) {
    // Summed in 64 bits so that a count near the limit plus n cannot wrap past the fitsCount
    // check.
    const uint64_t wanted = uint64_t{count_} + n;
    if (!fitsCount(wanted)) return false;
    const uint32_t needed = static_cast<uint32_t>(wanted);
    if (needed <= capacity_) return true;
    // A single added element takes exactly one growth step (capacity 100 becomes 300). Once the
    // step is saturated, reserve grows to just the needed count instead.
    if (n == 1 && growStep(capacity_) > capacity_) {
        reallocate(growStep(capacity_));
    } else {
        reserve(needed);
    }
    return true;
}

void ArrayBase::freeStorage() {
    std::free(items_);
    items_ = nullptr;
    capacity_ = 0;
    count_ = 0;
    position_ = 0;
}

int32_t ArrayBase::compare(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compare(this, other);
    auto* that = dynamic_cast<const ArrayBase*>(other);
    // Not an array, or elements of another width: the element comparator would read past
    // the shorter elements, so such pairs keep the identity order.
    if (!that || that->shift_ != shift_) return IComparable::compare(other, nullptr);
    if (that == this) return 0;
    uint32_t mine = count();
    uint32_t theirs = that->count();
    // A shorter array always orders first: 3 elements rank below 4, whatever their contents.
    if (mine != theirs) return mine < theirs ? -1 : 1;
    // Equal counts: element pairs in order, with this array's element order.
    base::IComparator* elements = this->comparator();
    // iterator() is not const, hence the casts; the walks only read elements.
    auto* self = const_cast<ArrayBase*>(this);
    auto* peer = const_cast<ArrayBase*>(that);
    IteratorBase* a = self->iterator();
    IteratorBase* b = peer->iterator();
    int32_t result = 0;
    while (result == 0 && a->hasNext() && b->hasNext()) {
        result = elements->compare(a->next(), b->next());
    }
    // Both pooled iterators go back to their pools before the result is returned.
    a->release();
    b->release();
    return result;
}

void ArrayBase::copyTo(ArrayBase* other, uint32_t dstIndex, uint32_t srcIndex, int32_t n) {
    // With n -1, a count of 10 and srcIndex 4, the 6 elements 4..9 are copied.
    uint32_t k = n < 0 ? count_ - srcIndex : static_cast<uint32_t>(n);
    other->setRange(items_, k, srcIndex, dstIndex);
}

void ArrayBase::copyFrom(const ArrayBase* other, uint32_t srcIndex, uint32_t dstIndex, int32_t n) {
    uint32_t k = n < 0 ? other->count() - srcIndex : static_cast<uint32_t>(n);
    setRange(other->items(), k, srcIndex, dstIndex);
}

void ArrayBase::setCount(uint32_t n) {
    reserveExact(n);
    count_ = n;
}

uint32_t ArrayBase::byteSize(int32_t n) const {
    uint32_t k = n < 0 ? count_ : static_cast<uint32_t>(n);
    return k << shift_;
}

void ArrayBase::copyOut(void* dst, uint32_t dstIndex, uint32_t srcIndex, int32_t n) const {
    uint32_t k = n < 0 ? count_ - srcIndex : static_cast<uint32_t>(n);
    if (k == 0) return;
    std::memcpy(elementsAt(dst, dstIndex, shift_), at(srcIndex), static_cast<size_t>(k) << shift_);
}

void ArrayBase::setRange(const void* src, uint32_t n, uint32_t srcIndex, uint32_t dstIndex) {
    // Past the element limit nothing happens at all, not even growth.
    if (n == 0 || !fitsCount(uint64_t{dstIndex} + n)) return;
    reserveExact(dstIndex + n);
    // memmove: copying a range of an array onto itself is allowed.
    std::memmove(at(dstIndex), elementsAt(src, srcIndex, shift_), static_cast<size_t>(n) << shift_);
    // A write inside the current elements leaves count unchanged. A write past the end raises
    // count to dstIndex + n, and any gap between the old count and dstIndex is left uninitialised.
    count_ = std::max(count_, dstIndex + n);
}

void ArrayBase::append(const void* src, uint32_t n, uint32_t srcIndex) {
    if (n == 0) return;
    const uint8_t* from = elementsAt(src, srcIndex, shift_);
    // Fast path: one element with spare capacity needs no reallocation, so even a source inside
    // this block stays valid.
    if (n == 1 && count_ < capacity_) {
        storeOne(at(count_), from, shift_);
        ++count_;
        return;
    }
    // The source may lie inside our own storage, which a reallocation frees.
    if (items_ && from >= items_ && from < items_ + (static_cast<size_t>(capacity_) << shift_)) {
        // The source is kept as an offset, which survives the move to a new block: a source at
        // items_ + 16 is rebuilt at the new items_ + 16.
        size_t offset = static_cast<size_t>(from - items_);
        if (!makeRoomFor(n)) return;
        from = items_ + offset;
    } else if (!makeRoomFor(n)) {
        return;
    }
    // memmove, because a source inside this block may overlap the destination area.
    std::memmove(at(count_), from, static_cast<size_t>(n) << shift_);
    count_ += n;
}

void ArrayBase::prepend(const void* src, uint32_t n, uint32_t srcIndex) { insert(0, src, n, srcIndex); }

void ArrayBase::insert(uint32_t index, const void* src, uint32_t n, uint32_t srcIndex) {
    if (n == 0) return;
    // Insertion at the end is an append, which handles an in-array source without the extra copy
    // below.
    if (index == count_) {
        append(src, n, srcIndex);
        return;
    }
    // The limit is checked before any allocation, so a refused insert changes nothing.
    if (!fitsCount(uint64_t{count_} + n)) return;
    const uint8_t* from = elementsAt(src, srcIndex, shift_);
    // Inserting a piece of our own storage: copy it aside first, since both the
    // reallocation and the tail move would change it.
    uint8_t* copy = nullptr;
    if (items_ && from >= items_ && from < items_ + (static_cast<size_t>(capacity_) << shift_)) {
        copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n) << shift_));
        if (!copy) std::abort();
        std::memcpy(copy, from, static_cast<size_t>(n) << shift_);
        from = copy;
    }
    // The result can be ignored here: fitsCount already passed above, so makeRoomFor returns true.
    makeRoomFor(n);
    // Tail first: with count 5, index 1 and n 2, elements 1..4 move to 3..6, then the two new
    // elements fill 1..2.
    std::memmove(at(index + n), at(index), static_cast<size_t>(count_ - index) << shift_);
    std::memcpy(at(index), from, static_cast<size_t>(n) << shift_);
    count_ += n;
    std::free(copy);
}

// Unchecked: callers keep n <= count.
void ArrayBase::dropLast(uint32_t n) { count_ -= n; }

void ArrayBase::dropFirst(uint32_t n) { removeRange(0, n); }

void ArrayBase::removeRange(uint32_t index, uint32_t n) {
    if (n == 0) return;
    uint32_t end = index + n;
    // When the range reaches the end (end == count) no move is needed, only the drop in count.
    if (end < count_) std::memmove(at(index), at(end), static_cast<size_t>(count_ - end) << shift_);
    count_ -= n;
}

void ArrayBase::popLast(void* dst, uint32_t n, uint32_t dstIndex) {
    // The copy comes first because dropLast only lowers the count and never touches the bytes.
    copyOut(dst, dstIndex, count_ - n, static_cast<int32_t>(n));
    dropLast(n);
}

void ArrayBase::popFirst(void* dst, uint32_t n, uint32_t dstIndex) {
    copyOut(dst, dstIndex, 0, static_cast<int32_t>(n));
    dropFirst(n);
}

void ArrayBase::extract(uint32_t index, void* dst, uint32_t n, uint32_t dstIndex) {
    copyOut(dst, dstIndex, index, static_cast<int32_t>(n));
    removeRange(index, n);
}

int32_t ArrayBase::compareRange(uint32_t index, const void* other, uint32_t otherCount, uint32_t otherStart,
                                int32_t n) const {
    // Example: count 5 and index 2 give mine 3; otherCount 4 and otherStart 0 give theirs 4. With
    // n -1, compared is 3 and wanted is 4, so equal bytes still return -1 because this side is
    // shorter.
    int64_t mine = int64_t{count_} - index;
    int64_t theirs = int64_t{otherCount} - otherStart;
    if (mine < 0) mine = 0;
    if (theirs < 0) theirs = 0;
    int64_t compared = std::min(mine, theirs);
    if (n >= 0) compared = std::min<int64_t>(compared, n);
    // With n given, a side with fewer than n elements left ranks as shorter once the common prefix
    // matches.
    int64_t wanted = n >= 0 ? n : std::max(mine, theirs);
    if (compared > 0) {
        int r = std::memcmp(at(index), elementsAt(other, otherStart, shift_),
                            static_cast<size_t>(compared) << shift_);
        if (r != 0) return r < 0 ? -1 : 1;
    }
    if (compared == wanted) return 0;
    return mine < theirs ? -1 : 1;
}

void ArrayBase::clear() {
    count_ = 0;
    position_ = 0;
}

void ArrayBase::releaseStorage() { freeStorage(); }

void ArrayBase::swap(uint32_t i, uint32_t j) {
    uint8_t temp[sizeof(uint64_t)];
    // Elements of up to 8 bytes swap through a stack buffer; wider elements need a heap block of
    // one element.
    if (elementSize() <= sizeof temp) {
        swapVia(i, j, temp);
        return;
    }
    void* big = std::malloc(elementSize());
    if (!big) std::abort();
    swapVia(i, j, big);
    std::free(big);
}

void ArrayBase::reverse() {
    if (count_ < 2) return;
    // Pairs from both ends meet in the middle: a count of 5 swaps 0 with 4 and 1 with 3, leaving
    // element 2 in place.
    for (uint32_t i = 0; i < count_ / 2; ++i) swap(i, count_ - 1 - i);
}

void ArrayBase::swapVia(uint32_t i, uint32_t j, void* temp) {
    // i == j returns early, since copying an element onto itself would be an overlapping memcpy.
    if (i == j) return;
    size_t size = elementSize();
    std::memcpy(temp, at(i), size);
    std::memcpy(at(i), at(j), size);
    std::memcpy(at(j), temp, size);
}

str::strbuffer::StrBuffer* ArrayBase::targetBuffer(str::strbuffer::StrBuffer* buffer, bool append) {
    // A null buffer is replaced by one taken from the thread pool, which the caller must then
    // release.
    if (!buffer) return thread::take<str::strbuffer::StrBuffer>();
    if (!append) buffer->setLength(0);
    return buffer;
}

str::strbuffer::StrBuffer* ArrayBase::toString(str::strbuffer::StrBuffer* buffer, bool append) const {
    buffer = targetBuffer(buffer, append);
    if (!buffer) return nullptr;
    buffer->append(getClassName());
    buffer->appendAscii(" [");
    for (uint32_t i = 0; i < count_; ++i) {
        if (i > 0) buffer->appendChar(u' ');
        appendElementText(buffer, at(i));
    }
    buffer->appendChar(u']');
    return buffer;
}

str::strbuffer::StrBuffer* ArrayBase::toXml(str::strbuffer::StrBuffer* buffer, bool append) const {
    buffer = targetBuffer(buffer, append);
    if (!buffer) return nullptr;
    buffer->appendChar(u'<')->append(getClassName());
    // Gives, for example, <Name length="3"> followed by the hex of the three elements and </Name>.
    buffer->appendAscii(" length=\"")->append(count_)->appendAscii("\">");
    appendAllHex(buffer, true);
    buffer->appendAscii("</")->append(getClassName())->appendChar(u'>');
    return buffer;
}

uint32_t ArrayBase::digest(digest::IDigester* digester, void* out, uint32_t size) const {
    if (!digester) return 0;
    // count_ << shift_ is the byte length. An empty array still finishes the digester, over no
    // bytes.
    if (count_ > 0) digester->update(items_, count_ << shift_);
    digester->finish();
    return digester->result(out, size);
}

str::strbuffer::StrBuffer* ArrayBase::appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const {
    buffer = targetBuffer(buffer, append);
    if (!buffer) return nullptr;
    for (uint32_t i = 0; i < count_; ++i) appendElementHex(buffer, at(i));
    return buffer;
}

IteratorBase* ArrayBase::iterator() { return iteratorAt(0); }

IteratorBase* ArrayBase::reverseIterator() { return reverseIteratorAt(0); }

IteratorBase* ArrayBase::iteratorAt(int32_t i) {
    Iterator* it = thread::take<Iterator>();
    // Binds with index i - 1 and the address of element i, or a null address while no block exists
    // yet.
    if (it) it->bind(this, i - 1, items_ ? at(static_cast<uint32_t>(i)) : nullptr);
    return it;
}

IteratorBase* ArrayBase::reverseIteratorAt(int32_t i) {
    Iterator* it = thread::take<Iterator>();
    // Reverse positions count from the end: with count 10, i 0 binds index 10 and the address just
    // past the last element, and i 3 binds index 7.
    uint32_t k = count_ - static_cast<uint32_t>(i);
    if (it) it->bind(this, static_cast<int32_t>(k), items_ ? at(k) : nullptr);
    return it;
}

void* ArrayBase::elementPtr(int32_t i) { return at(static_cast<uint32_t>(i)); }

io::IInputStream* ArrayBase::openInputStream() {
    CollectionInputStream* stream = thread::take<CollectionInputStream>();
    // The stream walks elements through an iterator and does not use this array's own position_.
    if (stream) stream->bind(this, elementSize());
    return stream;
}

bool ArrayBase::read(void* dst, uint32_t byteCount, uint32_t* outCount) {
    // The readable bytes are count << shift: 3 elements with shift 2 allow 12 bytes.
    return readBytes(items_, count_ << shift_, &position_, dst, byteCount, outCount);
}

bool ArrayBase::write(const void* src, uint32_t byteCount, uint32_t* outCount) {
    if (byteCount > 0) {
        // Reserves through the element that holds the last written byte, plus one more. Position 6
        // with 5 bytes and shift 2 gives (11 >> 2) + 1 = 3 elements, or 12 bytes.
        reserve(((position_ + byteCount) >> shift_) + 1);
        std::memcpy(items_ + position_, src, byteCount);
        position_ += byteCount;
        // The count rises only by whole elements written: an end position of 11 with shift 2 gives
        // count 2, so the partly written third element is not counted.
        uint32_t written = position_ >> shift_;
        if (written > count_) count_ = written;
    }
    if (outCount) *outCount = byteCount;
    return true;
}

int64_t ArrayBase::rewind() {
    position_ = 0;
    return 0;
}

int64_t ArrayBase::seekToEnd() {
    position_ = count_ << shift_;
    return position_;
}

int64_t ArrayBase::seek(int64_t position) {
    // Positions are truncated to 32 bits and not checked against the count; a later read past the
    // end returns false.
    position_ = static_cast<uint32_t>(position);
    return position_;
}

int64_t ArrayBase::seekFromEnd(int64_t n) {
    // From the end: count 4, shift 2 and n 4 give position 12.
    position_ = static_cast<uint32_t>(int64_t{count_ << shift_} - n);
    return position_;
}

int64_t ArrayBase::skip(int64_t n) {
    position_ = static_cast<uint32_t>(position_ + n);
    return position_;
}

int64_t ArrayBase::skipBack(int64_t n) {
    position_ = static_cast<uint32_t>(position_ - n);
    return position_;
}

} // namespace s::col::_array
