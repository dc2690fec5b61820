#pragma once
#include "core/base/IComparator.h"
#include "core/col/ICollection.h"
#include "core/io/IInputStream.h"
#include "core/io/IOutputStream.h"

#include <cstddef>
#include <cstdint>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::digest {
class IDigester;
}

namespace s::col::_array {

// log2 of the size of a pointer: pointer arrays hold native pointers.
constexpr uint8_t kPointerShift = sizeof(void*) == 8 ? 3 : 2;

// A contiguous, growable array of fixed-size elements (1 << shift bytes each).
// Subclasses fix the element type; this class does all the storage work with block
// copies, so most operations take raw element memory and element counts.
//
// Indexes and counts are in elements and are not checked: callers keep them within
// [0, count]. A count argument of -1 means "to the end" where noted.
class ArrayBase : public ICollection, public io::IInputStream, public io::IOutputStream {
public:
    ~ArrayBase() override;
    ArrayBase(const ArrayBase&) = delete;
    ArrayBase& operator=(const ArrayBase&) = delete;

    // Arrays compare by count first, then element by element with comparator().
    int32_t compare(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    using base::IComparable::compareNoCase;

    const char16_t* getClassName() const override { return u"s_col_array_ArrayBase"; }

    // The capacity that one growth step gives from capacity c (shared with the text buffer):
    // under 100 -> 100, x3 below ten million, x2 below fifty million, x1.5 below a hundred
    // million, x1.2 beyond.
    static uint32_t growStep(uint32_t c);
    // The capacity that growth steps from capacity c reach to hold n elements (n itself once
    // the steps saturate).
    static uint32_t grownCapacity(uint32_t c, uint32_t n);
    // The byte read of the stream views (shared with the text buffer): up to byteCount bytes
    // of the `size` storage bytes from *position on, which moves on. Nothing left: false and
    // a count of 0; a read of 0 bytes succeeds.
    static bool readBytes(const uint8_t* storage, uint32_t size, uint32_t* position, void* dst,
                          uint32_t byteCount, uint32_t* outCount);

    // The name of the element type; the class name unless a subclass says otherwise.
    virtual const char16_t* getTypeName() const { return getClassName(); }
    // Copies into other: other->setRange(items, n, srcIndex, dstIndex); n -1: count - srcIndex.
    virtual void copyTo(ArrayBase* other, uint32_t dstIndex, uint32_t srcIndex, int32_t n);
    // Copies from other: setRange(other's items, n, srcIndex, dstIndex); n -1: other's count - srcIndex.
    virtual void copyFrom(const ArrayBase* other, uint32_t srcIndex, uint32_t dstIndex, int32_t n);
    // The number of elements held.
    virtual uint32_t count() const { return count_; }
    // Sets the count, with exact growth when needed; new elements are not initialised.
    virtual void setCount(uint32_t n);
    // The size in bytes of n elements (n << shift); n -1 means count.
    virtual uint32_t byteSize(int32_t n = -1) const;
    // Copies n elements from srcIndex to raw memory dst at element dstIndex; n -1: count - srcIndex.
    virtual void copyOut(void* dst, uint32_t dstIndex, uint32_t srcIndex, int32_t n = -1) const;
    // Copies n raw elements from srcIndex to dstIndex, with exact growth to dstIndex + n;
    // count = max(count, dstIndex + n).
    virtual void setRange(const void* src, uint32_t n, uint32_t srcIndex, uint32_t dstIndex);
    // Adds n elements of src, from element srcIndex on, at the end (src may lie in this array).
    virtual void append(const void* src, uint32_t n, uint32_t srcIndex = 0);
    // Inserts n elements of src, from element srcIndex on, at the front.
    virtual void prepend(const void* src, uint32_t n, uint32_t srcIndex = 0);
    // Inserts n elements of src, from element srcIndex on, before element index; the tail
    // moves up (src may lie in this array).
    virtual void insert(uint32_t index, const void* src, uint32_t n, uint32_t srcIndex = 0);
    // Forgets the last n elements; storage kept.
    virtual void dropLast(uint32_t n);
    // Removes the first n elements; the rest moves down.
    virtual void dropFirst(uint32_t n);
    // Removes n elements from index on; the tail moves down.
    virtual void removeRange(uint32_t index, uint32_t n);
    // Copies the last n elements to dst at element dstIndex, then drops them.
    virtual void popLast(void* dst, uint32_t n, uint32_t dstIndex = 0);
    // Copies the first n elements to dst at element dstIndex, then removes them.
    virtual void popFirst(void* dst, uint32_t n, uint32_t dstIndex = 0);
    // Copies n elements from index on to dst at element dstIndex, then removes them.
    virtual void extract(uint32_t index, void* dst, uint32_t n, uint32_t dstIndex = 0);
    // Byte-wise comparison of a range with raw elements of the same type.
    virtual int32_t compareRange(uint32_t index, const void* other, uint32_t otherCount, uint32_t otherStart,
                                 int32_t n) const;
    // Empties the array: count and position 0; storage kept.
    virtual void clear();
    // Frees the storage; count, capacity and position 0.
    virtual void releaseStorage();
    // Exchanges elements i and j.
    virtual void swap(uint32_t i, uint32_t j);
    // Reverses the order of the elements in place.
    virtual void reverse();
    // The number of sample elements that samples() holds.
    virtual uint32_t sampleCount() const { return 5; }
    // Five static sample elements.
    virtual const void* samples() const = 0;
    // The text and the hex form of one element, appended to a buffer.
    virtual void appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const = 0;
    virtual void appendElementHex(str::strbuffer::StrBuffer* buffer, const void* element) const = 0;
    // The class name, " [", the element texts separated by single spaces, "]".
    // A null buffer is replaced by a new pooled one (the caller releases it); without
    // `append` the buffer is emptied first. Returns the buffer.
    virtual str::strbuffer::StrBuffer* toString(str::strbuffer::StrBuffer* buffer, bool append) const;
    // An element named after the class with a length attribute and the hex body.
    virtual str::strbuffer::StrBuffer* toXml(str::strbuffer::StrBuffer* buffer, bool append) const;
    // Feeds the count << shift storage bytes to the digester, finishes it and returns
    // its result(out, size). 0 without a digester.
    virtual uint32_t digest(digest::IDigester* digester, void* out, uint32_t size) const;
    // The hex form of every element, no separators.
    virtual str::strbuffer::StrBuffer* appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const;
    // The element comparator singleton of the class.
    virtual base::IComparator* comparator() const = 0;
    // Exchanges elements i and j through caller-given room for one element.
    virtual void swapVia(uint32_t i, uint32_t j, void* temp);

    // IEnumerable: pooled iterators the caller releases.
    IteratorBase* iterator() override;
    IteratorBase* reverseIterator() override;
    IteratorBase* iteratorAt(int32_t i) override;
    IteratorBase* reverseIteratorAt(int32_t i) override;
    void* elementPtr(int32_t i) override;

    // IInputStreamable: a pooled s::col::CollectionInputStream over the elements.
    io::IInputStream* openInputStream() override;

    // The stream views over the storage bytes (count << shift readable), sharing `position`.
    bool read(void* dst, uint32_t byteCount, uint32_t* outCount) override;
    bool write(const void* src, uint32_t byteCount, uint32_t* outCount) override;
    bool flush() override { return true; }
    void close() override { position_ = 0; }
    int64_t getPosition() override { return position_; }
    bool isSeekable() override { return true; }
    int64_t rewind() override;
    int64_t seekToEnd() override;
    int64_t seek(int64_t position) override;
    int64_t seekFromEnd(int64_t n) override;
    int64_t skip(int64_t n) override;
    int64_t skipBack(int64_t n) override;

    uint8_t shift() const { return shift_; }
    uint32_t elementSize() const { return 1u << shift_; }
    uint32_t capacity() const { return capacity_; }
    uint8_t* items() { return items_; }
    const uint8_t* items() const { return items_; }

protected:
    explicit ArrayBase(uint8_t shift) : shift_(shift) {}

    // Reallocates to exactly `n` elements (n >= count).
    void reallocate(uint32_t n);
    // Exact growth: capacity at least n.
    void reserveExact(uint32_t n);
    // Growth policy: steps until the capacity is at least n, then one reallocation.
    void reserve(uint32_t n);
    // Room for n more elements: one step for a single element, the policy for several.
    // False, with nothing changed, when the count would pass the largest an array holds
    // (its bytes must stay countable in 32 bits).
    bool makeRoomFor(uint32_t n);
    // Whether `n` elements of this array's width fit that limit.
    bool fitsCount(uint64_t n) const { return n <= (uint64_t{UINT32_MAX} >> shift_); }
    // Frees the storage and zeroes the counters (the part of releaseStorage every array shares).
    void freeStorage();
    // The buffer the text operations write to: a new pooled one when `buffer` is null (null
    // only when out of memory), else `buffer`, emptied first unless `append`.
    static str::strbuffer::StrBuffer* targetBuffer(str::strbuffer::StrBuffer* buffer, bool append);
    uint8_t* at(uint32_t i) { return items_ + (static_cast<std::size_t>(i) << shift_); }
    const uint8_t* at(uint32_t i) const { return items_ + (static_cast<std::size_t>(i) << shift_); }

    uint8_t shift_;
    uint8_t* items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    uint32_t position_ = 0;
};

} // namespace s::col::_array
