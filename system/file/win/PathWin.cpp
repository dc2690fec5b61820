#include "system/file/win/PathWin.h"

#include "core/col/_array/ArrayU08.h"
#include "core/str/strarray/StrArray.h"
#include "system/file/win/FileInputStream.h"
#include "system/file/win/FileOutputStream.h"
#include "system/file/win/PathArray.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace s::file::win {

using str::strbuffer::StrBuffer;
namespace pfs = plat::fs;

namespace {

std::string toUtf8(const char16_t* text, uint32_t n) {
    StrBuffer* tmp = thread::take<StrBuffer>();
    tmp->appendChars(text, static_cast<int32_t>(n));
    col::_array::ArrayU08* bytes = tmp->toUtf8Raw();
    std::string out;
    if (bytes) {
        out.assign(reinterpret_cast<const char*>(bytes->data()), bytes->count());
        bytes->release();
    }
    tmp->release();
    return out;
}

std::string toUtf8(const StrBuffer& s) { return toUtf8(s.cStr(), s.length()); }

std::string toUtf8(const char16_t* s) {
    uint32_t n = 0;
    if (s)
        while (s[n]) ++n;
    return toUtf8(s ? s : u"", n);
}

uint32_t textLength(const char16_t* s) {
    uint32_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

StrBuffer* target(StrBuffer* out) {
    if (!out) out = thread::take<StrBuffer>();
    return out;
}

bool asciiEqualNoCase(const char16_t* a, uint32_t an, const char16_t* b) {
    uint32_t bn = textLength(b);
    if (an != bn) return false;
    for (uint32_t i = 0; i < an; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string joinNative(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Removes a file or a folder with everything below it; links are removed, never followed.
bool removeTree(const std::string& path) {
    pfs::Status st;
    bool isLinkOrThere = pfs::stat(path, &st) || st.isLink;
    if (!isLinkOrThere) return errno == ENOENT;
    if (st.isLink || st.kind != pfs::Kind::Directory) {
        return pfs::removeFile(path) || pfs::lastError() == ENOENT;
    }
    if (pfs::removeDirectory(path)) return true;
    std::vector<pfs::DirEntry> entries;
    if (!pfs::listDirectory(path, &entries)) return false;
    bool ok = true;
    for (const pfs::DirEntry& e : entries) ok = removeTree(joinNative(path, e.name)) && ok;
    return pfs::removeDirectory(path) && ok;
}

// Copies a folder with everything below it; links are copied as links.
bool copyTree(const std::string& from, const std::string& to, bool overwrite) {
    pfs::Status dst;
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
            bool present = pfs::stat(dstPath, &there) || there.isLink;
            if (present && !overwrite) {
                ok = false;
                continue;
            }
            if (present) pfs::removeFile(dstPath);
            ok = pfs::makeLink(pfs::readLink(src), dstPath) && ok;
        } else if (e.kind == pfs::Kind::Directory) {
            ok = copyTree(src, dstPath, overwrite) && ok;
        } else if (e.kind == pfs::Kind::File) {
            ok = pfs::copyFile(src, dstPath, overwrite) && ok;
        }  // FIFOs, sockets and devices are not copied
    }
    return ok;
}

// A process-wide lock for splitting paths, as the original layer had; the split itself
// touches only the object's own buffers, so nothing else needs it.
} // namespace

// ---------------------------------------------------------------------------------------
// Creation and comparison

PathWin* newPath(const char16_t* text) {
    PathWin* p = thread::take<PathWin>();
    if (p) p->setPath(text);
    return p;
}

PathWin* newPath(const str::IStr* text) {
    PathWin* p = thread::take<PathWin>();
    if (p) p->setPath(text);
    return p;
}

PathWin* newPath(const char16_t* folder, const char16_t* name) {
    StrBuffer* joined = str::strbuffer::newStr(folder ? folder : u"");
    if (joined->length() > 0 && joined->charAt(joined->length() - 1) != u'/') joined->appendChar(u'/');
    joined->append(name ? name : u"");
    PathWin* p = newPath(joined);
    joined->release();
    return p;
}

PathWin::PathWin() { reset(); }

int32_t PathWin::compare(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::compare(other, comparator);
    auto* p = dynamic_cast<const PathWin*>(other);
    if (!p) return IComparable::compare(other, comparator);
    return fullPath.compare(&p->fullPath);
}

int32_t PathWin::compareNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::compareNoCase(other, comparator);
    auto* p = dynamic_cast<const PathWin*>(other);
    if (!p) return IComparable::compareNoCase(other, comparator);
    return fullPath.compareNoCase(&p->fullPath);
}

bool PathWin::equals(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::equals(other, comparator);
    auto* p = dynamic_cast<const PathWin*>(other);
    return p && fullPath.equals(&p->fullPath);
}

bool PathWin::equalsNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::equalsNoCase(other, comparator);
    auto* p = dynamic_cast<const PathWin*>(other);
    return p && fullPath.equalsNoCase(&p->fullPath);
}

