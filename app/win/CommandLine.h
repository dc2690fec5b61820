#pragma once
// The program's command line: its arguments in order, options and file paths apart.
//
// An option begins with "-" ("/" begins every absolute path, so it never marks one) and is
// kept as it was given. A lone "-" is a file name, and "--" ends the options: every argument
// after it is a file, whatever it begins with.
#include <string>
#include <vector>

namespace s::app::win {

class CommandLine {
  public:
    CommandLine() = default;
    // `argv[0]` is the program and is not an argument.
    CommandLine(int argc, const char* const* argv);

    int32_t count() const { return static_cast<int32_t>(arguments_.size()); }
    // Argument `i` as given ("--" included); empty for an index out of range.
    const std::string& get(int32_t i) const;

    // The options, in order.
    const std::vector<std::string>& options() const { return options_; }
    bool hasOption(const char* option) const;
    // The file arguments in order, each made absolute against the current folder (without
    // resolving links), so that another process started elsewhere finds the same files.
    const std::vector<std::string>& files() const { return files_; }

  private:
    std::vector<std::string> arguments_;
    std::vector<std::string> options_;
    std::vector<std::string> files_;
};

} // namespace s::app::win
