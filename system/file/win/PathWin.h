#pragma once
// The path object. It keeps a path split into folder, title and extension, answers questions
// about the object on disk (cached once per object), builds related paths, performs file
// operations and opens buffered streams.
//
// Paths are POSIX paths: "/" separates names and a backslash is an ordinary character of a
// name. Notions of the other platform answer as absent: there are no drive letters, no UNC
// hosts, no long-path prefix, no named data streams and no shell type names. Hidden entries are
// those whose name starts with ".".
//
//   PathWin* p = s::file::win::newPath(u"/home/me/clip.mp4");
//   if (p->isFile()) { ArrayU08* bytes = p->readAll(); ... bytes->release(); }
//   p->release();
#include "core/col/_array/ArrayP.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "platform/fs/Fs.h"
#include "system/file/IPath.h"
#include "system/file/win/FileInputStream.h"
#include "system/file/win/FileOutputStream.h"

#include <cstdint>
#include <string>

namespace s::str::strarray {
class StrArray;
}

namespace s::file::win {

class PathArray;

class PathWin final : public IPath {
    S_POOLED_OBJECT(PathWin, u"s_file_win_PathWin")

public:
    using StrBuffer = str::strbuffer::StrBuffer;
    using StrArray = str::strarray::StrArray;
    using ArrayU08 = col::_array::ArrayU08;
    using ArrayP = col::_array::ArrayP;

    PathWin();
    ~PathWin() override = default;
    PathWin(const PathWin&) = delete;
    PathWin& operator=(const PathWin&) = delete;

