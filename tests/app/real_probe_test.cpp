// The whole run for one path with the program's own probe engine on a small generated file.
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/InformationText.h"
#include "video/Ffmpeg.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace kn_test;
using namespace s::app::text;

TEST(InformationTextWithProbe, ComposesSummaryAndDetailedFromTheFile) {
    ASSERT_TRUE(s::video::loadFfmpegLibraries());
    s::video::report::setReportOutput(nullptr);
    std::string dir = (std::filesystem::temp_directory_path() / "kn-app-probe-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::string file = dir + "/tone.wav";
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                          "sine=frequency=440:sample_rate=22050:duration=0.5 -ac 2 -c:a pcm_s16le '" +
                          file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    InformationText* text = s::thread::take<InformationText>();
    std::u16string path(file.begin(), file.end());
    text->composeInformation(path.c_str(), ViewSettings{}, EnglishTexts::instance());
    std::string summary = utf8(text->summary);
    EXPECT_EQ(summary.rfind("File Name: tone.wav\nFile Size: ", 0), 0u) << summary;
    EXPECT_NE(summary.find("\n[Audio]\nCodec: PCM_S16LE  ("), std::string::npos) << summary;
    // 22050 Hz x 2 channels x 16 bits.
    EXPECT_NE(summary.find("Sample Rate: 22,050 Hz\nSample Data Format: 16 bits (Integer)\nBit Rate: 705 kbps\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("[Video]"), std::string::npos) << summary;
    std::string detailed = utf8(text->detailed);
    EXPECT_EQ(detailed.rfind("File Name: tone.wav\nFile Size (Bytes): ", 0), 0u) << detailed;
    EXPECT_NE(detailed.find("Number of Streams: 1\n"), std::string::npos) << detailed;
    EXPECT_NE(detailed.find("\n[Stream #0]\nType: Audio\n"), std::string::npos) << detailed;

    // The folder: no Summary, a Detailed text without streams.
    std::u16string folder(dir.begin(), dir.end());
    text->composeInformation(folder.c_str(), ViewSettings{}, EnglishTexts::instance());
    EXPECT_EQ(utf8(text->summary), "");
    EXPECT_NE(utf8(text->detailed).find("Number of Streams: 0\n"), std::string::npos) << utf8(text->detailed);

    // A stop request made before the run: the probe engine opens nothing, so the Summary
    // names the file without any stream, and no second probe fills the Detailed text.
    std::atomic<bool> cancel{true};
    text->composeInformation(path.c_str(), ViewSettings{}, EnglishTexts::instance(), nullptr, nullptr,
                             &cancel);
    summary = utf8(text->summary);
    EXPECT_EQ(summary.rfind("File Name: tone.wav\nFile Size: ", 0), 0u) << summary;
    EXPECT_EQ(summary.find("[Audio]"), std::string::npos) << summary;
    EXPECT_EQ(utf8(text->detailed), "");

    text->release();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
