/*
 * Implements `PathWin` on POSIX-style text. `setPath` splits the text once into `directory` (with
 * its trailing slash), `title` and `extension`, and every getter and related-path builder works
 * from those parts. Questions about the object on disk go through `plat::fs` with `nativePath`.
 * Attributes and the file-system kind are read once and cached until `reset` or `setAttributes`.
 * The *Into methods fill the caller's buffer or a new pooled one, while the plain getters reuse
 * `scratch`, so their pointer lasts only until the next such call.
 */
#include "system/file/win/PathWin.h"

#include "core/str/strarray/StrArray.h"
#include "system/file/win/PathNative.h"

#include <cstring>

namespace s::file::win {

using namespace detail;
namespace pfs = plat::fs;

// ---------------------------------------------------------------------------------------
// Creation and comparison

PathWin* newPath(const char16_t* text) {
    PathWin* p = thread::take<PathWin>();
    // The pool can hand back null, in which case no text is set and null is returned.
    if (p) p->setPath(text);
    return p;
}

PathWin* newPath(const str::IStr* text) {
    PathWin* p = thread::take<PathWin>();
    if (p) p->setPath(text);
    return p;
}

PathWin* newPath(const char16_t* folder, const char16_t* name) {
    Text joined(str::strbuffer::newStr(folder ? folder : u""));
    // Example: "/a" and "b" give "/a/b", and "/a/" stays as it is; an empty folder gives just the
    // name.
    if (joined->length() > 0 && joined->charAt(joined->length() - 1) != u'/') joined->appendChar(u'/');
    joined->append(name ? name : u"");
    return newPath(joined.get());
}

PathWin::PathWin() {
    // Starting from `reset` marks every cached answer as not read yet.
    reset();
}

int32_t PathWin::compare(const base::IComparable* other, base::IComparator* comparator) const {
    // With a comparator, or with something that is not a `PathWin`, the base comparison decides.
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
    // Null or a non-`PathWin` is never equal.
    return p && fullPath.equals(&p->fullPath);
}

bool PathWin::equalsNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::equalsNoCase(other, comparator);
    auto* p = dynamic_cast<const PathWin*>(other);
    return p && fullPath.equalsNoCase(&p->fullPath);
}

uint32_t PathWin::hash() const {
    return fullPath.hash();
}
uint32_t PathWin::hashNoCase() const {
    return fullPath.hashNoCase();
}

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
    // -1 means the file-system kind has not been read yet; see `isNtfs`.
    fileSystem = -1;
    extension.clear();
    fullPath.clear();
    title.clear();
}

bool PathWin::setPath(const str::IStr* text) {
    return setPath(text ? text->cStr() : u"");
}

bool PathWin::setPath(const char16_t* text) {
    // Resetting first keeps cached disk answers for an earlier path from surviving.
    reset();
    givenText.assign(text ? text : u"");
    // Empty text leaves the object invalid, with every part empty.
    if (givenText.length() == 0) return false;
    valid = true;
    fullPath.assign(&givenText);
    // Trailing separators go; the root itself stays "/".
    while (fullPath.length() > 1 && fullPath.charAt(fullPath.length() - 1) == u'/')
        fullPath.setLength(fullPath.length() - 1);
    // Example: "/home/me/clip.mp4" gives `directory` "/home/me/", `title` "clip" and `extension`
    // ".mp4".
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
    // The loop stops at i == 2, so `name[0]` is never checked; ".profile" finds no dot and stays a
    // title.
    for (uint32_t i = nameLen; i > 1; --i)
        if (name[i - 1] == u'.') {
            dot = i - 1;
            break;
        }
    // ".." would find its dot at index 1, so the dot is moved back to the end and ".." becomes the
    // title.
    if (nameLen == 2 && name[0] == u'.' && name[1] == u'.') dot = nameLen;
    title.clear();
    title.appendChars(name, static_cast<int32_t>(dot));
    extension.clear();
    extension.appendChars(name + dot, static_cast<int32_t>(nameLen - dot));
    return true;
}

