// kinoptic-info: the information texts of the window, on the command line.
//
//   kinoptic-info [OPTIONS] FILE...
//
// Each file is probed once, several at a time on a pool of workers; its Summary text, Detailed
// text, whole record (JSON, XML), table row (CSV) or page section (HTML) goes to standard output,
// or with -o to a file, in the order the files were given, whatever order the probes finish in.
// --compare sets the files side by side. Errors go to standard error, naming the file and the
// reason.
#include "app/text/report/Json.h"
#include "app/text/report/Report.h"
#include "Options.h"
#include "app/text/report/Text.h"
#include "app/text/EnglishTexts.h"
#include "app/text/FileTable.h"
#include "app/text/InformationText.h"
#include "app/text/LanguageChoice.h"
#include "app/text/LocalizerTexts.h"
#include "core/base/Held.h"
#include "core/thread/JobPool.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/registry/Registry.h"
#include "settings/reg/MappedData.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/MediaFiles.h"
#include "video/report/ReportOutput.h"

#include "KinopticVersion.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

namespace {

using namespace kinoptic_info;
using namespace s::app::text::report;
using s::str::strbuffer::StrBuffer;
using s::video::Kinoptic;

const char* const kProgram = "kinoptic-info";

// File names and FFmpeg's messages may hold anything a file system or a file allows.
void printError(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, terminalSafe(file).c_str(), terminalSafe(reason).c_str());
}

// FFmpeg's message names the file first ("file:/x/y.mp4: Invalid data ..."): keep the reason.
std::string reasonFrom(const std::string& message, const std::string& path) {
    for (const std::string& prefix : {"file:" + path + ": ", path + ": "})
        if (message.rfind(prefix, 0) == 0) return message.substr(prefix.size());
    return message;
}

// What the file system says about one argument, or the reason it cannot be read.
bool checkFile(const std::string& path, s::app::text::FileFacts& facts, std::string& reason) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (path.empty() || !std::filesystem::exists(status)) {
        reason = "no such file";
        return false;
    }
    facts.valid = facts.exists = true;
    facts.isDirectory = std::filesystem::is_directory(status);
    facts.isRegular = std::filesystem::is_regular_file(status);
    if (facts.isDirectory) {
        reason = "not a regular file (a directory)";
        return false;
    }
    if (!facts.isRegular) {
        reason = "not a regular file";
        return false;
    }
    auto size = std::filesystem::file_size(path, error);
    if (error) {
        reason = "cannot read its size (" + error.message() + ")";
        return false;
    }
    facts.size = static_cast<int64_t>(size);
    return true;
}

// With -o the output gathers here and is written to its file at the end, in one piece.
std::string* g_saved = nullptr;

void write(const std::string& text) {
    if (g_saved)
        *g_saved += text;
    else
        std::fwrite(text.data(), 1, text.size(), stdout);
}

// The exit status once everything is written: output that could not be written (a full disk,
// a closed pipe) fails the run.
int finishOutput(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: could not write the output\n", kProgram);
        return 1;
    }
    return status;
}

// The localizer of the embedded language pack, with the language of the texts selected.
s::lang::Localizer* g_localizer = nullptr;

// The pack language asked for by its English name ("German", also "Chinese" and the like as
// the window's language choice reads them) or by its tag ("deu"); -1 when there is none.
int32_t findLanguage(s::lang::Localizer& localizer, const std::string& name) {
    std::u16string wide = fromUtf8(name);
    if (wide.empty()) return -1;
    const s::lang::LangPack* found = localizer.findLanguage(wide.c_str());
    for (int32_t i = 0; i < localizer.packCount(); ++i) {
        const s::lang::LangPack* pack = localizer.packAt(i);
        if (pack == found || pack->tagName.regionMatchesNoCase(0, wide.c_str(), 0, -1))
            return i;
    }
    return -1;
}

// The language the window program would start in: the user's stored choice, when there is
// one, else the system language the localizer was loaded with. Read only: showing a file must
// not change the user's settings, so nothing is written back and a settings database that
// does not exist is not created. A database that cannot be read counts as holding nothing.
void applyStoredLanguage(s::lang::Localizer& localizer) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(plat::registry::databasePath(), error)) return;
    s::reg::MappedData* store = s::reg::MappedData::openRegistryStore(&localizer);
    s::app::text::LanguageChoice::choose(localizer, store, s::app::text::LanguageChoice::Mode::ReadOnly);
    if (store) store->release();
    plat::registry::closeStore();
}

