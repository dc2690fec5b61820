// Which files a drop or a command line stands for: the walk of a folder tree with links, a
// link loop, FIFOs, a device and a socket; endings FFmpeg declares and those of the drop box's
// list; files recognised by their content; paths named directly.
#include "tests/video/MediaFixture.h"
#include "video/Ffmpeg.h"
#include "video/MediaFiles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using s::video::MediaFileRule;

const char* const kDropText = "\n(.avi, .flv, .mkv, mov, .mp4, .mpg, .rmvb, .tp, .ts, .vob, .wmv and more!)";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class MediaFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        ASSERT_FALSE(kn::test::mediaDir().empty());
        top_ = kn::test::makeTempDir("kn-media-files");
        ASSERT_FALSE(top_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        if (!top_.empty()) fs::remove_all(top_, ignored);
    }

    // The tree the walk cases share.
    void makeTree() {
        // The drop box's endings that FFmpeg's readers do not declare, each holding no media.
        for (const char* name : {"a.mpg", "a.vob", "a.ts", "a.wmv", "a.rmvb", "a.tp", "A.MKV"})
            writeText(top_ + "/" + name, "not really media");
        writeText(top_ + "/notes.txt", "a plain note\n");
        writeText(top_ + "/report.pdf", "%PDF-1.4 nothing here\n");
        writeText(top_ + "/plain", "a text without an ending, and no media\n");
        fs::copy_file(kn::test::mediaFile("good/h264_aac.mp4"), top_ + "/clip");
        fs::copy_file(kn::test::mediaFile("good/pcm_s16.wav"), top_ + "/sound.unknownending");
        fs::create_directories(top_ + "/sub/deeper");
        fs::copy_file(kn::test::mediaFile("good/vorbis.ogg"), top_ + "/sub/deeper/b.ogg");
        writeText(top_ + "/sub/c.mp4", "x");
        fs::create_directory_symlink(top_ + "/sub", top_ + "/link-to-sub");
        fs::create_directory_symlink(top_, top_ + "/sub/loop");
        fs::create_symlink(top_ + "/self", top_ + "/self");
        fs::create_symlink(top_ + "/a.mpg", top_ + "/link-to-file.mpg");
        fs::create_symlink("/dev/null", top_ + "/device.mkv");
        ASSERT_EQ(::mkfifo((top_ + "/pipe.mkv").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((top_ + "/pipe").c_str(), 0600), 0);
        makeSocket(top_ + "/socket.mkv");
    }

    static void makeSocket(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::copy(path.begin(), path.end(), address.sun_path);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    std::vector<std::string> relative(const std::vector<std::string>& paths) const {
        std::vector<std::string> out;
        for (const std::string& path : paths)
            out.push_back(path.rfind(top_ + "/", 0) == 0 ? path.substr(top_.size() + 1) : path);
        return out;
    }

    std::string top_;
};

TEST(MediaFileEndings, TheDropBoxListGivesItsEndingsInEveryLanguagesWording) {
    const std::vector<std::string> expected = {"avi", "flv", "mkv", "mov", "mp4", "mpg",
                                               "rmvb", "tp", "ts", "vob", "wmv"};
    EXPECT_EQ(MediaFileRule::endingsOfListText(kDropText), expected);
    EXPECT_EQ(MediaFileRule::endingsOfListText(
                  "\n(.avi, .flv, .mkv, mov, .mp4, .mpg, .rmvb, .tp, .ts, .vob, .wmv \xe7\xad\x89\xe6\x9b\xb4)"),
              expected);
    EXPECT_TRUE(MediaFileRule::endingsOfListText("").empty());
}

TEST_F(MediaFiles, AFolderIsWalkedByTheRule) {
    makeTree();
    const MediaFileRule rule(MediaFileRule::endingsOfListText(kDropText));
    std::vector<std::string> found;
    s::video::collectMediaFiles({top_}, rule, found);
    // Name order (bytes), a subfolder where its name sorts. Taken: every ending FFmpeg or the
    // drop box declares (.txt is one of FFmpeg's text subtitle readers'), the media without or
    // with an unknown ending by their content, a link to a file. Left out: the PDF and the
    // plain text without an ending, FIFOs, the device, the socket, the dangling self-link,
    // and everything behind the links to folders.
    const std::vector<std::string> expected = {"A.MKV",      "a.mpg",   "a.rmvb",   "a.tp",
                                               "a.ts",       "a.vob",   "a.wmv",    "clip",
                                               "link-to-file.mpg", "notes.txt", "sound.unknownending",
                                               "sub/c.mp4",  "sub/deeper/b.ogg"};
    EXPECT_EQ(relative(found), expected);
}

struct EndingCase {
    const char* name;
    bool withDropText;
    bool taken;
};

class MediaFileEndingCases : public MediaFiles, public ::testing::WithParamInterface<EndingCase> {};

// Files without media content: only the ending decides.
TEST_P(MediaFileEndingCases, EndingDecides) {
    const EndingCase c = GetParam();
    const std::string path = top_ + "/" + c.name;
    writeText(path, "not really media");
    const MediaFileRule rule(c.withDropText ? MediaFileRule::endingsOfListText(kDropText) : std::vector<std::string>{});
    EXPECT_EQ(rule.takes(path), c.taken) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaFileEndingCases,
    ::testing::Values(EndingCase{"x.mpg", false, true}, EndingCase{"x.vob", false, true},
                      EndingCase{"x.ts", false, true}, EndingCase{"x.wmv", false, true},
                      EndingCase{"x.MP4", false, true}, EndingCase{"x.rmvb", false, false},
                      EndingCase{"x.rmvb", true, true}, EndingCase{"x.tp", true, true},
                      EndingCase{"x.pdf", true, false}, EndingCase{".mkv", true, false},
                      EndingCase{"x.mkv.part", true, false}),
    [](const ::testing::TestParamInfo<EndingCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name + (info.param.withDropText ? "_withDropText" : "");
    });

TEST_F(MediaFiles, PathsNamedDirectlyAreTakenAsTheyAre) {
    makeTree();
    const MediaFileRule rule;
    std::vector<std::string> found;
    // Given order kept; a folder named through a link is walked; the rest is taken whatever
    // it is (the probe then says what is wrong with it).
    s::video::collectMediaFiles({top_ + "/report.pdf", top_ + "/pipe", top_ + "/missing.mkv", top_ + "/link-to-sub"},
                                rule, found);
    EXPECT_EQ(relative(found),
              (std::vector<std::string>{"report.pdf", "pipe", "missing.mkv", "link-to-sub/c.mp4",
                                        "link-to-sub/deeper/b.ogg"}));
}

TEST_F(MediaFiles, ASetStopRequestEndsTheWalk) {
    makeTree();
    const MediaFileRule rule;
    std::atomic<bool> stop{true};
    std::vector<std::string> found;
    s::video::collectMediaFiles({top_, top_ + "/a.mpg"}, rule, found, &stop);
    EXPECT_TRUE(found.empty());
}

} // namespace
