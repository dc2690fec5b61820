/*
 * Turns each file's record into the pieces a report format needs, then joins those pieces into one
 * document. composeParts runs once per file and fills a FileParts with the JSON object, the
 * Summary and Detailed texts or the table cells, chosen by the format. A Composer is then driven
 * in order: begin(), one add() per file, then finish(). Each piece is escaped for its format as it
 * is written. Text, CSV and HTML pieces leave add() at once, while JSON objects wait in json_
 * until finish() wraps them in an array or turns them into XML. saveReport writes the finished
 * text and refuses a path that is a folder or another kind of non-regular file.
 */
#include "app/text/report/Report.h"

#include "app/text/FileTable.h"
#include "app/text/report/Csv.h"
#include "app/text/report/Json.h"
#include "app/text/report/Markup.h"
#include "app/text/report/Text.h"
#include "app/text/report/Xml.h"
#include "core/base/Held.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "lang/TextIds.h"
#include "platform/fs/Fs.h"
#include "video/Kinoptic.h"

#include <cctype>
#include <system_error>

namespace s::app::text::report {

namespace {

// Only a dot in the last path component counts: "Clip.MP4" gives "mp4", while "a.b/clip" and
// "clip." both give an empty ending.
std::string lowerEnding(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ending = name.substr(dot + 1);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending;
}

// An empty localized text is treated as missing, so the built-in fallback is shown instead.
std::string textOf(ITextSource& texts, int32_t id, const char* fallback) {
    std::string text = toUtf8(texts.textOf(id));
    return text.empty() ? std::string(fallback) : text;
}

// The page's look, on screen and printed: no script and nothing from outside the page.
const char* const kHtmlHead =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 1.5em; color: #000; background: #fff; }\n"
    "h1 { font-size: 1.4em; }\n"
    "h2 { font-size: 1.15em; border-bottom: 1px solid #888; padding-bottom: .2em; overflow-wrap: anywhere; }\n"
    "h3 { font-size: 1em; margin: 1em 0 .3em; }\n"
    "pre { font-family: monospace; white-space: pre-wrap; overflow-wrap: anywhere; margin: 0; }\n"
    "section { margin-bottom: 2em; }\n"
    "@media print {\n"
    "  body { margin: 0; font-size: 10pt; }\n"
    "  h2, h3 { break-after: avoid; }\n"
    "  pre { break-inside: auto; }\n"
    "}\n"
    "</style>\n";

} // namespace

// The ending must match a table entry exactly after lowercasing, so "report.HTM" gives Html and
// "report.html5" gives false.
bool formatOfFileName(const std::string& name, Format* format) {
    static const struct {
        const char* ending;
        Format format;
    } endings[] = {{"txt", Format::Detailed}, {"json", Format::Json}, {"csv", Format::Csv},
                   {"xml", Format::Xml},      {"html", Format::Html}, {"htm", Format::Html}};
    const std::string ending = lowerEnding(name);
    for (const auto& e : endings) {
        if (ending != e.ending) continue;
        // `format` may be null, which lets a caller only test whether the name is known.
        if (format) *format = e.format;
        return true;
    }
    return false;
}

// The opening brace goes wherever `out` ends, so the caller writes the first line's indent itself,
// as composeParts does with "  ". Members sit at indent+2 and the closing brace at indent: with
// indent 2, members get 4 spaces and the brace 2. The file name is the text after the last '/', or
// the whole path when there is none.
void appendErrorJson(std::string& out, const std::string& path, const std::string& code, const std::string& reason,
                     int indent) {
    const size_t slash = path.rfind('/');
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    out.append("{\n").append(pad).append("\"fileName\": ");
    appendJsonString(out, slash == std::string::npos ? path : path.substr(slash + 1));
    out.append(",\n").append(pad).append("\"filePath\": ");
    appendJsonString(out, path);
    out.append(",\n").append(pad).append("\"error\": ");
    appendJsonString(out, code);
    out.append(",\n").append(pad).append("\"message\": ");
    appendJsonString(out, reason);
    out.append("\n").append(static_cast<size_t>(indent), ' ').append("}");
}

FileParts composeParts(const FileInput& file, Format format, bool several, const ViewSettings& view,
                       const TextsFn& texts, bool everything) {
    FileParts parts;
    parts.path = file.path;
    parts.read = file.record != nullptr;
    parts.code = file.code;
    parts.reason = file.reason;
    // XML is made later from the finished JSON, so it needs the JSON part. Html and All show both
    // texts, and CSV needs only cells. `everything` turns on every flag so the format can still be
    // chosen after composing.
    const bool json = everything || format == Format::Json || format == Format::Xml;
    const bool all = format == Format::All || format == Format::Html;
    const bool summary = everything || all || format == Format::Summary;
    const bool detailed = everything || all || format == Format::Detailed;
    const bool table = everything || format == Format::Csv;
    const std::u16string wide = fileNameFromUtf8(file.path);

    // Inside the array of several records every line is indented by two spaces; a single file
    // that could not be read has no record at all.
    if (json && file.record) {
        parts.json = several ? "  " : "";
        appendRecordJson(parts.json, *file.record, several ? 2 : 0);
    } else if (json && several) {
        parts.json = "  ";
        appendErrorJson(parts.json, file.path, file.code, file.reason, 2);
    }
    if (file.record && (summary || detailed)) {
        // One InformationText serves both texts; each compose call fills its own member, which is
        // converted right after.
        s::base::Held<InformationText> text(s::thread::take<InformationText>());
        if (summary) {
            s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
            fileNameOf(wide.c_str(), name.get());
            text->composeSummary(name.get(), file.facts, *file.record, view, texts());
            parts.summary = toUtf8(text->summary);
        }
        if (detailed) {
            text->composeDetailed(*file.record, texts());
            parts.detailed = toUtf8(text->detailed);
        }
    }
    if (table) {
        // An unreadable file still gets a row, built by failedFileRow with an empty text, so the
        // table keeps one row per file.
        const FileRow row = file.record ? fileRowOf(wide.c_str(), file.facts, *file.record, view, texts())
                                        : failedFileRow(wide.c_str(), std::u16string());
        for (const FileCell& cell : row.cells) parts.cells.push_back(toUtf8(cell.text.c_str()));
    }
    return parts;
}

Composer::Composer(Format format, bool several, TextsFn texts)
    : format_(format), several_(several), texts_(std::move(texts)) {}

namespace {

// Each cell is first passed through terminalSafe and then quoted by appendCsvCell. Cells are
// joined by commas, and every row, the header included, ends in CR LF.
void appendCsvRow(std::string& out, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        appendCsvCell(out, terminalSafe(cells[i]));
    }
    out += "\r\n";
}

} // namespace