// The texts of the chosen language: the embedded language pack, or, when the program has
// none, the English texts built into the information texts. Null after a usage error.
s::app::text::ITextSource* textsFor(const std::string& language) {
    g_localizer = s::lang::Localizer::loadFromResource();
    if (!g_localizer || g_localizer->packCount() == 0) {
        if (!language.empty() && strcasecmp(language.c_str(), "English") != 0 &&
            strcasecmp(language.c_str(), "eng") != 0)
            std::fprintf(stderr, "%s: only English texts are available; using English instead of '%s'\n", kProgram,
                         terminalSafe(language).c_str());
        return &s::app::text::EnglishTexts::instance();
    }
    if (!language.empty()) {
        int32_t index = findLanguage(*g_localizer, language);
        if (index < 0) {
            std::string names;
            for (int32_t i = 0; i < g_localizer->packCount(); ++i)
                names += (i ? ", " : "") + toUtf8(&g_localizer->packAt(i)->engName);
            std::fprintf(stderr,
                         "%s: no language '%s'; the languages are: %s\nTry '%s --help' for more information.\n",
                         kProgram, terminalSafe(language).c_str(), names.c_str(), kProgram);
            return nullptr;
        }
        g_localizer->selectLanguageAt(index);
    } else {
        applyStoredLanguage(*g_localizer);
    }
    static s::app::text::LocalizerTexts texts(g_localizer);
    return &texts;
}

// The texts of the language named on the command line, checked before any file is read; with
// none named, the user's language (the stored choice, else the system's), read from the pack
// and the settings when the first text is composed. Reading the pack costs a good part of a
// run, and JSON output and files that cannot be read need no text.
class Texts {
  public:
    // False after a usage error (an unknown language).
    bool choose(const std::string& language) {
        language_ = language;
        if (language.empty()) return true;
        source_ = textsFor(language);
        return source_ != nullptr;
    }
    s::app::text::ITextSource& get() {
        if (!source_) source_ = textsFor(language_);
        return *source_;
    }

  private:
    std::string language_;
    s::app::text::ITextSource* source_ = nullptr;
};

// Binds FFmpeg on the first file that needs it, so that a run whose files are all missing
// does not pay for loading the libraries. Only the libraries the probe calls are bound: the
// devices and filters of the window program's full set would cost several times the probe.
bool ffmpegReady() {
    static const bool ready = [] {
        return s::video::loadFfmpegForProbe();
    }();
    return ready;
}

// What reading one file gave: its record, or the reason it could not be read.
struct FileResult {
    s::app::text::FileFacts facts;
    std::string code;   // empty when the file was read; else a short code for JSON
    std::string reason; // why it could not be read, for the error line
    s::base::Held<Kinoptic> record;
};

// Reads one file; runs on a worker of the pool. `stop` is the pool's stop request.
void readFile(const std::string& path, FileResult& out, const std::atomic<bool>& stop) {
    if (!checkFile(path, out.facts, out.reason)) {
        out.code = !out.facts.exists ? "no-such-file" : out.facts.isRegular ? "unreadable" : "not-a-regular-file";
        return;
    }
    if (!ffmpegReady()) {
        out.code = "no-ffmpeg";
        out.reason = "the FFmpeg libraries could not be loaded";
        return;
    }
    // Text inside the program is UTF-16; a name that is not UTF-8 keeps its bytes on the way,
    // so the probe opens this very file. FFmpeg's log would otherwise print the container
    // summary and its complaints between our lines; the probe keeps its last complaint, the
    // reason of our own error line.
    std::u16string wide = fileNameFromUtf8(path);
    s::video::ProbeMessages messages;
    out.record = s::base::Held<Kinoptic>(s::video::probeMedia(wide.c_str(), &stop, &messages));
    if (!out.record->opened) {
        std::string why =
            messages.lastError.empty() ? std::string() : " (" + reasonFrom(messages.lastError, path) + ")";
        out.code = "not-media";
        out.reason = "not a media file FFmpeg can open" + why;
        out.record = s::base::Held<Kinoptic>();
    }
}

