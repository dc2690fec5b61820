// The probe engine on real media made by tests/media/make_media.sh: the record's fields
// against what ffprobe reports for the same file, the computed values, and broken inputs.
#include "tests/video/Json.h"
#include "tests/video/MediaFixture.h"
#include "tests/video/TestText.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/StreamInfo.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kn::test::Json;
using kn::test::utf8;
using s::video::Kinoptic;
using s::video::StreamInfo;

// Keeps the report markers out of the test's output; the report itself is tested elsewhere.
class ProbeTest : public ::testing::Test {
  protected:
    // The report is switched off for every test of this fixture.
    void SetUp() override {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        ASSERT_FALSE(kn::test::mediaDir().empty()) << "test media could not be made";
        s::video::report::setReportOutput(nullptr);
    }
    void TearDown() override { s::video::report::setReportOutput(stdout); }

    // The relative name is resolved against the generated media directory.
    static Kinoptic* probe(const std::string& relative) {
        return s::video::probeMedia(kn::test::mediaPath(relative).c_str());
    }
};

// The codec's own name for a codec id (the decoder's name may differ: "mp3float").
std::string codecIdName(int32_t id) {
    // The symbol is stored with a type other than its signature, so it is cast to that signature
    // before the call.
    auto name = reinterpret_cast<const char* (*)(AVCodecID)>(s::video::ffmpeg::avcodec_get_name);
    return name(static_cast<AVCodecID>(id));
}

// Rates and time bases are written in ffprobe's "num/den" form, so they can be compared as
// strings.
std::string ratio(int64_t num, int64_t den) {
    return std::to_string(num) + "/" + std::to_string(den);
}

// Any codec_type other than the five listed maps to Unknown.
int32_t typeOf(const std::string& codecType) {
    if (codecType == "video") return StreamInfo::kTypeVideo;
    if (codecType == "audio") return StreamInfo::kTypeAudio;
    if (codecType == "data") return StreamInfo::kTypeData;
    if (codecType == "subtitle") return StreamInfo::kTypeSubtitle;
    if (codecType == "attachment") return StreamInfo::kTypeAttachment;
    return StreamInfo::kTypeUnknown;
}

// The planar and packed forms map to the same code ("fltp" and "flt" both give Float32), so only
// the sample size and kind are compared. Any other name gives None.
int32_t sampleCodeOf(const std::string& name) {
    if (name == "u8" || name == "u8p") return StreamInfo::kSampleInt8;
    if (name == "s16" || name == "s16p") return StreamInfo::kSampleInt16;
    if (name == "s32" || name == "s32p") return StreamInfo::kSampleInt32;
    if (name == "flt" || name == "fltp") return StreamInfo::kSampleFloat32;
    if (name == "dbl" || name == "dblp") return StreamInfo::kSampleFloat64;
    return StreamInfo::kSampleNone;
}

// Tags keep ffprobe's order. With no "tags" object the result is empty, which is what a record
// without metadata yields.
std::vector<std::pair<std::string, std::string>> tagsOf(const Json& object) {
    std::vector<std::pair<std::string, std::string>> out;
    if (const Json* tags = object.find("tags"))
        for (const auto& m : tags->members)
            out.emplace_back(m.first, m.second.text);
    return out;
}

// Seconds as ffprobe prints them ("1.000000") against a count of `unitsPerSecond`.
void expectSeconds(const std::string& printed, int64_t value, double unitsPerSecond) {
    ASSERT_FALSE(printed.empty());
    // ffprobe prints six decimals, so the tolerance is one microsecond: "1.000000" against 1000000
    // units at 1e6 units per second passes.
    EXPECT_NEAR(std::stod(printed), static_cast<double>(value) / unitsPerSecond, 1e-6);
}

class FfprobeComparison : public ProbeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FfprobeComparison, RecordAgreesWithFfprobe) {
    const std::string file = kn::test::mediaFile(std::string("good/") + GetParam());
    // The path is single-quoted for the shell.
    const std::string text =
        kn::test::runCommand("ffprobe -v error -of json -show_format -show_streams '" + file + "'");
    Json root;
    // On a parse failure the raw ffprobe output is shown.
    ASSERT_TRUE(kn::test::JsonReader(text).parse(&root)) << text;
    const Json* format = root.find("format");
    const Json* streams = root.find("streams");
    ASSERT_TRUE(format && streams);

