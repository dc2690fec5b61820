// The typed getters and setters both stores share, type by type: the default where nothing is
// stored, the value once stored, and a setter's answer that includes the automatic flush.
#include "platform/registry/Registry.h"
#include "settings/reg/MappedData.h"
#include "settings/xml/MappedData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using s::map::IMappedData;

namespace {

// Every typed pair of the interface, with a value to store and a default that differs from it.
template <class T> struct Pair {
    const char* what;
    T (IMappedData::*get)(const char16_t*, const char16_t*, T);
    bool (IMappedData::*set)(const char16_t*, const char16_t*, T);
    T stored;
    T fallback;
};

// Runs `check` on every typed pair of the interface.
template <class Check> void forEveryType(Check check) {
    check(Pair<uint8_t>{"UInt8", &IMappedData::getUInt8, &IMappedData::setUInt8, 200, 7});
    check(Pair<uint16_t>{"UInt16", &IMappedData::getUInt16, &IMappedData::setUInt16, 60000, 7});
    check(Pair<uint32_t>{"UInt32", &IMappedData::getUInt32, &IMappedData::setUInt32, 4000000000u, 7});
    check(Pair<uint64_t>{"UInt64", &IMappedData::getUInt64, &IMappedData::setUInt64, 0xFEDCBA9876543210ull, 7});
    check(Pair<int8_t>{"Int8", &IMappedData::getInt8, &IMappedData::setInt8, -100, 7});
    check(Pair<int16_t>{"Int16", &IMappedData::getInt16, &IMappedData::setInt16, -30000, 7});
    check(Pair<int32_t>{"Int32", &IMappedData::getInt32, &IMappedData::setInt32, -2000000000, 7});
    check(Pair<int64_t>{"Int64", &IMappedData::getInt64, &IMappedData::setInt64, -9000000000000LL, 7});
    check(Pair<float>{"Float", &IMappedData::getFloat, &IMappedData::setFloat, 0.75f, 7.0f});
    check(Pair<double>{"Double", &IMappedData::getDouble, &IMappedData::setDouble, 12345.5, 7.0});
    check(Pair<bool>{"Bool", &IMappedData::getBool, &IMappedData::setBool, true, false});
}

// Defaults for a missing section and a missing value, then the stored value, for each type.
void checkTypes(IMappedData* store) {
    ASSERT_TRUE(store->setString(u"Typed", u"Other", u"x"));
    forEveryType([store](auto pair) {
        SCOPED_TRACE(pair.what);
        std::u16string name(pair.what, pair.what + std::char_traits<char>::length(pair.what));
        EXPECT_EQ((store->*pair.get)(u"No\\Such", name.c_str(), pair.fallback), pair.fallback);
        EXPECT_EQ((store->*pair.get)(u"Typed", name.c_str(), pair.fallback), pair.fallback);
        EXPECT_TRUE((store->*pair.set)(u"Typed", name.c_str(), pair.stored));
        EXPECT_EQ((store->*pair.get)(u"Typed", name.c_str(), pair.fallback), pair.stored);
    });
    // Each type kept its own value beside the others.
    forEveryType([store](auto pair) {
        SCOPED_TRACE(pair.what);
        std::u16string name(pair.what, pair.what + std::char_traits<char>::length(pair.what));
        EXPECT_EQ((store->*pair.get)(u"Typed", name.c_str(), pair.fallback), pair.stored);
    });
}

class TypedValues : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kn_typed_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        plat::registry::closeStore();
    }
    void TearDown() override {
        plat::registry::closeStore();
        std::filesystem::remove_all(dir_);
    }
    std::u16string wide(const std::string& rel) const {
        std::string p = dir_ + "/" + rel;
        return std::u16string(p.begin(), p.end());
    }
    std::string dir_;
};

TEST_F(TypedValues, TheRegistryStoreReadsAndWritesEveryType) {
    auto* store = s::reg::MappedData::open(u"Software\\Quilvane\\Typed");
    ASSERT_NE(store, nullptr);
    checkTypes(store);
    store->release();
}

TEST_F(TypedValues, TheFileStoreReadsAndWritesEveryType) {
    auto* store = s::xml::MappedData::open(wide("s.xml").c_str());
    ASSERT_NE(store, nullptr);
    checkTypes(store);
    store->release();
}

TEST_F(TypedValues, EveryTypedSetterAnswersWithTheFailedAutomaticFlush) {
    // The file's folder cannot be made: a file has its name.
    std::ofstream(dir_ + "/blocker") << "x";
    auto* store = s::xml::MappedData::open(wide("blocker/s.xml").c_str());
    ASSERT_NE(store, nullptr);
    store->setAutoFlush(true);
    forEveryType([store](auto pair) {
        SCOPED_TRACE(pair.what);
        EXPECT_FALSE((store->*pair.set)(u"Typed", u"V", pair.stored));
        // Kept in memory all the same, as the store's document holds it.
        EXPECT_EQ((store->*pair.get)(u"Typed", u"V", pair.fallback), pair.stored);
    });
    store->release();
}

} // namespace
