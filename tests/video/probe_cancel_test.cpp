// Stopping a probe from another thread: a set flag makes the probe give up at FFmpeg's next
// read, whether it was set before the call or while FFmpeg works, and a flag that stays clear
// changes nothing.
#include "tests/video/MediaFixture.h"
#include "tests/video/SlowFile.h"
#include "tests/video/TestText.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

namespace {

using kn::test::SlowFile;
using kn::test::utf8;
using s::video::Kinoptic;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Longest a probe of the small test files, or a probe asked to stop, may take here (shared
// machines and sanitizer builds included); a probe that needs more counts as hanging.
constexpr auto kBound = 5s;
// Longest a running probe may take to notice the flag.
constexpr auto kStopBound = 500ms;

class ProbeCancel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { slow_ = new SlowFile; }
    static void TearDownTestSuite() {
        delete slow_;
        slow_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        ASSERT_FALSE(kn::test::mediaDir().empty()) << "test media could not be made";
        s::video::report::setReportOutput(nullptr);
    }
    void TearDown() override { s::video::report::setReportOutput(stdout); }

    static const std::string& slowPath() { return slow_->path(); }

    // Runs the probe on a thread of its own so that a hang fails the test instead of
    // blocking it; the record is null when the probe did not come back within `bound` (the
    // thread is then left to finish on its own).
    // The flag belongs to the thread too, so it outlives a probe that is left behind.
    static Kinoptic* probeWithin(const std::u16string& path, bool cancelled,
                                 std::chrono::milliseconds bound) {
        auto done = std::make_shared<std::promise<Kinoptic*>>();
        auto cancel = std::make_shared<std::atomic<bool>>(cancelled);
        std::future<Kinoptic*> result = done->get_future();
        std::thread([done, path, cancel] {
            done->set_value(s::video::probeMedia(path.c_str(), cancel.get()));
        }).detach();
        if (result.wait_for(bound) != std::future_status::ready) return nullptr;
        return result.get();
    }

    static SlowFile* slow_;
};

SlowFile* ProbeCancel::slow_ = nullptr;

// The record of a probe that gave up: the file is there and named, nothing was read.
void expectNotOpened(const Kinoptic* rec, const std::string& name) {
    ASSERT_NE(rec, nullptr) << name << ": the probe did not come back";
    EXPECT_TRUE(rec->exists) << name;
    EXPECT_FALSE(rec->opened) << name;
    EXPECT_EQ(utf8(rec->fileName), name);
    EXPECT_EQ(rec->streamCount(), 0) << name;
    EXPECT_TRUE(utf8(rec->formatName).empty()) << name;
}

enum class When { BeforeTheCall, WhileRunning };

struct CancelCase {
    const char* label;
    When when;
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.label;
}

class ProbeCancelWhen : public ProbeCancel, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ProbeCancelWhen, SlowProbeGivesUpPromptly) {
    ASSERT_FALSE(slowPath().empty()) << "the long file could not be made";
    std::atomic<bool> cancel{GetParam().when == When::BeforeTheCall};
    std::atomic<bool> returned{false};
    Kinoptic* rec = nullptr;
    std::promise<void> finished;
    std::future<void> finishedFuture = finished.get_future();
    const std::u16string path = kn::test::widen(slowPath());
    std::thread worker([&] {
        rec = s::video::probeMedia(path.c_str(), &cancel);
        returned = true;
        finished.set_value();
    });

    Clock::time_point asked = Clock::now();
    if (GetParam().when == When::WhileRunning) {
        // Long enough for FFmpeg to be deep in the file; the probe must still be running.
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(returned.load()) << "the probe ended before it was asked to stop";
        asked = Clock::now();
        cancel = true;
    }
    const bool back = finishedFuture.wait_for(kBound) == std::future_status::ready;
    const auto took = Clock::now() - asked;
    if (!back) {
        // Let it end before the flag goes out of scope; the test has failed already.
        ADD_FAILURE() << "the probe did not stop within " << kBound.count() << " s";
        worker.join();
    } else {
        worker.join();
        EXPECT_LT(took, kStopBound) << "took "
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                    << " ms";
    }
    expectNotOpened(rec, "long.mpg");
    if (rec) rec->release();
}

INSTANTIATE_TEST_SUITE_P(Flag, ProbeCancelWhen,
                         ::testing::Values(CancelCase{"BeforeTheCall", When::BeforeTheCall},
                                           CancelCase{"WhileRunning", When::WhileRunning}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.label; });

// A flag set before the call opens nothing, also for a file FFmpeg would read at once.
TEST_F(ProbeCancel, FlagSetBeforehandLeavesAGoodFileUnopened) {
    Kinoptic* rec = probeWithin(kn::test::mediaPath("good/h264_aac.mp4"), true, kBound);
    expectNotOpened(rec, "h264_aac.mp4");
    EXPECT_EQ(utf8(rec->filePath), kn::test::mediaDir() + "/good/h264_aac.mp4");
    if (rec) rec->release();
}

// With a flag that stays clear every input gives what it gives without one, and the broken
// and non-regular ones come back at once instead of blocking.
struct ClearFlagCase {
    const char* file;
    bool opened;
    int32_t streams;
};

void PrintTo(const ClearFlagCase& c, std::ostream* out) {
    *out << c.file;
}

class ProbeClearFlag : public ProbeCancel, public ::testing::WithParamInterface<ClearFlagCase> {};

TEST_P(ProbeClearFlag, RecordIsTheUsualOne) {
    const ClearFlagCase& c = GetParam();
    Kinoptic* rec = probeWithin(kn::test::mediaPath(c.file), false, kBound);
    ASSERT_NE(rec, nullptr) << c.file << ": the probe did not come back";
    EXPECT_TRUE(rec->exists) << c.file;
    EXPECT_EQ(rec->opened, c.opened) << c.file;
    EXPECT_EQ(rec->streamCount(), c.streams) << c.file;
    rec->release();
}

INSTANTIATE_TEST_SUITE_P(Files, ProbeClearFlag,
                         ::testing::Values(ClearFlagCase{"good/h264_aac.mp4", true, 2},
                                           ClearFlagCase{"good/vp9_opus.mkv", true, 3},
                                           ClearFlagCase{"bad/truncated.mp4", false, 0},
                                           ClearFlagCase{"bad/empty.mp4", false, 0},
                                           ClearFlagCase{"bad/random.bin", false, 0},
                                           ClearFlagCase{"bad/folder.mkv", false, 0},
                                           ClearFlagCase{"bad/pipe.mkv", false, 0}),
                         [](const ::testing::TestParamInfo<ClearFlagCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A character device is refused before FFmpeg sees it, flag or not.
TEST_F(ProbeCancel, DeviceIsRefusedWithAClearFlag) {
    Kinoptic* rec = probeWithin(u"/dev/zero", false, kBound);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->exists);
    EXPECT_FALSE(rec->opened);
    rec->release();
}

} // namespace
