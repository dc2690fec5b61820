/*
 * Builds two texts for one media file. The Summary shows the rows the view selects, formatted by
 * its unit and name choices, and also keeps each row's value in its own field buffer. The Detailed
 * text lists what the probe reports. composeInformation reads the path's file facts, probes once
 * for the Summary and, unless cancelled meanwhile, a second time for the Detailed text, releasing
 * each record when done. composeSummary also remembers the raw numbers and the short and long
 * names it used in members, and these stay after the record is released. clearSummary,
 * clearRemembered and reset decide which of that state is kept between files.
 */
#include "app/text/InformationText.h"

#include "app/text/Append.h"
#include "app/text/Formatters.h"
#include "app/text/StreamFacts.h"
#include "lang/TextIds.h"
#include "platform/text/Text.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/StreamInfo.h"

#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace s::app::text {

using namespace detail;
namespace ids = s::lang::ids;
using s::video::Kinoptic;
using s::video::StreamInfo;

namespace {

// Every buffer of this file comes from s::thread::take.
StrBuffer* newBuffer() { return s::thread::take<StrBuffer>(); }

// Deletes through the IObject base and nulls the pointer. A second call then deletes nullptr,
// which does nothing.
void deleteBuffer(StrBuffer*& buffer) {
    delete static_cast<s::base::IObject*>(buffer);
    buffer = nullptr;
}

const StreamInfo* firstStreamOfType(const Kinoptic& record, int32_t type) {
    for (int32_t i = 0; i < record.streamCount(); ++i) {
        const StreamInfo* stream = record.streamAt(i);
        if (stream && stream->type == type) return stream;
    }
    return nullptr;
}

// The unit a bit-rate line carries after its value ("" for "Auto", whose value has one).
const char16_t* bitRateUnit(BitRateChoice choice, ITextSource& texts) {
    // Auto returns null so that putBitRateLine adds no unit, because an Auto value already ends in
    // bps or kbps.
    switch (choice) {
    case BitRateChoice::Bps: return texts.textOf(ids::kBps);
    case BitRateChoice::Kbps: return texts.textOf(ids::kKbps);
    case BitRateChoice::Auto: return nullptr;
    }
    return nullptr;
}

void putBitRateLine(StrBuffer* s, const StrBuffer* field, BitRateChoice choice, ITextSource& texts) {
    put(s, texts.textOf(ids::kBitRate));
    put(s, field);
    if (const char16_t* unit = bitRateUnit(choice, texts)) {
        putChar(s, u' ');
        put(s, unit);
    }
    putChar(s, u'\n');
}

// A codec or format row: both names are needed, else the field stays empty.
void putNamesRow(StrBuffer* s, StrBuffer* field, const StrBuffer* shortName, const StrBuffer* longName,
                 NameChoice choice, int32_t labelId, StrBuffer* keepShort, StrBuffer* keepLong, ITextSource& texts) {
    // Only a pair of non-empty names is copied into the keep buffers and formatted. With either
    // name missing, the field stays empty, the keep buffers keep their earlier contents, and the
    // labelled line is still written with an empty value.
    if (shortName->length() > 0 && longName->length() > 0) {
        keepShort->clear();
        put(keepShort, shortName);
        keepLong->clear();
        put(keepLong, longName);
        formatNames(shortName, longName, choice, field);
    }
    putLine(s, texts.textOf(labelId), field);
}

void putNumberLine(StrBuffer* d, StrBuffer* scratch, const char16_t* label, int64_t value) {
    // One scratch buffer serves every number line; formatGrouped clears it each time, and putLine
    // has already appended the earlier value.
    formatGrouped(value, scratch);
    putLine(d, label, scratch);
}

// The Detailed form of a ratio: no space after the label, a chosen separator, and a line feed, as
// in "Time Base: 1/90000".
void putRatio(StrBuffer* d, const char16_t* label, int64_t num, int64_t den, char16_t between) {
    put(d, label);
    putSigned(d, num);
    putChar(d, between);
    putSigned(d, den);
    putChar(d, u'\n');
}

// A stream's duration in microseconds; false when it has none or it cannot be expressed.
bool streamMicroseconds(const StreamInfo& stream, int64_t* out) {
    if (stream.duration < 0 || stream.timeBaseDen == 0) return false;
    // The 128-bit product keeps duration × timeBaseNum × 1000000 from overflowing before the
    // division. A duration of 900000 at 1/90000 gives 10000000 µs, which is 10 s. A negative
    // duration, a zero denominator, or a result outside 0 .. INT64_MAX gives false.
    __int128 us = static_cast<__int128>(stream.duration) * stream.timeBaseNum * 1000000 / stream.timeBaseDen;
    if (us < 0 || us > std::numeric_limits<int64_t>::max()) return false;
    *out = static_cast<int64_t>(us);
    return true;
}

void putDurationLines(StrBuffer* d, StrBuffer* scratch, int64_t us, ITextSource& texts) {
    // Both lines reuse the scratch buffer; the second call clears it only after the first line has
    // been appended.
    formatDuration(static_cast<uint64_t>(us), scratch);
    putLine(d, texts.textOf(ids::kDuration), scratch);
    putNumberLine(d, scratch, texts.textOf(ids::kDurationMicroseconds), us);
}

void putNoValueDuration(StrBuffer* d, ITextSource& texts) {
    const char16_t* na = texts.textOf(ids::kNoValue);
    put(d, texts.textOf(ids::kDuration));
    put(d, na);
    putChar(d, u'\n');
    put(d, texts.textOf(ids::kDurationMicroseconds));
    put(d, na);
    putChar(d, u'\n');
}

void putGroupedOrNoValue(StrBuffer* d, StrBuffer* scratch, const char16_t* label, int64_t value, ITextSource& texts) {
    // Zero and negative values both read as the no-value text.
    if (value > 0) {
        putNumberLine(d, scratch, label, value);
    } else {
        put(d, label);
        put(d, texts.textOf(ids::kNoValue));
        putChar(d, u'\n');
    }
}

} // namespace