uint32_t PathWin::hash() const { return fullPath.hash(); }
uint32_t PathWin::hashNoCase() const { return fullPath.hashNoCase(); }

void PathWin::dump(StrBuffer* out) const {
    if (!out) return;
    out->append(u"path: ")->append(&fullPath)->append(u"\nfolder: ")->append(&directory);
    out->append(u"\ntitle: ")->append(&title)->append(u"\nextension: ")->append(&extension);
    out->append(u"\nvalid: ")->append(valid ? u"yes" : u"no")->appendChar(u'\n');
}

void PathWin::reset() {
    scratch.clear();
    givenText.clear();
    drive.clear();
    root.clear();
    directory.clear();
    longPath.clear();
    status = pfs::Status();
    statusRead = false;
    allocated = -1;
    valid = false;
    streamSize = -1;
    attributesRead = false;
    attributes = 0;
    fileSystem = -1;
    extension.clear();
    fullPath.clear();
    title.clear();
}

bool PathWin::setPath(const str::IStr* text) { return setPath(text ? text->cStr() : u""); }

bool PathWin::setPath(const char16_t* text) {
    reset();
    givenText.assign(text ? text : u"");
    if (givenText.length() == 0) return false;
    valid = true;
    fullPath.assign(&givenText);
    // Trailing separators go; the root itself stays "/".
    while (fullPath.length() > 1 && fullPath.charAt(fullPath.length() - 1) == u'/')
        fullPath.setLength(fullPath.length() - 1);
    uint32_t slash = 0;
    const bool hasSlash = fullPath.lastIndexOfChar(u'/', &slash);
    const uint32_t nameStart = hasSlash ? slash + 1 : 0;
    directory.clear();
    if (hasSlash) directory.appendChars(fullPath.cStr(), static_cast<int32_t>(nameStart));
    const char16_t* name = fullPath.cStr() + nameStart;
    const uint32_t nameLen = fullPath.length() - nameStart;
    // The extension starts at the last dot of the name, unless that dot opens the name
    // (".profile" is a title) or the name is "." or "..".
    uint32_t dot = nameLen;
    for (uint32_t i = nameLen; i > 1; --i)
        if (name[i - 1] == u'.') {
            dot = i - 1;
            break;
        }
    if (nameLen == 2 && name[0] == u'.' && name[1] == u'.') dot = nameLen;
    title.clear();
    title.appendChars(name, static_cast<int32_t>(dot));
    extension.clear();
    extension.appendChars(name + dot, static_cast<int32_t>(nameLen - dot));
    return true;
}

std::string PathWin::nativePath() const { return toUtf8(fullPath); }

// ---------------------------------------------------------------------------------------
// Questions

bool PathWin::isAbsolute() const { return valid && fullPath.charAt(0) == u'/'; }

bool PathWin::exists() { return valid && pfs::access(nativePath(), pfs::kAccessExists); }

bool PathWin::isNtfs() {
    if (fileSystem < 0) {
        std::string name = valid ? pfs::fileSystemName(nativePath()) : std::string();
        fileSystem = name == "FAT" ? 1 : name == "FAT32" ? 2 : name == "VFAT" ? 3 : name == "NTFS" ? 4 : name == "HPFS" ? 5 : 0;
    }
    return fileSystem == 4;
}

bool PathWin::isFat() {
    isNtfs();
    return fileSystem >= 1 && fileSystem <= 3;
}

uint32_t PathWin::getAttributes() {
    if (!attributesRead) {
        attributes = valid ? pfs::attributes(nativePath()) : pfs::kInvalidAttributes;
        attributesRead = true;
    }
    return attributes;
}

bool PathWin::addAttributes(uint32_t bits) {
    uint32_t now = getAttributes();
    if (now == pfs::kInvalidAttributes) return false;
    if ((now & bits) == bits) return true;
    return setAttributes(now | bits);
}

bool PathWin::setAttributes(uint32_t bits) {
    if (!valid || !pfs::setAttributes(nativePath(), bits)) return false;
    attributesRead = false;
    getAttributes();
    return true;
}

bool PathWin::isReadable() { return valid && pfs::access(nativePath(), pfs::kAccessRead); }
bool PathWin::isWritable() { return valid && pfs::access(nativePath(), pfs::kAccessWrite); }
bool PathWin::isReadWritable() { return valid && pfs::access(nativePath(), pfs::kAccessReadWrite); }

bool PathWin::isDirectory() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && (a & pfs::kAttrDirectory);
}

bool PathWin::isFile() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && !(a & pfs::kAttrDirectory);
}

bool PathWin::isEmptyDirectory() { return isDirectory() && !hasChildren(true); }

bool PathWin::isHidden() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && (a & pfs::kAttrHidden);
}
bool PathWin::isSystem() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && (a & pfs::kAttrSystem);
}
bool PathWin::isArchive() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && (a & pfs::kAttrArchive);
}
bool PathWin::isExe() { return isFile() && extensionEquals(u".exe"); }
bool PathWin::isLnk() { return isFile() && extensionEquals(u".lnk"); }
bool PathWin::isUrl() { return isFile() && extensionEquals(u".url"); }

