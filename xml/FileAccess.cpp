#include "xml/FileAccess.h"

#include "core/col/_array/ArrayU08.h"
#include "platform/text/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace s::xml {

namespace {

constexpr int32_t kMaxPath = 4096;

bool writeFully(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, data, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

bool FileAccess::toNative(const char16_t* path, char* out, int32_t capacity) {
    if (!path || capacity < 1) return false;
    int32_t len = 0;
    while (path[len]) ++len;
    int32_t need = plat::text::fromWide(plat::text::kCodePageUtf8, path, len, out, capacity - 1);
    if (need < 0 || need > capacity - 1) return false;
    out[need] = 0;
    return need > 0;
}

bool FileAccess::createFolders(const char* path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = folderOf(p);
    if (parent != p && !createFolders(parent.c_str())) return false;
    return ::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST;
}

bool FileAccess::readAll(const char16_t* path, col::_array::ArrayU08* bytes) {
    char native[kMaxPath];
    if (!bytes || !toNative(path, native, kMaxPath)) return false;
    int fd = ::open(native, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        ::close(fd);
        return false;
    }
    uint32_t start = bytes->count();
    uint8_t chunk[16384];
    bool ok = true;
    for (;;) {
        ssize_t k = ::read(fd, chunk, sizeof chunk);
        if (k < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (k == 0) break;
        if (bytes->count() - start + static_cast<uint64_t>(k) > static_cast<uint64_t>(kMaxFileSize)) {
            ok = false;
            break;
        }
        bytes->append(chunk, static_cast<uint32_t>(k));
    }
    ::close(fd);
    if (!ok) bytes->setCount(start);
    return ok;
}

bool FileAccess::replaceAll(const char16_t* path, const col::_array::ArrayU08* bytes) {
    char native[kMaxPath];
    if (!bytes || !toNative(path, native, kMaxPath)) return false;
    std::string target(native);
    std::string folder = folderOf(target);
    if (!createFolders(folder.c_str())) return false;

    std::string temp = target + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st;
    mode_t mode = ::stat(native, &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && writeFully(fd, bytes->data(), bytes->count()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), native) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace s::xml
