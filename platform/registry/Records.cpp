/*
 * Builds the key and value information records as byte vectors: the fixed header first, then the
 * name or data. It then hands each record to deliver, which applies the partial-copy size rules.
 * keyNameInformation, valueInformation and deliverKeyFull choose the layout for their class, and
 * readValueRow fills the ValueRow that valueInformation reads.
 */
#include "platform/registry/Records.h"

#include <cstddef>
#include <cstring>

namespace plat::registry::detail {

namespace {

// Copies a record of `fixed` header bytes followed by `tail` bytes into a caller's buffer with
// the platform's rules: too small for the header -> kStatusBufferTooSmall; header fits but not
// the whole -> the header is written, kStatusBufferOverflow; in both cases the needed size is
// reported.
Status deliver(const std::vector<uint8_t>& record, size_t fixed, void* buffer, uint32_t length,
               uint32_t* resultLength) {
    putResultLength(resultLength, record.size());
    // A null buffer is accepted only when the record is empty. The needed size has already been
    // reported at this point.
    if (length < fixed || (!buffer && record.size() > 0)) return kStatusBufferTooSmall;
    if (length < record.size()) {
        // For example, with a 16-byte header, a 10-byte name and a length of 20, only the header
        // is copied, the status is overflow and the result length is 26.
        std::memcpy(buffer, record.data(), fixed);
        return kStatusBufferOverflow;
    }
    std::memcpy(buffer, record.data(), record.size());
    return kStatusSuccess;
}

template <class T>
std::vector<uint8_t> record(const T& head, size_t fixed, const void* tail, size_t tailBytes) {
    std::vector<uint8_t> out(fixed + tailBytes);
    // Only the first `fixed` bytes of head are copied, which leaves out the one-element
    // placeholder array at the end of each header type.
    std::memcpy(out.data(), &head, fixed);
    if (tailBytes) std::memcpy(out.data() + fixed, tail, tailBytes);
    return out;
}

// deliver() of a record made of the first `fixed` bytes of `head` and `tailBytes` of `tail`.
template <class T>
Status deliverRecord(const T& head, size_t fixed, const void* tail, size_t tailBytes, void* buffer,
                     uint32_t length, uint32_t* resultLength) {
    return deliver(record(head, fixed, tail, tailBytes), fixed, buffer, length, resultLength);
}

} // namespace

Status keyNameInformation(uint32_t infoClass, const Blob& name, int64_t written, void* buffer,
                          uint32_t length, uint32_t* resultLength) {
    // Names are UTF-16 with no terminator, so the byte count is twice the unit count.
    const uint32_t nameBytes = static_cast<uint32_t>(name.size() * 2);
    switch (infoClass) {
    case kKeyBasicInformation: {
        KeyBasicInformation h{written, 0, nameBytes, {0}};
        return deliverRecord(h, offsetof(KeyBasicInformation, name), name.data(), nameBytes, buffer, length,
                             resultLength);
    }
    case kKeyNameInformation: {
        KeyNameInformation h{nameBytes, {0}};
        return deliverRecord(h, offsetof(KeyNameInformation, name), name.data(), nameBytes, buffer, length,
                             resultLength);
    }
    default:
        return kStatusInvalidInfoClass;
    }
}

Status valueInformation(const ValueRow& v, uint32_t infoClass, void* buffer, uint32_t length,
                        uint32_t* resultLength) {
    const uint32_t nameBytes = static_cast<uint32_t>(v.name.size() * 2);
    const uint32_t dataBytes = static_cast<uint32_t>(v.data.size());
    switch (infoClass) {
    case kKeyValueBasicInformation: {
        KeyValueBasicInformation h{0, v.type, nameBytes, {0}};
        return deliverRecord(h, offsetof(KeyValueBasicInformation, name), v.name.data(), nameBytes, buffer,
                             length, resultLength);
    }
    case kKeyValueFullInformation: {
        const size_t fixed = offsetof(KeyValueFullInformation, name);
        // The data begins at the first 4-byte boundary after the name. For example, a 20-byte
        // header and a 3-unit name end at 26, so the data starts at 28.
        const uint32_t dataOffset = static_cast<uint32_t>((fixed + nameBytes + 3) & ~size_t(3));
        KeyValueFullInformation h{0, v.type, dataOffset, dataBytes, nameBytes, {0}};
        // The vector starts zero-filled, so the padding between name and data is zero.
        std::vector<uint8_t> rec(dataOffset + dataBytes, 0);
        std::memcpy(rec.data(), &h, fixed);
        if (nameBytes) std::memcpy(rec.data() + fixed, v.name.data(), nameBytes);
        if (dataBytes) std::memcpy(rec.data() + dataOffset, v.data.data(), dataBytes);
        return deliver(rec, fixed, buffer, length, resultLength);
    }
    case kKeyValuePartialInformation: {
        KeyValuePartialInformation h{0, v.type, dataBytes, {0}};
        return deliverRecord(h, offsetof(KeyValuePartialInformation, data), v.data.data(), dataBytes, buffer,
                             length, resultLength);
    }
    default:
        return kStatusInvalidInfoClass;
    }
}

bool readValueRow(sqlite3_stmt* st, ValueRow* out) {
    if (!columnBlob(st, 0, &out->name)) return false;
    out->type = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
    const void* p = sqlite3_column_blob(st, 2);
    int n = sqlite3_column_bytes(st, 2);
    // SQLite returns a null pointer both for empty data and when it runs out of memory. The
    // connection's error code tells the two apart, so empty data still succeeds.
    if (!p) {
        out->data.clear();
        return sqlite3_errcode(sqlite3_db_handle(st)) != SQLITE_NOMEM;
    }
    out->data.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return true;
}
Status deliverKeyFull(const KeyFullInformation& head, void* buffer, uint32_t length, uint32_t* resultLength) {
    // With no class name appended, the record is the header alone, and classOffset points just
    // past it.
    return deliverRecord(head, offsetof(KeyFullInformation, className), nullptr, 0, buffer, length,
                         resultLength);
}

} // namespace plat::registry::detail
