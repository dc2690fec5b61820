/*
 * Tests the settings store over the registry layer. Each test points XDG_CONFIG_HOME at a fresh
 * temporary directory and closes the shared registry store, so the database starts empty, then
 * opens a store on the program's root path. Values are written through one store and read back
 * through a second store on the same root. Types and sizes are checked directly through a separate
 * key object. Sections are backslash paths below the root, and section and value names match
 * regardless of letter case.
 */
#include "core/col/_array/ArrayU08.h"
#include "lang/Localizer.h"
#include "platform/registry/Registry.h"
#include "settings/reg/MappedData.h"
#include "system/reg/win/RegDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using s::col::_array::ArrayU08;
using s::reg::win::RegDir;
using RegStore = s::reg::MappedData;

namespace {

// Each test gets its own registry database.
class RegStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/kn_regstore_XXXXXX";
        home_ = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        // Runs after setenv, so the registry store opened next is placed under the new directory.
        plat::registry::closeStore();
        store_ = RegStore::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
    }
    void TearDown() override {
        // The store is released before the registry store is closed and the directory removed.
        store_->release();
        plat::registry::closeStore();
        std::filesystem::remove_all(home_);
    }

    // The kind and size of a value, read with a key object of its own.
    static bool kindOf(const char16_t* path, const char16_t* name, uint32_t* type, uint32_t* size) {
        RegDir* key = s::thread::take<RegDir>();
        key->openUnder(s::reg::win::kCurrentUser, path);
        // exists() is checked first, so a missing key gives false without querying.
        bool found = key->exists() && key->queryValue(name, type, size, -1);
        key->release();
        return found;
    }

    std::string home_;
    RegStore* store_ = nullptr;
};

// Turns a null result into visible text, so a missing string fails the comparison with a readable
// message.
std::u16string str(const char16_t* t) { return t ? std::u16string(t) : u"<null>"; }

} // namespace

