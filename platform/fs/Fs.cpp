/*
 * Wraps POSIX file calls in an API that reports failure as false or a sentinel (-1, kNoFile,
 * kInvalidAttributes, empty string) and records that failure's errno in a per-thread slot that
 * lastError reads. Status and attribute queries first lstat the path to detect a symbolic link,
 * then stat it to describe the link's target. File handles are plain descriptors, and open keeps
 * only regular files. writeFileAtomic and copyFile resolve a linked target, fill a temporary file
 * made by createTempBeside in the target's folder, flush it and rename it over the target;
 * finishReplacement then deletes the temporary on failure or fsyncs the folder on success.
 */
#include "platform/fs/Fs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plat::fs {

namespace {

// Per thread, so a failure on another thread cannot overwrite the code a caller is about to read
// through lastError.
thread_local int tlsError = 0;

// Copies errno at once, before cleanup calls such as close or unlink can change it, and returns
// false so error paths can end in `return fail();`.
bool fail() {
    tlsError = errno;
    return false;
}

Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return Kind::File;
    if (S_ISDIR(mode)) return Kind::Directory;
    return Kind::Other;
}

// Trailing slashes are dropped first, but a lone "/" is kept: "a/b/" gives "b", "/" gives "/", and
// "name" comes back whole.
std::string baseName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Trailing slashes are not stripped here: "dir/file" gives "dir", "/file" gives "/", "file" gives
// ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Mode bits come from the followed target, the hidden bit from the name as given. Example: a
// regular file ".profile" without owner write gives 0x20 | 0x1 | 0x2 = 0x23. kAttrNormal appears
// only when no other bit was set, e.g. a writable FIFO named "pipe".
uint32_t attributesFrom(const struct ::stat& st, const std::string& name, bool isLink) {
    uint32_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
    else if (S_ISREG(st.st_mode)) a |= kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= kAttrHidden;
    if (isLink) a |= kAttrReparsePoint;
    if (a == 0) a = kAttrNormal;
    return a;
}

// Where a write to `path` must really go: the target of a symbolic link, so that replacing a
// linked file replaces the file and keeps the link.
std::string writeTarget(const std::string& path) {
    // When realpath fails, for example on a dangling link, the link path itself is returned;
    // non-links and failed lstat calls also return the path unchanged.
    struct ::stat ls {};
    if (::lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
        char buf[PATH_MAX];
        if (::realpath(path.c_str(), buf)) return buf;
    }
    return path;
}

} // namespace

int lastError() { return tlsError; }

// Every failure still fills *out: an empty path or missing object leaves Kind::None, and a
// dangling link leaves Kind::None with isLink already set.
bool stat(const std::string& path, Status* out) {
    Status s;
    if (path.empty()) {
        if (out) *out = s;
        errno = ENOENT;
        return fail();
    }
    struct ::stat ls {};
    if (::lstat(path.c_str(), &ls) != 0) {
        if (out) *out = s;
        return fail();
    }
    s.isLink = S_ISLNK(ls.st_mode);
    struct ::stat st = ls;
    if (s.isLink && ::stat(path.c_str(), &st) != 0) {
        if (out) *out = s;  // dangling link
        return fail();
    }
    s.kind = kindOf(st.st_mode);
    s.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    s.accessTime = st.st_atime;
    s.modificationTime = st.st_mtime;
    s.changeTime = st.st_ctime;
    // The change time is the fallback; statx (flags 0, so links are followed) replaces it only
    // when its mask confirms a birth time.
    s.creationTime = st.st_ctime;
    struct ::statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        s.creationTime = sx.stx_btime.tv_sec;
    s.mode = st.st_mode;
    if (out) *out = s;
    return true;
}

bool access(const std::string& path, int mode) {
    if (path.empty()) return false;
    // F_OK is always included, so mode 0 tests existence alone. ::access checks against the
    // process's real user and group IDs.
    int m = F_OK;
    if (mode & kAccessRead) m |= R_OK;
    if (mode & kAccessWrite) m |= W_OK;
    if (::access(path.c_str(), m) != 0) return fail();
    return true;
}

uint32_t attributes(const std::string& path) {
    if (path.empty()) return kInvalidAttributes;
    struct ::stat ls {};
    if (::lstat(path.c_str(), &ls) != 0) {
        fail();
        return kInvalidAttributes;
    }
    bool isLink = S_ISLNK(ls.st_mode);
    struct ::stat st = ls;
    if (isLink && ::stat(path.c_str(), &st) != 0) {
        fail();
        return kInvalidAttributes;
    }
    // The hidden bit is read from the last component of the path as given, not from the name of a
    // link's target.
    return attributesFrom(st, baseName(path), isLink);
}