bool PathWin::sameRoot(const char16_t* text) const { return isAbsolute() && text && text[0] == u'/'; }

bool PathWin::extensionEquals(const char16_t* text) const {
    return asciiEqualNoCase(extension.cStr(), extension.length(), text ? text : u"");
}

const char16_t* PathWin::getRoot() {
    root.assign(isAbsolute() ? u"/" : u"");
    return root.cStr();
}

// ---------------------------------------------------------------------------------------
// Relative and absolute forms

StrBuffer* PathWin::relativePath(const char16_t* targetText, bool asFolder, StrBuffer* out) {
    out = target(out);
    if (!out) return nullptr;
    out->assign(targetText ? targetText : u"");
    if (!targetText || !sameRoot(targetText)) return out;
    StrBuffer* base = thread::take<StrBuffer>();
    if (asFolder || isDirectory()) {
        base->assign(&fullPath);
        if (base->charAt(base->length() - 1) != u'/') base->appendChar(u'/');
    } else {
        getFolderInto(base);
    }
    // The common beginning, cut back to whole names.
    const char16_t* b = base->cStr();
    const uint32_t tn = textLength(targetText);
    uint32_t d = 0;
    while (d < base->length() && d < tn && b[d] == targetText[d]) ++d;
    if (!(d == base->length() && (d == tn || targetText[d - 1] == u'/'))) {
        while (d > 0 && b[d - 1] != u'/') --d;
    }
    uint32_t ups = 0;
    for (uint32_t i = d; i < base->length(); ++i)
        if (b[i] == u'/') ++ups;
    out->clear();
    for (uint32_t i = 0; i < ups; ++i) out->append(u"../");
    out->append(targetText + d);
    base->release();
    return out;
}

StrBuffer* PathWin::absolutePath(const char16_t* relative, bool asFolder, StrBuffer* out) {
    out = target(out);
    if (!out) return nullptr;
    if (!relative || relative[0] == u'/') {
        out->assign(relative ? relative : u"");
        return out;
    }
    if (asFolder || isDirectory()) {
        out->assign(&fullPath);
        if (out->length() == 0 || out->charAt(out->length() - 1) != u'/') out->appendChar(u'/');
    } else {
        getFolderInto(out);
    }
    const char16_t* rest = relative;
    for (;;) {
        if (rest[0] == u'.' && rest[1] == u'/') {
            rest += 2;
            continue;
        }
        if (rest[0] == u'.' && rest[1] == u'.' && (rest[2] == u'/' || rest[2] == 0)) {
            rest += rest[2] ? 3 : 2;
            // Drop the last name of the base (keep the root).
            uint32_t n = out->length();
            if (n > 1) {
                uint32_t cut = n - 1;
                while (cut > 0 && out->charAt(cut - 1) != u'/') --cut;
                out->setLength(cut);
            }
            continue;
        }
        break;
    }
    out->append(rest);
    return out;
}

// ---------------------------------------------------------------------------------------
// Sizes and times

void PathWin::readStatus(bool refresh) {
    if (statusRead && !refresh) return;
    status = pfs::Status();
    if (valid) pfs::stat(nativePath(), &status);
    statusRead = true;
}

int64_t PathWin::size(bool ofDirectory, bool recursive, uint32_t* outFiles, uint32_t* outFolders, bool countFiles) {
    if (!valid) return 0;
    readStatus(false);
    if (!ofDirectory || status.kind != pfs::Kind::Directory) return status.kind == pfs::Kind::None ? 0 : status.size;
    std::vector<pfs::DirEntry> entries;
    if (!pfs::listDirectory(nativePath(), &entries)) return 0;
    int64_t total = 0;
    for (const pfs::DirEntry& e : entries) {
        if (e.kind == pfs::Kind::Directory) {
            if (e.isLink || !recursive) continue;  // links to folders are not followed
            if (outFolders) ++*outFolders;
            StrBuffer* name = thread::take<StrBuffer>();
            name->fromUtf8(e.name.c_str());
            PathWin* sub = newPath(fullPath.cStr(), name->cStr());
            name->release();
            if (!sub) continue;
            total += sub->size(true, true, outFiles, outFolders, countFiles);
            sub->release();
        } else if (e.kind == pfs::Kind::File && countFiles) {
            total += e.size;
            if (outFiles) ++*outFiles;
        }
    }
    return total;
}

