/*
 * Tests the PathWin path object and the PathArray collection against a real folder on disk. The
 * areas covered are splitting text into folder, title and extension; disk queries that must not
 * block or fail on odd entries; listings that skip hidden entries and links; creating, copying,
 * moving and removing; buffered streams; whole-file replacement; unique names; internet shortcuts;
 * and times. The fixture supplies dir_, put to write a file under it, and path to make a PathWin
 * for a name under it. Each test builds its own layout under dir_, checks PathWin's answers, then
 * checks the disk state with std::filesystem or direct system calls.
 */
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/ArrayU08.h"
#include "core/str/strarray/StrArray.h"
#include "system/file/Extension.h"
#include "system/file/win/PathArray.h"
#include "system/file/win/PathWin.h"
#include "tests/system/PathFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using s::file::win::PathArray;
using s::file::win::PathWin;
using s::str::strbuffer::StrBuffer;
namespace stdfs = std::filesystem;
using kntest::u16;

namespace {

class PathTest : public kntest::PathFixture {
protected:
    // The fixture gets a folder pattern under /tmp; dir_ is the folder every test in this file
    // works in.
    PathTest() : PathFixture("/tmp/kn-path-XXXXXX") {}
    // Reads a whole file under dir_ as raw bytes. A file that cannot be opened gives an empty
    // string, because the iterator over a failed stream starts at its end.
    std::string slurp(const std::string& rel) {
        std::ifstream in(dir_ + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Takes ownership of the listing: it copies each entry's text and then releases the array, so
    // the caller must not touch it afterwards.
    static std::vector<std::u16string> texts(s::str::strarray::StrArray* a) {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < a->count(); ++i) out.emplace_back(a->at(i)->cStr());
        a->release();
        return out;
    }
    // The elements come back as IObject pointers and are cast to PathWin to read their names. The
    // array is released after copying, like in texts.
    static std::vector<std::u16string> names(s::col::_array::ArrayP* a) {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < a->count(); ++i)
            out.emplace_back(static_cast<PathWin*>(static_cast<s::base::IObject*>(a->get(i)))->getNameWithExtension());
        a->release();
        return out;
    }
};

} // namespace

