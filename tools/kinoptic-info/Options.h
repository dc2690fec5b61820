#pragma once
// Command-line options of kinoptic-info.
#include "app/text/ViewSettings.h"
#include "app/text/report/Report.h"

#include <string>
#include <vector>

namespace kinoptic_info {

// What is written for the files.
using Output = s::app::text::report::Format;

struct Options {
    Output output = Output::Summary;
    std::string outputFile;          // -o: the report goes to this file instead of standard output
    std::string language;            // empty: the program's choice
    s::app::text::ViewSettings view; // the Summary's rows and choices
    std::vector<std::string> files;
    int32_t jobs = 0;                // probes at once; 0: as many as the machine has cores
    bool recursive = false;          // folders among the files are walked
    bool compare = false;            // the files side by side, a row per Summary value
    bool onlyDifferences = false;    // with compare: only the rows whose values differ
    bool help = false;
    bool version = false;
};

// Parses argv. On a usage error returns false with a one-line reason in `error`.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The text of --help.
std::string usageText();

} // namespace kinoptic_info
