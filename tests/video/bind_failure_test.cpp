// Binding with a library that lacks names and one that does not load. The platform loader's
// built-in modules stand in for the hidden libraries: a built-in module of a library's file
// name is found before the real one. Bind state is process-wide and runs once, so this
// program holds one scenario.
#include "platform/loader/Loader.h"
#include "tests/video/MediaFixture.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string>& messages() {
    static std::vector<std::u16string> list;
    return list;
}
void collect(const char16_t* text) { messages().push_back(text); }

// Every stand-in function counts its calls: none may be called.
std::atomic<int> gStubCalls{0};
void stub() { ++gStubCalls; }

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
}
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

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
    const plat::loader::BuiltinEntry scale[] = {{"sws_freeContext", f}, {"sws_get_class", f}, {nullptr, nullptr}};
    plat::loader::registerBuiltin(swscale.c_str(), scale);

    s::video::setBindMessageSink(&collect);
    EXPECT_FALSE(s::video::loadFfmpegLibraries());
    const std::vector<std::u16string> expected = {
        wide(avdevice + ": avdevice_register_all not found!"),
        wide("Failed to Load " + avdevice + "!!\nError Code - 127"),
        wide("Failed to Load " + swresample + "!!\nError Code - 126"),
        wide(swscale + ": sws_getContext not found!"),
        wide("Failed to Load " + swscale + "!!\nError Code - 127"),
    };
    EXPECT_EQ(messages(), expected);

    // Once only: no second round of messages, the same answer.
    EXPECT_FALSE(s::video::loadFfmpegLibraries());
    EXPECT_EQ(messages().size(), expected.size());
    EXPECT_FALSE(s::video::ffmpegLoaded());
    s::video::unloadFfmpegLibraries();
    s::video::setBindMessageSink(nullptr);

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
