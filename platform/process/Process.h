#pragma once
// The running program and its surroundings: program path, process list, the user's interface
// language, the system version, opening an address with the desktop's handler.
#include <cstdint>
#include <spawn.h>
#include <string>
#include <vector>

namespace plat::process {

// The absolute path of the running program (from /proc/self/exe), empty when unknown.
std::string programPath();
// The folder that holds the program, without a trailing "/".
std::string programFolder();
uint32_t processId();

// Gives the memory the allocator holds free back to the system (a window that has just been
// shown or hidden has let go of what building or using it took), one caller at a time.
// Returns the resident size in KiB afterwards, 0 when it cannot be read.
uint64_t trimWorkingSet();
// Keeps the allocator to `count` pools for all threads: each thread that allocates otherwise
// may get a pool of its own, whose freed pages stay with the process.
void limitAllocatorPools(int32_t count);
// The resident size of this process in KiB, 0 when it cannot be read.
uint64_t residentKib();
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

// The system version that the program's version checks compare with. Those checks count
// in the numbers of the desktop system the class library was written for, so this platform
// answers as the current release of that system's NT family does: 10.0, with the program
// running natively, not under 32-bit emulation. Every such check reads this one answer; it
// is fixed and has nothing to do with the kernel's numbers (kernel 5.x is not an old system).
struct SystemVersion {
    uint32_t major = 10;
    uint32_t minor = 0;
    bool ntFamily = true;
    bool emulated32 = false;
};
const SystemVersion& systemVersion();

// The Linux kernel's version (uname), for diagnostics; cached.
struct KernelVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    std::string name;     // the kernel's name, "Linux"
    std::string release;  // the kernel's release text
};
const KernelVersion& kernelVersion();

// Makes a child that `attr` starts begin with no signal blocked and every signal handled the
// default way, whatever this process blocks or ignores; `flags` are further POSIX_SPAWN_* flags.
void resetChildSignals(posix_spawnattr_t* attr, short flags = 0);

// Hands a web or mail address, or an existing file or folder, to the desktop's handler
// (xdg-open, started without a shell, its output discarded). Only http, https and mailto
// addresses and existing local paths are opened. True when the handler could be started.
[[nodiscard]] bool openAddress(const std::string& address);
// What openAddress hands over: the address itself, a path made absolute, or empty when it
// is not opened.
std::string openableAddress(const std::string& address);

} // namespace plat::process
