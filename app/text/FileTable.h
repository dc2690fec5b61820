#pragma once
// The table of many files: one row per file, the columns of the Files page and of the command
// line's CSV. The cells are the Summary's values, in the interface language and formatted by
// the view settings; each cell that stands for a quantity also keeps its number, so a table
// can sort by it as a number.
#include "app/text/ITextSource.h"
#include "app/text/InformationText.h"
#include "app/text/ViewSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace s::video {
class Kinoptic;
}

namespace s::app::text {

enum FileColumn : int32_t {
    kColumnFileName = 0,
    kColumnSize,
    kColumnDuration,
    kColumnContainer,
    kColumnVideoCodec,
    kColumnPictureSize,
    kColumnFrameRate,
    kColumnAudioCodec,
    kColumnChannels,
    kColumnSampleRate,
    kColumnBitRate,
    kColumnCount
};

struct FileCell {
    std::u16string text;
    // The cell's quantity (bytes, microseconds, pixels, frames per second, channels, hertz,
    // bits per second); false for names and for cells without a value.
    bool hasNumber = false;
    double number = 0;
};

struct FileRow {
    // The path as given; the file-name cell holds its last part.
    std::u16string path;
    // The file could not be read: `failure` says why, and only the file-name cell is filled.
    bool failed = false;
    std::u16string failure;
    std::array<FileCell, kColumnCount> cells;
};

// The column's title: the Summary's label of that value without its closing colon, or the
// title of its group (the video and audio codec columns are titled "Video" and "Audio").
std::u16string fileColumnTitle(int32_t column, ITextSource& texts);

// The row of a file that was read: `facts` as the Summary takes them (the size shown is
// theirs), `record` the probe's. The view settings choose units, separators and name styles
// as on the Summary; their row check boxes do not apply (every column is filled).
FileRow fileRowOf(const char16_t* path, const FileFacts& facts, const s::video::Kinoptic& record,
                  const ViewSettings& view, ITextSource& texts);

// The title of a Summary row (a SummaryRow) as a row of a comparison: its label without the
// closing colon, after the title of its group for the container, video and audio values
// ("Video Codec", "Audio Bit Rate").
std::u16string summaryRowTitle(int32_t row, ITextSource& texts);
// Whether the view settings show a Summary row (its check box).
bool summaryRowShown(int32_t row, const ViewSettings& view);

// The row of a file that could not be read.
FileRow failedFileRow(const char16_t* path, const std::u16string& failure);

} // namespace s::app::text
