/*
 * Holds the single section table that report contexts are opened over, and frees its entry
 * selections on request. Row order must follow the SectionId enum, since contexts index the table
 * by id and each row's id equals its position.
 */
#include "video/report/Section.h"

#include "video/Ffmpeg.h"

namespace s::video::report {

namespace {

// Short names for the flag bits, used only to keep the table rows compact.
constexpr int32_t W = Section::kWrapper;
constexpr int32_t A = Section::kArray;
constexpr int32_t V = Section::kVariableFields;

// Each children list ends with -1. The three "tags" sections share a name and are told apart by
// uniqueName; their element name "tag" becomes the "TAG:" key prefix in the default writer. Every
// row starts with no selection and showAllEntries false.
Section gSections[kSectionCount] = {
    {kSectionError, "error", 0, {-1}, nullptr, nullptr, nullptr, false},
    {kSectionFormat, "format", 0, {kSectionFormatTags, -1}, nullptr, nullptr, nullptr, false},
    {kSectionFormatTags, "tags", V, {-1}, "tag", "format_tags", nullptr, false},
    {kSectionFrame, "frame", 0, {kSectionFrameTags, -1}, nullptr, nullptr, nullptr, false},
    {kSectionFrames, "frames", A, {kSectionFrame, -1}, nullptr, nullptr, nullptr, false},
    {kSectionFrameTags, "tags", V, {-1}, "tag", "frame_tags", nullptr, false},
    {kSectionLibraryVersion, "library_version", 0, {-1}, nullptr, nullptr, nullptr, false},
    {kSectionLibraryVersions,
     "library_versions",
     A,
     {kSectionLibraryVersion, -1},
     nullptr,
     nullptr,
     nullptr,
     false},
    {kSectionPacket, "packet", 0, {-1}, nullptr, nullptr, nullptr, false},
    {kSectionPackets, "packets", A, {kSectionPacket, -1}, nullptr, nullptr, nullptr, false},
    {kSectionPacketsAndFrames,
     "packets_and_frames",
     A,
     {kSectionPacket, -1},
     nullptr,
     nullptr,
     nullptr,
     false},
    {kSectionProgramVersion, "program_version", 0, {-1}, nullptr, nullptr, nullptr, false},
    {kSectionRoot,
     "root",
     W,
     {kSectionFormat, kSectionFrames, kSectionStreams, kSectionPackets, kSectionError, kSectionProgramVersion,
      kSectionLibraryVersions, -1},
     nullptr,
     nullptr,
     nullptr,
     false},
    {kSectionStream,
     "stream",
     0,
     {kSectionStreamDisposition, kSectionStreamTags, -1},
     nullptr,
     nullptr,
     nullptr,
     false},
    {kSectionStreamDisposition, "disposition", 0, {-1}, nullptr, "stream_disposition", nullptr, false},
    {kSectionStreams, "streams", A, {kSectionStream, -1}, nullptr, nullptr, nullptr, false},
    {kSectionStreamTags, "tags", V, {-1}, "tag", "stream_tags", nullptr, false},
};

} // namespace

Section* sections() {
    return gSections;
}

void freeSectionSelections() {
    for (Section& section : gSections) {
        // av_dict_free nulls the field, so a second call finds nothing to free.
        if (section.entriesToShow) ffmpeg::av_dict_free(&section.entriesToShow);
    }
}

} // namespace s::video::report
