/*
 * Checks the text formatters that write grouped numbers, sizes, bit rates, codec names, picture
 * sizes, sample rates, durations, frame rates and channel counts into a StrBuffer, and the parsers
 * that turn stored setting texts into choices. Every formatter runs through run(), which fills the
 * buffer with stale text first, so each expected string also shows that a formatter replaces the
 * buffer's contents instead of appending to them. Units and labels come from EnglishTexts where a
 * formatter takes texts.
 */
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/Formatters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace kn_test;
using namespace s::app::text;

namespace {

// Takes a StrBuffer with s::thread::take and gives it back with release once its UTF-8 copy is
// made, so the returned string outlives the buffer.
std::string run(const std::function<void(StrBuffer*)>& format) {
    StrBuffer* b = s::thread::take<StrBuffer>();
    b->appendAscii("stale text");
    format(b);
    std::string out = utf8(b);
    b->release();
    return out;
}

EnglishTexts& en() { return EnglishTexts::instance(); }

} // namespace

// Commas go every three digits from the right; a minus sign stays in front of the groups, and
// INT64_MAX shows the widest value.
TEST(Formatters, Grouped) {
    struct Case {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"},
                 {15000000, "15,000,000"}, {INT64_MAX, "9,223,372,036,854,775,807"}, {-1, "-1"},
                 {-1234, "-1,234"}};
    for (const auto& c : cases)
        EXPECT_EQ(run([&](StrBuffer* b) { formatGrouped(c.value, b); }), c.text) << c.value;
}

// Below 1024 bytes the count is plain with "B"; from 1024 on it steps in powers of 1024 with three
// significant digits: 1536/1024 = 1.50 KB, 15,000,000/1,048,576 ≈ 14.3 MB, 157,286,400/1,048,576 =
// 150 MB. -1 reads "-" and -2 reads empty.
TEST(Formatters, SizeAuto) {
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {{0, "0 B"},         {1023, "1023 B"},       {1024, "1.00 KB"},     {1536, "1.50 KB"},
                 {15000000, "14.3 MB"}, {157286400, "150 MB"}, {1073741824, "1.00 GB"}, {-1, "-"},
                 {-2, ""},           {int64_t{5} << 40, "5.00 TB"}};
    for (const auto& c : cases)
        EXPECT_EQ(run([&](StrBuffer* b) { formatSizeAuto(c.bytes, b); }), c.text) << c.bytes;
}

// Bit rates step by 1000, not 1024, with three significant digits up to 999 kbps (5.50, 96.0,
// 128); from 1000 kbps on the whole kbps figure is grouped, as 1,411 for 1,411,200 bps. A negative
// rate reads "-".
TEST(Formatters, BitRateAuto) {
    struct Case {
        int64_t bps;
        const char* text;
    } cases[] = {{0, "0 bps"},           {999, "999 bps"},         {5500, "5.50 kbps"},
                 {96000, "96.0 kbps"},   {128000, "128 kbps"},     {1411200, "1,411 kbps"},
                 {1983471, "1,983 kbps"}, {1005, "1.00 kbps"},     {-5, "-"}};
    for (const auto& c : cases)
        EXPECT_EQ(run([&](StrBuffer* b) { formatBitRateAuto(c.bps, b, en()); }), c.text) << c.bps;
}

