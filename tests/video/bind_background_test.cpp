// The probe's libraries opened on a thread of their own while the program goes on. Bind state
// is process-wide and runs once, so this program holds one scenario.
#include "tests/video/MediaFixture.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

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

// Runs `ask` on a thread of its own and returns once that thread has either answered or
// gone to sleep inside it (waiting for something): a question asked too early is then
// really asked before the load goes on.
template <class Ask> std::future<bool> askAndWaitUntilAsleep(Ask ask) {
    auto tid = std::make_shared<std::atomic<long>>(0);
    std::future<bool> answer = std::async(std::launch::async, [tid, ask] {
        tid->store(::syscall(SYS_gettid));
        return ask();
    });
    auto sleeping = [&] {
        long id = tid->load();
        if (!id) return false;
        std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t end = text.rfind(')');
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !sleeping() &&
           std::chrono::steady_clock::now() < deadline) {
    }
    return answer;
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
    std::future<bool> opened = askAndWaitUntilAsleep([&media] {
        s::video::Kinoptic* record = s::video::probeMedia(media.c_str());
        bool ok = record && record->opened && record->streamCount() > 0;
        if (record) record->release();
        return ok;
    });
    std::future<bool> loaded = askAndWaitUntilAsleep([] { return s::video::ffmpegLoaded(); });

    gLoadMayRun = true;
    ASSERT_TRUE(load.get());
    EXPECT_TRUE(gLoaderAsked.load());
    EXPECT_FALSE(gLoaderAnswer.load()) << "the loader's own question does not wait for itself";
    EXPECT_TRUE(loaded.get()) << "asked while loading, answered after the load";
    EXPECT_TRUE(opened.get()) << "the probe waited for the libraries and read the file";
    s::video::unloadFfmpegLibraries();
}

} // namespace
