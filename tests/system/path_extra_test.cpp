// Path object operations beyond the everyday ones: random renames, the trash, the kinds of
// files by extension, file system kinds, sizes on disk, the diagnostic listing and the text
// operations that write into a given buffer.
#include "system/file/win/PathWin.h"
#include "tests/system/PathFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using s::file::win::PathWin;
using s::str::strbuffer::StrBuffer;
namespace stdfs = std::filesystem;
using kntest::u16;

namespace {

// Narrows each UTF-16 unit to one char; a null or empty text gives "", and any unit at or above
// 0x80 records a failure in the running test.
std::string utf8(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) {
        EXPECT_LT(*s, 0x80) << "only ASCII names here";
        out += static_cast<char>(*s);
    }
    return out;
}

// Sets an environment variable for the life of the object and puts the old value back.
class EnvVar {
public:
    // The old value is read before the variable is changed, so the destructor can restore it; a
    // null `value` unsets the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Puts back the value seen at construction, or unsets the variable when it had none then.
    ~EnvVar() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string name_;
    // Empty when the variable was unset at construction.
    std::optional<std::string> old_;
};

// Each test gets its own folder from the template "/tmp/kn-pathx-XXXXXX", removed with its path
// objects at the end of the test.
class PathExtraTest : public kntest::PathFixture {
protected:
    PathExtraTest() : PathFixture("/tmp/kn-pathx-XXXXXX") {}
    // The whole file as bytes; a file that cannot be opened gives "".
    static std::string slurp(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names of the entries directly inside dir_/rel ("" lists the test folder); a missing folder
    // gives an empty set, since the error_code form of the iterator ends at once.
    std::set<std::string> entries(const std::string& rel) const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : stdfs::directory_iterator(dir_ + "/" + rel, ec)) out.insert(e.path().filename().string());
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Random renames

TEST_F(PathExtraTest, RandomRenameKeepsLengthDotsAndContent) {
    struct Case {
        const char* name;
        // `times` is how many renames are asked of randomRename.
        const char* shape;  // '?' a random letter or digit, anything else stays as it is
        uint32_t times;
    } cases[] = {
        {"clip.mp4", "????.???", 3},
        {".config", ".??????", 1},  // still hidden
        {"a.b.c", "?.?.?", 2},
        {"a", "?__", 1},
        {"ab", "??__", 4},
        {"folder", "??????", 2},  // a folder, with its entries
    };
    // Each case works in its own subfolder (r0, r1, ...) so the one entry left there after the
    // rename is the renamed object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = std::string("r") + std::to_string(&c - cases);
        const bool folder = std::strcmp(c.name, "folder") == 0;
        // The content is the name itself, checked after the move; the folder case writes
        // folder/inside.txt so the folder exists and has an entry.
        put(sub + "/" + c.name + (folder ? "/inside.txt" : ""), c.name);
        StrBuffer* out = s::thread::take<StrBuffer>();
        // `out` receives the full path the object ends up at.
        ASSERT_TRUE(path(sub + "/" + c.name)->randomRename(c.times, out));
        const std::set<std::string> now = entries(sub);
        // Exactly one entry: the old name is gone and no copy was left behind.
        ASSERT_EQ(now.size(), 1u);
        const std::string name = *now.begin();
        EXPECT_EQ(utf8(out->cStr()), dir_ + "/" + sub + "/" + name);
        // Per the cases, names of one or two units come back with "__" appended ("a" becomes three
        // units, "ab" four); longer names keep their length.
        ASSERT_EQ(name.size(), std::strlen(c.shape)) << name;
        for (size_t i = 0; i < name.size(); ++i) {
            if (c.shape[i] == '?') EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(name[i]))) << name;
            else EXPECT_EQ(name[i], c.shape[i]) << name;
        }
        // The content, or the folder's entry, must have travelled with the rename.
        const std::string moved = dir_ + "/" + sub + "/" + name + (folder ? "/inside.txt" : "");
        EXPECT_EQ(slurp(moved), c.name);
        out->release();
    }
}

