#include "platform/registry/Registry.h"

#include "platform/text/Text.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace plat::registry {

namespace {

// The schema. Names are kept as their exact UTF-16 bytes, next to their case-folded form,
// which is what uniqueness and lookups use. Row ids grow, so "ORDER BY id" is creation order.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
    " written INTEGER NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));";

constexpr int kBusyTimeoutMs = 15000;

enum class HandleKind { Key, Token };

struct HandleObject {
    HandleKind kind;
    int64_t keyId;
};

using Blob = std::u16string;

struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    bool tried = false;
    Status state = kStatusSuccess;
    std::unordered_map<uintptr_t, HandleObject> handles;
    uintptr_t nextHandle = 1;
    std::vector<int64_t> fixedKeys;  // \Registry, its two hives and the user's key: never removed
    std::unordered_map<const char*, sqlite3_stmt*> statements;
};

// Never destroyed: handles may be closed from other statics' destructors at exit.
Store& store() {
    static Store& s = *new Store;
    return s;
}

int64_t nowFileTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // 100 ns units since 1601-01-01.
    return (static_cast<int64_t>(ts.tv_sec) + 11644473600LL) * 10000000LL + ts.tv_nsec / 100;
}

Blob foldName(const Blob& name) {
    if (name.empty()) return name;
    UErrorCode err = U_ZERO_ERROR;
    std::u16string out(name.size() + 8, u'\0');
    int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), name.data(),
                              static_cast<int32_t>(name.size()), U_FOLD_CASE_DEFAULT, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        err = U_ZERO_ERROR;
        out.assign(static_cast<size_t>(n), u'\0');
        n = u_strFoldCase(out.data(), n, name.data(), static_cast<int32_t>(name.size()), U_FOLD_CASE_DEFAULT,
                          &err);
    }
    if (U_FAILURE(err)) return name;
    out.resize(static_cast<size_t>(n));
    return out;
}

Blob fromCounted(const UnicodeString* s) {
    if (!s || !s->buffer || s->length == 0) return Blob();
    return Blob(s->buffer, s->length / 2);
}

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.config";
}

bool makeDirs(const std::string& path) {
    std::string part;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

Status sqliteFailure(Store& s, int rc) {
    int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        // From now on the store reads as unavailable; the file is left as it is.
        s.state = kStatusRegistryCorrupt;
        return kStatusRegistryCorrupt;
    }
    return kStatusRegistryIoFailed;
}

