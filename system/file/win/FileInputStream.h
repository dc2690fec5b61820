#pragma once
// Reads a file from a position. Only regular files open; FIFOs and devices are refused
// without blocking.
#include "core/thread/Pool.h"
#include "platform/fs/Fs.h"
#include "system/file/IFileInputStream.h"

namespace s::file::win {

class FileInputStream final : public IFileInputStream {
    S_POOLED_OBJECT(FileInputStream, u"s_file_win_FileInputStream")

public:
    FileInputStream() = default;
    ~FileInputStream() override { close(); }
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    void reset() override { close(); }

    bool open(const std::string& path) override;
    bool isOpen() const override { return handle != plat::fs::kNoFile; }
    int64_t size() override;

    // False (count 0) at the end of the file or on an error.
    bool read(void* dst, uint32_t byteCount, uint32_t* outCount) override;
    void close() override;
    int64_t getPosition() override { return position; }
    bool isSeekable() override { return true; }
    int64_t rewind() override { return seek(0); }
    int64_t seekToEnd() override { return seekFromEnd(0); }
    int64_t seek(int64_t to) override;
    int64_t seekFromEnd(int64_t n) override;
    int64_t skip(int64_t n) override { return seek(position + n); }
    int64_t skipBack(int64_t n) override { return seek(position - n); }

private:
    plat::fs::FileHandle handle = plat::fs::kNoFile;
    int64_t position = 0;
};

} // namespace s::file::win
