#include "video/MediaFiles.h"

#include "platform/fs/Fs.h"
#include "video/Ffmpeg.h"

#include <cctype>
#include <mutex>

namespace s::video {

namespace {

std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Adds every item of a comma-separated list of endings ("mpg,mpeg").
void addList(std::unordered_set<std::string>& set, const char* list) {
    if (!list) return;
    std::string item;
    for (const char* p = list;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) set.insert(lowered(item));
            item.clear();
            if (*p == '\0') break;
        } else if (*p != ' ') {
            item.push_back(*p);
        }
    }
}

// The functions outside the probe's tables, looked up in the libraries' current opening.
struct Lookups {
    decltype(&::av_demuxer_iterate) demuxers = nullptr;
    decltype(&::av_muxer_iterate) muxers = nullptr;
    decltype(&::av_probe_input_format2) probe = nullptr;
};

// Valid while `use` holds the libraries open; all null when FFmpeg is not loaded.
Lookups lookups(const FfmpegUse& use) {
    if (!use.loaded()) return {};
    static std::mutex mutex;
    static Lookups found;
    static bool done = false;
    static uint64_t foundAfter = 0;
    std::lock_guard lock(mutex);
    const uint64_t closings = ffmpegClosings();
    if (!done || foundAfter != closings) {
        found.demuxers = reinterpret_cast<decltype(found.demuxers)>(ffmpegLookup(kAvformatLibrary, "av_demuxer_iterate"));
        found.muxers = reinterpret_cast<decltype(found.muxers)>(ffmpegLookup(kAvformatLibrary, "av_muxer_iterate"));
        found.probe = reinterpret_cast<decltype(found.probe)>(ffmpegLookup(kAvformatLibrary, "av_probe_input_format2"));
        done = true;
        foundAfter = closings;
    }
    return found;
}

// Every ending FFmpeg's readers and writers declare; the same for the life of the process.
const std::unordered_set<std::string>& declaredEndings() {
    static const std::unordered_set<std::string> endings = [] {
        std::unordered_set<std::string> set;
        const FfmpegUse use;
        const Lookups l = lookups(use);
        void* state = nullptr;
        if (l.demuxers)
            while (const AVInputFormat* format = l.demuxers(&state)) addList(set, format->extensions);
        state = nullptr;
        if (l.muxers)
            while (const AVOutputFormat* format = l.muxers(&state)) addList(set, format->extensions);
        return set;
    }();
    return endings;
}

std::string endingOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    // A name that only begins with a dot (".hidden") has no ending.
    if (dot == (slash == std::string::npos ? 0 : slash + 1)) return std::string();
    return path.substr(dot + 1);
}

// FFmpeg's content probe on the first bytes of the file: true when it names a format with more
// than the score it gives a guess worth retrying with more data.
bool contentNamesAFormat(const std::string& path) {
    const FfmpegUse use;
    const Lookups l = lookups(use);
    if (!l.probe) return false;
    const plat::fs::FileHandle file = plat::fs::open(path, plat::fs::kOpenRead);
    if (file == plat::fs::kNoFile) return false;
    // The probe reads up to its padding past the data, which must be zeroes.
    unsigned char buffer[MediaFileRule::kProbeBytes + AVPROBE_PADDING_SIZE] = {};
    const int64_t got = plat::fs::read(file, buffer, MediaFileRule::kProbeBytes);
    plat::fs::close(file);
    if (got <= 0) return false;
    AVProbeData data{};
    data.filename = "";
    data.buf = buffer;
    data.buf_size = static_cast<int>(got);
    int score = AVPROBE_SCORE_RETRY;
    return l.probe(&data, 1, &score) != nullptr;
}

void walk(const std::string& folder, const MediaFileRule& rule, std::vector<std::string>& out,
          const std::atomic<bool>* cancel) {
    std::vector<plat::fs::DirEntry> entries;
    if (!plat::fs::listDirectory(folder, &entries)) return;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const plat::fs::DirEntry& entry : entries) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return;
        const std::string path = prefix + entry.name;
        if (entry.kind == plat::fs::Kind::Directory) {
            if (!entry.isLink) walk(path, rule, out, cancel);
        } else if (entry.kind == plat::fs::Kind::File && rule.takes(path)) {
            out.push_back(path);
        }
        // Links that lead nowhere (or round in a circle), FIFOs, devices and sockets: skipped.
    }
}

} // namespace

MediaFileRule::MediaFileRule(const std::vector<std::string>& extraEndings) : endings_(declaredEndings()) {
    for (const std::string& ending : extraEndings)
        if (!ending.empty()) endings_.insert(lowered(ending));
}

bool MediaFileRule::knownEnding(const std::string& ending) const {
    return !ending.empty() && endings_.count(lowered(ending)) != 0;
}

bool MediaFileRule::takes(const std::string& path) const {
    return knownEnding(endingOf(path)) || contentNamesAFormat(path);
}

std::vector<std::string> MediaFileRule::endingsOfListText(const std::string& utf8Text) {
    std::vector<std::string> endings;
    std::size_t start = 0;
    while (start <= utf8Text.size()) {
        std::size_t end = utf8Text.find(',', start);
        if (end == std::string::npos) end = utf8Text.size();
        std::size_t i = start;
        while (i < end && (std::isspace(static_cast<unsigned char>(utf8Text[i])) || utf8Text[i] == '(' ||
                           utf8Text[i] == '.'))
            ++i;
        std::string ending;
        while (i < end && std::isalnum(static_cast<unsigned char>(utf8Text[i])) &&
               static_cast<unsigned char>(utf8Text[i]) < 0x80)
            ending.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(utf8Text[i++]))));
        if (!ending.empty()) endings.push_back(ending);
        start = end + 1;
    }
    return endings;
}

void collectMediaFiles(const std::vector<std::string>& paths, const MediaFileRule& rule,
                       std::vector<std::string>& out, const std::atomic<bool>* cancel) {
    // The content probe of one file after another finds the libraries open.
    const FfmpegUse ffmpegUse;
    for (const std::string& path : paths) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return;
        plat::fs::Status status;
        // A folder named directly is walked, also through a link; anything else is taken.
        if (plat::fs::stat(path, &status) && status.kind == plat::fs::Kind::Directory)
            walk(path, rule, out, cancel);
        else
            out.push_back(path);
    }
}

} // namespace s::video