void closeDatabase(Store& s) {
    for (auto& [sql, stmt] : s.statements) sqlite3_finalize(stmt);
    s.statements.clear();
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// A cached statement in use. It is reset when the use ends: a statement left on a row would
// hold a read transaction open, and this connection would go on seeing an old snapshot of a
// database that other processes write.
class Stmt {
public:
    explicit Stmt(sqlite3_stmt* p = nullptr) : p_(p) {}
    Stmt(Stmt&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept {
        if (this != &o) {
            if (p_) sqlite3_reset(p_);
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() {
        if (p_) sqlite3_reset(p_);
    }
    operator sqlite3_stmt*() const { return p_; }

private:
    sqlite3_stmt* p_;
};

// A prepared statement, cached by its text, unbound and ready to step.
Stmt statement(Store& s, const char* sql) {
    auto it = s.statements.find(sql);
    if (it != s.statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return Stmt(it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(s.db, sql, -1, &stmt, nullptr) != SQLITE_OK) return Stmt();
    s.statements[sql] = stmt;
    return Stmt(stmt);
}

// A cached statement with a key id bound to its first parameter; null when it cannot be prepared.
Stmt statementFor(Store& s, const char* sql, int64_t id) {
    Stmt st = statement(s, sql);
    if (st) sqlite3_bind_int64(st, 1, id);
    return st;
}

void bindBlob(sqlite3_stmt* st, int index, const Blob& b) {
    // An empty blob must still be a blob, not NULL, to satisfy NOT NULL.
    static const char16_t empty = 0;
    sqlite3_bind_blob(st, index, b.empty() ? &empty : b.data(), static_cast<int>(b.size() * 2),
                      SQLITE_TRANSIENT);
}

Blob columnBlob(sqlite3_stmt* st, int col) {
    const void* p = sqlite3_column_blob(st, col);
    int n = sqlite3_column_bytes(st, col);
    if (!p || n < 2) return Blob();
    Blob out(static_cast<size_t>(n / 2), u'\0');
    std::memcpy(out.data(), p, out.size() * 2);
    return out;
}

int exec(Store& s, const char* sql) { return sqlite3_exec(s.db, sql, nullptr, nullptr, nullptr); }

// Runs `body` inside one write transaction; rolls back when it does not return success.
template <class F>
Status writeTransaction(Store& s, F body) {
    int rc = exec(s, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return sqliteFailure(s, rc);
    Status st = body();
    if (st == kStatusSuccess) {
        rc = exec(s, "COMMIT");
        if (rc != SQLITE_OK) {
            exec(s, "ROLLBACK");
            return sqliteFailure(s, rc);
        }
        return st;
    }
    exec(s, "ROLLBACK");
    return st;
}

// Finds a child key by folded name: its id, 0 when absent, -1 on a database error.
int64_t findChild(Store& s, int64_t parent, const Blob& fold, int* rcOut = nullptr) {
    Stmt st = statement(s, "SELECT id FROM keys WHERE parent=? AND fold=?");
    if (!st) return -1;
    sqlite3_bind_int64(st, 1, parent);
    bindBlob(st, 2, fold);
    int rc = sqlite3_step(st);
    if (rcOut) *rcOut = rc;
    if (rc == SQLITE_ROW) return sqlite3_column_int64(st, 0);
    return rc == SQLITE_DONE ? 0 : -1;
}

bool keyExists(Store& s, int64_t id) {
    if (id == 0) return true;  // the virtual top of the tree
    Stmt st = statementFor(s, "SELECT 1 FROM keys WHERE id=?", id);
    if (!st) return false;
    return sqlite3_step(st) == SQLITE_ROW;
}

int64_t insertKey(Store& s, int64_t parent, const Blob& name, int* rcOut) {
    Stmt st = statement(s, "INSERT INTO keys(parent, name, fold, written) VALUES(?,?,?,?)");
    if (!st) return -1;
    sqlite3_bind_int64(st, 1, parent);
    bindBlob(st, 2, name);
    bindBlob(st, 3, foldName(name));
    sqlite3_bind_int64(st, 4, nowFileTime());
    int rc = sqlite3_step(st);
    if (rcOut) *rcOut = rc;
    if (rc != SQLITE_DONE) return -1;
    return sqlite3_last_insert_rowid(s.db);
}

void touchKey(Store& s, int64_t id) {
    Stmt st = statement(s, "UPDATE keys SET written=? WHERE id=?");
    if (!st) return;
    sqlite3_bind_int64(st, 1, nowFileTime());
    sqlite3_bind_int64(st, 2, id);
    sqlite3_step(st);
}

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

// Makes \Registry, \Registry\Machine, \Registry\User and the current user's key.
Status ensureFixedKeys(Store& s) {
    return writeTransaction(s, [&]() -> Status {
        s.fixedKeys.clear();
        int64_t parent = 0;
        const Blob names[] = {u"Registry", u"User", currentUserSid()};
        for (const Blob& name : names) {
            int rc = 0;
            int64_t id = findChild(s, parent, foldName(name), &rc);
            if (id < 0) return sqliteFailure(s, rc);
            if (id == 0) id = insertKey(s, parent, name, &rc);
            if (id < 0) return sqliteFailure(s, rc);
            s.fixedKeys.push_back(id);
            parent = id;
            if (name == u"Registry") {
                int64_t machine = findChild(s, id, foldName(u"Machine"), &rc);
                if (machine == 0) machine = insertKey(s, id, u"Machine", &rc);
                if (machine < 0) return sqliteFailure(s, rc);
                s.fixedKeys.push_back(machine);
            }
        }
        return kStatusSuccess;
    });
}

// Checks an existing database before anything is written to it: it must read back without
// corruption and hold either nothing or our two tables.
Status validateDatabase(Store& s) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(s, rc);
    rc = sqlite3_step(st);
    bool ok = rc == SQLITE_ROW && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    if (!ok) return rc == SQLITE_ROW ? kStatusRegistryCorrupt : sqliteFailure(s, rc);

    rc = sqlite3_prepare_v2(s.db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(s, rc);
    int tables = 0, ours = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ++tables;
        if (name && (std::strcmp(name, "keys") == 0 || std::strcmp(name, "vals") == 0)) ++ours;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
    if (tables != 0 && (ours != 2 || tables != 2)) return kStatusRegistryCorrupt;  // someone else's file
    return kStatusSuccess;
}

Status openDatabase(Store& s) {
    std::string dir = configHome() + "/quilvane";
    if (!makeDirs(dir)) return kStatusRegistryIoFailed;
    std::string path = dir + "/registry.db";
    bool existed = access(path.c_str(), F_OK) == 0;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (existed ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        closeDatabase(s);
        return kStatusRegistryIoFailed;
    }
    // A file we may not write is treated as unavailable: settings written to it would be lost.
    if (sqlite3_db_readonly(s.db, "main") == 1) {
        closeDatabase(s);
        return kStatusRegistryIoFailed;
    }
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
    Status st = validateDatabase(s);
    if (st != kStatusSuccess) {
        closeDatabase(s);
        return st == kStatusRegistryIoFailed ? st : kStatusRegistryCorrupt;
    }
    // Only now may the file change. WAL lets readers and one writer of other processes work
    // at once; FULL synchronisation makes every committed transaction durable.
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(s.db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const char* m = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        wal = m && std::strcmp(m, "wal") == 0;
    }
    sqlite3_finalize(mode);
    if (!wal || exec(s, "PRAGMA synchronous=FULL") != SQLITE_OK) {
        closeDatabase(s);
        return kStatusRegistryIoFailed;
    }
    st = writeTransaction(s, [&]() -> Status {
        int r = exec(s, kSchema);
        return r == SQLITE_OK ? kStatusSuccess : sqliteFailure(s, r);
    });
    if (st == kStatusSuccess) st = ensureFixedKeys(s);
    if (st != kStatusSuccess) {
        closeDatabase(s);
        return st;
    }
    return kStatusSuccess;
}

// Opens the database on first use. A failure is remembered until closeStore().
Status ready(Store& s) {
    if (s.db && s.state == kStatusSuccess) return kStatusSuccess;
    if (s.tried) return s.state == kStatusSuccess ? kStatusRegistryIoFailed : s.state;
    s.tried = true;
    s.state = openDatabase(s);
    return s.state;
}

HandleObject* lookupHandle(Store& s, Handle h, HandleKind kind) {
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == s.handles.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

Handle newHandle(Store& s, HandleKind kind, int64_t keyId) {
    uintptr_t value = (s.nextHandle++) * 4;  // never null, aligned like the platform's handles
    s.handles[value] = HandleObject{kind, keyId};
    return reinterpret_cast<Handle>(value);
}

// The key behind a handle, checked to be still there.
Status keyOf(Store& s, Handle h, int64_t* outId) {
    HandleObject* obj = lookupHandle(s, h, HandleKind::Key);
    if (!obj) return kStatusInvalidHandle;
    if (!keyExists(s, obj->keyId)) return kStatusKeyDeleted;
    *outId = obj->keyId;
    return kStatusSuccess;
}

// The store opened on first use, then the key behind a handle.
Status readyKey(Store& s, Handle h, int64_t* outId) {
    if (Status st = ready(s); st != kStatusSuccess) return st;
    return keyOf(s, h, outId);
}

// Resolves the start key and components of an object name.
Status parseName(Store& s, const ObjectAttributes* attributes, int64_t* start, std::vector<Blob>* parts) {
    if (!attributes) return kStatusInvalidParameter;
    Blob name = fromCounted(attributes->objectName);
    *start = 0;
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
        id = findChild(s, id, foldName(parts[i]), &rc);
        if (id < 0) return sqliteFailure(s, rc);
        if (id == 0) return kStatusObjectNameNotFound;
    }
    *out = id;
    return kStatusSuccess;
}

void putResultLength(uint32_t* resultLength, size_t n) {
    if (resultLength) *resultLength = static_cast<uint32_t>(n);
}

// Copies a record of `fixed` header bytes followed by `tail` bytes into a caller's buffer with
// the platform's rules: too small for the header -> kStatusBufferTooSmall; header fits but not
// the whole -> the header is written, kStatusBufferOverflow; in both cases the needed size is
// reported.
Status deliver(const std::vector<uint8_t>& record, size_t fixed, void* buffer, uint32_t length,
               uint32_t* resultLength) {
    putResultLength(resultLength, record.size());
    if (length < fixed || (!buffer && record.size() > 0)) return kStatusBufferTooSmall;
    if (length < record.size()) {
        std::memcpy(buffer, record.data(), fixed);
        return kStatusBufferOverflow;
    }
    std::memcpy(buffer, record.data(), record.size());
    return kStatusSuccess;
}

template <class T>
std::vector<uint8_t> record(const T& head, size_t fixed, const void* tail, size_t tailBytes) {
    std::vector<uint8_t> out(fixed + tailBytes);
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

// The basic or the name record of a key.
Status keyNameInformation(uint32_t infoClass, const Blob& name, int64_t written, void* buffer,
                          uint32_t length, uint32_t* resultLength) {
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

struct ValueRow {
    Blob name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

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
        const uint32_t dataOffset = static_cast<uint32_t>((fixed + nameBytes + 3) & ~size_t(3));
        KeyValueFullInformation h{0, v.type, dataOffset, dataBytes, nameBytes, {0}};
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

ValueRow readValueRow(sqlite3_stmt* st) {
    ValueRow v;
    v.name = columnBlob(st, 0);
    v.type = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
    const void* p = sqlite3_column_blob(st, 2);
    int n = sqlite3_column_bytes(st, 2);
    if (p && n > 0) v.data.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return v;
}

bool isFixed(Store& s, int64_t id) {
    for (int64_t f : s.fixedKeys)
        if (f == id) return true;
    return false;
}

std::u16string fromUtf8(const char* p, size_t n) {
    std::u16string out;
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > n) {
                len = 1;
            } else {
                c = b & (0x7F >> len);
                for (size_t k = 1; k < len; ++k) {
                    unsigned char cb = static_cast<unsigned char>(p[i + k]);
                    if ((cb & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        len = k;
                        break;
                    }
                    c = (c << 6) | (cb & 0x3F);
                }
            }
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c));
        }
        i += len;
    }
    return out;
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
        if (Status w = walk(s, start, parts, parts.size() - 1, &parent); w != kStatusSuccess) return w;
        int rc = 0;
        id = findChild(s, parent, foldName(parts.back()), &rc);
        if (id < 0) return sqliteFailure(s, rc);
        if (id > 0) return kStatusSuccess;
        how = kCreatedNewKey;
        id = insertKey(s, parent, parts.back(), &rc);
        if (id < 0) return sqliteFailure(s, rc);
        touchKey(s, parent);
        return kStatusSuccess;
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
    if (Status st = walk(s, start, parts, parts.size(), &id); st != kStatusSuccess) return st;
    *outKey = newHandle(s, HandleKind::Key, id);
    return kStatusSuccess;
}

Status deleteKey(Handle key) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    if (isFixed(s, id)) return kStatusAccessDenied;
    return writeTransaction(s, [&]() -> Status {
        Stmt st = statementFor(s, "SELECT 1 FROM keys WHERE parent=? LIMIT 1", id);
        if (!st) return kStatusRegistryIoFailed;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return kStatusCannotDelete;
        if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
        st = statementFor(s, "DELETE FROM vals WHERE key=?", id);
        if (!st) return kStatusRegistryIoFailed;
        if ((rc = sqlite3_step(st)) != SQLITE_DONE) return sqliteFailure(s, rc);
        st = statementFor(s, "DELETE FROM keys WHERE id=?", id);
        if (!st) return kStatusRegistryIoFailed;
        if ((rc = sqlite3_step(st)) != SQLITE_DONE) return sqliteFailure(s, rc);
        return kStatusSuccess;
    });
}

Status flushKey(Handle key) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    // Every commit is already synchronised; a flush also moves the log into the main file.
    sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return kStatusSuccess;
}

Status queryKey(Handle key, uint32_t infoClass, void* buffer, uint32_t length, uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Stmt st = statementFor(s, "SELECT name, written FROM keys WHERE id=?", id);
    if (!st) return kStatusRegistryIoFailed;
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    Blob name = columnBlob(st, 0);
    int64_t written = sqlite3_column_int64(st, 1);
    if (infoClass != kKeyFullInformation)
        return keyNameInformation(infoClass, name, written, buffer, length, resultLength);
    KeyFullInformation h{};
    h.lastWriteTime = written;
    h.classOffset = static_cast<uint32_t>(offsetof(KeyFullInformation, className));
    st = statementFor(s, "SELECT count(*), coalesce(max(length(name)),0) FROM keys WHERE parent=?", id);
    if (!st) return kStatusRegistryIoFailed;
    if ((rc = sqlite3_step(st)) != SQLITE_ROW) return sqliteFailure(s, rc);
    h.subKeys = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
    h.maxNameLen = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
    st = statementFor(s,
                      "SELECT count(*), coalesce(max(length(name)),0), coalesce(max(length(data)),0)"
                      " FROM vals WHERE key=?",
                      id);
    if (!st) return kStatusRegistryIoFailed;
    if ((rc = sqlite3_step(st)) != SQLITE_ROW) return sqliteFailure(s, rc);
    h.values = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
    h.maxValueNameLen = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
    h.maxValueDataLen = static_cast<uint32_t>(sqlite3_column_int64(st, 2));
    const size_t fixed = offsetof(KeyFullInformation, className);
    return deliverRecord(h, fixed, nullptr, 0, buffer, length, resultLength);
}

Status enumerateKey(Handle key, uint32_t index, uint32_t infoClass, void* buffer, uint32_t length,
                    uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    if (infoClass != kKeyBasicInformation && infoClass != kKeyNameInformation) return kStatusInvalidInfoClass;
    Stmt st =
        statementFor(s, "SELECT name, written FROM keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?", id);
    if (!st) return kStatusRegistryIoFailed;
    sqlite3_bind_int64(st, 2, index);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return kStatusNoMoreEntries;
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    return keyNameInformation(infoClass, columnBlob(st, 0), sqlite3_column_int64(st, 1), buffer, length,
                              resultLength);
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
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
        int64_t parent = sqlite3_column_int64(st, 0);
        Blob fold = foldName(name);
        int64_t other = findChild(s, parent, fold, &rc);
        if (other < 0) return sqliteFailure(s, rc);
        if (other != 0 && other != id) return kStatusObjectNameCollision;
        st = statement(s, "UPDATE keys SET name=?, fold=?, written=? WHERE id=?");
        if (!st) return kStatusRegistryIoFailed;
        bindBlob(st, 1, name);
        bindBlob(st, 2, fold);
        sqlite3_bind_int64(st, 3, nowFileTime());
        sqlite3_bind_int64(st, 4, id);
        if ((rc = sqlite3_step(st)) != SQLITE_DONE) return sqliteFailure(s, rc);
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
    std::memcpy(&t, buffer, sizeof t);
    return writeTransaction(s, [&]() -> Status {
        Stmt st = statement(s, "UPDATE keys SET written=? WHERE id=?");
        if (!st) return kStatusRegistryIoFailed;
        sqlite3_bind_int64(st, 1, t);
        sqlite3_bind_int64(st, 2, id);
        int rc = sqlite3_step(st);
        return rc == SQLITE_DONE ? kStatusSuccess : sqliteFailure(s, rc);
    });
}

Status close(Handle handle) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.handles.erase(reinterpret_cast<uintptr_t>(handle)) ? kStatusSuccess : kStatusInvalidHandle;
}

// --- Values -------------------------------------------------------------------------------

Status setValueKey(Handle key, const UnicodeString* valueName, uint32_t, uint32_t type, const void* data,
                   uint32_t dataSize) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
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
        sqlite3_bind_int64(st, 4, type);
        static const uint8_t none = 0;
        sqlite3_bind_blob(st, 5, dataSize ? data : &none, static_cast<int>(dataSize), SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
        touchKey(s, id);
        return kStatusSuccess;
    });
}