// Each row gives the expected full path, the folder (which keeps its trailing slash), the title,
// the extension with its dot and the extension without it. A trailing slash is dropped from the
// full path, so "/home/me/" has title "me". A name starting with a dot has no extension. "name."
// has extension "." but an empty no-dot form. Only the empty text is invalid.
TEST_F(PathTest, SplitsPathsIntoParts) {
    struct Case {
        const char16_t* text;
        bool valid;
        const char16_t *full, *folder, *title, *ext, *noDot;
    } cases[] = {
        {u"/videos/a.b.mp4", true, u"/videos/a.b.mp4", u"/videos/", u"a.b", u".mp4", u"mp4"},
        {u"/home/me/", true, u"/home/me", u"/home/", u"me", u"", u""},
        {u"dir\\name.txt", true, u"dir\\name.txt", u"", u"dir\\name", u".txt", u"txt"},  // a backslash is a character
        {u"/", true, u"/", u"/", u"", u"", u""},
        {u"rel/.profile", true, u"rel/.profile", u"rel/", u".profile", u"", u""},
        {u"name.", true, u"name.", u"", u"name", u".", u""},
        {u"/a/..", true, u"/a/..", u"/a/", u"..", u"", u""},
        {u"C:/Videos/x.mkv", true, u"C:/Videos/x.mkv", u"C:/Videos/", u"x", u".mkv", u"mkv"},
        {u"", false, u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        PathWin* p = keep(s::file::win::newPath(c.text));
        // The label narrows each char16_t unit to a char, which is enough for these ASCII rows.
        SCOPED_TRACE(std::string(c.full, c.full + std::char_traits<char16_t>::length(c.full)));
        EXPECT_EQ(p->isValid(), c.valid);
        EXPECT_EQ(std::u16string(p->getFullPath()), c.full);
        EXPECT_EQ(std::u16string(p->getFolder()), c.folder);
        EXPECT_EQ(std::u16string(p->getTitle()), c.title);
        EXPECT_EQ(std::u16string(p->getExtensionText()), c.ext);
        EXPECT_EQ(std::u16string(p->getExtensionNoDot()), c.noDot);
        // Every row, "C:/Videos/x.mkv" included, must report no drive and no UNC form, so "C:" is
        // an ordinary folder name here.
        EXPECT_FALSE(p->hasDrive());
        EXPECT_FALSE(p->isUnc());
    }
    PathWin* p = keep(s::file::win::newPath(u"/videos/a.b.mp4"));
    EXPECT_EQ(std::u16string(p->getFolderNoSlash()), u"/videos");
    EXPECT_EQ(std::u16string(p->getNameWithExtension()), u"a.b.mp4");
    EXPECT_TRUE(p->extensionEquals(u".MP4"));
    EXPECT_TRUE(p->isAbsolute());
    EXPECT_EQ(std::u16string(p->getRoot()), u"/");
    PathWin* folder = keep(p->getFolderPath());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(std::u16string(folder->getFullPath()), u"/videos");
    EXPECT_EQ(keep(s::file::win::newPath(u"/"))->getFolderPath(), nullptr);
    EXPECT_EQ(keep(s::file::win::newPath(u"bare"))->getFolderPath(), nullptr);
    // Only the last extension is swapped: "a.b.mp4" becomes "a.b.srt" and keeps the ".b".
    EXPECT_EQ(std::u16string(keep(p->sibling(u".srt"))->getFullPath()), u"/videos/a.b.srt");
    // child appends a name even when the path names a file.
    EXPECT_EQ(std::u16string(keep(p->child(u"x"))->getFullPath()), u"/videos/a.b.mp4/x");
    // Joining "/videos/" and "y.mp4" gives a single slash between them.
    EXPECT_EQ(std::u16string(keep(s::file::win::newPath(u"/videos/", u"y.mp4"))->getFullPath()), u"/videos/y.mp4");
    EXPECT_TRUE(p->equals(keep(s::file::win::newPath(u"/videos//../videos/a.b.mp4"))) == false);
    EXPECT_TRUE(p->equals(keep(s::file::win::newPath(u"/videos/a.b.mp4/"))));
    // Two paths built from the same text must hash alike.
    EXPECT_EQ(p->hash(), keep(s::file::win::newPath(u"/videos/a.b.mp4"))->hash());
}

TEST_F(PathTest, QuestionsAboutTheDiskNeverBlock) {
    put("a.txt", "12345");
    put(".hidden", "");
    // A FIFO with no writer is the trap here: opening it for reading would wait forever, so the
    // path must refuse to open or read it.
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
    // A link whose target is missing must count as absent rather than as a file.
    ASSERT_EQ(symlink("/nonexistent/x", (dir_ + "/dangling").c_str()), 0);
    PathWin* file = path("a.txt");
    EXPECT_TRUE(file->exists());
    EXPECT_TRUE(file->isFile());
    EXPECT_FALSE(file->isDirectory());
    EXPECT_TRUE(file->isArchive());
    EXPECT_FALSE(file->isHidden());
    EXPECT_EQ(file->size(), 5);
    // Even a 5-byte file occupies at least one 512-byte block on disk.
    EXPECT_GE(file->allocatedSize(), 512);
    EXPECT_TRUE(file->isReadWritable());
    EXPECT_GT(file->modificationTime(), 0);
    EXPECT_EQ(std::u16string(file->getSizeText()), u"5 bytes");
    EXPECT_TRUE(path(".hidden")->isHidden());
    PathWin* folder = path("");
    EXPECT_TRUE(folder->isDirectory());
    EXPECT_EQ(std::u16string(folder->getSizeText()), u"");

    PathWin* fifo = path("pipe");
    EXPECT_TRUE(fifo->exists());
    EXPECT_EQ(fifo->openInput(), nullptr);  // would block on a FIFO without a writer
    EXPECT_EQ(fifo->readAll(), nullptr);
    EXPECT_EQ(fifo->size(), 0);
    // The dangling link, a missing name and an empty path must all answer as absent, with size 0
    // and no content.
    for (PathWin* p : {path("dangling"), path("missing"), keep(s::file::win::newPath(u""))}) {
        EXPECT_FALSE(p->exists());
        EXPECT_FALSE(p->isFile());
        EXPECT_FALSE(p->isDirectory());
        EXPECT_EQ(p->size(), 0);
        EXPECT_EQ(p->readAll(), nullptr);
    }
    EXPECT_FALSE(keep(s::file::win::newPath(u""))->writeText(u"x"));
}

// Paths no permission decides about (the tests may run as root): through a regular file,
// a name or a whole path too long for the system, through a link that points at itself.
TEST_F(PathTest, UnreachablePathsAnswerAsAbsent) {
    // The loop link points at itself, so resolving anything through it fails instead of finding a
    // target.
    put("a.txt", "12345");
    ASSERT_EQ(symlink("loop", (dir_ + "/loop").c_str()), 0);
    std::string tooLong;
    while (dir_.size() + tooLong.size() <= PATH_MAX) tooLong += "/" + std::string(200, 'd');
    // Gives the sorted top-level names of dir_, so the folder can be compared before and after
    // each case.
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : stdfs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    ASSERT_EQ(before, (std::vector<std::string>{"a.txt", "loop"}));
    // Making the parents of a path too long for the system gets as far as it can, as a
    // recursive folder creation does; the others fail before anything is made.
    const std::string cases[] = {
        "a.txt/child",
        "a.txt/child/deeper.mkv",
        std::string(NAME_MAX + 1, 'n') + ".mkv",
        "loop/clip.mkv",
        tooLong.substr(1) + "/clip.mkv",
    };
    for (const std::string& rel : cases) {
        SCOPED_TRACE(rel.substr(0, 40));
        PathWin* p = path(rel);
        EXPECT_FALSE(p->exists());
        EXPECT_FALSE(p->isFile());
        EXPECT_FALSE(p->isDirectory());
        EXPECT_FALSE(p->isReadable());
        EXPECT_FALSE(p->isWritable());
        // Attributes of an unreachable path come back as the invalid sentinel, not as an error.
        EXPECT_EQ(p->getAttributes(), plat::fs::kInvalidAttributes);
        EXPECT_EQ(p->size(), 0);
        EXPECT_EQ(p->modificationTime(), 0);
        EXPECT_EQ(p->readAll(), nullptr);
        EXPECT_EQ(p->openInput(), nullptr);
        EXPECT_FALSE(p->hasChildren(true));
        EXPECT_FALSE(p->isEmptyDirectory());
        // The helpers also release these listings, so an empty result leaks nothing.
        EXPECT_TRUE(texts(p->childNames(false, true)).empty());
        EXPECT_TRUE(names(p->children(true, true)).empty());
        // Nothing can be made there either, and nothing else is touched trying.
        EXPECT_EQ(p->openOutput(), nullptr);
        EXPECT_FALSE(p->writeText(u"x"));
        EXPECT_FALSE(p->createFile());
        EXPECT_FALSE(p->createDirectory());
        EXPECT_FALSE(p->remove());
        // Copying into an unreachable path must fail even with overwriting allowed.
        EXPECT_FALSE(path("a.txt")->copyTo(p->getFullPath(), true));
        EXPECT_FALSE(p->setTimes(-1, 1, 1));
        // Relative paths of PATH_MAX characters or more skip this check, because making the
        // parents of an overlong path may leave folders behind.
        if (rel.size() < PATH_MAX) {
            EXPECT_EQ(entries(), before);
        }
    }
    // After all the cases, a.txt must still hold its bytes and loop must still be the same link.
    EXPECT_EQ(slurp("a.txt"), "12345");
    EXPECT_TRUE(stdfs::is_symlink(dir_ + "/loop"));
}

// A socket node is neither a folder nor readable, and copying or writing must not replace it with
// a regular file.
TEST_F(PathTest, ASocketHoldsNothingToReadAndIsNeverReplaced) {
    std::string sock = dir_ + "/sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, which the zero-initialised addr already
    // supplies.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::copy(sock.begin(), sock.end(), addr.sun_path);
    // Binding creates the socket node on disk. Closing the descriptor leaves the node in place for
    // the rest of the test.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    PathWin* p = path("sock");
    EXPECT_TRUE(p->exists());
    EXPECT_TRUE(p->isFile()) << "anything that is not a folder counts as a file";
    EXPECT_FALSE(p->isDirectory());
    // A socket reports plain normal attributes, with no folder or read-only bits.
    EXPECT_EQ(p->getAttributes(), plat::fs::kAttrNormal);
    EXPECT_EQ(p->size(), 0);
    EXPECT_EQ(p->openInput(), nullptr);
    EXPECT_EQ(p->readAll(), nullptr);
    EXPECT_FALSE(p->hasChildren(true));
    EXPECT_FALSE(p->writeText(u"x"));
    EXPECT_FALSE(p->copyTo(u16(dir_ + "/copy").c_str(), true));
    EXPECT_FALSE(stdfs::exists(dir_ + "/copy"));
    EXPECT_TRUE(stdfs::is_socket(sock)) << "still the socket";
}

// "clip (1).mp4" already exists, so uniqueName moves on to "(2)". "clip1.mp4" exists, so the
// numbered form gives "clip2.mp4". A free name is returned unchanged. For a folder, the number and
// the suffix go at the end of the whole name, "folder.d (1)"; for a file they go before the
// extension.
TEST_F(PathTest, UniqueNames) {
    put("a/clip.mp4", "x");
    put("a/clip (1).mp4", "x");
    put("a/clip1.mp4", "x");
    stdfs::create_directories(dir_ + "/a/folder.d");
    EXPECT_EQ(std::u16string(keep(path("a/clip.mp4")->uniqueName())->getNameWithExtension()), u"clip (2).mp4");
    EXPECT_EQ(std::u16string(keep(path("a/clip.mp4")->uniqueNameNumbered())->getNameWithExtension()), u"clip2.mp4");
    EXPECT_EQ(std::u16string(keep(path("a/new.mp4")->uniqueName())->getNameWithExtension()), u"new.mp4");
    EXPECT_EQ(std::u16string(keep(path("a/folder.d")->uniqueName())->getNameWithExtension()), u"folder.d (1)");
    EXPECT_EQ(std::u16string(keep(path("a/clip.mp4")->withSuffix(u"_x"))->getNameWithExtension()), u"clip_x.mp4");
    EXPECT_EQ(std::u16string(keep(path("a/folder.d")->withSuffix(u"_x"))->getNameWithExtension()), u"folder.d_x");
}

// relativePath with the folder flag set treats /data/a as a folder. With the flag cleared, /data/a
// is taken as a file, so the result is relative to /data/.
TEST_F(PathTest, RelativeAndAbsoluteForms) {
    PathWin* base = keep(s::file::win::newPath(u"/data/a"));
    struct Case {
        const char16_t* target;
        bool asFolder;
        const char16_t* expected;
    } cases[] = {
        {u"/data/x/y.txt", true, u"../x/y.txt"},
        {u"/data/ab/c", true, u"../ab/c"},  // whole names, not a common run of letters
        {u"/data/a/b/c.txt", true, u"b/c.txt"},
        {u"/data/x/y.txt", false, u"x/y.txt"},
        {u"/Data/x", true, u"../../Data/x"},  // names are case-sensitive
        {u"relative/z", true, u"relative/z"},  // not on the same root: unchanged
    };
    // Example: "/data/ab/c" shares the letter "a" with "/data/a", but only whole names match, so
    // the result climbs one level and gives "../ab/c".
    for (const Case& c : cases) {
        StrBuffer* r = base->relativePath(c.target, c.asFolder);
        EXPECT_EQ(std::u16string(r->cStr()), c.expected) << c.asFolder;
        // Each result is a new buffer that the caller must release.
        r->release();
    }
    struct Abs {
        const char16_t* relative;
        const char16_t* expected;
    } abs[] = {
        {u"../x/y.txt", u"/data/x/y.txt"},
        {u"./b/../c", u"/data/a/b/../c"},
        {u"../../../../up", u"/up"},
        {u"/already/absolute", u"/already/absolute"},
    };
    // A leading "./" is dropped, but an inner "b/../c" is kept as written. Climbing past the root
    // stops at "/", so "../../../../up" becomes "/up". An absolute input comes back unchanged.
    for (const Abs& c : abs) {
        StrBuffer* r = base->absolutePath(c.relative, true);
        EXPECT_EQ(std::u16string(r->cStr()), c.expected);
        r->release();
    }
}

// The link to "outside" must not be followed. Otherwise its 5000 bytes would join the 100 and 20
// bytes that make the expected 120.
TEST_F(PathTest, SizesOfFolders) {
    put("t/a.bin", std::string(100, 'a'));
    put("t/sub/b.bin", std::string(20, 'b'));
    put("outside/big.bin", std::string(5000, 'c'));
    ASSERT_EQ(symlink((dir_ + "/outside").c_str(), (dir_ + "/t/link").c_str()), 0);
    uint32_t files = 0, folders = 0;
    // Only sub counts as a folder; t itself is not counted.
    EXPECT_EQ(path("t")->size(true, true, &files, &folders, true), 120);
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(folders, 1u);
    // With the second flag cleared, only a.bin's 100 bytes count and sub is not entered.
    EXPECT_EQ(path("t")->size(true, false), 100);
    EXPECT_EQ(path("missing")->size(true, true), 0);
}

TEST_F(PathTest, ListingsSkipHiddenEntriesUnlessAll) {
    put("l/b.mp4", "");
    put("l/A.mkv", "");
    put("l/.secret", "");
    put("l/sub/c.mp4", "");
    put("l/sub/.d.mp4", "");
    PathWin* l = path("l");
    // Hidden means a name starting with a dot: ".secret" appears only when the second flag asks
    // for all entries.
    EXPECT_EQ(texts(l->childNames(false, false)), (std::vector<std::u16string>{u"A.mkv", u"b.mp4", u"sub"}));
    EXPECT_EQ(texts(l->childNames(false, true)), (std::vector<std::u16string>{u".secret", u"A.mkv", u"b.mp4", u"sub"}));
    EXPECT_EQ(texts(l->childFolderNames(false, false)), (std::vector<std::u16string>{u"sub"}));
    EXPECT_EQ(texts(l->childFileNames(true, false)),
              (std::vector<std::u16string>{u16(dir_ + "/l/A.mkv"), u16(dir_ + "/l/b.mp4")}));
    EXPECT_EQ(names(l->childFiles(true, false)), (std::vector<std::u16string>{u"A.mkv", u"b.mp4", u"c.mp4"}));
    // The five files are A.mkv, b.mp4, .secret, sub/c.mp4 and sub/.d.mp4.
    EXPECT_EQ(names(l->childFiles(true, true)).size(), 5u);
    EXPECT_EQ(names(l->children(false, false)).size(), 3u);
    PathArray* arr = l->childFoldersInto(false, false);
    ASSERT_EQ(arr->count(), 1u);
    EXPECT_EQ(std::u16string(arr->get(0)->getNameWithExtension()), u"sub");
    arr->release();
    put("e/.only-hidden", "");
    // A folder whose only entry is hidden has children only when hidden entries count, and it is
    // never empty.
    EXPECT_FALSE(path("e")->hasChildren(false));
    EXPECT_TRUE(path("e")->hasChildren(true));
    EXPECT_FALSE(path("e")->isEmptyDirectory());
    stdfs::create_directories(dir_ + "/empty");
    EXPECT_TRUE(path("empty")->isEmptyDirectory());
    // A file has no children, even when hidden entries are asked for.
    EXPECT_EQ(names(path("l/b.mp4")->children(false, true)).size(), 0u);

    // Next and previous files of the same folder.
    auto* exts = s::thread::take<s::str::strarray::StrArray>();
    s::str::strarray::addText(exts, u".MP4");
    s::str::strarray::addText(exts, u".mkv");
    put("l/c.txt", "");
    PathWin* b = path("l/b.mp4");
    // Nothing after b.mp4 passes the filter. Setting the fourth argument lets the search go round
    // to A.mkv.
    EXPECT_EQ(keep(b->siblingFile(true, exts, false, false)), nullptr);
    EXPECT_EQ(std::u16string(keep(b->siblingFile(true, exts, false, true))->getNameWithExtension()), u"A.mkv");
    EXPECT_EQ(std::u16string(keep(b->siblingFile(false, exts, false, false))->getNameWithExtension()), u"A.mkv");
    EXPECT_EQ(std::u16string(keep(b->siblingFile(true, nullptr, false, false))->getNameWithExtension()), u"c.txt");
    exts->release();
}

// Symbolic links, dangling or not, to files or to folders, are neither listed nor counted: a
// file with a link to it beside it counts once.
TEST_F(PathTest, LinksAreNeitherListedNorCounted) {
    // The links to a file, to a folder and to nowhere, and a folder that holds only links, must
    // all stay invisible to listings and totals.
    put("k/a.bin", std::string(100, 'a'));
    put("k/sub/c.bin", std::string(10, 'c'));
    ASSERT_EQ(symlink("a.bin", (dir_ + "/k/to-a").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir_ + "/k/to-sub").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/x", (dir_ + "/k/dangling").c_str()), 0);
    stdfs::create_directories(dir_ + "/only-links");
    ASSERT_EQ(symlink("../k/a.bin", (dir_ + "/only-links/to-a").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/y", (dir_ + "/only-links/dangling").c_str()), 0);
    PathWin* k = path("k");
    EXPECT_EQ(texts(k->childNames(false, true)), (std::vector<std::u16string>{u"a.bin", u"sub"}));
    EXPECT_EQ(texts(k->childFileNames(false, true)), (std::vector<std::u16string>{u"a.bin"}));
    EXPECT_EQ(texts(k->childFolderNames(false, true)), (std::vector<std::u16string>{u"sub"}));
    EXPECT_EQ(names(k->children(true, true)), (std::vector<std::u16string>{u"a.bin", u"c.bin", u"sub"}));
    EXPECT_FALSE(path("only-links")->hasChildren(true));
    uint32_t files = 0, folders = 0;
    // 110 is a.bin's 100 bytes plus c.bin's 10, each counted once, even though to-a and to-sub
    // lead to them again.
    EXPECT_EQ(k->size(true, true, &files, &folders, true), 110);
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(folders, 1u);
}

// A name that is not UTF-8 (a Latin-1 "é" here) is listed with each such byte kept as a unit of
// its own, and the path made from the listing reaches the very file again.
TEST_F(PathTest, NamesThatAreNotUtf8StillOpen) {
    put("old/caf\xe9.txt", "latin");
    PathWin* folder = path("old");
    // The expected name carries one unit standing for the byte that is not UTF-8, as the listing
    // produces it.
    const std::u16string name = u"caf" + std::u16string(1, char16_t(0xDCE9)) + u".txt";
    EXPECT_EQ(texts(folder->childFileNames(false, true)), (std::vector<std::u16string>{name}));
    s::col::_array::ArrayP* listed = folder->childFiles(false, true);
    ASSERT_EQ(listed->count(), 1u);
    PathWin* file = static_cast<PathWin*>(static_cast<s::base::IObject*>(listed->get(0)));
    EXPECT_TRUE(file->exists());
    EXPECT_EQ(file->size(), 5);
    // The native form converts that unit back to the original byte, which is why exists, size and
    // readAll reach the file.
    EXPECT_EQ(file->nativePath(), dir_ + "/old/caf\xe9.txt");
    s::col::_array::ArrayU08* bytes = file->readAll();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->count()), "latin");
    bytes->release();
    listed->release();
    // Renamed by its listed name, it keeps its bytes.
    PathWin* again = keep(s::file::win::newPath((u16(dir_) + u"/old/" + name).c_str()));
    EXPECT_TRUE(again->renameTo((u16(dir_) + u"/old/b" + name).c_str()));
    EXPECT_TRUE(stdfs::exists(dir_ + "/old/bcaf\xe9.txt"));
}

TEST_F(PathTest, CreateCopyMoveAndRemove) {
    PathWin* deep = path("x/y/z");
    // All missing parents x and y are made along the way. Creating a folder that already exists
    // still succeeds.
    EXPECT_TRUE(deep->createDirectory());
    EXPECT_TRUE(stdfs::is_directory(dir_ + "/x/y/z"));
    EXPECT_TRUE(path("x/y/z")->createDirectory());  // already there
    PathWin* f = path("n/m/file.txt");
    // createFile also makes the missing n/m parents, but it fails on an existing file.
    EXPECT_TRUE(f->createFile());
    EXPECT_FALSE(path("n/m/file.txt")->createFile());  // exists
    EXPECT_TRUE(path("p/q/r.txt")->createParent());
    EXPECT_TRUE(stdfs::is_directory(dir_ + "/p/q"));

    put("src/one.txt", "1");
    put("src/deep/two.txt", "22");
    ASSERT_EQ(symlink("one.txt", (dir_ + "/src/link").c_str()), 0);
    // A folder is copied whole into a target whose parents do not exist yet, and the link inside
    // is copied as a link, not as its target.
    EXPECT_TRUE(path("src")->copyTo(u16(dir_ + "/copy/of/src").c_str(), false));
    EXPECT_EQ(slurp("copy/of/src/deep/two.txt"), "22");
    EXPECT_TRUE(stdfs::is_symlink(dir_ + "/copy/of/src/link"));
    // Without overwriting, an existing target is refused. With overwriting, its contents are
    // replaced by "1".
    EXPECT_FALSE(path("src/one.txt")->copyTo(u16(dir_ + "/src/deep/two.txt").c_str(), false));
    EXPECT_TRUE(path("src/one.txt")->copyTo(u16(dir_ + "/src/deep/two.txt").c_str(), true));
    EXPECT_EQ(slurp("src/deep/two.txt"), "1");
    EXPECT_TRUE(path("src/one.txt")->copyTo(u16(dir_ + "/fresh/parent/one.txt").c_str(), false));

    EXPECT_TRUE(path("src/one.txt")->moveTo(u16(dir_ + "/moved.txt").c_str(), false));
    EXPECT_FALSE(stdfs::exists(dir_ + "/src/one.txt"));
    EXPECT_EQ(slurp("moved.txt"), "1");
    put("other.txt", "o");
    EXPECT_FALSE(path("moved.txt")->moveTo(u16(dir_ + "/other.txt").c_str(), false));
    EXPECT_FALSE(path("moved.txt")->renameTo(u16(dir_ + "/other.txt").c_str()));
    EXPECT_TRUE(path("moved.txt")->renameTo(u16(dir_ + "/renamed.txt").c_str()));
    EXPECT_EQ(slurp("renamed.txt"), "1");

    // Removing a folder never follows a link out of it.
    put("keep/precious.txt", "data");
    // This link inside src/deep points out of the folder, to the keep folder that must survive the
    // removal of src.
    ASSERT_EQ(symlink((dir_ + "/keep").c_str(), (dir_ + "/src/deep/to-keep").c_str()), 0);
    EXPECT_TRUE(path("src")->remove());
    EXPECT_FALSE(stdfs::exists(dir_ + "/src"));
    EXPECT_EQ(slurp("keep/precious.txt"), "data");
    // Removing a missing path counts as success. A dangling link is removed as a link.
    EXPECT_TRUE(path("not-there")->remove());
    ASSERT_EQ(symlink("/nonexistent", (dir_ + "/dangling").c_str()), 0);
    EXPECT_TRUE(path("dangling")->remove());
    EXPECT_FALSE(stdfs::is_symlink(dir_ + "/dangling"));
    // The root and the folders right below it are refused.
    for (const char16_t* text : {u"/", u"/tmp", u"/tmp/", u".", u".."}) {
        PathWin* p = keep(s::file::win::newPath(text));
        EXPECT_FALSE(p->remove());
        EXPECT_FALSE(p->renameTo(u16(dir_ + "/x2").c_str()));
        EXPECT_FALSE(p->moveTo(u16(dir_ + "/x3").c_str(), true));
    }
    EXPECT_TRUE(stdfs::exists("/tmp"));
}

TEST_F(PathTest, BufferedStreamsReadAndWrite) {
    PathWin* p = path("out/data.bin");
    // Opening for output makes the missing out folder.
    auto* out = p->openOutput(false);  // creates the folder
    ASSERT_NE(out, nullptr);
    std::vector<uint8_t> data(200000);
    // Multiplying by 13 gives varied bytes, so any byte landing in the wrong place changes the
    // comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    uint32_t n = 0;
    ASSERT_TRUE(out->write(data.data(), 70000, &n));
    EXPECT_EQ(n, 70000u);
    ASSERT_TRUE(out->write(data.data() + 70000, 130000, &n));
    EXPECT_EQ(out->getPosition(), 200000);
    EXPECT_EQ(out->seek(10), 10);
    ASSERT_TRUE(out->write("ABCD", 4, &n));
    EXPECT_EQ(out->seekToEnd(), 200000);
    EXPECT_EQ(out->seek(150000), 150000);
    // Truncating at position 150000 cuts the file there. Releasing the stream then closes it.
    EXPECT_TRUE(out->truncate());
    out->release();  // closes
    // The expected bytes get the same overwrite and cut.
    std::memcpy(data.data() + 10, "ABCD", 4);
    data.resize(150000);

    auto* in = p->openInput();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->size(), 150000);
    std::vector<uint8_t> back(150000);
    uint32_t got = 0, total = 0;
    while (in->read(back.data() + total, 65536, &got)) total += got;
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(total, 150000u);
    EXPECT_EQ(back, data);
    // Positions after each move are absolute: 150000 - 4 = 149996, then 149996 - 6 = 149990.
    EXPECT_EQ(in->seekFromEnd(4), 149996);
    EXPECT_EQ(in->skipBack(6), 149990);
    EXPECT_EQ(in->rewind(), 0);
    in->release();

    auto* all = p->readAll();
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->count(), 150000u);
    EXPECT_EQ(std::memcmp(all->data(), data.data(), data.size()), 0);
    all->release();

    // Appending output keeps what is there.
    auto* more = p->openOutput(true);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->getPosition(), 150000);
    more->write("xyz", 3, &n);
    more->release();
    EXPECT_EQ(stdfs::file_size(dir_ + "/out/data.bin"), 150003u);
}

