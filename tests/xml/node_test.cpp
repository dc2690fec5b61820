/*
 * Tests the XML node: how text is escaped when stored and unescaped and trimmed when read, how the
 * parser treats well-formed, broken and deeply nested input, the typed setters and getters,
 * children, and saving and loading files. Each test takes nodes from the thread pool through Doc
 * and reads text out through Buf, so every pooled object goes back when its scope ends. Values are
 * checked both raw, in the escaped form the node stores, and through getText, which undoes the
 * escaping.
 */
#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "system/file/win/PathWin.h"
#include "xml/Node.h"
#include "xml/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using s::col::_array::ArrayU08;
using s::str::strbuffer::StrBuffer;
using s::xml::Node;

namespace {

// A node from the pool, given back at the end of the test.
struct Doc {
    // take and release pair up; the destructor runs even when an ASSERT leaves the test early, so
    // the node still goes back to the pool.
    Node* node = s::thread::take<Node>();
    ~Doc() { node->release(); }
    Node* operator->() const { return node; }
};

struct Buf {
    StrBuffer* b = s::thread::take<StrBuffer>();
    ~Buf() { b->release(); }
    // A null data() is read as empty text, and the copy takes length() units rather than reading
    // to a terminator.
    std::u16string str() const { return std::u16string(b->data() ? b->data() : u"", b->length()); }
};

// Serializes into a pooled buffer and copies the text out before the buffer is released.
std::u16string serialized(const Node* node) {
    Buf out;
    node->toText(out.b, false);
    return out.str();
}

// Gives the unescaped value of attribute name, or the element text when name is empty; "<missing>"
// stands for no value, so a missing value and an empty one differ in the expectations.
std::u16string textOf(const Node* node, const char16_t* name) {
    Buf out;
    node->getText(out.b, name, u"<missing>", false);
    return out.str();
}

// getRaw returns the stored, still escaped form; a null result becomes "<missing>".
std::u16string raw(const Node* node, const char16_t* name) {
    const char16_t* v = node->getRaw(name, nullptr);
    return v ? std::u16string(v) : u"<missing>";
}

// A fresh folder for one test.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp replaces the X's in place and creates the folder, so the template must be a
        // writable array, not a literal.
        char tmpl[] = "/tmp/kn_xml_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Widens by copying each byte into one 16-bit unit, which gives the right path only for ASCII
    // paths like the ones built here.
    std::u16string wide(const std::string& rel) const {
        std::string p = path + "/" + rel;
        return std::u16string(p.begin(), p.end());
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes, so the exact UTF-8 that was written is compared.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(XmlText, ElementTextSpacesRoundTripThroughReferences) {
    Doc doc;
    doc->setName(u"a");
    // Element text stores a space as the &#160; reference; the raw form shows the reference, and
    // getText turns it back into a space.
    doc->setText(u"", u"a b");
    EXPECT_EQ(raw(doc.node, u""), u"a&#160;b");
    EXPECT_EQ(textOf(doc.node, u""), u"a b");

    // Leading and trailing spaces survive a save and a new parse because they are written as
    // references, and only literal white space is trimmed.
    Doc padded;
    padded->setName(u"p");
    padded->setText(u"", u"  ab  ");
    Doc reread;
    reread->parse(serialized(padded.node).c_str());
    EXPECT_EQ(textOf(reread.node, u""), u"  ab  ");

    Doc typed;
    // Spaces typed literally in the markup are trimmed, so "  ab  " reads as "ab".
    typed->parse(u"<p>  ab  </p>");
    EXPECT_EQ(textOf(typed.node, u""), u"ab");
}

// Attributes and element text escape differently. Attributes escape & < and " but leave >. Element
// text escapes & < and >, writes spaces as &#160; and leaves quotes alone. Both write CR and LF as
// references. Each case stores the same text both ways and checks that getText gives the plain
// text back.
TEST(XmlText, EscapingTablesOfBothKinds) {
    struct Case {
        const char16_t* plain;
        const char16_t* attribute;
        const char16_t* element;
    } cases[] = {
        {u"a&b", u"a&amp;b", u"a&amp;b"},
        {u"<x>", u"&lt;x>", u"&lt;x&gt;"},
        {u"say \"hi\"", u"say &quot;hi&quot;", u"say&#160;\"hi\""},
        {u"l1\r\nl2", u"l1&#13;&#10;l2", u"l1&#13;&#10;l2"},
    };
    for (const Case& c : cases) {
        Doc doc;
        doc->setName(u"e");
        doc->setText(u"v", c.plain);
        doc->setText(u"", c.plain);
        EXPECT_EQ(raw(doc.node, u"v"), c.attribute);
        EXPECT_EQ(raw(doc.node, u""), c.element);
        EXPECT_EQ(textOf(doc.node, u"v"), c.plain);
        EXPECT_EQ(textOf(doc.node, u""), c.plain);
    }
}

TEST(XmlText, UnescapingKeepsUnknownReferences) {
    Doc doc;
    // In the attribute only &amp; is turned back, and &gt; and &#160; stay as written. In the
    // element text &#160; becomes a space and &quot; stays.
    doc->parse(u"<a v=\"1 &gt; 0 &#160;&amp;\">&#160;x&quot;&#160;</a>");
    EXPECT_EQ(textOf(doc.node, u"v"), u"1 &gt; 0 &#160;&");
    // "&#160;" reads as a plain space, and survives trimming at both ends.
    EXPECT_EQ(textOf(doc.node, u""), u" x&quot; ");
    // A line feed written as a reference survives the trimming of the end.
    Doc lf;
    // The &#10; reference gives a line feed that is kept, while the literal spaces and line feed
    // after it are trimmed, giving "x\n".
    lf->parse(u"<a>x&#10;  \n</a>");
    EXPECT_EQ(textOf(lf.node, u""), u"x\n");
}

TEST(XmlParse, EmptyElementFormReadsAndWritesBothTags) {
    Doc doc;
    doc->parse(u"<a x=\"1\"/>");
    EXPECT_EQ(std::u16string(doc->getName()), u"a");
    EXPECT_EQ(doc->getAttributes()->count(), 1);
    EXPECT_EQ(doc->childCount(), 0);
    // The empty-element form is not kept: serialization writes a start tag and an end tag.
    EXPECT_EQ(serialized(doc.node), u"<a x=\"1\"></a>");
}

TEST(XmlParse, CommentIsDroppedAndTextAfterChildIsElementText) {
    Doc doc;
    const char16_t* text = u"<a><!-- note --><b/>t</a>tail";
    // parse returns the position just after the root's end tag, here the start of "tail". The
    // comment is dropped, and text after a child counts as the element's own text, which is
    // written before the children.
    const char16_t* after = doc->parse(text);
    EXPECT_EQ(std::u16string(after), u"tail");
    ASSERT_EQ(doc->childCount(), 1);
    EXPECT_EQ(std::u16string(doc->childAt(0)->getName()), u"b");
    EXPECT_EQ(textOf(doc.node, u""), u"t");
    EXPECT_EQ(serialized(doc.node), u"<a>t<b></b></a>");
}

TEST(XmlParse, DeclarationAndByteOrderMarkBeforeTheRootAreSkipped) {
    // The byte order mark, the declaration and the line feed before the root are skipped. The
    // processing instruction inside the root is dropped, so c is the only child, and the UTF-8
    // attribute value is decoded to two UTF-16 units.
    const char bytes[] = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root k=\"\xCE\x95\xCE\xBB\"><?pi x?><c/></root>";
    Doc doc;
    // sizeof bytes - 1 leaves out the array's terminating zero.
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(bytes), sizeof bytes - 1);
    EXPECT_EQ(std::u16string(doc->getName()), u"root");
    EXPECT_EQ(raw(doc.node, u"k"), u"\u0395\u03BB");
    ASSERT_EQ(doc->childCount(), 1);
    EXPECT_EQ(std::u16string(doc->childAt(0)->getName()), u"c");
}

TEST(XmlParse, AttributesAndWhiteSpaceInsideTags) {
    Doc doc;
    // White space around = and inside tags is allowed, and attribute lookup ignores case, so Y
    // finds y. An attribute with no value, such as flag, is not stored, and element text is
    // trimmed.
    doc->parse(u"<a  x = \"1\"\n\ty=\"two words\" flag >\n  body  \n<b\n/></a >");
    EXPECT_EQ(raw(doc.node, u"x"), u"1");
    EXPECT_EQ(raw(doc.node, u"Y"), u"two words");
    EXPECT_EQ(raw(doc.node, u"flag"), u"<missing>");
    EXPECT_EQ(textOf(doc.node, u""), u"body");
    EXPECT_EQ(doc->childCount(), 1);
}

// Broken or cut-off input never reads past the end of the text, and the name and children read
// before the break are kept. For example "<a><b><c>" keeps a with one child, "<!-" reads "!-" as
// the name, and "<?only" yields no element.
TEST(XmlParse, MalformedInputStopsAtTheEndAndKeepsWhatWasRead) {
    struct Case {
        const char16_t* text;
        const char16_t* name;
        int children;
    } cases[] = {
        {u"", u"", 0},
        {u"no element", u"", 0},
        {u"<", u"", 0},
        {u"<a", u"a", 0},
        {u"<a x=\"1", u"a", 0},
        {u"<a x=", u"a", 0},
        {u"<a><b><c>", u"a", 1},
        {u"<a><!-- open", u"a", 0},
        {u"<!-", u"!-", 0},
        {u"<a>text", u"a", 0},
        {u"<a><?pi", u"a", 0},
        {u"<?only", u"", 0},
        {u"<a/", u"a", 0},
        {u"<a></", u"a", 0},
        {u"<a><></></a>", u"a", 1},
    };
    for (const Case& c : cases) {
        Doc doc;
        std::u16string text(c.text);
        const char16_t* end = doc->parse(text.c_str());
        // The returned pointer must lie within the text, at most at its terminator.
        EXPECT_LE(end, text.c_str() + text.size()) << std::string(text.begin(), text.end());
        EXPECT_EQ(std::u16string(doc->getName() ? doc->getName() : u""), c.name);
        EXPECT_EQ(doc->childCount(), c.children) << std::string(text.begin(), text.end());
    }
}

TEST(XmlParse, DeepNestingStopsAtTheDepthLimit) {
    std::u16string text;
    // 100000 unclosed tags would recurse that deep; the parser stops adding levels at
    // Node::kMaxDepth.
    for (int i = 0; i < 100000; ++i) text += u"<a>";
    Doc doc;
    doc->parse(text.c_str());
    int depth = 1;
    // Follows the first child down, with the root counted as depth 1.
    for (Node* n = doc.node; n->childCount() > 0; n = n->childAt(0)) ++depth;
    EXPECT_EQ(depth, Node::kMaxDepth);
}

// getBool treats only "true" and "1" as true; "True", "yes" and empty text read as false. The
// default passed is the opposite of the expected result, so a wrongly used default would show.
TEST(XmlNode, GetBoolAndNameEquals) {
    struct Case {
        const char16_t* value;
        bool expected;
    } cases[] = {{u"true", true}, {u"1", true}, {u"True", false}, {u"yes", false}, {u"0", false}, {u"", false}};
    for (const Case& c : cases) {
        Doc doc;
        doc->setText(u"b", c.value);
        // Stored as "b" and read as "B", so this also checks that attribute lookup ignores case.
        EXPECT_EQ(doc->getBool(u"B", !c.expected), c.expected);
    }
    Doc doc;
    EXPECT_TRUE(doc->getBool(u"missing", true));
    doc->setName(u"entry");
    // With len -1 nameEquals ignores case. With a length it compares only the first len units,
    // case-sensitively, and the name must have exactly that length.
    EXPECT_TRUE(doc->nameEquals(u"ENTRY", -1));
    EXPECT_FALSE(doc->nameEquals(u"ENTRY", 5));
    EXPECT_TRUE(doc->nameEquals(u"entry", 5));
    EXPECT_FALSE(doc->nameEquals(u"entryx", 6));
    // Only the first len units of the text count.
    EXPECT_TRUE(doc->nameEquals(u"entryx", 5));
}

// Signed and unsigned integers are stored as decimal text, but all-ones unsigned 64-bit is stored
// as "-1" and still reads back as the full value. Floats are written with six decimals. Hex arrays
// write each element as lowercase digits, most significant first, padded to the element's width.
// setHexPairs writes the low 32 bits of each value before the high 32 bits.
TEST(XmlNode, TypedSettersWriteTheirFormatsAndReadBack) {
    Doc doc;
    doc->setInt64(u"i64", -9000000000LL);
    doc->setUInt64(u"u64", 0xFFFFFFFFFFFFFFFFull);
    doc->setUInt32(u"u32", 4000000000u);
    doc->setUInt16(u"u16", 65535);
    doc->setUInt8(u"u8", 255);
    doc->setInt32(u"i32", -2000000000);
    doc->setInt16(u"i16", -32768);
    doc->setInt8(u"i8", -128);
    doc->setFloat(u"f", 1.5f);
    doc->setDouble(u"d", -0.25);
    const uint8_t bytes[] = {0x01, 0xAB};
    doc->setHex8(u"h8", bytes, 2);
    const uint16_t words[] = {0x1234};
    doc->setHex16(u"h16", words, 1);
    const uint32_t dwords[] = {0xDEADBEEF, 1};
    doc->setHex32(u"h32", dwords, 2);
    const uint64_t qwords[] = {0x0102030405060708ull};
    doc->setHex64(u"h64", qwords, 1);
    doc->setHexPairs(u"pairs", qwords, 1);

    struct Expect {
        const char16_t* name;
        const char16_t* stored;
    } expected[] = {
        {u"i64", u"-9000000000"}, {u"u64", u"-1"},       {u"u32", u"4000000000"}, {u"u16", u"65535"},
        {u"u8", u"255"},          {u"i32", u"-2000000000"}, {u"i16", u"-32768"},   {u"i8", u"-128"},
        {u"f", u"1.500000"},      {u"d", u"-0.250000"},   {u"h8", u"01ab"},        {u"h16", u"1234"},
        {u"h32", u"deadbeef00000001"}, {u"h64", u"0102030405060708"}, {u"pairs", u"0506070801020304"},
    };
    for (const Expect& e : expected) EXPECT_EQ(raw(doc.node, e.name), e.stored);

    EXPECT_EQ(doc->getInt64(u"i64", 0), -9000000000LL);
    EXPECT_EQ(doc->getUInt64(u"u64", 0), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(doc->getUInt32(u"u32", 0), 4000000000u);
    EXPECT_EQ(doc->getUInt16(u"u16", 0), 65535);
    EXPECT_EQ(doc->getUInt8(u"u8", 0), 255);
    EXPECT_EQ(doc->getInt32(u"i32", 0), -2000000000);
    EXPECT_EQ(doc->getInt16(u"i16", 0), -32768);
    EXPECT_EQ(doc->getInt8(u"i8", 0), -128);
    // 1.5 and -0.25 are exact binary fractions, so reading the text back as a double compares
    // equal.
    EXPECT_EQ(doc->getDouble(u"f", 0), 1.5);
    EXPECT_EQ(doc->getDouble(u"d", 0), -0.25);
    EXPECT_EQ(doc->getInt32(u"missing", 7), 7);
    // A second record of the same name is appended; lookups find the first.
    doc->setInt32(u"i32", 5);
    EXPECT_EQ(doc->getInt32(u"i32", 0), -2000000000);
}

// Conversions skip leading spaces and stop at the first unit that can't continue the number. They
// give 0 when no digits are read and clamp to the type's range. toUInt32 reads "-1" as all ones
// and clamps 4294967296 to the maximum.
TEST(XmlText, NumberConversionsSaturateAndStopAtTheFirstOtherUnit) {
    using s::xml::Text;
    EXPECT_EQ(Text::toInt32(u"  -12abc"), -12);
    EXPECT_EQ(Text::toInt32(u"x1"), 0);
    EXPECT_EQ(Text::toInt32(u"99999999999"), 2147483647);
    EXPECT_EQ(Text::toInt32(u"-99999999999"), -2147483647 - 1);
    EXPECT_EQ(Text::toInt64(u"99999999999999999999999"), INT64_MAX);
    EXPECT_EQ(Text::toInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(Text::toUInt32(u"-1"), 0xFFFFFFFFu);
    EXPECT_EQ(Text::toUInt32(u"4294967296"), 0xFFFFFFFFu);
    // The exponent is read, so " 2.5e1x" gives 25 and the trailing x is ignored.
    EXPECT_EQ(Text::toDouble(u" 2.5e1x"), 25.0);
    EXPECT_EQ(Text::toDouble(u"nothing"), 0.0);
}

TEST(XmlNode, ChildrenAddFindRemove) {
    Doc doc;
    doc->setName(u"root");
    Node* a = doc->addChild(u"alpha");
    doc->addChild(u"Beta");
    a->addChild(u"deep")->setInt32(u"v", 1);
    int32_t index = -1;
    // findChild matches names ignoring case and reports the index. getChild with a length compares
    // case-sensitively, as nameEquals does.
    EXPECT_TRUE(doc->findChild(u"BETA", &index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(doc->getChild(u"BETA", 4), nullptr);
    EXPECT_NE(doc->getChild(u"Beta", 4), nullptr);
    // Removing alpha also drops its child deep, as the serialized text shows.
    doc->removeChildAt(0);
    EXPECT_EQ(doc->childCount(), 1);
    EXPECT_EQ(serialized(doc.node), u"<root><Beta></Beta></root>");
    // reset clears the name, the children and the attributes together.
    doc->reset();
    EXPECT_EQ(doc->getName(), nullptr);
    EXPECT_EQ(doc->childCount(), 0);
    EXPECT_EQ(doc->getAttributes()->count(), 0);
}

TEST(XmlFile, SaveCreatesFoldersAndLoadReadsItBack) {
    TempDir dir;
    Doc doc;
    doc->setName(u"savedata");
    doc->addChild(u"Language")->setText(u"", u"\u65E5\u672C\u8A9E & more");
    std::u16string path = dir.wide("a/b/SaveData.xml");
    // save creates the missing folders a/b and writes UTF-8, escaping the element text as usual:
    // spaces become &#160; and & becomes &amp;.
    ASSERT_TRUE(doc->save(path.c_str()));
    EXPECT_EQ(readFile(dir.path + "/a/b/SaveData.xml"),
              "<savedata><Language>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E&#160;&amp;&#160;more</Language></savedata>");
    Doc back;
    ASSERT_TRUE(back->load(path.c_str()));
    EXPECT_EQ(textOf(back->getChild(u"Language"), u""), u"\u65E5\u672C\u8A9E & more");

    Doc missing;
    // Loading a missing file returns false and leaves the node empty.
    EXPECT_FALSE(missing->load(dir.wide("none.xml").c_str()));
    EXPECT_EQ(missing->getName(), nullptr);
}

// Two failing saves are tried. One targets a non-empty folder, which a file can't be renamed over;
// the other writes into a folder that can't be written. Afterwards f.xml still holds its old
// content, and only f.xml and sub remain, so no temporary file is left behind.
TEST(XmlFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    Doc doc;
    doc->setName(u"old");
    std::u16string path = dir.wide("f.xml");
    ASSERT_TRUE(doc->save(path.c_str()));
    // A save whose target is a folder cannot rename over it.
    std::string folderTarget = dir.path + "/sub";
    ASSERT_EQ(mkdir(folderTarget.c_str(), 0700), 0);
    std::string inner = folderTarget + "/x";
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    EXPECT_FALSE(doc->save(dir.wide("sub").c_str()));
    // A save into a folder that cannot be written fails without touching the target.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path.c_str(), 0500), 0);
        Doc other;
        other->setName(u"new");
        EXPECT_FALSE(other->save(path.c_str()));
        // Restores write permission so that TempDir's remove_all can delete the folder.
        chmod(dir.path.c_str(), 0700);
    }
    EXPECT_EQ(readFile(dir.path + "/f.xml"), "<old></old>");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2); // f.xml and sub
}

// parseDocument returns true only when a whole root element is read and nothing but white space
// follows. A missing end tag, trailing junk, an unclosed comment or declaration, or text with no
// element gives false.
TEST(XmlParse, WholeDocumentsAreTellingTruncationApart) {
    struct Case {
        const char16_t* text;
        bool complete;
    } cases[] = {
        {u"<a></a>", true},          {u"<a/>", true},          {u"\uFEFF<a x=\"1\"/> \n", true},
        {u"<?xml?><a><!--c--></a>", true}, {u"", false},       {u"<a>", false},
        {u"<a></a", false},          {u"<a><b></b>", false},   {u"<!-- c -->", false},
        {u"<a></a>junk", false},     {u"<?xml", false},        {u"<a><!-- c</a>", false},
    };
    for (const Case& c : cases) {
        Doc doc;
        EXPECT_EQ(doc->parseDocument(c.text), c.complete) << std::string(c.text, c.text + 4);
    }
    // Every proper prefix of a document is truncated.
    Doc full;
    full->setName(u"savedata");
    Node* view = full->addChild(u"MainWindow")->addChild(u"View");
    view->setInt32(u"Width", 650);
    view->setText(u"", u"x y");
    std::u16string text = serialized(full.node);
    // Every proper prefix, down to the empty one, must be reported as cut off; the explicit end
    // pointer bounds the text.
    for (size_t n = 0; n < text.size(); ++n) {
        Doc doc;
        std::u16string prefix = text.substr(0, n);
        EXPECT_FALSE(doc->parseDocument(prefix.c_str(), prefix.c_str() + n)) << n;
    }
    Doc doc;
    // The complete text parses and serializes back to exactly the same text.
    EXPECT_TRUE(doc->parseDocument(text.c_str()));
    EXPECT_EQ(serialized(doc.node), text);
}

// The path-object forms save and load like the string forms, and a null path object makes both
// loading and saving return false.
TEST(XmlFile, PathObjectsLoadAndSaveTheSameWay) {
    TempDir dir;
    std::u16string path = dir.wide("p/q.xml");
    s::file::win::PathWin* file = s::file::win::newPath(path.c_str());
    Doc doc;
    doc->setName(u"r");
    doc->setInt32(u"v", 5);
    ASSERT_TRUE(doc->saveFile(file));
    Doc back;
    ASSERT_TRUE(back->loadDocumentFile(file));
    EXPECT_EQ(back->getInt32(u"v", 0), 5);
    Doc same;
    EXPECT_TRUE(same->loadFile(file));
    EXPECT_EQ(serialized(same.node), u"<r v=\"5\"></r>");
    // The path object from newPath is released by the caller once the tests on it are done.
    file->release();
    Doc none;
    EXPECT_FALSE(none->loadFile(nullptr));
    EXPECT_FALSE(none->saveFile(nullptr));
}