// Only CSV and HTML have a beginning; every other format returns empty text. The CSV header holds
// one localized title for each of the kColumnCount columns. The page writes its fixed head, then
// the product title twice: as the document title and as the heading.
std::string Composer::begin() {
    std::string out;
    if (format_ == Format::Csv) {
        std::vector<std::string> titles;
        for (int32_t column = 0; column < kColumnCount; ++column)
            titles.push_back(toUtf8(fileColumnTitle(column, texts_()).c_str()));
        appendCsvRow(out, titles);
    } else if (format_ == Format::Html) {
        const std::string title = textOf(texts_(), s::lang::ids::kProductTitle, "Kinoptic");
        out = kHtmlHead;
        out += "<title>";
        appendHtmlText(out, title);
        out += "</title>\n</head>\n<body>\n<h1>";
        appendHtmlText(out, title);
        out += "</h1>\n";
    }
    return out;
}

// Returns only this file's piece, so callers can write pieces as they come.
std::string Composer::add(const FileParts& parts) {
    std::string out;
    switch (format_) {
    case Format::Summary:
    case Format::Detailed:
    case Format::All:
        // In the text formats an unreadable file leaves no trace. first_ changes only for readable
        // files, so no stray blank line appears when the first file was skipped.
        if (!parts.read) break;
        if (several_) {
            // From the second readable file on, a blank line comes before the heading: "\n==>
            // b.mp4 <==\n".
            if (!first_) out += "\n";
            out.append("==> ").append(terminalSafe(parts.path)).append(" <==\n");
        }
        // The Summary is shown for Summary and All; the Detailed text for Detailed and All.
        if (format_ != Format::Detailed) out += terminalSafe(parts.summary);
        // A blank line parts the two texts; with the Summary switched off there is nothing to part.
        if (format_ == Format::All && !parts.summary.empty()) out += "\n";
        if (format_ != Format::Summary) out += terminalSafe(parts.detailed);
        first_ = false;
        break;
    case Format::Csv:
        appendCsvRow(out, parts.cells);
        break;
    case Format::Json:
    case Format::Xml:
        // An empty part comes only from a lone unreadable file, which the JSON and XML documents
        // leave out.
        if (!parts.json.empty()) json_.push_back(parts.json);
        break;
    // Every file gets a section headed by its path. An unreadable one shows its reason, and the
    // texts go into pre blocks so their line breaks stay.
    case Format::Html:
        out += "<section>\n<h2>";
        appendHtmlText(out, parts.path);
        out += "</h2>\n";
        if (!parts.read) {
            out += "<p>";
            appendHtmlText(out, parts.reason);
            out += "</p>\n";
        }
        if (!parts.summary.empty()) {
            out += "<h3>";
            appendHtmlText(out, textOf(texts_(), s::lang::ids::kSummaryTab, "Summary"));
            out += "</h3>\n<pre>";
            appendHtmlText(out, parts.summary);
            out += "</pre>\n";
        }
        if (!parts.detailed.empty()) {
            out += "<h3>";
            appendHtmlText(out, textOf(texts_(), s::lang::ids::kDetailedTab, "Detailed"));
            out += "</h3>\n<pre>";
            appendHtmlText(out, parts.detailed);
            out += "</pre>\n";
        }
        out += "</section>\n";
        break;
    }
    return out;
}

