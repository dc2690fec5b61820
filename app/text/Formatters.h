#pragma once
#include "app/text/ITextSource.h"
#include "app/text/ViewSettings.h"

#include <cstdint>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::video {
class StreamInfo;
}

// The number and name formatters of the information texts. The Summary rows use them
// when a file is read, and the window again when the user changes a unit or separator
// option. Each one clears its target first and writes the whole value.
namespace s::app::text {

using s::str::strbuffer::StrBuffer;

// Decimal digits with "," between groups of three (1234567 gives 1,234,567).
// A negative value gets a "-" before its grouped magnitude.
void formatGrouped(int64_t value, StrBuffer* buffer);
// A byte count in the largest binary unit that is not zero: "1.50 KB", "14.3 MB", "150 MB",
// "1023 B". -2 leaves the buffer empty, other negative counts give "-".
void formatSizeAuto(int64_t bytes, StrBuffer* buffer);
// Bits per second in bps below 1000, else in kbps: "999 bps", "5.50 kbps", "1,411 kbps".
void formatBitRateAuto(int64_t bps, StrBuffer* buffer, ITextSource& texts);

// The file-size row in its unit; KB and MB are rounded up.
void formatSize(StrBuffer* field, SizeChoice selection, bool separator, int64_t size);
// A bit-rate row; 0 gives the no-value text whatever the unit.
void formatBitRate(StrBuffer* field, BitRateChoice selection, bool separator, int64_t bps, ITextSource& texts);
// A format or codec row: the short name in upper case, the long name, or both.
void formatNames(const StrBuffer* shortName, const StrBuffer* longName, NameChoice selection, StrBuffer* field);
// "1280x720", with "  (PAR 1:1, DAR 16:9)" for the full form.
void formatPictureSize(StrBuffer* field, PictureSizeChoice selection, int64_t width, int64_t height,
                       int64_t sarNum, int64_t sarDen, int64_t darNum, int64_t darDen, ITextSource& texts);
// "44,100 Hz" or "44100 Hz".
void formatSampleRate(StrBuffer* field, bool separator, int64_t rate, ITextSource& texts);

// "hh:mm:ss.cc" of a count of microseconds (hours may have more digits).
void formatDuration(uint64_t microseconds, StrBuffer* buffer);
// "29.97 fps" from the average frame rate, else the real base frame rate, else "N/A".
void formatFrameRate(const s::video::StreamInfo& stream, StrBuffer* buffer, ITextSource& texts);
// "Stereo", "Monaural", "5.1 ch" or "<n> ch".
void formatChannels(int32_t channels, StrBuffer* buffer, ITextSource& texts);
// The name of a sample-format code; empty for codes without one.
const char16_t* sampleFormatText(int32_t code, ITextSource& texts);
// The name of a stream type.
const char16_t* streamTypeText(int32_t type, ITextSource& texts);

} // namespace s::app::text