Status queryValueKey(Handle key, const UnicodeString* valueName, uint32_t infoClass, void* buffer,
                     uint32_t length, uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    putResultLength(resultLength, 0);
    int64_t id = 0;
    if (Status st = readyKey(s, key, &id); st != kStatusSuccess) return st;
    Stmt st = statementFor(s, "SELECT name, type, data FROM vals WHERE key=? AND fold=?", id);
    if (!st) return kStatusRegistryIoFailed;
    bindBlob(st, 2, foldName(fromCounted(valueName)));
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return kStatusObjectNameNotFound;
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    return valueInformation(readValueRow(st), infoClass, buffer, length, resultLength);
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
    sqlite3_bind_int64(st, 2, index);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return kStatusNoMoreEntries;
    if (rc != SQLITE_ROW) return sqliteFailure(s, rc);
    return valueInformation(readValueRow(st), infoClass, buffer, length, resultLength);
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
        int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) return sqliteFailure(s, rc);
        if (sqlite3_changes(s.db) == 0) return kStatusObjectNameNotFound;
        touchKey(s, id);
        return kStatusSuccess;
    });
}

// --- The current user's identity ----------------------------------------------------------

namespace {
constexpr uint8_t kUnixUserAuthority = 22;
constexpr uint32_t kUnixUserSubAuthority = 1;
} // namespace

