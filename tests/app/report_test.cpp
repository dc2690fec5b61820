// Reports: each format's escaping of hostile values, the XML made from the JSON, the documents
// the composer joins, and saving through a file beside the target.
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/report/Csv.h"
#include "app/text/report/Json.h"
#include "app/text/report/Markup.h"
#include "app/text/report/Report.h"
#include "app/text/report/Xml.h"
#include "core/base/Held.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace report = s::app::text::report;
using namespace kn_test;

// One row of a table test. name labels a failing row, in is the raw text, and out is the exact
// expected result.
struct EscapeCase {
    const char* name;
    std::string in;
    std::string out;
};

// Each wrapper appends to a fresh string, so the result is exactly what the escaper adds, with
// nothing before it.
std::string html(const std::string& text) {
    std::string out;
    report::appendHtmlText(out, text);
    return out;
}
std::string xml(const std::string& text) {
    std::string out;
    report::appendXmlText(out, text);
    return out;
}
std::string csv(const std::string& text) {
    std::string out;
    report::appendCsvCell(out, text);
    return out;
}
std::string json(const std::string& text) {
    std::string out;
    report::appendJsonString(out, text);
    return out;
}

// The bytes the tables expect in place of anything a format refuses. Invalid UTF-8 gets one per
// bad byte: the two-byte overlong row yields two and the three-byte surrogate row yields three.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(ReportEscaping, Html) {
    // HTML escapes both quote kinds as well as markup and ampersand, keeps tab and line feed, and
    // replaces carriage return, other controls, invalid UTF-8 and the direction-override row with
    // kFffd. The last row must pass unchanged.
    const EscapeCase cases[] = {
        {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"ampersand", "Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
        {"quotes", "say \"hi\" 'there'", "say &quot;hi&quot; &#39;there&#39;"},
        {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
        {"control characters", std::string("bell\x07 esc\x1b[31m nul-free\x01"),
         "bell" + kFffd + " esc" + kFffd + "[31m nul-free" + kFffd},
        {"carriage return and C1", "a\rb\xC2\x85", "a" + kFffd + "b" + kFffd},
        {"invalid UTF-8", "a\xFF b\xC3", "a" + kFffd + " b" + kFffd},
        {"overlong and surrogate", "\xC0\xAF \xED\xA0\x80", kFffd + kFffd + " " + kFffd + kFffd + kFffd},
        {"direction overrides", "abc\xE2\x80\xAE" "fdp.exe \xE2\x81\xA6x", "abc" + kFffd + "fdp.exe " + kFffd + "x"},
        {"marks and other scripts stay", "\xE2\x80\x8F" "שלום 日本 😀", "\xE2\x80\x8F" "שלום 日本 😀"},
    };
    // The row's name is streamed after the assertion, so a failure says which case broke.
    for (const EscapeCase& c : cases) EXPECT_EQ(html(c.in), c.out) << c.name;
}

TEST(ReportEscaping, Xml) {
    // Unlike HTML, XML keeps the apostrophe and the direction-mark row. Carriage return becomes
    // the reference &#13;, since a literal one would be normalized away by an XML parser.
    // Controls, noncharacters and invalid UTF-8 become kFffd.
    const EscapeCase cases[] = {
        {"markup", "<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        {"apostrophe stays", "it's", "it's"},
        {"carriage return kept as a reference", "a\r\nb\tc", "a&#13;\nb\tc"},
        {"controls XML cannot hold", std::string("x\x01y\x1fz"), "x" + kFffd + "y" + kFffd + "z"},
        {"noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", kFffd + kFffd},
        {"invalid UTF-8", "\x80name\xF5", kFffd + "name" + kFffd},
        {"direction marks stay", "\xE2\x80\xAE" "abc", "\xE2\x80\xAE" "abc"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(xml(c.in), c.out) << c.name;
}

TEST(ReportEscaping, CsvNeverStartsAFormula) {
    // A cell starting with =, +, -, @ or tab gets a leading apostrophe. A cell holding a comma,
    // quote or line break is wrapped in quotes, with inner quotes doubled. Both rules can apply at
    // once: the HYPERLINK row gets the apostrophe inside the outer quotes. A sign later in the
    // cell, as in a=b, is left alone.
    const EscapeCase cases[] = {
        {"plain", "clip.mp4", "clip.mp4"},
        {"equals", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"plus", "+1+1", "'+1+1"},
        {"minus", "-2+3", "'-2+3"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"tab", "\t=1", "'\t=1"},
        {"comma quoted", "a,b", "\"a,b\""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"formula with comma", "=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"line break quoted", "a\nb", "\"a\nb\""},
        {"not at the start", "a=b", "a=b"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(csv(c.in), c.out) << c.name;
}

TEST(ReportEscaping, Json) {
    const EscapeCase cases[] = {
        {"quotes and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"markup stays", "<script>", "\"<script>\""},
        {"named controls", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other controls", std::string("\x01\x1f\x7f"), "\"\\u0001\\u001f\\u007f\""},
        {"UTF-8 stays", "日本 \xE2\x80\xAE", "\"日本 \xE2\x80\xAE\""},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(json(c.in), c.out) << c.name;
}

TEST(ReportXml, IsTheTreeOfTheJson) {
    // One object becomes a file element under the root. Strings become text content. Numbers and
    // booleans get a type attribute and keep their spelling, so -1.5e3 is not reformatted. null
    // becomes xsi:nil, and an array gets type="array" with one item per entry, self-closed when
    // empty. Invalid names are rewritten: 'odd key!' becomes odd_key_ and 9lives becomes _9lives.
    // The lone surrogate escape becomes kFffd.
    const std::string in = R"({"fileName": "a<b>.mp4", "width": 64, "opened": true, "duration": null,
        "metadata": [{"key": "title", "value": "x&y"}], "streams": [], "nested": {"odd key!": "\u00e9\ud83d\ude00\ud800"},
        "9lives": -1.5e3})";
    std::string out;
    ASSERT_TRUE(report::xmlFromJson(in, &out));
    EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<kinoptic-report xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1\">\n"
                   "  <file>\n"
                   "    <fileName>a&lt;b&gt;.mp4</fileName>\n"
                   "    <width type=\"number\">64</width>\n"
                   "    <opened type=\"boolean\">true</opened>\n"
                   "    <duration xsi:nil=\"true\"/>\n"
                   "    <metadata type=\"array\">\n"
                   "      <item>\n"
                   "        <key>title</key>\n"
                   "        <value>x&amp;y</value>\n"
                   "      </item>\n"
                   "    </metadata>\n"
                   "    <streams type=\"array\"/>\n"
                   "    <nested>\n"
                   "      <odd_key_>\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD</odd_key_>\n"
                   "    </nested>\n"
                   "    <_9lives type=\"number\">-1.5e3</_9lives>\n"
                   "  </file>\n"
                   "</kinoptic-report>\n");
}

TEST(ReportXml, ArraysOfRecordsEmptyAndBrokenInput) {
    std::string out;
    // A top-level array gives one file element per entry, in order.
    ASSERT_TRUE(report::xmlFromJson("[{\"a\": 1}, {\"error\": \"no-such-file\"}]\n", &out));
    EXPECT_NE(out.find("<file>\n    <a type=\"number\">1</a>\n  </file>\n  <file>\n    <error>no-such-file</error>"),
              std::string::npos)
        << out;
    // Empty input, an empty array and bare whitespace all succeed, giving a root with no files,
    // self-closed after its version attribute.
    for (const char* none : {"", "[]", " \n"}) {
        ASSERT_TRUE(report::xmlFromJson(none, &out)) << none;
        EXPECT_NE(out.find("version=\"1\"/>\n"), std::string::npos) << out;
    }
    // Preset so the loop can show that a failed conversion leaves the output untouched.
    out = "kept";
    // The rows break JSON in different ways: an unclosed object, a missing colon, a trailing
    // comma, a raw control in a string, a misspelled literal, text after the value, and a leading
    // zero followed by junk.
    for (const char* broken : {"{", "{\"a\" 1}", "[1,]", "\"\x01\"", "{\"a\": tru}", "{} x", "01x"}) {
        EXPECT_FALSE(report::xmlFromJson(broken, &out)) << broken;
        EXPECT_EQ(out, "kept");
    }
    // Deep nesting is refused rather than followed.
    EXPECT_FALSE(report::xmlFromJson(std::string(100000, '['), &out));
}

TEST(ReportFormat, ChosenByTheNamesEnding) {
    // The format comes from the last path component's extension, whatever its case. .htm and .html
    // give Html, and .txt gives Detailed. An unknown or missing extension, or one on a folder
    // part, returns false, and then format is not checked.
    const struct {
        const char* name;
        bool known;
        report::Format format;
    } cases[] = {{"a.html", true, report::Format::Html},    {"/x/b.HTM", true, report::Format::Html},
                 {"c.txt", true, report::Format::Detailed}, {"d.Json", true, report::Format::Json},
                 {"e.csv", true, report::Format::Csv},      {"f.xml", true, report::Format::Xml},
                 {"g.pdf", false, report::Format::Html},     {"noending", false, report::Format::Html},
                 {"dir.html/name", false, report::Format::Html}};
    for (const auto& c : cases) {
        // Preset to Summary, which no known row expects, so a call that left format untouched
        // would fail the check.
        report::Format format = report::Format::Summary;
        EXPECT_EQ(report::formatOfFileName(c.name, &format), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(format, c.format) << c.name;
        }
    }
}

// The composers take the text source as a function. This one always yields the English texts, so
// the headings checked below are English.
report::TextsFn english() {
    return []() -> s::app::text::ITextSource& { return s::app::text::EnglishTexts::instance(); };
}

// A record whose names and tags are hostile.
Kinoptic* hostileRecord() {
    Kinoptic* r = holidayRecord();
    // The title mixes markup, both quote kinds, an ampersand, a spreadsheet formula, a control
    // byte and a multibyte sequence the HTML escaper replaces. One record thereby reaches every
    // escaper.
    const std::string title = "<script>alert(\"x\")</script> & =cmd|' /C calc'!A0 \x01 \xE2\x80\xAE" "end";
    const std::u16string wide = plat::text::fromUtf8(title.data(), title.size());
    // Only the first metadata value is replaced. The UTF-8 title is converted to UTF-16 because
    // the record holds wide text.
    r->metadataValues->at(0)->clear();
    r->metadataValues->at(0)->appendChars(wide.data(), static_cast<int32_t>(wide.size()));
    return r;
}

// Builds one file's parts as if the path named an existing regular file of 15,000,000 bytes. input
// keeps a pointer to record, so record must outlive the call.
report::FileParts partsOf(const Kinoptic& record, report::Format format, bool several, const std::string& path) {
    report::FileInput input;
    input.path = path;
    input.facts.valid = input.facts.exists = input.facts.isRegular = true;
    input.facts.size = 15000000;
    input.record = &record;
    return report::composeParts(input, format, several, s::app::text::ViewSettings{}, english(), true);
}

TEST(ReportDocument, HtmlPageHoldsBothTextsOfEveryFileAndNothingThatRuns) {
    s::base::Held<Kinoptic> r(hostileRecord());
    // The first path holds markup, an ampersand and a quote, so the heading check below also sees
    // the file name escaped.
    const std::vector<report::FileParts> files = {partsOf(*r, report::Format::Html, true, "/v/<b>one&\".mp4"),
                                                  partsOf(*r, report::Format::Html, true, "/v/two.mp4")};
    const std::string page = report::composeReport(report::Format::Html, files, english());
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    // The page must carry a policy that allows nothing by default, and no script tag at all.
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // The hostile title appears escaped, with markup and both quotes as entities. The control byte
    // and the replaced multibyte sequence each appear as kFffd.
    EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; =cmd|&#39; /C calc&#39;!A0 " + kFffd +
                        " " + kFffd + "end"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<h2>/v/&lt;b&gt;one&amp;&quot;.mp4</h2>"), std::string::npos);
    // No attribute or rule that would load anything from outside the page.
    for (const char* outside : {"src=", "href=", "url(", "@import", "<link", "<iframe", "<object"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // Two sections, each with the Summary's and the Detailed text's headings.
    size_t sections = 0, summaries = 0, detailed = 0;
    // Each loop restarts one past the last hit, so every occurrence is counted once.
    for (size_t at = 0; (at = page.find("<section>", at)) != std::string::npos; ++at) ++sections;
    for (size_t at = 0; (at = page.find("<h3>Summary</h3>", at)) != std::string::npos; ++at) ++summaries;
    for (size_t at = 0; (at = page.find("<h3>Detailed</h3>", at)) != std::string::npos; ++at) ++detailed;
    EXPECT_EQ(sections, 2u);
    EXPECT_EQ(summaries, 2u);
    EXPECT_EQ(detailed, 2u);
    // The Detailed text's lines are carried into the page along with the headings.
    EXPECT_NE(page.find("Format (Short Name): mov,mp4,m4a,3gp,3g2,mj2\n"), std::string::npos);
    EXPECT_NE(page.find("Picture Size: 1280x720  (PAR 1:1, DAR 16:9)\n"), std::string::npos);
    // 16 is the length of "</body>\n</html>\n" (8 + 8), so the page must end exactly there.
    EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
}

TEST(ReportDocument, EachFormatFromTheSameParts) {
    s::base::Held<Kinoptic> r(hostileRecord());
    // Parts composed once, for Html, serve every format below; only composeReport's format
    // argument differs.
    const std::vector<report::FileParts> one = {partsOf(*r, report::Format::Html, false, "/v/holiday.mp4")};

    const std::string text = report::composeReport(report::Format::Detailed, one, english());
    // The Detailed text names the file by its last component and groups the byte count in
    // thousands. The title's control byte does not appear.
    EXPECT_EQ(text.rfind("File Name: holiday.mp4\nFile Size (Bytes): 15,000,000\n", 0), 0u) << text;
    EXPECT_EQ(text.find('\x01'), std::string::npos);

    const std::string jsonText = report::composeReport(report::Format::Json, one, english());
    EXPECT_EQ(jsonText.rfind("{\n  \"exists\": true,\n", 0), 0u) << jsonText;
    EXPECT_NE(jsonText.find("\\u0001"), std::string::npos);

    const std::string table = report::composeReport(report::Format::Csv, one, english());
    EXPECT_EQ(table.rfind("File Name,File Size,Duration,", 0), 0u) << table;
    // CSV has a header row and ends rows with CR LF. The size is in binary megabytes: 15,000,000 /
    // 1,048,576 ≈ 14.3.
    EXPECT_NE(table.find("\r\nholiday.mp4,14.3 MB,00:01:00.50,"), std::string::npos) << table;

    std::string fromJson;
    ASSERT_TRUE(report::xmlFromJson(jsonText, &fromJson));
    // The XML report must equal the conversion of the JSON report, so the two describe the same
    // fields.
    EXPECT_EQ(report::composeReport(report::Format::Xml, one, english()), fromJson);
    EXPECT_NE(fromJson.find("&lt;script&gt;"), std::string::npos);
}

// Each test gets a fresh folder from mkdtemp. TearDown first gives write permission back to the ro
// subfolder, since remove_all cannot delete entries in a folder that denies writing.
class ReportSave : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "kn-report-save-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the string's own writable buffer is
        // passed.
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_ + "/ro", fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The folder holds exactly these names (no temporary file left behind).
    static std::vector<std::string> names(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string dir_;
};

TEST_F(ReportSave, ReplacesTheFileWholeAndKeepsItsPermissions) {
    const std::string target = dir_ + "/report.html";
    std::string error;
    ASSERT_TRUE(report::saveReport(target, "first", &error)) << error;
    EXPECT_EQ(slurp(target), "first");
    // 0640 differs from the 0644 a new file gets under the common umask, so finding it after the
    // second save shows the mode was carried over.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(report::saveReport(target, "second, longer", &error)) << error;
    EXPECT_EQ(slurp(target), "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only the target remains, so neither save left its temporary file behind.
    EXPECT_EQ(names(dir_), std::vector<std::string>{"report.html"});
}

TEST_F(ReportSave, FailuresAreReportedAndLeaveNothingHalfWritten) {
    std::string error;
    // A folder where the file should be, a folder that does not exist, no name at all.
    fs::create_directories(dir_ + "/folder.html");
    // A folder gives a fixed message, while a missing parent gives the system's own error text.
    EXPECT_FALSE(report::saveReport(dir_ + "/folder.html", "x", &error));
    EXPECT_EQ(error, "it is a folder");
    EXPECT_FALSE(report::saveReport(dir_ + "/missing/report.html", "x", &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(report::saveReport("", "x", &error));
    EXPECT_FALSE(error.empty());
    // A device is not replaced.
    EXPECT_FALSE(report::saveReport("/dev/null", "x", &error));
    EXPECT_EQ(error, "it is not a regular file");
    // None of the failed saves created anything in the test folder.
    EXPECT_EQ(names(dir_), std::vector<std::string>{"folder.html"});
}

TEST_F(ReportSave, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    // The superuser may write anywhere a permission allows nothing: a folder of the kernel's
    // own file system stands for a read-only folder then.
    std::string folder = dir_ + "/ro";
    if (::geteuid() == 0) {
        if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no read-only folder for the superuser";
        folder = "/sys/kernel";
    } else {
        fs::create_directories(folder);
        // A null error pointer is passed where the message is not needed.
        ASSERT_TRUE(report::saveReport(folder + "/report.csv", "old", nullptr));
        // Read and search only: the old file stays readable, but no new entry can be made in the
        // folder, so the save must fail there.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    std::string error;
    EXPECT_FALSE(report::saveReport(folder + "/report.csv", "new", &error));
    EXPECT_FALSE(error.empty());
    // Only the ordinary-user branch has a known old file and a known error text to check.
    if (::geteuid() != 0) {
        EXPECT_EQ(error, "Permission denied");
        EXPECT_EQ(slurp(folder + "/report.csv"), "old");
        EXPECT_EQ(names(folder), std::vector<std::string>{"report.csv"});
    }
}

} // namespace
