/*
 * Keeps a fixed-size, process-wide table of writer descriptors. registerAllWriters fills it with
 * the default writer first and six name-only formats after it, and findWriter searches it by name.
 */
#include "video/report/ReportWriters.h"

#include "video/report/DefaultWriter.h"

#include <cstring>
#include <initializer_list>

namespace s::video::report {

namespace {

const ReportWriter* gWriters[ReportWriters::kMaxWriters];
int32_t gCount = 0;
bool gRegistered = false;

// Formats known by name only: they have no printing operations, so openWriter refuses them.
constexpr ReportWriter nameOnly(const char* name) {
    return ReportWriter{name, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
}
const ReportWriter kCompact = nameOnly("compact");
const ReportWriter kCsv = nameOnly("csv");
const ReportWriter kFlat = nameOnly("flat");
const ReportWriter kIni = nameOnly("ini");
const ReportWriter kJson = nameOnly("json");
const ReportWriter kXml = nameOnly("xml");

} // namespace

void ReportWriters::registerAllWriters() {
    // The flag makes repeated calls leave the table unchanged instead of adding duplicates.
    if (gRegistered) return;
    gRegistered = true;
    for (const ReportWriter* writer :
         {&DefaultWriter::descriptor, &kCompact, &kCsv, &kFlat, &kIni, &kJson, &kXml})
        registerWriter(writer);
}

bool ReportWriters::registerWriter(const ReportWriter* writer) {
    // A null descriptor is refused, as is any descriptor once the table is full.
    if (!writer || gCount >= kMaxWriters) return false;
    gWriters[gCount++] = writer;
    return true;
}

const ReportWriter* ReportWriters::findWriter(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = 0; i < gCount; ++i) {
        // Exact, case-sensitive match; with duplicate names the earlier registration wins.
        if (std::strcmp(gWriters[i]->name, name) == 0) return gWriters[i];
    }
    return nullptr;
}

int32_t ReportWriters::count() {
    return gCount;
}

} // namespace s::video::report