int64_t PathWin::allocatedSize() {
    if (allocated >= 0) return allocated;
    int64_t n = size();
    if (n <= 0) return allocated = 0;
    int64_t cluster = valid ? pfs::clusterSize(nativePath()) : 0;
    if (cluster < 512) cluster = 512;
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

bool PathWin::setTimes(int64_t, int64_t modification, int64_t access, bool normal, bool readOnly, bool hidden,
                       bool system, bool recursive) {
    if (!exists()) return false;
    bool ok = true;
    uint32_t a = getAttributes();
    bool wanted = (a & pfs::kAttrHidden) ? hidden : (a & pfs::kAttrSystem) ? system : (a & pfs::kAttrReadOnly) ? readOnly : normal;
    if (wanted) ok = pfs::setTimes(nativePath(), access, modification);
    if (recursive && isDirectory()) {
        ArrayP* list = children(true, true);
        for (uint32_t i = 0; list && i < list->count(); ++i) {
            auto* p = static_cast<PathWin*>(static_cast<base::IObject*>(list->get(i)));
            ok = p->setTimes(-1, modification, access, normal, readOnly, hidden, system, false) && ok;
        }
        if (list) list->release();
    }
    statusRead = false;
    return ok;
}

bool PathWin::setWritable(bool on) {
    if (!valid || !pfs::setWritable(nativePath(), on)) return false;
    attributesRead = false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Changing the disk

bool PathWin::isProtected() const {
    // The root, the folders right below it, and the names "." and ".." are never changed.
    if (!valid || fullPath.length() == 0) return true;
    if (fullPath.length() == 1 && fullPath.charAt(0) == u'/') return true;
    uint32_t slash = 0;
    if (fullPath.charAt(0) == u'/' && fullPath.lastIndexOfChar(u'/', &slash) && slash == 0) return true;
    const bool dotName = (title.length() == 1 && title.charAt(0) == u'.') ||
                         (title.length() == 2 && title.charAt(0) == u'.' && title.charAt(1) == u'.');
    return dotName && extension.length() == 0;
}

bool PathWin::renameTo(const char16_t* newPath) {
    if (isProtected() || !newPath) return false;
    PathWin* to = win::newPath(newPath);
    bool ok = to && !to->isProtected() && !to->exists() && pfs::rename(nativePath(), to->nativePath(), false);
    if (ok) pfs::flushDirectoryOf(to->nativePath());
    if (to) to->release();
    attributesRead = statusRead = false;
    return ok;
}

namespace {

char16_t randomUnit() {
    static const char units[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 rng{std::random_device{}()};
    return static_cast<char16_t>(units[std::uniform_int_distribution<int>(0, static_cast<int>(sizeof units) - 2)(rng)]);
}

// Renames without ever replacing an entry: the platform's rename in its no-replace form.
// A second failure other than "name taken" ends the attempt.
enum class Outcome { Done, Taken, Failed };

Outcome renameOnce(const std::string& from, const std::string& to, bool* retried) {
    if (pfs::rename(from, to, false)) return Outcome::Done;
    if (pfs::lastError() == EEXIST) return Outcome::Taken;
    if (*retried) return Outcome::Failed;
    *retried = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (pfs::rename(from, to, false)) return Outcome::Done;
    return pfs::lastError() == EEXIST ? Outcome::Taken : Outcome::Failed;
}

} // namespace

bool PathWin::randomRename(uint32_t times, StrBuffer* outPath, bool) {
    if (outPath) outPath->assign(&fullPath);
    pfs::Status st;
    if (isProtected() || !(pfs::stat(nativePath(), &st) || st.isLink)) return false;
    // The pattern: the name, with "__" after a short one; every unit of the name that is not a
    // dot is drawn anew for each rename.
    StrBuffer* pattern = getNameWithExtensionInto(nullptr);
    const uint32_t drawn = pattern->length();
    uint32_t randomUnits = 0;
    for (uint32_t i = 0; i < drawn; ++i)
        if (pattern->charAt(i) != u'.') ++randomUnits;
    if (drawn < 3) pattern->append(u"__");
    StrBuffer* current = thread::take<StrBuffer>();
    StrBuffer* next = thread::take<StrBuffer>();
    current->assign(&fullPath);
    bool ok = randomUnits > 0;  // a name of dots alone has no random form
    bool moved = false;
    for (uint32_t round = 0; ok && round < times; ++round) {
        const std::string from = toUtf8(*current);
        bool retried = false;
        Outcome outcome = Outcome::Taken;
        for (int attempt = 0; attempt < 20 && outcome == Outcome::Taken; ++attempt) {
            next->assign(&directory);
            for (uint32_t i = 0; i < pattern->length(); ++i) {
                const char16_t c = pattern->charAt(i);
                next->appendChar(i < drawn && c != u'.' ? randomUnit() : c);
            }
            outcome = renameOnce(from, toUtf8(*next), &retried);
        }
        ok = outcome == Outcome::Done;
        if (ok) {
            current->assign(next);
            moved = true;
        }
    }
    if (moved) pfs::flushDirectoryOf(toUtf8(*current));
    if (outPath) outPath->assign(current);
    attributesRead = statusRead = false;
    allocated = -1;
    pattern->release();
    current->release();
    next->release();
    return ok;
}

namespace {

// The user's trash folder, or empty when there is no home to hold one. A relative
// $XDG_DATA_HOME is not valid and is ignored.
std::string trashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return joinNative(data, "Trash");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return joinNative(home, ".local/share/Trash");
    return std::string();
}

// A folder only its owner may enter, when this call creates it.
bool privateFolder(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::create_directory(path, ec)) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     ec);
        return true;
    }
    return !ec && std::filesystem::is_directory(path, ec);
}