FileFacts readFileFacts(const char16_t* path) {
    FileFacts facts;
    // A null or empty path returns the defaults with valid false. valid turns true once a path is
    // given, even when it later proves unreadable.
    if (!path || !*path) return facts;
    facts.valid = true;
    int32_t length = 0;
    while (path[length]) ++length;
    // The usual two-call conversion: a null target returns the UTF-8 length, and the second call
    // fills a string of that size. A negative length stops with exists still false.
    int32_t need = plat::text::fromWide(plat::text::kCodePageUtf8, path, length, nullptr, 0);
    if (need < 0) return facts;
    std::string narrow(static_cast<size_t>(need), '\0');
    plat::text::fromWide(plat::text::kCodePageUtf8, path, length, narrow.data(), need);

    std::error_code error;
    // The error_code overloads report problems without throwing. An error, or a status for a path
    // that does not exist, leaves exists false.
    auto status = std::filesystem::status(narrow, error);
    if (error || !std::filesystem::exists(status)) return facts;
    facts.exists = true;
    facts.isDirectory = std::filesystem::is_directory(status);
    facts.isRegular = std::filesystem::is_regular_file(status);
    // A size is taken only for regular files, and a failed file_size leaves it at its default.
    if (facts.isRegular) {
        auto size = std::filesystem::file_size(narrow, error);
        if (!error) facts.size = static_cast<int64_t>(size);
    }
    return facts;
}

void fileNameOf(const char16_t* path, StrBuffer* name) {
    name->clear();
    if (!path) return;
    const char16_t* start = path;
    // The name starts after the last '/'; other separators are not looked for. "a/b.mp4" gives
    // "b.mp4", a path ending in '/' gives an empty name, and null gives an empty name too.
    for (const char16_t* p = path; *p; ++p)
        if (*p == u'/') start = p + 1;
    put(name, start);
}

// Every buffer must exist before reset() runs, because reset clears each of them.
InformationText::InformationText() {
    for (auto& f : fields) f = newBuffer();
    summary = newBuffer();
    detailed = newBuffer();
    formatShortName = newBuffer();
    formatLongName = newBuffer();
    videoShortName = newBuffer();
    videoLongName = newBuffer();
    audioShortName = newBuffer();
    audioLongName = newBuffer();
    reset();
}

InformationText::~InformationText() {
    reset();
    for (auto& f : fields) deleteBuffer(f);
    deleteBuffer(summary);
    deleteBuffer(detailed);
    deleteBuffer(formatShortName);
    deleteBuffer(formatLongName);
    deleteBuffer(videoShortName);
    deleteBuffer(videoLongName);
    deleteBuffer(audioShortName);
    deleteBuffer(audioLongName);
}

