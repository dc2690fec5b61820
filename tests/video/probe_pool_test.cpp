// Probes on the job pool: a file that keeps FFmpeg busy for a long time does not hold up the
// files after it, and cancel stops it at once, keeping the records already made.
#include "core/thread/JobPool.h"
#include "tests/video/MediaFixture.h"
#include "tests/video/RecordText.h"
#include "tests/video/SlowFile.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using s::video::Kinoptic;

TEST(ProbePool, AFileThatKeepsFFmpegBusyDoesNotHoldUpTheOthers) {
    ASSERT_TRUE(s::video::loadFfmpegLibraries());
    ASSERT_FALSE(kn::test::mediaDir().empty());
    kn::test::SlowFile slow;
    ASSERT_FALSE(slow.path().empty()) << "the slow file could not be made";
    s::video::report::setReportOutput(nullptr);

    // The slow file first, then twelve good ones.
    std::vector<std::u16string> paths = {kn::test::widen(slow.path())};
    const char* good[] = {"good/h264_aac.mp4", "good/vp9_opus.mkv", "good/pcm_s16.wav", "good/sound.flac",
                          "good/vorbis.ogg",   "good/mpeg2_mp2.ts"};
    for (int round = 0; round < 2; ++round)
        for (const char* file : good) paths.push_back(kn::test::mediaPath(file));
    std::vector<Kinoptic*> records(paths.size(), nullptr);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> finished;
    s::thread::JobPool pool(2);
    pool.start(
        paths.size(),
        [&](std::size_t i, const std::atomic<bool>& stop) { records[i] = s::video::probeMedia(paths[i].c_str(), &stop); },
        [&](std::size_t i) {
            std::lock_guard lock(mutex);
            finished.push_back(i);
            changed.notify_all();
        });
    {
        // Every good file is read by the other worker while the slow one is still analysed.
        // The bound only keeps a broken build from hanging the run.
        std::unique_lock lock(mutex);
        const bool allGood =
            changed.wait_for(lock, std::chrono::seconds(120), [&] { return finished.size() >= paths.size() - 1; });
        ASSERT_TRUE(allGood) << finished.size() << " of " << paths.size() - 1 << " good files read";
        EXPECT_EQ(std::count(finished.begin(), finished.end(), 0u), 0) << "the slow file was read to its end";
    }
    EXPECT_FALSE(pool.finished(0));
    pool.cancel();
    std::vector<std::size_t> delivered;
    pool.deliverInOrder([&](std::size_t i) { delivered.push_back(i); });
    ASSERT_EQ(delivered.size(), paths.size());
    // The stopped probe's record is that of a file not opened; the others are whole.
    ASSERT_NE(records[0], nullptr);
    EXPECT_FALSE(records[0]->opened);
    for (std::size_t i = 1; i < records.size(); ++i) {
        ASSERT_NE(records[i], nullptr) << i;
        EXPECT_TRUE(records[i]->opened) << i;
        Kinoptic* again = s::video::probeMedia(paths[i].c_str());
        EXPECT_EQ(kn::test::recordText(*records[i]), kn::test::recordText(*again)) << i;
        again->release();
    }
    for (Kinoptic* record : records) record->release();
    s::video::report::setReportOutput(stdout);
}

} // namespace
