/*
 * Reads a file through a platform handle and keeps the position itself: `read` advances it by the
 * bytes actually received, and the seeks set it from what the platform reports.
 */
#include "system/file/win/FileInputStream.h"

namespace s::file::win {

bool FileInputStream::open(const std::string& path) {
    close();
    handle = plat::fs::open(path, plat::fs::kOpenRead);
    return handle != plat::fs::kNoFile;
}

int64_t FileInputStream::size() { return isOpen() ? plat::fs::size(handle) : 0; }

bool FileInputStream::read(void* dst, uint32_t byteCount, uint32_t* outCount) {
    if (outCount) *outCount = 0;
    if (!isOpen()) return false;
    if (byteCount == 0) return true;
    int64_t got = plat::fs::read(handle, dst, byteCount);
    // A result of zero or less covers both the end of the file and an error, so neither the
    // position nor the count changes.
    if (got <= 0) return false;
    position += got;
    if (outCount) *outCount = static_cast<uint32_t>(got);
    return true;
}

void FileInputStream::close() {
    if (handle != plat::fs::kNoFile) plat::fs::close(handle);
    handle = plat::fs::kNoFile;
    position = 0;
}

int64_t FileInputStream::seek(int64_t to) {
    if (!isOpen()) return -1;
    // A negative target is clamped to the start, so `skipBack` past the beginning lands at 0.
    if (to < 0) to = 0;
    int64_t r = plat::fs::seek(handle, to, 0);
    if (r >= 0) position = r;
    return r < 0 ? -1 : position;
}

int64_t FileInputStream::seekFromEnd(int64_t n) {
    if (!isOpen()) return -1;
    int64_t end = plat::fs::size(handle);
    return seek(end - n);
}

} // namespace s::file::win
