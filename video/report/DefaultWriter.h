#pragma once
// The "default" report writer: "[SECTION]" and "[/SECTION]" lines around each section that is
// neither a wrapper nor an array, and "key=value" lines for its entries. Sections nested in a
// plain section print no markers; their keys get the parent's prefix ("TAG:language=eng").
#include "video/report/ReportWriter.h"

#include <cstddef>

namespace s::video::report {

struct DefaultWriter {
    // The descriptor registered under the name "default".
    static const ReportWriter descriptor;

    // Copies at most dstSize - 1 characters of `name` to `dst`, turning a-z into A-Z and
    // leaving every other byte as it is, and ends the copy with a terminator. Returns dst.
    static char* upcaseName(char* dst, std::size_t dstSize, const char* name);
};

} // namespace s::video::report
