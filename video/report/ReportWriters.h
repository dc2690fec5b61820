#pragma once
// The registry of report writers: a process-wide table filled once, in the order "default",
// "compact", "csv", "flat", "ini", "json", "xml". Only "default" can be opened; the other
// formats are listed by name and nothing in the program selects them.
#include "video/report/ReportWriter.h"

#include <cstdint>

namespace s::video::report {

struct ReportWriters {
    static constexpr int32_t kMaxWriters = 64;

    // Fills the registry on the first call; later calls do nothing.
    static void registerAllWriters();
    // Adds a descriptor; false when the registry already holds kMaxWriters.
    static bool registerWriter(const ReportWriter* writer);
    // The first registered descriptor whose name equals `name` exactly, or null.
    static const ReportWriter* findWriter(const char* name);
    static int32_t count();
};

} // namespace s::video::report