// The Summary values of every file side by side. Files that could not be read have no
// values and take no part in telling which rows differ.
class Comparison {
  public:
    Comparison(const Options& options, Texts& texts) : options_(options), texts_(texts) {}

    void add(const std::string& path, const FileResult& result) {
        Column column;
        column.path = path;
        column.failed = !result.record;
        column.code = result.code;
        column.reason = result.reason;
        if (result.record) {
            s::base::Held<s::app::text::InformationText> text(s::thread::take<s::app::text::InformationText>());
            s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
            std::u16string wide = fileNameFromUtf8(path);
            s::app::text::fileNameOf(wide.c_str(), name.get());
            text->composeSummary(name.get(), result.facts, *result.record, options_.view, texts_.get());
            for (int32_t row = 0; row < s::app::text::kRowCount; ++row)
                column.values[static_cast<std::size_t>(row)] = oneLine(toUtf8(text->field(row)));
        }
        columns_.push_back(std::move(column));
    }

    void print() {
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < s::app::text::kRowCount; ++row)
            if (s::app::text::summaryRowShown(row, options_.view) && (!options_.onlyDifferences || differs(row)))
                rows.push_back(row);
        if (options_.output == Output::Json)
            writeJson(rows);
        else
            writeText(rows);
    }

  private:
    struct Column {
        std::string path;
        bool failed = false;
        std::string code;
        std::string reason;
        std::array<std::string, s::app::text::kRowCount> values;
    };

    // A value of several lines (the metadata) on one line.
    static std::string oneLine(std::string text) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::string out;
        for (char c : text) {
            if (c == '\n')
                out += "; ";
            else
                out += c;
        }
        return out;
    }

    bool differs(int32_t row) const {
        const std::string* first = nullptr;
        for (const Column& column : columns_) {
            if (column.failed) continue;
            const std::string& value = column.values[static_cast<std::size_t>(row)];
            if (!first)
                first = &value;
            else if (value != *first)
                return true;
        }
        return false;
    }

    // Characters a terminal gives a cell to, counted as code points.
    static std::size_t widthOf(const std::string& text) {
        std::size_t width = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++width;
        return width;
    }

    void writeText(const std::vector<int32_t>& rows) {
        std::vector<std::vector<std::string>> table;
        std::vector<std::string> head = {"", ""};
        for (const Column& column : columns_) head.push_back(terminalSafe(column.path));
        table.push_back(head);
        for (int32_t row : rows) {
            std::vector<std::string> line = {differs(row) ? "*" : "",
                                             terminalSafe(toUtf8(s::app::text::summaryRowTitle(row, texts_.get()).c_str()))};
            for (const Column& column : columns_)
                line.push_back(column.failed ? "" : terminalSafe(column.values[static_cast<std::size_t>(row)]));
            table.push_back(line);
        }
        std::vector<std::size_t> widths(head.size(), 0);
        for (const auto& line : table)
            for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], widthOf(line[i]));
        std::string out;
        for (const auto& line : table) {
            std::string text = (line[0].empty() ? " " : line[0]) + " " + line[1] + std::string(widths[1] - widthOf(line[1]), ' ');
            for (std::size_t i = 2; i < line.size(); ++i) {
                text += " | " + line[i];
                if (i + 1 < line.size()) text += std::string(widths[i] - widthOf(line[i]), ' ');
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out += text + "\n";
        }
        write(out);
    }

    void writeJson(const std::vector<int32_t>& rows) {
        std::string out = "{\n  \"files\": [";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column& column = columns_[i];
            out += i ? ",\n    " : "\n    ";
            out += "{\"filePath\": ";
            appendJsonString(out, column.path);
            if (column.failed) {
                out += ", \"error\": ";
                appendJsonString(out, column.code);
                out += ", \"message\": ";
                appendJsonString(out, column.reason);
            }
            out += "}";
        }
        out += columns_.empty() ? "],\n" : "\n  ],\n";
        out += "  \"rows\": [";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int32_t row = rows[r];
            out += r ? ",\n    " : "\n    ";
            out += "{\"field\": ";
            appendJsonString(out, toUtf8(s::app::text::summaryRowTitle(row, texts_.get()).c_str()));
            out += std::string(", \"differs\": ") + (differs(row) ? "true" : "false") + ", \"values\": [";
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                if (i) out += ", ";
                if (columns_[i].failed)
                    out += "null";
                else
                    appendJsonString(out, columns_[i].values[static_cast<std::size_t>(row)]);
            }
            out += "]}";
        }
        out += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
        write(out);
    }

    const Options& options_;
    Texts& texts_;
    std::vector<Column> columns_;
};

