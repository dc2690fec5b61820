#pragma once
// The further facts of a probe record in the Detailed text: colour, HDR, dispositions, tags and
// side data per stream; start time, probe score, chapters, programs and attachments of the
// container. Values are written as FFmpeg names and prints them; facts FFmpeg did not know
// are left out, line and all.
#include "app/text/ITextSource.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "video/Kinoptic.h"
#include "video/StreamInfo.h"

#include <cstdint>
#include <string>

namespace s::app::text {

// A short description of the video's high dynamic range, from the stream's transfer,
// primaries and side data alone: "HDR10, BT.2020, PQ, 1000 nit MaxCLL", "HLG",
// "Dolby Vision profile 8.1, BT.2020, PQ". Empty for a stream without one.
std::string hdrFormatOf(const s::video::StreamInfo& stream);

// `value` in units of num/den seconds, written with six decimals ("0.000000"). Empty when
// the unit is not a number of seconds (a zero denominator).
std::string secondsText(int64_t value, int64_t num, int64_t den);

// The stream's further lines, each "label value\n", the HDR format last.
void putStreamFacts(s::str::strbuffer::StrBuffer* d, const s::video::StreamInfo& stream, ITextSource& texts);

// The container's further lines: start time and probe score.
void putContainerFacts(s::str::strbuffer::StrBuffer* d, const s::video::Kinoptic& record, ITextSource& texts);

// The container's chapters, programs and attachments, each list under its own header.
void putContainerLists(s::str::strbuffer::StrBuffer* d, const s::video::Kinoptic& record, ITextSource& texts);

} // namespace s::app::text
