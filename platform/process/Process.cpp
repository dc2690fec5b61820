#include "platform/process/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <limits.h>
#include <mutex>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plat::process {

namespace {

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
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

uint32_t processId() { return static_cast<uint32_t>(::getpid()); }
uint32_t userId() { return static_cast<uint32_t>(::getuid()); }

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    // No usable $HOME (a service, a cleaned environment): the account's own home, never a
    // shared folder such as /tmp that every user can write.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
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
        if (!end || *end || pid == 0) continue;
        std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (::stat(base.c_str(), &st) != 0 || st.st_uid != me) continue;
        std::string exe = readLink(base + "/exe");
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
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && v[0]) {
            chosen = v;
            break;
        }
    if (!chosen) return "en";
    std::string tag = chosen;
    size_t cut = tag.find_first_of(".@");
    if (cut != std::string::npos) tag.resize(cut);
    if (tag.empty() || tag == "C" || tag == "POSIX") return "en";
    return tag;
}

std::string userLanguage() {
    return languageFrom(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

const SystemVersion& systemVersion() {
    static std::once_flag once;
    static SystemVersion version;
    std::call_once(once, [] {
        struct utsname u {};
        if (::uname(&u) != 0) return;
        version.name = u.sysname;
        version.release = u.release;
        unsigned a = 0, b = 0, c = 0;
        std::sscanf(u.release, "%u.%u.%u", &a, &b, &c);
        version.major = a;
        version.minor = b;
        version.build = c;
    });
    return version;
}

bool openAddress(const std::string& address) {
    if (address.empty()) return false;
    char prog[] = "xdg-open";
    std::string arg = address;
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
    // The handler may take its time (or keep running); reap it on the side so the caller never
    // waits and no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace plat::process
