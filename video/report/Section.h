#pragma once
// One kind of section of a probe report: its name, its kind and the sections it may contain.
// The whole table (sections()) fixes every section the report knows; the probe opens only
// "streams", "stream", the stream's "tags" and "format".
extern "C" {
#include <libavutil/dict.h>
}

#include <cstdint>

namespace s::video::report {

struct Section {
    // It contains other sections and no entries of its own.
    static constexpr int32_t kWrapper = 1;
    // It contains a list of elements of one kind.
    static constexpr int32_t kArray = 2;
    // Its entries have free keys (tags).
    static constexpr int32_t kVariableFields = 4;
    static constexpr int32_t kMaxChildren = 8;

    int32_t id;
    const char* name;
    int32_t flags;
    // Ids of the sections it may contain, ended by -1.
    int32_t children[kMaxChildren];
    // Name of one element of a variable-field section, or null.
    const char* elementName;
    // A name that tells apart sections of the same name, or null.
    const char* uniqueName;
    // Entry keys selected for output (none are ever selected), and "show every entry".
    AVDictionary* entriesToShow;
    bool showAllEntries;
};

// Section ids, in table order.
enum SectionId : int32_t {
    kSectionError = 0,
    kSectionFormat,
    kSectionFormatTags,
    kSectionFrame,
    kSectionFrames,
    kSectionFrameTags,
    kSectionLibraryVersion,
    kSectionLibraryVersions,
    kSectionPacket,
    kSectionPackets,
    kSectionPacketsAndFrames,
    kSectionProgramVersion,
    kSectionRoot,
    kSectionStream,
    kSectionStreamDisposition,
    kSectionStreams,
    kSectionStreamTags,
    kSectionCount
};

// The process-wide section table (kSectionCount rows, row i has id i).
Section* sections();

// Frees the entry selections of every section (they are empty; kept for symmetry with the
// selection a report could make).
void freeSectionSelections();

} // namespace s::video::report
