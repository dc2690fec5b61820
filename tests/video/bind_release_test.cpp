// Closing FFmpeg's libraries while nothing uses them and opening them again for the next use.
// Bind state is process-wide: each test makes its own from a first load (CTest runs every test
// in a process of its own).
#include "platform/loader/Loader.h"
#include "tests/video/AskAsleep.h"
#include "tests/video/MediaFixture.h"
#include "tests/video/RecordText.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/MediaFiles.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Whether library `index` (0 avcodec ... 6 swscale) is in the process, without loading it.
bool mapped(int32_t index) {
    void* handle = ::dlopen(narrow(s::video::ffmpegLibraryFileName(index)).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// The probe's libraries: avutil, avcodec, avformat.
constexpr int32_t kProbeLibraries[] = {4, 0, 3};

// The record of one probe and what FFmpeg said during it, as one text.
std::string probed(const char* file) {
    s::video::ProbeMessages messages;
    s::video::Kinoptic* record = s::video::probeMedia(kn::test::mediaPath(file).c_str(), nullptr, &messages);
    if (!record) return "no record";
    std::string text = kn::test::recordText(*record) + "said=" + messages.lastError + "\n";
    record->release();
    return text;
}

std::atomic<bool> gLoadMayRun{false};

bool heldBackLoad() {
    while (!gLoadMayRun.load()) std::this_thread::yield();
    return s::video::loadFfmpegForProbe();
}

std::vector<std::u16string> gSaid;
void keepMessage(const char16_t* text) {
    gSaid.emplace_back(text);
}

class FfmpegRelease : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(kn::test::mediaDir().empty());
        s::video::report::setReportOutput(s::video::report::discardingOutput());
    }
};

TEST_F(FfmpegRelease, NothingClosesWhileALoadIsUnderWayOrAUseHoldsTheLibraries) {
    std::future<bool> load = s::video::startFfmpegLoad(&heldBackLoad);
    std::future<bool> opened = kn::test::askAndWaitUntilAsleep([] {
        s::video::Kinoptic* record = s::video::probeMedia(kn::test::mediaPath("good/h264_aac.mp4").c_str());
        const bool ok = record && record->opened && record->streamCount() > 0;
        if (record) record->release();
        return ok;
    });
    EXPECT_FALSE(s::video::releaseFfmpegIfIdle()) << "a probe waits for the load under way";
    gLoadMayRun = true;
    ASSERT_TRUE(load.get());
    EXPECT_TRUE(opened.get()) << "the probe that waited read the file";

    {
        const s::video::FfmpegUse use;
        EXPECT_TRUE(use.loaded());
        EXPECT_FALSE(s::video::releaseFfmpegIfIdle()) << "a use holds them";
        for (int32_t index : kProbeLibraries) EXPECT_TRUE(mapped(index)) << index;
    }
    EXPECT_TRUE(s::video::releaseFfmpegIfIdle());
    for (int32_t index : kProbeLibraries) EXPECT_FALSE(mapped(index)) << index << " left the process";
    EXPECT_FALSE(s::video::ffmpegLoaded());
    EXPECT_EQ(s::video::ffmpegLookup(s::video::kAvformatLibrary, "av_demuxer_iterate"), nullptr);
    EXPECT_EQ(s::video::ffmpeg::avformat_open_input, nullptr) << "no name keeps its old address";
    EXPECT_FALSE(s::video::releaseFfmpegIfIdle()) << "closed already";
}

TEST_F(FfmpegRelease, AfterTheCloseTheNextUseFindsTheSameRecordsMessagesAndFiles) {
    ASSERT_TRUE(s::video::loadFfmpegForProbe());
    // A file without an ending is found by FFmpeg's content probe only.
    const std::string folder = kn::test::makeTempDir("kn-release");
    ASSERT_FALSE(folder.empty());
    std::filesystem::copy_file(kn::test::mediaDir() + "/good/h264_aac.mp4", folder + "/clip");
    std::filesystem::copy_file(kn::test::mediaDir() + "/bad/random.bin", folder + "/noise");
    auto found = [&folder] {
        std::vector<std::string> out;
        s::video::collectMediaFiles({folder}, s::video::MediaFileRule(), out);
        return out;
    };
    const std::string good = probed("good/vp9_opus.mkv");
    const std::string bad = probed("bad/truncated.mp4");
    const std::vector<std::string> files = found();
    ASSERT_EQ(files, std::vector<std::string>{folder + "/clip"});
    ASSERT_EQ(bad.find("said=\n"), std::string::npos) << "the truncated file has a message to show";

    const uint64_t closings = s::video::ffmpegClosings();
    ASSERT_TRUE(s::video::releaseFfmpegIfIdle());
    EXPECT_EQ(s::video::ffmpegClosings(), closings + 1);
    EXPECT_EQ(probed("good/vp9_opus.mkv"), good);
    ASSERT_TRUE(s::video::releaseFfmpegIfIdle());
    EXPECT_EQ(probed("bad/truncated.mp4"), bad) << "FFmpeg's messages reach the probe again";
    ASSERT_TRUE(s::video::releaseFfmpegIfIdle());
    EXPECT_EQ(found(), files) << "the content probe is looked up in the new opening";
    for (int32_t index : kProbeLibraries) EXPECT_TRUE(mapped(index)) << index;
    std::filesystem::remove_all(folder);
}

