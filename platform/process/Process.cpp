/*
 * Answers questions about the running process and its user from /proc, the environment, uname and
 * the password database, and starts the desktop's handler for an address. openAddress first passes
 * the address through openableAddress, then spawns xdg-open with resetChildSignals applied and
 * reaps it on a detached thread. trimWorkingSet and residentKib both serve memory reporting: the
 * first returns freed allocator memory and then reads the resident size through the second. The
 * two version answers are computed once: systemVersion is a fixed default, and kernelVersion
 * parses uname under a once flag.
 */
#include "platform/process/Process.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plat::process {

namespace {

// readlink does not add a terminator, so the string is built from the returned count. A failure or
// an empty link gives an empty string, and a target longer than PATH_MAX bytes comes back cut at
// PATH_MAX.
std::string readLink(const std::string& path) {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink(path.c_str(), buf, PATH_MAX);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

} // namespace

std::string programPath() { return readLink("/proc/self/exe"); }

std::string programFolder() {
    std::string p = programPath();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return std::string();
    // "/usr/bin/app" gives "/usr/bin" and "/app" gives "/", so the root keeps its slash while any
    // other folder loses the trailing one.
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

uint32_t processId() { return static_cast<uint32_t>(::getpid()); }
uint32_t userId() { return static_cast<uint32_t>(::getuid()); }

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative $XDG_CONFIG_HOME is ignored, as is a relative $HOME below.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    // No usable $HOME (a service, a cleaned environment): the account's own home, never a
    // shared folder such as /tmp that every user can write.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when it has no suggestion, so 16 KiB is the starting buffer in that
    // case.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The buffer doubles for as long as the entry does not fit, stopping once it reaches 1 MiB.
    // Any other error, or no entry for the uid, leaves found null.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return std::string();
    return std::string(found->pw_dir) + "/.config";
}

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    const uid_t me = ::getuid();
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        unsigned long pid = std::strtoul(e->d_name, &end, 10);
        // This skips entries such as "self" or "sys", whose parse stops at a non-digit. An empty
        // name also parses to 0 and is skipped.
        if (!end || *end || pid == 0) continue;
        std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        // The owner of /proc/<pid> is the process's user. A process that exits between readdir and
        // stat fails the stat and is left out.
        if (::stat(base.c_str(), &st) != 0 || st.st_uid != me) continue;
        std::string exe = readLink(base + "/exe");
        // Processes whose exe link cannot be read, such as kernel threads, are left out.
        if (exe.empty()) continue;
        // A program replaced on disk reads as "<path> (deleted)".
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        out.push_back(ProcessEntry{static_cast<uint32_t>(pid), exe});
    }
    ::closedir(d);
    return out;
}

std::string languageFrom(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = nullptr;
    // Only the first variable that is set and not empty counts. For example, LC_ALL="" with
    // LANG="de_DE.UTF-8" gives "de_DE".
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && v[0]) {
            chosen = v;
            break;
        }
    if (!chosen) return "en";
    std::string tag = chosen;
    size_t cut = tag.find_first_of(".@");
    // "pt_BR.UTF-8" becomes "pt_BR" and "sr_RS@latin" becomes "sr_RS". "C.UTF-8" becomes "C",
    // which then maps to "en".
    if (cut != std::string::npos) tag.resize(cut);
    if (tag.empty() || tag == "C" || tag == "POSIX") return "en";
    return tag;
}

std::string userLanguage() {
    return languageFrom(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

const SystemVersion& systemVersion() {
    static const SystemVersion version;
    return version;
}

const KernelVersion& kernelVersion() {
    static std::once_flag once;
    static KernelVersion version;
    // When uname fails, the fields keep their zero and empty defaults.
    std::call_once(once, [] {
        struct utsname u {};
        if (::uname(&u) != 0) return;
        version.name = u.sysname;
        version.release = u.release;
        unsigned a = 0, b = 0, c = 0;
        // For "6.5.0-14-generic" this reads 6, 5 and 0. For "6.1" the third number stays 0.
        std::sscanf(u.release, "%u.%u.%u", &a, &b, &c);
        version.major = a;
        version.minor = b;
        version.build = c;
    });
    return version;
}

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    return text.size() >= n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

} // namespace

std::string openableAddress(const std::string& address) {
    if (address.empty()) return std::string();
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return std::string(); // nothing a handler could mistake
    for (const char* scheme : {"http://", "https://"})
        if (startsWithNoCase(address, scheme))
            return address.size() > std::strlen(scheme) ? address : std::string();
    if (startsWithNoCase(address, "mailto:")) return address.size() > 7 ? address : std::string();
    // Anything else with a scheme ("file:", "javascript:", "smb:") is not opened; a local path
    // is, when it exists, as an absolute path so the handler cannot read it as an option.
    size_t schemeEnd = 0;
    while (schemeEnd < address.size() &&
           (std::isalnum(static_cast<unsigned char>(address[schemeEnd])) || address[schemeEnd] == '+' ||
            address[schemeEnd] == '-' || address[schemeEnd] == '.'))
        ++schemeEnd;
    // A scheme is a run of letters, digits, '+', '-' and '.' that starts with a letter and ends at
    // ':'. "smb:x" matches and is refused. "1a:b" starts with a digit, so it falls through to the
    // path check.
    if (schemeEnd > 0 && schemeEnd < address.size() && address[schemeEnd] == ':' &&
        std::isalpha(static_cast<unsigned char>(address[0])))
        return std::string();
    char resolved[PATH_MAX];
    // realpath fails for paths that do not exist. It returns a path that starts with '/', so a
    // name such as "-x" is handed over as "<cwd>/-x".
    if (!::realpath(address.c_str(), resolved)) return std::string();
    return resolved;
}

void resetChildSignals(posix_spawnattr_t* attr, short flags) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(attr, &none);
    // Every signal is set back to its default action and none stays blocked. Without this the
    // child would inherit an ignored SIGPIPE or a blocked mask from this process.
    posix_spawnattr_setsigdefault(attr, &all);
    posix_spawnattr_setflags(attr, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

bool openAddress(const std::string& address) {
    std::string target = openableAddress(address);
    if (target.empty()) return false;
    char prog[] = "xdg-open";
    // argv needs non-const char pointers, so the program name lives in a writable array and the
    // target string lends its own buffer.
    char* argv[] = {prog, target.data(), nullptr};

    // The handler runs on its own: no terminal output of ours, no descriptor of ours (a lock
    // or a socket kept open by a browser would outlive the program), its own session, and
    // default signal handling.
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    resetChildSignals(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawnp searches PATH for xdg-open. It returns an error number rather than setting
    // errno, and it returns before the handler finishes.
    int failed = ::posix_spawnp(&pid, prog, &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (failed != 0) return false;
    // The handler may take its time (or keep running); reap it on the side so the caller never
    // waits and no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

uint64_t trimWorkingSet() {
    static std::mutex lock;
    {
        // The lock lets only one caller run malloc_trim at a time. The resident size is read after
        // the lock is released.
        std::lock_guard<std::mutex> hold(lock);
        ::malloc_trim(0);
    }
    return residentKib();
}

void limitAllocatorPools(int32_t count) {
    // A count of zero or below leaves the allocator's setting unchanged.
    if (count > 0) ::mallopt(M_ARENA_MAX, count);
}

uint64_t residentKib() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    long page = ::sysconf(_SC_PAGESIZE);
    // The second field of statm counts resident pages. For example, 2500 pages of 4096 bytes give
    // 10000 KiB.
    return page > 0 ? resident * static_cast<uint64_t>(page) / 1024 : 0;
}

} // namespace plat::process