    // --- IComparable: by the full-path text ---
    int32_t compare(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    int32_t compareNoCase(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    bool equals(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    bool equalsNoCase(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    uint32_t hash() const override;
    uint32_t hashNoCase() const override;

    // Appends a diagnostic listing of the parts to `out`; changes nothing.
    void dump(StrBuffer* out) const;
    void reset() override;

    bool isValid() const override { return valid; }
    bool isAbsolute() const;
    bool exists() override;
    bool isNtfs();
    bool isFat();
    // The attribute bits (plat::fs::kAttr...), 0xFFFFFFFF when the object is not there.
    uint32_t getAttributes();
    bool addAttributes(uint32_t bits);
    bool setAttributes(uint32_t bits);
    bool isReadable();
    bool isWritable();
    bool isReadWritable();
    bool isDirectory() override;
    bool isFile() override;
    bool isEmptyDirectory();
    bool hasStreamName() const { return false; }
    bool isHidden();
    bool isSystem();
    bool isArchive();
    bool isExe();
    bool isLnk();
    bool isUrl();
    bool isFolderShortcut() { return false; }
    bool isUnc() const { return false; }
    const char16_t* uncHost() const { return u""; }
    bool isDriveOnly() const { return false; }
    bool hasDrive() const { return false; }
    char16_t driveLetter() const { return 0; }
    // Both paths are absolute (one tree, one root).
    bool sameRoot(const char16_t* text) const;
    // `target` relative to this path (as a folder when `asFolder` or when it is an existing
    // folder, else its folder); compared name by name, case-sensitively.
    StrBuffer* relativePath(const char16_t* target, bool asFolder, StrBuffer* out = nullptr);
    StrBuffer* absolutePath(const char16_t* relative, bool asFolder, StrBuffer* out = nullptr);
    const char16_t* getFullPath() const override { return fullPath.cStr(); }
    const char16_t* getEffectivePath() const { return fullPath.cStr(); }
    uint32_t getFullPathLength() const { return fullPath.length(); }
    // "/" for an absolute path, else empty.
    const char16_t* getRoot();
    const char16_t* getExtensionText() const override { return extension.cStr(); }
    int64_t size(bool ofDirectory = false, bool recursive = false, uint32_t* outFiles = nullptr,
                 uint32_t* outFolders = nullptr, bool countFiles = true) override;
    int64_t allocatedSize();
    void setStreamSize(int64_t n) { streamSize = n; }
    int64_t creationTime(bool refresh = false);
    int64_t accessTime(bool refresh = false);
    int64_t modificationTime(bool refresh = false);
    // Times in seconds since 1970; a negative one stays unchanged (the creation time cannot
    // be set here). The switches choose which kinds of entries change; with `recursive`, every
    // entry below a folder too.
    bool setTimes(int64_t creation, int64_t modification, int64_t access, bool normal = true, bool readOnly = true,
                  bool hidden = true, bool system = true, bool recursive = false);
    bool setWritable(bool on);
    bool makeWritable() { return setWritable(true); }
    // Hidden is a property of the name here: true only when it is hidden already.
    bool hide() { return addAttributes(plat::fs::kAttrHidden); }
    bool renameTo(const char16_t* newPath);
    // Renames the object `times` times in a row, each time to a fresh name of random letters
    // and digits as long as the current one (dots stay where they are, so a hidden name stays
    // hidden; "__" follows names shorter than 3 units). A rename never replaces an existing
    // entry: a taken name makes it try another, up to 20 names, and any other failure is
    // retried once after 50 ms. `outPath` (when given) receives where the object is at the
    // end, also after a failure part-way. This object keeps its text. Attributes here belong
    // to the object's mode and its name's leading dot, which a rename keeps, so there is
    // nothing to restore whatever `restoreAttributes` says.
    bool randomRename(uint32_t times = 1, StrBuffer* outPath = nullptr, bool restoreAttributes = true);
    bool createDirectory(bool notify = false) override;
    bool createFile(bool notify = false);
    bool createParent() override;
    bool remove(bool notify = false, bool onReboot = false);
    // Nothing here deletes files while the system starts, so nothing can be scheduled.
    bool removeOnReboot() { return false; }
    // Moves the object into the user's trash ($XDG_DATA_HOME/Trash, or ~/.local/share/Trash),
    // with the record of where it came from and when, so a file manager can put it back. Only
    // objects on the file system of the trash can go there (nothing is copied); for others,
    // and on any failure, false and the object stays. There is no dialog to show and no one
    // to notify, so both switches are ignored.
    bool recycle(bool showUi = false, bool notify = false);
    bool copyTo(const char16_t* newPath, bool overwrite);
    // Shell shortcut files do not exist here (a symbolic link is a different thing that other
    // programs would follow), so none is written.
    bool createShortcut(const char16_t* /*linkPath*/, bool /*overwrite*/, const char16_t* /*arguments*/ = nullptr,
                        const char16_t* /*description*/ = nullptr) {
        return false;
    }
    // An Internet shortcut file at this path: "[InternetShortcut]" and "URL=<url>".
    bool createInternetShortcut(const char16_t* url, bool overwrite);
    // The address an existing ".url" file holds; empty when there is none.
    StrBuffer* getUrlTargetInto(StrBuffer* out);
    bool moveTo(const char16_t* newPath, bool overwrite, bool notify = false);

    // Texts into a buffer (a new pooled one when null) and their companions through `scratch`.
    StrBuffer* getFullPathInto(StrBuffer* out) const;
    PathWin* getFolderPath() override;
    StrBuffer* getFolderInto(StrBuffer* out) const;
    const char16_t* getFolder() override;
    StrBuffer* getFolderNoSlashInto(StrBuffer* out) const;
    const char16_t* getFolderNoSlash();
    StrBuffer* getNameWithExtensionInto(StrBuffer* out) const;
    const char16_t* getNameWithExtension() override;
    const char16_t* getTitle() const override { return title.cStr(); }
    StrBuffer* getTitleInto(StrBuffer* out) const;
    StrBuffer* getExtensionInto(StrBuffer* out) const;
    StrBuffer* getExtensionNoDotInto(StrBuffer* out) const;
    const char16_t* getExtensionNoDot();
    const char16_t* getTypeName() { return u""; }
    // A short size text of a file ("512 bytes", "1.25 MB"); empty for a folder.
    StrBuffer* getSizeTextInto(StrBuffer* out);
    const char16_t* getSizeText();

    PathWin* child(const char16_t* name) const;
    PathWin* sibling(const char16_t* text) const;
    PathWin* withSuffix(const char16_t* text);
    PathWin* uniqueName();
    PathWin* uniqueNameNumbered();
    PathWin* parent() override { return getFolderPath(); }
    PathWin* shortcutTarget() { return nullptr; }
    PathWin* folderShortcutTargetPath() { return nullptr; }
    // The next (or previous) file of the same folder, in name order, whose extension is one of
    // `extensions` (ignoring case; null or empty: any); null when none.
    PathWin* siblingFile(bool forward, const StrArray* extensions, bool all, bool wrap);

    bool hasChildren(bool all);
    StrArray* childNames(bool fullPaths, bool all);
    StrArray* childFolderNames(bool fullPaths, bool all);
    StrArray* childFileNames(bool fullPaths, bool all);
    // Arrays (the given one or a new one) that own new path objects.
    ArrayP* children(bool recursive, bool all, ArrayP* out = nullptr);
    ArrayP* childFolders(bool recursive, bool all, ArrayP* out = nullptr);
    ArrayP* childFiles(bool recursive, bool all, ArrayP* out = nullptr);
    PathArray* childrenInto(bool recursive, bool all, PathArray* out = nullptr);
    PathArray* childFoldersInto(bool recursive, bool all, PathArray* out = nullptr);
    PathArray* childFilesInto(bool recursive, bool all, PathArray* out = nullptr);
    ArrayP* namedStreams(ArrayP* out = nullptr);

    FileInputStream* openInput() override;
    FileOutputStream* openOutput(bool append = false) override;
    ArrayU08* readAll(ArrayU08* bytes = nullptr) override;
    // Appends, or replaces the file as a whole: the bytes go to a temporary file in the same
    // folder, which is flushed and renamed over the target.
    bool writeAll(const ArrayU08* bytes, bool append = false) override;
    bool writeAll(const void* data, uint32_t size, bool append = false);
    // The text in UTF-8.
    bool writeText(const char16_t* text, bool append = false);
    bool extensionEquals(const char16_t* text) const;
    bool setPath(const char16_t* text) override;
    bool setPath(const str::IStr* text);

    // The path in UTF-8, as the file system takes it.
    std::string nativePath() const;

private:
    enum class Pick { All, Folders, Files };
    void readStatus(bool refresh);
    void listInto(Pick pick, bool recursive, bool all, ArrayP* out);
    StrArray* namesOf(Pick pick, bool fullPaths, bool all);
    bool isProtected() const;
    PathWin* numbered(bool plain);

    StrBuffer scratch;
    StrBuffer givenText;
    StrBuffer drive;
    StrBuffer root;
    StrBuffer directory;
    StrBuffer longPath;
    plat::fs::Status status;
    bool statusRead = false;
    int64_t allocated = -1;
    bool valid = false;
    int64_t streamSize = -1;
    bool attributesRead = false;
    uint32_t attributes = 0;
    int32_t fileSystem = -1;
    StrBuffer extension;
    StrBuffer fullPath;
    StrBuffer title;
};

// A path object from the pool, set to `text`; the caller releases it.
PathWin* newPath(const char16_t* text);
PathWin* newPath(const str::IStr* text);
// `folder`, "/" (unless it already ends with one), `name`.
PathWin* newPath(const char16_t* folder, const char16_t* name);

} // namespace s::file::win
