/*
 * Turns each UTF-16 path into a UTF-8 path with toNative, then either streams the file into a byte
 * array under a size cap, or creates the missing parent folders and hands the bytes to the
 * platform's atomic write.
 */
#include "xml/FileAccess.h"

#include "core/col/_array/ArrayU08.h"
#include "platform/fs/Fs.h"
#include "platform/text/Text.h"

#include <string>

namespace s::xml {

namespace {

constexpr int32_t kMaxPath = 4096;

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
    // A negative result is a conversion failure, and one unit of capacity stays reserved for the
    // terminator.
    if (need < 0 || need > capacity - 1) return false;
    out[need] = 0;
    // An empty path converts to zero units and counts as a failure.
    return need > 0;
}

bool FileAccess::createFolders(const char* path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    plat::fs::Status st;
    if (plat::fs::stat(p, &st)) return st.kind == plat::fs::Kind::Directory;
    std::string parent = folderOf(p);
    // Parents are created first, from the top down; "/" and "." end the recursion because folderOf
    // returns them unchanged.
    if (parent != p && !createFolders(parent.c_str())) return false;
    // Another process may have made it in the meantime.
    return plat::fs::makeDirectory(p) || (plat::fs::stat(p, &st) && st.kind == plat::fs::Kind::Directory);
}

bool FileAccess::readAll(const char16_t* path, col::_array::ArrayU08* bytes) {
    char native[kMaxPath];
    if (!bytes || !toNative(path, native, kMaxPath)) return false;
    plat::fs::FileHandle file = plat::fs::open(native, plat::fs::kOpenRead);
    if (file == plat::fs::kNoFile) return false;
    uint32_t start = bytes->count();
    // The reported size is checked first, and the running count is checked again in the loop,
    // since the file may grow while it is being read.
    bool ok = plat::fs::size(file) <= kMaxFileSize;
    uint8_t chunk[16384];
    while (ok) {
        int64_t k = plat::fs::read(file, chunk, sizeof chunk);
        if (k < 0 || bytes->count() - start + static_cast<uint64_t>(k) > static_cast<uint64_t>(kMaxFileSize)) {
            ok = false;
            break;
        }
        if (k == 0) break;
        bytes->append(chunk, static_cast<uint32_t>(k));
    }
    plat::fs::close(file);
    // On any failure the appended bytes are dropped, which restores the caller's count.
    if (!ok) bytes->setCount(start);
    return ok;
}

bool FileAccess::replaceAll(const char16_t* path, const col::_array::ArrayU08* bytes) {
    char native[kMaxPath];
    if (!bytes || !toNative(path, native, kMaxPath)) return false;
    if (!createFolders(folderOf(native).c_str())) return false;
    return plat::fs::writeFileAtomic(native, bytes->data(), bytes->count());
}

} // namespace s::xml
