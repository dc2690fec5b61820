#pragma once
// Command-line options of kinoptic-info.
#include "app/text/ViewSettings.h"

#include <string>
#include <vector>

namespace kinoptic_info {

enum class Output { Summary, Detailed, All, Json };

struct Options {
    Output output = Output::Summary;
    std::string language;            // empty: the program's choice
    s::app::text::ViewSettings view; // the Summary's rows and choices
    std::vector<std::string> files;
    bool help = false;
    bool version = false;
};

// Parses argv. On a usage error returns false with a one-line reason in `error`.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The text of --help.
std::string usageText();

} // namespace kinoptic_info