TEST_F(PathTest, WholeFileWritesReplaceAtomically) {
    put("w/settings.xml", std::string(10000, 'o'));
    // The mode is narrowed to 0600 so the test can check that replacing the file keeps it.
    chmod((dir_ + "/w/settings.xml").c_str(), 0600);
    PathWin* p = path("w/settings.xml");
    auto* bytes = s::thread::take<s::col::_array::ArrayU08>();
    bytes->append("new", 3);
    EXPECT_TRUE(p->writeAll(bytes));
    bytes->release();
    EXPECT_EQ(slurp("w/settings.xml"), "new");
    struct stat st {};
    stat((dir_ + "/w/settings.xml").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // size reflects the new 3 bytes right after writeAll.
    EXPECT_EQ(p->size(), 3);  // the cached status follows the write
    // With the second argument set, the text is appended and stored as UTF-8.
    EXPECT_TRUE(p->writeText(u"+ünï", true));
    EXPECT_EQ(slurp("w/settings.xml"), "new+ünï");
    EXPECT_TRUE(path("w2/deeper/t.txt")->writeText(u"text"));
    EXPECT_EQ(slurp("w2/deeper/t.txt"), "text");
    // Nothing but the target is left in the folder.
    std::vector<std::string> left;
    for (auto& e : stdfs::directory_iterator(dir_ + "/w")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"settings.xml"});
    // A folder in the way is not replaced.
    stdfs::create_directories(dir_ + "/w/folder");
    // A folder at the target name must make the write fail, not be replaced.
    EXPECT_FALSE(path("w/folder")->writeText(u"x"));
    EXPECT_TRUE(stdfs::is_directory(dir_ + "/w/folder"));
}

