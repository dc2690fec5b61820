/*
 * Writes a file through a heap buffer of `kBufferSize` bytes. `write` copies into the buffer, and
 * `writeBuffer` is the only place where bytes reach the file. `flush`, `seek`, `seekFromEnd` and
 * `finish` drain the buffer first, so the file's own position matches `position` before it moves.
 * A lost write sets `failed`, which `flush` and `finish` then report. `adopt` allocates the buffer
 * and takes ownership of the handle, and `finish` frees both.
 */
#include "system/file/win/FileOutputStream.h"

#include <cstdlib>
#include <cstring>

namespace s::file::win {

bool FileOutputStream::open(const std::string& path, bool append) {
    close();
    uint32_t mode = plat::fs::kOpenReadWrite | plat::fs::kOpenCreate | (append ? 0u : plat::fs::kOpenTruncate);
    plat::fs::FileHandle h = plat::fs::open(path, mode);
    if (h == plat::fs::kNoFile) return false;
    // `adopt` closes the handle itself when the buffer cannot be allocated, so nothing leaks on
    // that path.
    if (!adopt(h)) return false;
    if (append) {
        // Appending starts `position` at the file length; a failed seek leaves it at 0.
        int64_t end = plat::fs::seek(handle, 0, 2);
        position = end < 0 ? 0 : end;
    }
    return true;
}

bool FileOutputStream::adopt(plat::fs::FileHandle h) {
    close();
    if (h == plat::fs::kNoFile) return false;
    buffer = static_cast<uint8_t*>(std::malloc(kBufferSize));
    if (!buffer) {
        plat::fs::close(h);
        return false;
    }
    handle = h;
    buffered = 0;
    // An adopted handle may already point past the start, so `position` begins wherever it is.
    position = plat::fs::seek(h, 0, 1);
    if (position < 0) position = 0;
    failed = false;
    return true;
}

bool FileOutputStream::writeBuffer() {
    if (buffered == 0) return true;
    // One write of the whole buffer; anything short of that is a failure.
    bool ok = plat::fs::write(handle, buffer, buffered);
    // The buffer is emptied even when the write fails: those bytes are dropped, and only `failed`
    // remembers them.
    buffered = 0;
    if (!ok) failed = true;
    return ok;
}

bool FileOutputStream::write(const void* src, uint32_t byteCount, uint32_t* outCount) {
    if (outCount) *outCount = 0;
    if (!isOpen()) return false;
    const auto* p = static_cast<const uint8_t*>(src);
    uint32_t left = byteCount;
    while (left > 0) {
        uint32_t room = kBufferSize - buffered;
        uint32_t n = left < room ? left : room;
        std::memcpy(buffer + buffered, p, n);
        buffered += n;
        p += n;
        left -= n;
        // Example: with 60000 bytes buffered, a 10000-byte write copies 5536 bytes, writes the
        // full buffer, then copies the other 4464.
        if (buffered == kBufferSize && !writeBuffer()) return false;
    }
    // `position` counts bytes accepted into the buffer, not bytes known to be on disk.
    position += byteCount;
    if (outCount) *outCount = byteCount;
    return true;
}

bool FileOutputStream::flush() {
    if (!isOpen()) return false;
    bool ok = writeBuffer();
    ok = plat::fs::flush(handle) && ok;
    return ok && !failed;
}

bool FileOutputStream::truncate() {
    if (!flush()) return false;
    // Flushing first puts every buffered byte in the file before it is cut at `position`.
    return plat::fs::truncate(handle, position);
}

bool FileOutputStream::finish() {
    if (!isOpen()) return true;
    bool ok = flush();
    // The handle is closed even when the flush failed, and the result keeps both failures.
    ok = plat::fs::close(handle) && ok;
    handle = plat::fs::kNoFile;
    std::free(buffer);
    buffer = nullptr;
    buffered = 0;
    position = 0;
    failed = false;
    return ok;
}

int64_t FileOutputStream::seek(int64_t to) {
    if (!isOpen() || !writeBuffer()) return -1;
    if (to < 0) to = 0;
    int64_t r = plat::fs::seek(handle, to, 0);
    if (r < 0) return -1;
    position = r;
    return position;
}

int64_t FileOutputStream::seekToEnd() { return seekFromEnd(0); }

int64_t FileOutputStream::seekFromEnd(int64_t n) {
    if (!isOpen() || !writeBuffer()) return -1;
    int64_t end = plat::fs::size(handle);
    return seek(end - n);
}

} // namespace s::file::win
