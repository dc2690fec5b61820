/*
 * Maps text ids to the built-in English texts through one constant table kept in ascending id
 * order. textOf finds an id by binary search, and two compile-time checks hold the order that
 * search needs and keep every id of the table inside kUsedTextIds. count and idAt let callers walk
 * the ids in table order, and instance hands out one shared object, since the class keeps no state
 * of its own.
 */
#include "app/text/EnglishTexts.h"

#include "lang/TextIds.h"

#include <algorithm>
#include <iterator>

namespace s::app::text {

namespace {

namespace ids = s::lang::ids;

// One table row: the id and its text. The table's order and every lookup depend on the id alone.
struct Entry {
    int32_t id;
    const char16_t* text;
};

// Sorted by id. Labels that precede a value end in one space.
constexpr Entry kEntries[] = {
    {ids::kCopy, u"Copy"},
    {ids::kSummaryTab, u"Summary"},
    {ids::kDetailedTab, u"Detailed"},
    {ids::kFileName, u"File Name: "},
    {ids::kFileSize, u"File Size: "},
    {ids::kFileSizeBytes, u"File Size (Bytes): "},
    {ids::kAuto, u"Auto"},
    {ids::kComma, u"Comma"},
    {ids::kFormatChoice, u"Format"},
    {ids::kFormatShortName, u"Format (Short Name): "},
    {ids::kFormatLongName, u"Format (Long Name): "},
    {ids::kFormat, u"Format: "},
    {ids::kCodec, u"Codec: "},
    {ids::kPixelFormat, u"Pixel Format: "},
    {ids::kNameShort, u"Short"},
    {ids::kNameLong, u"Long"},
    {ids::kNameAll, u"All"},
    {ids::kDuration, u"Duration: "},
    {ids::kDurationMicroseconds, u"Duration (Microseconds): "},
    {ids::kBitRate, u"Bit Rate: "},
    {ids::kBitRateBits, u"Bit Rate (bits/sec): "},
    {ids::kBps, u"bps"},
    {ids::kKbps, u"kbps"},
    {ids::kStreamCount, u"Number of Streams: "},
    {ids::kMetadataLabel, u"Metadata: "},
    {ids::kFrameRate, u"Frame Rate: "},
    {ids::kFps, u"fps"},
    {ids::kPictureSize, u"Picture Size: "},
    {ids::kPar, u"PAR"},
    {ids::kPixelAspectRatio, u"Pixel Aspect Ratio: "},
    {ids::kDar, u"DAR"},
    {ids::kDisplayAspectRatio, u"Display Aspect Ratio: "},
    {ids::kChannels, u"Channels: "},
    {ids::kMonaural, u"Monaural"},
    {ids::kStereo, u"Stereo"},
    {ids::kSurround51, u"5.1 ch"},
    {ids::kSampleRate, u"Sample Rate: "},
    {ids::kSampleRateHz, u"Sample Rate (Hz): "},
    {ids::kHz, u"Hz"},
    {ids::kSampleFormat, u"Sample Data Format: "},
    {ids::kSampleFormatU8, u"8 bits (Integer)"},
    {ids::kSampleFormatS16, u"16 bits (Integer)"},
    {ids::kSampleFormatS32, u"32 bits (Integer)"},
    {ids::kSampleFormatFloat, u"32 bits (Float)"},
    {ids::kSampleFormatDouble, u"64 bits (Float)"},
    {ids::kFileNameAndSize, u"File Name and Size"},
    {ids::kContainer, u"Container"},
    {ids::kMetadata, u"Metadata"},
    {ids::kVideo, u"Video"},
    {ids::kAudio, u"Audio"},
    {ids::kData, u"Data"},
    {ids::kSubTitle, u"Sub Title"},
    {ids::kAttachment, u"Attachment"},
    {ids::kUnknownType, u"Unkown"},
    {ids::kNoValue, u"N/A"},
    {ids::kSummaryCheck, u"Summary"},
    {ids::kStream, u"Stream"},
    {ids::kType, u"Type: "},
    {ids::kCodecShortName, u"Codec (Short Name): "},
    {ids::kCodecLongName, u"Codec (Long Name): "},
    {ids::kCodecTag, u"Codec Tag: "},
    {ids::kCodecTagString, u"Codec Tag (String): "},
    {ids::kCodecTimeBase, u"Codec Time Base: "},
    {ids::kTimeBase, u"Time Base: "},
    {ids::kRealFrameRate, u"Real Base Frame Rate: "},
    {ids::kAverageFrameRate, u"Average Frame Rate: "},
    {ids::kFrameCount, u"Number of Frames: "},
    {ids::kWidth, u"Width: "},
    {ids::kHeight, u"Height: "},
    {ids::kHasBFrames, u"Has B Frames: "},
    {ids::kYes, u"Yes"},
    {ids::kNo, u"No"},
    {ids::kProfile, u"Profile: "},
    {ids::kLevel, u"Level: "},
    {ids::kBitDepth, u"Bit Depth: "},
    {ids::kChromaSubsampling, u"Chroma Subsampling: "},
    {ids::kColorRange, u"Colour Range: "},
    {ids::kColorSpace, u"Colour Space: "},
    {ids::kColorPrimaries, u"Colour Primaries: "},
    {ids::kColorTransfer, u"Transfer Characteristics: "},
    {ids::kChromaLocation, u"Chroma Location: "},
    {ids::kFieldOrder, u"Field Order: "},
    {ids::kRefs, u"Reference Frames: "},
    {ids::kClosedCaptions, u"Closed Captions: "},
    {ids::kDisposition, u"Disposition: "},
    {ids::kLanguage, u"Language: "},
    {ids::kTitle, u"Title: "},
    {ids::kHandler, u"Handler: "},
    {ids::kRotation, u"Rotation: "},
    {ids::kStereo3d, u"Stereo 3D: "},
    {ids::kInverted, u"inverted"},
    {ids::kSpherical, u"Spherical Projection: "},
    {ids::kMasteringPrimaries, u"Mastering Display Primaries: "},
    {ids::kMasteringLuminance, u"Mastering Display Luminance: "},
    {ids::kContentLight, u"Content Light Level: "},
    {ids::kDolbyVision, u"Dolby Vision: "},
    {ids::kChannelLayout, u"Channel Layout: "},
    {ids::kBitsPerSample, u"Bits per Sample: "},
    {ids::kHdrFormat, u"HDR Format: "},
    {ids::kStartTime, u"Start Time: "},
    {ids::kProbeScore, u"Probe Score: "},
    {ids::kChapters, u"Chapters"},
    {ids::kPrograms, u"Programs"},
    {ids::kProgram, u"Program"},
    {ids::kStreams, u"Streams: "},
    {ids::kAttachments, u"Attachments"},
    {ids::kBytes, u"bytes"},
};

// textOf's std::lower_bound gives correct answers only on ascending ids. An entry added out of
// order therefore fails the build, instead of making some lookups quietly return the empty text.
static_assert(std::is_sorted(std::begin(kEntries), std::end(kEntries),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "the English table must stay sorted by id");
// Every language of the pack is checked against kUsedTextIds; a text here whose id is not
// listed would go unchecked.
static_assert(std::all_of(std::begin(kEntries), std::end(kEntries),
                          [](const Entry& e) {
                              // A linear search of kUsedTextIds for each entry. It runs only
                              // during constant evaluation, so its table-by-list cost is paid at
                              // build time and never at run time.
                              return std::find(std::begin(ids::kUsedTextIds), std::end(ids::kUsedTextIds), e.id) !=
                                     std::end(ids::kUsedTextIds);
                          }),
              "every id of the English table must be listed in kUsedTextIds");

} // namespace

// std::lower_bound returns the first entry whose id is not below the wanted one. For an id that is
// present this is its own entry. For an absent id it is the next larger one, or the end.
const char16_t* EnglishTexts::textOf(int32_t id) {
    auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                               [](const Entry& e, int32_t wanted) { return e.id < wanted; });
    // Both misses land here: the wanted id lies past the last entry, or the search stopped on a
    // neighbouring larger id. Each gives the empty text rather than null.
    if (it == std::end(kEntries) || it->id != id) return u"";
    return it->text;
}

// The entry count, fixed when the program is built, since the table is constexpr.
int32_t EnglishTexts::count() { return static_cast<int32_t>(std::size(kEntries)); }

// An index outside 0 .. count() - 1 yields 0 instead of reading outside the table.
int32_t EnglishTexts::idAt(int32_t index) { return (index >= 0 && index < count()) ? kEntries[index].id : 0; }

// A function-local static, created on first use; C++ makes that first initialization run once even
// when several threads call at the same time.
EnglishTexts& EnglishTexts::instance() {
    static EnglishTexts texts;
    return texts;
}

} // namespace s::app::text
