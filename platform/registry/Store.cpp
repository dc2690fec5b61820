#include "platform/registry/Store.h"

#include "platform/process/Process.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::registry::detail {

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

// Whether settings may be kept in a folder: it is one and no other user can change what it
// holds. The store's own folder belongs to the user and no one else may
// write it; the configuration home may also belong to the superuser, and one that others may
// write must at least keep them from renaming what is not theirs (the sticky bit).
bool isSafeFolder(const std::string& path, bool own) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const uid_t me = ::geteuid();
    if (st.st_uid != me && (own || st.st_uid != 0)) return false;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!othersWrite) return true;
    return !own && (st.st_mode & S_ISVTX) != 0;
}
} // namespace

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
    for (auto& [sql, stmt] : s.statements)
        sqlite3_finalize(stmt);
    s.statements.clear();
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}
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
    if (st) bindInt(st, 1, id);
    return st;
}

void bindInt(Stmt& st, int index, int64_t value) {
    st.noteBind(sqlite3_bind_int64(st, index, value));
}

void bindBytes(Stmt& st, int index, const void* data, uint32_t size) {
    // An empty blob must still be a blob, not NULL, to satisfy NOT NULL.
    static const uint8_t empty = 0;
    if (size > static_cast<uint32_t>(INT32_MAX)) {
        st.noteBind(SQLITE_TOOBIG);
        return;
    }
    st.noteBind(sqlite3_bind_blob(st, index, size ? data : &empty, static_cast<int>(size), SQLITE_TRANSIENT));
}

void bindBlob(Stmt& st, int index, const Blob& b) {
    bindBytes(st, index, b.data(), static_cast<uint32_t>(b.size() * 2));
}

int step(Stmt& st) {
    if (st.bindResult() != SQLITE_OK) return st.bindResult();
    return sqlite3_step(st);
}

bool columnBlob(sqlite3_stmt* st, int col, Blob* out) {
    const void* p = sqlite3_column_blob(st, col);
    int n = sqlite3_column_bytes(st, col);
    // A null pointer is an empty blob, unless SQLite ran out of memory making it.
    if (!p) {
        out->clear();
        return sqlite3_errcode(sqlite3_db_handle(st)) != SQLITE_NOMEM;
    }
    out->assign(static_cast<size_t>(n / 2), u'\0');
    std::memcpy(out->data(), p, out->size() * 2);
    return true;
}

// Finds a child key by folded name: its id, 0 when absent, -1 on a database error.
int64_t findChild(Store& s, int64_t parent, const Blob& fold, int* rcOut) {
    Stmt st = statement(s, "SELECT id FROM keys WHERE parent=? AND fold=?");
    if (!st) return -1;
    bindInt(st, 1, parent);
    bindBlob(st, 2, fold);
    int rc = step(st);
    if (rcOut) *rcOut = rc;
    if (rc == SQLITE_ROW) return sqlite3_column_int64(st, 0);
    return rc == SQLITE_DONE ? 0 : -1;
}

// kStatusSuccess when the key is there, kStatusKeyDeleted when it is not, else the failure.
Status keyState(Store& s, int64_t id) {
    if (id == 0) return kStatusSuccess; // the virtual top of the tree
    Stmt st = statementFor(s, "SELECT 1 FROM keys WHERE id=?", id);
    if (!st) return kStatusRegistryIoFailed;
    int rc = step(st);
    if (rc == SQLITE_ROW) return kStatusSuccess;
    return rc == SQLITE_DONE ? kStatusKeyDeleted : sqliteFailure(s, rc);
}

int64_t insertKey(Store& s, int64_t parent, const Blob& name, int* rcOut) {
    Stmt st = statement(s, "INSERT INTO keys(parent, name, fold, written) VALUES(?,?,?,?)");
    if (!st) return -1;
    bindInt(st, 1, parent);
    bindBlob(st, 2, name);
    bindBlob(st, 3, foldName(name));
    bindInt(st, 4, nowFileTime());
    int rc = step(st);
    if (rcOut) *rcOut = rc;
    if (rc != SQLITE_DONE) return -1;
    return sqlite3_last_insert_rowid(s.db);
}

Status touchKey(Store& s, int64_t id) {
    Stmt st = statement(s, "UPDATE keys SET written=? WHERE id=?");
    if (!st) return kStatusRegistryIoFailed;
    bindInt(st, 1, nowFileTime());
    bindInt(st, 2, id);
    int rc = step(st);
    return rc == SQLITE_DONE ? kStatusSuccess : sqliteFailure(s, rc);
}

int exec(Store& s, const char* sql) {
    return sqlite3_exec(s.db, sql, nullptr, nullptr, nullptr);
}

namespace {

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
    const char* verdict =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : nullptr;
    const bool ok = verdict && std::strcmp(verdict, "ok") == 0;
    // A row without its text means SQLite could not deliver it, which says nothing of the file.
    const Status failure = !verdict && rc == SQLITE_ROW ? kStatusRegistryIoFailed
                           : rc == SQLITE_ROW           ? kStatusRegistryCorrupt
                                                        : sqliteFailure(s, rc);
    sqlite3_finalize(st);
    if (!ok) return failure;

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
    if (tables != 0 && (ours != 2 || tables != 2)) return kStatusRegistryCorrupt; // someone else's file
    return kStatusSuccess;
}

Status openDatabase(Store& s) {
    const std::string home = plat::process::configHome();
    if (home.empty()) return kStatusRegistryIoFailed;
    std::string dir = home + "/quilvane";
    if (!makeDirs(dir) || !isSafeFolder(home, false) || !isSafeFolder(dir, true))
        return kStatusRegistryIoFailed;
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
    if (sqlite3_busy_timeout(s.db, kBusyTimeoutMs) != SQLITE_OK) {
        closeDatabase(s);
        return kStatusRegistryIoFailed;
    }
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
} // namespace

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
    uintptr_t value = (s.nextHandle++) * 4; // never null, aligned like the platform's handles
    s.handles[value] = HandleObject{kind, keyId};
    return reinterpret_cast<Handle>(value);
}

// The key behind a handle, checked to be still there.
Status keyOf(Store& s, Handle h, int64_t* outId) {
    HandleObject* obj = lookupHandle(s, h, HandleKind::Key);
    if (!obj) return kStatusInvalidHandle;
    if (Status st = keyState(s, obj->keyId); st != kStatusSuccess) return st;
    *outId = obj->keyId;
    return kStatusSuccess;
}

// The store opened on first use, then the key behind a handle.
Status readyKey(Store& s, Handle h, int64_t* outId) {
    if (Status st = ready(s); st != kStatusSuccess) return st;
    return keyOf(s, h, outId);
}
bool isFixed(Store& s, int64_t id) {
    for (int64_t f : s.fixedKeys)
        if (f == id) return true;
    return false;
}
void putResultLength(uint32_t* resultLength, size_t n) {
    if (resultLength) *resultLength = static_cast<uint32_t>(n);
}
} // namespace plat::registry::detail

namespace plat::registry {

using namespace detail;

Status storeStatus() {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return ready(s);
}

std::string databasePath() {
    const std::string home = plat::process::configHome();
    return home.empty() ? std::string() : home + "/quilvane/registry.db";
}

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