// A fixed unit gives the number alone and rounds any remainder up: 1025 bytes is 2 KB while 1024
// is exactly 1, and 15,000,000/1024 = 14,648.4 becomes 14,649; comma only switches the grouping,
// and Auto adds its unit.
TEST(Formatters, SizeUnitsRoundUp) {
    struct Case {
        SizeChoice unit;
        bool comma;
        int64_t size;
        const char* text;
    } cases[] = {{SizeChoice::KB, true, 1025, "2"},          {SizeChoice::KB, true, 1024, "1"},
                 {SizeChoice::MB, true, 1048576, "1"},       {SizeChoice::MB, true, 1048577, "2"},
                 {SizeChoice::KB, true, 15000000, "14,649"}, {SizeChoice::KB, false, 15000000, "14649"},
                 {SizeChoice::Bytes, true, 15000000, "15,000,000"},
                 {SizeChoice::Bytes, false, 15000000, "15000000"}, {SizeChoice::Auto, true, 15000000, "14.3 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(run([&](StrBuffer* b) { formatSize(b, c.unit, c.comma, c.size); }), c.text) << c.size;
}

// Zero reads "N/A" in every unit. Unlike sizes, kbps is not rounded up: 1,983,471 bps gives 1,983,
// not 1,984. Only Auto adds the unit, and its kbps figure stays grouped even with comma false.
TEST(Formatters, BitRateUnits) {
    struct Case {
        BitRateChoice unit;
        bool comma;
        int64_t bps;
        const char* text;
    } cases[] = {{BitRateChoice::Auto, true, 0, "N/A"},         {BitRateChoice::Bps, true, 0, "N/A"},
                 {BitRateChoice::Kbps, true, 0, "N/A"},         {BitRateChoice::Kbps, true, 1983471, "1,983"},
                 {BitRateChoice::Kbps, false, 1983471, "1983"}, {BitRateChoice::Bps, true, 1983471, "1,983,471"},
                 {BitRateChoice::Bps, false, 999, "999"},       {BitRateChoice::Auto, false, 1983471, "1,983 kbps"}};
    for (const auto& c : cases)
        EXPECT_EQ(run([&](StrBuffer* b) { formatBitRate(b, c.unit, c.comma, c.bps, en()); }), c.text) << c.bps;
}

// Short upper-cases the short name, Long keeps the long name as given, All joins them as "SHORT
// (long)" with two spaces. The picture size takes width, height, then the pixel and display aspect
// ratios as numerator and denominator pairs, which only All shows.
TEST(Formatters, NamesPictureSizeSampleRate) {
    StrBuffer* shortName = s::thread::take<StrBuffer>();
    StrBuffer* longName = s::thread::take<StrBuffer>();
    shortName->appendAscii("h264");
    longName->appendAscii("H.264 / AVC");
    EXPECT_EQ(run([&](StrBuffer* b) { formatNames(shortName, longName, NameChoice::Short, b); }), "H264");
    EXPECT_EQ(run([&](StrBuffer* b) { formatNames(shortName, longName, NameChoice::Long, b); }), "H.264 / AVC");
    EXPECT_EQ(run([&](StrBuffer* b) { formatNames(shortName, longName, NameChoice::All, b); }),
              "H264  (H.264 / AVC)");
    shortName->release();
    longName->release();

    EXPECT_EQ(run([&](StrBuffer* b) { formatPictureSize(b, PictureSizeChoice::Short, 720, 576, 16, 15, 4, 3, en()); }),
              "720x576");
    EXPECT_EQ(run([&](StrBuffer* b) { formatPictureSize(b, PictureSizeChoice::All, 720, 576, 16, 15, 4, 3, en()); }),
              "720x576  (PAR 16:15, DAR 4:3)");
    EXPECT_EQ(run([&](StrBuffer* b) { formatSampleRate(b, true, 44100, en()); }), "44,100 Hz");
    EXPECT_EQ(run([&](StrBuffer* b) { formatSampleRate(b, false, 44100, en()); }), "44100 Hz");
}

// Durations are microseconds shown as hours:minutes:seconds.hundredths; hours do not wrap, so
// 360,000 s is 100:00:00, and 999,999 µs gives .99 without carrying into the next second.
TEST(Formatters, DurationFrameRateChannels) {
    EXPECT_EQ(run([](StrBuffer* b) { formatDuration(60500000, b); }), "00:01:00.50");
    EXPECT_EQ(run([](StrBuffer* b) { formatDuration(0, b); }), "00:00:00.00");
    EXPECT_EQ(run([](StrBuffer* b) { formatDuration(uint64_t{360000} * 1000000 + 999999, b); }), "100:00:00.99");

    StreamInfo* st = s::thread::take<StreamInfo>();
    // A fresh StreamInfo has no rate and reads "N/A"; the real base rate 25/1 is used alone, and
    // once an average rate 30000/1001 is set it wins, giving 29.97.
    EXPECT_EQ(run([&](StrBuffer* b) { formatFrameRate(*st, b, en()); }), "N/A");
    st->realFrameRateNum = 25;
    st->realFrameRateDen = 1;
    EXPECT_EQ(run([&](StrBuffer* b) { formatFrameRate(*st, b, en()); }), "25.00 fps");
    st->avgFrameRateNum = 30000;
    st->avgFrameRateDen = 1001;
    EXPECT_EQ(run([&](StrBuffer* b) { formatFrameRate(*st, b, en()); }), "29.97 fps");
    st->release();

    EXPECT_EQ(run([](StrBuffer* b) { formatChannels(1, b, en()); }), "Monaural");
    EXPECT_EQ(run([](StrBuffer* b) { formatChannels(2, b, en()); }), "Stereo");
    // Six channels read as 5.1 and eight as the plain count.
    EXPECT_EQ(run([](StrBuffer* b) { formatChannels(6, b, en()); }), "5.1 ch");
    EXPECT_EQ(run([](StrBuffer* b) { formatChannels(8, b, en()); }), "8 ch");
}

// Parsing ignores case ("kb", "KBPS") and maps an unmatched text or null to the last choice, Auto
// or All; "Bytes" is a size choice only, so as a bit rate choice it falls back to Auto.
TEST(ViewSettingsChoices, StoredTextsPickTheirChoiceElseTheLast) {
    EXPECT_EQ(parseSizeChoice(u"kb"), SizeChoice::KB);
    EXPECT_EQ(parseSizeChoice(u"Bytes"), SizeChoice::Bytes);
    EXPECT_EQ(parseSizeChoice(u"whatever"), SizeChoice::Auto);
    EXPECT_EQ(parseBitRateChoice(u"Bytes"), BitRateChoice::Auto);
    EXPECT_EQ(parseBitRateChoice(u"KBPS"), BitRateChoice::Kbps);
    EXPECT_EQ(parseNameChoice(u"long"), NameChoice::Long);
    EXPECT_EQ(parseNameChoice(nullptr), NameChoice::All);
    EXPECT_EQ(parsePictureSizeChoice(u"short"), PictureSizeChoice::Short);
    EXPECT_EQ(parsePictureSizeChoice(u"Long"), PictureSizeChoice::All);
}