// Clears all state: the field buffers, both texts, the remembered numbers and the kept names.
void InformationText::reset() {
    clearSummary();
    detailed->clear();
    clearRemembered();
}

// Clears only the fields and the Summary text. The Detailed text and the remembered values stay as
// they are.
void InformationText::clearSummary() {
    for (auto* f : fields) f->clear();
    summary->clear();
}

void InformationText::clearRemembered() {
    fileSize = formatBitRate = videoBitRate = audioBitRate = sampleRate = 0;
    width = height = sarNum = sarDen = darNum = darDen = 0;
    formatShortName->clear();
    formatLongName->clear();
    videoShortName->clear();
    videoLongName->clear();
    audioShortName->clear();
    audioLongName->clear();
}

// When no probe is given, a default one that calls probeMedia is installed, and the cancel flag
// becomes its user data.
void InformationText::composeInformation(const char16_t* path, const ViewSettings& view, ITextSource& texts,
                                         ProbeFn probe, void* user, const std::atomic<bool>* cancel) {
    // The engine takes the stop request itself; it travels as the probe's user data.
    if (!probe) {
        // A captureless lambda converts to a plain function pointer, so it fits ProbeFn. The
        // const_cast only carries the flag through void*, and the lambda casts it back to const
        // before use.
        probe = [](const char16_t* file, void* flag) {
            return s::video::probeMedia(file, static_cast<const std::atomic<bool>*>(flag));
        };
        user = const_cast<std::atomic<bool>*>(cancel);
    }
    // A relaxed load is enough, since only the flag's value is read and no other data depends on
    // it.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    // Cleared first, so a file that gives no Summary leaves the fields and the Summary text empty
    // instead of holding the previous file's.
    clearSummary();
    StrBuffer* name = newBuffer();
    fileNameOf(path, name);
    FileFacts facts = readFileFacts(path);

    Kinoptic* r1 = probe(path, user);
    // A Summary needs all four: a path, an existing entry, one that is not a directory, and a
    // record from the probe.
    if (facts.valid && facts.exists && !facts.isDirectory && r1) composeSummary(name, facts, *r1, view, texts);
    // The record can go now, because composeSummary copied everything it shows into the fields and
    // keep buffers.
    if (r1) r1->release();

    detailed->clear();
    // If the stop request arrived during the first probe, the second probe is skipped and the
    // Detailed text stays empty.
    Kinoptic* r2 = cancelled() ? nullptr : probe(path, user);
    if (r2) {
        composeDetailed(*r2, texts);
        r2->release();
    }
    name->release();
}

void InformationText::composeSummary(const StrBuffer* name, const FileFacts& file, const Kinoptic& r1,
                                     const ViewSettings& view, ITextSource& texts) {
    // Both the fields and the remembered values start empty, so nothing from an earlier file mixes
    // in. The container header below is written even when all of its boxes are off.
    clearSummary();
    clearRemembered();
    StrBuffer* s = summary;

    if (view.FileName) {
        put(fields[kRowFileName], name);
        putLine(s, texts.textOf(ids::kFileName), fields[kRowFileName]);
    }
    if (view.Size) {
        fileSize = file.size;
        formatSize(fields[kRowSize], view.SizeType, view.SizeComma, file.size);
        put(s, texts.textOf(ids::kFileSize));
        put(s, fields[kRowSize]);
        // formatSize writes only digits for a chosen unit, so the Summary line adds the key of
        // that unit after them; Auto values already carry one.
        if (view.SizeType != SizeChoice::Auto) {
            putChar(s, u' ');
            put(s, keyOf(view.SizeType));
        }
        putChar(s, u'\n');
    }

    putHeader(s, texts.textOf(ids::kContainer));
    if (view.FormatName)
        putNamesRow(s, fields[kRowFormatName], r1.formatName, r1.formatLongName, view.FormatNameType,
                    ids::kFormat, formatShortName, formatLongName, texts);
    if (view.FormatDuration) {
        StrBuffer* f = fields[kRowFormatDuration];
        // A negative duration means none is known and reads as the no-value text.
        if (r1.duration < 0)
            put(f, texts.textOf(ids::kNoValue));
        else
            formatDuration(static_cast<uint64_t>(r1.duration), f);
        putLine(s, texts.textOf(ids::kDuration), f);
    }
    if (view.FormatBitRate) {
        formatBitRate = r1.bitRate;
        // The member named formatBitRate hides the free function of the same name inside member
        // functions, so the call must be qualified.
        s::app::text::formatBitRate(fields[kRowFormatBitRate], view.FormatBitRateType, view.FormatBitRateComma,
                                    r1.bitRate, texts);
        putBitRateLine(s, fields[kRowFormatBitRate], view.FormatBitRateType, texts);
    }
    if (view.FormatMetadata) {
        // putMetadata pairs keys with values up to the shorter list. The Metadata section of the
        // Summary appears only when both lists have entries, and the box is filled even if it then
        // stays unshown.
        StrBuffer* box = fields[kRowFormatMetadata];
        putMetadata(box, r1.metadataKeys, r1.metadataValues);
        if (countOf(r1.metadataKeys) > 0 && countOf(r1.metadataValues) > 0) {
            putHeader(s, texts.textOf(ids::kMetadata));
            put(s, box);
        }
    }

    summarizeVideo(r1, view, texts);
    summarizeAudio(r1, view, texts);

    // Switching the Summary off empties only its text; the fields and remembered values stay for
    // other readers such as the file table.
    if (!view.Summary) s->clear();
}

