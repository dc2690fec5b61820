/*
 * Declares the text class, which owns a UTF-16 block and implements both the IStr text operations
 * and a byte stream over the same storage. Every change of length goes through putLength, which
 * keeps a zero unit after the text. Growth goes through roomFor, reserve and grow into reallocate,
 * all capped at kMaxLength. The stream methods share position_, a byte offset kept apart from the
 * text length. Buffers are pooled objects: the free helpers at the end make them, and release()
 * gives them back.
 */
#pragma once
// The one text class: a pooled, growable UTF-16 buffer (see IStr for the operations).
//
//   StrBuffer* s = s::str::strbuffer::newStr(u"size: ");
//   s->append(int64_t{1024})->appendChar(u' ')->append(u"bytes");
//   use(s->cStr());
//   s->release();
#include "core/str/IStr.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::str::strbuffer {

// The chaining methods return StrBuffer* rather than IStr*, so calls on their result still reach
// this class's overloads.
class StrBuffer final : public IStr {
    S_POOLED_OBJECT(StrBuffer, u"s_str_strbuffer_StrBuffer")

  public:
    // The longest text a buffer holds, in units: its bytes and a terminator stay countable in
    // 32 bits. An operation that would pass it changes nothing (write() answers false).
    static constexpr uint32_t kMaxLength = 0x7FFFFFFE;

    StrBuffer() = default;
    ~StrBuffer() override;
    // Copying is deleted because the destructor frees data_; two owners of one block would free it
    // twice.
    StrBuffer(const StrBuffer&) = delete;
    StrBuffer& operator=(const StrBuffer&) = delete;

    // Exchanges text, length and capacity with another buffer (positions stay).
    void swapStorage(StrBuffer* other);

    // --- IPoolable: back to the state of a new buffer, storage freed ---
    void reset() override { releaseStorage(); }