TEST_F(PathTest, PathArraysSortGroupAndFind) {
    auto* arr = s::thread::take<PathArray>();
    arr->addText(u"/b/Clip.MP4");
    arr->addText(u"/a/z.mkv");
    arr->addText(u"/a/y.mp4");
    // Inserting at 0 shifts the others up, which is why "/a/z.mkv" is found at index 2.
    arr->insert(0, s::file::win::newPath(u"/c/readme"));
    ASSERT_EQ(arr->count(), 4u);
    EXPECT_EQ(arr->findText(u"/a/z.mkv"), 2);
    EXPECT_EQ(arr->findText(u"/a/none"), -1);
    arr->sortByPath();
    std::vector<std::u16string> order;
    for (uint32_t i = 0; i < arr->count(); ++i) order.emplace_back(arr->get(i)->getFullPath());
    EXPECT_EQ(order, (std::vector<std::u16string>{u"/a/y.mp4", u"/a/z.mkv", u"/b/Clip.MP4", u"/c/readme"}));
    // Groups come in extension order with the empty extension first, and ".mp4" and ".MP4" land in
    // one group.
    auto* groups = arr->groupByExtension();
    ASSERT_EQ(groups->count(), 3u);
    auto group = [&](uint32_t i) { return static_cast<s::file::Extension*>(static_cast<s::base::IObject*>(groups->get(i))); };
    EXPECT_EQ(std::u16string(group(0)->name.cStr()), u"");
    EXPECT_EQ(std::u16string(group(1)->name.cStr()), u".mkv");
    EXPECT_EQ(std::u16string(group(2)->name.cStr()), u".mp4");
    EXPECT_EQ(group(2)->getPaths()->count(), 2u);  // .mp4 and .MP4
    groups->release();
    // The path with no extension sorts first. Then removeAtUnordered(0) moves the last entry into
    // slot 0, removeAt(0) drops that entry, and removeLast drops the other .mp4, which leaves only
    // z.mkv.
    arr->sortByExtension();
    EXPECT_EQ(std::u16string(arr->get(0)->getFullPath()), u"/c/readme");
    arr->removeAtUnordered(0);  // the last one takes its place
    EXPECT_EQ(arr->count(), 3u);
    arr->removeAt(0);
    arr->removeLast();
    EXPECT_EQ(arr->count(), 1u);
    EXPECT_EQ(std::u16string(arr->get(0)->getFullPath()), u"/a/z.mkv");
    // An index past the end gives nullptr rather than failing.
    EXPECT_EQ(arr->get(5), nullptr);
    arr->release();
}

