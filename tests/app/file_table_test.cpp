// The table of many files: column titles, the cells as the Summary writes them with the view
// settings' units and name styles, the numbers kept for sorting, and a row for a file that
// could not be read.
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/FileTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace kn_test;
using namespace s::app::text;

namespace {

// File system facts shared by the holiday rows: a readable regular file of 15,000,000 bytes, the
// same byte count the Size cases below expect.
FileFacts holidayFacts() {
    FileFacts f;
    f.valid = f.exists = f.isRegular = true;
    f.size = 15000000;
    return f;
}

// Returns one cell's text as UTF-8 so it can be compared with plain string literals; column is an
// index into row.cells and must name a cell the row has.
std::string text(const FileRow& row, int32_t column) {
    const std::u16string& cell = row.cells[static_cast<std::size_t>(column)].text;
    return utf8(cell.data(), static_cast<int32_t>(cell.size()));
}

std::string utf8Of(const std::u16string& t) { return utf8(t.data(), static_cast<int32_t>(t.size())); }

// Titles are looked up by column index, in the order of the expected array; one past the last
// column gives an empty title rather than a failure.
TEST(FileTable, ColumnTitlesAreTheSummaryLabels) {
    const char* expected[kColumnCount] = {"File Name", "File Size",  "Duration", "Container",
                                          "Video",     "Picture Size", "Frame Rate", "Audio",
                                          "Channels",  "Sample Rate", "Bit Rate"};
    for (int32_t column = 0; column < kColumnCount; ++column)
        EXPECT_EQ(utf8Of(fileColumnTitle(column, EnglishTexts::instance())), expected[column]) << column;
    EXPECT_EQ(utf8Of(fileColumnTitle(kColumnCount, EnglishTexts::instance())), "");
}

// One table cell to check: label names the gtest instance, change edits a default ViewSettings
// before the row is built, column picks the cell and text is its expected UTF-8.
struct CellCase {
    const char* label;
    void (*change)(ViewSettings&);
    int32_t column;
    const char* text;
};

class FileTableCells : public ::testing::TestWithParam<CellCase> {};

// The record is released right after fileRowOf and the row is read afterwards, so a FileRow must
// hold its own copies of the cell texts.
TEST_P(FileTableCells, FollowTheViewSettings) {
    const CellCase& c = GetParam();
    ViewSettings view;
    c.change(view);
    Kinoptic* record = holidayRecord();
    const FileRow row = fileRowOf(u"/videos/holiday.mp4", holidayFacts(), *record, view, EnglishTexts::instance());
    record->release();
    EXPECT_FALSE(row.failed);
    EXPECT_EQ(text(row, c.column), c.text) << c.label;
}

// Worked values from the holiday record: 15,000,000 bytes is 14.3 MB in binary units, 1,983,471
// bps shows as 1,983 kbps, 60,500,000 microseconds is 00:01:00.50 and 30000/1001 gives 29.97 fps;
// the name cases differ only in which of the upper-cased short name and the long name appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTableCells,
    ::testing::Values(
        CellCase{"name", [](ViewSettings&) {}, kColumnFileName, "holiday.mp4"},
        CellCase{"size", [](ViewSettings&) {}, kColumnSize, "14.3 MB"},
        CellCase{"size in bytes", [](ViewSettings& v) { v.SizeType = SizeChoice::Bytes; }, kColumnSize,
                 "15,000,000 Bytes"},
        CellCase{"size without commas",
                 [](ViewSettings& v) {
                     v.SizeType = SizeChoice::Bytes;
                     v.SizeComma = false;
                 },
                 kColumnSize, "15000000 Bytes"},
        CellCase{"duration", [](ViewSettings&) {}, kColumnDuration, "00:01:00.50"},
        CellCase{"container", [](ViewSettings&) {}, kColumnContainer, "MOV,MP4,M4A,3GP,3G2,MJ2  (QuickTime / MOV)"},
        CellCase{"container short", [](ViewSettings& v) { v.FormatNameType = NameChoice::Short; }, kColumnContainer,
                 "MOV,MP4,M4A,3GP,3G2,MJ2"},
        CellCase{"video codec", [](ViewSettings& v) { v.VideoCodecNameType = NameChoice::Short; }, kColumnVideoCodec,
                 "H264"},
        CellCase{"picture size", [](ViewSettings&) {}, kColumnPictureSize, "1280x720  (PAR 1:1, DAR 16:9)"},
        CellCase{"picture size short", [](ViewSettings& v) { v.VideoSizeType = PictureSizeChoice::Short; },
                 kColumnPictureSize, "1280x720"},
        CellCase{"frame rate", [](ViewSettings&) {}, kColumnFrameRate, "29.97 fps"},
        CellCase{"audio codec", [](ViewSettings& v) { v.AudioCodecNameType = NameChoice::Long; }, kColumnAudioCodec,
                 "Advanced Audio Coding"},
        CellCase{"channels", [](ViewSettings&) {}, kColumnChannels, "Stereo"},
        CellCase{"sample rate", [](ViewSettings&) {}, kColumnSampleRate, "44,100 Hz"},
        CellCase{"bit rate", [](ViewSettings&) {}, kColumnBitRate, "1,983 kbps"},
        CellCase{"bit rate in bps", [](ViewSettings& v) { v.FormatBitRateType = BitRateChoice::Bps; }, kColumnBitRate,
                 "1,983,471 bps"},
        // The Summary's check boxes choose its rows, not the table's columns.
        CellCase{"rows switched off",
                 [](ViewSettings& v) {
                     // Turns off several Summary rows, Sample Rate's own among them, yet the
                     // Sample Rate column is still filled.
                     v.FileName = v.Size = v.FormatName = v.VideoCodecName = v.AudioSampleRate = false;
                 },
                 kColumnSampleRate, "44,100 Hz"}),
    [](const ::testing::TestParamInfo<CellCase>& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so the labels'
        // spaces become underscores.
        std::string name = info.param.label;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// Quantity cells carry a number besides their text, in the base unit rather than the shown one:
// bytes, microseconds (60,500,000 for 00:01:00.50), bits per second, and for the picture its pixel
// count, 1280 × 720 = 921,600; name cells carry none.
TEST(FileTable, QuantitiesKeepTheirNumbersAndNamesHaveNone) {
    Kinoptic* record = holidayRecord();
    const FileRow row = fileRowOf(u"/videos/holiday.mp4", holidayFacts(), *record, ViewSettings(), EnglishTexts::instance());
    record->release();
    struct Expected {
        int32_t column;
        bool hasNumber;
        double number;
    } expected[] = {{kColumnFileName, false, 0},       {kColumnSize, true, 15000000},
                    {kColumnDuration, true, 60500000},   {kColumnContainer, false, 0},
                    {kColumnVideoCodec, false, 0},     {kColumnPictureSize, true, 1280.0 * 720},
                    {kColumnAudioCodec, false, 0},     {kColumnChannels, true, 2},
                    {kColumnSampleRate, true, 44100},  {kColumnBitRate, true, 1983471}};
    for (const Expected& e : expected) {
        const FileCell& cell = row.cells[static_cast<std::size_t>(e.column)];
        EXPECT_EQ(cell.hasNumber, e.hasNumber) << e.column;
        if (e.hasNumber) {
            EXPECT_DOUBLE_EQ(cell.number, e.number) << e.column;
        }
    }
    // The frame rate is 30000/1001 = 29.97002…, which has no exact binary value, so it is compared
    // within 0.01 instead of in the table above.
    EXPECT_NEAR(row.cells[kColumnFrameRate].number, 29.97, 0.01);
}

// A hand-built record with one mono FLAC audio stream and no video stream leaves the video cells
// empty and the frame rate without a number; one channel reads "Monaural".
TEST(FileTable, AnAudioFileHasNoVideoCellsAndAFailedFileOnlyItsName) {
    Kinoptic* record = s::thread::take<Kinoptic>();
    record->exists = record->opened = true;
    setText(record->formatName, "flac");
    setText(record->formatLongName, "raw FLAC");
    StreamInfo* audio = addStream(record, StreamInfo::kTypeAudio);
    setText(audio->codecName, "flac");
    setText(audio->codecLongName, "FLAC (Free Lossless Audio Codec)");
    audio->channels = 1;
    audio->sampleRate = 48000;
    const FileRow row = fileRowOf(u"/music/sound.flac", holidayFacts(), *record, ViewSettings(), EnglishTexts::instance());
    record->release();
    EXPECT_EQ(text(row, kColumnVideoCodec), "");
    EXPECT_EQ(text(row, kColumnPictureSize), "");
    EXPECT_FALSE(row.cells[kColumnFrameRate].hasNumber);
    EXPECT_EQ(text(row, kColumnChannels), "Monaural");

    // A row for a file that could not be read keeps the path and the failure text and fills only
    // the name cell, taken from the path's last component.
    const FileRow failed = failedFileRow(u"/music/broken.mp3", u"not a media file");
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(utf8Of(failed.failure), "not a media file");
    EXPECT_EQ(utf8Of(failed.path), "/music/broken.mp3");
    EXPECT_EQ(text(failed, kColumnFileName), "broken.mp3");
    // Column 0 is the name column, as the title order shows; every other column must stay empty.
    for (int32_t column = 1; column < kColumnCount; ++column) EXPECT_EQ(text(failed, column), "") << column;
}

// Summary row titles carry their group ("Container Format", "Video Codec") where column titles are
// short; summaryRowShown reads the row's check box in ViewSettings and is false for kRowCount, one
// past the last row.
TEST(FileTable, SummaryRowsAreTitledWithTheirGroupsAndFollowTheirCheckBoxes) {
    EXPECT_EQ(utf8Of(summaryRowTitle(kRowFileName, EnglishTexts::instance())), "File Name");
    EXPECT_EQ(utf8Of(summaryRowTitle(kRowFormatName, EnglishTexts::instance())), "Container Format");
    EXPECT_EQ(utf8Of(summaryRowTitle(kRowVideoCodecName, EnglishTexts::instance())), "Video Codec");
    EXPECT_EQ(utf8Of(summaryRowTitle(kRowAudioBitRate, EnglishTexts::instance())), "Audio Bit Rate");
    ViewSettings view;
    view.VideoCodecTag = false;
    EXPECT_FALSE(summaryRowShown(kRowVideoCodecTag, view));
    EXPECT_TRUE(summaryRowShown(kRowAudioBitRate, view));
    EXPECT_FALSE(summaryRowShown(kRowCount, view));
}

} // namespace
