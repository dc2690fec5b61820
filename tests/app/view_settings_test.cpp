// The view settings kept in a settings store: defaults, stored choices, a round trip.
#include "app/text/ViewSettings.h"
#include "settings/xml/MappedData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace s::app::text;

namespace {

// A settings file in a folder of the test's own.
class ViewSettingsStore : public ::testing::Test {
protected:
    // mkdtemp replaces the trailing XXXXXX of dir_ in place, so dir_ names the created folder
    // afterwards; the store path widens each byte of that name into one UTF-16 unit.
    void SetUp() override {
        dir_ = (std::filesystem::temp_directory_path() / "kn-view-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir_.data()), nullptr);
        std::string file = dir_ + "/SaveData.xml";
        path_.assign(file.begin(), file.end());
    }
    void TearDown() override {
        std::error_code ignored;
        // Removal reports through an error code rather than throwing, so a failed cleanup cannot
        // fail the test.
        std::filesystem::remove_all(dir_, ignored);
    }
    // Each call opens a new store over the same file; the tests release every store they open.
    s::xml::MappedData* open() { return s::xml::MappedData::open(path_.c_str()); }

    std::string dir_;
    std::u16string path_;
};

} // namespace

TEST_F(ViewSettingsStore, NothingStoredGivesTheDefaults) {
    s::xml::MappedData* store = open();
    ASSERT_NE(store, nullptr);
    // Fields are first set away from their defaults, so the expectations show readViewSettings
    // overwrites each of them when nothing is stored, rather than leaving the old values.
    ViewSettings view;
    view.Size = false;
    view.SizeType = SizeChoice::MB;
    view.TabIndex = 1;
    readViewSettings(*store, kViewSection, view);
    EXPECT_EQ(view.TabIndex, 0);
    EXPECT_TRUE(view.Size);
    EXPECT_TRUE(view.Summary);
    EXPECT_TRUE(view.AudioSampleRateComma);
    EXPECT_EQ(view.SizeType, SizeChoice::Auto);
    EXPECT_EQ(view.FormatNameType, NameChoice::All);
    EXPECT_EQ(view.VideoSizeType, PictureSizeChoice::All);
    EXPECT_EQ(view.AudioBitRateType, BitRateChoice::Auto);
    store->release();
}

// Choice values match their names in any case ("kb" gives KB, "SHORT" gives Short); "Bytes" names
// a size choice but no bit-rate choice, so that field falls back to Auto, and keys never stored,
// such as VideoSize, keep their defaults.
TEST_F(ViewSettingsStore, StoredChoicesAreReadWithoutRegardToCase) {
    s::xml::MappedData* store = open();
    ASSERT_NE(store, nullptr);
    store->openSection(kViewSection);
    store->setString(kViewSection, u"SizeType", u"kb");
    store->setString(kViewSection, u"AudioBitRateType", u"Bytes"); // not one of its choices
    store->setString(kViewSection, u"VideoCodecNameType", u"SHORT");
    store->setBool(kViewSection, u"VideoCodecTag", false);
    ViewSettings view;
    readViewSettings(*store, kViewSection, view);
    EXPECT_EQ(view.SizeType, SizeChoice::KB);
    EXPECT_EQ(view.AudioBitRateType, BitRateChoice::Auto);
    EXPECT_EQ(view.VideoCodecNameType, NameChoice::Short);
    EXPECT_FALSE(view.VideoCodecTag);
    EXPECT_TRUE(view.VideoSize);
    store->release();
}

TEST_F(ViewSettingsStore, WrittenSettingsComeBackFromTheFile) {
    ViewSettings written;
    written.TabIndex = 1;
    written.FormatMetadata = false;
    written.VideoBitRateComma = false;
    written.SizeType = SizeChoice::Bytes;
    written.FormatNameType = NameChoice::Long;
    written.VideoSizeType = PictureSizeChoice::Short;
    written.FormatBitRateType = BitRateChoice::Bps;
    written.AudioBitRateType = BitRateChoice::Kbps;
    s::xml::MappedData* store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(writeViewSettings(*store, kViewSection, written));
    // Choices are stored by name: SizeChoice::Bytes is written as "Bytes".
    EXPECT_EQ(std::u16string(store->getString(kViewSection, u"SizeType", u"")), u"Bytes");
    // The store is flushed and released before the second open, so the read that follows comes
    // from the file.
    ASSERT_TRUE(store->flush());
    store->release();

    s::xml::MappedData* again = open();
    ASSERT_NE(again, nullptr);
    ViewSettings read;
    readViewSettings(*again, kViewSection, read);
    again->release();
    EXPECT_EQ(read.TabIndex, 1);
    EXPECT_FALSE(read.FormatMetadata);
    // FormatName was never changed before writing, so its default, true, is what comes back.
    EXPECT_TRUE(read.FormatName);
    EXPECT_FALSE(read.VideoBitRateComma);
    EXPECT_EQ(read.SizeType, SizeChoice::Bytes);
    EXPECT_EQ(read.FormatNameType, NameChoice::Long);
    EXPECT_EQ(read.VideoSizeType, PictureSizeChoice::Short);
    EXPECT_EQ(read.FormatBitRateType, BitRateChoice::Bps);
    EXPECT_EQ(read.AudioBitRateType, BitRateChoice::Kbps);
    // VideoBitRateType was left alone and comes back as its default, Auto.
    EXPECT_EQ(read.VideoBitRateType, BitRateChoice::Auto);
}