// Example: for a file whose attributes are 0x20, asking for 0x21 makes it read-only, while 0x22
// fails with EPERM because the hidden bit differs. System, archive and directory bits in attrs are
// ignored.
bool setAttributes(const std::string& path, uint32_t attrs) {
    uint32_t now = attributes(path);
    if (now == kInvalidAttributes) return false;
    // The hidden bit belongs to the name; asking for a change of it cannot be honoured.
    if ((attrs & kAttrHidden) != (now & kAttrHidden)) {
        errno = EPERM;
        return fail();
    }
    return setWritable(path, !(attrs & kAttrReadOnly));
}

bool setWritable(const std::string& path, bool writable) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail();
    // Masking to 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits before chmod.
    mode_t mode = st.st_mode & 07777;
    // Making writable adds only owner write; making read-only clears all three write bits.
    // Example: 0664 becomes 0444, then writable again gives 0644.
    mode = writable ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    if (::chmod(path.c_str(), mode) != 0) return fail();
    return true;
}

bool setTimes(const std::string& path, int64_t accessTime, int64_t modificationTime) {
    timespec ts[2];
    ts[0].tv_sec = accessTime < 0 ? 0 : accessTime;
    // UTIME_OMIT in tv_nsec makes utimensat leave that time alone and ignore tv_sec; flags 0
    // follows links.
    ts[0].tv_nsec = accessTime < 0 ? UTIME_OMIT : 0;
    ts[1].tv_sec = modificationTime < 0 ? 0 : modificationTime;
    ts[1].tv_nsec = modificationTime < 0 ? UTIME_OMIT : 0;
    if (::utimensat(AT_FDCWD, path.c_str(), ts, 0) != 0) return fail();
    return true;
}

uint32_t clusterSize(const std::string& path) {
    struct ::statvfs v {};
    if (::statvfs(path.c_str(), &v) != 0) {
        fail();
        return 0;
    }
    return static_cast<uint32_t>(v.f_bsize);
}

std::string fileSystemName(const std::string& path) {
    struct ::statfs f {};
    if (::statfs(path.c_str(), &f) != 0) {
        fail();
        return std::string();
    }
    // Only the listed type values get a name; every other type yields an empty string, as a statfs
    // failure does, and only lastError tells the two apart.
    switch (static_cast<unsigned long>(f.f_type)) {
    case 0x4d44: return "VFAT";        // msdos / vfat
    case 0x5346544e: return "NTFS";    // ntfs
    case 0x7366746e: return "NTFS";    // ntfs3
    case 0xf995e849: return "HPFS";
    default: return std::string();
    }
}

std::string readLink(const std::string& path) {
    char buf[PATH_MAX + 1];
    // readlink does not NUL-terminate, so the string is built from the byte count n. A result of 0
    // bytes is also treated as failure.
    ssize_t n = ::readlink(path.c_str(), buf, PATH_MAX);
    if (n <= 0) {
        fail();
        return std::string();
    }
    return std::string(buf, static_cast<size_t>(n));
}

bool makeLink(const std::string& target, const std::string& linkPath) {
    if (::symlink(target.c_str(), linkPath.c_str()) != 0) return fail();
    return true;
}

// The vector is cleared first, so every failure leaves it empty.
bool listDirectory(const std::string& path, std::vector<DirEntry>* out) {
    out->clear();
    if (path.empty()) return false;
    DIR* d = ::opendir(path.c_str());
    if (!d) return fail();
    // Appending a slash only when missing makes "dir" and "dir/" both yield "dir/name".
    std::string base = path.back() == '/' ? path : path + "/";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.name = name;
        std::string full = base + name;
        struct ::stat ls {};
        // An entry that disappears between readdir and lstat is skipped.
        if (::lstat(full.c_str(), &ls) != 0) continue;  // gone meanwhile
        entry.isLink = S_ISLNK(ls.st_mode);
        struct ::stat st = ls;
        if (entry.isLink && ::stat(full.c_str(), &st) != 0) {
            entry.kind = Kind::Other;  // dangling: listed, never followed
            // A dangling link has no target mode for attributesFrom, so its bits are built by
            // hand; "." and ".." were already skipped, so any leading dot means hidden.
            entry.attributes = kAttrReparsePoint | (name[0] == '.' ? kAttrHidden : 0);
            out->push_back(entry);
            continue;
        }
        entry.kind = kindOf(st.st_mode);
        entry.attributes = attributesFrom(st, name, entry.isLink);
        entry.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
        out->push_back(entry);
    }
    ::closedir(d);
    // std::string ordering compares bytes, so "B" sorts before "a".
    std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