    Kinoptic* rec = probe(std::string("good/") + GetParam());
    ASSERT_TRUE(rec->exists);
    ASSERT_TRUE(rec->opened);
    // fileName holds the base name only and filePath the full path, as the comparison with
    // GetParam() and file shows.
    EXPECT_EQ(utf8(rec->fileName), GetParam());
    EXPECT_EQ(utf8(rec->filePath), file);

    EXPECT_EQ(utf8(rec->formatName), format->str("format_name"));
    EXPECT_EQ(utf8(rec->formatLongName), format->str("format_long_name"));
    // Record durations and start times are in microseconds.
    expectSeconds(format->str("duration"), rec->duration, 1e6);
    // A start time ffprobe omits must be kNoValue in the record, not zero.
    if (format->has("start_time"))
        expectSeconds(format->str("start_time"), rec->startTime, 1e6);
    else
        EXPECT_EQ(rec->startTime, Kinoptic::kNoValue);
    // The size is checked against both ffprobe and the filesystem.
    EXPECT_EQ(rec->fileSize, std::stoll(format->str("size")));
    EXPECT_EQ(rec->fileSize, static_cast<int64_t>(std::filesystem::file_size(file)));
    // The overall rate comes from the size and the duration, not from the container.
    EXPECT_EQ(rec->bitRate, static_cast<int64_t>(static_cast<double>(rec->fileSize * 8) /
                                                 (static_cast<double>(rec->duration) / 1e6)));
    EXPECT_EQ(kn::test::pairs(rec->metadataKeys, rec->metadataValues), tagsOf(*format));

