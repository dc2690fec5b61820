/*
 * Turns the entry's byte size into display text in a buffer: plain bytes below 1024, otherwise KB
 * to PB with three digits cut rather than rounded. Folders and absent entries give empty text.
 * getSizeText writes into the object's own scratch buffer.
 */
#include "system/file/win/PathWin.h"

#include "system/file/win/PathNative.h"

#include <cstdio>

namespace s::file::win {

using namespace detail;
namespace pfs = plat::fs;

// ---------------------------------------------------------------------------------------
// Size texts

StrBuffer* PathWin::getSizeTextInto(StrBuffer* out) {
    out = target(out);
    if (!out) return nullptr;
    out->clear();
    if (!exists() || isDirectory()) return out;
    const int64_t n = size();
    char text[64];
    if (n < 1024) {
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(n));
    } else {
        static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
        double v = static_cast<double>(n) / 1024.0;
        int u = 0;
        // Any value of 1000 or more moves up a unit, so 1,024,000 bytes becomes 0.9765625 and
        // shows as "0.97 MB", never "1000 KB"; the unit stops at PB.
        while (v >= 1000.0 && u < 4) {
            v /= 1024.0;
            ++u;
        }
        // Three significant digits, cut rather than rounded up, as file listings show them.
        const int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
        const double scale = decimals == 2 ? 100.0 : decimals == 1 ? 10.0 : 1.0;
        // Truncates, for example 1.999 with two decimals becomes 1.99.
        v = static_cast<double>(static_cast<int64_t>(v * scale)) / scale;
        std::snprintf(text, sizeof text, "%.*f %s", decimals, v, units[u]);
    }
    out->appendAscii(text);
    return out;
}

const char16_t* PathWin::getSizeText() {
    // The returned text lives in scratch and is overwritten by the next call.
    return getSizeTextInto(&scratch)->cStr();
}

} // namespace s::file::win