bool makeDirectory(const std::string& path) {
    // The 0777 mode is further reduced by the process umask.
    if (path.empty() || ::mkdir(path.c_str(), 0777) != 0) return fail();
    return true;
}

bool removeDirectory(const std::string& path) {
    if (path.empty() || ::rmdir(path.c_str()) != 0) return fail();
    return true;
}

bool removeFile(const std::string& path) {
    if (path.empty() || ::unlink(path.c_str()) != 0) return fail();
    return true;
}

bool rename(const std::string& from, const std::string& to, bool replace) {
    if (from.empty() || to.empty()) {
        errno = ENOENT;
        return fail();
    }
    if (replace) {
        // rename(2) replaces an existing target atomically.
        if (::rename(from.c_str(), to.c_str()) != 0) return fail();
        return true;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS mean the kernel or file system lacks RENAME_NOREPLACE; any other error,
    // EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS) return fail();
    // File systems without the no-replace rename. For anything but a folder, link() fails
    // with EEXIST when the target appears, so link then unlink never replaces an entry.
    struct ::stat st {};
    if (::lstat(from.c_str(), &st) != 0) return fail();
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return fail();
        // If the source name cannot be removed, the new link is dropped so only the original name
        // remains, and the unlink error is restored before fail() records it.
        if (::unlink(from.c_str()) != 0) {
            int err = errno;
            ::unlink(to.c_str());
            errno = err;
            return fail();
        }
        return true;
    }
    // Folders cannot be hard-linked: check, then rename. A folder's rename only replaces
    // an empty folder, so nothing with contents can be lost in the gap.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return fail();
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return fail();
    return true;
}

bool createNewFile(const std::string& path) {
    if (path.empty()) return false;
    // O_CREAT | O_EXCL tests for existence and creates in one step, and also fails on a symbolic
    // link at the path, even a dangling one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return fail();
    ::close(fd);
    return true;
}

FileHandle open(const std::string& path, uint32_t mode) {
    if (path.empty()) {
        errno = ENOENT;
        fail();
        return kNoFile;
    }
    // O_NONBLOCK keeps open from waiting on a FIFO without a writer; O_NOCTTY stops a terminal
    // from becoming the controlling terminal.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    flags |= (mode & kOpenReadWrite) ? O_RDWR : O_RDONLY;
    if (mode & kOpenCreate) flags |= O_CREAT;
    if (mode & kOpenExclusive) flags |= O_EXCL;
    // Truncation waits until the object is known to be a regular file.
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        fail();
        return kNoFile;
    }
    struct ::stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A folder is refused with EISDIR; FIFOs, devices and sockets with EINVAL.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        fail();
        ::close(fd);
        return kNoFile;
    }
    int fl = ::fcntl(fd, F_GETFL);
    // After the regular-file check the descriptor goes back to blocking mode for later reads and
    // writes.
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if ((mode & kOpenTruncate) && ::ftruncate(fd, 0) != 0) {
        fail();
        ::close(fd);
        return kNoFile;
    }
    // & binds tighter than &&, so this means (mode & kOpenRead) && !(mode & kOpenReadWrite): a
    // read-only open gets a sequential-access hint whose result is ignored.
    if (mode & kOpenRead && !(mode & kOpenReadWrite)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int64_t read(FileHandle h, void* dst, uint64_t n) {
    if (h < 0) {
        errno = EBADF;
        fail();
        return -1;
    }
    for (;;) {
        // A single read that may return fewer than n bytes; only EINTR is retried.
        ssize_t r = ::read(h, dst, n);
        if (r >= 0) return r;
        if (errno != EINTR) {
            fail();
            return -1;
        }
    }
}

bool write(FileHandle h, const void* src, uint64_t n) {
    if (h < 0) {
        errno = EBADF;
        return fail();
    }
    const auto* p = static_cast<const uint8_t*>(src);
    while (n > 0) {
        // Short writes advance the pointer: with n = 10 and a first write of 6, the loop retries
        // with the remaining 4 bytes.
        ssize_t w = ::write(h, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return fail();
        }
        // A zero-byte write with bytes still pending becomes EIO, so the loop cannot spin forever.
        if (w == 0) {
            errno = EIO;
            return fail();
        }
        p += w;
        n -= static_cast<uint64_t>(w);
    }
    return true;
}

int64_t seek(FileHandle h, int64_t offset, int whence) {
    // Any whence other than 1 or 2 means the start, e.g. 5 seeks from SEEK_SET.
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(h, offset, w);
    if (r < 0) {
        fail();
        return -1;
    }
    return r;
}

bool flush(FileHandle h) {
    if (::fsync(h) != 0) return fail();
    return true;
}

bool truncate(FileHandle h, int64_t length) {
    if (::ftruncate(h, length) != 0) return fail();
    return true;
}

int64_t size(FileHandle h) {
    struct ::stat st {};
    if (::fstat(h, &st) != 0) {
        fail();
        return -1;
    }
    return st.st_size;
}

// A negative handle returns false without recording an error.
bool close(FileHandle h) {
    if (h < 0) return false;
    if (::close(h) != 0) return fail();
    return true;
}

FileHandle createTempBeside(const std::string& path, std::string* outName) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string folder = folderOf(path);
    const std::string base = baseName(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        // The name is "<folder>/.<base>.<12 hex digits>.tmp", a dot-name next to the target; e.g.
        // "/d/f.txt" gives something like "/d/.f.txt.00ab12cd34ef.tmp". The mask keeps 48 random
        // bits, exactly 12 hex digits.
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFULL));
        std::string name = folder + "/." + base + suffix;
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (outName) *outName = name;
            return fd;
        }
        // Only a name collision leads to another attempt, up to 100; any other open error ends the
        // loop at once.
        if (errno != EEXIST) break;
    }
    fail();
    return kNoFile;
}

