/*
 * Tests RegDir, a key object named by a root name such as HKEY_CURRENT_USER plus a sub-path,
 * against the native \Registry paths it maps to, and uses it to create, read, list, rename and
 * delete keys and typed values. The fixture's key() takes a RegDir from the thread pool, names it
 * and records it in keys_, and TearDown releases everything on that list. Keys that tests get back
 * from getParent are pushed onto the same list so they are released too. Further tests drive
 * NtRegistry directly for SID text, error texts and rebinding with one service hidden, and
 * DllLocater for loading libraries and resolving symbols. The expected current-user paths are
 * built from the process's uid, so the tests hold under whichever account runs them.
 */
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/ArrayU08.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/loader/Loader.h"
#include "system/reg/win/NtRegistry.h"
#include "system/reg/win/RegDir.h"
#include "system/win/DllLocater.h"
#include "tests/system/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using s::reg::win::NtRegistry;
using s::reg::win::RegDir;
using s::str::strbuffer::StrBuffer;
namespace reg = plat::registry;

namespace {

// Widens each byte to one UTF-16 unit, so it gives the right text only for ASCII input such as the
// digits that std::to_string produces.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The native path every test expects for the current user: the fixed prefix followed by the
// process's uid, so uid 1000 gives \Registry\User\S-1-22-1-1000.
std::u16string userPath() { return u"\\Registry\\User\\S-1-22-1-" + u16(std::to_string(getuid())); }

class RegDirTest : public ::testing::Test {
protected:
    // Releases every key that key() handed out or that a test pushed onto keys_. A key released by
    // the test itself must not also be on this list, or it would be released twice.
    void TearDown() override {
        for (RegDir* k : keys_) k->release();
    }
    // Takes a RegDir from the thread pool and names it by root name and sub-path. Naming alone
    // does not create the key: CreateMakesEveryMissingParent sees exists() return false right
    // after this call.
    RegDir* key(const char16_t* fullName) {
        RegDir* k = s::thread::take<RegDir>();
        k->setFullName(fullName);
        keys_.push_back(k);
        return k;
    }
    // Collects the names of the RegDir entries in list order and then releases the list, so the
    // caller must not touch the list afterwards.
    std::vector<std::u16string> names(s::col::_array::ArrayP* list) {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < list->count(); ++i)
            out.emplace_back(static_cast<RegDir*>(static_cast<s::base::IObject*>(list->get(i)))->getName());
        list->release();
        return out;
    }
    // Provides the folder under which CorruptDatabaseReadsAsEmpty writes its database file,
    // through home_.path.
    kntest::TempHome home_;
    std::vector<RegDir*> keys_;
};

} // namespace