std::string PathWin::nativePath() const {
    return nativeName(fullPath);
}

// ---------------------------------------------------------------------------------------
// Questions

bool PathWin::isAbsolute() const {
    // A valid path is never empty, so `charAt(0)` always has a character to read.
    return valid && fullPath.charAt(0) == u'/';
}

bool PathWin::exists() {
    return valid && pfs::access(nativePath(), pfs::kAccessExists);
}

bool PathWin::isNtfs() {
    if (fileSystem < 0) {
        std::string name = valid ? pfs::fileSystemName(nativePath()) : std::string();
        // 1 to 3 are the FAT family, 4 is NTFS, 5 is HPFS, and 0 is any other name or an invalid
        // path. The result is stored, so the disk is asked once per object.
        fileSystem = name == "FAT"     ? 1
                     : name == "FAT32" ? 2
                     : name == "VFAT"  ? 3
                     : name == "NTFS"  ? 4
                     : name == "HPFS"  ? 5
                                       : 0;
    }
    return fileSystem == 4;
}

bool PathWin::isFat() {
    // Called only to fill the `fileSystem` cache.
    isNtfs();
    return fileSystem >= 1 && fileSystem <= 3;
}

uint32_t PathWin::getAttributes() {
    if (!attributesRead) {
        // An invalid path answers as an object that is not there.
        attributes = valid ? pfs::attributes(nativePath()) : pfs::kInvalidAttributes;
        attributesRead = true;
    }
    return attributes;
}

bool PathWin::addAttributes(uint32_t bits) {
    uint32_t now = getAttributes();
    if (now == pfs::kInvalidAttributes) return false;
    // When every requested bit is already set, nothing is written.
    if ((now & bits) == bits) return true;
    return setAttributes(now | bits);
}

bool PathWin::setAttributes(uint32_t bits) {
    if (!valid || !pfs::setAttributes(nativePath(), bits)) return false;
    // The bits are read back rather than assumed, so the cache holds what the system kept.
    attributesRead = false;
    getAttributes();
    return true;
}

bool PathWin::isReadable() {
    return valid && pfs::access(nativePath(), pfs::kAccessRead);
}
bool PathWin::isWritable() {
    return valid && pfs::access(nativePath(), pfs::kAccessWrite);
}
bool PathWin::isReadWritable() {
    return valid && pfs::access(nativePath(), pfs::kAccessReadWrite);
}

bool PathWin::isDirectory() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && (a & pfs::kAttrDirectory);
}

bool PathWin::isFile() {
    uint32_t a = getAttributes();
    return a != pfs::kInvalidAttributes && !(a & pfs::kAttrDirectory);
}

bool PathWin::isEmptyDirectory() {
    return isDirectory() && !hasChildren(true);
}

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
bool PathWin::isExe() {
    // `extensionEquals` ignores ASCII case, so ".EXE" matches too.
    return isFile() && extensionEquals(u".exe");
}
bool PathWin::isLnk() {
    return isFile() && extensionEquals(u".lnk");
}
bool PathWin::isUrl() {
    return isFile() && extensionEquals(u".url");
}

