/*
 * Carries out PathWin's disk-changing and whole-file work through the plat::fs layer: cached
 * status, sizes and times, setting times and writability, creating, renaming, copying, moving and
 * removing entries, and opening streams or reading and writing whole files. Status and attributes
 * are cached in the object behind the statusRead and attributesRead flags, and allocated caches
 * the rounded size with -1 meaning unknown. Operations that change this entry clear those caches
 * so that the next query reads the disk again. Two local recursive helpers remove and copy trees
 * on native paths and treat links as plain entries. Renaming, copying, moving and removal refuse
 * any path that isProtected reports.
 */
#include "system/file/win/PathWin.h"

#include "system/file/win/FileInputStream.h"
#include "system/file/win/FileOutputStream.h"
#include "system/file/win/PathNative.h"

#include "core/col/_array/ArrayU08.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace s::file::win {

using namespace detail;
namespace pfs = plat::fs;

namespace {

// Removes a file or a folder with everything below it; links are removed, never followed.
bool removeTree(const std::string& path) {
    pfs::Status st;
    // A failed stat that still reports a link is a dangling link, which counts as present and is
    // removed.
    bool isLinkOrThere = pfs::stat(path, &st) || st.isLink;
    // Nothing there counts as success only when the stat failed because the entry is absent.
    if (!isLinkOrThere) return errno == ENOENT;
    if (st.isLink || st.kind != pfs::Kind::Directory) {
        return pfs::removeFile(path) || pfs::lastError() == ENOENT;
    }
    // An empty folder goes at once; only a folder that refuses is listed and emptied.
    if (pfs::removeDirectory(path)) return true;
    std::vector<pfs::DirEntry> entries;
    if (!pfs::listDirectory(path, &entries)) return false;
    bool ok = true;
    for (const pfs::DirEntry& e : entries)
        ok = removeTree(joinNative(path, e.name)) && ok;
    // The folder is removed after its contents even when some entries failed, and the result
    // reports both.
    return pfs::removeDirectory(path) && ok;
}

// Copies a folder with everything below it; links are copied as links.
bool copyTree(const std::string& from, const std::string& to, bool overwrite) {
    pfs::Status dst;
    // A missing destination folder is made, an existing folder is merged into, and any other
    // existing entry ends the copy.
    if (!pfs::stat(to, &dst)) {
        if (!pfs::makeDirectory(to)) return false;
    } else if (dst.kind != pfs::Kind::Directory) {
        return false;
    }
    std::vector<pfs::DirEntry> entries;
    if (!pfs::listDirectory(from, &entries)) return false;
    bool ok = true;
    for (const pfs::DirEntry& e : entries) {
        const std::string src = joinNative(from, e.name), dstPath = joinNative(to, e.name);
        if (e.isLink) {
            pfs::Status there;
            // A dangling link at the destination counts as present, just as in removeTree.
            bool present = pfs::stat(dstPath, &there) || there.isLink;
            if (present && !overwrite) {
                ok = false;
                continue;
            }
            if (present) (void)pfs::removeFile(dstPath); // if it stays, makeLink fails below
            ok = pfs::makeLink(pfs::readLink(src), dstPath) && ok;
        } else if (e.kind == pfs::Kind::Directory) {
            ok = copyTree(src, dstPath, overwrite) && ok;
        } else if (e.kind == pfs::Kind::File) {
            ok = pfs::copyFile(src, dstPath, overwrite) && ok;
        } // FIFOs, sockets and devices are not copied
    }
    return ok;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Sizes and times

void PathWin::readStatus(bool refresh) {
    // The cached status is kept until a caller asks for a refresh.
    if (statusRead && !refresh) return;
    // Reset first, so that an invalid path or a failed stat leaves the default status with kind
    // None.
    status = pfs::Status();
    if (valid) (void)pfs::stat(nativePath(), &status); // unreadable: the default status, absent
    statusRead = true;
}

// Without ofDirectory, or for a non-folder, this is the entry's own size. Otherwise it sums the
// sizes of the files directly inside, or of the whole tree when recursive is set; countFiles false
// adds no sizes but still counts folders. Example: a folder holding a 10-byte file and a subfolder
// with a 5-byte file gives 15 when recursive, with outFiles raised by 2 and outFolders by 1.
int64_t PathWin::size(bool ofDirectory, bool recursive, uint32_t* outFiles, uint32_t* outFolders,
                      bool countFiles) {
    if (!valid) return 0;
    readStatus(false);
    if (!ofDirectory || status.kind != pfs::Kind::Directory)
        return status.kind == pfs::Kind::None ? 0 : status.size;
    std::vector<pfs::DirEntry> entries;
    if (!pfs::listDirectory(nativePath(), &entries)) return 0;
    int64_t total = 0;
    for (const pfs::DirEntry& e : entries) {
        // Links are not counted: what they point at is counted where it lives, once.
        if (e.isLink) continue;
        if (e.kind == pfs::Kind::Directory) {
            if (!recursive) continue;
            // Subfolders are counted only on a recursive pass.
            if (outFolders) ++*outFolders;
            base::Held<PathWin> sub(childOf(fullPath, e.name));
            // The subfolder's own call is always recursive, and it adds to the same counters.
            if (sub) total += sub->size(true, true, outFiles, outFolders, countFiles);
        } else if (e.kind == pfs::Kind::File && countFiles) {
            total += e.size;
            if (outFiles) ++*outFiles;
        }
    }
    return total;
}

int64_t PathWin::allocatedSize() {
    // A cached result of zero or more is returned; -1 marks it as unknown.
    if (allocated >= 0) return allocated;
    int64_t n = size();
    // Empty or absent entries cache 0 and occupy no clusters.
    if (n <= 0) return allocated = 0;
    int64_t cluster = valid ? pfs::clusterSize(nativePath()) : 0;
    // A cluster size below 512, or none for an invalid path, is raised to 512.
    if (cluster < 512) cluster = 512;
    // Rounds up to whole clusters, for example 5000 bytes with 4096-byte clusters gives 8192.
    allocated = (n + cluster - 1) / cluster * cluster;
    return allocated;
}

int64_t PathWin::creationTime(bool refresh) {
    readStatus(refresh);
    return status.creationTime;
}
int64_t PathWin::accessTime(bool refresh) {
    readStatus(refresh);
    return status.accessTime;
}
int64_t PathWin::modificationTime(bool refresh) {
    readStatus(refresh);
    return status.modificationTime;
}

// The first argument, the creation time, is ignored. The attribute flags decide whether this entry
// is changed: hidden outranks system, system outranks read-only, and a plain entry uses normal.
// For example, an entry that is both hidden and read-only is changed only when hidden is true.
bool PathWin::setTimes(int64_t, int64_t modification, int64_t access, bool normal, bool readOnly, bool hidden,
                       bool system, bool recursive) {
    if (!exists()) return false;
    bool ok = true;
    uint32_t a = getAttributes();
    bool wanted = (a & pfs::kAttrHidden)     ? hidden
                  : (a & pfs::kAttrSystem)   ? system
                  : (a & pfs::kAttrReadOnly) ? readOnly
                                             : normal;
    if (wanted) ok = pfs::setTimes(nativePath(), access, modification);
    if (recursive && isDirectory()) {
        // The list is already recursive and includes hidden entries, so each child is called with
        // recursive false.
        base::Held<ArrayP> list(children(true, true));
        for (uint32_t i = 0; list && i < list->count(); ++i) {
            auto* p = static_cast<PathWin*>(static_cast<base::IObject*>(list->get(i)));
            ok = p->setTimes(-1, modification, access, normal, readOnly, hidden, system, false) && ok;
        }
    }
    // Only the status is reread afterwards; the cached attributes stay valid.
    statusRead = false;
    return ok;
}

bool PathWin::setWritable(bool on) {
    if (!valid || !pfs::setWritable(nativePath(), on)) return false;
    // Writability is an attribute, so only the attribute cache becomes stale.
    attributesRead = false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Changing the disk

bool PathWin::isProtected() const {
    // The root, the folders right below it, and the names "." and ".." are never changed.
    if (!valid || fullPath.length() == 0) return true;
    // The root "/" itself.
    if (fullPath.length() == 1 && fullPath.charAt(0) == u'/') return true;
    uint32_t slash = 0;
    // A last slash at index 0, as in "/usr", means a folder directly below the root.
    if (fullPath.charAt(0) == u'/' && fullPath.lastIndexOfChar(u'/', &slash) && slash == 0) return true;
    const bool dotName = (title.length() == 1 && title.charAt(0) == u'.') ||
                         (title.length() == 2 && title.charAt(0) == u'.' && title.charAt(1) == u'.');
    return dotName && extension.length() == 0;
}

bool PathWin::renameTo(const char16_t* newPath) {
    if (isProtected() || !newPath) return false;
    base::Held<PathWin> to(win::newPath(newPath));
    // The target must be valid, not protected and absent, and the rename never replaces an entry.
    bool ok = to && !to->isProtected() && !to->exists() && pfs::rename(nativePath(), to->nativePath(), false);
    if (ok) pfs::flushDirectoryOf(to->nativePath());
    // The caches are cleared even when the rename failed.
    attributesRead = statusRead = false;
    return ok;
}

namespace {

char16_t randomUnit() {
    static const char units[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread has its own generator, seeded once, so no lock is needed.
    static thread_local std::mt19937 rng{std::random_device{}()};
    return static_cast<char16_t>(
        units[std::uniform_int_distribution<int>(0, static_cast<int>(sizeof units) - 2)(rng)]);
}

// Renames without ever replacing an entry: the platform's rename in its no-replace form.
// A second failure other than "name taken" ends the attempt.
enum class Outcome { Done, Taken, Failed };

Outcome renameOnce(const std::string& from, const std::string& to, bool* retried) {
    if (pfs::rename(from, to, false)) return Outcome::Done;
    if (pfs::lastError() == EEXIST) return Outcome::Taken;
    // The flag is shared by every attempt in one round, so each round sleeps and retries at most
    // once.
    if (*retried) return Outcome::Failed;
    *retried = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (pfs::rename(from, to, false)) return Outcome::Done;
    return pfs::lastError() == EEXIST ? Outcome::Taken : Outcome::Failed;
}

} // namespace

bool PathWin::randomRename(uint32_t times, StrBuffer* outPath, bool) {
    // Filled with the current path first, so an early failure leaves outPath naming the untouched
    // entry.
    if (outPath) outPath->assign(&fullPath);
    pfs::Status st;
    // A dangling link also counts as present and can be renamed.
    if (isProtected() || !(pfs::stat(nativePath(), &st) || st.isLink)) return false;
    // The pattern: the name, with "__" after a short one; every unit of the name that is not a
    // dot is drawn anew for each rename.
    Text pattern(getNameWithExtensionInto(nullptr));
    const uint32_t drawn = pattern->length();
    uint32_t randomUnits = 0;
    for (uint32_t i = 0; i < drawn; ++i)
        if (pattern->charAt(i) != u'.') ++randomUnits;
    // The two appended underscores lie past drawn, so they are kept as they are. For example, "ab"
    // becomes two random units followed by "__", and "a.txt" keeps its dot while the four other
    // units are drawn.
    if (drawn < 3) pattern->append(u"__");
    Text current(thread::take<StrBuffer>());
    Text next(thread::take<StrBuffer>());
    current->assign(&fullPath);
    bool ok = randomUnits > 0; // a name of dots alone has no random form
    bool moved = false;
    // Each round renames the result of the previous round; one failed round stops all later ones.
    for (uint32_t round = 0; ok && round < times; ++round) {
        const std::string from = nativeName(*current);
        bool retried = false;
        Outcome outcome = Outcome::Taken;
        // Up to 20 fresh names are tried while the drawn name is taken.
        for (int attempt = 0; attempt < 20 && outcome == Outcome::Taken; ++attempt) {
            next->assign(&directory);
            for (uint32_t i = 0; i < pattern->length(); ++i) {
                const char16_t c = pattern->charAt(i);
                next->appendChar(i < drawn && c != u'.' ? randomUnit() : c);
            }
            outcome = renameOnce(from, nativeName(*next), &retried);
        }
        ok = outcome == Outcome::Done;
        if (ok) {
            current->assign(next.get());
            moved = true;
        }
    }
    if (moved) pfs::flushDirectoryOf(nativeName(*current));
    if (outPath) outPath->assign(current.get());
    attributesRead = statusRead = false;
    allocated = -1;
    return ok;
}

// The argument is ignored. An existing entry counts as success only when it is a folder; any other
// failure makes the missing parents recursively and then tries once more.
bool PathWin::createDirectory(bool) {
    if (!valid) return false;
    const std::string path = nativePath();
    if (pfs::makeDirectory(path)) {
        attributesRead = statusRead = false;
        return true;
    }
    if (pfs::lastError() == EEXIST) return isDirectory();
    base::Held<PathWin> up(getFolderPath());
    if (!up) return false;
    bool parentOk = up->isDirectory() || up->createDirectory(false);
    bool ok = parentOk && pfs::makeDirectory(path);
    attributesRead = statusRead = false;
    return ok;
}

bool PathWin::createFile(bool) {
    if (!valid) return false;
    if (!pfs::createNewFile(nativePath())) {
        // Only a missing parent folder leads to a retry; an existing file or any other error
        // fails.
        if (pfs::lastError() != ENOENT || !createParent() || !pfs::createNewFile(nativePath())) return false;
    }
    attributesRead = statusRead = false;
    return true;
}

bool PathWin::createParent() {
    base::Held<PathWin> up(getFolderPath());
    // With no folder part, validity alone decides.
    if (!up) return valid; // a bare name lives in the current folder
    return up->isDirectory() || up->createDirectory(false);
}

bool PathWin::remove(bool, bool) {
    if (isProtected()) return false;
    bool ok = removeTree(nativePath());
    attributesRead = statusRead = false;
    return ok;
}

bool PathWin::copyTo(const char16_t* newPath, bool overwrite) {
    if (isProtected() || !newPath || !exists()) return false;
    base::Held<PathWin> to(win::newPath(newPath));
    if (!to || to->isProtected()) return false;
    bool ok = false;
    if (isDirectory()) {
        // For a folder, the target's parent is made first, and copyTree merges into the target or
        // creates it.
        ok = to->createParent() && copyTree(nativePath(), to->nativePath(), overwrite);
    } else {
        ok = pfs::copyFile(nativePath(), to->nativePath(), overwrite);
        // A missing parent folder is made and the copy is tried once more.
        if (!ok && pfs::lastError() == ENOENT && to->createParent())
            ok = pfs::copyFile(nativePath(), to->nativePath(), overwrite);
    }
    return ok;
}

bool PathWin::moveTo(const char16_t* newPath, bool overwrite, bool) {
    if (isProtected() || !newPath || !exists()) return false;
    base::Held<PathWin> to(win::newPath(newPath));
    if (!to || to->isProtected()) return false;
    // Same-device moves are one rename, and overwrite decides whether an existing target is
    // replaced.
    bool ok = pfs::rename(nativePath(), to->nativePath(), overwrite);
    if (!ok && pfs::lastError() == EXDEV) {
        // Across file systems: copy, then remove the original only when the copy is whole.
        ok = copyTo(newPath, overwrite) && removeTree(nativePath());
    }
    if (ok) pfs::flushDirectoryOf(to->nativePath());
    attributesRead = statusRead = false;
    return ok;
}
// ---------------------------------------------------------------------------------------
// Streams and whole files

FileInputStream* PathWin::openInput() {
    if (!valid) return nullptr;
    base::Held<FileInputStream> in(thread::take<FileInputStream>());
    // On a failed open, the holder releases the stream; detach hands ownership to the caller.
    if (in && !in->open(nativePath())) return nullptr;
    return in.detach();
}

FileOutputStream* PathWin::openOutput(bool append) {
    // Parent folders are created before opening, so writing to a new subfolder works.
    if (!valid || !createParent()) return nullptr;
    base::Held<FileOutputStream> out(thread::take<FileOutputStream>());
    if (out && !out->open(nativePath(), append)) return nullptr;
    attributesRead = statusRead = false;
    return out.detach();
}

PathWin::ArrayU08* PathWin::readAll(ArrayU08* bytes) {
    base::Held<FileInputStream> in(openInput());
    if (!in) return nullptr;
    // The size comes from the open file, and reading goes on to the true end, so a file that
    // changes meanwhile is still read whole.
    int64_t expected = in->size();
    // A negative size or one above 0x7FFFFFFF is refused, which keeps the count within uint32_t.
    if (expected < 0 || expected > 0x7FFFFFFF) return nullptr;
    if (!bytes) bytes = thread::take<ArrayU08>();
    if (!bytes) return nullptr;
    // A caller-supplied array loses its old contents.
    bytes->clear();
    bytes->setCount(static_cast<uint32_t>(expected));
    uint32_t have = 0;
    for (;;) {
        // When the buffer is full it grows by 64 KiB, so a file that grew since the size was taken
        // is still read; the loop ends only when read reports false.
        if (have == bytes->count()) bytes->setCount(have + 65536);
        uint32_t got = 0;
        if (!in->read(bytes->data() + have, bytes->count() - have, &got)) break;
        have += got;
    }
    // Trims the spare space, for example a 100-byte file ends with count 100.
    bytes->setCount(have);
    return bytes;
}

bool PathWin::writeAll(const ArrayU08* bytes, bool append) {
    // A null array writes an empty file, or appends nothing.
    return writeAll(bytes ? bytes->data() : nullptr, bytes ? bytes->count() : 0, append);
}

bool PathWin::writeAll(const void* data, uint32_t size, bool append) {
    if (!valid || !createParent()) return false;
    attributesRead = statusRead = false;
    allocated = -1;
    // A whole rewrite goes through writeFileAtomic; only appending uses a stream.
    if (!append) return pfs::writeFileAtomic(nativePath(), data, size);
    base::Held<FileOutputStream> out(openOutput(true));
    if (!out) return false;
    uint32_t written = 0;
    // An empty append skips write but still opens the file, creating it.
    bool ok = size == 0 || out->write(data, size, &written);
    // finish is always called, even after a failed write, and both results must hold.
    return out->finish() && ok;
}

bool PathWin::writeText(const char16_t* text, bool append) {
    std::string utf8 = utf8Text(text);
    return writeAll(utf8.data(), static_cast<uint32_t>(utf8.size()), append);
}

} // namespace s::file::win