// With several files, two objects a and b give "[\n" + a + ",\n" + b + "\n]\n", each object
// already carrying its two-space indent. No objects at all give "[]\n". A single file gives its
// bare object plus a newline, or empty text when it could not be read.
std::string Composer::finish() {
    if (format_ == Format::Html) return "</body>\n</html>\n";
    if (format_ != Format::Json && format_ != Format::Xml) return {};
    std::string all;
    for (size_t i = 0; i < json_.size(); ++i)
        all.append(i ? ",\n" : "").append(json_[i]);
    std::string json;
    if (several_)
        json = json_.empty() ? std::string("[]\n") : std::string("[\n").append(all).append("\n]\n");
    else if (!json_.empty())
        json = all + "\n";
    if (format_ == Format::Json) return json;
    std::string xml;
    // XML is derived from the finished JSON text, so it holds just what the JSON holds. Empty JSON
    // becomes a report root without files.
    xmlFromJson(json, &xml);
    return xml;
}

// `several` is set only for more than one file, so a one-file report gives a bare JSON object
// instead of an array.
std::string composeReport(Format format, const std::vector<FileParts>& files, const TextsFn& texts) {
    Composer composer(format, files.size() > 1, texts);
    std::string out = composer.begin();
    for (const FileParts& parts : files) out += composer.add(parts);
    out += composer.finish();
    return out;
}

// The checks run in order. A path that does not exist fails stat and goes on to be written, which
// creates it. `error` may be null. The reason from the last system error is turned into text
// through the generic category.
bool saveReport(const std::string& path, const std::string& data, std::string* error) {
    std::string reason;
    plat::fs::Status status;
    if (path.empty()) {
        reason = "no file name";
    } else if (plat::fs::stat(path, &status) && status.kind != plat::fs::Kind::File) {
        reason = status.kind == plat::fs::Kind::Directory ? "it is a folder" : "it is not a regular file";
    } else if (plat::fs::writeFileAtomic(path, data.data(), data.size())) {
        return true;
    } else {
        reason = std::error_code(plat::fs::lastError(), std::generic_category()).message();
    }
    if (error) *error = reason;
    return false;
}

} // namespace s::app::text::report
