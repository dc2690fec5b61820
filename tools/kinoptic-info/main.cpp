// kinoptic-info: the information texts of the window, on the command line.
//
//   kinoptic-info [OPTIONS] FILE...
//
// Each file is probed once; its Summary text, Detailed text or whole record (JSON) goes to
// standard output. Errors go to standard error, naming the file and the reason.
#include "Json.h"
#include "Options.h"
#include "Text.h"
#include "app/text/EnglishTexts.h"
#include "app/text/InformationText.h"
#include "app/text/LanguageChoice.h"
#include "app/text/LocalizerTexts.h"
#include "core/base/Held.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "lang/Localizer.h"
#include "platform/registry/Registry.h"
#include "settings/reg/MappedData.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include "KinopticVersion.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

namespace {

using namespace kinoptic_info;
using s::str::strbuffer::StrBuffer;
using s::video::Kinoptic;

const char* const kProgram = "kinoptic-info";

// FFmpeg's last error-level message of the current probe. FFmpeg's log would otherwise print
// the container summary and its complaints between our lines; we keep the complaint and use
// it as the reason of our own error line.
std::string g_lastFfmpegError;

void captureFfmpegLog(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) g_lastFfmpegError = text;
}

// av_log_set_callback is bound by address only; its type is FFmpeg's declaration.
void routeFfmpegLog() {
    if (!s::video::ffmpeg::av_log_set_callback) return;
    auto setCallback = reinterpret_cast<decltype(&::av_log_set_callback)>(s::video::ffmpeg::av_log_set_callback);
    setCallback(captureFfmpegLog);
}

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

void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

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
        if (!s::video::loadFfmpegForProbe()) return false;
        routeFfmpegLog();
        return true;
    }();
    return ready;
}

// Reads one file and writes its output. False when the file could not be read.
bool showFile(const std::string& path, const Options& options, Texts& texts, bool header,
              bool& firstOutput, std::vector<std::string>& json) {
    s::app::text::FileFacts facts;
    std::string reason;
    if (!checkFile(path, facts, reason)) {
        printError(path, reason);
        return false;
    }

    if (!ffmpegReady()) {
        printError(path, "the FFmpeg libraries could not be loaded");
        return false;
    }

    // Text inside the program is UTF-16; a name that is not UTF-8 keeps its bytes on the way,
    // so the probe opens this very file.
    std::u16string wide = fileNameFromUtf8(path);
    g_lastFfmpegError.clear();
    s::base::Held<Kinoptic> record(s::video::probeMedia(wide.c_str()));
    if (!record->opened) {
        std::string why = g_lastFfmpegError.empty() ? std::string() : " (" + reasonFrom(g_lastFfmpegError, path) + ")";
        printError(path, "not a media file FFmpeg can open" + why);
        return false;
    }

    if (options.output == Output::Json) {
        // Inside the array of several records every line is indented by two spaces.
        std::string item = header ? "  " : "";
        appendRecordJson(item, *record, header ? 2 : 0);
        json.push_back(item);
        return true;
    }

    s::base::Held<s::app::text::InformationText> text(s::thread::take<s::app::text::InformationText>());
    std::string out;
    if (header) {
        if (!firstOutput) out += "\n";
        out += "==> " + terminalSafe(path) + " <==\n";
    }
    if (options.output == Output::Summary || options.output == Output::All) {
        s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
        s::app::text::fileNameOf(wide.c_str(), name.get());
        text->composeSummary(name.get(), facts, *record, options.view, texts.get());
        out += terminalSafe(toUtf8(text->summary));
    }
    // A blank line parts the two texts; with the Summary switched off there is nothing to part.
    if (options.output == Output::All && text->summary->length() > 0) out += "\n";
    if (options.output == Output::Detailed || options.output == Output::All) {
        text->composeDetailed(*record, texts.get());
        out += terminalSafe(toUtf8(text->detailed));
    }
    write(out);
    firstOutput = false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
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

    const bool several = options.files.size() > 1;
    bool allRead = true;
    bool firstOutput = true;
    std::vector<std::string> json;
    for (const std::string& path : options.files) {
        if (!showFile(path, options, texts, several, firstOutput, json)) allRead = false;
        std::fflush(stdout);
    }
    if (options.output == Output::Json) {
        std::string all;
        for (size_t i = 0; i < json.size(); ++i) all += (i ? ",\n" : "") + json[i];
        if (several)
            write(json.empty() ? "[]\n" : "[\n" + all + "\n]\n");
        else if (!json.empty())
            write(all + "\n");
    }

    s::video::unloadFfmpegLibraries();
    if (g_localizer) g_localizer->release();
    return finishOutput(allRead ? 0 : 1);
}