std::u16string currentUserSid() {
    std::string text = "S-1-" + std::to_string(kUnixUserAuthority) + "-" + std::to_string(kUnixUserSubAuthority) +
                       "-" + std::to_string(static_cast<unsigned long>(getuid()));
    return std::u16string(text.begin(), text.end());
}

Status openProcessToken(Handle, uint32_t, Handle* outToken) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!outToken) return kStatusInvalidParameter;
    *outToken = newHandle(s, HandleKind::Token, 0);
    return kStatusSuccess;
}

Status queryInformationToken(Handle token, uint32_t infoClass, void* buffer, uint32_t length,
                             uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!lookupHandle(s, token, HandleKind::Token)) return kStatusInvalidHandle;
    if (infoClass != kTokenUserClass) return kStatusInvalidInfoClass;
    const size_t sidOffset = (sizeof(TokenUser) + 7) & ~size_t(7);
    const size_t sidSize = offsetof(Sid, subAuthority) + 2 * sizeof(uint32_t);
    const size_t total = sidOffset + sidSize;
    putResultLength(resultLength, total);
    if (!buffer || length < total) return kStatusBufferTooSmall;
    std::memset(buffer, 0, total);
    auto* base = static_cast<uint8_t*>(buffer);
    auto* sid = reinterpret_cast<Sid*>(base + sidOffset);
    sid->revision = 1;
    sid->subAuthorityCount = 2;
    sid->identifierAuthority[5] = kUnixUserAuthority;
    const uint32_t subs[2] = {kUnixUserSubAuthority, static_cast<uint32_t>(getuid())};
    std::memcpy(base + sidOffset + offsetof(Sid, subAuthority), subs, sizeof subs);
    TokenUser user{sid, 0};
    std::memcpy(base, &user, sizeof user);
    return kStatusSuccess;
}

