/*
 * Checks the platform file layer against real POSIX objects made in a fresh temporary folder for
 * each test: plain, hidden and read-only files, folders, FIFOs, sockets, devices, and symbolic
 * links that dangle or loop. The fixture makes the folder in SetUp and removes it with its
 * contents in TearDown. Its helpers put and slurp write and read files through the standard
 * streams, so results are checked apart from the layer under test. Each test builds its objects,
 * then compares the layer's answers for attributes, status, access, handles, listings and changes
 * with fixed expected values, often from a table of traced cases.
 */
#include "platform/fs/Fs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pf = plat::fs;
namespace stdfs = std::filesystem;

namespace {

// Each test gets its own folder, so listings count only what that test put there, as with the
// three entries expected after the atomic writes.
class PlatformFs : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six trailing X characters in place, so the template must be a
        // writable array and the final name is read back from it.
        char tmpl[] = "/tmp/kn-fs-XXXXXX";
        // A failed folder creation stops the test, since every path below is built on dir_.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failure instead of throwing, so cleanup cannot abort
        // the run.
        stdfs::remove_all(dir_, ec);
    }
    // Writes the text in binary mode and returns the full path; the temporary stream is closed,
    // and its data flushed, at the end of the statement, before the caller uses the path.
    std::string put(const std::string& name, const std::string& text) {
        std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Reads a whole file as bytes; a file that cannot be opened gives an empty string because the
    // failed stream yields an empty range.
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir_;
};

} // namespace

TEST_F(PlatformFs, AttributesAndStatusOfEveryKind) {
    std::string file = put("a.txt", "12345");
    std::string hidden = put(".hidden", "");
    std::string ro = put("ro.txt", "x");
    // Mode 0444 removes every write bit, which the layer must report as read-only.
    chmod(ro.c_str(), 0444);
    std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string dangling = dir_ + "/dangling";
    ASSERT_EQ(symlink("/nonexistent/target", dangling.c_str()), 0);
    std::string link = dir_ + "/link";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);

    // The symbolic link reports its target's kind and size plus the reparse-point bit, and the
    // FIFO gets only the normal bit. A dangling link, a missing name and the empty path all give
    // invalid attributes, kind None and size 0.
    struct Case {
        std::string path;
        uint32_t attributes;
        pf::Kind kind;
        int64_t size;
    } cases[] = {
        {file, pf::kAttrArchive, pf::Kind::File, 5},
        {hidden, pf::kAttrArchive | pf::kAttrHidden, pf::Kind::File, 0},
        {ro, pf::kAttrArchive | pf::kAttrReadOnly, pf::Kind::File, 1},
        {dir_, pf::kAttrDirectory, pf::Kind::Directory, 0},
        {fifo, pf::kAttrNormal, pf::Kind::Other, 0},
        {link, pf::kAttrArchive | pf::kAttrReparsePoint, pf::Kind::File, 5},
        {dangling, pf::kInvalidAttributes, pf::Kind::None, 0},
        {dir_ + "/missing", pf::kInvalidAttributes, pf::Kind::None, 0},
        {"", pf::kInvalidAttributes, pf::Kind::None, 0},
    };
    // A fresh default Status is made in each pass, so a failed stat is checked against kind None
    // and size 0; stat's result must be true exactly when a kind is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pf::attributes(c.path), c.attributes);
        pf::Status st;
        EXPECT_EQ(pf::stat(c.path, &st), c.kind != pf::Kind::None);
        EXPECT_EQ(st.kind, c.kind);
        EXPECT_EQ(st.size, c.size);
    }
    pf::Status st;
    EXPECT_FALSE(pf::stat(dangling, &st)); // no target, but the link itself is described
    EXPECT_TRUE(st.isLink);
    EXPECT_TRUE(pf::access(file, pf::kAccessReadWrite));
    // Existence follows the link, so a link whose target is missing counts as absent.
    EXPECT_FALSE(pf::access(dangling, pf::kAccessExists));
    EXPECT_FALSE(pf::access("", pf::kAccessExists));
}