bool flushDirectoryOf(const std::string& path) {
    // Fsyncing the folder makes changes to its entries, such as a rename or a new file, durable.
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail();
    bool ok = ::fsync(fd) == 0;
    if (!ok) fail();
    ::close(fd);
    return ok;
}

namespace {

// The end of a write through a temporary file beside the target, once the temporary has been
// renamed over it (ok) or the write failed: a failure removes the temporary and keeps the
// error of the failure; a success makes the new directory entry durable.
bool finishReplacement(bool ok, const std::string& temp, const std::string& target) {
    if (!ok) {
        int saved = tlsError;
        ::unlink(temp.c_str());
        tlsError = saved;
        return false;
    }
    // A failed folder flush does not change the result; it only records its errno.
    flushDirectoryOf(target);
    return true;
}

} // namespace

bool writeFileAtomic(const std::string& path, const void* data, uint64_t n) {
    if (path.empty()) return false;
    const std::string target = writeTarget(path);
    struct ::stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;
    // A folder, FIFO or other non-regular target is refused. A missing target is allowed and is
    // created with 0666 less the umask.
    if (existed && !S_ISREG(old.st_mode)) {
        errno = EISDIR;
        return fail();
    }
    std::string temp;
    // The temporary file sits in the target's folder so the final rename stays on one file system,
    // where it is atomic.
    int fd = createTempBeside(target, &temp);
    if (fd < 0) return false;
    // Short-circuiting skips the flush when the write already failed.
    bool ok = write(fd, data, n) && flush(fd);
    // The new file keeps the permission bits of the one it replaces.
    if (ok && existed) ::fchmod(fd, old.st_mode & 07777);
    // A failing close also fails the whole write, since some file systems report write errors only
    // at close.
    if (::close(fd) != 0) ok = fail();
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = fail();
    return finishReplacement(ok, temp, target);
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite) {
    if (from.empty() || to.empty()) return false;
    // Opening through open() refuses a source that is not a regular file.
    int in = open(from, kOpenRead);
    if (in < 0) return false;
    struct ::stat src {};
    ::fstat(in, &src);
    const std::string target = writeTarget(to);
    struct ::stat existing {};
    // An existing target is refused when overwrite is false, or when it is not a regular file even
    // with overwrite.
    if (::lstat(target.c_str(), &existing) == 0 && (!overwrite || !S_ISREG(existing.st_mode))) {
        ::close(in);
        errno = EEXIST;
        return fail();
    }
    std::string temp;
    int out = createTempBeside(target, &temp);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    // Bytes are copied in 64 KiB chunks until read returns 0.
    std::vector<uint8_t> buf(1 << 16);
    for (;;) {
        int64_t r = read(in, buf.data(), buf.size());
        if (r < 0) {
            ok = false;
            break;
        }
        if (r == 0) break;
        if (!write(out, buf.data(), static_cast<uint64_t>(r))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok) ok = flush(out);
    if (ok) ::fchmod(out, src.st_mode & 07777);
    if (::close(out) != 0) ok = fail();
    // With overwrite false the rename is the no-replace kind, so a target created after the check
    // above still is not replaced and the copy fails with EEXIST.
    if (ok) ok = overwrite ? rename(temp, target, true) : rename(temp, target, false);
    return finishReplacement(ok, temp, target);
}

} // namespace plat::fs
