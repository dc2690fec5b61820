/*
 * Lists a folder's entries as PathWin objects or as name strings, directly or through the whole
 * tree. One local filter drops symbolic links and, unless all is set, hidden entries. listInto and
 * namesOf do the walking, and the thin public wrappers only choose Folders, Files or All and
 * supply the output container.
 */
#include "system/file/win/PathWin.h"

#include "core/str/strarray/StrArray.h"
#include "system/file/win/PathArray.h"
#include "system/file/win/PathNative.h"

namespace s::file::win {

using namespace detail;
namespace pfs = plat::fs;

// Listings

namespace {

// Whether a listing shows an entry. Symbolic links (dangling ones too) are never listed: what
// they point at is listed where it lives, and a folder's contents are each counted once.
bool listed(const pfs::DirEntry& e, bool all) {
    // A hidden folder that is filtered out is not entered either, so nothing below it is listed.
    return !e.isLink && (all || !(e.attributes & pfs::kAttrHidden));
}

} // namespace

void PathWin::listInto(Pick pick, bool recursive, bool all, ArrayP* out) {
    std::vector<pfs::DirEntry> entries;
    if (!valid || !pfs::listDirectory(nativePath(), &entries)) return;
    for (const pfs::DirEntry& e : entries) {
        if (!listed(e, all)) continue;
        const bool isFolder = e.kind == pfs::Kind::Directory;
        // childOf gives a new object that this loop owns until it is added or released.
        PathWin* p = childOf(fullPath, e.name);
        if (!p) continue;
        // Pick::Folders keeps only folders, and Pick::Files keeps only non-folders.
        const bool wanted = pick == Pick::All || (pick == Pick::Folders) == isFolder;
        // Folders are entered even when they are not wanted, and their contents come before the
        // folder itself in out.
        if (recursive && isFolder) p->listInto(pick, true, all, out);
        if (wanted)
            out->add(static_cast<base::IObject*>(p));
        else
            p->release();
    }
}

bool PathWin::hasChildren(bool all) {
    std::vector<pfs::DirEntry> entries;
    if (!valid || !pfs::listDirectory(nativePath(), &entries)) return false;
    for (const pfs::DirEntry& e : entries)
        if (listed(e, all)) return true;
    return false;
}

PathWin::StrArray* PathWin::namesOf(Pick pick, bool fullPaths, bool all) {
    auto* out = thread::take<StrArray>();
    if (!out) return nullptr;
    std::vector<pfs::DirEntry> entries;
    // On an invalid path or a failed listing, an empty array is returned, not null.
    if (!valid || !pfs::listDirectory(nativePath(), &entries)) return out;
    for (const pfs::DirEntry& e : entries) {
        if (!listed(e, all)) continue;
        const bool isFolder = e.kind == pfs::Kind::Directory;
        if (pick != Pick::All && (pick == Pick::Folders) != isFolder) continue;
        StrBuffer* name = thread::take<StrBuffer>();
        if (fullPaths) {
            name->assign(&fullPath);
            // The slash is added only when fullPath does not already end in one, as the root "/"
            // does.
            if (name->charAt(name->length() - 1) != u'/') name->appendChar(u'/');
        }
        name->append(plat::text::fileNameFromUtf8(e.name.data(), e.name.size()).c_str());
        out->add(name);
    }
    return out;
}

PathWin::StrArray* PathWin::childNames(bool fullPaths, bool all) {
    return namesOf(Pick::All, fullPaths, all);
}
PathWin::StrArray* PathWin::childFolderNames(bool fullPaths, bool all) {
    return namesOf(Pick::Folders, fullPaths, all);
}
PathWin::StrArray* PathWin::childFileNames(bool fullPaths, bool all) {
    return namesOf(Pick::Files, fullPaths, all);
}

namespace {
col::_array::ArrayP* ownedPathArray(col::_array::ArrayP* out) {
    if (!out) {
        out = thread::take<col::_array::ArrayP>();
        // Only an array created here gets the PathWin pool as its element disposer; an array
        // passed in by the caller is left as it is.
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
    // The walk fills the array held inside the PathArray.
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

PathWin::ArrayP* PathWin::namedStreams(ArrayP* out) {
    // Adds no entries; the caller gets an empty or unchanged array.
    return ownedPathArray(out);
}

} // namespace s::file::win
