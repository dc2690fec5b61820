// Probes on several threads at once: each has its own state, report and messages, so the
// records are those of probes made one after the other, FFmpeg's complaints reach the probe
// of the file they are about, and the report of each probe stays in one piece.
#include "tests/video/MediaFixture.h"
#include "tests/video/RecordText.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using s::video::Kinoptic;

// Order matters here: the first eleven entries are the good/ files that
// EachErrorMessageLandsWithItsOwnFile picks from with round % 11, so the bad/ entries must stay
// after them. Records of unopened files are compared as well as those of good ones.
const char* const kGood[] = {"good/h264_aac.mp4", "good/vp9_opus.mkv",  "good/vp9_opus.webm",
                             "good/mpeg4_mp3.avi", "good/mpeg2_mp2.ts",  "good/pcm_s16.wav",
                             "good/sound.flac",    "good/vorbis.ogg",    "good/sar_16_15.mp4",
                             "good/two_video.mkv", "good/timecode.mov",  "bad/truncated.mp4",
                             "bad/random.bin",     "bad/empty.mp4",      "bad/folder.mkv"};

class ProbeParallel : public ::testing::Test {
  protected:
    // Every test stops here unless the FFmpeg libraries load and the generated media exist.
    void SetUp() override {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        ASSERT_FALSE(kn::test::mediaDir().empty()) << "test media could not be made";
    }
    // Tests switch the report off or point it at a temporary file, so the sink goes back to stdout
    // after each one.
    void TearDown() override { s::video::report::setReportOutput(stdout); }

    // Each call has its own ProbeMessages, so nothing is shared between concurrent callers but the
    // probe engine itself. The record is turned into text before release, so nothing of it is read
    // after it is given back. The last error is copied out only when a string is passed.
    static std::string probeText(const std::string& file, std::string* lastError = nullptr) {
        s::video::ProbeMessages messages;
        Kinoptic* rec = s::video::probeMedia(kn::test::mediaPath(file).c_str(), nullptr, &messages);
        std::string text = kn::test::recordText(*rec);
        rec->release();
        if (lastError) *lastError = messages.lastError;
        return text;
    }
};

TEST_F(ProbeParallel, RecordsAreThoseOfProbesOneAtATime) {
    // With the report off, the concurrent probes write no markers and only the records are
    // compared.
    s::video::report::setReportOutput(nullptr);
    std::vector<std::string> expected;
    // The reference texts are made one probe after another on this thread, before any worker
    // starts.
    for (const char* file : kGood) expected.push_back(probeText(file));

    // Four threads, each through the whole list from a different starting point, twice.
    constexpr int kThreads = 4;
    const std::size_t count = std::size(kGood);
    // One row per thread, and each thread writes only its own row, so the vectors need no lock.
    std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(count));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Everything is captured by reference except t, which is copied because the loop variable
        // changes before the thread reads it.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round)
                for (std::size_t k = 0; k < count; ++k) {
                    // Each thread visits every index once per round, starting at 3t: with count 15
                    // and t = 2, k = 0 gives file 6 and k = 9 wraps to file 0. Threads therefore
                    // start on different files.
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 3) % count;
                    // The second round overwrites the first, so the comparison checks the later
                    // probe of each file.
                    got[t][i] = probeText(kGood[i]);
                }
        });
    }
    // All workers must finish before got is read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(got[t][i], expected[i]) << kGood[i] << " on thread " << t;
}

TEST_F(ProbeParallel, EachErrorMessageLandsWithItsOwnFile) {
    s::video::report::setReportOutput(nullptr);
    const std::string dir = kn::test::makeTempDir("kn-probe-messages");
    ASSERT_FALSE(dir.empty());
    constexpr int kThreads = 6;
    std::vector<std::string> bad;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread gets its own copy of the noise file under a distinct name, so a path in a
        // message shows which probe it came from.
        bad.push_back(dir + "/noise-" + std::to_string(t) + ".bin");
        std::filesystem::copy_file(kn::test::mediaFile("bad/random.bin"), bad.back());
    }
    // Per-thread counters, each written only by its own thread.
    std::vector<int> wrong(kThreads, 0);
    std::vector<int> goodWithError(kThreads, 0);
    std::vector<std::string> sample(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                // A failing file and a good one by turns: the good one's probe keeps no
                // complaint, the failing one's names its own file.
                std::string error;
                s::video::ProbeMessages messages;
                // The path is widened because probeMedia takes a UTF-16 string.
                Kinoptic* rec = s::video::probeMedia(kn::test::widen(bad[t]).c_str(), nullptr, &messages);
                // A round counts as wrong if the noise file opened, or if the last error does not
                // name this thread's own copy followed by ':'. A message about another thread's
                // copy fails the find.
                if (rec->opened || messages.lastError.find(bad[t] + ":") == std::string::npos) ++wrong[t];
                // Only the last message is kept, to explain a failure.
                sample[t] = messages.lastError;
                rec->release();
                // Rounds run 0 to 9, so round % 11 picks kGood[0] to kGood[9], all good files.
                probeText(kGood[round % 11], &error);
                // A good file whose probe still holds an error means a complaint reached the wrong
                // probe.
                if (!error.empty()) ++goodWithError[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[t], 0) << bad[t] << ", last message: " << sample[t];
        EXPECT_EQ(goodWithError[t], 0) << "thread " << t;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ProbeParallel, EachProbesReportStaysInOnePiecePerSection) {
    // One temporary file is shared by every thread's probes.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    s::video::report::setReportOutput(out);
    std::vector<std::thread> threads;
    // 4 threads of 5 rounds give 20 probes of the same three-stream file.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 5; ++round) probeText("good/vp9_opus.mkv");
        });
    for (std::thread& thread : threads) thread.join();
    // The sink goes back to stdout before the file is read and closed, so no later probe writes to
    // a closed stream.
    s::video::report::setReportOutput(stdout);
    std::fflush(out);
    std::rewind(out);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    std::fclose(out);
    // 20 probes of three streams: every stream's and every format's markers next to each other.
    std::string expected;
    std::size_t streams = 0, formats = 0, pos = 0;
    // The text is walked in 19-character pieces: "[STREAM]\n[/STREAM]\n" and
    // "[FORMAT]\n[/FORMAT]\n" are each 8 + 1 + 9 + 1 characters long. Any write that lands inside
    // a pair breaks the match.
    while (pos < text.size()) {
        if (text.compare(pos, 19, "[STREAM]\n[/STREAM]\n") == 0) {
            ++streams;
            pos += 19;
        } else if (text.compare(pos, 19, "[FORMAT]\n[/FORMAT]\n") == 0) {
            ++formats;
            pos += 19;
        } else {
            // Only the first break is reported, since after it the offsets no longer line up.
            ADD_FAILURE() << "broken report at " << pos << ": " << text.substr(pos, 40);
            break;
        }
    }
    // 20 probes with 3 streams each give 60 stream pairs.
    EXPECT_EQ(streams, 60u);
    // Each probe writes one format pair.
    EXPECT_EQ(formats, 20u);
}

} // namespace
