// The probe's libraries are complete but one that only the full set needs lacks a name: the
// two loads keep their own answers, whichever thread asks. Bind state is process-wide and
// runs once, so this program holds one scenario.
#include "platform/loader/Loader.h"
#include "video/Ffmpeg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex gMessagesMutex;
std::vector<std::u16string> gMessages;

void collect(const char16_t* text) {
    std::lock_guard lock(gMessagesMutex);
    gMessages.push_back(text);
}

std::atomic<int> gStubCalls{0};
void stub() {
    ++gStubCalls;
}

// Calls `load` from several threads at once; answers how many of them got true.
int loadFromThreads(bool (*load)()) {
    constexpr int kThreads = 4;
    std::atomic<int> trueAnswers{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            if (load()) ++trueAnswers;
        });
    go = true;
    for (auto& t : threads) t.join();
    return trueAnswers;
}

} // namespace

TEST(FfmpegPartialBinding, AProbeLoadDoesNotMakeAnIncompleteFullLoadASuccess) {
    std::u16string wide = s::video::ffmpegLibraryFileName(1);
    const std::string avdevice(wide.begin(), wide.end());
    // avdevice without avdevice_register_all: only the full set misses it.
    const plat::loader::BuiltinEntry noDevice[] = {{"avdevice_version", reinterpret_cast<void*>(&stub)},
                                                   {nullptr, nullptr}};
    plat::loader::registerBuiltin(avdevice.c_str(), noDevice);
    s::video::setBindMessageSink(&collect);

    EXPECT_EQ(loadFromThreads(&s::video::loadFfmpegForProbe), 4);
    EXPECT_TRUE(s::video::ffmpegLoaded());
    EXPECT_TRUE(gMessages.empty());

    EXPECT_EQ(loadFromThreads(&s::video::loadFfmpegLibraries), 0) << "the full set is incomplete";
    EXPECT_EQ(s::video::ffmpeg::avdevice_register_all, nullptr);
    // Each library is bound once: one message for the missing name, one for the library.
    ASSERT_EQ(gMessages.size(), 2u);
    EXPECT_EQ(gMessages[0], wide + u": avdevice_register_all not found!");
    // The probe may still call what it bound; asking again changes no answer.
    EXPECT_TRUE(s::video::ffmpegLoaded());
    EXPECT_TRUE(s::video::loadFfmpegForProbe());
    EXPECT_FALSE(s::video::loadFfmpegLibraries());
    EXPECT_EQ(gMessages.size(), 2u);

    s::video::unloadFfmpegLibraries();
    EXPECT_FALSE(s::video::ffmpegLoaded());
    EXPECT_FALSE(s::video::loadFfmpegForProbe());
    s::video::setBindMessageSink(nullptr);
    EXPECT_EQ(gStubCalls.load(), 0);
}