TEST_F(PlatformFs, OpeningAFifoOrAFolderNeverBlocks) {
    std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No writer is attached: a blocking open would hang here.
    EXPECT_EQ(pf::open(fifo, pf::kOpenRead), pf::kNoFile);
    // Even when creation and truncation are asked for, an existing FIFO is refused rather than
    // opened or replaced.
    EXPECT_EQ(pf::open(fifo, pf::kOpenReadWrite | pf::kOpenCreate | pf::kOpenTruncate), pf::kNoFile);
    EXPECT_EQ(pf::open(dir_, pf::kOpenRead), pf::kNoFile);
    EXPECT_EQ(pf::open("", pf::kOpenRead), pf::kNoFile);
    EXPECT_EQ(pf::open(dir_ + "/missing", pf::kOpenRead), pf::kNoFile);
    // The atomic write must not swap the FIFO for a file, and the failed copy must not leave a
    // partial destination, which the exists check confirms.
    EXPECT_FALSE(pf::writeFileAtomic(fifo, "x", 1));
    EXPECT_FALSE(pf::copyFile(fifo, dir_ + "/copy", true));
    EXPECT_FALSE(stdfs::exists(dir_ + "/copy"));
}

// Paths that cannot be reached whatever the permissions (the tests may run as root): through
// a regular file, a name or a path too long for the system, a link that points at itself.
// Every question answers "absent" and every change fails, at once.
TEST_F(PlatformFs, UnreachablePathsAnswerAsAbsent) {
    std::string file = put("a.txt", "12345");
    std::string loop = dir_ + "/loop";
    // The relative target names the link itself, so any lookup through it loops until the system
    // gives ELOOP.
    ASSERT_EQ(symlink("loop", loop.c_str()), 0);
    // One character over NAME_MAX in a single component is too long whatever the total length.
    std::string longName = dir_ + "/" + std::string(NAME_MAX + 1, 'n');
    std::string longPath = dir_;
    // Appends 201-character pieces until the whole path passes PATH_MAX; each component is short,
    // so the error comes from the total length.
    while (longPath.size() <= PATH_MAX)
        longPath += "/" + std::string(200, 'd');
    struct Case {
        const char* what;
        std::string path;
        int error;
    } cases[] = {
        {"through a file", file + "/child", ENOTDIR},
        {"deep through a file", file + "/child/deeper.txt", ENOTDIR},
        {"name too long", longName, ENAMETOOLONG},
        {"path too long", longPath, ENAMETOOLONG},
        {"link loop", loop + "/x", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Status st;
        // size is preset to a non-zero value, so the check below proves that a failed stat clears
        // it to 0 rather than leaving it untouched.
        st.size = 99;
        EXPECT_FALSE(pf::stat(c.path, &st));
        EXPECT_EQ(st.kind, pf::Kind::None);
        EXPECT_EQ(st.size, 0);
        // lastError must hold the error of the failed stat, and it differs from case to case.
        EXPECT_EQ(pf::lastError(), c.error);
        EXPECT_EQ(pf::attributes(c.path), pf::kInvalidAttributes);
        EXPECT_FALSE(pf::access(c.path, pf::kAccessExists));
        EXPECT_FALSE(pf::access(c.path, pf::kAccessRead));
        EXPECT_EQ(pf::open(c.path, pf::kOpenRead), pf::kNoFile);
        EXPECT_EQ(pf::open(c.path, pf::kOpenReadWrite | pf::kOpenCreate | pf::kOpenTruncate), pf::kNoFile);
        // After both opens the error is still the case's own, so open fails on the path itself and
        // not with a generic code.
        EXPECT_EQ(pf::lastError(), c.error);
        std::vector<pf::DirEntry> entries;
        EXPECT_FALSE(pf::listDirectory(c.path, &entries));
        EXPECT_TRUE(entries.empty());
        EXPECT_FALSE(pf::makeDirectory(c.path));
        EXPECT_FALSE(pf::createNewFile(c.path));
        EXPECT_FALSE(pf::writeFileAtomic(c.path, "x", 1));
        // The case path is used once as destination and once as source; after the loop, the intact
        // source text and the absent copy show that neither direction wrote anything.
        EXPECT_FALSE(pf::copyFile(file, c.path, true));
        EXPECT_FALSE(pf::copyFile(c.path, dir_ + "/copy", true));
        EXPECT_FALSE(pf::rename(file, c.path, true));
        EXPECT_FALSE(pf::removeFile(c.path));
        EXPECT_FALSE(pf::removeDirectory(c.path));
        EXPECT_FALSE(pf::setTimes(c.path, 1, 1));
        EXPECT_EQ(pf::readLink(c.path), "");
    }
    // Nothing was made or lost on the way.
    EXPECT_EQ(slurp(file), "12345");
    EXPECT_FALSE(stdfs::exists(dir_ + "/copy"));
    // The loop itself is a link whose target never resolves.
    pf::Status st;
    // The loop is a real link, so stat describes it (isLink) while still failing with ELOOP when
    // it follows it.
    EXPECT_FALSE(pf::stat(loop, &st));
    EXPECT_TRUE(st.isLink);
    EXPECT_EQ(pf::lastError(), ELOOP);
    EXPECT_EQ(pf::attributes(loop), pf::kInvalidAttributes);
    EXPECT_EQ(pf::open(loop, pf::kOpenRead), pf::kNoFile);
}

// A socket and a device exist but hold no file: they are refused, never read or replaced.
TEST_F(PlatformFs, SocketsAndDevicesAreNotFiles) {
    std::string sock = dir_ + "/sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path is a fixed array. This check leaves room for the terminating zero, which the
    // zero-initialised addr already holds past the copied name.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::copy(sock.begin(), sock.end(), addr.sun_path);
    // Binding creates the socket's name in the folder, where it stays as a socket entry.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd); // the socket's name stays in the folder
    pf::Status st;
    EXPECT_TRUE(pf::stat(sock, &st));
    EXPECT_EQ(st.kind, pf::Kind::Other);
    // Like the FIFO, a socket gets the plain normal attribute, not archive.
    EXPECT_EQ(pf::attributes(sock), pf::kAttrNormal);
    EXPECT_EQ(pf::open(sock, pf::kOpenRead), pf::kNoFile);
    EXPECT_EQ(pf::open(sock, pf::kOpenReadWrite | pf::kOpenCreate | pf::kOpenTruncate), pf::kNoFile);
    EXPECT_FALSE(pf::createNewFile(sock));
    EXPECT_FALSE(pf::writeFileAtomic(sock, "x", 1));
    EXPECT_FALSE(pf::copyFile(sock, dir_ + "/copy", true));
    EXPECT_FALSE(stdfs::exists(dir_ + "/copy"));
    struct ::stat raw {};
    // lstat, outside the layer, confirms that the failed writes did not replace the socket with a
    // regular file.
    ASSERT_EQ(::lstat(sock.c_str(), &raw), 0);
    EXPECT_TRUE(S_ISSOCK(raw.st_mode)) << "the socket was not replaced";
    std::vector<pf::DirEntry> entries;
    ASSERT_TRUE(pf::listDirectory(dir_, &entries));
    // The socket is the only entry, since the failed copy left nothing in the folder.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, pf::Kind::Other);
    EXPECT_EQ(entries[0].attributes, pf::kAttrNormal);
    // A device that never runs dry would make a whole-file read endless.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(device);
        if (!pf::stat(device, &st)) continue; // not every sandbox has them
        EXPECT_EQ(st.kind, pf::Kind::Other);
        EXPECT_EQ(pf::open(device, pf::kOpenRead), pf::kNoFile);
        EXPECT_FALSE(pf::copyFile(device, dir_ + "/copy", true));
    }
    EXPECT_FALSE(stdfs::exists(dir_ + "/copy"));
}