// The path as the trash record holds it: every byte other than letters, digits, "-._~" and
// "/" becomes %XX.
std::string escapedPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string localDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    char text[32] = "";
    if (localtime_r(&now, &parts)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

} // namespace

bool PathWin::recycle(bool, bool) {
    if (isProtected()) return false;
    const std::string from = nativePath();
    pfs::Status st;
    if (!(pfs::stat(from, &st) || st.isLink)) return false;
    const std::string trash = trashFolder();
    if (trash.empty()) return false;
    std::error_code ec;
    const std::string original = std::filesystem::absolute(from, ec).string();
    if (ec || original.empty()) return false;
    // Nothing inside the trash goes into it again.
    if (original == trash || original.compare(0, trash.size() + 1, trash + "/") == 0) return false;
    const std::string folder = trash.substr(0, trash.rfind('/'));
    std::filesystem::create_directories(folder, ec);
    const std::string files = joinNative(trash, "files"), infos = joinNative(trash, "info");
    if (!privateFolder(trash) || !privateFolder(files) || !privateFolder(infos)) return false;

    const std::string record = "[Trash Info]\nPath=" + escapedPath(original) + "\nDeletionDate=" + localDateTime() + "\n";
    const std::string titleText = toUtf8(title), extensionText = toUtf8(extension);
    for (uint32_t n = 0; n < 10000; ++n) {
        // The record's name is taken first (created exclusively), which reserves the name in
        // files/ too; a leftover entry there without a record makes it try the next name.
        const std::string name =
            n == 0 ? titleText + extensionText : titleText + " (" + std::to_string(n) + ")" + extensionText;
        const std::string info = joinNative(infos, name + ".trashinfo");
        pfs::FileHandle h = pfs::open(info, pfs::kOpenReadWrite | pfs::kOpenCreate | pfs::kOpenExclusive);
        if (h == pfs::kNoFile) {
            if (pfs::lastError() == EEXIST) continue;
            return false;
        }
        const bool written = pfs::write(h, record.data(), record.size()) && pfs::flush(h);
        const bool closed = pfs::close(h);
        if (!written || !closed) {
            pfs::removeFile(info);
            return false;
        }
        const std::string to = joinNative(files, name);
        if (pfs::rename(from, to, false)) {
            pfs::flushDirectoryOf(to);
            attributesRead = statusRead = false;
            allocated = -1;
            return true;
        }
        // Another file system (nothing is copied), or any other failure: the record goes.
        const int error = pfs::lastError();
        pfs::removeFile(info);
        if (error != EEXIST) return false;
    }
    return false;
}

bool PathWin::createDirectory(bool) {
    if (!valid) return false;
    const std::string path = nativePath();
    if (pfs::makeDirectory(path)) {
        attributesRead = statusRead = false;
        return true;
    }
    if (pfs::lastError() == EEXIST) return isDirectory();
    PathWin* up = getFolderPath();
    if (!up) return false;
    bool parentOk = up->isDirectory() || up->createDirectory(false);
    up->release();
    bool ok = parentOk && pfs::makeDirectory(path);
    attributesRead = statusRead = false;
    return ok;
}

bool PathWin::createFile(bool) {
    if (!valid) return false;
    if (!pfs::createNewFile(nativePath())) {
        if (pfs::lastError() != ENOENT || !createParent() || !pfs::createNewFile(nativePath())) return false;
    }
    attributesRead = statusRead = false;
    return true;
}

bool PathWin::createParent() {
    PathWin* up = getFolderPath();
    if (!up) return valid;  // a bare name lives in the current folder
    bool ok = up->isDirectory() || up->createDirectory(false);
    up->release();
    return ok;
}

bool PathWin::remove(bool, bool) {
    if (isProtected()) return false;
    bool ok = removeTree(nativePath());
    attributesRead = statusRead = false;
    return ok;
}

bool PathWin::copyTo(const char16_t* newPath, bool overwrite) {
    if (isProtected() || !newPath || !exists()) return false;
    PathWin* to = win::newPath(newPath);
    if (!to || to->isProtected()) {
        if (to) to->release();
        return false;
    }
    bool ok = false;
    if (isDirectory()) {
        ok = to->createParent() && copyTree(nativePath(), to->nativePath(), overwrite);
    } else {
        ok = pfs::copyFile(nativePath(), to->nativePath(), overwrite);
        if (!ok && pfs::lastError() == ENOENT && to->createParent())
            ok = pfs::copyFile(nativePath(), to->nativePath(), overwrite);
    }
    to->release();
    return ok;
}