TEST_F(RegDirTest, RootTableMapsNamesToNativePaths) {
    struct Case {
        const char16_t* full;
        uint32_t code;
        std::u16string fullPath, nativePath, name, subPath;
    } cases[] = {
        {u"HKEY_CURRENT_USER\\Software\\X", 0x80000001, u"HKEY_CURRENT_USER\\Software\\X",
         userPath() + u"\\Software\\X", u"X", u"Software\\X"},
        {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\", 0x80000002, u"HKEY_LOCAL_MACHINE\\SOFTWARE",
         u"\\Registry\\Machine\\SOFTWARE", u"SOFTWARE", u"SOFTWARE"},
        {u"HKEY_CLASSES_ROOT\\.mp4", 0x80000000, u"HKEY_CLASSES_ROOT\\.mp4",
         u"\\Registry\\Machine\\SOFTWARE\\Classes\\.mp4", u".mp4", u".mp4"},
        {u"HKEY_USERS", 0x80000003, u"HKEY_USERS", u"\\Registry\\User", u"HKEY_USERS", u""},
        {u"HKEY_CURRENT_CONFIG\\A", 0x80000005, u"HKEY_CURRENT_CONFIG\\A",
         u"\\Registry\\Machine\\System\\CurrentControlSet\\Hardware Profiles\\Current\\A", u"A", u"A"},
        // An unknown root: below the current user, under the name InvalidKey.
        {u"HKEY_NOWHERE\\Software\\X", 0x80000001, u"InvalidKey\\Software\\X", userPath() + u"\\Software\\X", u"X",
         u"Software\\X"},
        {u"HKEY_CURRENT_USERS\\Y", 0x80000001, u"InvalidKey\\Y", userPath() + u"\\Y", u"Y", u"Y"},
    };
    // Each row uses a fresh key, so nothing carries over from one row to the next.
    for (const Case& c : cases) {
        RegDir* k = key(c.full);
        EXPECT_EQ(k->getRootCode(), c.code);
        EXPECT_EQ(std::u16string(k->getFullPath()), c.fullPath);
        EXPECT_EQ(std::u16string(k->getNativePath()), c.nativePath);
        EXPECT_EQ(std::u16string(k->getName()), c.name);
        EXPECT_EQ(std::u16string(k->getSubPath()), c.subPath);
    }
    RegDir* k = key(u"HKEY_USERS");
    // openUnder retargets an existing object by root code and sub-path. Even when it fails with
    // not-found, the object's native path has already moved to the new place, as the next line
    // checks.
    EXPECT_EQ(k->openUnder(0x80000001, u"Software"), reg::kStatusObjectNameNotFound);  // nothing there yet
    EXPECT_EQ(std::u16string(k->getNativePath()), userPath() + u"\\Software");
    // After reset the object names the bare HKEY_LOCAL_MACHINE root with that root's code,
    // whatever it named before.
    k->reset();
    EXPECT_EQ(std::u16string(k->getFullPath()), u"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(k->getRootCode(), 0x80000002u);
}

TEST_F(RegDirTest, CreateMakesEveryMissingParent) {
    // A path six levels deep starts absent, and a single create() must make every missing level
    // between the root and the last name.
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Quilvane\\Quilvane Kinoptic\\SaveData\\View");
    EXPECT_FALSE(k->exists());
    EXPECT_EQ(k->create(), 0u);
    EXPECT_TRUE(k->exists());
    RegDir* parent = k->getParent();
    ASSERT_NE(parent, nullptr);
    keys_.push_back(parent);
    EXPECT_EQ(std::u16string(parent->getFullPath()), u"HKEY_CURRENT_USER\\Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
    EXPECT_TRUE(parent->isOpen());
    EXPECT_EQ(key(u"HKEY_CURRENT_USER")->getParent(), nullptr);
    // Parents of an unknown root stay below the current user.
    RegDir* odd = key(u"HKEY_ODD\\Software\\Odd\\Deep");
    EXPECT_EQ(odd->create(), 0u);
    RegDir* oddParent = odd->getParent();
    ASSERT_NE(oddParent, nullptr);
    keys_.push_back(oddParent);
    EXPECT_EQ(std::u16string(oddParent->getFullPath()), u"InvalidKey\\Software\\Odd");
    // The same key is found under its real root name, which shows that the unknown root wrote
    // below the current user.
    EXPECT_TRUE(key(u"HKEY_CURRENT_USER\\Software\\Odd\\Deep")->exists());
    // Roots whose native key is missing are made too.
    RegDir* cls = key(u"HKEY_CLASSES_ROOT\\.mp4\\OpenWith");
    // Data under HKEY_CLASSES_ROOT lands below HKEY_LOCAL_MACHINE\SOFTWARE\Classes. The next line
    // looks it up with different letter case, so it also checks that lookups ignore case.
    EXPECT_EQ(cls->create(), 0u);
    EXPECT_TRUE(key(u"HKEY_LOCAL_MACHINE\\software\\classes\\.MP4")->exists());
    // Names ignore case.
    EXPECT_TRUE(key(u"HKEY_CURRENT_USER\\SOFTWARE\\quilvane\\QUILVANE KINOPTIC\\savedata\\view")->exists());
}

// Stores one value of each width through the typed setters and reads each back. It then checks the
// stored kind and size of each value, and that a getter whose width does not match the stored size
// falls back to its default.
TEST_F(RegDirTest, TypedValuesRoundTripWithTheirKinds) {
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Values");
    EXPECT_EQ(k->setUInt8(u"u8", 200), 0u);  // setters create the key
    k->setInt8(u"s8", -5);
    k->setUInt16(u"u16", 60000);
    k->setInt16(u"s16", -300);
    k->setUInt32(u"u32", 4000000000u);
    k->setInt32(u"s32", -7);
    k->setBool(u"b", true);
    k->setUInt64(u"u64", 0x1122334455667788ULL);
    k->setInt64(u"s64", -2);
    k->setFloat(u"f", 1.5f);
    k->setDouble(u"d", -2.25);
    // The second argument of each getter is its default. It is set to 1 so that it differs from
    // every stored value and a fallback cannot pass unnoticed.
    EXPECT_EQ(k->getUInt8(u"u8", 1), 200);
    EXPECT_EQ(k->getInt8(u"s8", 1), -5);
    EXPECT_EQ(k->getUInt16(u"u16", 1), 60000);
    EXPECT_EQ(k->getInt16(u"s16", 1), -300);
    EXPECT_EQ(k->getUInt32(u"u32", 1), 4000000000u);
    EXPECT_EQ(k->getInt32(u"s32", 1), -7);
    EXPECT_EQ(k->getInt32(u"s8", 1), -5);  // sign-extended to 32 bits
    EXPECT_TRUE(k->getBool(u"b", false));
    EXPECT_EQ(k->getUInt64(u"u64", 1), 0x1122334455667788ULL);
    EXPECT_EQ(k->getInt64(u"s64", 1), -2);
    EXPECT_EQ(k->getFloat(u"f", 0), 1.5f);
    EXPECT_EQ(k->getDouble(u"d", 0), -2.25);

    // Kinds and sizes as stored.
    uint32_t type = 0, size = 0;
    // Kind and size as queryValue reports them. The 8-bit value and the bool are both kind 4 in
    // four bytes, so narrow integers are widened when stored. The 64-bit integer, the float and
    // the double are kind 3, each with its own byte count.
    struct Expect {
        const char16_t* name;
        uint32_t type, size;
    } kinds[] = {{u"u8", 4, 4}, {u"b", 4, 4}, {u"u64", 3, 8}, {u"f", 3, 4}, {u"d", 3, 8}};
    for (const Expect& e : kinds) {
        // A kind argument of -1 accepts whatever kind is stored.
        EXPECT_TRUE(k->queryValue(e.name, &type, &size, -1));
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(size, e.size);
    }
    EXPECT_FALSE(k->queryValue(u"u8", &type, &size, 3));  // kind mismatch
    // Even when the requested kind does not match, queryValue still writes the stored kind into
    // type.
    EXPECT_EQ(type, 4u);

    // The wrong size gives the default.
    const uint8_t two[2] = {1, 2};
    // Each read below asks for a width other than the stored size: 2 bytes read as 32 bits, the
    // 4-byte u32 read as 64 bits, and the 4-byte float read as a double. Each one returns its
    // default.
    k->setBytes(u"two", two, 2);
    EXPECT_EQ(k->getUInt32(u"two", 77), 77u);
    EXPECT_EQ(k->getUInt64(u"u32", 77), 77u);
    EXPECT_EQ(k->getDouble(u"f", 3.0), 3.0);
    EXPECT_EQ(k->getInt32(u"missing", -1), -1);
    // valueSize gives the stored byte count, and 0 for a name that is not there.
    EXPECT_EQ(k->valueSize(u"u64"), 8u);
    EXPECT_EQ(k->valueSize(u"missing"), 0u);
    // The first delete returns 0. The second delete of the same name returns the not-found status
    // rather than 0.
    EXPECT_EQ(k->deleteValue(u"two"), 0u);
    EXPECT_EQ(k->getUInt32(u"two", 5), 5u);
    EXPECT_EQ(k->deleteValue(u"two"), reg::kStatusObjectNameNotFound);
}

// Covers the unnamed value, an empty string, expandable strings, multi-strings, and a byte value
// too large for a single query.
TEST_F(RegDirTest, TextsMultiTextsAndBytes) {
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Texts");
    k->setString(u"", u"English");  // the unnamed value
    k->setString(u"Empty", u"");
    // setenv changes the whole process's environment and stays in force after this test. The value
    // holds non-ASCII UTF-8, so expansion must carry it into UTF-16 intact.
    setenv("KN_TEST_FOLDER", "/data/ünï", 1);
    k->setExpandableString(u"Path", u"%KN_TEST_FOLDER%/x %UNKNOWN_VAR_X% 100%");
    bool expanded = false;
    // The second argument reports whether the value was stored as expandable: false for a plain
    // string, true for Path below.
    EXPECT_EQ(std::u16string(k->getString(u"", &expanded)), u"English");
    EXPECT_FALSE(expanded);
    EXPECT_EQ(std::u16string(k->getString(u"Empty")), u"");
    // A known variable is replaced. A name with no variable behind it (%UNKNOWN_VAR_X%) and a lone
    // % at the end stay as written.
    EXPECT_EQ(std::u16string(k->getString(u"Path", &expanded)), u"/data/ünï/x %UNKNOWN_VAR_X% 100%");
    EXPECT_TRUE(expanded);
    // Passing false as the third argument returns the stored text without expanding it.
    EXPECT_EQ(std::u16string(k->getString(u"Path", &expanded, false)), u"%KN_TEST_FOLDER%/x %UNKNOWN_VAR_X% 100%");
    // The size counts UTF-16 units including the terminator: "English" is 7 units plus 1, at 2
    // bytes each, which gives 16.
    EXPECT_EQ(k->valueSize(u""), (7u + 1) * 2);
    // A missing name and a value of another kind (the 32-bit integer stored just below) both give
    // null rather than text.
    EXPECT_EQ(k->getString(u"missing"), nullptr);
    k->setUInt32(u"n", 1);
    EXPECT_EQ(k->getString(u"n"), nullptr);

    auto* list = s::thread::take<s::str::strarray::StrArray>();
    s::str::strarray::addText(list, u"first");
    s::str::strarray::addText(list, u"zweite ß");
    EXPECT_EQ(k->setMultiString(u"Multi", list), 0u);
    // The list is released right after storing it, so the read below can only come from the stored
    // value.
    list->release();
    // Each string counts with its own terminator, and one more terminator ends the list: (5+1) +
    // (8+1) + 1 = 16 units, or 32 bytes. "zweite ß" is 8 units because ß is a single UTF-16 unit.
    EXPECT_EQ(k->valueSize(u"Multi"), (5u + 1 + 8 + 1 + 1) * 2);
    // getMultiString returns a new list that the caller must release.
    auto* back = k->getMultiString(u"Multi");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count(), 2u);
    EXPECT_EQ(std::u16string(back->at(0)->cStr()), u"first");
    EXPECT_EQ(std::u16string(back->at(1)->cStr()), u"zweite ß");
    back->release();
    // The unnamed value holds a plain string, so reading it as a multi-string gives null.
    EXPECT_EQ(k->getMultiString(u""), nullptr);

    // A value larger than the query buffer is read whole.
    auto* big = s::thread::take<s::col::_array::ArrayU08>();
    // Fills 40000 bytes with a varying pattern, so a chunk read back at the wrong offset shows up
    // in the memcmp.
    for (uint32_t i = 0; i < 40000; ++i) big->add(static_cast<uint8_t>(i % 251));
    EXPECT_EQ(k->setBytes(u"Big", big), 0u);
    auto* read = k->getBytes(u"Big");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count(), 40000u);
    EXPECT_EQ(std::memcmp(read->data(), big->data(), 40000), 0);
    // Given an array to fill, getBytes returns null for a missing name and leaves that array's
    // contents as they were.
    EXPECT_EQ(k->getBytes(u"missing", read), nullptr);
    EXPECT_EQ(read->count(), 40000u);  // left as it was
    read->release();
    big->release();
}

