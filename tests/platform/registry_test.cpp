/*
 * Tests the registry services, which keep keys and values in an SQLite database under the
 * configuration home. Each test gets a fresh temporary XDG_CONFIG_HOME and calls closeStore, so
 * the next service call opens the store there. The fixture helpers wrap path-based open or create,
 * value set and query, and pack names into the counted UnicodeString form every service takes. The
 * tests cover case folding, creation order, buffer sizing, delete and rename, the token's SID and
 * string conversion. They also cover stores that are broken, impossible or in folders others can
 * change, two writing processes, killed writers and writes rolled back as a whole.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace plat::registry;
namespace fs = std::filesystem;

namespace {

// The user's root is built from the current SID string; for uid 1000 it is
// \Registry\User\S-1-22-1-1000, the form checked by TokenGivesTheUserSid.
std::u16string userPath() { return u"\\Registry\\User\\" + currentUserSid(); }

// Counted lengths are in bytes, not characters, so u"abc" gives length 6. The buffer points into
// this object's own text, so a Name must live as long as any call using us, and a copy's buffer
// would still point into the original.
struct Name {
    explicit Name(const std::u16string& t) : text(t) {
        us.buffer = text.data();
        us.length = static_cast<uint16_t>(text.size() * 2);
        us.maximumLength = us.length;
    }
    std::u16string text;
    UnicodeString us{};
};

std::vector<uint8_t> readFile(const std::string& path) {
    // A directory yields no bytes rather than a read error, so a folder standing where the
    // database belongs can still be compared before and after.
    if (fs::is_directory(path)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place and creates the folder with owner-only access.
        char tmpl[] = "/tmp/kn-registry-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        // Drops any connection opened under the previous test's folder, so the store reopens under
        // this one.
        closeStore();
    }
    void TearDown() override {
        // Tests take permissions away from the store folder or file; owner access is restored
        // first so remove_all can delete everything. The error_code overloads keep cleanup from
        // throwing.
        closeStore();
        std::error_code ec;
        fs::permissions(dir_ + "/quilvane", fs::perms::owner_all, ec);
        fs::permissions(dir_ + "/quilvane/registry.db", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    // Opens or creates by absolute path, or by a path relative to root when one is given. Names
    // are always matched ignoring case, with full access. disp, when given, tells whether the key
    // was created or already existed.
    Status openAt(const std::u16string& path, Handle* h, bool create = false, uint32_t* disp = nullptr,
                  Handle root = nullptr) {
        Name n(path);
        ObjectAttributes oa{sizeof(ObjectAttributes), root, &n.us, kObjCaseInsensitive, nullptr, nullptr};
        return create ? createKey(h, kKeyAllAccess, &oa, 0, nullptr, 0, disp) : openKey(h, kKeyAllAccess, &oa);
    }
    // Creates every key along the path below the user's key.
    Handle makeKey(const std::u16string& sub) {
        std::u16string path = userPath();
        Handle h = nullptr;
        size_t pos = 0;
        // Each component is added and created in turn: "Software\Tree\Child" creates Software,
        // then Software\Tree, then the full path. Only the last handle is left open. Because the
        // test is pos <= size, the final component with no trailing backslash runs once; pos then
        // becomes size + 1 and the loop ends.
        while (pos <= sub.size()) {
            size_t next = sub.find(u'\\', pos);
            if (next == std::u16string::npos) next = sub.size();
            path += u'\\';
            path.append(sub, pos, next - pos);
            if (h) close(h);
            EXPECT_EQ(openAt(path, &h, true), kStatusSuccess);
            pos = next + 1;
        }
        return h;
    }
    std::vector<uint8_t> query(Handle h, const std::u16string& name, uint32_t* type, Status* status = nullptr) {
        Name n(name);
        // Room for the fixed header plus up to 64 KiB of data; larger values fail here and come
        // back empty.
        std::vector<uint8_t> buf(64 * 1024 + 64);
        uint32_t got = 0;
        Status st = queryValueKey(h, &n.us, kKeyValuePartialInformation, buf.data(),
                                  static_cast<uint32_t>(buf.size()), &got);
        if (status) *status = st;
        // On failure *type is left untouched and an empty vector is returned, so callers that care
        // pass status.
        if (st != kStatusSuccess) return {};
        auto* info = reinterpret_cast<KeyValuePartialInformation*>(buf.data());
        *type = info->type;
        // Only dataLength bytes are copied, not the whole buffer.
        return std::vector<uint8_t>(info->data, info->data + info->dataLength);
    }
    Status set(Handle h, const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
        Name n(name);
        return setValueKey(h, &n.us, 0, type, data.data(), static_cast<uint32_t>(data.size()));
    }

    std::string dir_;
};

std::u16string num(int i) {
    std::string t = std::to_string(i);
    // Each ASCII digit widens to one UTF-16 unit: 42 becomes u"42".
    return std::u16string(t.begin(), t.end());
}

// Copies the UTF-16 units in host byte order. withZero appends the two-byte terminator text values
// carry; multi-text passes false because its literal already holds its own terminators.
std::vector<uint8_t> bytesOf(const std::u16string& s, bool withZero = true) {
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(s.data()),
                             reinterpret_cast<const uint8_t*>(s.data() + s.size()));
    if (withZero) out.insert(out.end(), {0, 0});
    return out;
}

} // namespace

TEST_F(Registry, UserKeyExistsAndCreateNeedsTheParent) {
    Handle h = nullptr;
    EXPECT_EQ(openAt(userPath(), &h), kStatusSuccess);
    close(h);
    // createKey makes no missing parents: Software does not exist yet, so creating
    // Software\Missing fails and the handle stays null.
    EXPECT_EQ(openAt(userPath() + u"\\Software\\Missing", &h, true), kStatusObjectNameNotFound);
    EXPECT_EQ(h, nullptr);
    uint32_t disp = 0;
    ASSERT_EQ(openAt(userPath() + u"\\Software", &h, true, &disp), kStatusSuccess);
    EXPECT_EQ(disp, kCreatedNewKey);
    close(h);
    // Another case of the same name opens the existing key, which the disposition reports.
    ASSERT_EQ(openAt(userPath() + u"\\SOFTWARE", &h, true, &disp), kStatusSuccess);
    EXPECT_EQ(disp, kOpenedExistingKey);
    close(h);
    EXPECT_EQ(openAt(u"Registry\\User", &h), kStatusObjectPathSyntaxBad);  // not absolute
    // Closing the handle left by a failed open reports kStatusInvalidHandle rather than success.
    EXPECT_EQ(close(h), kStatusInvalidHandle);
}

TEST_F(Registry, EveryValueKindKeepsItsKindAndBytes) {
    Handle h = makeKey(u"Software\\Kinds");
    const uint32_t number = 0xDEADBEEF;
    std::vector<uint8_t> num(4);
    std::memcpy(num.data(), &number, 4);
    std::vector<uint8_t> binary = {0, 1, 0, 255, 0, 0};
    // Built with an explicit length, since the embedded zeros would end the literal early; that is
    // 9 units: one, zero, two, zero, zero.
    std::u16string multi(u"one\0two\0\0", 9);
    struct Case {
        std::u16string name;
        uint32_t type;
        std::vector<uint8_t> data;
    } cases[] = {
        {u"Text", kTypeText, bytesOf(u"Grüße 𝄞")},
        {u"Expand", kTypeExpandText, bytesOf(u"%HOME%/x")},
        {u"Binary", kTypeBinary, binary},
        {u"Number", kTypeNumber32, num},
        {u"Multi", kTypeMultiText, bytesOf(multi, false)},
        {u"Empty", kTypeBinary, {}},
        {u"", kTypeText, bytesOf(u"default value")},
    };
    for (const Case& c : cases) ASSERT_EQ(set(h, c.name, c.type, c.data), kStatusSuccess);
    for (const Case& c : cases) {
        // type starts at 99, a kind no case uses, so a query that forgot to set it would show.
        uint32_t type = 99;
        Status st = 0;
        EXPECT_EQ(query(h, c.name, &type, &st), c.data) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(st, kStatusSuccess);
        EXPECT_EQ(type, c.type);
    }
    close(h);
}

TEST_F(Registry, NamesIgnoreCaseBeyondAsciiAndKeepTheirSpelling) {
    Handle h = makeKey(u"Software\\Ärger");
    close(h);
    ASSERT_EQ(openAt(userPath() + u"\\software\\äRGER", &h), kStatusSuccess);
    ASSERT_EQ(set(h, u"Größe", kTypeBinary, {1}), kStatusSuccess);
    ASSERT_EQ(set(h, u"ΣΊΣΥΦΟΣ", kTypeBinary, {2}), kStatusSuccess);
    uint32_t type = 0;
    // Full folding maps ß to ss, so the six-letter GRÖSSE finds the five-letter Größe.
    EXPECT_EQ(query(h, u"GRÖSSE", &type), std::vector<uint8_t>{1});  // full folding: ß = ss
    // The lower-case name ends in final sigma, which must fold the same as the capital Σ.
    EXPECT_EQ(query(h, u"σίσυφος", &type), std::vector<uint8_t>{2});
    // Overwriting under another spelling keeps the first spelling and the place.
    ASSERT_EQ(set(h, u"gRÖSSE", kTypeBinary, {3}), kStatusSuccess);
    std::vector<uint8_t> buf(256);
    uint32_t got = 0;
    // Value index 0 is the first value created, so it shows which spelling survived the overwrite.
    ASSERT_EQ(enumerateValueKey(h, 0, kKeyValueBasicInformation, buf.data(), 256, &got), kStatusSuccess);
    auto* info = reinterpret_cast<KeyValueBasicInformation*>(buf.data());
    EXPECT_EQ(std::u16string(info->name, info->nameLength / 2), u"Größe");
    EXPECT_EQ(query(h, u"größe", &type), std::vector<uint8_t>{3});
    close(h);
}

TEST_F(Registry, EnumerationFollowsCreationOrder) {
    Handle h = makeKey(u"Software\\Order");
    // b, A, c is not alphabetical in either case, so any sorted enumeration would fail the
    // comparison below.
    for (const char16_t* name : {u"b", u"A", u"c"}) {
        Handle k = nullptr;
        ASSERT_EQ(openAt(name, &k, true, nullptr, h), kStatusSuccess);  // relative to h
        close(k);
        ASSERT_EQ(set(h, name, kTypeBinary, {}), kStatusSuccess);
    }
    ASSERT_EQ(set(h, u"b", kTypeText, bytesOf(u"again")), kStatusSuccess);  // keeps its place
    std::vector<std::u16string> keys, values;
    std::vector<uint8_t> buf(256);
    uint32_t got = 0;
    // The loop ends at the first status other than success; 256 bytes is ample for one-letter
    // names.
    for (uint32_t i = 0; enumerateKey(h, i, kKeyBasicInformation, buf.data(), 256, &got) == kStatusSuccess; ++i) {
        auto* k = reinterpret_cast<KeyBasicInformation*>(buf.data());
        keys.emplace_back(k->name, k->nameLength / 2);
    }
    Status st = 0;
    uint32_t i = 0;
    // i++ moves to the next index even on the final call, and st keeps that last status for the
    // check below.
    while ((st = enumerateValueKey(h, i++, kKeyValueFullInformation, buf.data(), 256, &got)) == kStatusSuccess) {
        auto* v = reinterpret_cast<KeyValueFullInformation*>(buf.data());
        values.emplace_back(v->name, v->nameLength / 2);
    }
    EXPECT_EQ(st, kStatusNoMoreEntries);
    const std::vector<std::u16string> expected = {u"b", u"A", u"c"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(values, expected);

    KeyFullInformation full{};
    ASSERT_EQ(queryKey(h, kKeyFullInformation, &full, sizeof full, &got), kStatusSuccess);
    EXPECT_EQ(full.subKeys, 3u);
    EXPECT_EQ(full.values, 3u);
    close(h);
}

TEST_F(Registry, SmallBuffersReportTheSizeNeeded) {
    Handle h = makeKey(u"Software\\Big");
    std::vector<uint8_t> big(20000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(set(h, u"Big", kTypeBinary, big), kStatusSuccess);
    Name n(u"Big");
    // fixed is the header size before the data; for this 20000-byte value the full answer needs
    // fixed + 20000 bytes.
    const uint32_t fixed = offsetof(KeyValuePartialInformation, data);
    std::vector<uint8_t> buf(16384);
    uint32_t got = 0;
    // With 4 bytes not even the header fits, so nothing is written and only the needed size is
    // reported.
    EXPECT_EQ(queryValueKey(h, &n.us, kKeyValuePartialInformation, buf.data(), 4, &got), kStatusBufferTooSmall);
    EXPECT_EQ(got, fixed + big.size());
    // With 16384 bytes the header fits but the data does not: the header is filled in, as the
    // checks on type and dataLength show, and the call still reports the full size.
    EXPECT_EQ(queryValueKey(h, &n.us, kKeyValuePartialInformation, buf.data(), 16384, &got), kStatusBufferOverflow);
    EXPECT_EQ(got, fixed + big.size());
    auto* info = reinterpret_cast<KeyValuePartialInformation*>(buf.data());
    EXPECT_EQ(info->type, kTypeBinary);
    EXPECT_EQ(info->dataLength, big.size());
    // A buffer of exactly the reported size then succeeds.
    buf.resize(got);
    ASSERT_EQ(queryValueKey(h, &n.us, kKeyValuePartialInformation, buf.data(), got, &got), kStatusSuccess);
    info = reinterpret_cast<KeyValuePartialInformation*>(buf.data());
    EXPECT_EQ(std::vector<uint8_t>(info->data, info->data + info->dataLength), big);
    Name missing(u"Missing");
    EXPECT_EQ(queryValueKey(h, &missing.us, kKeyValuePartialInformation, buf.data(), got, &got),
              kStatusObjectNameNotFound);
    EXPECT_EQ(deleteValueKey(h, &missing.us), kStatusObjectNameNotFound);
    EXPECT_EQ(deleteValueKey(h, &n.us), kStatusSuccess);
    close(h);
}

TEST_F(Registry, DeleteAndRenameKeys) {
    Handle parent = makeKey(u"Software\\Tree\\Child");
    close(parent);
    ASSERT_EQ(openAt(userPath() + u"\\Software\\Tree", &parent), kStatusSuccess);
    // A key with sub-keys cannot be deleted; Tree still holds Child.
    EXPECT_EQ(deleteKey(parent), kStatusCannotDelete);
    Handle child = nullptr, sibling = nullptr;
    ASSERT_EQ(openAt(u"Child", &child, false, nullptr, parent), kStatusSuccess);
    ASSERT_EQ(openAt(u"Sibling", &sibling, true, nullptr, parent), kStatusSuccess);
    Name taken(u"CHILD"), fresh(u"Renamed");
    // The rename collides with Child even though the new name differs in case.
    EXPECT_EQ(renameKey(sibling, &taken.us), kStatusObjectNameCollision);
    ASSERT_EQ(set(child, u"v", kTypeBinary, {7}), kStatusSuccess);
    ASSERT_EQ(renameKey(child, &fresh.us), kStatusSuccess);
    uint32_t type = 0;
    EXPECT_EQ(query(child, u"v", &type), std::vector<uint8_t>{7});  // the handle follows the key
    Handle again = nullptr;
    EXPECT_EQ(openAt(userPath() + u"\\Software\\Tree\\Child", &again), kStatusObjectNameNotFound);
    ASSERT_EQ(openAt(userPath() + u"\\Software\\Tree\\renamed", &again), kStatusSuccess);
    EXPECT_EQ(query(again, u"v", &type), std::vector<uint8_t>{7});
    close(again);
    // After deletion the handle stays open but refers to a deleted key; writes through it fail
    // with kStatusKeyDeleted, and it must still be closed.
    ASSERT_EQ(deleteKey(child), kStatusSuccess);
    EXPECT_EQ(set(child, u"v", kTypeBinary, {1}), kStatusKeyDeleted);
    ASSERT_EQ(deleteKey(sibling), kStatusSuccess);
    // Tree can be deleted once both its sub-keys are gone.
    EXPECT_EQ(deleteKey(parent), kStatusSuccess);
    close(child);
    close(sibling);
    close(parent);
    Handle user = nullptr;
    ASSERT_EQ(openAt(userPath(), &user), kStatusSuccess);
    EXPECT_EQ(deleteKey(user), kStatusAccessDenied);  // the user's own key stays
    close(user);
}

TEST_F(Registry, TokenGivesTheUserSid) {
    Handle token = nullptr;
    ASSERT_EQ(openProcessToken(nullptr, kTokenQuery, &token), kStatusSuccess);
    uint32_t size = 0;
    // A query with no buffer fails but reports the size needed, which sizes the buffer for the
    // second call.
    EXPECT_EQ(queryInformationToken(token, kTokenUserClass, nullptr, 0, &size), kStatusBufferTooSmall);
    std::vector<uint8_t> buf(size);
    ASSERT_EQ(queryInformationToken(token, kTokenUserClass, buf.data(), size, &size), kStatusSuccess);
    const Sid* sid = reinterpret_cast<TokenUser*>(buf.data())->sid;
    EXPECT_EQ(sid->revision, 1);
    ASSERT_EQ(sid->subAuthorityCount, 2);
    // The identifier authority is six bytes; only the last one holds the value 22, which matches
    // the string form S-1-22-1-uid checked below.
    EXPECT_EQ(sid->identifierAuthority[5], 22);
    uint32_t subs[2];
    // The sub-authorities are read with memcpy at their offset rather than through the struct.
    std::memcpy(subs, reinterpret_cast<const uint8_t*>(sid) + offsetof(Sid, subAuthority), sizeof subs);
    EXPECT_EQ(subs[1], getuid());
    std::string uid = std::to_string(getuid());
    EXPECT_EQ(currentUserSid(), u"S-1-22-1-" + std::u16string(uid.begin(), uid.end()));
    EXPECT_EQ(close(token), kStatusSuccess);
}

TEST(RegistryMessages, EveryStatusReturnedHasAMessage) {
    for (Status st : {kStatusSuccess, kStatusBufferOverflow, kStatusNoMoreEntries, kStatusNotImplemented,
                      kStatusInvalidInfoClass, kStatusInvalidHandle, kStatusInvalidParameter, kStatusNoMemory,
                      kStatusAccessDenied, kStatusBufferTooSmall, kStatusObjectNameInvalid, kStatusObjectNameNotFound,
                      kStatusObjectNameCollision, kStatusObjectPathSyntaxBad, kStatusCannotDelete, kStatusRegistryCorrupt,
                      kStatusRegistryIoFailed, kStatusKeyDeleted, kStatusDllNotFound})
        EXPECT_NE(statusMessage(st), nullptr) << std::hex << st;
    // A code the services do not know has no message.
    EXPECT_EQ(statusMessage(0x12345), nullptr);
}

TEST_F(Registry, CountedStringsConvertUtf8) {
    AnsiString a{};
    // The final argument 1 has the conversion allocate its destination; freeing it sets the buffer
    // back to null.
    initAnsiString(&a, "Grüße");
    UnicodeString u{};
    ASSERT_EQ(ansiStringToUnicodeString(&u, &a, 1), kStatusSuccess);
    EXPECT_EQ(std::u16string(u.buffer, u.length / 2), u"Grüße");
    AnsiString back{};
    ASSERT_EQ(unicodeStringToAnsiString(&back, &u, 1), kStatusSuccess);
    EXPECT_EQ(std::string(back.buffer, back.length), "Grüße");
    freeUnicodeString(&u);
    freeAnsiString(&back);
    EXPECT_EQ(u.buffer, nullptr);
}

// Narrow text is read strictly: an overlong form (here of "/"), an encoded surrogate and a cut
// sequence are never taken for characters; each becomes U+FFFD.
TEST_F(Registry, CountedStringsRefuseMalformedUtf8) {
    // The expected strings show the overlong form and the encoded surrogate giving one U+FFFD per
    // byte, while the cut sequence at the end gives a single U+FFFD.
    struct Case {
        const char* in;
        std::u16string out;
    } cases[] = {
        {"a\xc0\xaf" "b", u"a\uFFFD\uFFFDb"},
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"x\xe2\x82", u"x\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        AnsiString a{};
        initAnsiString(&a, c.in);
        UnicodeString u{};
        ASSERT_EQ(ansiStringToUnicodeString(&u, &a, 1), kStatusSuccess);
        EXPECT_EQ(std::u16string(u.buffer, u.length / 2), c.out);
        freeUnicodeString(&u);
    }
}

// A broken database makes the services unavailable and is never written.
TEST_F(Registry, BrokenDatabaseIsUnavailableAndLeftUntouched) {
    fs::create_directories(dir_ + "/quilvane");
    const std::string db = dir_ + "/quilvane/registry.db";
    const std::string garbage(8192, 'x');
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"garbage", [&] { std::ofstream(db, std::ios::binary) << garbage; }},
        {"a folder in its place", [&] { fs::create_directory(db); }},
        {"foreign database",
         [&] {
             sqlite3* other = nullptr;
             sqlite3_open(db.c_str(), &other);
             sqlite3_exec(other, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
             sqlite3_close(other);
         }},
        {"damaged page",
         [&] {
             closeStore();
             Handle h = makeKey(u"Software\\Damage");
             // Fifty values of 3000 bytes named vA, vB and so on make the database span many
             // pages, so the overwrite below hits a real page of a valid store.
             for (int i = 0; i < 50; ++i) set(h, std::u16string{u'v', char16_t(u'A' + i)}, kTypeBinary,
                                              std::vector<uint8_t>(3000, 1));
             close(h);
             closeStore();  // checkpoints the log into the file
             std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(100);  // the schema page, past the file header
             f.write(garbage.data(), 3000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing, and closeStore after building it makes the next call open
        // the store afresh.
        fs::remove_all(db);
        c.make();
        closeStore();
        // A snapshot taken before the store touches the file, compared at the end to show nothing
        // was written.
        const std::vector<uint8_t> before = readFile(db);
        Handle h = nullptr;
        Status st = openAt(userPath(), &h);
        EXPECT_TRUE(st == kStatusRegistryCorrupt || st == kStatusRegistryIoFailed) << std::hex << st;
        EXPECT_NE(storeStatus(), kStatusSuccess);
        EXPECT_NE(statusMessage(storeStatus()), nullptr);
        // A create fails with the same stored status as the open, so the store does not retry or
        // repair.
        EXPECT_EQ(openAt(userPath() + u"\\Software", &h, true), storeStatus());
        closeStore();
        EXPECT_EQ(readFile(db), before);
        // The side files are removed so that the next case starts with no log from this one.
        fs::remove(db + "-wal");
        fs::remove(db + "-shm");
    }
}

TEST_F(Registry, UnreadableDatabaseIsUnavailable) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    Handle h = makeKey(u"Software\\X");
    close(h);
    closeStore();
    // With no permissions at all the file can be neither read nor written, so the store cannot
    // open it.
    fs::permissions(dir_ + "/quilvane/registry.db", fs::perms::none);
    EXPECT_NE(storeStatus(), kStatusSuccess);
}

// The same without leaning on permissions, which do not bind the superuser: the database's
// place holds something that is no file, or lies below a file. The store answers at once,
// unavailable, and leaves what it found alone.
TEST_F(Registry, DatabaseThatCannotBeAFileIsUnavailable) {
    const std::string folder = dir_ + "/quilvane";
    const std::string db = folder + "/registry.db";
    auto makeSocket = [](const std::string& path) {
        sockaddr_un addr{};
        // The name and its terminator must fit; a longer one cannot be a socket's name.
        if (path.size() >= sizeof addr.sun_path) return false;
        addr.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), addr.sun_path);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        // Closing the descriptor leaves the socket file on disk, which is all the case needs.
        if (fd >= 0) ::close(fd);
        return ok;
    };
    struct Case {
        const char* what;
        std::function<bool()> make;
        std::string configHome;  // empty: the test folder
        std::function<bool()> untouched;
    } cases[] = {
        {"the folder is a file", [&] { return bool(std::ofstream(folder) << "note"); }, "",
         [&] { return fs::is_regular_file(folder) && readFile(folder).size() == 4; }},
        {"the configuration home lies below a file", [&] { return bool(std::ofstream(dir_ + "/plain") << "x"); },
         dir_ + "/plain/config", [&] { return fs::is_regular_file(dir_ + "/plain"); }},
        {"a pipe in its place",
         [&] { return fs::create_directories(folder) && mkfifo(db.c_str(), 0600) == 0; }, "",
         [&] { return fs::is_fifo(db); }},
        {"a socket in its place", [&] { return fs::create_directories(folder) && makeSocket(db); }, "",
         [&] { return fs::is_socket(db); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeStore();
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::remove_all(dir_ + "/plain", ec);
        // If a case cannot build its obstacle, for instance a socket path that is too long, the
        // rest of the check would mean nothing.
        ASSERT_TRUE(c.make());
        if (!c.configHome.empty()) setenv("XDG_CONFIG_HOME", c.configHome.c_str(), 1);
        // The store reopens only after closeStore, so it reads the changed XDG_CONFIG_HOME.
        closeStore();
        Handle h = nullptr;
        EXPECT_NE(storeStatus(), kStatusSuccess);
        EXPECT_NE(statusMessage(storeStatus()), nullptr);
        EXPECT_EQ(openAt(userPath(), &h), storeStatus());
        EXPECT_EQ(openAt(userPath() + u"\\Software", &h, true), storeStatus());
        // Neither refused call hands out a handle.
        EXPECT_EQ(h, nullptr);
        closeStore();
        EXPECT_TRUE(c.untouched());
        EXPECT_FALSE(fs::exists(db + "-wal"));
        // Restores the test folder as the configuration home for the next case and for TearDown.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    closeStore();
}

// Two processes write at once; both see every value.
TEST_F(Registry, TwoProcessesShareTheDatabase) {
    Handle h = makeKey(u"Software\\Shared");
    close(h);
    closeStore();  // a child must not inherit an open connection
    const int kWrites = 200;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Handle k = nullptr;
        // Exit codes 2 and 3 tell which step failed in the child.
        if (openAt(userPath() + u"\\Software\\Shared", &k) != kStatusSuccess) _exit(2);
        for (int i = 0; i < kWrites; ++i)
            if (set(k, u"child" + num(i), kTypeBinary, {1}) != kStatusSuccess)
                _exit(3);
        _exit(0);
    }
    ASSERT_EQ(openAt(userPath() + u"\\Software\\Shared", &h), kStatusSuccess);
    for (int i = 0; i < kWrites; ++i)
        ASSERT_EQ(set(h, u"parent" + num(i), kTypeBinary, {2}), kStatusSuccess);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    KeyFullInformation full{};
    uint32_t got = 0;
    ASSERT_EQ(queryKey(h, kKeyFullInformation, &full, sizeof full, &got), kStatusSuccess);
    // 200 values from each process, so 400 in all means no write was lost to the other writer.
    EXPECT_EQ(full.values, 2u * kWrites);
    close(h);
}

// A writer killed at any point leaves a whole value behind: the last one it committed or the
// one before, never a mixture.
TEST_F(Registry, KilledWriterLeavesTheLastWholeValue) {
    Handle h = makeKey(u"Software\\Crash");
    close(h);
    // Each value fills 48 KiB: the counter in its first 4 bytes, and every later byte holding the
    // counter's low byte.
    const size_t kSize = 48 * 1024;
    // Each round's child starts its counter one above the value found after the previous kill.
    uint32_t committed = 0;  // the counter every round starts above
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        closeStore();  // a child must not inherit an open connection
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipefd[0]);
            Handle k = nullptr;
            if (openAt(userPath() + u"\\Software\\Crash", &k) != kStatusSuccess) _exit(2);
            for (uint32_t i = committed + 1;; ++i) {
                std::vector<uint8_t> data(kSize, static_cast<uint8_t>(i));
                std::memcpy(data.data(), &i, 4);
                if (set(k, u"Counter", kTypeBinary, data) != kStatusSuccess) _exit(3);
                char c = 1;
                // One byte on the pipe after each set that returned success, so the parent can
                // count commits.
                if (write(pipefd[1], &c, 1) != 1) _exit(4);
            }
        }
        ::close(pipefd[1]);
        // Let the child commit a good number of values, then kill it while it keeps writing.
        char c = 0;
        // Twenty bytes read means at least twenty commits this round; the kill then lands while
        // the child keeps writing.
        for (int n = 0; n < 20; ++n) ASSERT_EQ(read(pipefd[0], &c, 1), 1);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ::close(pipefd[0]);
        EXPECT_TRUE(WIFSIGNALED(status));

        // The database is whole, and the value is one of the values written, entire.
        sqlite3* raw = nullptr;
        // A separate read-only connection checks the file's integrity without going through the
        // store.
        ASSERT_EQ(sqlite3_open_v2(databasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        sqlite3_close(raw);

        ASSERT_EQ(storeStatus(), kStatusSuccess);
        ASSERT_EQ(openAt(userPath() + u"\\Software\\Crash", &h), kStatusSuccess);
        uint32_t type = 0;
        std::vector<uint8_t> data = query(h, u"Counter", &type);
        close(h);
        ASSERT_EQ(data.size(), kSize);
        uint32_t counter = 0;
        std::memcpy(&counter, data.data(), 4);
        // The value must be at least the twentieth acknowledged write; a later one committed
        // before the kill is also allowed.
        EXPECT_GE(counter, committed + 20);
        for (size_t i = 4; i < data.size(); ++i)
            ASSERT_EQ(data[i], static_cast<uint8_t>(counter)) << "at byte " << i;
        committed = counter;
    }
}

namespace {

// Runs SQL on the store's database through a connection of its own, as another program would.
void alterDatabase(const char* sql) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
}

} // namespace

// A write whose last step (stamping the key with the time of the change) fails is reported and
// rolled back as a whole, never committed half done.
TEST_F(Registry, FailedTimeStampFailsTheWholeWrite) {
    Handle h = makeKey(u"Software\\Stamp");
    ASSERT_EQ(set(h, u"Kept", kTypeNumber32, {1, 0, 0, 0}), kStatusSuccess);
    // The trigger aborts any update of the keys table's written column, so each write fails at its
    // last step.
    alterDatabase("CREATE TRIGGER refuse BEFORE UPDATE OF written ON keys BEGIN SELECT RAISE(ABORT, 'no'); END");
    struct Case {
        const char* what;
        std::function<Status()> write;
    } cases[] = {
        {"set a value", [&] { return set(h, u"New", kTypeNumber32, {2, 0, 0, 0}); }},
        {"delete a value",
         [&] {
             Name n(u"Kept");
             return deleteValueKey(h, &n.us);
         }},
        {"create a sub-key",
         [&] {
             Handle sub = nullptr;
             Status st = openAt(userPath() + u"\\Software\\Stamp\\Sub", &sub, true);
             if (sub) close(sub);
             return st;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Status st = c.write();
        // Each refused write reports a failure that has a message, not success.
        EXPECT_NE(st, kStatusSuccess);
        EXPECT_NE(statusMessage(st), nullptr);
    }
    uint32_t type = 0;
    Status st = kStatusSuccess;
    // Only the status is needed: New must be missing, because the set was rolled back along with
    // the stamp.
    query(h, u"New", &type, &st);
    EXPECT_EQ(st, kStatusObjectNameNotFound);
    // Kept still holds its bytes, because the delete was rolled back too.
    EXPECT_EQ(query(h, u"Kept", &type), (std::vector<uint8_t>{1, 0, 0, 0}));
    Handle sub = nullptr;
    // The sub-key creation was rolled back as well.
    EXPECT_EQ(openAt(userPath() + u"\\Software\\Stamp\\Sub", &sub), kStatusObjectNameNotFound);
    close(h);
}

// A database that cannot answer whether a key is there is a failure of the store, not a
// deleted key.
TEST_F(Registry, UnanswerableKeyIsAFailureNotADeletion) {
    Handle h = makeKey(u"Software\\Gone");
    // With the keys table renamed, the store cannot look the key up at all.
    alterDatabase("ALTER TABLE keys RENAME TO elsewhere");
    KeyFullInformation full{};
    uint32_t got = 0;
    // The answer is kStatusRegistryIoFailed rather than kStatusKeyDeleted.
    EXPECT_EQ(queryKey(h, kKeyFullInformation, &full, sizeof full, &got), kStatusRegistryIoFailed);
    close(h);
}

// Settings are kept only where no other user can change them: a store folder that others may
// write or that belongs to someone else, or a configuration home that others may write and
// rename in, makes the store unavailable, and nothing is written there.
TEST_F(Registry, FolderOthersCanChangeIsRefused) {
    const std::string folder = dir_ + "/quilvane";
    const std::string db = folder + "/registry.db";
    struct Case {
        const char* what;
        std::string folderToChange;
        fs::perms mode;
        bool otherOwner;
    } cases[] = {
        {"the store folder is writable by everyone", folder, fs::perms::all, false},
        {"the store folder is writable by its group", folder, fs::perms::owner_all | fs::perms::group_all, false},
        {"the store folder belongs to another user", folder, fs::perms::owner_all, true},
        {"the configuration home is writable by everyone", dir_, fs::perms::all, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && geteuid() != 0) continue;  // only the superuser can give a folder away
        closeStore();
        std::error_code ec;
        fs::remove_all(folder, ec);
        // The store folder is made fresh in each case, so only the one change below differs from a
        // usable folder.
        ASSERT_TRUE(fs::create_directory(folder));
        fs::permissions(c.folderToChange, c.mode);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        // The refusal is reported before anything is created, as the missing database file below
        // confirms.
        EXPECT_EQ(storeStatus(), kStatusRegistryIoFailed);
        Handle h = nullptr;
        EXPECT_EQ(openAt(userPath() + u"\\Software", &h, true), kStatusRegistryIoFailed);
        EXPECT_FALSE(fs::exists(db));
        closeStore();
        // Resets the configuration home, which the last case opened to everyone, so the next case
        // and the final check start from owner-only access.
        fs::permissions(dir_, fs::perms::owner_all);
    }
    // The same folders made private again hold the store.
    fs::permissions(folder, fs::perms::owner_all);
    if (geteuid() == 0) {
        // Under the superuser the folder is given back to the effective user, so the final check
        // sees a folder its owner alone controls.
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    closeStore();
    // With both folders private again, the same place opens without error.
    EXPECT_EQ(storeStatus(), kStatusSuccess);
}