// Metadata of a stream goes to the box (and the Summary) only when the container had none.
static void putStreamMetadata(StrBuffer* s, StrBuffer* box, const StreamInfo& stream, const ViewSettings& view,
                              ITextSource& texts) {
    // A box that already holds text means the container had metadata. Video is summarized before
    // audio, so the video stream's metadata wins over the audio stream's when both have some.
    if (!view.FormatMetadata || box->length() > 0) return;
    if (countOf(stream.metadataKeys) == 0 || countOf(stream.metadataValues) == 0) return;
    putMetadata(box, stream.metadataKeys, stream.metadataValues);
    putHeader(s, texts.textOf(ids::kMetadata));
    put(s, box);
}

void InformationText::summarizeVideo(const Kinoptic& r1, const ViewSettings& view, ITextSource& texts) {
    // Only the first video stream is summarized; a file without one gets no video header and no
    // video fields.
    const StreamInfo* v = firstStreamOfType(r1, StreamInfo::kTypeVideo);
    if (!v) return;
    StrBuffer* s = summary;
    putHeader(s, texts.textOf(ids::kVideo));

    if (view.VideoCodecName)
        putNamesRow(s, fields[kRowVideoCodecName], v->codecName, v->codecLongName, view.VideoCodecNameType,
                    ids::kCodec, videoShortName, videoLongName, texts);
    if (view.VideoCodecTag) {
        StrBuffer* f = fields[kRowVideoCodecTag];
        // The tag string is followed by the tag as eight hex digits in parentheses.
        put(f, v->codecTagString);
        put(f, u" (");
        putHex32(f, v->codecTag);
        putChar(f, u')');
        putLine(s, texts.textOf(ids::kCodecTag), f);
    }
    if (view.VideoSize) {
        width = v->width;
        height = v->height;
        sarNum = v->sarNum;
        sarDen = v->sarDen;
        darNum = v->darNum;
        darDen = v->darDen;
        // The raw size and ratios are remembered even when a width or height is not positive. In
        // that case the field stays empty, but the labelled line is still written.
        if (v->width > 0 && v->height > 0)
            formatPictureSize(fields[kRowVideoSize], view.VideoSizeType, width, height, sarNum, sarDen, darNum,
                              darDen, texts);
        putLine(s, texts.textOf(ids::kPictureSize), fields[kRowVideoSize]);
    }
    if (view.VideoFrameRate) {
        formatFrameRate(*v, fields[kRowVideoFrameRate], texts);
        putLine(s, texts.textOf(ids::kFrameRate), fields[kRowVideoFrameRate]);
    }
    if (view.VideoBitRate) {
        // With one video and one audio stream whose rate is known, the video's share of the
        // container's rate is a better figure than what the container states for the stream.
        int64_t value = v->bitRate;
        // Exactly two streams, audio among them, a known container rate, a positive audio rate and
        // a positive difference. A container at 1000000 bps with audio at 128000 gives video
        // 872000.
        if (r1.bitRate != 0 && r1.hasAudio && r1.streamCount() == 2) {
            const StreamInfo* a = firstStreamOfType(r1, StreamInfo::kTypeAudio);
            if (a && a->bitRate > 0 && r1.bitRate - a->bitRate > 0) value = r1.bitRate - a->bitRate;
        }
        videoBitRate = value;
        s::app::text::formatBitRate(fields[kRowVideoBitRate], view.VideoBitRateType, view.VideoBitRateComma, value,
                                    texts);
        putBitRateLine(s, fields[kRowVideoBitRate], view.VideoBitRateType, texts);
    }
    // Runs after the video rows, so any stream metadata follows them in the Summary.
    putStreamMetadata(s, fields[kRowFormatMetadata], *v, view, texts);
}