bool PathWin::sameRoot(const char16_t* text) const {
    // Without drives, any two absolute paths share the one root.
    return isAbsolute() && text && text[0] == u'/';
}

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
    // A null target, or one that is not absolute on both sides, comes back unchanged.
    if (!targetText || !sameRoot(targetText)) return out;
    Text base(thread::take<StrBuffer>());
    // Either way the base ends with "/", because `directory` keeps its trailing slash.
    if (asFolder || isDirectory()) {
        base->assign(&fullPath);
        if (base->charAt(base->length() - 1) != u'/') base->appendChar(u'/');
    } else {
        getFolderInto(base.get());
    }
    // The common beginning, cut back to whole names.
    const char16_t* b = base->cStr();
    const uint32_t tn = textLength(targetText);
    uint32_t d = 0;
    while (d < base->length() && d < tn && b[d] == targetText[d])
        ++d;
    // Example: base "/a/b/" and target "/a/c/d" differ at 3, which already follows a slash, so 3
    // stays, one slash ("b/") remains in the base, and the result is "../c/d". Base "/a/b/" and
    // target "/a/b/x" match the whole base after a slash, giving "x".
    if (!(d == base->length() && (d == tn || targetText[d - 1] == u'/'))) {
        while (d > 0 && b[d - 1] != u'/')
            --d;
    }
    uint32_t ups = 0;
    for (uint32_t i = d; i < base->length(); ++i)
        if (b[i] == u'/') ++ups;
    out->clear();
    for (uint32_t i = 0; i < ups; ++i)
        out->append(u"../");
    out->append(targetText + d);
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
        // A "./" step is skipped.
        if (rest[0] == u'.' && rest[1] == u'/') {
            rest += 2;
            continue;
        }
        if (rest[0] == u'.' && rest[1] == u'.' && (rest[2] == u'/' || rest[2] == 0)) {
            // Example: base "/a/b/" and "../c" cut the base back to "/a/", then append "c", giving
            // "/a/c".
            rest += rest[2] ? 3 : 2;
            // Drop the last name of the base (keep the root).
            uint32_t n = out->length();
            // The root "/" has length 1 and is never cut.
            if (n > 1) {
                uint32_t cut = n - 1;
                while (cut > 0 && out->charAt(cut - 1) != u'/')
                    --cut;
                out->setLength(cut);
            }
            continue;
        }
        break;
    }
    // Only leading "./" and "../" steps are resolved; anything after them is appended as written.
    out->append(rest);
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
    // The root has `directory` "/" but no folder above it.
    if (fullPath.length() == 1 && fullPath.charAt(0) == u'/') return nullptr; // the root has none
    Text folder(getFolderNoSlashInto(nullptr));
    return newPath(folder.get());
}

StrBuffer* PathWin::getFolderInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&directory);
    return out;
}

const char16_t* PathWin::getFolder() {
    // Points into `scratch`, which the next getter that uses `scratch` overwrites.
    return getFolderInto(&scratch)->cStr();
}

StrBuffer* PathWin::getFolderNoSlashInto(StrBuffer* out) const {
    out = target(out);
    if (!out) return nullptr;
    out->assign(&directory);
    // Example: "/a/b/" becomes "/a/b".
    if (out->length() > 1) out->setLength(out->length() - 1); // "/" itself stays
    return out;
}

const char16_t* PathWin::getFolderNoSlash() {
    return getFolderNoSlashInto(&scratch)->cStr();
}

StrBuffer* PathWin::getNameWithExtensionInto(StrBuffer* out) const {
    out = target(out);
    if (out) out->assign(&title)->append(&extension);
    return out;
}

const char16_t* PathWin::getNameWithExtension() {
    return getNameWithExtensionInto(&scratch)->cStr();
}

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
    // Example: ".mp4" gives "mp4", and a lone "." gives an empty text.
    if (extension.length() > 1)
        out->appendChars(extension.cStr() + 1, static_cast<int32_t>(extension.length() - 1));
    return out;
}

const char16_t* PathWin::getExtensionNoDot() {
    return getExtensionNoDotInto(&scratch)->cStr();
}

PathWin* PathWin::child(const char16_t* name) const {
    // A null name gives a blank path object from the pool.
    if (!name) return thread::take<PathWin>();
    return newPath(fullPath.cStr(), name);
}

PathWin* PathWin::sibling(const char16_t* text) const {
    Text s(getFolderInto(nullptr));
    // The extension is replaced: "/a/clip.mp4" with ".srt" gives "/a/clip.srt".
    s->append(&title)->append(text ? text : u"");
    return newPath(s.get());
}

