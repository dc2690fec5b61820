#pragma once
// The information records the key and value services fill in: a fixed header followed by a
// name or data, delivered into the caller's buffer with the platform's size rules.
#include "platform/registry/Store.h"

namespace plat::registry::detail {

struct ValueRow {
    Blob name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// The basic or the name record of a key.
Status keyNameInformation(uint32_t infoClass, const Blob& name, int64_t written, void* buffer,
                          uint32_t length, uint32_t* resultLength);
// The basic, full or partial record of a value.
Status valueInformation(const ValueRow& v, uint32_t infoClass, void* buffer, uint32_t length,
                        uint32_t* resultLength);
// The full record of a key: counts and longest names of its sub-keys and values.
Status deliverKeyFull(const KeyFullInformation& head, void* buffer, uint32_t length, uint32_t* resultLength);
// A value row from a statement whose columns are name, type, data; false when SQLite could not
// deliver a column (out of memory).
bool readValueRow(sqlite3_stmt* st, ValueRow* out);

} // namespace plat::registry::detail