    // --- IComparable: value order of the texts ---
    int32_t compare(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    int32_t compareNoCase(const base::IComparable* other,
                          base::IComparator* comparator = nullptr) const override;
    bool equals(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    bool equalsNoCase(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    uint32_t hash() const override;
    uint32_t hashNoCase() const override;

    // --- both stream views over the storage bytes, one shared position ---
    bool read(void* dst, uint32_t byteCount, uint32_t* outCount) override;
    bool write(const void* src, uint32_t byteCount, uint32_t* outCount) override;
    bool flush() override { return true; }
    // Closing only rewinds. The text and storage stay, so the buffer can be read again.
    void close() override { position_ = 0; }
    // A byte offset, not a unit index.
    int64_t getPosition() override { return position_; }
    bool isSeekable() override { return true; }
    int64_t rewind() override;
    int64_t seekToEnd() override;
    int64_t seek(int64_t position) override;
    int64_t seekFromEnd(int64_t n) override;
    int64_t skip(int64_t n) override;
    int64_t skipBack(int64_t n) override;

    // --- IStr ---
    using IStr::append;
    using IStr::assign;

    // Const because putLength has already written the terminator. Returns null for an empty text.
    char16_t* terminate() const override;
    uint32_t length() const override { return length_; }
    // The text keeps at most the units its storage holds, and never more than kMaxLength.
    void setLength(uint32_t n) override {
        const uint32_t most = capacity_ < kMaxLength ? capacity_ : kMaxLength;
        // Example: with capacity 10, setLength(25) leaves a length of 10.
        putLength(n < most ? n : most);
    }
    uint32_t capacity() const override { return capacity_; }
    void reserveExact(uint32_t n) override;
    void grow() override;
    void reserve(uint32_t n) override;
    void clear() override;
    void releaseStorage() override;
    // Null until storage exists; cStr() gives a pointer even for an empty text.
    char16_t* data() const override { return data_; }
    const char16_t* cStr() const override;
    uint32_t reverse() override;
    StrBuffer* toLowerCase() override;
    StrBuffer* toUpperCase() override;
    StrBuffer* capitalize() override;
    // No range check: i must be below length().
    char16_t charAt(uint32_t i) const override { return data_[i]; }
    char16_t charAtLower(uint32_t i) const override;
    char16_t charAtUpper(uint32_t i) const override;
    bool indexOfChar(char16_t ch, uint32_t* out, uint32_t from = 0) const override;
    bool indexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from = 0) const override;
    bool indexOfAny(const char16_t* set, int32_t n, uint32_t* out, uint32_t from = 0) const override;
    bool indexOfAnyNoCase(const char16_t* set, int32_t n, uint32_t* out, uint32_t from = 0) const override;
    bool lastIndexOfChar(char16_t ch, uint32_t* out, uint32_t from = kEnd) const override;
    bool lastIndexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from = kEnd) const override;
    bool lastIndexOfAny(const char16_t* set, int32_t n, uint32_t* out, uint32_t from = kEnd) const override;
    bool lastIndexOfAnyNoCase(const char16_t* set, int32_t n, uint32_t* out,
                              uint32_t from = kEnd) const override;
    bool indexOf(const char16_t* text, uint32_t* out, uint32_t from = 0) const override;
    bool indexOfNoCase(const char16_t* text, uint32_t* out, uint32_t from = 0) const override;
    bool lastIndexOf(const char16_t* text, uint32_t* out, uint32_t from = kEnd) const override;
    bool lastIndexOfNoCase(const char16_t* text, uint32_t* out, uint32_t from = kEnd) const override;
    bool regionMatches(uint32_t i, const char16_t* text, uint32_t j = 0, int32_t len = -1) const override;
    bool regionMatchesNoCase(uint32_t i, const char16_t* text, uint32_t j = 0,
                             int32_t len = -1) const override;
    bool endsWith(const char16_t* text, int32_t len = -1) const override;
    bool endsWithNoCase(const char16_t* text, int32_t len = -1) const override;
    bool startsWith(const char16_t* text, int32_t len = -1) const override;
    bool startsWithNoCase(const char16_t* text, int32_t len = -1) const override;
    StrBuffer* trimRight() override;
    StrBuffer* trimRightKeep(uint32_t min) override;
    StrBuffer* trimRightChars(const char16_t* set, int32_t n = -1) override;
    StrBuffer* trimRightCharsKeep(const char16_t* set, uint32_t min, int32_t n = -1) override;
    StrBuffer* trimLeft() override;
    StrBuffer* trimLeftChars(const char16_t* set, int32_t n = -1) override;
    int32_t compareAt(uint32_t i, const char16_t* text, uint32_t j = 0, int32_t len = -1) const override;
    int32_t compareAtNoCase(uint32_t i, const char16_t* text, uint32_t j = 0,
                            int32_t len = -1) const override;
    StrBuffer* prepend(const char16_t* units, int32_t n = -1) override;
    StrBuffer* appendNarrow(const char* bytes, int32_t n) override;
    StrBuffer* appendChars(const char16_t* units, int32_t n) override;
    StrBuffer* appendChar(char16_t ch) override {
        if (length_ == capacity_) {
            // At kMaxLength the unit is dropped, and the call still returns this.
            if (length_ >= kMaxLength) return this;
            grow();
        }
        // grow() has left at least one free unit, and the spare unit beyond capacity_ then takes
        // the terminator that putLength writes.
        data_[length_] = ch;
        putLength(length_ + 1);
        return this;
    }
    StrBuffer* appendHex(const uint64_t* items, uint32_t count) override;
    StrBuffer* appendHex(const int64_t* items, uint32_t count) override;
    StrBuffer* appendHex(const uint32_t* items, uint32_t count) override;
    StrBuffer* appendHex(const int32_t* items, uint32_t count) override;
    StrBuffer* appendHex(const uint16_t* items, uint32_t count) override;
    StrBuffer* appendHex(const int16_t* items, uint32_t count) override;
    StrBuffer* appendHex(const uint8_t* items, uint32_t count) override;
    StrBuffer* appendHex(const int8_t* items, uint32_t count) override;
    StrBuffer* appendHex(const float* items, uint32_t count) override;
    StrBuffer* appendHex(const double* items, uint32_t count) override;
    StrBuffer* replace(const char16_t* what, const char16_t* with) override;
    StrBuffer* replaceNoCase(const char16_t* what, const char16_t* with) override;
    StrBuffer* clone() const override;
    StrBuffer* keepRange(uint32_t i, uint32_t end = kToEnd) override;
    StrBuffer* substring(uint32_t i, uint32_t end = kToEnd) const override;
    StrBuffer* beforeLastChar(char16_t ch, uint32_t from = kEnd) const override;
    StrBuffer* beforeLastCharNoCase(char16_t ch, uint32_t from = kEnd) const override;
    StrBuffer* beforeLastAny(const char16_t* set, int32_t n, uint32_t from = kEnd) const override;
    StrBuffer* beforeLastAnyNoCase(const char16_t* set, int32_t n, uint32_t from = kEnd) const override;
    StrBuffer* beforeLast(const char16_t* text, uint32_t from = kEnd) const override;
    StrBuffer* beforeLastNoCase(const char16_t* text, uint32_t from = kEnd) const override;
    uint32_t digest(digest::IDigester* digester, void* out, uint32_t size) const override;
    ArrayU08* toUtf8(ArrayU08* bytes = nullptr, bool append = false) const override;
    ArrayU08* toUtf8Raw(ArrayU08* bytes = nullptr, bool append = false) const override;
    StrBuffer* fromUtf8(const char* text, bool append = false, int32_t byteLen = -1) override;
    ArrayU08* toCodePage(const CodePage* codePage, ArrayU08* bytes = nullptr,
                         bool append = false) const override;
    ArrayU08* toCodePageRaw(const CodePage* codePage, ArrayU08* bytes = nullptr,
                            bool append = false) const override;
    StrBuffer* fromCodePage(const CodePage* codePage, const void* bytes, bool append = false,
                            int32_t byteLen = -1) override;
    ArrayU08* toOem(ArrayU08* bytes = nullptr, bool append = false) const override;
    ArrayU08* toOemRaw(ArrayU08* bytes = nullptr, bool append = false) const override;
    StrBuffer* fromOem(const char* text, bool append = false, int32_t byteLen = -1) override;
    int32_t toInt() const override;
    int64_t toInt64() const override;
    float toFloat() const override;
    bool isHex() const override;
    uint32_t hexDigitAt(uint32_t i) const override;
    ArrayU08* hexToBytes(ArrayU08* bytes = nullptr, bool append = false) const override;
    bool isInteger() const override;
    StrArray* split(char16_t ch) const override;
    StrArray* splitWords(bool dropStopWord) const override;
    // Any call that reallocates invalidates this pointer, since reallocate frees the old block.
    char16_t* charPtrAt(uint32_t i) const override { return data_ + i; }
    StrBuffer* appendAscii(const char* text) override;
    StrBuffer* append(int64_t v) override;
    StrBuffer* append(uint64_t v) override;
    StrBuffer* append(uint32_t v) override;
    StrBuffer* append(uint16_t v) override;
    StrBuffer* append(uint8_t v) override;
    StrBuffer* append(int32_t v) override;
    StrBuffer* append(int16_t v) override;
    StrBuffer* append(int8_t v) override;
    StrBuffer* append(float v) override;
    StrBuffer* append(double v) override;
    StrBuffer* append(const IStr* other) override;
    StrBuffer* append(const char16_t* text) override;
    StrBuffer* assign(int64_t v) override;
    StrBuffer* assign(uint64_t v) override;
    StrBuffer* assign(uint32_t v) override;
    StrBuffer* assign(uint16_t v) override;
    StrBuffer* assign(uint8_t v) override;
    StrBuffer* assign(int32_t v) override;
    StrBuffer* assign(int16_t v) override;
    StrBuffer* assign(int8_t v) override;
    StrBuffer* assign(float v) override;
    StrBuffer* assign(double v) override;
    StrBuffer* assign(const IStr* other) override;
    StrBuffer* assign(const char16_t* text) override;
    strbuffer::Iterator* iterator() override;
    strbuffer::Iterator* reverseIterator() override;
    strbuffer::Iterator* iteratorAt(int32_t i) override;
    strbuffer::Iterator* reverseIteratorAt(int32_t i) override;

  private:
    // Every change of length goes through here, which also writes the terminator, so that
    // reading the text (cStr) never writes and threads may read one text at once.
    void putLength(uint32_t n) {
        length_ = n;
        // Index n fits for any n up to capacity_, because the block holds capacity_ + 1 units;
        // callers keep n within that.
        if (data_) data_[n] = 0;
    }
    // Room for `total` units in all (the growth policy, or exactly); false, with nothing
    // changed, beyond kMaxLength.
    bool roomFor(uint64_t total, bool exact = false);
    // roomFor() for `count` more units that may lie in this very buffer: where they are after
    // it, or null beyond kMaxLength.
    const char16_t* roomKeeping(const char16_t* units, uint32_t count);
    // Frees the old block, so pointers into data_ taken earlier no longer hold. roomKeeping exists
    // for sources that lie inside this buffer.
    void reallocate(uint32_t newCapacity);
    StrBuffer* appendNumber(const char* narrow, int32_t count);
    template <class T> StrBuffer* appendHexItems(const T* items, uint32_t count, uint32_t width);
    template <class Fn> StrBuffer* assignVia(Fn appendTo);
    template <class Search> StrBuffer* beforeLastVia(Search search) const;
    template <bool NoCase> StrBuffer* replaceImpl(const char16_t* what, const char16_t* with);
    // countZero decides whether the zero byte written after the data counts in the array's count.
    ArrayU08* encode(int32_t codePage, ArrayU08* bytes, bool append, bool countZero) const;
    // A negative byteLen means the input ends at a zero unit for UTF-16, or at a zero byte for
    // other code pages.
    StrBuffer* decode(int32_t codePage, const void* bytes, bool append, int32_t byteLen);

    // A malloc'd block of capacity_ + 1 units owned by this buffer; null until the first
    // reallocate and after releaseStorage.
    char16_t* data_ = nullptr;
    // Units of text, never above capacity_.
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
    // A byte offset from 0 to kMaxLength * 2, which may lie beyond the text.
    uint32_t position_ = 0;
};

// Free helpers; each returns a pooled buffer that the caller releases.
StrBuffer* newStr(const char16_t* text);
StrBuffer* newStr(const IStr* text);
StrBuffer* newStrConcat(const char16_t* a, const char16_t* b);
StrBuffer* newStrConcat(const IStr* a, const IStr* b);
// dir, a backslash, then name. The backslash is the joiner of registry and settings
// paths; file paths are built by the path classes, not here.
StrBuffer* newStrPath(const char16_t* dir, const char16_t* name);
StrBuffer* newStrPath(const IStr* dir, const IStr* name);
// dir, a backslash, name, then ".lnk".
StrBuffer* newStrLinkPath(const char16_t* dir, const char16_t* name);
StrBuffer* newStrLinkPath(const IStr* dir, const IStr* name);
// Case-insensitive order of two buffers (compareNoCase), in the shape of a sort's
// comparison function: the elements are StrBuffer pointers.
int32_t compareTextNoCase(void* x, void* y, void* userData = nullptr);

} // namespace s::str::strbuffer