TEST_F(PlatformFs, HandlesReadWriteSeekAndTruncate) {
    std::string path = dir_ + "/data.bin";
    pf::FileHandle h = pf::open(path, pf::kOpenReadWrite | pf::kOpenCreate | pf::kOpenTruncate);
    ASSERT_NE(h, pf::kNoFile);
    ASSERT_TRUE(pf::write(h, "hello world", 11));
    EXPECT_EQ(pf::size(h), 11);
    // Origin 0 counts from the start, so the new offset is 6, and the read gets the last 5 of the
    // 11 bytes, "world".
    EXPECT_EQ(pf::seek(h, 6, 0), 6);
    char buf[16] = {};
    EXPECT_EQ(pf::read(h, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    // At end of file read returns 0, not -1.
    EXPECT_EQ(pf::read(h, buf, sizeof buf), 0);
    // Truncating to 5 keeps "hello"; flush and close must both succeed before the standard stream
    // reads the file back.
    ASSERT_TRUE(pf::truncate(h, 5));
    EXPECT_TRUE(pf::flush(h));
    EXPECT_TRUE(pf::close(h));
    EXPECT_EQ(slurp(path), "hello");
    // Exclusive creation fails because the file now exists.
    EXPECT_EQ(pf::open(path, pf::kOpenReadWrite | pf::kOpenCreate | pf::kOpenExclusive), pf::kNoFile);
    // The invalid handle makes read return -1.
    EXPECT_EQ(pf::read(pf::kNoFile, buf, 1), -1);
}

TEST_F(PlatformFs, AtomicWriteReplacesWholeAndKeepsModeAndLinks) {
    std::string path = put("settings.xml", "old contents that are longer");
    // A distinctive mode, checked after the rewrite to show that the replacement kept it.
    chmod(path.c_str(), 0640);
    std::string link = dir_ + "/via-link.xml";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    // Writing through the link replaces the target's contents while the link stays a link; the
    // shorter new text must leave no tail of the old one.
    ASSERT_TRUE(pf::writeFileAtomic(link, "new", 3));
    EXPECT_EQ(slurp(path), "new");
    EXPECT_TRUE(stdfs::is_symlink(link));
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Zero bytes still create the file, with size 0.
    ASSERT_TRUE(pf::writeFileAtomic(dir_ + "/fresh", "", 0));
    EXPECT_EQ(stdfs::file_size(dir_ + "/fresh"), 0u);
    // No temporary file is left behind.
    std::vector<pf::DirEntry> entries;
    ASSERT_TRUE(pf::listDirectory(dir_, &entries));
    // Three entries: settings.xml, the link and fresh, so no temporary name remains.
    EXPECT_EQ(entries.size(), 3u);
    // A missing parent folder makes the write fail instead of creating the parent.
    EXPECT_FALSE(pf::writeFileAtomic(dir_ + "/no/such/folder/x", "x", 1));
}

TEST_F(PlatformFs, ListingIsSortedAndMarksHiddenEntries) {
    put("b", "1");
    put(".a", "22");
    ASSERT_TRUE(pf::makeDirectory(dir_ + "/c"));
    ASSERT_EQ(symlink("/nonexistent", (dir_ + "/d").c_str()), 0);
    std::vector<pf::DirEntry> entries;
    ASSERT_TRUE(pf::listDirectory(dir_, &entries));
    // Entries come sorted by name: ".a", "b", "c", "d", since '.' sorts before letters.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, ".a");
    EXPECT_TRUE(entries[0].attributes & pf::kAttrHidden);
    EXPECT_EQ(entries[0].size, 2);
    EXPECT_EQ(entries[1].name, "b");
    EXPECT_EQ(entries[2].kind, pf::Kind::Directory);
    EXPECT_TRUE(entries[3].isLink);
    // A dangling link is listed with isLink set and kind Other, whereas stat gives kind None for
    // it.
    EXPECT_EQ(entries[3].kind, pf::Kind::Other);
    // A regular file and the empty path cannot be listed.
    EXPECT_FALSE(pf::listDirectory(dir_ + "/b", &entries));
    EXPECT_FALSE(pf::listDirectory("", &entries));
}

TEST_F(PlatformFs, RenameCopyAndRemove) {
    std::string a = put("a", "A"), b = put("b", "B");
    // Without replace, renaming onto an existing name fails and b keeps its text; copyFile behaves
    // the same below.
    EXPECT_FALSE(pf::rename(a, b, false));
    EXPECT_EQ(slurp(b), "B");
    EXPECT_FALSE(pf::copyFile(a, b, false));
    ASSERT_TRUE(pf::copyFile(a, b, true));
    EXPECT_EQ(slurp(b), "A");
    ASSERT_TRUE(pf::rename(a, dir_ + "/c", false));
    EXPECT_FALSE(stdfs::exists(a));
    // With replace, the rename overwrites b, so b holds "A" and c is gone.
    ASSERT_TRUE(pf::rename(dir_ + "/c", b, true));
    // createNewFile succeeds only while the name is new.
    EXPECT_TRUE(pf::createNewFile(a));
    EXPECT_FALSE(pf::createNewFile(a));
    EXPECT_TRUE(pf::removeFile(a));
    // Removing a file that is already gone fails.
    EXPECT_FALSE(pf::removeFile(a));
    // Clearing write permission shows as the read-only attribute; setting the attributes to
    // archive alone clears it again.
    ASSERT_TRUE(pf::setWritable(b, false));
    EXPECT_TRUE(pf::attributes(b) & pf::kAttrReadOnly);
    EXPECT_TRUE(pf::setAttributes(b, pf::kAttrArchive));
    EXPECT_FALSE(pf::attributes(b) & pf::kAttrReadOnly);
    EXPECT_FALSE(pf::setAttributes(b, pf::kAttrHidden));  // hidden is part of the name
    // Only the second time is checked afterwards, read back through stat as the modification time.
    ASSERT_TRUE(pf::setTimes(b, -1, 1000000000));
    pf::Status st;
    ASSERT_TRUE(pf::stat(b, &st));
    EXPECT_EQ(st.modificationTime, 1000000000);
    // Only a positive value is required; the size depends on the file system.
    EXPECT_GT(pf::clusterSize(dir_), 0u);
}