bool PathWin::moveTo(const char16_t* newPath, bool overwrite, bool) {
    if (isProtected() || !newPath || !exists()) return false;
    PathWin* to = win::newPath(newPath);
    if (!to || to->isProtected()) {
        if (to) to->release();
        return false;
    }
    bool ok = pfs::rename(nativePath(), to->nativePath(), overwrite);
    if (!ok && pfs::lastError() == EXDEV) {
        // Across file systems: copy, then remove the original only when the copy is whole.
        ok = copyTo(newPath, overwrite) && removeTree(nativePath());
    }
    if (ok) pfs::flushDirectoryOf(to->nativePath());
    to->release();
    attributesRead = statusRead = false;
    return ok;
}

bool PathWin::createInternetShortcut(const char16_t* url, bool overwrite) {
    if (!valid || !url) return false;
    if (!overwrite && exists()) return false;
    std::string text = "[InternetShortcut]\r\nURL=" + toUtf8(url) + "\r\n";
    return writeAll(text.data(), static_cast<uint32_t>(text.size()), false);
}

StrBuffer* PathWin::getUrlTargetInto(StrBuffer* out) {
    out = target(out);
    if (!out) return nullptr;
    out->clear();
    if (!isUrl()) return out;
    ArrayU08* bytes = readAll();
    if (!bytes) return out;
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->count());
    bytes->release();
    size_t pos = 0;
    bool inSection = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] == '[') {
            std::string section = line;
            for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            inSection = section == "[internetshortcut]";
            continue;
        }
        if (inSection && line.size() > 4 && std::tolower(static_cast<unsigned char>(line[0])) == 'u' &&
            std::tolower(static_cast<unsigned char>(line[1])) == 'r' &&
            std::tolower(static_cast<unsigned char>(line[2])) == 'l' && line[3] == '=') {
            out->fromUtf8(line.c_str() + 4);
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Parts and related paths

StrBuffer* PathWin::getFullPathInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&fullPath);
    return out;
}

PathWin* PathWin::getFolderPath() {
    if (!valid || directory.length() == 0) return nullptr;
    if (fullPath.length() == 1 && fullPath.charAt(0) == u'/') return nullptr;  // the root has none
    StrBuffer* folder = getFolderNoSlashInto(nullptr);
    PathWin* p = newPath(folder);
    folder->release();
    return p;
}

StrBuffer* PathWin::getFolderInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&directory);
    return out;
}

const char16_t* PathWin::getFolder() { return getFolderInto(&scratch)->cStr(); }

StrBuffer* PathWin::getFolderNoSlashInto(StrBuffer* out) const {
    out = target(out);
    if (!out) return nullptr;
    out->assign(&directory);
    if (out->length() > 1) out->setLength(out->length() - 1);  // "/" itself stays
    return out;
}

const char16_t* PathWin::getFolderNoSlash() { return getFolderNoSlashInto(&scratch)->cStr(); }

StrBuffer* PathWin::getNameWithExtensionInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&title)->append(&extension);
    return out;
}

const char16_t* PathWin::getNameWithExtension() { return getNameWithExtensionInto(&scratch)->cStr(); }

StrBuffer* PathWin::getTitleInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&title);
    return out;
}

StrBuffer* PathWin::getExtensionInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&extension);
    return out;
}

StrBuffer* PathWin::getExtensionNoDotInto(StrBuffer* out) const {
    out = target(out);
    if (!out) return nullptr;
    out->clear();
    if (extension.length() > 1) out->appendChars(extension.cStr() + 1, static_cast<int32_t>(extension.length() - 1));
    return out;
}

const char16_t* PathWin::getExtensionNoDot() { return getExtensionNoDotInto(&scratch)->cStr(); }

StrBuffer* PathWin::getSizeTextInto(StrBuffer* out) {
    out = target(out);
    if (!out) return nullptr;
    out->clear();
    if (!exists() || isDirectory()) return out;
    const int64_t n = size();
    char text[64];
    if (n < 1024) {
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(n));
    } else {
        static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
        double v = static_cast<double>(n) / 1024.0;
        int u = 0;
        while (v >= 1000.0 && u < 4) {
            v /= 1024.0;
            ++u;
        }
        // Three significant digits, cut rather than rounded up, as file listings show them.
        const int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
        const double scale = decimals == 2 ? 100.0 : decimals == 1 ? 10.0 : 1.0;
        v = static_cast<double>(static_cast<int64_t>(v * scale)) / scale;
        std::snprintf(text, sizeof text, "%.*f %s", decimals, v, units[u]);
    }
    out->appendAscii(text);
    return out;
}

const char16_t* PathWin::getSizeText() { return getSizeTextInto(&scratch)->cStr(); }

PathWin* PathWin::child(const char16_t* name) const {
    if (!name) return thread::take<PathWin>();
    return newPath(fullPath.cStr(), name);
}

PathWin* PathWin::sibling(const char16_t* text) const {
    StrBuffer* s = getFolderInto(nullptr);
    s->append(&title)->append(text ? text : u"");
    PathWin* p = newPath(s);
    s->release();
    return p;
}