// The 62 names "c__" fill every form "x" can take (one random letter or digit plus "__"), so no
// free name exists.
TEST_F(PathExtraTest, RandomRenameNeverReplacesAnEntry) {
    // Every name a one-unit name can become is taken: the rename gives up, and nothing is lost.
    const std::string all = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char c : all) put(std::string("full/") + c + "__", std::string(1, c));
    put("full/x", "original");
    StrBuffer* out = s::thread::take<StrBuffer>();
    EXPECT_FALSE(path("full/x")->randomRename(1, out));
    // On failure `out` still receives the unchanged full path.
    EXPECT_EQ(utf8(out->cStr()), dir_ + "/full/x");
    EXPECT_EQ(slurp(dir_ + "/full/x"), "original");
    for (char c : all) EXPECT_EQ(slurp(dir_ + "/full/" + c + "__"), std::string(1, c));
    // 62 filler files plus "x": nothing removed or overwritten.
    EXPECT_EQ(entries("full").size(), all.size() + 1);
    out->release();
}

TEST_F(PathExtraTest, RandomRenameRefusals) {
    put("f.txt", "x");
    put("...", "dots");
    StrBuffer* out = s::thread::take<StrBuffer>();
    EXPECT_FALSE(path("missing.txt")->randomRename(1, out));
    EXPECT_EQ(utf8(out->cStr()), dir_ + "/missing.txt");
    EXPECT_FALSE(path("/")->randomRename(1, out));
    // An empty path is made directly through newPath, since path("") would name the test folder.
    EXPECT_FALSE(keep(s::file::win::newPath(u""))->randomRename(1, out));
    EXPECT_FALSE(path("...")->randomRename(1, out));  // dots alone have no random form
    EXPECT_EQ(slurp(dir_ + "/..."), "dots");
    // No rename asked: the object stays where it is.
    EXPECT_TRUE(path("f.txt")->randomRename(0, out));
    EXPECT_EQ(utf8(out->cStr()), dir_ + "/f.txt");
    EXPECT_EQ(slurp(dir_ + "/f.txt"), "x");
    out->release();
}

// Both objects learn isFile() before the rename, so the checks afterwards show the cached answers
// are dropped.
TEST_F(PathExtraTest, RenamesForgetCachedFacts) {
    put("one.txt", "1");
    put("two.txt", "2");
    PathWin* one = path("one.txt");
    PathWin* two = path("two.txt");
    ASSERT_TRUE(one->isFile());
    ASSERT_TRUE(two->isFile());
    ASSERT_TRUE(one->renameTo(u16(dir_ + "/moved.txt").c_str()));
    // The default arguments of randomRename are used here.
    ASSERT_TRUE(two->randomRename());
    EXPECT_FALSE(one->isFile());
    EXPECT_FALSE(two->isFile());
    // After the rename the object no longer finds the file, so its size reads 0.
    EXPECT_EQ(two->size(), 0);
}

// ---------------------------------------------------------------------------------------
// The trash

class TrashTest : public PathExtraTest {
protected:
    // The base SetUp must run first because dir_ is only known after it; the trash then lives at
    // dir_/data/Trash.
    void SetUp() override {
        PathExtraTest::SetUp();
        data_ = dir_ + "/data";
        env_.emplace("XDG_DATA_HOME", data_.c_str());
    }
    // The variable is restored before the base removes the folder it pointed into.
    void TearDown() override {
        env_.reset();
        PathExtraTest::TearDown();
    }
    std::string trash() const { return data_ + "/Trash"; }
    // Reads info/<name>.trashinfo; a missing record gives "".
    std::string record(const std::string& name) const { return slurp(trash() + "/info/" + name + ".trashinfo"); }
    // The date of a record shaped "[Trash Info]\nPath=...\nDeletionDate=YYYY-MM-DDThh:mm:ss\n",
    // or empty when the record has another shape.
    static std::string dateOf(const std::string& record) {
        const std::string head = "[Trash Info]\nPath=";
        const std::string key = "\nDeletionDate=";
        // The record must start with the header and Path key.
        if (record.rfind(head, 0) != 0) return {};
        size_t at = record.find(key, head.size());
        // The first line break after the Path value must be the one before DeletionDate, so the
        // path takes one line and no other key sits between them.
        if (at == std::string::npos || record.find('\n', head.size()) != at) return {};
        std::string date = record.substr(at + key.size());
        // 20 = 19 characters of date and time plus the closing line break.
        if (date.size() != 20 || date.back() != '\n') return {};
        date.pop_back();
        for (size_t i = 0; i < date.size(); ++i) {
            char c = date[i];
            // Positions 4 and 7 hold '-', 10 holds 'T', 13 and 16 hold ':', all others digits.
            bool ok = (i == 4 || i == 7) ? c == '-' : i == 10 ? c == 'T' : (i == 13 || i == 16) ? c == ':'
                                                                                               : (c >= '0' && c <= '9');
            if (!ok) return {};
        }
        return date;
    }
    std::string data_;
    std::optional<EnvVar> env_;
};

