/*
 * Writes and reads Internet shortcut files, which are INI-style texts with an [InternetShortcut]
 * section holding a URL= line. createInternetShortcut writes the whole file in one writeAll call.
 * getUrlTargetInto reads the file back and scans it line by line for the first URL entry inside
 * that section.
 */
#include "system/file/win/PathWin.h"

#include "system/file/win/PathNative.h"

#include "core/col/_array/ArrayU08.h"

#include <cctype>

namespace s::file::win {

using namespace detail;
namespace pfs = plat::fs;

// ---------------------------------------------------------------------------------------
// Internet shortcuts

bool PathWin::createInternetShortcut(const char16_t* url, bool overwrite) {
    if (!valid || !url) return false;
    // Without `overwrite`, an existing file is left untouched and false is returned.
    if (!overwrite && exists()) return false;
    // The URL is converted to UTF-8 and the lines end in CR LF.
    std::string text = "[InternetShortcut]\r\nURL=" + utf8Text(url) + "\r\n";
    return writeAll(text.data(), static_cast<uint32_t>(text.size()), false);
}

StrBuffer* PathWin::getUrlTargetInto(StrBuffer* out) {
    out = target(out);
    if (!out) return nullptr;
    out->clear();
    // A path that is not a URL file gives an empty `out` rather than null.
    if (!isUrl()) return out;
    ArrayU08* bytes = readAll();
    if (!bytes) return out;
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->count());
    bytes->release();
    size_t pos = 0;
    bool inSection = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Trailing CR and spaces are cut so that CR LF files and padded lines compare cleanly.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            std::string section = line;
            for (char& c : section)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Section headers compare without case, and any other section switches `inSection` off
            // again.
            inSection = section == "[internetshortcut]";
            continue;
        }
        // The first "url=" line in the section wins, in any case, and it needs at least one
        // character after the '='.
        if (inSection && line.size() > 4 && std::tolower(static_cast<unsigned char>(line[0])) == 'u' &&
            std::tolower(static_cast<unsigned char>(line[1])) == 'r' &&
            std::tolower(static_cast<unsigned char>(line[2])) == 'l' && line[3] == '=') {
            out->fromUtf8(line.c_str() + 4);
            break;
        }
    }
    return out;
}

} // namespace s::file::win