TEST_F(RegStoreTest, ABoolIsA32BitNumberInTheSectionKey) {
    // The section is absent before the write, so setBool must create the key.
    EXPECT_FALSE(store_->selectSection(u"View"));
    EXPECT_TRUE(store_->setBool(u"View", u"FileName", true));
    uint32_t type = 0, size = 0;
    ASSERT_TRUE(kindOf(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData\\View", u"FileName", &type, &size));
    EXPECT_EQ(type, s::reg::win::kRegNumber32);
    EXPECT_EQ(size, 4u);
    // true reads back as the 32-bit number 1.
    EXPECT_EQ(store_->getInt32(u"View", u"FileName", 7), 1);
    // Four bytes are not a 64-bit value.
    EXPECT_EQ(store_->getUInt64(u"View", u"FileName", 99), 99u);
    // Lower-case section and value names still find the value.
    EXPECT_TRUE(store_->valueExists(u"view", u"filename"));
}

TEST_F(RegStoreTest, EveryValueTypeRoundTrips) {
    const char16_t* sec = u"MainWindow\\View";
    EXPECT_TRUE(store_->setUInt8(sec, u"U8", 200));
    EXPECT_TRUE(store_->setUInt16(sec, u"U16", 60000));
    EXPECT_TRUE(store_->setUInt32(sec, u"U32", 4000000000u));
    EXPECT_TRUE(store_->setUInt64(sec, u"U64", 0xFEDCBA9876543210ull));
    EXPECT_TRUE(store_->setInt8(sec, u"I8", -100));
    EXPECT_TRUE(store_->setInt16(sec, u"I16", -30000));
    EXPECT_TRUE(store_->setInt32(sec, u"I32", -2000000000));
    EXPECT_TRUE(store_->setInt64(sec, u"I64", -9000000000000LL));
    EXPECT_TRUE(store_->setFloat(sec, u"F", 0.75f));
    EXPECT_TRUE(store_->setDouble(sec, u"D", 12345.5));
    EXPECT_TRUE(store_->setBool(sec, u"B0", false));
    EXPECT_TRUE(store_->setString(sec, u"S", u"text \u00E9"));
    // An empty value name addresses the section key's default value.
    EXPECT_TRUE(store_->setString(sec, u"", u"default value"));
    EXPECT_TRUE(store_->setExpandableString(sec, u"E", u"%HOME%"));
    ArrayU08* bytes = s::thread::take<ArrayU08>();
    bytes->add(0x01);
    bytes->add(0xAB);
    EXPECT_TRUE(store_->setBytes(sec, u"Bytes", bytes));
    bytes->release();

    // A second store on the same root reads what the first wrote.
    RegStore* other = RegStore::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
    EXPECT_EQ(other->getUInt8(sec, u"U8", 0), 200);
    EXPECT_EQ(other->getUInt16(sec, u"U16", 0), 60000);
    EXPECT_EQ(other->getUInt32(sec, u"U32", 0), 4000000000u);
    EXPECT_EQ(other->getUInt64(sec, u"U64", 0), 0xFEDCBA9876543210ull);
    EXPECT_EQ(other->getInt8(sec, u"I8", 0), -100);
    EXPECT_EQ(other->getInt16(sec, u"I16", 0), -30000);
    EXPECT_EQ(other->getInt32(sec, u"I32", 0), -2000000000);
    EXPECT_EQ(other->getInt64(sec, u"I64", 0), -9000000000000LL);
    EXPECT_EQ(other->getFloat(sec, u"F", 0), 0.75f);
    EXPECT_EQ(other->getDouble(sec, u"D", 0), 12345.5);
    EXPECT_FALSE(other->getBool(sec, u"B0", true));
    EXPECT_EQ(str(other->getString(sec, u"S", u"")), u"text \u00E9");
    EXPECT_EQ(str(other->getString(sec, u"", u"")), u"default value");
    bool expandable = false;
    // The expandable flag is set because the value was written with setExpandableString; the text
    // comes back unexpanded.
    EXPECT_EQ(str(other->getString(sec, u"E", u"", &expandable, false)), u"%HOME%");
    EXPECT_TRUE(expandable);
    ArrayU08* read = other->getBytes(sec, u"Bytes", nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->count(), 2u);
    EXPECT_EQ(read->get(1), 0xAB);
    read->release();
    // With a null default, a missing value gives null.
    EXPECT_EQ(other->getBytes(sec, u"Missing", nullptr), nullptr);
    // The size decides: a double is not read as a 32-bit number, nor a number as a double.
    EXPECT_EQ(other->getInt32(sec, u"D", -5), -5);
    EXPECT_EQ(other->getDouble(sec, u"I32", -5.0), -5.0);
    other->release();
}

TEST_F(RegStoreTest, MissingSectionsGiveTheDefaultsThemselves) {
    const char16_t* dflt = u"English";
    // EXPECT_EQ here compares pointers: the default is handed back itself, not a copy.
    EXPECT_EQ(store_->getString(u"Language", u"", dflt, nullptr, true), dflt);
    // Asking again for the same missing section still finds nothing.
    EXPECT_EQ(store_->getString(u"Language", u"", dflt, nullptr, true), dflt);
    EXPECT_FALSE(store_->valueExists(u"Language", u""));
    ArrayU08* given = s::thread::take<ArrayU08>();
    // The caller's array comes back unchanged when the section is missing.
    EXPECT_EQ(store_->getBytes(u"Language", u"x", given), given);
    given->release();
    // Deleting a value or section that does not exist must pass without error.
    store_->deleteValue(u"Language", u"");
    store_->deleteSection(u"Language");
}

TEST_F(RegStoreTest, DeletingSectionsAndValues) {
    store_->setString(u"Language", u"", u"German");
    store_->setInt32(u"MainWindow\\View", u"X", 1);
    store_->setInt32(u"MainWindow", u"Y", 2);
    store_->deleteSection(u"MainWindow\\View");
    // Deleting the nested section leaves its parent and the parent's values in place.
    EXPECT_FALSE(store_->selectSection(u"MainWindow\\View"));
    EXPECT_EQ(store_->getInt32(u"MainWindow", u"Y", 0), 2);
    store_->deleteValue(u"MainWindow", u"Y");
    EXPECT_FALSE(store_->valueExists(u"MainWindow", u"Y"));
    // The empty section is the whole store, which a section delete leaves alone.
    store_->deleteSection(u"");
    EXPECT_EQ(str(store_->getString(u"Language", u"", u"")), u"German");
    store_->deleteSection(u"Language");
    // After the delete, the default shows the value is gone.
    EXPECT_EQ(str(store_->getString(u"Language", u"", u"none")), u"none");
}

TEST_F(RegStoreTest, TheProgramStoreTakesItsNameFromThePack) {
    s::lang::Localizer* localizer = s::lang::Localizer::loadFromResource();
    // Both with a loaded pack and with null, the root path comes out the same, so a missing
    // localizer falls back to the same name.
    RegStore* store = RegStore::openRegistryStore(localizer);
    EXPECT_EQ(str(store->rootPath()), u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
    store->release();
    localizer->release();
    RegStore* fallback = RegStore::openRegistryStore(nullptr);
    EXPECT_EQ(str(fallback->rootPath()), u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
    fallback->release();
}

// A section is looked up again every time it is selected, also when it is the same section as
// the last time: another store (another program) may have created or deleted it meanwhile.
TEST_F(RegStoreTest, SelectingTheSameSectionAgainLooksAgain) {
    RegStore* other = RegStore::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
    EXPECT_FALSE(store_->selectSection(u"Later"));
    EXPECT_FALSE(store_->selectSection(u"Later"));
    EXPECT_EQ(store_->getUInt32(u"Later", u"Count", 5), 5u);
    ASSERT_TRUE(other->setUInt32(u"Later", u"Count", 42));
    // Selected in lower case, the section the other store created is found.
    EXPECT_TRUE(store_->selectSection(u"later"));
    EXPECT_EQ(store_->getUInt32(u"Later", u"Count", 5), 42u);
    EXPECT_TRUE(store_->valueExists(u"Later", u"Count"));
    other->deleteSection(u"Later");
    // A section deleted through the other store is no longer found, and reads go back to the
    // default.
    EXPECT_FALSE(store_->selectSection(u"Later"));
    EXPECT_FALSE(store_->valueExists(u"Later", u"Count"));
    EXPECT_EQ(store_->getUInt32(u"Later", u"Count", 5), 5u);
    // The root is always there to select.
    EXPECT_TRUE(store_->selectSection(u""));
    EXPECT_TRUE(store_->selectSection(nullptr));
    other->release();
}
