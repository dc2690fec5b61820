/*
 * Formats numbers, sizes, rates, durations and names into StrBuffer text for the information
 * texts. Each public function clears its target and writes the whole value, taking unit words from
 * the ITextSource it is given. The helpers in the anonymous namespace only append. putNumber sends
 * grouped numbers through a second buffer because formatGrouped clears whatever it writes into.
 */
#include "app/text/Formatters.h"

#include "app/text/Append.h"
#include "lang/TextIds.h"
#include "video/StreamInfo.h"

#include <cstdio>

namespace s::app::text {

using namespace detail;
namespace ids = s::lang::ids;
using s::video::StreamInfo;

namespace {

// The digits of a magnitude with "," between groups of three, counted from the right.
void putGroupedMagnitude(StrBuffer* buffer, uint64_t value) {
    // n is the digit count. A comma goes before digit i whenever the digits still to come number a
    // multiple of three. For 1234567 (n = 7) the comma lands before i = 1 and i = 4, giving
    // 1,234,567.
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) putChar(buffer, u',');
        putChar(buffer, static_cast<char16_t>(digits[i]));
    }
}

// A whole number, grouped or plain.
void putNumber(StrBuffer* buffer, bool separator, int64_t value) {
    // formatGrouped clears its target, so it writes into a separate buffer that is then appended.
    // Calling it on `buffer` directly would wipe whatever the field already holds.
    if (separator) {
        StrBuffer* grouped = s::thread::take<StrBuffer>();
        formatGrouped(value, grouped);
        put(buffer, grouped);
        grouped->release();
    } else {
        putSigned(buffer, value);
    }
}

// A labelled ratio: the label, a space, then num:den.
void putRatio(StrBuffer* buffer, const char16_t* label, int64_t num, int64_t den) {
    // Unlike the ratio of the Detailed text, there is a space after the label: "PAR 1:1".
    put(buffer, label);
    putChar(buffer, u' ');
    putSigned(buffer, num);
    putChar(buffer, u':');
    putSigned(buffer, den);
}

// Value rounded up to whole units of 2^shift.
int64_t roundedUp(int64_t value, int shift) {
    // Divides by 2^shift and adds one when a remainder was dropped. With shift 10, 1024 gives 1
    // and 1025 gives 2.
    int64_t whole = value >> shift;
    if (whole * (int64_t{1} << shift) != value) ++whole;
    return whole;
}

} // namespace

void formatGrouped(int64_t value, StrBuffer* buffer) {
    buffer->clear();
    // Zero is written directly as "0", since the grouping loop below needs a non-zero magnitude.
    if (value == 0) {
        putChar(buffer, u'0');
        return;
    }
    // A negative count (an unknown size, a sum that came out below zero) reads as one,
    // not as the huge unsigned number its bits would make.
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        putChar(buffer, u'-');
        // Negation is done in unsigned arithmetic, so even the most negative int64_t yields its
        // true magnitude. -1500 gives "-1,500".
        magnitude = 0 - magnitude;
    }
    putGroupedMagnitude(buffer, magnitude);
}

void formatSizeAuto(int64_t bytes, StrBuffer* buffer) {
    buffer->clear();
    // -2 gives an empty text and any other negative count gives "-"; both return before the unit
    // split.
    if (bytes == -2) return;
    if (bytes < 0) {
        putChar(buffer, u'-');
        return;
    }
    uint64_t v = static_cast<uint64_t>(bytes);
    // Splits the count into 10-bit groups (bytes, KB, MB, GB, TB). top becomes the highest group
    // that is not zero, and the group below it supplies the fraction.
    const uint64_t groups[5] = {v & 1023, (v >> 10) & 1023, (v >> 20) & 1023, (v >> 30) & 1023,
                                (v >> 40) & 1023};
    static const char16_t* const kUnits[5] = {u" B", u" KB", u" MB", u" GB", u" TB"};
    int top = 4;
    while (top > 0 && groups[top] == 0) --top;
    // Below 1024 bytes the value is written whole, with no fraction: "1023 B".
    if (top == 0) {
        putUnsigned(buffer, groups[0]);
        put(buffer, kUnits[0]);
        return;
    }
    uint64_t whole = groups[top];
    uint64_t fraction = groups[top - 1];
    putUnsigned(buffer, whole);
    // d is the lower group as hundredths of the upper one, truncated: (fraction * 100) >> 10. A
    // whole part below 10 shows two decimals, 10 to 99 shows one, and 100 or more shows none. 1536
    // bytes gives groups 1 and 512, d = 50, so "1.50 KB". 15000000 bytes gives 14 and 312, d = 30,
    // so "14.3 MB".
    if (whole < 100) {
        putChar(buffer, u'.');
        uint64_t d = (fraction * 100) >> 10;
        if (whole < 10) {
            // Pads a one-digit d, so that a fraction of 5 hundredths reads ".05" and not ".5".
            if (d < 10) putChar(buffer, u'0');
            putUnsigned(buffer, d);
        } else {
            putUnsigned(buffer, d / 10);
        }
    }
    put(buffer, kUnits[top]);
}

