// The helper programs zenity and kdialog, started without a shell: each argument is handed
// over as it is, so titles and names with blanks, quotes or line breaks need no quoting.
#include "platform/chooser/Internal.h"
#include "platform/process/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat::chooser::detail {

namespace {

std::string startFolder(const Request& request, const Environment& env) {
    if (!request.folder.empty()) return request.folder;
    return env.home.empty() ? std::string(".") : env.home;
}

// The name of a filter without the character a helper uses to separate name and patterns.
std::string filterName(const std::string& name) {
    std::string clean;
    for (char c : name)
        if (c != '|' && c != '\n') clean += c;
    return clean;
}

std::string joinPatterns(const Filter& filter) {
    std::string patterns;
    for (const std::string& p : filter.patterns) patterns += (patterns.empty() ? "" : " ") + p;
    return patterns;
}

// One chosen path: the output less the one line feed the helper ends it with.
std::optional<std::vector<std::string>> singlePath(std::string output) {
    if (!output.empty() && output.back() == '\n') output.pop_back();
    if (output.empty() || output[0] != '/') return std::nullopt;
    return std::vector<std::string>{output};
}

// Reads everything the child writes to `fd` until it closes it.
std::string readAll(int fd) {
    std::string data;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) data.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    return data;
}

// A started helper: its process id, its output pipe, and whether it has been reaped. The pid
// is only signalled while the child is not reaped, so a close() never hits a reused pid.
struct Child {
    std::mutex lock;
    pid_t pid = -1;
    bool reaped = false;
};

} // namespace

std::string findProgram(const std::string& name, const std::string& searchPath) {
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        // An empty entry means the current folder to a shell; a chooser does not run programs
        // from wherever the user happens to be.
        if (!folder.empty() && folder[0] == '/') {
            std::string candidate = folder + "/" + name;
            struct stat st{};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::vector<std::string> zenityArgs(const Request& request, const Environment&) {
    std::vector<std::string> args = {"--file-selection", "--title=" + request.title};
    if (request.parentXid != 0) args.push_back("--attach=" + std::to_string(request.parentXid));
    switch (request.kind) {
    case Kind::OpenFiles:
        args.push_back("--multiple");
        args.push_back(std::string("--separator=") + kZenitySeparator);
        break;
    case Kind::OpenFolder:
        args.push_back("--directory");
        break;
    case Kind::SaveFile:
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        break;
    }
    if (request.kind == Kind::SaveFile) {
        std::string name = request.folder.empty() ? request.suggestedName : request.folder + "/" + request.suggestedName;
        if (!name.empty()) args.push_back("--filename=" + name);
    } else if (!request.folder.empty()) {
        args.push_back("--filename=" + request.folder + "/");
    }
    if (request.kind != Kind::OpenFolder)
        for (const Filter& filter : request.filters)
            args.push_back("--file-filter=" + filterName(filter.name) + " | " + joinPatterns(filter));
    return args;
}

std::vector<std::string> kdialogArgs(const Request& request, const Environment& env) {
    std::vector<std::string> args = {"--title", request.title};
    if (request.parentXid != 0) {
        args.push_back("--attach");
        args.push_back(std::to_string(request.parentXid));
    }
    std::string filters;
    for (const Filter& filter : request.filters) {
        if (!filters.empty()) filters += '\n';
        filters += joinPatterns(filter);
        filters += '|';
        filters += filterName(filter.name);
    }
    switch (request.kind) {
    case Kind::OpenFiles:
        args.insert(args.end(), {"--getopenfilename", startFolder(request, env)});
        if (!filters.empty()) args.push_back(filters);
        args.insert(args.end(), {"--multiple", "--separate-output"});
        break;
    case Kind::OpenFolder:
        args.insert(args.end(), {"--getexistingdirectory", startFolder(request, env)});
        break;
    case Kind::SaveFile:
        args.insert(args.end(), {"--getsavefilename", startFolder(request, env) + "/" + request.suggestedName});
        if (!filters.empty()) args.push_back(filters);
        break;
    }
    return args;
}

std::optional<std::vector<std::string>> zenityPaths(const std::string& output, Kind kind) {
    if (kind != Kind::OpenFiles) return singlePath(output);
    std::string text = output;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::vector<std::string> paths;
    const std::string separator = kZenitySeparator;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (piece.empty() || piece[0] != '/') return std::nullopt;
        paths.push_back(piece);
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return paths;
}

std::optional<std::vector<std::string>> kdialogPaths(const std::string& output, Kind kind,
                                                     const std::function<bool(const std::string&)>& exists) {
    if (kind != Kind::OpenFiles) return singlePath(output);
    std::string text = output;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t at = text.find('\n', start);
        lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    // A line starts a new path when it is absolute and the path gathered so far exists;
    // otherwise it continues a name that holds a line break.
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        if (!paths.empty() && !(line.size() > 0 && line[0] == '/' && exists(paths.back())))
            paths.back() += "\n" + line;
        else
            paths.push_back(line);
    }
    for (const std::string& path : paths)
        if (path.empty() || path[0] != '/') return std::nullopt;
    return paths;
}

Result helperChoose(Backend backend, const std::string& program, const Request& request, const Environment& env,
                    CancelSource* cancel) {
    Result result;
    result.backend = backend;
    result.status = Status::Failed;
    std::vector<std::string> args = backend == Backend::Kdialog ? kdialogArgs(request, env) : zenityArgs(request, env);
    std::vector<char*> argv;
    std::string name = program.substr(program.rfind('/') + 1);
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.error = "cannot make a pipe";
        return result;
    }
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    // The toolkits' warnings are no business of the user's terminal.
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    process::resetChildSignals(&attr);
    Child child;
    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        result.error = "cannot start " + program;
        return result;
    }
    child.pid = pid;
    bool closable = !cancel || cancel->setCloser([&child] {
        std::lock_guard<std::mutex> hold(child.lock);
        if (!child.reaped) ::kill(child.pid, SIGTERM);
    });
    if (!closable) {
        std::lock_guard<std::mutex> hold(child.lock);
        ::kill(pid, SIGTERM);
    }

    std::string output = readAll(out[0]);
    ::close(out[0]);
    // Wait for the end without reaping, so that the pid stays ours while a close() may still
    // signal it; then reap under the lock.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    {
        std::lock_guard<std::mutex> hold(child.lock);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        child.reaped = true;
    }
    if (cancel) cancel->clearCloser();

    if (cancel && cancel->cancelled()) {
        result.status = Status::Cancelled;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::optional<std::vector<std::string>> paths =
            backend == Backend::Kdialog ? kdialogPaths(output, request.kind,
                                                       [](const std::string& p) {
                                                           struct stat st{};
                                                           return ::lstat(p.c_str(), &st) == 0;
                                                       })
                                        : zenityPaths(output, request.kind);
        if (paths) {
            result.status = Status::Chosen;
            result.paths = std::move(*paths);
        } else {
            result.error = name + " gave no path";
        }
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        result.status = Status::Cancelled;
    } else {
        result.error = name + (WIFEXITED(status) ? " failed with status " + std::to_string(WEXITSTATUS(status))
                                                 : std::string(" was stopped by a signal"));
    }
    return result;
}

} // namespace plat::chooser::detail