PathWin* PathWin::withSuffix(const char16_t* text) {
    Text s(getFolderInto(nullptr));
    s->append(&title)->append(text ? text : u"")->append(&extension);
    // For a file, " copy" on "/a/clip.mp4" gives "/a/clip copy.mp4"; for a folder, the text is
    // rebuilt with the suffix after the whole name.
    if (isDirectory()) {
        // A folder: the suffix follows the whole name.
        getFolderInto(s.get())->append(&title)->append(&extension)->append(text ? text : u"");
    }
    return newPath(s.get());
}

PathWin* PathWin::numbered(bool plain) {
    // A path that does not exist needs no number and comes back as a copy.
    if (!exists()) return newPath(&fullPath);
    const bool folder = isDirectory();
    // Numbers 1 to 99999 are tried in order, and null comes back when none fits.
    for (uint32_t i = 1; i < 100000; ++i) {
        Text s(getFolderInto(nullptr));
        if (folder)
            s->append(&title)->append(&extension);
        else
            s->append(&title);
        // Example for the file "clip.mp4": "clip2.mp4" when `plain`, else "clip (2).mp4"; a folder
        // gets the number after its whole name.
        if (plain)
            s->append(i);
        else
            s->append(u" (")->append(i)->appendChar(u')');
        if (!folder) s->append(&extension);
        base::Held<PathWin> p(newPath(s.get()));
        pfs::Status st;
        // A dangling link occupies its name too.
        if (p && !pfs::stat(p->nativePath(), &st) && !st.isLink) return p.detach();
    }
    return nullptr;
}

PathWin* PathWin::uniqueName() {
    return numbered(false);
}
PathWin* PathWin::uniqueNameNumbered() {
    return numbered(true);
}

PathWin* PathWin::siblingFile(bool forward, const StrArray* extensions, bool all, bool wrap) {
    base::Held<PathWin> folder(getFolderPath());
    if (!folder) return nullptr;
    // Only names are listed; each candidate is later joined to this path's folder.
    base::Held<StrArray> names(folder->childFileNames(false, all));
    std::vector<StrBuffer*> candidates;
    Text mine(getNameWithExtensionInto(nullptr));
    int32_t at = -1;
    for (uint32_t i = 0; names && i < names->count(); ++i) {
        StrBuffer* name = names->at(i);
        // This path's own name is always a candidate, whatever its extension, and `at` records its
        // place.
        if (name->equals(mine.get())) {
            at = static_cast<int32_t>(candidates.size());
            candidates.push_back(name);
            continue;
        }
        bool match = !extensions || extensions->count() == 0;
        for (uint32_t e = 0; !match && e < extensions->count(); ++e) {
            const StrBuffer* ext = extensions->at(e);
            // A name must be longer than the extension, so a name that is only ".txt" does not
            // match ".txt".
            match = name->length() > ext->length() &&
                    name->endsWithNoCase(ext->cStr(), static_cast<int32_t>(ext->length()));
        }
        if (match) candidates.push_back(name);
    }
    PathWin* result = nullptr;
    const int32_t n = static_cast<int32_t>(candidates.size());
    // At least one other candidate is needed before there is anything to move to.
    if (at >= 0 && n > 1) {
        int32_t next = at + (forward ? 1 : -1);
        // Example: candidates [a, me, c] with `at` 1 give c going forward. From c going forward,
        // the answer is a when `wrap` is set and null otherwise.
        if (next >= n) next = wrap ? 0 : -1;
        if (next < 0 && !forward) next = wrap ? n - 1 : -1;
        // `next != at` keeps the result from being this path itself.
        if (next >= 0 && next != at) {
            Text folderText(getFolderInto(nullptr));
            folderText->append(candidates[static_cast<uint32_t>(next)]);
            result = newPath(folderText.get());
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------
} // namespace s::file::win