void InformationText::summarizeAudio(const Kinoptic& r1, const ViewSettings& view, ITextSource& texts) {
    // Only the first audio stream is summarized, in the same way as video.
    const StreamInfo* a = firstStreamOfType(r1, StreamInfo::kTypeAudio);
    if (!a) return;
    StrBuffer* s = summary;
    putHeader(s, texts.textOf(ids::kAudio));

    if (view.AudioCodecName)
        putNamesRow(s, fields[kRowAudioCodecName], a->codecName, a->codecLongName, view.AudioCodecNameType,
                    ids::kCodec, audioShortName, audioLongName, texts);
    if (view.AudioChannels) {
        formatChannels(a->channels, fields[kRowAudioChannels], texts);
        putLine(s, texts.textOf(ids::kChannels), fields[kRowAudioChannels]);
    }
    if (view.AudioSampleRate) {
        sampleRate = a->sampleRate;
        formatSampleRate(fields[kRowAudioSampleRate], view.AudioSampleRateComma, a->sampleRate, texts);
        putLine(s, texts.textOf(ids::kSampleRate), fields[kRowAudioSampleRate]);
    }
    if (view.AudioSampleFormat) {
        // A format code without a name leaves the value empty after its label.
        put(fields[kRowAudioSampleFormat], sampleFormatText(a->sampleFormat, texts));
        putLine(s, texts.textOf(ids::kSampleFormat), fields[kRowAudioSampleFormat]);
    }
    if (view.AudioBitRate) {
        audioBitRate = a->bitRate;
        s::app::text::formatBitRate(fields[kRowAudioBitRate], view.AudioBitRateType, view.AudioBitRateComma,
                                    a->bitRate, texts);
        putBitRateLine(s, fields[kRowAudioBitRate], view.AudioBitRateType, texts);
    }
    putStreamMetadata(s, fields[kRowFormatMetadata], *a, view, texts);
}