// Negative rates give "-". q holds whole thousands and r the remainder.
void formatBitRateAuto(int64_t bps, StrBuffer* buffer, ITextSource& texts) {
    buffer->clear();
    if (bps < 0) {
        putChar(buffer, u'-');
        return;
    }
    uint64_t q = static_cast<uint64_t>(bps) / 1000;
    uint64_t r = static_cast<uint64_t>(bps) % 1000;
    if (q > 0) {
        // formatGrouped clears the buffer, so it must be the first write. 1411200 gives q = 1411,
        // which is grouped and shown with no decimals: "1,411 kbps".
        formatGrouped(static_cast<int64_t>(q), buffer);
        if (q < 100) {
            putChar(buffer, u'.');
            // The same decimal rule as for sizes, in steps of 1000: 5500 gives q = 5 and d = 50,
            // so "5.50 kbps". 12345 gives "12.3 kbps".
            uint64_t d = r / 10;
            if (q < 10) {
                if (d < 10) putChar(buffer, u'0');
                putUnsigned(buffer, d);
            } else {
                putUnsigned(buffer, d / 10);
            }
        }
        putChar(buffer, u' ');
        put(buffer, texts.textOf(ids::kKbps));
    } else {
        // Below 1000 bps the remainder is the whole value: "999 bps".
        putUnsigned(buffer, r);
        putChar(buffer, u' ');
        put(buffer, texts.textOf(ids::kBps));
    }
}

// Auto ignores the separator and carries its own unit. KB and MB are rounded up in 1024 units
// (1025 bytes in KB gives 2), Bytes is written as it stands, and no unit word is written for those
// three.
void formatSize(StrBuffer* field, SizeChoice selection, bool separator, int64_t size) {
    field->clear();
    switch (selection) {
    case SizeChoice::Auto: formatSizeAuto(size, field); return;
    case SizeChoice::KB: putNumber(field, separator, roundedUp(size, 10)); return;
    case SizeChoice::MB: putNumber(field, separator, roundedUp(size, 20)); return;
    case SizeChoice::Bytes: putNumber(field, separator, size); return;
    }
}

void formatBitRate(StrBuffer* field, BitRateChoice selection, bool separator, int64_t bps, ITextSource& texts) {
    field->clear();
    // 0 gives the no-value text before the unit choice is looked at, so every choice shows it the
    // same way.
    if (bps == 0) {
        put(field, texts.textOf(ids::kNoValue));
        return;
    }
    switch (selection) {
    case BitRateChoice::Auto: formatBitRateAuto(bps, field, texts); return;
    // Kbps truncates, unlike the rounded-up size units: 128999 bps gives 128.
    case BitRateChoice::Kbps: putNumber(field, separator, bps / 1000); return;
    case BitRateChoice::Bps: putNumber(field, separator, bps); return;
    }
}

void formatNames(const StrBuffer* shortName, const StrBuffer* longName, NameChoice selection, StrBuffer* field) {
    field->clear();
    if (selection == NameChoice::Long) {
        put(field, longName);
        return;
    }
    put(field, shortName);
    // The case change runs while the field holds only the short name, so the long name appended
    // afterwards keeps its own case: "aac  (long name)" becomes "AAC  (long name)".
    field->toUpperCase();
    if (selection == NameChoice::All) {
        put(field, u"  (");
        put(field, longName);
        putChar(field, u')');
    }
}

void formatPictureSize(StrBuffer* field, PictureSizeChoice selection, int64_t width, int64_t height,
                       int64_t sarNum, int64_t sarDen, int64_t darNum, int64_t darDen, ITextSource& texts) {
    field->clear();
    putSigned(field, width);
    putChar(field, u'x');
    putSigned(field, height);
    // Only PictureSizeChoice::All adds the aspect ratios; any other choice gives just width x
    // height.
    if (selection != PictureSizeChoice::All) return;
    put(field, u"  (");
    putRatio(field, texts.textOf(ids::kPar), sarNum, sarDen);
    put(field, u", ");
    putRatio(field, texts.textOf(ids::kDar), darNum, darDen);
    putChar(field, u')');
}

