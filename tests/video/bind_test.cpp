// Binding the FFmpeg libraries of this system: everything resolves, no message, once.
#include "video/Ffmpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string>& messages() {
    static std::vector<std::u16string> list;
    return list;
}
void collect(const char16_t* text) {
    messages().push_back(text);
}

TEST(FfmpegBinding, AllLibrariesBindWithoutMessagesAndOnlyOnce) {
    s::video::setBindMessageSink(&collect);
    EXPECT_TRUE(s::video::loadFfmpegLibraries());
    EXPECT_TRUE(s::video::ffmpegLoaded());
    EXPECT_TRUE(s::video::loadFfmpegLibraries());
    s::video::setBindMessageSink(nullptr);
    EXPECT_TRUE(messages().empty());
    // Called and resolved-only names alike hold addresses.
    EXPECT_NE(s::video::ffmpeg::avformat_open_input, nullptr);
    EXPECT_NE(s::video::ffmpeg::av_fourcc_make_string, nullptr);
    EXPECT_NE(s::video::ffmpeg::avcodec_get_name, nullptr);
    EXPECT_NE(s::video::ffmpeg::sws_scale, nullptr);
}

TEST(FfmpegBinding, FileNamesFollowTheHeadersMajorVersions) {
    struct Case {
        const char* stem;
        int major;
        int tableSize;
    };
    // The table sizes are what this release still exports of the original tables, plus the
    // functions the probe needs on the current API.
    const Case cases[] = {{"libavcodec.so.", LIBAVCODEC_VERSION_MAJOR, 22},
                          {"libavdevice.so.", LIBAVDEVICE_VERSION_MAJOR, 1},
                          {"libavfilter.so.", LIBAVFILTER_VERSION_MAJOR, 21},
                          {"libavformat.so.", LIBAVFORMAT_VERSION_MAJOR, 44},
                          {"libavutil.so.", LIBAVUTIL_VERSION_MAJOR, 99},
                          {"libswresample.so.", LIBSWRESAMPLE_VERSION_MAJOR, 3},
                          {"libswscale.so.", LIBSWSCALE_VERSION_MAJOR, 4}};
    for (int i = 0; i < s::video::kFfmpegLibraryCount; ++i) {
        std::string narrow = std::string(cases[i].stem) + std::to_string(cases[i].major);
        EXPECT_EQ(std::u16string(s::video::ffmpegLibraryFileName(i)),
                  std::u16string(narrow.begin(), narrow.end()));
        EXPECT_EQ(s::video::ffmpegTableSize(i), cases[i].tableSize) << narrow;
    }
    EXPECT_EQ(s::video::ffmpegLibraryFileName(7), nullptr);
}

} // namespace