TEST_F(TrashTest, MovesIntoTheTrashWithARecord) {
    // Names with a space, a percent sign and a non-ASCII letter exercise the escaping of the
    // record's Path.
    put("docs/a b%ä.txt", "first");
    put("docs/sub/a b%ä.txt", "second");
    put("docs/folder/inner.txt", "inner");
    PathWin* first = path("docs/a b%ä.txt");
    EXPECT_TRUE(first->isFile());
    ASSERT_TRUE(first->recycle(false, false));
    EXPECT_FALSE(first->exists());
    EXPECT_FALSE(first->isFile());  // cached facts follow the move
    ASSERT_TRUE(path("docs/sub/a b%ä.txt")->recycle(true, true));
    ASSERT_TRUE(path("docs/folder")->recycle());

    EXPECT_EQ(slurp(trash() + "/files/a b%ä.txt"), "first");
    // The second file of the same name gets " (1)" before its extension.
    EXPECT_EQ(slurp(trash() + "/files/a b%ä (1).txt"), "second");
    EXPECT_EQ(slurp(trash() + "/files/folder/inner.txt"), "inner");
    const std::string r = record("a b%ä.txt");
    // In the record the space is written %20, the percent %25 and "ä" as its UTF-8 bytes %C3%A4.
    EXPECT_EQ(r.substr(0, r.find("\nDeletionDate")), "[Trash Info]\nPath=" + dir_ + "/docs/a%20b%25%C3%A4.txt");
    EXPECT_NE(dateOf(r), "") << r;
    EXPECT_NE(record("a b%ä (1).txt").find("Path=" + dir_ + "/docs/sub/a%20b%25%C3%A4.txt\n"), std::string::npos);
    EXPECT_NE(record("folder").find("Path=" + dir_ + "/docs/folder\n"), std::string::npos);
    // Only "sub" is left in docs: both files and the folder went to the trash.
    EXPECT_EQ(entries("docs"), std::set<std::string>{"sub"});
    EXPECT_EQ(entries("data/Trash/info").size(), 3u);
    // The trash folders the call created are the owner's alone.
    for (const char* sub : {"", "/files", "/info"}) {
        struct stat st {};
        ASSERT_EQ(::stat((trash() + sub).c_str(), &st), 0);
        // Only the owner's read, write and search bits may be set.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
}

TEST_F(TrashTest, SkipsNamesTakenInEitherFolder) {
    // A leftover entry without a record, and a record without an entry, both keep their names.
    put("data/Trash/files/x.txt", "leftover");
    put("data/Trash/info/x (1).txt.trashinfo", "stale");
    put("x.txt", "new");
    ASSERT_TRUE(path("x.txt")->recycle());
    EXPECT_EQ(slurp(trash() + "/files/x.txt"), "leftover");
    EXPECT_EQ(record("x (1).txt"), "stale");
    EXPECT_EQ(slurp(trash() + "/files/x (2).txt"), "new");
    EXPECT_NE(dateOf(record("x (2).txt")), "");
    EXPECT_EQ(entries("data/Trash/info"), (std::set<std::string>{"x (1).txt.trashinfo", "x (2).txt.trashinfo"}));
}

TEST_F(TrashTest, HomeTrashWhenTheDataFolderIsNotSet) {
    const std::string home = dir_ + "/home";
    EnvVar homeVar("HOME", home.c_str());
    int round = 0;
    // An unset, an empty and a relative XDG_DATA_HOME all fall back to HOME/.local/share/Trash;
    // each round's EnvVar restores the variable as the round ends.
    for (const char* data : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        EnvVar dataVar("XDG_DATA_HOME", data);
        const std::string name = "h" + std::to_string(round++);
        put(name, "h");
        ASSERT_TRUE(path(name)->recycle()) << (data ? data : "(unset)");
        EXPECT_EQ(slurp(home + "/.local/share/Trash/files/" + name), "h");
    }
    // With neither HOME nor XDG_DATA_HOME set, there is no trash, so the file must stay.
    EnvVar noHome("HOME", nullptr);
    EnvVar noData("XDG_DATA_HOME", nullptr);
    put("stays", "s");
    EXPECT_FALSE(path("stays")->recycle());
    EXPECT_EQ(slurp(dir_ + "/stays"), "s");
}

TEST_F(TrashTest, Refusals) {
    put("data/Trash/files/old.txt", "old");
    EXPECT_FALSE(path("missing.txt")->recycle());
    // Entries inside the trash, and the trash itself, are refused.
    EXPECT_FALSE(path("data/Trash/files/old.txt")->recycle());  // already in the trash
    EXPECT_FALSE(path("data/Trash")->recycle());
    EXPECT_FALSE(path("/")->recycle());
    EXPECT_FALSE(keep(s::file::win::newPath(u""))->recycle());
    EXPECT_EQ(slurp(trash() + "/files/old.txt"), "old");
    // No record is left behind by any refused call.
    EXPECT_TRUE(entries("data/Trash/info").empty());
}

TEST_F(TrashTest, OtherFileSystemsStayPut) {
    struct stat shm {}, tmp {};
    char tmpl[] = "/dev/shm/kn-pathx-XXXXXX";
    // The test needs /dev/shm on a device other than the test folder's; otherwise it is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir_.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        !mkdtemp(tmpl))
        GTEST_SKIP() << "no second file system to try";
    const std::string other = std::string(tmpl) + "/far.txt";
    std::ofstream(other) << "far";
    EXPECT_FALSE(path(other)->recycle());
    EXPECT_EQ(slurp(other), "far");
    EXPECT_TRUE(entries("data/Trash/files").empty());
    // A record may be written before the move, so its absence shows it is removed when the move
    // fails.
    EXPECT_TRUE(entries("data/Trash/info").empty());  // its record went with the failure
    std::error_code ec;
    // The fixture removes only dir_, so the second folder is cleaned up here.
    stdfs::remove_all(tmpl, ec);
}

// ---------------------------------------------------------------------------------------
// Operations with nothing to do here

TEST_F(PathExtraTest, ShortcutsAndRebootRemovalAnswerAsAbsent) {
    put("a.txt", "x");
    PathWin* p = path("a.txt");
    EXPECT_FALSE(p->createShortcut(u16(dir_ + "/link").c_str(), true));
    EXPECT_FALSE(p->createShortcut(u16(dir_ + "/link.lnk").c_str(), false, u"-x", u"about"));
    EXPECT_FALSE(p->removeOnReboot());
    // No shortcut file may have been written next to a.txt.
    EXPECT_EQ(entries(""), std::set<std::string>{"a.txt"});
    EXPECT_EQ(slurp(dir_ + "/a.txt"), "x");
}

// ---------------------------------------------------------------------------------------
// Questions

TEST_F(PathExtraTest, KindsByExtension) {
    // The files are empty: only their names and kinds matter.
    put("k/run.exe", "");
    put("k/RUN2.EXE", "");
    put("k/go.Lnk", "");
    put("k/site.url", "");
    put("k/site.url.txt", "");
    put("k/.exe", "");  // a hidden name without extension
    // A folder whose name ends in ".exe", to show kinds are given only to files.
    stdfs::create_directories(dir_ + "/k/folder.exe");
    struct Case {
        const char* name;
        bool exe, lnk, url;
    } cases[] = {
        {"run.exe", true, false, false},
        {"RUN2.EXE", true, false, false},
        {"go.Lnk", false, true, false},
        {"site.url", false, false, true},
        {"site.url.txt", false, false, false},
        {".exe", false, false, false},
        {"folder.exe", false, false, false},   // folders are not files
        {"missing.exe", false, false, false},  // nor are missing ones
    };
    // The extension match ignores case, as "RUN2.EXE" and "go.Lnk" show.
    for (const Case& c : cases) {
        PathWin* p = path(std::string("k/") + c.name);
        EXPECT_EQ(p->isExe(), c.exe) << c.name;
        EXPECT_EQ(p->isLnk(), c.lnk) << c.name;
        EXPECT_EQ(p->isUrl(), c.url) << c.name;
    }
}

TEST_F(PathExtraTest, FileSystemKinds) {
    put("f.txt", "x");
    // Neither kind of file system exists where tests run, and no kind is guessed for a path
    // that is not there.
    for (PathWin* p : {path("f.txt"), path(""), path("missing/x"), keep(s::file::win::newPath(u""))}) {
        EXPECT_FALSE(p->isNtfs()) << utf8(p->getFullPath());
        EXPECT_FALSE(p->isFat()) << utf8(p->getFullPath());
    }
}

TEST_F(PathExtraTest, AllocatedSizeIsWholeClusters) {
    struct statvfs v {};
    ASSERT_EQ(statvfs(dir_.c_str(), &v), 0);
    // The block size the file system reports, but never below 512 bytes.
    const int64_t cluster = std::max<int64_t>(512, static_cast<int64_t>(v.f_bsize));
    for (int64_t n : {int64_t(0), int64_t(1), cluster - 1, cluster, cluster + 1, 10 * cluster + 7}) {
        const std::string name = "s" + std::to_string(n);
        put(name, std::string(static_cast<size_t>(n), 'z'));
        // Rounds up to whole clusters: with a cluster of 4096, 4097 bytes give (4097 + 4095) /
        // 4096 * 4096 = 8192, and 0 bytes give 0.
        const int64_t expected = (n + cluster - 1) / cluster * cluster;
        EXPECT_EQ(path(name)->allocatedSize(), expected) << n;
    }
    EXPECT_EQ(path("missing")->allocatedSize(), 0);
    // Cached once per object: growing the file shows only on a new object.
    put("grow", "1");
    PathWin* g = path("grow");
    EXPECT_EQ(g->allocatedSize(), cluster);
    put("grow", std::string(static_cast<size_t>(cluster) + 1, 'g'));
    // The same object still reports one cluster after the file grew to cluster + 1 bytes.
    EXPECT_EQ(g->allocatedSize(), cluster);
    EXPECT_EQ(path("grow")->allocatedSize(), 2 * cluster);
}

// ---------------------------------------------------------------------------------------
// Texts

TEST_F(PathExtraTest, DumpListsThePartsAndChangesNothing) {
    struct Case {
        const char16_t* text;
        const char16_t* listing;
    } cases[] = {
        {u"/videos/a.b.mp4", u"path: /videos/a.b.mp4\nfolder: /videos/\ntitle: a.b\nextension: .mp4\nvalid: yes\n"},
        {u"bare", u"path: bare\nfolder: \ntitle: bare\nextension: \nvalid: yes\n"},
        {u"", u"path: \nfolder: \ntitle: \nextension: \nvalid: no\n"},
    };
    for (const Case& c : cases) {
        PathWin* p = keep(s::file::win::newPath(c.text));
        // A copy made before the listing, to compare with what the object's own folder text reads
        // afterwards.
        const std::u16string folder = p->getFolder();  // the scratch text must survive the listing
        // The object's own folder text, checked after dump to show dump leaves it unchanged.
        const char16_t* scratchText = p->getFolder();
        StrBuffer* out = s::thread::take<StrBuffer>();
        out->assign(u"before\n");
        p->dump(out);
        EXPECT_EQ(std::u16string(out->cStr()), std::u16string(u"before\n") + c.listing);
        EXPECT_EQ(std::u16string(scratchText), folder);
        EXPECT_EQ(std::u16string(p->getFullPath()), std::u16string(c.text));
        // Only an empty text makes an invalid path.
        EXPECT_EQ(p->isValid(), c.text[0] != 0);
        p->dump(nullptr);  // nowhere to write: nothing happens
        out->release();
    }
}

TEST_F(PathExtraTest, TextsIntoBuffers) {
    using Into = StrBuffer* (PathWin::*)(StrBuffer*) const;
    struct Op {
        const char* name;
        Into into;
    } ops[] = {
        {"fullPath", &PathWin::getFullPathInto},
        {"folder", &PathWin::getFolderInto},
        {"folderNoSlash", &PathWin::getFolderNoSlashInto},
        {"nameWithExtension", &PathWin::getNameWithExtensionInto},
        {"title", &PathWin::getTitleInto},
        {"extension", &PathWin::getExtensionInto},
        {"extensionNoDot", &PathWin::getExtensionNoDotInto},
    };
    struct Case {
        const char16_t* text;
        const char16_t* expected[7];  // in the order of `ops`
    } cases[] = {
        {u"/videos/a.b.mp4", {u"/videos/a.b.mp4", u"/videos/", u"/videos", u"a.b.mp4", u"a.b", u".mp4", u"mp4"}},
        {u"/x/", {u"/x", u"/", u"/", u"x", u"x", u"", u""}},
        {u"rel/name.", {u"rel/name.", u"rel/", u"rel", u"name.", u"name", u".", u""}},
        {u"/h/.profile", {u"/h/.profile", u"/h/", u"/h", u".profile", u".profile", u"", u""}},
        {u"", {u"", u"", u"", u"", u"", u"", u""}},
    };
    for (const Case& c : cases) {
        PathWin* p = keep(s::file::win::newPath(c.text));
        const char16_t* scratchText = p->getFolder();
        const std::u16string folder = scratchText;
        for (size_t i = 0; i < std::size(ops); ++i) {
            SCOPED_TRACE(std::string(ops[i].name) + " of " + utf8(c.text));
            const Into into = ops[i].into;
            // Without a buffer: a new one for the caller.
            StrBuffer* fresh = (p->*into)(nullptr);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(std::u16string(fresh->cStr()), c.expected[i]);
            // With one: its old text is replaced, and the same buffer comes back.
            StrBuffer* given = s::thread::take<StrBuffer>();
            given->assign(u"old text");
            EXPECT_EQ((p->*into)(given), given);
            EXPECT_EQ(std::u16string(given->cStr()), c.expected[i]);
            given->release();
            fresh->release();
        }
        // None of the seven operations changed the text that getFolder() returned beforehand.
        EXPECT_EQ(std::u16string(scratchText), folder);  // the object's own text is untouched
    }
}

TEST_F(PathExtraTest, SizeTextsIntoBuffers) {
    // Worked values: 1280 / 1024 = 1.25 KB, and 1536000 / 1048576 = 1.4648..., shown as 1.46 MB.
    struct Case {
        int64_t size;
        const char16_t* text;
    } cases[] = {
        {0, u"0 bytes"},
        {1023, u"1023 bytes"},
        {1024, u"1.00 KB"},
        {1280, u"1.25 KB"},
        {150 * 1024, u"150 KB"},
        {1536000, u"1.46 MB"},
        {int64_t(5) << 30, u"5.00 GB"},
    };
    StrBuffer* out = s::thread::take<StrBuffer>();
    for (const Case& c : cases) {
        const std::string name = std::string("z").append(std::to_string(c.size));
        std::ofstream(dir_ + "/" + name).close();
        // Only the file's size is set; the 5 GB case takes little real space.
        stdfs::resize_file(dir_ + "/" + name, static_cast<uintmax_t>(c.size));  // sparse
        out->assign(u"old");
        EXPECT_EQ(path(name)->getSizeTextInto(out), out);
        EXPECT_EQ(std::u16string(out->cStr()), c.text) << c.size;
    }
    // Folders and missing files have no size text.
    for (const char* name : {"", "missing"}) {
        out->assign(u"old");
        path(name)->getSizeTextInto(out);
        EXPECT_EQ(std::u16string(out->cStr()), u"") << name;
    }
    // One buffer served every case, each starting from "old" so a text left unwritten would show.
    out->release();
}

} // namespace