    // Counts are asserted before any stream is indexed, so streams->items and streamAt stay in
    // range.
    ASSERT_EQ(rec->streamCount(), static_cast<int32_t>(format->integer("nb_streams")));
    ASSERT_EQ(streams->items.size(), static_cast<std::size_t>(rec->streamCount()));
    bool firstVideo = true;
    for (int32_t i = 0; i < rec->streamCount(); ++i) {
        SCOPED_TRACE("stream " + std::to_string(i));
        const Json& js = streams->items[static_cast<std::size_t>(i)];
        const StreamInfo* si = rec->streamAt(i);
        ASSERT_NE(si, nullptr);
        EXPECT_EQ(si->type, typeOf(js.str("codec_type")));
        // ffprobe omits codec_name for a codec it does not know, and that absence decides which
        // branch applies.
        if (js.has("codec_name")) {
            EXPECT_TRUE(si->decoderOpened);
            // The comparison uses the codec id's name, not the decoder's, which may differ.
            EXPECT_EQ(codecIdName(si->codecId), js.str("codec_name"));
            EXPECT_FALSE(utf8(si->codecName).empty());
            EXPECT_NE(utf8(si->codecName), "Unknown");
            EXPECT_FALSE(utf8(si->codecLongName).empty());
            // A missing profile is expected as the literal "Unknown".
            EXPECT_EQ(utf8(si->profile), js.has("profile") ? js.str("profile") : "Unknown");
        } else {
            // No codec the system knows (a time-code track): no decoder, but the rest is filled.
            EXPECT_FALSE(si->decoderOpened);
            EXPECT_EQ(si->codecId, 0);
            EXPECT_EQ(utf8(si->codecName), "Unknown");
            EXPECT_EQ(utf8(si->codecLongName), "Unknown");
            EXPECT_EQ(utf8(si->profile), "Unknown");
        }
        EXPECT_EQ(utf8(si->codecTagString), js.str("codec_tag_string"));
        // ffprobe prints the tag in hex with a 0x prefix, which stoul in base 16 accepts.
        EXPECT_EQ(si->codecTag, std::stoul(js.str("codec_tag"), nullptr, 16));
        EXPECT_EQ(ratio(si->realFrameRateNum, si->realFrameRateDen), js.str("r_frame_rate"));
        EXPECT_EQ(ratio(si->avgFrameRateNum, si->avgFrameRateDen), js.str("avg_frame_rate"));
        EXPECT_EQ(ratio(si->timeBaseNum, si->timeBaseDen), js.str("time_base"));
        // An absent start_pts or duration_ts must be kNoValue; an absent nb_frames must be 0.
        EXPECT_EQ(si->startTime, js.has("start_pts") ? js.integer("start_pts") : Kinoptic::kNoValue);
        EXPECT_EQ(si->duration, js.has("duration_ts") ? js.integer("duration_ts") : Kinoptic::kNoValue);
        EXPECT_EQ(si->frameCount, js.has("nb_frames") ? js.integer("nb_frames") : 0);
        if (si->type == StreamInfo::kTypeVideo || si->type == StreamInfo::kTypeAudio) {
            EXPECT_GT(si->codecTimeBaseDen, 0);
        }
        EXPECT_EQ(kn::test::pairs(si->metadataKeys, si->metadataValues), tagsOf(js));
        if (si->type == StreamInfo::kTypeVideo) {
            EXPECT_EQ(si->width, js.integer("width"));
            EXPECT_EQ(si->height, js.integer("height"));
            // Only the first video stream sets the record's width and height.
            if (firstVideo) {
                EXPECT_EQ(rec->width, si->width);
                EXPECT_EQ(rec->height, si->height);
                firstVideo = false;
            }
            ASSERT_TRUE(si->hasAspectRatio);
            // Aspect ratios are compared in ffprobe's "num:den" form, such as "16:15".
            EXPECT_EQ(std::to_string(si->sarNum) + ":" + std::to_string(si->sarDen),
                      js.str("sample_aspect_ratio"));
            EXPECT_EQ(std::to_string(si->darNum) + ":" + std::to_string(si->darDen),
                      js.str("display_aspect_ratio"));
            EXPECT_EQ(utf8(si->pixelFormat), js.str("pix_fmt"));
            EXPECT_EQ(si->level, js.integer("level"));
            EXPECT_EQ(si->hasBFrames, js.integer("has_b_frames") != 0);
            const Json* tags = js.find("tags");
            EXPECT_EQ(utf8(si->timecode), tags && tags->has("timecode") ? tags->str("timecode") : "N/A");
            EXPECT_EQ(si->sampleRate, 0);
            EXPECT_EQ(si->channels, 0);
            // A rate a video stream's container states is kept; otherwise it is what the
            // overall rate leaves after the other streams.
            if (js.has("bit_rate")) {
                EXPECT_EQ(si->bitRate, js.integer("bit_rate"));
            }
        } else if (si->type == StreamInfo::kTypeAudio) {
            EXPECT_EQ(si->sampleRate, js.integer("sample_rate"));
            EXPECT_EQ(si->channels, js.integer("channels"));
            EXPECT_EQ(si->bitsPerSample, js.integer("bits_per_sample"));
            EXPECT_EQ(si->sampleFormat, sampleCodeOf(js.str("sample_fmt")));
            // Only a compressed stream (bitsPerSample 0) must match ffprobe's rate, because an
            // uncompressed stream's rate is computed from its sample size.
            if (si->bitsPerSample == 0 && js.has("bit_rate")) {
                EXPECT_EQ(si->bitRate, js.integer("bit_rate"));
            }
            EXPECT_EQ(si->width, 0);
            EXPECT_TRUE(utf8(si->pixelFormat).empty());
        } else {
            EXPECT_EQ(si->width, 0);
            EXPECT_EQ(si->sampleRate, 0);
            EXPECT_TRUE(utf8(si->pixelFormat).empty());
            EXPECT_TRUE(utf8(si->timecode).empty());
        }
    }
    EXPECT_EQ(rec->hasVideo, !firstVideo);
    rec->release();
}