TEST_F(FfmpegRelease, ClosedWhenTheLastUseEndsAndOpenedByProbesOnSeveralThreads) {
    ASSERT_TRUE(s::video::loadFfmpegForProbe());
    const std::string good = probed("good/h264_aac.mp4");
    s::video::setFfmpegReleasedWhenIdle(true);
    {
        const s::video::FfmpegUse run;
        ASSERT_TRUE(run.loaded());
        EXPECT_EQ(probed("good/h264_aac.mp4"), good);
        for (int32_t index : kProbeLibraries) EXPECT_TRUE(mapped(index)) << "the run's use holds " << index;
        EXPECT_EQ(probed("good/h264_aac.mp4"), good);
    }
    for (int32_t index : kProbeLibraries) EXPECT_FALSE(mapped(index)) << index << " left with the last use";

    // Each probe opens the libraries when it finds them closed and closes them when it is the
    // last: probes on several threads open and close them under each other.
    std::vector<std::future<int>> sameRecords;
    for (int thread = 0; thread < 4; ++thread) {
        sameRecords.push_back(std::async(std::launch::async, [&good] {
            int same = 0;
            for (int i = 0; i < 5; ++i) same += probed("good/h264_aac.mp4") == good ? 1 : 0;
            return same;
        }));
    }
    for (std::future<int>& same : sameRecords) EXPECT_EQ(same.get(), 5);
    EXPECT_FALSE(mapped(3)) << "the last probe closed them";
    s::video::setFfmpegReleasedWhenIdle(false);
}

TEST_F(FfmpegRelease, WithADelayUsesThatFollowEachOtherFindThemOpenAndTheyCloseAfterTheLast) {
    ASSERT_TRUE(s::video::loadFfmpegForProbe());
    const std::string good = probed("good/h264_aac.mp4");
    const uint64_t closings = s::video::ffmpegClosings();
    // A delay longer than the test: runs that follow each other never close them.
    s::video::setFfmpegReleasedWhenIdle(true, 600000);
    for (int run = 0; run < 3; ++run) {
        const s::video::FfmpegUse use;
        ASSERT_TRUE(use.loaded());
        EXPECT_EQ(probed("good/h264_aac.mp4"), good);
    }
    EXPECT_EQ(s::video::ffmpegClosings(), closings) << "no run found them closed";
    for (int32_t index : kProbeLibraries) EXPECT_TRUE(mapped(index)) << index;

    // A short one: they close on their own once it has passed after the last use.
    s::video::setFfmpegReleasedWhenIdle(true, 50);
    {
        const s::video::FfmpegUse use;
        EXPECT_TRUE(mapped(3)) << "a use holds them whatever the delay";
    }
    bool closed = false;
    for (int waited = 0; !closed && waited < 10000; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        closed = s::video::ffmpegClosings() > closings && !s::video::ffmpegLoaded();
    }
    EXPECT_TRUE(closed);
    for (int32_t index : kProbeLibraries) EXPECT_FALSE(mapped(index)) << index << " left after the delay";
    EXPECT_EQ(probed("good/h264_aac.mp4"), good) << "the next use opens them again";
    s::video::setFfmpegReleasedWhenIdle(false);
}

TEST_F(FfmpegRelease, AFailedReopeningSaysWhatAFailedLoadSays) {
    ASSERT_TRUE(s::video::loadFfmpegForProbe());
    ASSERT_TRUE(s::video::releaseFfmpegIfIdle());
    ASSERT_FALSE(s::video::ffmpegLoaded());
    const std::u16string avformat = s::video::ffmpegLibraryFileName(s::video::kAvformatLibrary);
    // libavformat, as it is found the next time, with nothing but its version.
    void* version = reinterpret_cast<void*>(&keepMessage);
    const plat::loader::BuiltinEntry noFormats[] = {{"avformat_version", version}, {nullptr, nullptr}};
    plat::loader::registerBuiltin(narrow(avformat.c_str()).c_str(), noFormats);
    s::video::setBindMessageSink(&keepMessage);

    {
        const s::video::FfmpegUse use;
        EXPECT_FALSE(use.loaded());
    }
    EXPECT_FALSE(s::video::loadFfmpegForProbe()) << "no second try, no second round of messages";
    s::video::setBindMessageSink(nullptr);
    // The messages of a first load that finds the library so (see bind_failure_test.cpp).
    EXPECT_EQ(gSaid, (std::vector<std::u16string>{avformat + u": av_find_input_format not found!",
                                                  u"Failed to Load " + avformat + u"!!\nError Code - 127"}));

    s::video::Kinoptic* record = s::video::probeMedia(kn::test::mediaPath("good/h264_aac.mp4").c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->exists);
    EXPECT_FALSE(record->opened) << "nothing of FFmpeg was called";
    record->release();
}

} // namespace