void formatSampleRate(StrBuffer* field, bool separator, int64_t rate, ITextSource& texts) {
    field->clear();
    // The rate follows the separator choice: 44100 gives "44,100 Hz" or "44100 Hz".
    putNumber(field, separator, rate);
    putChar(field, u' ');
    put(field, texts.textOf(ids::kHz));
}

void formatDuration(uint64_t microseconds, StrBuffer* buffer) {
    buffer->clear();
    uint64_t seconds = microseconds / 1000000;
    uint64_t rest = microseconds % 1000000;
    char text[64];
    // Hours do not wrap at 24, and the last pair holds hundredths of a second, truncated.
    // 3723450000 µs gives 3723 s and 450000 µs, so "01:02:03.45".
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>((seconds / 60) % 60),
                  static_cast<unsigned long long>(seconds % 60), static_cast<unsigned long long>(rest * 100 / 1000000));
    putAscii(buffer, text);
}

void formatFrameRate(const StreamInfo& stream, StrBuffer* buffer, ITextSource& texts) {
    buffer->clear();
    int64_t num = 0;
    int64_t den = 0;
    // Same choice as in the table's frame rate: the average rate first, then the real base rate,
    // each needing a positive numerator and denominator.
    if (stream.avgFrameRateNum > 0 && stream.avgFrameRateDen > 0) {
        num = stream.avgFrameRateNum;
        den = stream.avgFrameRateDen;
    } else if (stream.realFrameRateNum > 0 && stream.realFrameRateDen > 0) {
        num = stream.realFrameRateNum;
        den = stream.realFrameRateDen;
    } else {
        put(buffer, texts.textOf(ids::kNoValue));
        return;
    }
    // Hundredths, rounded half away from zero, so 30000/1001 reads 29.97.
    double x = static_cast<double>(num) / static_cast<double>(den) * 100.0;
    // Adds half before the cast truncates, so 2997.003 becomes 2997 and then "29.97".
    x += (x >= 0) ? 0.5 : -0.5;
    auto hundredths = static_cast<int64_t>(x);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(hundredths) / 100.0);
    putAscii(buffer, text);
    putChar(buffer, u' ');
    put(buffer, texts.textOf(ids::kFps));
}

void formatChannels(int32_t channels, StrBuffer* buffer, ITextSource& texts) {
    buffer->clear();
    // Only 1, 2 and 6 channels have names. Any other count, 0 included, is written as "<n> ch"
    // with a fixed " ch" that does not come from the text source.
    switch (channels) {
    case 1: put(buffer, texts.textOf(ids::kMonaural)); return;
    case 2: put(buffer, texts.textOf(ids::kStereo)); return;
    case 6: put(buffer, texts.textOf(ids::kSurround51)); return;
    default:
        putSigned(buffer, channels);
        put(buffer, u" ch");
        return;
    }
}

const char16_t* sampleFormatText(int32_t code, ITextSource& texts) {
    switch (code) {
    case StreamInfo::kSampleInt8: return texts.textOf(ids::kSampleFormatU8);
    case StreamInfo::kSampleInt16: return texts.textOf(ids::kSampleFormatS16);
    case StreamInfo::kSampleInt32: return texts.textOf(ids::kSampleFormatS32);
    case StreamInfo::kSampleFloat32: return texts.textOf(ids::kSampleFormatFloat);
    case StreamInfo::kSampleFloat64: return texts.textOf(ids::kSampleFormatDouble);
    // An unlisted code returns the empty text without asking the text source.
    default: return u"";
    }
}

const char16_t* streamTypeText(int32_t type, ITextSource& texts) {
    switch (type) {
    case StreamInfo::kTypeVideo: return texts.textOf(ids::kVideo);
    case StreamInfo::kTypeAudio: return texts.textOf(ids::kAudio);
    case StreamInfo::kTypeData: return texts.textOf(ids::kData);
    case StreamInfo::kTypeSubtitle: return texts.textOf(ids::kSubTitle);
    case StreamInfo::kTypeAttachment: return texts.textOf(ids::kAttachment);
    // Any type not listed gets the unknown-type text rather than an empty one.
    default: return texts.textOf(ids::kUnknownType);
    }
}

} // namespace s::app::text
