// The probe's libraries opened on a thread of their own while the program goes on. Bind state
// is process-wide and runs once, so this program holds one scenario.
#include "tests/video/AskAsleep.h"
#include "tests/video/MediaFixture.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

// The load the test starts: it holds back until the test lets it go, so that whatever asks
// in the meantime asks while the libraries are not bound yet.
std::atomic<bool> gLoadMayRun{false};
std::atomic<bool> gLoaderAsked{false};
std::atomic<bool> gLoaderAnswer{true};

bool heldBackLoad() {
    while (!gLoadMayRun.load()) std::this_thread::yield();
    // The load's own thread gets the answer of the moment instead of waiting for itself.
    gLoaderAnswer = s::video::ffmpegLoaded();
    gLoaderAsked = true;
    return s::video::loadFfmpegForProbe();
}

bool throwingLoad() {
    throw std::runtime_error("no memory for the message");
}

TEST(BackgroundLoad, ALoadThatThrowsCountsAsFailedAndNothingWaitsForIt) {
    // Runs first: nothing is bound yet, and nothing of FFmpeg is called.
    std::future<bool> load = s::video::startFfmpegLoad(&throwingLoad);
    EXPECT_FALSE(load.get());
    std::future<bool> loaded = std::async(std::launch::async, [] { return s::video::ffmpegLoaded(); });
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "a question after the failed load still waits for it";
    EXPECT_FALSE(loaded.get());
}

TEST(BackgroundLoad, AProbeAskedForDuringTheLoadWaitsForTheLibraries) {
    s::video::report::setReportOutput(s::video::report::discardingOutput());
    std::future<bool> load = s::video::startFfmpegLoad(&heldBackLoad);

    // Started before the libraries are bound: it must not find them missing.
    const std::u16string media = kn::test::mediaPath("good/h264_aac.mp4");
    std::future<bool> opened = kn::test::askAndWaitUntilAsleep([&media] {
        s::video::Kinoptic* record = s::video::probeMedia(media.c_str());
        bool ok = record && record->opened && record->streamCount() > 0;
        if (record) record->release();
        return ok;
    });
    std::future<bool> loaded = kn::test::askAndWaitUntilAsleep([] { return s::video::ffmpegLoaded(); });

    gLoadMayRun = true;
    ASSERT_TRUE(load.get());
    EXPECT_TRUE(gLoaderAsked.load());
    EXPECT_FALSE(gLoaderAnswer.load()) << "the loader's own question does not wait for itself";
    EXPECT_TRUE(loaded.get()) << "asked while loading, answered after the load";
    EXPECT_TRUE(opened.get()) << "the probe waited for the libraries and read the file";
    s::video::unloadFfmpegLibraries();
}

} // namespace