TEST_F(PathTest, InternetShortcuts) {
    PathWin* p = path("links/site.url");
    // Creating the shortcut makes the links folder. A second create without overwriting fails and
    // keeps the first URL.
    EXPECT_TRUE(p->createInternetShortcut(u"https://example.org/ä", false));
    EXPECT_FALSE(p->createInternetShortcut(u"https://other.example", false));
    // Passing nullptr makes a new buffer. Later calls reuse and overwrite the buffer they are
    // given.
    StrBuffer* target = p->getUrlTargetInto(nullptr);
    EXPECT_EQ(std::u16string(target->cStr()), u"https://example.org/ä");
    // Only the InternetShortcut section counts, the key matches in either case, and CRLF line ends
    // are stripped.
    put("links/hand.URL", "[Other]\nURL=wrong\n[InternetShortcut]\r\nurl=https://right.example\r\n");
    path("links/hand.URL")->getUrlTargetInto(target);
    EXPECT_EQ(std::u16string(target->cStr()), u"https://right.example");
    put("links/not-a-link.txt", "URL=x");
    // Without an InternetShortcut section the result is empty, even when a URL key is present.
    path("links/not-a-link.txt")->getUrlTargetInto(target);
    EXPECT_EQ(std::u16string(target->cStr()), u"");
    target->release();
}

