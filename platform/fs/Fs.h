#pragma once
// Files and folders: status, access tests, attributes, listings, file handles and the few
// whole-file operations the path object needs. Paths are UTF-8 POSIX paths.
//
// Nothing here ever blocks on a FIFO or a device: files are opened with O_NONBLOCK and refused
// unless they turn out to be regular files, and status queries never open anything.
//
// Attributes follow the platform bits the class library tests: directory 0x10, read-only 0x1
// (the owner may not write), hidden 0x2 (the name starts with "."), archive 0x20 for regular
// files, and "normal" 0x80 for anything else that is neither (FIFOs, sockets, devices), so that
// a query never answers 0 for an existing object.
#include <cstdint>
#include <string>
#include <vector>

namespace plat::fs {

constexpr uint32_t kAttrReadOnly = 0x1;
constexpr uint32_t kAttrHidden = 0x2;
constexpr uint32_t kAttrSystem = 0x4;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;
constexpr uint32_t kAttrReparsePoint = 0x400;  // a symbolic link
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// Access-test modes as the C library counts them.
constexpr int kAccessExists = 0;
constexpr int kAccessWrite = 2;
constexpr int kAccessRead = 4;
constexpr int kAccessReadWrite = 6;

enum class Kind { None, File, Directory, Other };

struct Status {
    Kind kind = Kind::None;
    bool isLink = false;  // the path itself is a symbolic link (its target is described)
    int64_t size = 0;
    int64_t accessTime = 0;        // seconds since 1970
    int64_t modificationTime = 0;
    int64_t changeTime = 0;        // last status change
    int64_t creationTime = 0;      // birth time where the file system keeps one, else changeTime
    uint32_t mode = 0;
};

// Follows links; a dangling link reads as Kind::None with isLink set.
[[nodiscard]] bool stat(const std::string& path, Status* out);
// The access test: 0 exists, 2 write, 4 read, 6 both.
bool access(const std::string& path, int mode);
uint32_t attributes(const std::string& path);
// Only the read-only bit can change here; hidden, system and archive are properties of the
// name and the kind. True when the object ends with the requested read-only state.
[[nodiscard]] bool setAttributes(const std::string& path, uint32_t attributes);
[[nodiscard]] bool setWritable(const std::string& path, bool writable);
// Times in seconds since 1970; a negative value leaves that time unchanged.
[[nodiscard]] bool setTimes(const std::string& path, int64_t accessTime, int64_t modificationTime);
// The block size of the file system that holds the path (0 when unknown).
uint32_t clusterSize(const std::string& path);
// The kind of file system that holds the path in the names the class library compares
// ("FAT", "VFAT", "NTFS", ...); empty for the others (ext4, btrfs, tmpfs, ...).
std::string fileSystemName(const std::string& path);
// The text of a symbolic link, or empty.
std::string readLink(const std::string& path);
[[nodiscard]] bool makeLink(const std::string& target, const std::string& linkPath);

struct DirEntry {
    std::string name;
    Kind kind = Kind::None;  // of the link's target for links
    bool isLink = false;
    uint32_t attributes = 0;
    int64_t size = 0;
};

// The entries of a folder ("." and ".." left out), sorted by name (byte order) so listings are
// stable. False when the folder cannot be read.
[[nodiscard]] bool listDirectory(const std::string& path, std::vector<DirEntry>* out);

[[nodiscard]] bool makeDirectory(const std::string& path);
[[nodiscard]] bool removeDirectory(const std::string& path);
[[nodiscard]] bool removeFile(const std::string& path);
// Renames; with `replace` false an existing target makes it fail (atomically).
[[nodiscard]] bool rename(const std::string& from, const std::string& to, bool replace);
// Copies a regular file's bytes and permission bits, through a temporary file in the target's
// folder that is flushed and renamed over the target.
[[nodiscard]] bool copyFile(const std::string& from, const std::string& to, bool overwrite);
// Creates an empty file; fails when something exists at the path.
[[nodiscard]] bool createNewFile(const std::string& path);

// --- File handles -------------------------------------------------------------------------
using FileHandle = int;  // a descriptor; kNoFile when closed
constexpr FileHandle kNoFile = -1;

enum OpenMode : uint32_t {
    kOpenRead = 1,        // existing regular file, read only
    kOpenReadWrite = 2,   // read and write
    kOpenCreate = 4,      // create when missing
    kOpenTruncate = 8,    // cut to 0 bytes
    kOpenExclusive = 16,  // fail when it exists
};

// Opens a regular file without ever blocking; anything else is refused.
[[nodiscard]] FileHandle open(const std::string& path, uint32_t mode);
// Bytes read, 0 at the end, -1 on error.
int64_t read(FileHandle h, void* dst, uint64_t n);
// Writes all n bytes (retrying short writes); false when not every byte was written.
[[nodiscard]] bool write(FileHandle h, const void* src, uint64_t n);
// whence: 0 start, 1 current, 2 end. The new position or -1.
int64_t seek(FileHandle h, int64_t offset, int whence);
[[nodiscard]] bool flush(FileHandle h);
[[nodiscard]] bool truncate(FileHandle h, int64_t length);
int64_t size(FileHandle h);
bool close(FileHandle h);

// Replaces the file at `path` with `n` bytes: written to a temporary file in the same folder,
// flushed, and renamed over the target, so a crash leaves either the old or the new file.
[[nodiscard]] bool writeFileAtomic(const std::string& path, const void* data, uint64_t n);
// A fresh temporary file beside `path` (same folder), opened for writing; its name in *outName.
[[nodiscard]] FileHandle createTempBeside(const std::string& path, std::string* outName);
// Flushes a file's folder so a rename in it survives a crash.
bool flushDirectoryOf(const std::string& path);

// errno of the calling thread's last failure here.
int lastError();

} // namespace plat::fs