Status adjustPrivilegesToken(Handle token, uint8_t, void*, uint32_t, void*, uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    putResultLength(resultLength, 0);
    if (!lookupHandle(s, token, HandleKind::Token)) return kStatusInvalidHandle;
    return kStatusNotImplemented;  // there are no privileges to switch
}

// --- Heap and counted strings -------------------------------------------------------------

void* allocateHeap(void*, uint32_t flags, size_t size) {
    if (size == 0) size = 1;
    return (flags & kHeapZeroMemory) ? std::calloc(1, size) : std::malloc(size);
}

uint8_t freeHeap(void*, uint32_t, void* block) {
    std::free(block);
    return 1;
}

void initString(AnsiString* dst, const char* src) { initAnsiString(dst, src); }

void initAnsiString(AnsiString* dst, const char* src) {
    if (!dst) return;
    size_t n = src ? std::strlen(src) : 0;
    if (n > 0xFFFE) n = 0xFFFE;
    dst->buffer = const_cast<char*>(src);
    dst->length = static_cast<uint16_t>(n);
    dst->maximumLength = static_cast<uint16_t>(src ? n + 1 : 0);
}

void initUnicodeString(UnicodeString* dst, const char16_t* src) {
    if (!dst) return;
    size_t n = 0;
    if (src)
        while (src[n]) ++n;
    if (n > 0x7FFE) n = 0x7FFE;
    dst->buffer = const_cast<char16_t*>(src);
    dst->length = static_cast<uint16_t>(n * 2);
    dst->maximumLength = static_cast<uint16_t>(src ? n * 2 + 2 : 0);
}

