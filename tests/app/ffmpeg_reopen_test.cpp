// The window closes FFmpeg's libraries between runs; a library that cannot be opened again when
// the next run needs it is shown in the message boxes of a failed first load. The platform
// loader's built-in modules stand in for a library that lost its names in the meantime. Bind
// state is process-wide and runs once, so this program holds one scenario.
#include "TestSupport.h"
#include "app/win/Startup.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/Display.h"
#include "platform/loader/Loader.h"
#include "video/Ffmpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string narrow(const std::u16string& text) {
    return kn_test::utf8(text.data(), static_cast<int32_t>(text.size()));
}

void stub() {}

TEST(StartupFfmpeg, ALibraryThatCannotBeOpenedAgainIsShownInAMessageBox) {
    ASSERT_NE(plat::display::useHeadless(), nullptr);
    std::vector<plat::controls::MessageBoxShown> boxes;
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown& shown) {
        boxes.push_back(shown);
        return plat::IDOK;
    });
    ASSERT_TRUE(s::app::win::Startup::loadFfmpeg());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(s::video::releaseFfmpegIfIdle());

    // libavformat, as the next run finds it, with nothing but its version.
    const std::u16string avformat = s::video::ffmpegLibraryFileName(s::video::kAvformatLibrary);
    const plat::loader::BuiltinEntry noFormats[] = {{"avformat_version", reinterpret_cast<void*>(&stub)},
                                                    {nullptr, nullptr}};
    plat::loader::registerBuiltin(narrow(avformat).c_str(), noFormats);
    {
        const s::video::FfmpegUse nextRun;
        EXPECT_FALSE(nextRun.loaded());
    }
    plat::controls::setMessageBoxScript(nullptr);

    const std::vector<std::u16string> expected = {avformat + u": av_find_input_format not found!",
                                                  u"Failed to Load " + avformat + u"!!\nError Code - 127"};
    ASSERT_EQ(boxes.size(), expected.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(narrow(boxes[i].text), narrow(expected[i]));
        EXPECT_EQ(boxes[i].type & plat::MB_ICONMASK, plat::MB_ICONERROR);
    }
    EXPECT_FALSE(s::video::ffmpegLoaded());
}

} // namespace