INSTANTIATE_TEST_SUITE_P(GoodFiles, FfprobeComparison,
                         ::testing::Values("h264_aac.mp4", "vp9_opus.mkv", "vp9_opus.webm", "mpeg4_mp3.avi",
                                           "mpeg2_mp2.ts", "pcm_s16.wav", "sound.flac", "vorbis.ogg",
                                           "sar_16_15.mp4", "two_video.mkv", "timecode.mov"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and '_', so "h264_aac.mp4"
                             // becomes "h264_aac_mp4".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(ProbeTest, UncompressedAudioRateComesFromTheSampleSize) {
    Kinoptic* rec = probe("good/pcm_s16.wav");
    ASSERT_TRUE(rec->opened);
    ASSERT_EQ(rec->streamCount(), 1);
    const StreamInfo* audio = rec->streamAt(0);
    EXPECT_EQ(audio->type, StreamInfo::kTypeAudio);
    // The expected rate is the sample rate times the channel count times 16 bits per sample, not a
    // rate stated by the container.
    EXPECT_EQ(audio->bitRate, 1411200);
    EXPECT_EQ(audio->sampleFormat, StreamInfo::kSampleInt16);
    EXPECT_EQ(audio->bitsPerSample, 16);
    EXPECT_TRUE(rec->hasAudio);
    EXPECT_FALSE(rec->hasVideo);
    rec->release();
}

TEST_F(ProbeTest, VideoWithoutStatedRateGetsWhatTheOverallRateLeaves) {
    // Matroska states no per-stream rates: the VP9 stream gets the overall rate minus the
    // rates the other streams have.
    Kinoptic* rec = probe("good/vp9_opus.mkv");
    ASSERT_TRUE(rec->opened);
    const StreamInfo* video = rec->streamAt(0);
    ASSERT_EQ(video->type, StreamInfo::kTypeVideo);
    // Only positive rates are summed, so streams with no rate take nothing from the video stream.
    // For example, an overall 500000 with a 96000 audio stream and a subtitle at 0 leaves 404000.
    int64_t others = 0;
    for (int32_t i = 1; i < rec->streamCount(); ++i)
        if (rec->streamAt(i)->bitRate > 0) others += rec->streamAt(i)->bitRate;
    EXPECT_GT(video->bitRate, 0);
    EXPECT_EQ(video->bitRate, rec->bitRate - others);
    rec->release();
}

TEST_F(ProbeTest, DisplayAspectRatioIsReduced) {
    Kinoptic* rec = probe("good/sar_16_15.mp4");
    ASSERT_TRUE(rec->opened);
    const StreamInfo* video = rec->streamAt(0);
    EXPECT_EQ(video->width, 720);
    EXPECT_EQ(video->height, 576);
    EXPECT_TRUE(video->hasAspectRatio);
    EXPECT_EQ(video->sarNum, 16);
    EXPECT_EQ(video->sarDen, 15);
    // DAR is width × sarNum : height × sarDen reduced: 720 × 16 : 576 × 15 = 11520 : 8640, which
    // the common factor 2880 reduces to 4:3.
    EXPECT_EQ(video->darNum, 4);
    EXPECT_EQ(video->darDen, 3);
    rec->release();
}

TEST_F(ProbeTest, FirstVideoStreamGivesTheSizeAndTheRemainingRate) {
    Kinoptic* rec = probe("good/two_video.mkv");
    ASSERT_TRUE(rec->opened);
    ASSERT_EQ(rec->streamCount(), 2);
    // The record's size comes from the first video stream; the second stream is 32 wide and does
    // not count.
    EXPECT_EQ(rec->width, 64);
    EXPECT_EQ(rec->height, 48);
    EXPECT_EQ(rec->streamAt(1)->width, 32);
    // The whole remaining rate goes to the first video stream and none to the second.
    EXPECT_EQ(rec->streamAt(0)->bitRate, rec->bitRate);
    EXPECT_EQ(rec->streamAt(1)->bitRate, 0);
    rec->release();
}

TEST_F(ProbeTest, StreamWithoutDecoderKeepsItsTagAndTheVideoItsTimeCode) {
    Kinoptic* rec = probe("good/timecode.mov");
    ASSERT_EQ(rec->streamCount(), 2);
    const StreamInfo* video = rec->streamAt(0);
    EXPECT_EQ(utf8(video->timecode), "01:02:03:04");
    const StreamInfo* data = rec->streamAt(1);
    EXPECT_EQ(data->type, StreamInfo::kTypeData);
    EXPECT_FALSE(data->decoderOpened);
    EXPECT_EQ(utf8(data->codecName), "Unknown");
    EXPECT_EQ(utf8(data->codecTagString), "tmcd");
    // The four tag characters read as a little-endian integer: 't' is the low byte and 'd' the
    // high one.
    EXPECT_EQ(data->codecTag, 0x64636d74u);
    rec->release();
}

TEST_F(ProbeTest, MatroskaCarriesSubtitleAndTaggedStreams) {
    Kinoptic* rec = probe("good/vp9_opus.mkv");
    // Stream order is video, audio, then subtitle, as the indices below rely on.
    ASSERT_EQ(rec->streamCount(), 3);
    const StreamInfo* audio = rec->streamAt(1);
    const auto tags = kn::test::pairs(audio->metadataKeys, audio->metadataValues);
    EXPECT_NE(
        std::find(tags.begin(), tags.end(), std::make_pair(std::string("language"), std::string("eng"))),
        tags.end());
    EXPECT_NE(
        std::find(tags.begin(), tags.end(), std::make_pair(std::string("title"), std::string("Opus Track"))),
        tags.end());
    const StreamInfo* subtitle = rec->streamAt(2);
    EXPECT_EQ(subtitle->type, StreamInfo::kTypeSubtitle);
    EXPECT_EQ(subtitle->width, 0);
    EXPECT_EQ(subtitle->sampleRate, 0);
    EXPECT_FALSE(subtitle->hasAspectRatio);
    // Matroska's millisecond time base gives a denominator of 1000.
    EXPECT_EQ(subtitle->timeBaseDen, 1000);
    EXPECT_FALSE(utf8(subtitle->codecTagString).empty());
    rec->release();
}

TEST_F(ProbeTest, ContainerTitleIsInTheRecordMetadata) {
    Kinoptic* rec = probe("good/h264_aac.mp4");
    const auto tags = kn::test::pairs(rec->metadataKeys, rec->metadataValues);
    EXPECT_NE(std::find(tags.begin(), tags.end(),
                        std::make_pair(std::string("title"), std::string("Kinoptic Test"))),
              tags.end());
    rec->release();
}

TEST_F(ProbeTest, RecordTakenAgainAfterReleaseIsEmpty) {
    Kinoptic* rec = probe("good/vp9_opus.mkv");
    ASSERT_EQ(rec->streamCount(), 3);
    rec->release();
    // After release, taking a record again must show no field left from the probe before it: not
    // existing, not opened, with no streams and no metadata.
    Kinoptic* again = s::thread::take<Kinoptic>();
    EXPECT_FALSE(again->exists);
    EXPECT_FALSE(again->opened);
    EXPECT_EQ(again->streamCount(), 0);
    EXPECT_EQ(again->metadataKeys->count(), 0u);
    again->release();
}

// Inputs that FFmpeg cannot read: the record says the file exists but was not opened.
class BrokenInput : public ProbeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenInput, ExistsButIsNotOpened) {
    Kinoptic* rec = probe(std::string("bad/") + GetParam());
    EXPECT_TRUE(rec->exists);
    EXPECT_FALSE(rec->opened);
    EXPECT_EQ(utf8(rec->fileName), GetParam());
    // A file that fails to open has no streams and no format name, yet its file name is still
    // filled in.
    EXPECT_EQ(rec->streamCount(), 0);
    EXPECT_TRUE(utf8(rec->formatName).empty());
    rec->release();
}

