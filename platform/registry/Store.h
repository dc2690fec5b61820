#pragma once
// The database behind the registry services: the one store of this process, its cached
// statements, its handles and the helpers every service uses to read and write keys.
#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::registry::detail {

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
    std::vector<int64_t> fixedKeys; // \Registry, its two hives and the user's key: never removed
    std::unordered_map<const char*, sqlite3_stmt*> statements;
};

// Never destroyed: handles may be closed from other statics' destructors at exit.
Store& store();

// Now, in 100 ns units since 1601-01-01.
int64_t nowFileTime();
// The case-folded form of a name, which is what uniqueness and lookups use.
Blob foldName(const Blob& name);
Blob fromCounted(const UnicodeString* s);

// The status of a failed SQLite call; corruption also marks the store unavailable.
Status sqliteFailure(Store& s, int rc);
// Finalises the cached statements and closes the connection.
void closeDatabase(Store& s);

// A cached statement in use. It is reset when the use ends: a statement left on a row would
// hold a read transaction open, and this connection would go on seeing an old snapshot of a
// database that other processes write.
class Stmt {
  public:
    explicit Stmt(sqlite3_stmt* p = nullptr) : p_(p) {}
    Stmt(Stmt&& o) noexcept : p_(o.p_), bindRc_(o.bindRc_) { o.p_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept {
        if (this != &o) {
            if (p_) sqlite3_reset(p_);
            p_ = o.p_;
            bindRc_ = o.bindRc_;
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

    // Remembers the first binding that failed; step() then answers with it instead of
    // running the statement with a parameter left unbound.
    void noteBind(int rc) {
        if (bindRc_ == SQLITE_OK) bindRc_ = rc;
    }
    int bindResult() const { return bindRc_; }

  private:
    sqlite3_stmt* p_;
    int bindRc_ = SQLITE_OK;
};

// A prepared statement, cached by its text, unbound and ready to step.
Stmt statement(Store& s, const char* sql);
// A cached statement with a key id bound to its first parameter; null when it cannot be prepared.
Stmt statementFor(Store& s, const char* sql, int64_t id);
void bindInt(Stmt& st, int index, int64_t value);
void bindBlob(Stmt& st, int index, const Blob& b);
void bindBytes(Stmt& st, int index, const void* data, uint32_t size);
// Runs the statement one row further: SQLITE_ROW, SQLITE_DONE, or the error (of a binding too).
int step(Stmt& st);
// A blob column as a name. False when SQLite could not deliver it (out of memory).
bool columnBlob(sqlite3_stmt* st, int col, Blob* out);
int exec(Store& s, const char* sql);

// Runs `body` inside one write transaction; rolls back when it does not return success.
template <class F> Status writeTransaction(Store& s, F body) {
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
int64_t findChild(Store& s, int64_t parent, const Blob& fold, int* rcOut = nullptr);
int64_t insertKey(Store& s, int64_t parent, const Blob& name, int* rcOut);
// Sets a key's last-write time to now.
Status touchKey(Store& s, int64_t id);
// Whether a key is one of \Registry, its two hives and the user's key, which are never removed.
bool isFixed(Store& s, int64_t id);

// Opens the database on first use. A failure is remembered until closeStore().
Status ready(Store& s);
HandleObject* lookupHandle(Store& s, Handle h, HandleKind kind);
Handle newHandle(Store& s, HandleKind kind, int64_t keyId);
// The store opened on first use, then the key behind a handle, checked to be still there.
Status readyKey(Store& s, Handle h, int64_t* outId);
// The key behind a handle, checked to be still there: kStatusKeyDeleted when it is gone, the
// database's failure when that cannot be told.
Status keyOf(Store& s, Handle h, int64_t* outId);

void putResultLength(uint32_t* resultLength, size_t n);

} // namespace plat::registry::detail
