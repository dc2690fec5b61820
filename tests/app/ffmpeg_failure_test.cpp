// A start whose FFmpeg is incomplete shows what is missing in message boxes and goes on.
// The platform loader's built-in modules stand in for a library without its names. Bind
// state is process-wide and runs once, so this program holds one scenario.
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
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

void stub() {}

TEST(StartupFfmpeg, MissingFunctionIsShownInAMessageBox) {
    ASSERT_NE(plat::display::useHeadless(), nullptr);
    // libavformat, one of the libraries the probe needs, with nothing but its version.
    const std::string avformat = narrow(s::video::ffmpegLibraryFileName(3));
    const plat::loader::BuiltinEntry noFormats[] = {{"avformat_version", reinterpret_cast<void*>(&stub)},
                                                    {nullptr, nullptr}};
    plat::loader::registerBuiltin(avformat.c_str(), noFormats);

    std::vector<plat::controls::MessageBoxShown> boxes;
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown& shown) {
        boxes.push_back(shown);
        return plat::IDOK;
    });
    EXPECT_FALSE(s::app::win::Startup::loadFfmpeg());
    plat::controls::setMessageBoxScript(nullptr);

    ASSERT_FALSE(boxes.empty());
    bool named = false;
    for (const auto& box : boxes) {
        EXPECT_EQ(box.type & plat::MB_ICONMASK, plat::MB_ICONERROR);
        if (narrow(box.text).find(avformat) != std::string::npos) named = true;
    }
    EXPECT_TRUE(named) << narrow(boxes.front().text);
    EXPECT_FALSE(s::video::ffmpegLoaded());
}

} // namespace