// The FIFO is never handed to FFmpeg: opening it would wait for a writer for ever.
INSTANTIATE_TEST_SUITE_P(Files, BrokenInput,
                         ::testing::Values("truncated.mp4", "random.bin", "empty.mp4", "folder.mkv",
                                           "pipe.mkv"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and '_', so "pipe.mkv"
                             // becomes "pipe_mkv".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(ProbeTest, MissingPathIsNotThere) {
    Kinoptic* rec = probe("good/no-such-file.mp4");
    EXPECT_FALSE(rec->exists);
    EXPECT_FALSE(rec->opened);
    // Names are filled in only for a path that exists.
    EXPECT_TRUE(utf8(rec->fileName).empty());
    EXPECT_TRUE(utf8(rec->filePath).empty());
    rec->release();
}

TEST_F(ProbeTest, CharacterDeviceIsNotHandedToFfmpeg) {
    // /dev/zero exists but is a character device, so the probe must report it unopened rather than
    // read it.
    Kinoptic* rec = s::video::probeMedia(u"/dev/zero");
    EXPECT_TRUE(rec->exists);
    EXPECT_FALSE(rec->opened);
    rec->release();
}

// A name that looks like a protocol ("http:...") is still a local file.
TEST_F(ProbeTest, NameIsNeverTakenAsProtocol) {
    // The pid keeps concurrent test runs from sharing the name; the file lands in the current
    // directory.
    const std::string name = "http:kn-probe-" + std::to_string(::getpid()) + ".mp4";
    // Overwriting covers a copy left behind by an earlier run that stopped early.
    std::filesystem::copy_file(kn::test::mediaFile("good/h264_aac.mp4"), name,
                               std::filesystem::copy_options::overwrite_existing);
    Kinoptic* rec = s::video::probeMedia(kn::test::widen(name).c_str());
    // The copy is removed before the expectations, so a failed check does not leave it behind.
    std::filesystem::remove(name);
    EXPECT_TRUE(rec->exists);
    EXPECT_TRUE(rec->opened);
    EXPECT_EQ(rec->streamCount(), 2);
    rec->release();
}

// A playlist inside a file reaches nothing but local files: a listener on the loopback
// interface named by the playlist receives no connection.
TEST_F(ProbeTest, PlaylistCannotReachTheNetwork) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back for the URL.
    address.sin_port = 0;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Once listening, any connection attempt is queued in the backlog even though nothing accepts
    // it, so poll below would see it.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.ts";

    const std::string dir = kn::test::makeTempDir("kn-probe");
    ASSERT_FALSE(dir.empty());
    const std::string list = dir + "/list.m3u8";
    // The playlist's only segment points at the listener.
    std::ofstream(list) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" << url << "\n#EXT-X-ENDLIST\n";
    Kinoptic* rec = s::video::probeMedia(kn::test::widen(list).c_str());
    EXPECT_TRUE(rec->exists);
    EXPECT_EQ(rec->streamCount(), 0);
    rec->release();

    // With timeout 0, poll reports at once whether a connection is waiting; 0 means none arrived.
    pollfd pending{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&pending, 1, 0), 0) << "the probe connected to " << url;
    ::close(listener);
    std::filesystem::remove_all(dir);
}

// Probes from several threads take turns; each record describes its own file.
TEST_F(ProbeTest, ProbesFromSeveralThreadsEachGetTheirOwnRecord) {
    struct Job {
        const char* file;
        int32_t streams;
        // Each job's count is written only by its own thread and read after the join.
        int failures = 0;
    };
    Job jobs[] = {{"good/vp9_opus.mkv", 3}, {"good/pcm_s16.wav", 1}, {"good/h264_aac.mp4", 2}};
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        // The job is captured by reference so its failure count is visible after the join.
        threads.emplace_back([&job] {
            for (int round = 0; round < 3; ++round) {
                Kinoptic* rec = s::video::probeMedia(kn::test::mediaPath(job.file).c_str());
                if (!rec->opened || rec->streamCount() != job.streams) ++job.failures;
                rec->release();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const Job& job : jobs)
        EXPECT_EQ(job.failures, 0) << job.file;
}

TEST_F(ProbeTest, NullPathGivesAnEmptyRecord) {
    Kinoptic* rec = s::video::probeMedia(nullptr);
    // A null path still gives a record, just one that marks the file as not existing.
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->exists);
    rec->release();
}

} // namespace
