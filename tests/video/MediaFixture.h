#pragma once
// Test media for any test that needs real media files (header only).
//
//   #include "tests/video/MediaFixture.h"
//   std::string dir = kn::test::mediaDir();            // made once per process
//   std::u16string path = kn::test::mediaPath("good/h264_aac.mp4");
//
// The files are those of tests/media/make_media.sh (see the list at its top: good/ holds
// MP4, Matroska, WebM, AVI, MPEG-TS, WAV, FLAC, Ogg; bad/ a truncated file, random bytes, an
// empty file, a directory and a FIFO). When the environment names a folder that already holds
// them (KN_TEST_MEDIA, set by CTest from a setup fixture that runs the script once), that
// folder is used; otherwise the script runs once per process into a fresh temporary folder
// that is removed at exit. The target must define KN_SOURCE_DIR (the tree's top folder).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef KN_SOURCE_DIR
#error "define KN_SOURCE_DIR for the test target"
#endif

namespace kn::test {

inline std::string makeTempDir(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return std::string();
    return pattern;
}

namespace detail {
inline std::string& generatedDir() {
    static std::string dir;
    return dir;
}
inline void removeGenerated() {
    std::error_code ignored;
    if (!generatedDir().empty()) std::filesystem::remove_all(generatedDir(), ignored);
}
} // namespace detail

// The folder with good/ and bad/; empty when the media could not be made.
inline const std::string& mediaDir() {
    static const std::string dir = [] {
        const char* given = std::getenv("KN_TEST_MEDIA");
        if (given && std::filesystem::exists(std::filesystem::path(given) / "good" / "h264_aac.mp4"))
            return std::string(given);
        std::string made = makeTempDir("kn-media");
        if (made.empty()) return made;
        detail::generatedDir() = made;
        std::atexit(&detail::removeGenerated);
        const std::string command =
            std::string("sh '") + KN_SOURCE_DIR + "/tests/media/make_media.sh' '" + made + "'";
        if (std::system(command.c_str()) != 0) return std::string();
        return made;
    }();
    return dir;
}

// UTF-8 -> UTF-16 for the ASCII and UTF-8 paths the tests use.
inline std::u16string widen(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The full path of a media file, e.g. mediaPath("good/pcm_s16.wav"), as UTF-8 and as UTF-16.
inline std::string mediaFile(const std::string& relative) {
    return mediaDir() + "/" + relative;
}
inline std::u16string mediaPath(const std::string& relative) {
    return widen(mediaFile(relative));
}

} // namespace kn::test