Status ansiStringToUnicodeString(UnicodeString* dst, const AnsiString* src, uint8_t allocate) {
    if (!dst || !src) return kStatusInvalidParameter;
    std::u16string w = fromUtf8(src->buffer ? src->buffer : "", src->buffer ? src->length : 0);
    size_t bytes = w.size() * 2;
    if (bytes > 0xFFFC) return kStatusInvalidParameter;
    if (allocate) {
        dst->buffer = static_cast<char16_t*>(std::malloc(bytes + 2));
        if (!dst->buffer) return kStatusNoMemory;
        dst->maximumLength = static_cast<uint16_t>(bytes + 2);
    } else if (!dst->buffer || dst->maximumLength < bytes) {
        return kStatusBufferOverflow;
    }
    std::memcpy(dst->buffer, w.data(), bytes);
    if (dst->maximumLength >= bytes + 2) dst->buffer[w.size()] = 0;
    dst->length = static_cast<uint16_t>(bytes);
    return kStatusSuccess;
}

Status unicodeStringToAnsiString(AnsiString* dst, const UnicodeString* src, uint8_t allocate) {
    if (!dst || !src) return kStatusInvalidParameter;
    std::string a = plat::text::toUtf8(src->buffer, src->buffer ? src->length / 2 : 0);
    if (a.size() > 0xFFFE) return kStatusInvalidParameter;
    if (allocate) {
        dst->buffer = static_cast<char*>(std::malloc(a.size() + 1));
        if (!dst->buffer) return kStatusNoMemory;
        dst->maximumLength = static_cast<uint16_t>(a.size() + 1);
    } else if (!dst->buffer || dst->maximumLength < a.size()) {
        return kStatusBufferOverflow;
    }
    std::memcpy(dst->buffer, a.data(), a.size());
    if (dst->maximumLength > a.size()) dst->buffer[a.size()] = 0;
    dst->length = static_cast<uint16_t>(a.size());
    return kStatusSuccess;
}

