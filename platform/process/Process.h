#pragma once
// The running program and its surroundings: program path, process list, the user's interface
// language, the system version, opening an address with the desktop's handler.
#include <cstdint>
#include <string>
#include <vector>

namespace plat::process {

// The absolute path of the running program (from /proc/self/exe), empty when unknown.
std::string programPath();
// The folder that holds the program, without a trailing "/".
std::string programFolder();
uint32_t processId();
uint32_t userId();
// The folder of the user's configuration: $XDG_CONFIG_HOME when it is an absolute path, else
// <home>/.config, where home is $HOME when it is an absolute path and otherwise the account's
// home folder from the password database. Empty when there is no home at all. Every setting
// this program keeps lives below this one place.
std::string configHome();

struct ProcessEntry {
    uint32_t pid = 0;
    std::string path;  // the program's absolute path; empty when it cannot be read
};
// The processes of this user whose program can be read.
std::vector<ProcessEntry> listProcesses();

// The interface language from LC_ALL, LC_MESSAGES, LANG (the first that is set and not empty),
// as language and region ("pt_BR", "de", "zh_TW"); the encoding and modifier are cut off.
// "C", "POSIX" and nothing at all give "en".
std::string userLanguage();
// The same from explicit values, for tests.
std::string languageFrom(const char* lcAll, const char* lcMessages, const char* lang);

struct SystemVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    std::string name;     // the kernel's name, "Linux"
    std::string release;  // the kernel's release text
};
// The kernel version (uname); cached.
const SystemVersion& systemVersion();

// Hands an address or file to the desktop's handler (xdg-open), never through a shell.
// True when the handler could be started.
bool openAddress(const std::string& address);

} // namespace plat::process
