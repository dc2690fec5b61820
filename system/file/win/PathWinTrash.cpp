#include "system/file/win/PathWin.h"

#include "system/file/win/PathNative.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace s::file::win {

using namespace detail;
namespace pfs = plat::fs;

// ---------------------------------------------------------------------------------------
// The trash

namespace {

// The user's trash folder, or empty when there is no home to hold one. A relative
// $XDG_DATA_HOME is not valid and is ignored.
std::string trashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return joinNative(data, "Trash");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return joinNative(home, ".local/share/Trash");
    return std::string();
}

// A folder only its owner may enter, when this call creates it.
bool privateFolder(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::create_directory(path, ec)) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        return true;
    }
    return !ec && std::filesystem::is_directory(path, ec);
}

// The path as the trash record holds it: every byte other than letters, digits, "-._~" and
// "/" becomes %XX.
std::string escapedPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string localDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    char text[32] = "";
    if (localtime_r(&now, &parts)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

} // namespace

bool PathWin::recycle(bool, bool) {
    if (isProtected()) return false;
    const std::string from = nativePath();
    pfs::Status st;
    if (!(pfs::stat(from, &st) || st.isLink)) return false;
    const std::string trash = trashFolder();
    if (trash.empty()) return false;
    std::error_code ec;
    const std::string original = std::filesystem::absolute(from, ec).string();
    if (ec || original.empty()) return false;
    // Nothing inside the trash goes into it again.
    if (original == trash || original.compare(0, trash.size() + 1, trash + "/") == 0) return false;
    const std::string folder = trash.substr(0, trash.rfind('/'));
    std::filesystem::create_directories(folder, ec);
    const std::string files = joinNative(trash, "files"), infos = joinNative(trash, "info");
    if (!privateFolder(trash) || !privateFolder(files) || !privateFolder(infos)) return false;

    const std::string record =
        "[Trash Info]\nPath=" + escapedPath(original) + "\nDeletionDate=" + localDateTime() + "\n";
    const std::string titleText = nativeName(title), extensionText = nativeName(extension);
    for (uint32_t n = 0; n < 10000; ++n) {
        // The record's name is taken first (created exclusively), which reserves the name in
        // files/ too; a leftover entry there without a record makes it try the next name.
        const std::string name =
            n == 0 ? titleText + extensionText : titleText + " (" + std::to_string(n) + ")" + extensionText;
        const std::string info = joinNative(infos, name + ".trashinfo");
        pfs::FileHandle h = pfs::open(info, pfs::kOpenReadWrite | pfs::kOpenCreate | pfs::kOpenExclusive);
        if (h == pfs::kNoFile) {
            if (pfs::lastError() == EEXIST) continue;
            return false;
        }
        const bool written = pfs::write(h, record.data(), record.size()) && pfs::flush(h);
        const bool closed = pfs::close(h);
        if (!written || !closed) {
            (void)pfs::removeFile(info); // the record is useless either way
            return false;
        }
        const std::string to = joinNative(files, name);
        if (pfs::rename(from, to, false)) {
            pfs::flushDirectoryOf(to);
            attributesRead = statusRead = false;
            allocated = -1;
            return true;
        }
        // Another file system (nothing is copied), or any other failure: the record goes.
        const int error = pfs::lastError();
        (void)pfs::removeFile(info); // the record is useless either way
        if (error != EEXIST) return false;
    }
    return false;
}
} // namespace s::file::win