void freeAnsiString(AnsiString* s) {
    if (!s) return;
    std::free(s->buffer);
    *s = AnsiString{0, 0, nullptr};
}

void freeUnicodeString(UnicodeString* s) {
    if (!s) return;
    std::free(s->buffer);
    *s = UnicodeString{0, 0, nullptr};
}

Status unsupportedService() { return kStatusNotImplemented; }

// --- Store management ---------------------------------------------------------------------

const char16_t* statusMessage(Status status) {
    switch (status) {
    case kStatusSuccess: return u"The operation completed successfully.";
    case kStatusBufferOverflow: return u"The data was too large to fit into the specified buffer.";
    case kStatusNoMoreEntries: return u"No more entries are available from an enumeration operation.";
    case kStatusNotImplemented: return u"The requested operation is not implemented.";
    case kStatusInvalidInfoClass: return u"The specified information class is not a valid information class.";
    case kStatusInvalidHandle: return u"An invalid handle was specified.";
    case kStatusInvalidParameter: return u"An invalid parameter was passed to a service or function.";
    case kStatusNoMemory: return u"Not enough memory was available to complete the operation.";
    case kStatusAccessDenied: return u"Access to the key or value was denied.";
    case kStatusBufferTooSmall: return u"The buffer is too small to contain the entry.";
    case kStatusObjectNameInvalid: return u"The object name is invalid.";
    case kStatusObjectNameNotFound: return u"The object name was not found.";
    case kStatusObjectNameCollision: return u"The object name already exists.";
    case kStatusObjectPathSyntaxBad: return u"The object path has a bad syntax.";
    case kStatusCannotDelete: return u"The key cannot be deleted while it has sub-keys.";
    case kStatusRegistryCorrupt: return u"The registry database is corrupt or unreadable; the registry is unavailable.";
    case kStatusRegistryIoFailed: return u"The registry database could not be opened or written; the registry is unavailable.";
    case kStatusKeyDeleted: return u"The key has been marked for deletion.";
    case kStatusDllNotFound: return u"The library holding the registry services could not be found.";
    default: return nullptr;
    }
}

Status storeStatus() {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return ready(s);
}

std::string databasePath() { return configHome() + "/quilvane/registry.db"; }

void closeStore() {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    closeDatabase(s);
    s.handles.clear();
    s.fixedKeys.clear();
    s.tried = false;
    s.state = kStatusSuccess;
}

} // namespace plat::registry
