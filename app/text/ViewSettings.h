#pragma once
#include <cstdint>

namespace s::map {
class IMappedData;
}

namespace s::app::text {

// Unit of the file-size row. Values are the positions of the choices in their list.
enum class SizeChoice : int32_t { Bytes = 0, KB = 1, MB = 2, Auto = 3 };
// Name style of the format and codec rows.
enum class NameChoice : int32_t { Short = 0, Long = 1, All = 2 };
// Picture-size row: the size alone, or with its aspect ratios.
enum class PictureSizeChoice : int32_t { Short = 0, All = 1 };
// Unit of the bit-rate rows.
enum class BitRateChoice : int32_t { Bps = 0, Kbps = 1, Auto = 2 };

// The choices of the Summary page, kept in the settings section "View". Member names are
// the settings keys; the defaults are those of a user who never changed anything.
struct ViewSettings {
    int32_t TabIndex = 0;

    // Row check boxes: a row that is off is neither filled nor written to the Summary.
    bool FileName = true;
    bool Size = true;
    bool FormatName = true;
    bool FormatBitRate = true;
    bool FormatDuration = true;
    bool FormatMetadata = true;
    bool VideoCodecName = true;
    bool VideoBitRate = true;
    bool VideoSize = true;
    bool VideoFrameRate = true;
    bool VideoCodecTag = true;
    bool AudioCodecName = true;
    bool AudioBitRate = true;
    bool AudioChannels = true;
    bool AudioSampleRate = true;
    bool AudioSampleFormat = true;
    bool Summary = true;

    // Thousands separators.
    bool SizeComma = true;
    bool FormatBitRateComma = true;
    bool VideoBitRateComma = true;
    bool AudioBitRateComma = true;
    bool AudioSampleRateComma = true;

    SizeChoice SizeType = SizeChoice::Auto;
    NameChoice FormatNameType = NameChoice::All;
    NameChoice VideoCodecNameType = NameChoice::All;
    NameChoice AudioCodecNameType = NameChoice::All;
    PictureSizeChoice VideoSizeType = PictureSizeChoice::All;
    BitRateChoice FormatBitRateType = BitRateChoice::Auto;
    BitRateChoice VideoBitRateType = BitRateChoice::Auto;
    BitRateChoice AudioBitRateType = BitRateChoice::Auto;
};

// A boolean setting: its key and where it lives in the struct.
struct ViewFlag {
    const char16_t* key;
    bool ViewSettings::*member;
};
// Every boolean key of the section, check boxes first, then separators.
extern const ViewFlag kViewFlags[];
extern const int32_t kViewFlagCount;

// The keys of the choices, as stored. Reading compares the stored text without regard to
// case with the choices in list order; a text that matches none selects the last choice.
const char16_t* keyOf(SizeChoice choice);
const char16_t* keyOf(NameChoice choice);
const char16_t* keyOf(PictureSizeChoice choice);
const char16_t* keyOf(BitRateChoice choice);
SizeChoice parseSizeChoice(const char16_t* text);
NameChoice parseNameChoice(const char16_t* text);
PictureSizeChoice parsePictureSizeChoice(const char16_t* text);
BitRateChoice parseBitRateChoice(const char16_t* text);

// The text id of a choice as the selection box shows it (0 for the size units, which
// show their key).
int32_t textIdOf(NameChoice choice);
int32_t textIdOf(BitRateChoice choice);

// The section the window keeps its view settings in.
constexpr const char16_t* kViewSection = u"View";

// Reads every key of `section`; a value that is missing or unreadable keeps its default, a
// stored choice that matches none of its row's choices selects the last one.
void readViewSettings(s::map::IMappedData& store, const char16_t* section, ViewSettings& view);
// Writes every key: "TabIndex" as an integer, the check boxes as booleans, the choices as
// their key texts. True when every value was stored.
bool writeViewSettings(s::map::IMappedData& store, const char16_t* section, const ViewSettings& view);

} // namespace s::app::text
