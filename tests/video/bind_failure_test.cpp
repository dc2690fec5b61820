// Binding with a library that lacks names and one that does not load. The platform loader's
// built-in modules stand in for the hidden libraries: a built-in module of a library's file
// name is found before the real one. Bind state is process-wide and runs once, so this
// program holds one scenario.
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/loader/Loader.h"
#include "tests/video/MediaFixture.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Standard error redirected into a temporary file while the binder writes its messages there.
class StandardErrorCapture {
  public:
    StandardErrorCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(::fileno(file_), 2);
    }
    std::string finish() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::string text;
        std::rewind(file_);
        char buf[1024];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
            text.append(buf, n);
        std::fclose(file_);
        return text;
    }

  private:
    std::FILE* file_;
    int saved_ = -1;
};

// Every stand-in function counts its calls: none may be called.
std::atomic<int> gStubCalls{0};
void stub() {
    ++gStubCalls;
}

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

TEST(FfmpegBindingFailure, ReportsWhatIsMissingAndCallsNothingUnbound) {
    const std::string avdevice = narrow(s::video::ffmpegLibraryFileName(1));
    const std::string swresample = narrow(s::video::ffmpegLibraryFileName(5));
    const std::string swscale = narrow(s::video::ffmpegLibraryFileName(6));
    void* f = reinterpret_cast<void*>(&stub);

    // avdevice without its only name.
    const plat::loader::BuiltinEntry noDevice[] = {{"avdevice_version", f}, {nullptr, nullptr}};
    plat::loader::registerBuiltin(avdevice.c_str(), noDevice);
    // swresample complete but not loadable.
    const plat::loader::BuiltinEntry resample[] = {
        {"swr_free", f}, {"swr_alloc", f}, {"swr_get_class", f}, {nullptr, nullptr}};
    plat::loader::registerBuiltin(swresample.c_str(), resample);
    plat::loader::setBuiltinDisabled(swresample.c_str(), true);
    // swscale without two names: only the first in table order is reported.
    const plat::loader::BuiltinEntry scale[] = {
        {"sws_freeContext", f}, {"sws_get_class", f}, {nullptr, nullptr}};
    plat::loader::registerBuiltin(swscale.c_str(), scale);

    // Without a message box the messages go to standard error, one after the other.
    StandardErrorCapture capture;
    const bool loaded = s::video::loadFfmpegLibraries();
    // Once only: no second round of messages, the same answer.
    const bool again = s::video::loadFfmpegLibraries();
    const std::string text = capture.finish();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(again);
    EXPECT_EQ(text, avdevice + ": avdevice_register_all not found!\n" + "Failed to Load " + avdevice +
                        "!!\nError Code - 127\n" + "Failed to Load " + swresample + "!!\nError Code - 126\n" +
                        swscale + ": sws_getContext not found!\n" + "Failed to Load " + swscale +
                        "!!\nError Code - 127\n");
    EXPECT_FALSE(s::video::ffmpegLoaded());
    s::video::unloadFfmpegLibraries();

    // The probe calls nothing of FFmpeg: the file is found but not opened.
    ASSERT_FALSE(kn::test::mediaDir().empty());
    s::video::report::setReportOutput(nullptr);
    s::video::Kinoptic* rec = s::video::probeMedia(kn::test::mediaPath("good/h264_aac.mp4").c_str());
    EXPECT_TRUE(rec->exists);
    EXPECT_FALSE(rec->opened);
    EXPECT_EQ(rec->streamCount(), 0);
    EXPECT_FALSE(rec->fileName->length() == 0);
    rec->release();
    rec = s::video::probeMedia(kn::test::mediaPath("good/missing.mp4").c_str());
    EXPECT_FALSE(rec->exists);
    rec->release();
    s::video::report::setReportOutput(stdout);

    EXPECT_EQ(gStubCalls.load(), 0);
}

} // namespace