// Uses no view settings: every line is written for the container and for each stream. The scratch
// buffer holds grouped numbers and durations.
void InformationText::composeDetailed(const Kinoptic& r2, ITextSource& texts) {
    StrBuffer* d = detailed;
    d->clear();
    StrBuffer* scratch = newBuffer();

    putLine(d, texts.textOf(ids::kFileName), r2.fileName);
    // The byte count is grouped ("1,048,576"), whereas the stream count below is written plain.
    putNumberLine(d, scratch, texts.textOf(ids::kFileSizeBytes), r2.fileSize);

    putHeader(d, texts.textOf(ids::kFormatChoice));
    putLine(d, texts.textOf(ids::kFormatShortName), r2.formatName);
    putLine(d, texts.textOf(ids::kFormatLongName), r2.formatLongName);
    if (r2.duration < 0)
        putNoValueDuration(d, texts);
    else
        putDurationLines(d, scratch, r2.duration, texts);
    putNumberLine(d, scratch, texts.textOf(ids::kBitRateBits), r2.bitRate);
    put(d, texts.textOf(ids::kStreamCount));
    putUnsigned(d, static_cast<uint64_t>(r2.streamCount()));
    putChar(d, u'\n');
    // The further facts come with the probe score: a record without one (not filled by a
    // probe that read them) keeps the text it always had.
    const bool further = r2.probeScore > 0;
    // A probe score above zero is what turns on the extra container facts, the container lists and
    // the per-stream facts.
    if (further) putContainerFacts(d, r2, texts);

    // The section needs at least one key; the lines then pair keys with values up to the shorter
    // list.
    if (countOf(r2.metadataKeys) > 0) {
        putHeader(d, texts.textOf(ids::kMetadata));
        putMetadata(d, r2.metadataKeys, r2.metadataValues);
    }
    if (further) putContainerLists(d, r2, texts);

    for (int32_t i = 0; i < r2.streamCount(); ++i) {
        const StreamInfo* stream = r2.streamAt(i);
        // A null entry is skipped, but i still counts it, so the stream numbers keep the probe's
        // positions: "#0" and then "#2" when entry 1 is null.
        if (!stream) continue;
        const StreamInfo& st = *stream;
        put(d, u"\n[");
        put(d, texts.textOf(ids::kStream));
        put(d, u" #");
        putUnsigned(d, static_cast<uint64_t>(i));
        put(d, u"]\n");

        put(d, texts.textOf(ids::kType));
        put(d, streamTypeText(st.type, texts));
        putChar(d, u'\n');
        putLine(d, texts.textOf(ids::kCodecShortName), st.codecName);
        putLine(d, texts.textOf(ids::kCodecLongName), st.codecLongName);
        put(d, texts.textOf(ids::kCodecTag));
        putHex32(d, st.codecTag);
        putChar(d, u'\n');
        putLine(d, texts.textOf(ids::kCodecTagString), st.codecTagString);
        // All four rates and time bases are written as raw num/den, zeros included, with no
        // no-value text.
        putRatio(d, texts.textOf(ids::kCodecTimeBase), st.codecTimeBaseNum, st.codecTimeBaseDen, u'/');
        putRatio(d, texts.textOf(ids::kTimeBase), st.timeBaseNum, st.timeBaseDen, u'/');
        putRatio(d, texts.textOf(ids::kRealFrameRate), st.realFrameRateNum, st.realFrameRateDen, u'/');
        putRatio(d, texts.textOf(ids::kAverageFrameRate), st.avgFrameRateNum, st.avgFrameRateDen, u'/');

        int64_t us = 0;
        // The stream duration is converted through its own time base. A stream without a usable
        // one gets the no-value lines.
        if (streamMicroseconds(st, &us))
            putDurationLines(d, scratch, us, texts);
        else
            putNoValueDuration(d, texts);
        // A bit rate or frame count of zero reads as the no-value text here, where the container
        // line above shows its grouped number.
        putGroupedOrNoValue(d, scratch, texts.textOf(ids::kBitRateBits), st.bitRate, texts);
        putGroupedOrNoValue(d, scratch, texts.textOf(ids::kFrameCount), st.frameCount, texts);

        if (st.type == StreamInfo::kTypeVideo) {
            putChar(d, u'\n');
            // Width and height are grouped ("1,920"), and the aspect ratios use ':' as in "16:9".
            putNumberLine(d, scratch, texts.textOf(ids::kWidth), st.width);
            putNumberLine(d, scratch, texts.textOf(ids::kHeight), st.height);
            putRatio(d, texts.textOf(ids::kPixelAspectRatio), st.sarNum, st.sarDen, u':');
            putRatio(d, texts.textOf(ids::kDisplayAspectRatio), st.darNum, st.darDen, u':');
            putLine(d, texts.textOf(ids::kPixelFormat), st.pixelFormat);
            put(d, texts.textOf(ids::kHasBFrames));
            put(d, texts.textOf(st.hasBFrames ? ids::kYes : ids::kNo));
            putChar(d, u'\n');
        } else if (st.type == StreamInfo::kTypeAudio) {
            putChar(d, u'\n');
            put(d, texts.textOf(ids::kChannels));
            // The channel count is written as a plain number, without the Summary's names such as
            // Stereo.
            putSigned(d, st.channels);
            putChar(d, u'\n');
            putNumberLine(d, scratch, texts.textOf(ids::kSampleRateHz), st.sampleRate);
            put(d, texts.textOf(ids::kSampleFormat));
            put(d, sampleFormatText(st.sampleFormat, texts));
            putChar(d, u'\n');
        }
        if (further) putStreamFacts(d, st, texts);

        if (countOf(st.metadataKeys) > 0) {
            putHeader(d, texts.textOf(ids::kMetadata));
            putMetadata(d, st.metadataKeys, st.metadataValues);
        }
    }
    // The scratch buffer goes back to wherever s::thread::take got it from, once every stream is
    // written.
    scratch->release();
}

} // namespace s::app::text
