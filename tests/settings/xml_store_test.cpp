/*
 * Tests the XML-file settings store through its public calls. Each test opens a store on a path
 * inside a fresh temporary folder, writes and reads values, and compares the written file's bytes
 * with an exact expected string. Values change only the store's in-memory document until flush
 * writes it out, or at once when automatic flushing is on. File checks therefore follow either a
 * flush or a setter called with automatic flushing on. Stores are released when a test is done,
 * and so are the arrays taken for byte values.
 */
#include "core/col/_array/ArrayU08.h"
#include "settings/xml/MappedData.h"
#include "xml/Node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using s::col::_array::ArrayU08;
using XmlStore = s::xml::MappedData;

namespace {

// Owns a folder made under /tmp for one test and removes it with everything in it when it goes out
// of scope, so each case of a loop starts with no file.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/kn_settings_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Widens byte by byte, one char16_t per char, which keeps the ASCII paths used here intact; an
    // empty rel gives the folder itself, as openInFolder takes it.
    std::u16string wide(const std::string& rel = "") const {
        std::string p = rel.empty() ? path : path + "/" + rel;
        return std::u16string(p.begin(), p.end());
    }
    // Reads the whole file as raw bytes; a missing file gives an empty string, since the stream
    // then yields nothing.
    std::string read(const std::string& rel) const {
        std::ifstream in(path + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates the parent folders first so a relative path with folders can be written; the
    // temporary stream is closed at the end of the statement, before any store opens the file.
    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path + "/" + rel).parent_path());
        std::ofstream(path + "/" + rel, std::ios::binary) << bytes;
    }
};

// Turns a returned string into one EXPECT_EQ can compare, mapping a null pointer to the text
// <null> rather than building a string from null.
std::u16string str(const char16_t* t) { return t ? std::u16string(t) : u"<null>"; }

} // namespace

