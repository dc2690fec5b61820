/*
 * Splits argv into an ordered argument list, options and absolute file paths in one pass. get()
 * reads the ordered list and hasOption the options.
 */
#include "app/win/CommandLine.h"

#include <filesystem>
#include <system_error>

namespace s::app::win {

namespace {

std::string absoluteOf(const std::string& path) {
    // Empty and already absolute paths are returned as given, as is any path std::filesystem
    // cannot make absolute.
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(path, error);
    return error ? path : whole.string();
}

} // namespace

CommandLine::CommandLine(int argc, const char* const* argv) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        // A null entry is skipped and does not count as an argument.
        if (!argv[i]) continue;
        std::string argument = argv[i];
        arguments_.push_back(argument);
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            options_.push_back(argument);
        } else if (!argument.empty()) {
            files_.push_back(absoluteOf(argument));
        }
    }
}

const std::string& CommandLine::get(int32_t i) const {
    static const std::string none;
    return i >= 0 && i < count() ? arguments_[static_cast<size_t>(i)] : none;
}

bool CommandLine::hasOption(const char* option) const {
    for (const std::string& o : options_)
        if (o == option) return true;
    return false;
}

} // namespace s::app::win
