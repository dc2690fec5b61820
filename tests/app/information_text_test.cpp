/*
 * Tests InformationText, which turns a probed Kinoptic record into two texts: the Summary, built
 * from ViewSettings with one field per row plus raw values kept for reformatting, and the Detailed
 * text, which lists the record's values and its streams. composeSummary takes the display name and
 * file system facts apart from the record, composeDetailed only the record. composeInformation
 * probes a path through a callback twice, the first probe feeding the Summary and the second the
 * Detailed text, and checks an optional stop flag between them. Records come from holidayRecord in
 * TestSupport.
 */
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/InformationText.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace kn_test;
using namespace s::app::text;

namespace {

// The default Summary of the holiday record, groups separated by blank lines and names in All
// style. The video bit rate 1,855 kbps is the container's 1,983,471 bps less the audio's 128,000
// bps, 1,855,471; the stream's own figure, 1,850,000, shows in the Detailed text.
const char* const kHolidaySummary = "File Name: holiday.mp4\n"
                                    "File Size: 14.3 MB\n"
                                    "\n"
                                    "[Container]\n"
                                    "Format: MOV,MP4,M4A,3GP,3G2,MJ2  (QuickTime / MOV)\n"
                                    "Duration: 00:01:00.50\n"
                                    "Bit Rate: 1,983 kbps\n"
                                    "\n"
                                    "[Metadata]\n"
                                    "title: Holiday\n"
                                    "\n"
                                    "[Video]\n"
                                    "Codec: H264  (H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10)\n"
                                    "Codec Tag: avc1 (0x31637661)\n"
                                    "Picture Size: 1280x720  (PAR 1:1, DAR 16:9)\n"
                                    "Frame Rate: 29.97 fps\n"
                                    "Bit Rate: 1,855 kbps\n"
                                    "\n"
                                    "[Audio]\n"
                                    "Codec: AAC  (Advanced Audio Coding)\n"
                                    "Channels: Stereo\n"
                                    "Sample Rate: 44,100 Hz\n"
                                    "Sample Data Format: 32 bits (Float)\n"
                                    "Bit Rate: 128 kbps\n";

// The Detailed text starts with raw values: names as stored, the byte count grouped but not
// scaled, and the duration both formatted and in microseconds.
const char* const kHolidayDetailedStart = "File Name: holiday.mp4\n"
                                          "File Size (Bytes): 15,000,000\n"
                                          "\n"
                                          "[Format]\n"
                                          "Format (Short Name): mov,mp4,m4a,3gp,3g2,mj2\n"
                                          "Format (Long Name): QuickTime / MOV\n"
                                          "Duration: 00:01:00.50\n"
                                          "Duration (Microseconds): 60,500,000\n"
                                          "Bit Rate (bits/sec): 1,983,471\n"
                                          "Number of Streams: 2\n"
                                          "\n"
                                          "[Metadata]\n"
                                          "title: Holiday\n"
                                          "\n"
                                          "[Stream #0]\n"
                                          "Type: Video\n";

// The facts composeSummary gets by default; their size, not the record's, is what the Summary's
// File Size shows.
FileFacts holidayFile() {
    FileFacts f;
    f.valid = f.exists = f.isRegular = true;
    f.size = 15000000;
    return f;
}

// Composes the Summary of `record` with the given settings; the record is released.
struct Composed {
    // Each Composed takes one InformationText and releases it in its destructor, so the UTF-8
    // copies its accessors return must be made while it is in scope.
    InformationText* text = s::thread::take<InformationText>();
    ~Composed() { text->release(); }
    std::string summary() const { return utf8(text->summary); }
    std::string detailed() const { return utf8(text->detailed); }
    std::string field(int32_t row) const { return utf8(text->field(row)); }
};

// The shown name is passed apart from the record, so the Summary's File Name is "holiday.mp4" even
// for a record named otherwise. Because the record goes away here, a test that also wants the
// Detailed text composes it before calling this.
void summarize(Composed& c, Kinoptic* record, const ViewSettings& view, const FileFacts& file = holidayFile()) {
    StrBuffer* name = s::thread::take<StrBuffer>();
    name->appendAscii("holiday.mp4");
    c.text->composeSummary(name, file, *record, view, EnglishTexts::instance());
    name->release();
    record->release();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

// field gives a row's value without its label; the metadata field keeps its trailing newline. The
// raw numbers and names checked below are what the window reformats a row from.
TEST(InformationText, WorkedExampleSummary) {
    Composed c;
    summarize(c, holidayRecord(), ViewSettings{});
    EXPECT_EQ(c.summary(), kHolidaySummary);

    EXPECT_EQ(c.field(kRowFileName), "holiday.mp4");
    EXPECT_EQ(c.field(kRowSize), "14.3 MB");
    EXPECT_EQ(c.field(kRowFormatMetadata), "title: Holiday\n");
    EXPECT_EQ(c.field(kRowVideoBitRate), "1,855 kbps");
    EXPECT_EQ(c.field(kRowAudioSampleFormat), "32 bits (Float)");

    // What the window keeps for formatting a row again.
    EXPECT_EQ(c.text->fileSize, 15000000);
    EXPECT_EQ(c.text->formatBitRate, 1983471);
    // The stored video rate is the derived 1,855,471, not the stream's 1,850,000.
    EXPECT_EQ(c.text->videoBitRate, 1855471);
    EXPECT_EQ(c.text->audioBitRate, 128000);
    EXPECT_EQ(c.text->sampleRate, 44100);
    EXPECT_EQ(c.text->width, 1280);
    EXPECT_EQ(c.text->darNum, 16);
    EXPECT_EQ(utf8(c.text->formatShortName), "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(utf8(c.text->videoLongName), "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10");
    EXPECT_EQ(utf8(c.text->audioShortName), "aac");
}

TEST(InformationText, WorkedExampleDetailed) {
    Composed c;
    Kinoptic* r = holidayRecord();
    // The record is released right after and d is read later, so the Detailed text holds its own
    // copy.
    c.text->composeDetailed(*r, EnglishTexts::instance());
    r->release();
    std::string d = c.detailed();
    // Only the start is compared exactly; the rest is checked by the two blocks below, whose lines
    // must appear in this order.
    ASSERT_EQ(d.substr(0, std::string(kHolidayDetailedStart).size()), kHolidayDetailedStart) << d;
    EXPECT_TRUE(contains(d, "Codec (Short Name): h264\n"
                            "Codec (Long Name): H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10\n"
                            "Codec Tag: 0x31637661\n"
                            "Codec Tag (String): avc1\n"
                            "Codec Time Base: 1001/60000\n"
                            "Time Base: 1/30000\n"
                            "Real Base Frame Rate: 30000/1001\n"
                            "Average Frame Rate: 30000/1001\n"
                            "Duration: 00:01:00.50\n"
                            "Duration (Microseconds): 60,500,000\n"
                            "Bit Rate (bits/sec): 1,850,000\n"
                            "Number of Frames: 1,813\n"
                            "\n"
                            "Width: 1,280\n"
                            "Height: 720\n"
                            "Pixel Aspect Ratio: 1:1\n"
                            "Display Aspect Ratio: 16:9\n"
                            "Pixel Format: yuv420p\n"
                            "Has B Frames: Yes\n"
                            "\n[Stream #1]\n"
                            "Type: Audio\n"))
        << d;
    EXPECT_TRUE(contains(d, "Bit Rate (bits/sec): 128,000\n"
                            "Number of Frames: 2,606\n"
                            "\n"
                            "Channels: 2\n"
                            "Sample Rate (Hz): 44,100\n"
                            "Sample Data Format: 32 bits (Float)\n"))
        << d;
}

// The field keeps only the formatted number ("14,649") and the Summary line adds the unit; of the
// two Bit Rate lines, the container's is in bps without commas and the video's in kbps.
TEST(InformationText, ChoicesAndSeparators) {
    ViewSettings view;
    view.SizeType = SizeChoice::KB;
    view.FormatNameType = NameChoice::Short;
    view.FormatBitRateType = BitRateChoice::Bps;
    view.FormatBitRateComma = false;
    view.VideoSizeType = PictureSizeChoice::Short;
    view.VideoBitRateType = BitRateChoice::Kbps;
    view.AudioCodecNameType = NameChoice::Long;
    view.AudioSampleRateComma = false;
    Composed c;
    summarize(c, holidayRecord(), view);
    std::string s = c.summary();
    EXPECT_TRUE(contains(s, "File Size: 14,649 KB\n")) << s;
    EXPECT_TRUE(contains(s, "Format: MOV,MP4,M4A,3GP,3G2,MJ2\n")) << s;
    EXPECT_TRUE(contains(s, "Bit Rate: 1983471 bps\n")) << s;
    EXPECT_TRUE(contains(s, "Picture Size: 1280x720\n")) << s;
    EXPECT_TRUE(contains(s, "Bit Rate: 1,855 kbps\n")) << s;
    EXPECT_TRUE(contains(s, "Codec: Advanced Audio Coding\n")) << s;
    EXPECT_TRUE(contains(s, "Sample Rate: 44100 Hz\n")) << s;
    EXPECT_EQ(c.field(kRowSize), "14,649");
}

// An unchecked row loses its line, its field and its stored number; the Metadata group, whose only
// row is off, goes with its header, while the Container header stays.
TEST(InformationText, UncheckedRowsAreSkippedEntirely) {
    ViewSettings view;
    view.Size = false;
    view.FormatMetadata = false;
    view.VideoCodecTag = false;
    view.AudioChannels = false;
    Composed c;
    summarize(c, holidayRecord(), view);
    std::string s = c.summary();
    EXPECT_FALSE(contains(s, "File Size")) << s;
    EXPECT_FALSE(contains(s, "Metadata")) << s;
    EXPECT_FALSE(contains(s, "Codec Tag")) << s;
    EXPECT_FALSE(contains(s, "Channels")) << s;
    EXPECT_EQ(c.field(kRowSize), "");
    EXPECT_EQ(c.field(kRowFormatMetadata), "");
    EXPECT_EQ(c.text->fileSize, 0);
    // The section headers stay.
    EXPECT_TRUE(contains(s, "File Name: holiday.mp4\n\n[Container]\nFormat: ")) << s;
}

// With Summary off the text stays empty, but every field is still filled.
TEST(InformationText, SummaryOffLeavesTheTextEmptyButFillsTheFields) {
    ViewSettings view;
    view.Summary = false;
    Composed c;
    summarize(c, holidayRecord(), view);
    EXPECT_EQ(c.summary(), "");
    EXPECT_EQ(c.field(kRowFormatName), "MOV,MP4,M4A,3GP,3G2,MJ2  (QuickTime / MOV)");
    EXPECT_EQ(c.field(kRowAudioChannels), "Stereo");
}

// A zero rate reads "N/A" while the Summary line still adds the chosen unit; with no container
// rate the video rate is not derived.
TEST(InformationText, ZeroBitRateShowsNoValueAndKeepsTheUnit) {
    Kinoptic* r = holidayRecord();
    r->bitRate = 0;
    ViewSettings view;
    view.FormatBitRateType = BitRateChoice::Kbps;
    Composed c;
    summarize(c, r, view);
    EXPECT_EQ(c.field(kRowFormatBitRate), "N/A");
    EXPECT_TRUE(contains(c.summary(), "\nBit Rate: N/A kbps\n")) << c.summary();
    // Without the container's rate the video keeps its own figure.
    EXPECT_EQ(c.field(kRowVideoBitRate), "1,850 kbps");
}

TEST(InformationText, ThreeStreamsKeepTheVideoRateAndListTheSubtitle) {
    Kinoptic* r = holidayRecord();
    StreamInfo* sub = addStream(r, StreamInfo::kTypeSubtitle);
    setText(sub->codecName, "subrip");
    setText(sub->codecLongName, "SubRip subtitle");
    sub->timeBaseNum = 1;
    sub->timeBaseDen = 1000;
    sub->duration = Kinoptic::kNoValue;
    Composed c;
    // composeDetailed comes first because summarize releases r. With a third stream the video rate
    // is not derived from container minus audio, so the stream's own 1,850 kbps shows, and the
    // subtitle's kNoValue duration makes its duration-based lines read "N/A".
    c.text->composeDetailed(*r, EnglishTexts::instance());
    summarize(c, r, ViewSettings{});
    EXPECT_EQ(c.field(kRowVideoBitRate), "1,850 kbps");
    std::string d = c.detailed();
    EXPECT_TRUE(contains(d, "Number of Streams: 3\n")) << d;
    EXPECT_TRUE(contains(d, "\n[Stream #2]\nType: Sub Title\nCodec (Short Name): subrip\n")) << d;
    EXPECT_TRUE(contains(d, "Duration: N/A\nDuration (Microseconds): N/A\nBit Rate (bits/sec): N/A\n"
                            "Number of Frames: N/A\n"))
        << d;
}

// With the container's metadata cleared, the audio stream's tags fill the Metadata field, and the
// Summary shows them last, after the Audio group, under their own header.
TEST(InformationText, StreamMetadataFillsTheBoxWhenTheContainerHasNone) {
    Kinoptic* r = holidayRecord();
    r->metadataKeys->reset();
    r->metadataValues->reset();
    StreamInfo* a = r->streamAt(1);
    addMeta(a->metadataKeys, a->metadataValues, "language", "eng");
    Composed c;
    summarize(c, r, ViewSettings{});
    std::string s = c.summary();
    EXPECT_EQ(c.field(kRowFormatMetadata), "language: eng\n");
    std::string tail = "Bit Rate: 128 kbps\n\n[Metadata]\nlanguage: eng\n";
    ASSERT_GE(s.size(), tail.size());
    EXPECT_EQ(s.substr(s.size() - tail.size()), tail) << s;
}

// A record that was never opened, with only exists and a file name. The Summary uses the passed
// name and the facts' 4096 bytes (4.00 KB) and stops after the Container group; the Detailed text
// uses the record's own name and zero size, and prints the zero bit rate as 0 where the Summary
// shows "N/A".
TEST(InformationText, AFileFfmpegCannotOpen) {
    Kinoptic* r = s::thread::take<Kinoptic>();
    r->exists = true;
    setText(r->fileName, "random.bin");
    FileFacts file = holidayFile();
    file.size = 4096;
    Composed c;
    c.text->composeDetailed(*r, EnglishTexts::instance());
    summarize(c, r, ViewSettings{}, file);
    EXPECT_EQ(c.summary(), "File Name: holiday.mp4\n"
                           "File Size: 4.00 KB\n"
                           "\n[Container]\n"
                           "Format: \n"
                           "Duration: 00:00:00.00\n"
                           "Bit Rate: N/A\n");
    EXPECT_EQ(c.detailed(), "File Name: random.bin\n"
                            "File Size (Bytes): 0\n"
                            "\n[Format]\n"
                            "Format (Short Name): \n"
                            "Format (Long Name): \n"
                            "Duration: 00:00:00.00\n"
                            "Duration (Microseconds): 0\n"
                            "Bit Rate (bits/sec): 0\n"
                            "Number of Streams: 0\n");
}

// An unknown duration reads "N/A" in both texts, while a size of -1 is printed as the raw number
// in the Detailed text.
TEST(InformationText, UnknownDurationAndSizeRead) {
    Kinoptic* r = holidayRecord();
    r->duration = Kinoptic::kNoValue;
    r->fileSize = -1;
    Composed c;
    c.text->composeDetailed(*r, EnglishTexts::instance());
    summarize(c, r, ViewSettings{});
    EXPECT_EQ(c.field(kRowFormatDuration), "N/A");
    EXPECT_TRUE(contains(c.detailed(), "File Size (Bytes): -1\n")) << c.detailed();
    EXPECT_TRUE(contains(c.detailed(), "[Format]\nFormat (Short Name): mov,mp4,m4a,3gp,3g2,mj2\n"
                                       "Format (Long Name): QuickTime / MOV\n"
                                       "Duration: N/A\nDuration (Microseconds): N/A\n"))
        << c.detailed();
}

namespace {

// Stands in for the probe: counts its calls and can raise a stop flag while a probe runs.
struct ProbeLog {
    int calls = 0;
    // Set during the first probe, as a Cancel pressed while FFmpeg works would.
    std::atomic<bool>* raiseDuringFirst = nullptr;
};

// Ignores the path and returns a new holiday record on every call, so both probes see the same
// data; the flag is raised only on the first call.
Kinoptic* fakeProbe(const char16_t*, void* user) {
    auto* log = static_cast<ProbeLog*>(user);
    if (log->calls++ == 0 && log->raiseDuringFirst) *log->raiseDuringFirst = true;
    return holidayRecord();
}

// Widens each byte to one UTF-16 unit, which is right only for ASCII paths such as the mkdtemp
// ones here.
std::u16string widePath(const std::string& path) {
    std::u16string out;
    for (char ch : path) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

TEST(InformationText, ComposeProbesTwiceAndWritesTheSummaryOnlyForFiles) {
    char pattern[] = "/tmp/kn_app_text_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path dir(pattern);
    std::filesystem::path file = dir / "clip.mp4";
    std::ofstream(file) << std::string(1536, 'x');

    {
        ProbeLog log;
        Composed c;
        // A real 1536-byte file, so the Summary's size comes out as 1.50 KB from the file system
        // while the fake record says 15,000,000.
        c.text->composeInformation(widePath(file.string()).c_str(), ViewSettings{}, EnglishTexts::instance(),
                                   fakeProbe, &log);
        EXPECT_EQ(log.calls, 2);
        EXPECT_EQ(c.field(kRowFileName), "clip.mp4");
        // The size shown is the file system's, the Detailed text the record's.
        EXPECT_EQ(c.field(kRowSize), "1.50 KB");
        EXPECT_TRUE(contains(c.detailed(), "File Size (Bytes): 15,000,000\n"));
    }
    // A directory, a missing file and an empty path are each still probed twice but get no Summary
    // and no name field, only the Detailed text.
    for (const std::string& path : {dir.string(), (dir / "missing.mp4").string(), std::string()}) {
        ProbeLog log;
        Composed c;
        c.text->composeInformation(widePath(path).c_str(), ViewSettings{}, EnglishTexts::instance(), fakeProbe,
                                   &log);
        EXPECT_EQ(log.calls, 2) << path;
        EXPECT_EQ(c.summary(), "") << path;
        EXPECT_EQ(c.field(kRowFileName), "") << path;
        EXPECT_FALSE(c.detailed().empty()) << path;
    }
    std::filesystem::remove_all(dir);
}

// A stop request ends the run after the probe that was going on: the Summary of that probe
// stays, the second probe is never made and the Detailed text stays empty.
TEST(InformationText, StopRequestSkipsTheSecondProbe) {
    char pattern[] = "/tmp/kn_app_text_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path dir(pattern);
    std::filesystem::path file = dir / "clip.mp4";
    std::ofstream(file) << std::string(1536, 'x');

    // None passes no flag, Clear one that stays false, SetBefore one already raised, and
    // SetDuringFirst has fakeProbe raise it while the first probe runs.
    enum class Flag { None, Clear, SetBefore, SetDuringFirst };
    struct Case {
        const char* label;
        Flag flag;
        int calls;
        bool detailed;
    };
    const Case cases[] = {
        {"no flag", Flag::None, 2, true},
        {"flag never set", Flag::Clear, 2, true},
        {"set before the run", Flag::SetBefore, 1, false},
        {"set during the first probe", Flag::SetDuringFirst, 1, false},
    };
    for (const Case& k : cases) {
        std::atomic<bool> cancel{k.flag == Flag::SetBefore};
        ProbeLog log;
        if (k.flag == Flag::SetDuringFirst) log.raiseDuringFirst = &cancel;
        Composed c;
        // Left over from an earlier run: a stopped run must not show it.
        c.text->detailed->assign(u"old text");
        c.text->composeInformation(widePath(file.string()).c_str(), ViewSettings{}, EnglishTexts::instance(),
                                   fakeProbe, &log, k.flag == Flag::None ? nullptr : &cancel);
        // Even a flag raised before the run lets the first probe happen, so its name field is
        // filled; in both raised cases the old Detailed text is gone rather than shown.
        EXPECT_EQ(log.calls, k.calls) << k.label;
        EXPECT_EQ(c.field(kRowFileName), "clip.mp4") << k.label;
        EXPECT_EQ(!c.detailed().empty(), k.detailed) << k.label;
        EXPECT_FALSE(contains(c.detailed(), "old text")) << k.label;
    }
    std::filesystem::remove_all(dir);
}