// The files the arguments stand for: the arguments themselves, or with --recursive the files
// of the folders among them by the rule the window's drop follows.
std::vector<std::string> filesToRead(const Options& options, Texts& texts) {
    if (!options.recursive) return options.files;
    // The drop box's list names endings that FFmpeg's readers do not declare.
    // The endings FFmpeg declares and its content probe need the libraries; without them only
    // the drop box's endings count.
    ffmpegReady();
    const s::video::MediaFileRule rule(
        s::video::MediaFileRule::endingsOfListText(toUtf8(texts.get().textOf(s::lang::ids::kDropExtensions))));
    std::vector<std::string> files;
    s::video::collectMediaFiles(options.files, rule, files);
    return files;
}

} // namespace

int main(int argc, char** argv) {
    // A file grown past the size limit fails its write, which is reported, instead of ending
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, terminalSafe(error).c_str(),
                     kProgram);
        return 2;
    }
    if (options.help) {
        write(usageText());
        return finishOutput(0);
    }
    if (options.version) {
        write(std::string(kProgram) + " " + KN_VERSION + "\n");
        return finishOutput(0);
    }

    Texts texts;
    if (!texts.choose(options.language)) {
        if (g_localizer) g_localizer->release();
        return 2;
    }
    // The probe's section report is for the window program's standard output; here it would
    // be mixed into ours.
    s::video::report::setReportOutput(nullptr);

    const std::vector<std::string> files = filesToRead(options, texts);
    const bool several = files.size() > 1;
    bool allRead = true;
    Comparison comparison(options, texts);
    std::string saved;
    if (!options.outputFile.empty()) g_saved = &saved;
    const s::app::text::report::TextsFn textsFn = [&texts]() -> s::app::text::ITextSource& { return texts.get(); };
    s::app::text::report::Composer composer(options.output, several, textsFn);

    // The workers read the files; only they call FFmpeg. The texts are used on this thread
    // alone, and their language pack loads while the first files are read.
    std::vector<FileResult> results(files.size());
    s::thread::JobPool pool(options.jobs > 0 ? options.jobs : s::thread::JobPool::defaultWorkers());
    pool.start(files.size(),
               [&](std::size_t i, const std::atomic<bool>& stop) { readFile(files[i], results[i], stop); });
    if (!options.compare) write(composer.begin());
    // Everything is written here, on one thread, in the order of the files.
    pool.deliverInOrder([&](std::size_t i) {
        const std::string& path = files[i];
        FileResult& result = results[i];
        if (!result.record) {
            printError(path, result.reason);
            allRead = false;
        }
        if (options.compare) {
            comparison.add(path, result);
        } else {
            const s::app::text::report::FileInput input{path, result.facts, result.record.get(), result.code,
                                                        result.reason};
            write(composer.add(s::app::text::report::composeParts(input, options.output, several, options.view,
                                                                  textsFn)));
        }
        std::fflush(stdout);
        // The record is not needed any more: memory stays small for long lists.
        result = FileResult();
    });
    if (options.compare)
        comparison.print();
    else
        write(composer.finish());

    int status = allRead ? 0 : 1;
    if (g_saved) {
        g_saved = nullptr;
        std::string reason;
        if (!s::app::text::report::saveReport(options.outputFile, saved, &reason)) {
            printError(options.outputFile, "could not be written (" + reason + ")");
            status = 1;
        }
    }
    s::video::unloadFfmpegLibraries();
    if (g_localizer) g_localizer->release();
    return finishOutput(status);
}