// openInFolder puts the file at savedata/SaveData.xml under the given folder, and setting a value
// creates nothing until flush makes the folder and file. An empty value name stores the value as
// the element's text, not as an attribute.
TEST(XmlStore, MissingFileStartsEmptyAndTheFirstFlushCreatesFolderAndFile) {
    TempDir dir;
    XmlStore* store = XmlStore::openInFolder(dir.wide().c_str());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->setString(u"Language", u"", u"English"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/savedata"));
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(dir.read("savedata/SaveData.xml"), "<savedata><Language>English</Language></savedata>");
    store->release();
}

// Writes every type, releases the store, then opens the same path afresh, so each value must
// survive the file's text form. The string with quotes, angle brackets, ampersand and CRLF checks
// escaping, and the padded one checks that surrounding spaces are kept.
TEST(XmlStore, EveryValueTypeRoundTripsThroughTheFile) {
    TempDir dir;
    std::u16string path = dir.wide("s.xml");
    XmlStore* store = XmlStore::open(path.c_str());
    const char16_t* sec = u"MainWindow\\View";
    store->setUInt8(sec, u"U8", 200);
    store->setUInt16(sec, u"U16", 60000);
    store->setUInt32(sec, u"U32", 4000000000u);
    store->setUInt64(sec, u"U64", 0xFEDCBA9876543210ull);
    store->setInt8(sec, u"I8", -100);
    store->setInt16(sec, u"I16", -30000);
    store->setInt32(sec, u"I32", -2000000000);
    store->setInt64(sec, u"I64", -9000000000000LL);
    store->setFloat(sec, u"F", 0.75f);
    store->setDouble(sec, u"D", 12345.5);
    store->setBool(sec, u"B1", true);
    store->setBool(sec, u"B0", false);
    store->setString(sec, u"S", u"a \"quoted\" <text> & more\r\nline");
    store->setString(sec, u"", u"  padded  ");
    store->setExpandableString(u"Paths", u"Home", u"%HOME%/x");
    ArrayU08* bytes = s::thread::take<ArrayU08>();
    bytes->add(0x01);
    bytes->add(0xAB);
    store->setBytes(sec, u"Bytes", bytes);
    bytes->release();
    ASSERT_TRUE(store->flush());
    store->release();

    XmlStore* back = XmlStore::open(path.c_str());
    EXPECT_EQ(back->getUInt8(sec, u"U8", 0), 200);
    EXPECT_EQ(back->getUInt16(sec, u"U16", 0), 60000);
    EXPECT_EQ(back->getUInt32(sec, u"U32", 0), 4000000000u);
    EXPECT_EQ(back->getUInt64(sec, u"U64", 0), 0xFEDCBA9876543210ull);
    EXPECT_EQ(back->getInt8(sec, u"I8", 0), -100);
    EXPECT_EQ(back->getInt16(sec, u"I16", 0), -30000);
    EXPECT_EQ(back->getInt32(sec, u"I32", 0), -2000000000);
    EXPECT_EQ(back->getInt64(sec, u"I64", 0), -9000000000000LL);
    EXPECT_EQ(back->getFloat(sec, u"F", 0), 0.75f);
    EXPECT_EQ(back->getDouble(sec, u"D", 0), 12345.5);
    EXPECT_TRUE(back->getBool(sec, u"B1", false));
    EXPECT_FALSE(back->getBool(sec, u"B0", true));
    EXPECT_EQ(str(back->getString(sec, u"S", u"")), u"a \"quoted\" <text> & more\r\nline");
    // Starts true so the EXPECT_FALSE below proves the getter wrote false for a plain string.
    bool expandable = true;
    EXPECT_EQ(str(back->getString(sec, u"", u"", &expandable, true)), u"  padded  ");
    EXPECT_FALSE(expandable);
    EXPECT_EQ(str(back->getString(u"Paths", u"Home", u"")), u"%HOME%/x");
    ArrayU08* read = back->getBytes(sec, u"Bytes", nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->count(), 2u);
    EXPECT_EQ(read->get(0), 0x01);
    EXPECT_EQ(read->get(1), 0xAB);
    // A missing value empties the array; a missing section leaves it as it was.
    back->getBytes(sec, u"Nothing", read);
    EXPECT_EQ(read->count(), 0u);
    read->add(7);
    // With a missing section the same array pointer comes back untouched (count stays 1), and
    // passing a null array gives null back.
    EXPECT_EQ(back->getBytes(u"No\\Such", u"Bytes", read), read);
    EXPECT_EQ(read->count(), 1u);
    EXPECT_EQ(back->getBytes(u"No\\Such", u"Bytes", nullptr), nullptr);
    read->release();
    back->release();
}

// Setting width after Width replaces the same value and moves it after X, so the file holds X then
// width, with the newest spelling of the name.
TEST(XmlStore, UpdatedValuesMoveToTheEndAndNamesIgnoreCase) {
    TempDir dir;
    XmlStore* store = XmlStore::open(dir.wide("s.xml").c_str());
    store->setInt32(u"MainWindow\\View", u"Width", 650);
    store->setInt32(u"MainWindow\\View", u"X", 10);
    store->setInt32(u"MainWindow\\View", u"width", 700);
    store->flush();
    EXPECT_EQ(dir.read("s.xml"), "<savedata><MainWindow><View X=\"10\" width=\"700\"></View></MainWindow></savedata>");
    EXPECT_EQ(store->getInt32(u"MainWindow\\View", u"WIDTH", 0), 700);
    // Section names are exact, except when the same path (ignoring case) was the last one.
    EXPECT_EQ(store->getInt32(u"mainwindow\\view", u"X", -1), 10);
    // A forward slash separates sections like a backslash does, and value names match ignoring
    // case.
    EXPECT_TRUE(store->valueExists(u"MainWindow/View", u"x"));
    EXPECT_EQ(store->getInt32(u"Other", u"X", -1), -1);
    // Reading another section in between ends the case-insensitive match, so the same lowercase
    // path now misses and gives the default -1.
    EXPECT_EQ(store->getInt32(u"mainwindow\\view", u"X", -1), -1);
    store->release();
}

// With automatic flush on, each change is written at once, so the file can be read right after
// each call. Deleting the inner View leaves MainWindow with its own attribute, and deleting its
// last value leaves an empty element.
TEST(XmlStore, DeletingSectionsAndValues) {
    TempDir dir;
    XmlStore* store = XmlStore::open(dir.wide("s.xml").c_str());
    store->setAutoFlush(true);
    store->setString(u"Language", u"", u"English");
    store->setInt32(u"MainWindow\\View", u"X", 1);
    store->setInt32(u"MainWindow", u"Y", 2);
    store->deleteSection(u"MainWindow\\View");
    EXPECT_EQ(dir.read("s.xml"), "<savedata><Language>English</Language><MainWindow Y=\"2\"></MainWindow></savedata>");
    store->deleteSection(u"Language");
    store->deleteValue(u"MainWindow", u"y");
    EXPECT_EQ(dir.read("s.xml"), "<savedata><MainWindow></MainWindow></savedata>");
    EXPECT_FALSE(store->selectSection(u"Language"));
    EXPECT_EQ(str(store->getString(u"Language", u"", u"dflt")), u"dflt");
    const char16_t* dflt = u"German";
    // For a missing value the default pointer itself is returned, so the two pointers compare
    // equal.
    EXPECT_EQ(store->getString(u"Language", u"", dflt), dflt);
    store->deleteSection(u"Nothing\\Here");
    store->deleteValue(u"Nothing", u"x");
    store->release();
}

// Each damaged file loads as an empty document named savedata. Opening it leaves the file on disk
// unchanged, and the next flush overwrites it with only the new value.
TEST(XmlStore, CorruptOrTruncatedFilesLoadEmptyAndStayUntilTheNextSave) {
    const std::string good = "<savedata><Language>German</Language><View TabIndex=\"1\"></View></savedata>";
    // Cut before the last '>', cut after 20 bytes, four zero bytes, plain text, an attribute with
    // an unclosed quote, and an empty file.
    const std::string cases[] = {
        good.substr(0, good.size() - 1),  // truncated
        good.substr(0, 20),
        std::string("\0\0\0\0", 4),
        "garbage without markup",
        "<savedata><View TabIndex=\"1></View></savedata>",
        "",
    };
    for (const std::string& bytes : cases) {
        TempDir dir;
        dir.write("s.xml", bytes);
        XmlStore* store = XmlStore::open(dir.wide("s.xml").c_str());
        EXPECT_FALSE(store->selectSection(u"Language"));
        EXPECT_EQ(store->getInt32(u"View", u"TabIndex", -1), -1);
        EXPECT_EQ(std::u16string(store->document()->getName()), u"savedata");
        EXPECT_EQ(dir.read("s.xml"), bytes);
        store->setInt32(u"View", u"TabIndex", 2);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(dir.read("s.xml"), "<savedata><View TabIndex=\"2\"></View></savedata>");
        store->release();
    }
    // A complete file of another root name is used as it is.
    TempDir dir;
    // A complete document keeps its own root name, and the attribute of a self-closed View element
    // is still read.
    dir.write("s.xml", "<other><View TabIndex=\"3\"/></other>");
    XmlStore* store = XmlStore::open(dir.wide("s.xml").c_str());
    EXPECT_EQ(store->getInt32(u"View", u"TabIndex", -1), 3);
    store->release();
}

TEST(XmlStore, NamesTheFileCannotHoldAreRefused) {
    TempDir dir;
    XmlStore* store = XmlStore::open(dir.wide("s.xml").c_str());
    EXPECT_FALSE(store->setInt32(u"Bad Section", u"X", 1));
    EXPECT_FALSE(store->setInt32(u"Good", u"bad name", 1));
    EXPECT_FALSE(store->setInt32(u"Good", u"a=b", 1));
    EXPECT_FALSE(store->setInt32(u"<x>", u"X", 1));
    EXPECT_TRUE(store->setInt32(u"\\Good\\\\Inner\\", u"X", 1));
    EXPECT_EQ(store->getInt32(u"Good/Inner", u"X", 0), 1);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(dir.read("s.xml"), "<savedata><Good><Inner X=\"1\"></Inner></Good></savedata>");
    store->release();
}

TEST(XmlStore, AFailedFlushReportsFalseAndKeepsTheOldFile) {
    TempDir dir;
    dir.write("s.xml", "<savedata></savedata>");
    XmlStore* store = XmlStore::open(dir.wide("s.xml").c_str());
    store->setAutoFlush(true);
    EXPECT_TRUE(store->setInt32(u"A", u"X", 1));
    // Runs only when not root, since root can still write into a read-only folder. Permissions are
    // restored before reading the file, so the old content can be checked and TempDir can remove
    // the folder.
    if (geteuid() != 0) {
        std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(store->setInt32(u"A", u"X", 2));
        std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
        EXPECT_EQ(dir.read("s.xml"), "<savedata><A X=\"1\"></A></savedata>");
    }
    store->release();
    // Failures that do not depend on permissions (the tests may run as root): the folder
    // cannot be made because a file has its name, and the target is a folder.
    dir.write("blocker", "x");
    XmlStore* blocked = XmlStore::open(dir.wide("blocker/s.xml").c_str());
    // Succeeds because automatic flush is off and only memory changes; flush then fails since
    // blocker is a file, and once automatic flush is on, the setter reports that failure.
    EXPECT_TRUE(blocked->setInt32(u"A", u"X", 1));
    EXPECT_FALSE(blocked->flush());
    blocked->setAutoFlush(true);
    EXPECT_FALSE(blocked->setInt32(u"A", u"X", 2));
    blocked->release();
    // folder.xml is a non-empty folder, so a flush to it fails; the last checks show that the
    // failed flushes left both blocker and the folder as they were.
    std::filesystem::create_directories(dir.path + "/folder.xml/inner");
    XmlStore* onFolder = XmlStore::open(dir.wide("folder.xml").c_str());
    EXPECT_FALSE(onFolder->flush());
    onFolder->release();
    EXPECT_EQ(dir.read("blocker"), "x");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/folder.xml/inner"));
}
