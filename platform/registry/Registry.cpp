/*
 * Implements the key and value services over the SQLite store. Keys are rows of `keys` with a
 * parent id, a name, its folded form and a write time, and values are rows of `vals` belonging to
 * a key. Every entry point holds the store's recursive mutex for its whole run, resolves the
 * handle or name first, and wraps changes in writeTransaction. SQLite result codes become statuses
 * through sqliteFailure. Names are matched by their folded form and stored as spelled. Handles
 * come from newHandle and map to key ids, and close removes them.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/Records.h"
#include "platform/registry/Store.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace plat::registry {

using namespace detail;

namespace {

// Backslashes separate components and empty components are dropped. For example, "\A\\B\" gives A
// and B, and "\" gives nothing.
std::vector<Blob> splitPath(const Blob& path) {
    std::vector<Blob> parts;
    Blob cur;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}
// Resolves the start key and components of an object name.
Status parseName(Store& s, const ObjectAttributes* attributes, int64_t* start, std::vector<Blob>* parts) {
    if (!attributes) return kStatusInvalidParameter;
    Blob name = fromCounted(attributes->objectName);
    *start = 0;
    // A name relative to a root key must not start with a backslash, and a name without a root
    // must start with one. Either mismatch is a syntax error.
    if (attributes->rootDirectory) {
        Status st = keyOf(s, attributes->rootDirectory, start);
        if (st != kStatusSuccess) return st;
        if (!name.empty() && name[0] == u'\\') return kStatusObjectPathSyntaxBad;
    } else if (name.empty() || name[0] != u'\\') {
        return kStatusObjectPathSyntaxBad;
    }
    *parts = splitPath(name);
    return kStatusSuccess;
}

// Walks `count` components from `start`; the key reached, or a not-found status.
Status walk(Store& s, int64_t start, const std::vector<Blob>& parts, size_t count, int64_t* out) {
    int64_t id = start;
    for (size_t i = 0; i < count; ++i) {
        int rc = 0;
        // findChild signals an SQLite failure with a negative id, setting rc, and a missing child
        // with 0.
        id = findChild(s, id, foldName(parts[i]), &rc);
        if (id < 0) return sqliteFailure(s, rc);
        if (id == 0) return kStatusObjectNameNotFound;
    }
    *out = id;
    return kStatusSuccess;
}
// The start of createKey and openKey: the handle cleared, the store opened on first use and
// the object name resolved.
Status readyName(Store& s, Handle* outKey, const ObjectAttributes* attributes, int64_t* start,
                 std::vector<Blob>* parts) {
    if (!outKey) return kStatusInvalidParameter;
    *outKey = nullptr;
    if (Status st = ready(s); st != kStatusSuccess) return st;
    return parseName(s, attributes, start, parts);
}
} // namespace

// --- Keys ---------------------------------------------------------------------------------

Status createKey(Handle* outKey, uint32_t, const ObjectAttributes* attributes, uint32_t, const UnicodeString*,
                 uint32_t, uint32_t* disposition) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t start = 0;
    std::vector<Blob> parts;
    if (Status st = readyName(s, outKey, attributes, &start, &parts); st != kStatusSuccess) return st;
    // An empty relative name opens the root key itself. An empty absolute name, such as "\", names
    // no key and is invalid.
    if (parts.empty()) {
        if (start == 0) return kStatusObjectNameInvalid;
        *outKey = newHandle(s, HandleKind::Key, start);
        if (disposition) *disposition = kOpenedExistingKey;
        return kStatusSuccess;
    }
    int64_t id = 0;
    uint32_t how = kOpenedExistingKey;
    Status st = writeTransaction(s, [&]() -> Status {
        int64_t parent = 0;
        // Every component but the last must already exist. A missing intermediate key gives a
        // not-found status instead of being created.
        if (Status w = walk(s, start, parts, parts.size() - 1, &parent); w != kStatusSuccess) return w;
        int rc = 0;
        id = findChild(s, parent, foldName(parts.back()), &rc);
        if (id < 0) return sqliteFailure(s, rc);
        if (id > 0) return kStatusSuccess;
        how = kCreatedNewKey;
        id = insertKey(s, parent, parts.back(), &rc);
        if (id < 0) return sqliteFailure(s, rc);
        // Creating a key changes its parent's write time. An existing key leaves the parent
        // untouched and reports kOpenedExistingKey.
        return touchKey(s, parent);
    });
    if (st != kStatusSuccess) return st;
    *outKey = newHandle(s, HandleKind::Key, id);
    if (disposition) *disposition = how;
    return kStatusSuccess;
}

Status openKey(Handle* outKey, uint32_t, const ObjectAttributes* attributes) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t start = 0;
    std::vector<Blob> parts;
    if (Status st = readyName(s, outKey, attributes, &start, &parts); st != kStatusSuccess) return st;
    if (parts.empty() && start == 0) return kStatusObjectNameInvalid;
    int64_t id = 0;
    // An empty relative name walks no components, so the new handle refers to the root key.
    if (Status st = walk(s, start, parts, parts.size(), &id); st != kStatusSuccess) return st;
    *outKey = newHandle(s, HandleKind::Key, id);
    return kStatusSuccess;
}

Status deleteKey(Handle key) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    // Keys that isFixed reports cannot be deleted. The same keys are refused by renameKey below.
    if (isFixed(s, id)) return kStatusAccessDenied;
    return writeTransaction(s, [&]() -> Status {
        Stmt st = statementFor(s, "SELECT 1 FROM keys WHERE parent=? LIMIT 1", id);
        if (!st) return kStatusRegistryIoFailed;
        int rc = step(st);
        // A key with sub-keys is refused. Its values are deleted before the key row.
        if (rc == SQLITE_ROW) return kStatusCannotDelete;
        if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
        st = statementFor(s, "DELETE FROM vals WHERE key=?", id);
        if (!st) return kStatusRegistryIoFailed;
        if ((rc = step(st)) != SQLITE_DONE) return sqliteFailure(s, rc);
        st = statementFor(s, "DELETE FROM keys WHERE id=?", id);
        if (!st) return kStatusRegistryIoFailed;
        if ((rc = step(st)) != SQLITE_DONE) return sqliteFailure(s, rc);
        return kStatusSuccess;
    });
}

Status flushKey(Handle key) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    // Every commit is already synchronised; a flush also moves the log into the main file.
    // Busy means readers of other processes hold part of the log: what they leave is moved by
    // a later checkpoint, and nothing committed is at risk.
    int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return rc == SQLITE_OK || rc == SQLITE_BUSY ? kStatusSuccess : sqliteFailure(s, rc);
}

Status queryKey(Handle key, uint32_t infoClass, void* buffer, uint32_t length, uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Stmt st = statementFor(s, "SELECT name, written FROM keys WHERE id=?", id);
    if (!st) return kStatusRegistryIoFailed;
    int rc = step(st);
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    Blob name;
    if (!columnBlob(st, 0, &name)) return kStatusNoMemory;
    int64_t written = sqlite3_column_int64(st, 1);
    // Every class other than full goes to keyNameInformation, which rejects classes it does not
    // know.
    if (infoClass != kKeyFullInformation)
        return keyNameInformation(infoClass, name, written, buffer, length, resultLength);
    KeyFullInformation h{};
    h.lastWriteTime = written;
    h.classOffset = static_cast<uint32_t>(offsetof(KeyFullInformation, className));
    // The longest sub-key name and the value name and data sizes come from SQLite's length() over
    // the stored columns. Keys or values that do not exist count as 0 through coalesce.
    st = statementFor(s, "SELECT count(*), coalesce(max(length(name)),0) FROM keys WHERE parent=?", id);
    if (!st) return kStatusRegistryIoFailed;
    if ((rc = step(st)) != SQLITE_ROW) return sqliteFailure(s, rc);
    h.subKeys = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
    h.maxNameLen = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
    st = statementFor(s,
                      "SELECT count(*), coalesce(max(length(name)),0), coalesce(max(length(data)),0)"
                      " FROM vals WHERE key=?",
                      id);
    if (!st) return kStatusRegistryIoFailed;
    if ((rc = step(st)) != SQLITE_ROW) return sqliteFailure(s, rc);
    h.values = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
    h.maxValueNameLen = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
    h.maxValueDataLen = static_cast<uint32_t>(sqlite3_column_int64(st, 2));
    return deliverKeyFull(h, buffer, length, resultLength);
}

Status enumerateKey(Handle key, uint32_t index, uint32_t infoClass, void* buffer, uint32_t length,
                    uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    if (infoClass != kKeyBasicInformation && infoClass != kKeyNameInformation) return kStatusInvalidInfoClass;
    // Sub-keys are listed in id order, which is creation order, and a rename keeps a key's place.
    // An index at or past the count gives kStatusNoMoreEntries.
    Stmt st =
        statementFor(s, "SELECT name, written FROM keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?", id);
    if (!st) return kStatusRegistryIoFailed;
    bindInt(st, 2, index);
    int rc = step(st);
    if (rc == SQLITE_DONE) return kStatusNoMoreEntries;
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    Blob name;
    if (!columnBlob(st, 0, &name)) return kStatusNoMemory;
    return keyNameInformation(infoClass, name, sqlite3_column_int64(st, 1), buffer, length, resultLength);
}

Status renameKey(Handle key, const UnicodeString* newName) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Blob name = fromCounted(newName);
    if (name.empty() || name.find(u'\\') != Blob::npos) return kStatusObjectNameInvalid;
    if (isFixed(s, id)) return kStatusAccessDenied;
    return writeTransaction(s, [&]() -> Status {
        Stmt st = statementFor(s, "SELECT parent FROM keys WHERE id=?", id);
        if (!st) return kStatusRegistryIoFailed;
        int rc = step(st);
        if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
        int64_t parent = sqlite3_column_int64(st, 0);
        Blob fold = foldName(name);
        int64_t other = findChild(s, parent, fold, &rc);
        if (other < 0) return sqliteFailure(s, rc);
        // Finding the key itself is allowed, so a rename that only changes spelling succeeds. Any
        // other key with the same folded name is a collision.
        if (other != 0 && other != id) return kStatusObjectNameCollision;
        // The renamed key gets a new write time. Its parent's write time is not changed.
        st = statement(s, "UPDATE keys SET name=?, fold=?, written=? WHERE id=?");
        if (!st) return kStatusRegistryIoFailed;
        bindBlob(st, 1, name);
        bindBlob(st, 2, fold);
        bindInt(st, 3, nowFileTime());
        bindInt(st, 4, id);
        if ((rc = step(st)) != SQLITE_DONE) return sqliteFailure(s, rc);
        return kStatusSuccess;
    });
}

Status setInformationKey(Handle key, uint32_t infoClass, const void* buffer, uint32_t length) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    // Class 0 sets the last-write time; the others have no meaning here.
    if (infoClass != 0) return kStatusInvalidInfoClass;
    if (!buffer || length < sizeof(int64_t)) return kStatusInvalidParameter;
    int64_t t = 0;
    // The time is copied out with memcpy, so the caller's buffer need not be aligned for int64_t.
    std::memcpy(&t, buffer, sizeof t);
    return writeTransaction(s, [&]() -> Status {
        Stmt st = statement(s, "UPDATE keys SET written=? WHERE id=?");
        if (!st) return kStatusRegistryIoFailed;
        bindInt(st, 1, t);
        bindInt(st, 2, id);
        int rc = step(st);
        return rc == SQLITE_DONE ? kStatusSuccess : sqliteFailure(s, rc);
    });
}

Status close(Handle handle) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Any kind of handle is closed here. An unknown or already-closed handle gives
    // kStatusInvalidHandle.
    return s.handles.erase(reinterpret_cast<uintptr_t>(handle)) ? kStatusSuccess : kStatusInvalidHandle;
}

// --- Values -------------------------------------------------------------------------------

Status setValueKey(Handle key, const UnicodeString* valueName, uint32_t, uint32_t type, const void* data,
                   uint32_t dataSize) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    // Data may be null only when its size is 0.
    if (dataSize > 0 && !data) return kStatusInvalidParameter;
    Blob name = fromCounted(valueName);
    return writeTransaction(s, [&]() -> Status {
        // An existing value keeps its place in the enumeration and the spelling of its name.
        Stmt st = statementFor(s,
                               "INSERT INTO vals(key, name, fold, type, data) VALUES(?,?,?,?,?)"
                               " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type,"
                               " data=excluded.data",
                               id);
        if (!st) return kStatusRegistryIoFailed;
        bindBlob(st, 2, name);
        bindBlob(st, 3, foldName(name));
        bindInt(st, 4, type);
        bindBytes(st, 5, data, dataSize);
        int rc = step(st);
        if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
        // Setting a value updates its key's write time in the same transaction.
        return touchKey(s, id);
    });
}

Status queryValueKey(Handle key, const UnicodeString* valueName, uint32_t infoClass, void* buffer,
                     uint32_t length, uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The result length is 0 on every failure path before a record is delivered. The same holds in
    // enumerateValueKey.
    putResultLength(resultLength, 0);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Stmt st = statementFor(s, "SELECT name, type, data FROM vals WHERE key=? AND fold=?", id);
    if (!st) return kStatusRegistryIoFailed;
    // The lookup is by folded name, so any spelling that folds the same finds the value, and the
    // record carries the stored spelling.
    bindBlob(st, 2, foldName(fromCounted(valueName)));
    int rc = step(st);
    if (rc == SQLITE_DONE) return kStatusObjectNameNotFound;
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    ValueRow row;
    if (!readValueRow(st, &row)) return kStatusNoMemory;
    return valueInformation(row, infoClass, buffer, length, resultLength);
}

Status enumerateValueKey(Handle key, uint32_t index, uint32_t infoClass, void* buffer, uint32_t length,
                         uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    putResultLength(resultLength, 0);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Stmt st =
        statementFor(s, "SELECT name, type, data FROM vals WHERE key=? ORDER BY id LIMIT 1 OFFSET ?", id);
    if (!st) return kStatusRegistryIoFailed;
    bindInt(st, 2, index);
    int rc = step(st);
    if (rc == SQLITE_DONE) return kStatusNoMoreEntries;
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    ValueRow row;
    if (!readValueRow(st, &row)) return kStatusNoMemory;
    return valueInformation(row, infoClass, buffer, length, resultLength);
}

Status deleteValueKey(Handle key, const UnicodeString* valueName) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Blob fold = foldName(fromCounted(valueName));
    return writeTransaction(s, [&]() -> Status {
        Stmt st = statementFor(s, "DELETE FROM vals WHERE key=? AND fold=?", id);
        if (!st) return kStatusRegistryIoFailed;
        bindBlob(st, 2, fold);
        int rc = step(st);
        if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
        // No deleted row means the value did not exist. The key's write time then stays as it was.
        if (sqlite3_changes(s.db) == 0) return kStatusObjectNameNotFound;
        return touchKey(s, id);
    });
}
} // namespace plat::registry