PathWin* PathWin::withSuffix(const char16_t* text) {
    StrBuffer* s = getFolderInto(nullptr);
    s->append(&title)->append(text ? text : u"")->append(&extension);
    if (isDirectory()) {
        // A folder: the suffix follows the whole name.
        getFolderInto(s)->append(&title)->append(&extension)->append(text ? text : u"");
    }
    PathWin* p = newPath(s);
    s->release();
    return p;
}

PathWin* PathWin::numbered(bool plain) {
    if (!exists()) return newPath(&fullPath);
    const bool folder = isDirectory();
    for (uint32_t i = 1; i < 100000; ++i) {
        StrBuffer* s = getFolderInto(nullptr);
        if (folder) s->append(&title)->append(&extension);
        else s->append(&title);
        if (plain) s->append(i);
        else s->append(u" (")->append(i)->appendChar(u')');
        if (!folder) s->append(&extension);
        PathWin* p = newPath(s);
        s->release();
        pfs::Status st;
        // A dangling link occupies its name too.
        if (p && !pfs::stat(p->nativePath(), &st) && !st.isLink) return p;
        if (p) p->release();
    }
    return nullptr;
}

PathWin* PathWin::uniqueName() { return numbered(false); }
PathWin* PathWin::uniqueNameNumbered() { return numbered(true); }

PathWin* PathWin::siblingFile(bool forward, const StrArray* extensions, bool all, bool wrap) {
    PathWin* folder = getFolderPath();
    if (!folder) return nullptr;
    StrArray* names = folder->childFileNames(false, all);
    folder->release();
    std::vector<StrBuffer*> candidates;
    StrBuffer* mine = getNameWithExtensionInto(nullptr);
    int32_t at = -1;
    for (uint32_t i = 0; names && i < names->count(); ++i) {
        StrBuffer* name = names->at(i);
        if (name->equals(mine)) {
            at = static_cast<int32_t>(candidates.size());
            candidates.push_back(name);
            continue;
        }
        bool match = !extensions || extensions->count() == 0;
        for (uint32_t e = 0; !match && e < extensions->count(); ++e) {
            const StrBuffer* ext = extensions->at(e);
            match = name->length() > ext->length() && name->endsWithNoCase(ext->cStr(), static_cast<int32_t>(ext->length()));
        }
        if (match) candidates.push_back(name);
    }
    PathWin* result = nullptr;
    const int32_t n = static_cast<int32_t>(candidates.size());
    if (at >= 0 && n > 1) {
        int32_t next = at + (forward ? 1 : -1);
        if (next >= n) next = wrap ? 0 : -1;
        if (next < 0 && !forward) next = wrap ? n - 1 : -1;
        if (next >= 0 && next != at) {
            StrBuffer* folderText = getFolderInto(nullptr);
            folderText->append(candidates[static_cast<uint32_t>(next)]);
            result = newPath(folderText);
            folderText->release();
        }
    }
    mine->release();
    if (names) names->release();
    return result;
}

// ---------------------------------------------------------------------------------------
// Listings

void PathWin::listInto(Pick pick, bool recursive, bool all, ArrayP* out) {
    std::vector<pfs::DirEntry> entries;
    if (!valid || !pfs::listDirectory(nativePath(), &entries)) return;
    for (const pfs::DirEntry& e : entries) {
        if (!all && (e.attributes & pfs::kAttrHidden)) continue;
        const bool isFolder = e.kind == pfs::Kind::Directory;
        StrBuffer* name = thread::take<StrBuffer>();
        name->fromUtf8(e.name.c_str());
        PathWin* p = newPath(fullPath.cStr(), name->cStr());
        name->release();
        if (!p) continue;
        const bool wanted = pick == Pick::All || (pick == Pick::Folders) == isFolder;
        // Folders reached through links are listed but not entered.
        if (recursive && isFolder && !e.isLink) p->listInto(pick, true, all, out);
        if (wanted) out->add(static_cast<base::IObject*>(p));
        else p->release();
    }
}

bool PathWin::hasChildren(bool all) {
    std::vector<pfs::DirEntry> entries;
    if (!valid || !pfs::listDirectory(nativePath(), &entries)) return false;
    for (const pfs::DirEntry& e : entries)
        if (all || !(e.attributes & pfs::kAttrHidden)) return true;
    return false;
}

PathWin::StrArray* PathWin::namesOf(Pick pick, bool fullPaths, bool all) {
    auto* out = thread::take<StrArray>();
    if (!out) return nullptr;
    std::vector<pfs::DirEntry> entries;
    if (!valid || !pfs::listDirectory(nativePath(), &entries)) return out;
    for (const pfs::DirEntry& e : entries) {
        if (!all && (e.attributes & pfs::kAttrHidden)) continue;
        const bool isFolder = e.kind == pfs::Kind::Directory;
        if (pick != Pick::All && (pick == Pick::Folders) != isFolder) continue;
        StrBuffer* name = thread::take<StrBuffer>();
        if (fullPaths) {
            name->assign(&fullPath);
            if (name->charAt(name->length() - 1) != u'/') name->appendChar(u'/');
        }
        name->fromUtf8(e.name.c_str(), true);
        out->add(name);
    }
    return out;
}

