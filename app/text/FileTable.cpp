/*
 * Builds the rows of the many-file table by composing a complete Summary for each file and copying
 * chosen Summary fields into the cells. The view is copied with every row check box switched on,
 * so each column has a value, while the unit, separator and name choices still apply. Units that
 * the Summary writes only into its text lines are appended to the cells here, and raw quantities
 * are stored next to the text for numeric sorting. Column and comparison-row titles reuse the
 * Summary's labels with their trailing colon and spaces trimmed off.
 */
#include "app/text/FileTable.h"

#include "core/base/Held.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "lang/TextIds.h"
#include "video/Kinoptic.h"
#include "video/StreamInfo.h"

namespace s::app::text {

namespace ids = s::lang::ids;
using s::video::Kinoptic;
using s::video::StreamInfo;

namespace {

// A label without what follows its name ("File Name: " -> "File Name"; also a full-width
// colon and no-break spaces).
std::u16string withoutColon(const char16_t* label) {
    // A null label becomes the empty text. The loop then strips the listed characters from the end
    // only, repeatedly, so "Width: " becomes "Width" and a label with a full-width colon followed
    // by an ideographic space loses both.
    std::u16string text = label ? label : u"";
    while (!text.empty() && (text.back() == u' ' || text.back() == u':' || text.back() == u'\u00a0' ||
                             text.back() == u'\uff1a' || text.back() == u'\u3000'))
        text.pop_back();
    return text;
}

// Copies exactly length() code units from the buffer rather than reading up to a terminator.
std::u16string textOf(const StrBuffer* buffer) {
    return std::u16string(buffer->cStr(), buffer->length());
}

// The first stream of the type in record order. Null stream entries are skipped, and nullptr means
// the record has no stream of that type.
const StreamInfo* firstOfType(const Kinoptic& record, int32_t type) {
    for (int32_t i = 0; i < record.streamCount(); ++i)
        if (record.streamAt(i) && record.streamAt(i)->type == type) return record.streamAt(i);
    return nullptr;
}

// Prefers the average frame rate and falls back to the real base frame rate; either needs a
// positive numerator and denominator. 30000/1001 gives 29.97002997..., and 0 means neither rate is
// usable.
double frameRateOf(const StreamInfo& stream) {
    if (stream.avgFrameRateNum > 0 && stream.avgFrameRateDen > 0)
        return static_cast<double>(stream.avgFrameRateNum) / static_cast<double>(stream.avgFrameRateDen);
    if (stream.realFrameRateNum > 0 && stream.realFrameRateDen > 0)
        return static_cast<double>(stream.realFrameRateNum) / static_cast<double>(stream.realFrameRateDen);
    return 0;
}

// Marks the cell as numeric so a table sorts it by value instead of by its text.
void setNumber(FileCell& cell, double value) {
    cell.hasNumber = true;
    cell.number = value;
}

// The rows of the Summary whose values the columns show, in column order.
constexpr int32_t kRowOfColumn[kColumnCount] = {
    kRowFileName,       kRowSize,           kRowFormatDuration, kRowFormatName,
    kRowVideoCodecName, kRowVideoSize,      kRowVideoFrameRate, kRowAudioCodecName,
    kRowAudioChannels,  kRowAudioSampleRate, kRowFormatBitRate};

} // namespace

// Each case takes the Summary label of that value and trims its colon. The two codec columns use
// the group titles Video and Audio instead, so they read as short headings.
std::u16string fileColumnTitle(int32_t column, ITextSource& texts) {
    switch (column) {
    case kColumnFileName: return withoutColon(texts.textOf(ids::kFileName));
    case kColumnSize: return withoutColon(texts.textOf(ids::kFileSize));
    case kColumnDuration: return withoutColon(texts.textOf(ids::kDuration));
    case kColumnContainer: return withoutColon(texts.textOf(ids::kContainer));
    case kColumnVideoCodec: return withoutColon(texts.textOf(ids::kVideo));
    case kColumnPictureSize: return withoutColon(texts.textOf(ids::kPictureSize));
    case kColumnFrameRate: return withoutColon(texts.textOf(ids::kFrameRate));
    case kColumnAudioCodec: return withoutColon(texts.textOf(ids::kAudio));
    case kColumnChannels: return withoutColon(texts.textOf(ids::kChannels));
    case kColumnSampleRate: return withoutColon(texts.textOf(ids::kSampleRate));
    case kColumnBitRate: return withoutColon(texts.textOf(ids::kBitRate));
    // A column outside the enum has no title.
    default: return std::u16string();
    }
}

// Two failures leave the path empty and then write only the file-name cell: a null path, and a
// path that is empty.
FileRow fileRowOf(const char16_t* path, const FileFacts& facts, const Kinoptic& record, const ViewSettings& view,
                  ITextSource& texts) {
    FileRow row;
    row.path = path ? path : u"";
    // Every value the columns show, whatever the Summary's check boxes say.
    ViewSettings all = view;
    // The copy keeps the caller's units, separators and name styles but turns on every box the
    // columns read. That way composeSummary fills each field that kRowOfColumn points to.
    all.FileName = all.Size = all.FormatName = all.FormatDuration = all.FormatBitRate = true;
    all.VideoCodecName = all.VideoSize = all.VideoFrameRate = true;
    all.AudioCodecName = all.AudioChannels = all.AudioSampleRate = true;

    // The text and the name buffer come from s::thread::take and are held only for this call.
    s::base::Held<InformationText> text(s::thread::take<InformationText>());
    s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
    fileNameOf(path, name.get());
    // composeSummary fills its field buffers even when view.Summary is off, because only the
    // Summary text is cleared in that case. The loop below can therefore always read the fields.
    text->composeSummary(name.get(), facts, record, all, texts);
    for (int32_t column = 0; column < kColumnCount; ++column)
        row.cells[static_cast<std::size_t>(column)].text = textOf(text->field(kRowOfColumn[column]));

    // The units the Summary writes after a value whose unit was chosen.
    if (all.SizeType != SizeChoice::Auto && !row.cells[kColumnSize].text.empty())
        row.cells[kColumnSize].text += u" " + std::u16string(keyOf(all.SizeType));
    // composeSummary puts the unit of a chosen size or bit-rate unit only into its text line and
    // not into the field, so the cell needs it added here. The size unit is skipped for an empty
    // cell. The bit-rate unit is skipped when the rate is 0, whose cell holds the no-value text.
    // Example: Kbps and 128000 gives "128 kbps".
    if (all.FormatBitRateType != BitRateChoice::Auto && record.bitRate != 0)
        row.cells[kColumnBitRate].text +=
            u" " + std::u16string(texts.textOf(all.FormatBitRateType == BitRateChoice::Bps ? ids::kBps : ids::kKbps));

    // Size and bit rate always get a number, 0 included. Duration gets one only when it is known
    // (not negative), so unknown durations sort as cells without a number.
    setNumber(row.cells[kColumnSize], static_cast<double>(facts.size));
    if (record.duration >= 0) setNumber(row.cells[kColumnDuration], static_cast<double>(record.duration));
    setNumber(row.cells[kColumnBitRate], static_cast<double>(record.bitRate));
    if (const StreamInfo* video = firstOfType(record, StreamInfo::kTypeVideo)) {
        // The picture-size cell sorts by pixel count, computed in double: 1920x1080 gives 2073600.
        // Frame rate, channels and sample rate come from the first stream of each type and stay
        // non-numeric when no such stream exists.
        setNumber(row.cells[kColumnPictureSize], static_cast<double>(video->width) * video->height);
        setNumber(row.cells[kColumnFrameRate], frameRateOf(*video));
    }
    if (const StreamInfo* audio = firstOfType(record, StreamInfo::kTypeAudio)) {
        setNumber(row.cells[kColumnChannels], audio->channels);
        setNumber(row.cells[kColumnSampleRate], audio->sampleRate);
    }
    return row;
}

// kTitles is indexed by the SummaryRow value, so its order must match that enum. A group of 0
// means no prefix. {kAudio, kBitRate} gives "Audio" + " " + "Bit Rate".
std::u16string summaryRowTitle(int32_t row, ITextSource& texts) {
    static const struct {
        int32_t group; // 0: none
        int32_t label;
    } kTitles[kRowCount] = {
        {0, ids::kFileName},           {0, ids::kFileSize},          {ids::kContainer, ids::kFormat},
        {ids::kContainer, ids::kDuration}, {ids::kContainer, ids::kBitRate}, {0, ids::kMetadata},
        {ids::kVideo, ids::kCodec},    {ids::kVideo, ids::kCodecTag}, {ids::kVideo, ids::kPictureSize},
        {ids::kVideo, ids::kFrameRate}, {ids::kVideo, ids::kBitRate}, {ids::kAudio, ids::kCodec},
        {ids::kAudio, ids::kChannels}, {ids::kAudio, ids::kSampleRate}, {ids::kAudio, ids::kSampleFormat},
        {ids::kAudio, ids::kBitRate}};
    // A row outside the table has no title and never reads kTitles.
    if (row < 0 || row >= kRowCount) return std::u16string();
    std::u16string label = withoutColon(texts.textOf(kTitles[row].label));
    if (kTitles[row].group == 0) return label;
    return withoutColon(texts.textOf(kTitles[row].group)) + u" " + label;
}

// Pointers to the ViewSettings members of each row's check box, in SummaryRow order.
// view.*kBoxes[row] reads the box of that row.
bool summaryRowShown(int32_t row, const ViewSettings& view) {
    static constexpr bool ViewSettings::*kBoxes[kRowCount] = {
        &ViewSettings::FileName,       &ViewSettings::Size,           &ViewSettings::FormatName,
        &ViewSettings::FormatDuration, &ViewSettings::FormatBitRate,  &ViewSettings::FormatMetadata,
        &ViewSettings::VideoCodecName, &ViewSettings::VideoCodecTag,  &ViewSettings::VideoSize,
        &ViewSettings::VideoFrameRate, &ViewSettings::VideoBitRate,   &ViewSettings::AudioCodecName,
        &ViewSettings::AudioChannels,  &ViewSettings::AudioSampleRate, &ViewSettings::AudioSampleFormat,
        &ViewSettings::AudioBitRate};
    // The bounds check runs before the array is indexed, so any out-of-range row reads as not
    // shown.
    return row >= 0 && row < kRowCount && view.*kBoxes[row];
}

// Apart from the file-name text, every cell stays empty and without a number, so such a row sorts
// as having no values.
FileRow failedFileRow(const char16_t* path, const std::u16string& failure) {
    FileRow row;
    row.path = path ? path : u"";
    row.failed = true;
    row.failure = failure;
    s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
    fileNameOf(path, name.get());
    row.cells[kColumnFileName].text = textOf(name.get());
    return row;
}

} // namespace s::app::text
