#pragma once
// A media file whose probe runs for many seconds unless it is stopped (header only).
#include "tests/video/MediaFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kn::test {

// A one-second MPEG program stream followed by gigabytes of zero bytes (a sparse file: no disk
// space is used). The program stream has no header listing its streams, so FFmpeg's stream
// analysis keeps reading in search of more, scanning the zeros byte by byte for a start code:
// without a stop request the probe runs for many seconds.
class SlowFile {
  public:
    SlowFile() {
        dir_ = kn::test::makeTempDir("kn-probe-cancel");
        if (dir_.empty()) return;
        const std::string file = dir_ + "/long.mpg";
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                    "testsrc=size=64x48:rate=25:duration=1 -c:v mpeg1video -f mpeg '" +
                                    file + "'";
        if (std::system(command.c_str()) != 0) return;
        std::error_code error;
        std::filesystem::resize_file(file, 16ull << 30, error);
        if (!error) path_ = file;
    }
    ~SlowFile() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    SlowFile(const SlowFile&) = delete;
    SlowFile& operator=(const SlowFile&) = delete;

    // Empty when the file could not be made.
    const std::string& path() const { return path_; }

  private:
    std::string dir_;
    std::string path_;
};

} // namespace kn::test