PathWin::StrArray* PathWin::childNames(bool fullPaths, bool all) { return namesOf(Pick::All, fullPaths, all); }
PathWin::StrArray* PathWin::childFolderNames(bool fullPaths, bool all) {
    return namesOf(Pick::Folders, fullPaths, all);
}
PathWin::StrArray* PathWin::childFileNames(bool fullPaths, bool all) { return namesOf(Pick::Files, fullPaths, all); }

namespace {
col::_array::ArrayP* ownedPathArray(col::_array::ArrayP* out) {
    if (!out) {
        out = thread::take<col::_array::ArrayP>();
        if (out) out->elementDisposer = &thread::poolOf<PathWin>();
    }
    return out;
}
} // namespace

PathWin::ArrayP* PathWin::children(bool recursive, bool all, ArrayP* out) {
    out = ownedPathArray(out);
    if (out) listInto(Pick::All, recursive, all, out);
    return out;
}
PathWin::ArrayP* PathWin::childFolders(bool recursive, bool all, ArrayP* out) {
    out = ownedPathArray(out);
    if (out) listInto(Pick::Folders, recursive, all, out);
    return out;
}
PathWin::ArrayP* PathWin::childFiles(bool recursive, bool all, ArrayP* out) {
    out = ownedPathArray(out);
    if (out) listInto(Pick::Files, recursive, all, out);
    return out;
}

PathArray* PathWin::childrenInto(bool recursive, bool all, PathArray* out) {
    if (!out) out = thread::take<PathArray>();
    if (out) listInto(Pick::All, recursive, all, &out->array);
    return out;
}
PathArray* PathWin::childFoldersInto(bool recursive, bool all, PathArray* out) {
    if (!out) out = thread::take<PathArray>();
    if (out) listInto(Pick::Folders, recursive, all, &out->array);
    return out;
}
PathArray* PathWin::childFilesInto(bool recursive, bool all, PathArray* out) {
    if (!out) out = thread::take<PathArray>();
    if (out) listInto(Pick::Files, recursive, all, &out->array);
    return out;
}

PathWin::ArrayP* PathWin::namedStreams(ArrayP* out) { return ownedPathArray(out); }

// ---------------------------------------------------------------------------------------
// Streams and whole files

FileInputStream* PathWin::openInput() {
    if (!valid) return nullptr;
    auto* in = thread::take<FileInputStream>();
    if (in && !in->open(nativePath())) {
        in->release();
        return nullptr;
    }
    return in;
}

FileOutputStream* PathWin::openOutput(bool append) {
    if (!valid || !createParent()) return nullptr;
    auto* out = thread::take<FileOutputStream>();
    if (out && !out->open(nativePath(), append)) {
        out->release();
        return nullptr;
    }
    attributesRead = statusRead = false;
    return out;
}

PathWin::ArrayU08* PathWin::readAll(ArrayU08* bytes) {
    FileInputStream* in = openInput();
    if (!in) return nullptr;
    // The size comes from the open file, and reading goes on to the true end, so a file that
    // changes meanwhile is still read whole.
    int64_t expected = in->size();
    if (expected < 0 || expected > 0x7FFFFFFF) {
        in->release();
        return nullptr;
    }
    const bool mine = bytes == nullptr;
    if (mine) bytes = thread::take<ArrayU08>();
    if (!bytes) {
        in->release();
        return nullptr;
    }
    bytes->clear();
    bytes->setCount(static_cast<uint32_t>(expected));
    uint32_t have = 0;
    for (;;) {
        if (have == bytes->count()) bytes->setCount(have + 65536);
        uint32_t got = 0;
        if (!in->read(bytes->data() + have, bytes->count() - have, &got)) break;
        have += got;
    }
    bytes->setCount(have);
    in->release();
    return bytes;
}

bool PathWin::writeAll(const ArrayU08* bytes, bool append) {
    return writeAll(bytes ? bytes->data() : nullptr, bytes ? bytes->count() : 0, append);
}

bool PathWin::writeAll(const void* data, uint32_t size, bool append) {
    if (!valid || !createParent()) return false;
    attributesRead = statusRead = false;
    allocated = -1;
    if (!append) return pfs::writeFileAtomic(nativePath(), data, size);
    FileOutputStream* out = openOutput(true);
    if (!out) return false;
    uint32_t written = 0;
    bool ok = size == 0 || out->write(data, size, &written);
    ok = out->finish() && ok;
    out->release();
    return ok;
}

bool PathWin::writeText(const char16_t* text, bool append) {
    std::string utf8 = toUtf8(text);
    return writeAll(utf8.data(), static_cast<uint32_t>(utf8.size()), append);
}

} // namespace s::file::win