TEST_F(PathTest, TimesAndWritability) {
    put("t/a.txt", "x");
    put("t/sub/b.txt", "y");
    PathWin* t = path("t");
    // With the last flag set, the times reach files inside sub. The creation time stays positive
    // after passing -1 for it.
    EXPECT_TRUE(t->setTimes(-1, 1000000000, 1100000000, true, true, true, true, true));
    PathWin* b = path("t/sub/b.txt");
    EXPECT_EQ(b->modificationTime(), 1000000000);
    EXPECT_EQ(b->accessTime(), 1100000000);
    EXPECT_GT(b->creationTime(), 0);
    // Without the last flag, only t's own modification time changes and b keeps its earlier one.
    EXPECT_TRUE(t->setTimes(-1, 1200000000, -1, true, true, true, true, false));
    EXPECT_EQ(t->modificationTime(true), 1200000000);
    EXPECT_EQ(b->modificationTime(true), 1000000000);  // not below without the switch
    PathWin* a = path("t/a.txt");
    // Clearing writability sets the read-only attribute, and makeWritable clears it again.
    EXPECT_TRUE(a->setWritable(false));
    EXPECT_TRUE(a->getAttributes() & plat::fs::kAttrReadOnly);
    EXPECT_TRUE(a->makeWritable());
    EXPECT_FALSE(a->getAttributes() & plat::fs::kAttrReadOnly);
    // Hiding goes by a leading dot in the name, so a.txt cannot be hidden but .h can.
    EXPECT_FALSE(a->hide());  // hidden belongs to the name here
    EXPECT_TRUE(path("t/.h")->createFile());
    EXPECT_TRUE(path("t/.h")->hide());
}
