#pragma once
// A writer context: one per probe. It keeps the stack of open sections and, per level, the
// number of items written and a key prefix. The operations below check what the section
// selects and call the writer's own operations.
//
// What a context writes gathers in its own text and reaches the report's stream only when
// flushed (flushReport, closeWriter), in one write: probes running side by side each keep
// their lines together instead of interleaving them line by line.
extern "C" {
#include <libavutil/bprint.h>
#include <libavutil/dict.h>
}

#include "video/report/ReportWriter.h"
#include "video/report/Section.h"

#include <cstdint>
#include <cstdio>

namespace s::video::report {

struct ReportContext {
    static constexpr int32_t kMaxLevels = 10;

    const ReportWriter* writer;
    void* priv;
    Section* sections;
    int32_t sectionCount;
    // Index of the innermost open section; -1 when none is open.
    int32_t level;
    const Section* sectionStack[kMaxLevels];
    // Per level: entries and closed child sections written at that level.
    uint32_t itemCount[kMaxLevels];
    // Per level: the key prefix of that level.
    AVBPrint prefix[kMaxLevels];
    // The stream the report goes to, taken from reportOutput() when the context opens; null
    // when the report is switched off (then nothing is gathered).
    std::FILE* output;
    // What was written since the last flush.
    AVBPrint pending;
};

// Opens a context for `writer` over the section table. `arguments` (may be null) sets the
// writer's options as "key=value" pairs separated by ":". 0, or a negative FFmpeg error code
// (AVERROR(ENOMEM) when out of memory; the parse error; init's error); on failure *context is
// null. Needs the FFmpeg libraries loaded.
int openWriter(ReportContext** context, const ReportWriter* writer, const char* arguments, Section* sections,
               int32_t sectionCount);
// Calls uninit, writes out what is pending, and frees everything the context holds, then the
// context; null does nothing.
void closeWriter(ReportContext** context);

// Writes what the context gathered to its stream in one piece and flushes the stream.
void flushReport(ReportContext* context);
// The writers' output: appends to the context's pending text (nothing when the report is off).
void appendReport(ReportContext* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens a section one level deeper; false (nothing happens) when the stack is full or the
// id is not in the table.
bool printSectionHeader(ReportContext* context, int32_t sectionId);
// Closes the innermost open section; nothing when none is open.
void printSectionFooter(ReportContext* context);
// Writes one entry of the innermost section when that section selects `key`.
void printInteger(ReportContext* context, const char* key, long long value);
void printString(ReportContext* context, const char* key, const char* value);
// Opens section `sectionId`, writes every entry of `dictionary` in its order and closes it;
// nothing when the dictionary is null.
void printTags(ReportContext* context, const AVDictionary* dictionary, int32_t sectionId);

} // namespace s::video::report
