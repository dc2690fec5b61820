// Binding only what the probe needs, then the rest. Bind state is process-wide and runs
// once, so this program holds one scenario: the probe-only bind first, the full bind after.
#include "tests/video/MediaFixture.h"
#include "tests/video/TestText.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/StreamInfo.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using kn::test::utf8;
using s::video::Kinoptic;
using s::video::StreamInfo;

// A function-local static keeps every text the bind sink hands to collect; the test expects it to
// stay empty through both loads.
std::vector<std::u16string>& messages() {
    static std::vector<std::u16string> list;
    return list;
}
void collect(const char16_t* text) {
    messages().push_back(text);
}

// Every field of a record that the texts show, one line each.
std::string fingerprint(const Kinoptic& r) {
    // Every number is widened to int64_t, so the bool opened prints as 0 or 1, which the final
    // search for "opened=1" relies on.
    auto n = [](int64_t v) { return std::to_string(v); };
    std::string out = "opened=" + n(r.opened) + " format=" + utf8(r.formatName) + "/" + utf8(r.formatLongName) +
                      " size=" + n(r.width) + "x" + n(r.height) + " start=" + n(r.startTime) +
                      " duration=" + n(r.duration) + " bytes=" + n(r.fileSize) + " rate=" + n(r.bitRate) + "\n";
    // Metadata follows as indented key=value lines under the record or stream it belongs to, in
    // list order, so any change in a key, a value or their order changes the text.
    for (const auto& [key, value] : kn::test::pairs(r.metadataKeys, r.metadataValues))
        out += "  " + key + "=" + value + "\n";
    for (int32_t i = 0; i < r.streamCount(); ++i) {
        const StreamInfo& s = *r.streamAt(i);
        out += "stream type=" + n(s.type) + " decoder=" + n(s.decoderOpened) + " codec=" + n(s.codecId) + " " +
               utf8(s.codecName) + "/" + utf8(s.codecLongName) + " tag=" + utf8(s.codecTagString) +
               " profile=" + utf8(s.profile) + " tb=" + n(s.codecTimeBaseNum) + "/" + n(s.codecTimeBaseDen) +
               " fps=" + n(s.realFrameRateNum) + "/" + n(s.realFrameRateDen) + " rate=" + n(s.bitRate) +
               " frames=" + n(s.frameCount) + " " + n(s.width) + "x" + n(s.height) + " sar=" + n(s.sarNum) + ":" +
               n(s.sarDen) + " pix=" + utf8(s.pixelFormat) + " tc=" + utf8(s.timecode) +
               " audio=" + n(s.sampleRate) + "/" + n(s.channels) + "/" + n(s.bitsPerSample) + "/" +
               n(s.sampleFormat) + "\n";
        for (const auto& [key, value] : kn::test::pairs(s.metadataKeys, s.metadataValues))
            out += "  " + key + "=" + value + "\n";
    }
    return out;
}

// Keyed by file name alone, so the two runs are compared file by file. Each byte of the narrow
// path widens to one UTF-16 unit for the probe.
std::map<std::string, std::string> probeAll(const std::vector<std::filesystem::path>& files) {
    std::map<std::string, std::string> out;
    for (const auto& file : files) {
        std::string narrow = file.string();
        Kinoptic* record = s::video::probeMedia(std::u16string(narrow.begin(), narrow.end()).c_str());
        out[file.filename().string()] = fingerprint(*record);
        record->release();
    }
    return out;
}

TEST(FfmpegProbeBinding, ProbeLibrariesAloneGiveTheSameRecordsAsTheFullSet) {
    ASSERT_FALSE(kn::test::mediaDir().empty()) << "test media could not be made";
    std::vector<std::filesystem::path> files;
    // Every entry of both folders is probed, good and broken media alike, so the comparison also
    // covers records of files that fail to open.
    for (const char* folder : {"good", "bad"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(kn::test::mediaDir()) / folder))
            files.push_back(entry.path());
    ASSERT_GE(files.size(), 10u);
    // Report output is silenced and bind messages are captured; both are reset at the end so
    // nothing lingers in the process.
    s::video::report::setReportOutput(nullptr);
    s::video::setBindMessageSink(&collect);

    // The probe-only bind must come first: once the full set is bound there is no way to probe
    // with the three libraries alone. Asking again gives the same answer without a second bind.
    ASSERT_TRUE(s::video::loadFfmpegForProbe());
    EXPECT_TRUE(s::video::ffmpegLoaded());
    EXPECT_TRUE(s::video::loadFfmpegForProbe());
    // The probe's three tables are complete; avdevice, avfilter, swresample and swscale are
    // not opened.
    EXPECT_NE(s::video::ffmpeg::avformat_find_stream_info, nullptr);
    EXPECT_NE(s::video::ffmpeg::avcodec_open2, nullptr);
    EXPECT_NE(s::video::ffmpeg::av_fourcc_make_string, nullptr);
    EXPECT_EQ(s::video::ffmpeg::avdevice_register_all, nullptr);
    EXPECT_EQ(s::video::ffmpeg::avfilter_graph_alloc, nullptr);
    EXPECT_EQ(s::video::ffmpeg::swr_alloc, nullptr);
    EXPECT_EQ(s::video::ffmpeg::sws_scale, nullptr);
    // These records come from the probe's three libraries alone, before anything else is bound.
    const auto probeOnly = probeAll(files);

    // The full set binds the rest on top; the input devices it registers change no record.
    ASSERT_TRUE(s::video::loadFfmpegLibraries());
    EXPECT_TRUE(s::video::ffmpegLoaded());
    EXPECT_NE(s::video::ffmpeg::avdevice_register_all, nullptr);
    EXPECT_NE(s::video::ffmpeg::sws_scale, nullptr);
    EXPECT_TRUE(s::video::loadFfmpegForProbe());
    const auto full = probeAll(files);
    EXPECT_TRUE(messages().empty());

    // Each file's text must match across the two runs, field for field and stream for stream.
    for (const auto& [name, text] : full) {
        EXPECT_EQ(probeOnly.at(name), text) << name;
    }
    // Guards against the runs agreeing only because neither opened anything.
    EXPECT_NE(full.at("h264_aac.mp4").find("opened=1"), std::string::npos);

    // Unloading drops the bind state, so ffmpegLoaded turns false.
    s::video::unloadFfmpegLibraries();
    EXPECT_FALSE(s::video::ffmpegLoaded());
    s::video::setBindMessageSink(nullptr);
    s::video::report::setReportOutput(stdout);
}

} // namespace
