#pragma once
// Reports of many files in the formats people keep and other programs read: the Summary and
// Detailed texts, JSON, a CSV table, XML and one HTML page. kinoptic-info prints them and the
// window saves them, through the same code.
//
// A report is made in two steps. First each file's parts: what the chosen format says about
// that file (its texts, its JSON object, its table row), composed from the record at once so
// that no record has to be kept. Then the Composer joins the parts into the document: a
// beginning, one piece per file, an end. The pieces of the texts, the table and the page can be
// written as they come; JSON and XML are whole only at the end.
#include "app/text/ITextSource.h"
#include "app/text/InformationText.h"
#include "app/text/ViewSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace s::video {
class Kinoptic;
}

namespace s::app::text::report {

enum class Format { Summary, Detailed, All, Json, Csv, Xml, Html };

// The format a file name asks for by its ending, any case: .txt (the Detailed text), .json,
// .csv, .xml, .html or .htm. False for any other name.
bool formatOfFileName(const std::string& name, Format* format);

// One file of a report.
struct FileInput {
    std::string path;          // as the file system spells it (bytes, usually UTF-8)
    FileFacts facts;           // what the file system said; the Summary shows its size
    const s::video::Kinoptic* record = nullptr; // null: the file could not be read
    std::string code;          // without a record: a short code ("not-media")
    std::string reason;        // without a record: why, for people
};

// What a report says about one file, in UTF-8 as composed (nothing escaped yet).
struct FileParts {
    std::string path;
    bool read = false;
    std::string code, reason;       // as in FileInput, when not read
    std::string summary, detailed;  // the texts
    std::string json;               // its JSON object, indented for its place
    std::vector<std::string> cells; // its row of the table
};

// The texts are looked up only when a part needs them (JSON needs none).
using TextsFn = std::function<ITextSource&()>;

// The parts `format` needs; with `everything` set every part, for a format chosen later.
// `several`: the report holds more than one file (the JSON is then an array's element).
FileParts composeParts(const FileInput& file, Format format, bool several, const ViewSettings& view,
                       const TextsFn& texts, bool everything = false);

// The JSON object of a file that could not be read: its name, path, code and message.
void appendErrorJson(std::string& out, const std::string& path, const std::string& code, const std::string& reason,
                     int indent);

// Joins the files' parts into a document of one format.
class Composer {
  public:
    Composer(Format format, bool several, TextsFn texts);

    // What comes before the first file (the table's header row, the page's head).
    std::string begin();
    // The piece of one file; JSON and XML keep the file for the end and give nothing here.
    std::string add(const FileParts& parts);
    // What comes after the last file (the JSON and XML documents, the page's end).
    std::string finish();

  private:
    Format format_;
    bool several_;
    TextsFn texts_;
    bool first_ = true;
    std::vector<std::string> json_;
};

// A whole report of `files` in `format`.
std::string composeReport(Format format, const std::vector<FileParts>& files, const TextsFn& texts);

// Writes `data` to `path` through a temporary file beside it that is renamed over it, so a
// failure leaves the old file as it was and never a part of the new one. False with the
// reason in `error` (English, from the system) when it could not be written.
bool saveReport(const std::string& path, const std::string& data, std::string* error);

} // namespace s::app::text::report