TEST_F(RegDirTest, ListingsKeepCreationOrder) {
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\List");
    // The names are neither sorted nor case-sorted, so a listing that sorted them would fail the
    // order check below.
    for (const char16_t* sub : {u"Zeta", u"alpha", u"Mid"}) {
        RegDir* child = s::thread::take<RegDir>();
        // Each child is reached by root code and sub-path, then created, given one 4-byte value
        // and released at once. The listing must therefore find the children in the store, not
        // through these objects.
        child->openUnder(0x80000001, (std::u16string(u"Software\\List\\") + sub).c_str());
        EXPECT_EQ(child->create(), 0u);
        child->setUInt32(u"v", 1);
        child->release();
    }
    k->setString(u"b", u"x");
    k->setString(u"a", u"y");
    ASSERT_TRUE(k->exists());
    EXPECT_EQ(names(k->listSubKeys()), (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid"}));
    // listSubKeysNamed compares names without regard to case, so ALPHA finds alpha.
    EXPECT_EQ(names(k->listSubKeysNamed(u"ALPHA")), (std::vector<std::u16string>{u"alpha"}));
    auto* sub = k->listSubKeys();
    // Listed entries are full RegDir objects: each carries its full path and can read its own
    // values.
    auto* first = static_cast<RegDir*>(static_cast<s::base::IObject*>(sub->get(0)));
    EXPECT_EQ(std::u16string(first->getFullPath()), u"HKEY_CURRENT_USER\\Software\\List\\Zeta");
    EXPECT_EQ(first->getUInt32(u"v", 0), 1u);
    sub->release();
    // Value names come back in the order they were set, b before a.
    auto* values = k->listValueNames();
    ASSERT_EQ(values->count(), 2u);
    EXPECT_EQ(std::u16string(values->at(0)->cStr()), u"b");
    EXPECT_EQ(std::u16string(values->at(1)->cStr()), u"a");
    values->release();
    uint32_t subKeys = 0, valueCount = 0;
    // Three children each hold one 4-byte value. b and a each hold a one-character string, which
    // is 2 UTF-16 units with the terminator, so 4 bytes each: 3*4 + 2*4 = 20. The counts include
    // the children: 3 sub-keys, and 5 values made of 3 child values plus 2 of the key's own.
    EXPECT_EQ(k->totalSize(true, &subKeys, &valueCount, true), 3 * 4 + 2 * 4);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(valueCount, 5u);
    // A key that is not open lists nothing.
    RegDir* missing = key(u"HKEY_CURRENT_USER\\Software\\Nothing");
    // The key was never created, yet both listings return an empty list rather than null.
    EXPECT_EQ(names(missing->listSubKeys()).size(), 0u);
    auto* none = missing->listValueNames();
    EXPECT_EQ(none->count(), 0u);
    none->release();
}

TEST_F(RegDirTest, DeleteAndRename) {
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Del\\A\\B\\C");
    ASSERT_EQ(k->create(), 0u);
    key(u"HKEY_CURRENT_USER\\Software\\Del\\A\\B2")->create();
    RegDir* a = key(u"HKEY_CURRENT_USER\\Software\\Del\\A");
    a->setUInt32(u"kept", 9);
    // A sits two levels above C and also has B2 below it, so deleteKey(false) must clear a whole
    // sub-tree while keeping A's own values.
    EXPECT_EQ(a->deleteKey(false), 0u);  // the sub-keys go, the key stays
    EXPECT_TRUE(a->exists());
    EXPECT_EQ(a->getUInt32(u"kept", 0), 9u);
    EXPECT_FALSE(k->exists());
    // A fresh sub-tree is added under A first, so deleteKey(true) has to remove children as well
    // as the key itself.
    key(u"HKEY_CURRENT_USER\\Software\\Del\\A\\X\\Y")->create();
    EXPECT_EQ(a->deleteKey(true), 0u);
    EXPECT_FALSE(a->exists());
    // Only A and everything below it go; Del, A's parent, remains.
    EXPECT_TRUE(key(u"HKEY_CURRENT_USER\\Software\\Del")->exists());

    RegDir* r = key(u"HKEY_CURRENT_USER\\Software\\Del\\Old");
    r->setString(u"v", u"kept");
    // rename changes only the last name, keeps the values, and leaves the renamed object closed.
    EXPECT_EQ(r->rename(u"New"), 0u);
    EXPECT_FALSE(r->isOpen());
    EXPECT_FALSE(key(u"HKEY_CURRENT_USER\\Software\\Del\\Old")->exists());
    // The new key is looked up as "new" and its value as "V"; both lookups ignore case.
    EXPECT_EQ(std::u16string(key(u"HKEY_CURRENT_USER\\Software\\Del\\new")->getString(u"V")), u"kept");
    // flush returns 0 for an existing key and a non-zero status for one that does not exist.
    EXPECT_EQ(key(u"HKEY_CURRENT_USER\\Software\\Del\\new")->flush(), 0u);
    EXPECT_NE(key(u"HKEY_CURRENT_USER\\Software\\Del\\Gone")->flush(), 0u);
}

// For each root name, the native root is the fixed prefix the key maps to. The native path is that
// root alone when the sub-path is empty, otherwise the root, a backslash and the sub-path. An
// empty full name falls back to the current user, as an unknown root does.
TEST_F(RegDirTest, NativeRootFollowsTheRootKey) {
    struct Case {
        const char16_t* full;
        std::u16string nativeRoot;
    } cases[] = {
        {u"HKEY_CLASSES_ROOT\\.mkv", u"\\Registry\\Machine\\SOFTWARE\\Classes"},
        {u"HKEY_CURRENT_USER\\Software", userPath()},
        {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", u"\\Registry\\Machine"},
        {u"HKEY_USERS", u"\\Registry\\User"},
        {u"HKEY_CURRENT_CONFIG\\A", u"\\Registry\\Machine\\System\\CurrentControlSet\\Hardware Profiles\\Current"},
        {u"HKEY_NOWHERE\\Software", userPath()},  // an unknown root stands for the current user
        {u"", userPath()},
    };
    for (const Case& c : cases) {
        // The trace label narrows each unit to a byte, which is readable because every expected
        // root is ASCII.
        SCOPED_TRACE(std::string(c.nativeRoot.begin(), c.nativeRoot.end()));
        RegDir* k = key(c.full);
        std::u16string root = k->getNativeRoot();
        EXPECT_EQ(root, c.nativeRoot);
        // The native path is the native root with the sub-path below it.
        std::u16string sub = k->getSubPath();
        EXPECT_EQ(std::u16string(k->getNativePath()), sub.empty() ? root : root + u"\\" + sub);
    }
    RegDir* k = key(u"HKEY_USERS\\X");
    // openUnder picks the native root from the root code alone. The code that the first test pairs
    // with HKEY_CLASSES_ROOT gives the classes root, and a code in no table gives the current
    // user.
    k->openUnder(0x80000000, u".mp4");
    EXPECT_EQ(std::u16string(k->getNativeRoot()), u"\\Registry\\Machine\\SOFTWARE\\Classes");
    k->openUnder(0x12345678, u"Y");  // an unknown code: the current user
    EXPECT_EQ(std::u16string(k->getNativeRoot()), userPath());
    k->reset();
    // reset goes back to HKEY_LOCAL_MACHINE, whose native root is \Registry\Machine.
    EXPECT_EQ(std::u16string(k->getNativeRoot()), u"\\Registry\\Machine");
}

TEST_F(RegDirTest, CloseLetsGoOfTheKeyAndTheNextUseOpensItAgain) {
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Closing");
    ASSERT_EQ(k->setUInt32(u"v", 1), 0u);
    ASSERT_TRUE(k->isOpen());
    // The names are captured while the key is open, so they can be compared once it is closed.
    const std::u16string full = k->getFullPath(), native = k->getNativePath(), root = k->getNativeRoot();
    k->close();
    EXPECT_FALSE(k->isOpen());
    k->close();  // closing a closed key does nothing
    EXPECT_FALSE(k->isOpen());
    // The key object still names the same key.
    EXPECT_EQ(std::u16string(k->getFullPath()), full);
    EXPECT_EQ(std::u16string(k->getNativePath()), native);
    EXPECT_EQ(std::u16string(k->getNativeRoot()), root);
    EXPECT_EQ(std::u16string(k->getName()), u"Closing");
    // The key is deleted and made again meanwhile; a closed object reads the new one.
    EXPECT_EQ(key(u"HKEY_CURRENT_USER\\Software\\Closing")->deleteKey(true), 0u);
    EXPECT_EQ(key(u"HKEY_CURRENT_USER\\Software\\Closing")->setUInt32(u"v", 2), 0u);
    // A read through the closed object reopens the key by its name. It therefore sees the value 2
    // written through another object, and the object is open afterwards.
    EXPECT_EQ(k->getUInt32(u"v", 0), 2u);
    EXPECT_TRUE(k->isOpen());
    // A closed key that is gone reads as missing, and a setter makes it again.
    k->close();
    // Once the key is gone, a read gives the default and leaves the object closed. The next setter
    // creates the key again.
    EXPECT_EQ(key(u"HKEY_CURRENT_USER\\Software\\Closing")->deleteKey(true), 0u);
    EXPECT_EQ(k->getUInt32(u"v", 7), 7u);
    EXPECT_FALSE(k->isOpen());
    EXPECT_FALSE(k->exists());
    EXPECT_EQ(k->setUInt32(u"v", 3), 0u);
    EXPECT_TRUE(k->exists());
    EXPECT_EQ(key(u"HKEY_CURRENT_USER\\Software\\Closing")->getUInt32(u"v", 0), 3u);
}

// Each case builds a raw SID in memory, then checks the text it converts to and the buffer size
// the conversion asks for.
TEST(RegDirSid, TextOfSids) {
    struct Case {
        uint8_t authority[6];
        std::vector<uint32_t> subs;
        const char16_t* text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 5}, {21, 1, 2, 3, 1001}, u"S-1-5-21-1-2-3-1001"},
        {{0, 0, 0, 0, 0, 22}, {1, 1000}, u"S-1-22-1-1000"},
        {{0, 0, 1, 0, 0, 0}, {}, u"S-1-16777216"},
        {{0, 1, 0, 0, 0, 7}, {4}, u"S-1-0x000100000007-4"},
    };
    for (const Case& c : cases) {
        // Byte 0 is 1, byte 1 is the sub-value count, bytes 2..7 are the authority with the first
        // byte most significant, then come the 4-byte sub-values, then 4 spare zero bytes. So
        // 0,0,1,0,0,0 is 1 << 24 = 16777216, while 0,1,0,0,0,7 comes out as twelve hex digits.
        std::vector<uint8_t> raw(8 + 4 * c.subs.size() + 4, 0);
        raw[0] = 1;
        raw[1] = static_cast<uint8_t>(c.subs.size());
        std::memcpy(&raw[2], c.authority, 6);
        if (!c.subs.empty()) std::memcpy(&raw[8], c.subs.data(), 4 * c.subs.size());
        char16_t out[256];
        uint32_t needed = 0;
        ASSERT_TRUE(NtRegistry::sidToText(reinterpret_cast<const reg::Sid*>(raw.data()), out, 256, &needed));
        EXPECT_EQ(std::u16string(out), c.text);
        // The requested size grows by 24 per sub-value from a base of 56: five sub-values give 56
        // + 5*24 = 176.
        EXPECT_EQ(needed, 56u + 24u * c.subs.size());
        // A buffer one unit shorter than the requested size must make the conversion fail.
        EXPECT_FALSE(NtRegistry::sidToText(reinterpret_cast<const reg::Sid*>(raw.data()), out, needed - 1, &needed));
    }
}

TEST(RegDirSid, BindingUsesTheUserSidAndErrorTexts) {
    // The instance is shared by the whole process; its currentUserPath must equal the path the
    // other tests expect.
    NtRegistry& nt = NtRegistry::instance();
    EXPECT_TRUE(nt.available);
    EXPECT_EQ(nt.currentUserPath, userPath());
    // Without a buffer, errorText returns a new StrBuffer that the caller releases. The text gives
    // the status in decimal, then in hex padded to eight places with an L suffix, then the
    // message.
    StrBuffer* text = NtRegistry::errorText(0xC0000034);
    EXPECT_EQ(std::u16string(text->cStr()), u"Error( 3221225524 [0xC0000034L] ) - The object name was not found.");
    // Passing the buffer back refills that same buffer. Status 5 has no message, so the fallback
    // text appears.
    NtRegistry::errorText(0x5, text);
    EXPECT_EQ(std::u16string(text->cStr()), u"Error( 5 [0x       5L] ) - No NT Error Data was returned??");
    text->release();
}

// A service missing from "ntdll.dll": the binding fails, and key objects answer with
// defaults and failure statuses.
TEST_F(RegDirTest, MissingServiceMakesKeysUnavailable) {
    NtRegistry& nt = NtRegistry::instance();
    // Hides one entry from the loader. rebind must run afterwards so NtRegistry looks its services
    // up again. Only EXPECT checks sit between the hiding and the restore, so a failed check still
    // reaches the restore and later tests see the binding whole.
    ASSERT_TRUE(plat::loader::removeBuiltinName("ntdll.dll", "NtSetValueKey"));
    nt.rebind();
    EXPECT_FALSE(nt.available);
    EXPECT_EQ(nt.missingServiceText, u"Could not find NTSetValueKey entry point in NTDLL.DLL");
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Unbound");
    EXPECT_FALSE(k->isAvailable());
    // While unbound, setters and create return kStatusServicesMissing, getters return their
    // defaults, exists is false, and a listing is an empty list rather than null.
    EXPECT_EQ(k->setUInt32(u"x", 1), s::reg::win::nt::kStatusServicesMissing);
    EXPECT_EQ(k->getUInt32(u"x", 3), 3u);
    EXPECT_FALSE(k->exists());
    EXPECT_EQ(k->create(), s::reg::win::nt::kStatusServicesMissing);
    auto* list = k->listSubKeys();
    EXPECT_EQ(list->count(), 0u);
    list->release();
    ASSERT_TRUE(plat::loader::restoreBuiltinName("ntdll.dll", "NtSetValueKey"));
    nt.rebind();
    EXPECT_TRUE(nt.available);
    EXPECT_EQ(key(u"HKEY_CURRENT_USER\\Software\\Bound")->setUInt32(u"x", 1), 0u);
}

// A corrupt database: everything reads as empty, writes fail, the file is not touched.
TEST_F(RegDirTest, CorruptDatabaseReadsAsEmpty) {
    // Fills the database file under home_.path with 10000 copies of one byte before any key is
    // used.
    std::filesystem::create_directories(home_.path + "/quilvane");
    const std::string db = home_.path + "/quilvane/registry.db";
    std::string junk(10000, '\x5a');
    std::ofstream(db, std::ios::binary) << junk;
    RegDir* k = key(u"HKEY_CURRENT_USER\\Software\\Quilvane");
    EXPECT_FALSE(k->exists());
    EXPECT_EQ(k->getUInt32(u"x", 11), 11u);
    // A write reports the corrupt status and create fails, yet reads raised no error.
    EXPECT_EQ(k->setUInt32(u"x", 1), reg::kStatusRegistryCorrupt);
    EXPECT_NE(k->create(), 0u);
    // The file is compared with what was written, byte for byte, so any write to it would fail the
    // test.
    std::ifstream in(db, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

// Key objects on several threads share the process-wide scratch buffers.
TEST_F(RegDirTest, KeysOnSeveralThreads) {
    // Each thread gets its own key T0..T3 and blobs of 20000 + t bytes, so a value read through
    // another thread's buffer shows up as a wrong size or wrong content. Failures go into an
    // atomic counter that is checked once, after every thread has joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            RegDir* k = s::thread::take<RegDir>();
            std::u16string path = u"HKEY_CURRENT_USER\\Software\\Threads\\T" + u16(std::to_string(t));
            k->setFullName(path.c_str());
            for (uint32_t i = 0; i < 100; ++i) {
                std::vector<uint8_t> data(20000 + t, static_cast<uint8_t>(i + t));
                k->setBytes(u"blob", data.data(), static_cast<uint32_t>(data.size()));
                auto* back = k->getBytes(u"blob");
                if (!back || back->count() != data.size() || std::memcmp(back->data(), data.data(), data.size()) != 0)
                    ++failures;
                if (back) back->release();
                auto* names = k->listValueNames();
                // Only "blob" is ever set on each key, so exactly one value name must come back.
                if (names->count() != 1) ++failures;
                names->release();
            }
            k->release();
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(DllLocater, HoldsOneLibrary) {
    // A locater built with null holds no module, and unload on it does nothing.
    s::system::win::DllLocater none(nullptr);
    EXPECT_EQ(none.module, nullptr);
    none.unload();  // nothing held: nothing happens
    auto* locater = s::thread::take<s::system::win::DllLocater>();
    ASSERT_TRUE(locater->load(u"libm.so.6"));
    EXPECT_NE(locater->resolve("sqrt"), nullptr);
    // A failed load drops the module held before, sets the loader's last error to
    // module-not-found, and resolve then gives null.
    EXPECT_FALSE(locater->load(u"no-such-library-54.dll"));
    EXPECT_EQ(locater->module, nullptr);
    EXPECT_EQ(plat::loader::lastError(), plat::loader::kErrorModNotFound);
    EXPECT_EQ(locater->resolve("sqrt"), nullptr);
    // The same locater can load another library after a failed load.
    ASSERT_TRUE(locater->load(u"ntdll.dll"));
    EXPECT_NE(locater->resolve("NtOpenKey"), nullptr);
    locater->release();  // the pool's reset unloads
    EXPECT_EQ(std::u16string(locater->getClassName()), u"s_system_win_DllLocater");
}
