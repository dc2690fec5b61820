#pragma once
// Writes a file through a 64 KiB buffer. A full buffer goes out in one write that must take
// every byte; flush writes the buffer and flushes the file to the disk.
#include "core/thread/Pool.h"
#include "platform/fs/Fs.h"
#include "system/file/IFileOutputStream.h"

#include <cstdint>

namespace s::file::win {

class FileOutputStream final : public IFileOutputStream {
    S_POOLED_OBJECT(FileOutputStream, u"s_file_win_FileOutputStream")

public:
    static constexpr uint32_t kBufferSize = 65536;

    FileOutputStream() = default;
    ~FileOutputStream() override { close(); }
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    void reset() override { close(); }

    bool open(const std::string& path, bool append) override;
    bool isOpen() const override { return handle != plat::fs::kNoFile; }
    // Takes over an open handle (the stream closes it).
    bool adopt(plat::fs::FileHandle h);

    bool write(const void* src, uint32_t byteCount, uint32_t* outCount) override;
    bool flush() override;
    bool truncate() override;
    // Flushes and closes; false when the last bytes could not be written.
    bool finish();
    void close() override { finish(); }
    int64_t getPosition() override { return position; }
    bool isSeekable() override { return true; }
    int64_t rewind() override { return seek(0); }
    int64_t seekToEnd() override;
    int64_t seek(int64_t to) override;
    int64_t seekFromEnd(int64_t n) override;
    int64_t skip(int64_t n) override { return seek(position + n); }
    int64_t skipBack(int64_t n) override { return seek(position - n); }

private:
    bool writeBuffer();

    plat::fs::FileHandle handle = plat::fs::kNoFile;
    uint8_t* buffer = nullptr;
    uint32_t buffered = 0;
    int64_t position = 0;
    bool failed = false;  // a write was lost: flush and close report it
};

} // namespace s::file::win
