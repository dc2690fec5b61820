/*
 * Writes the Detailed text's per-stream and per-container lines into a StrBuffer from a probed
 * Kinoptic record and its StreamInfo entries, with labels taken from an ITextSource. Each fact
 * becomes one line ending in '\n'. Most facts are left out when they are empty, zero or flagged
 * absent, so a sparse stream yields few lines. Text values from the probe are matched by exact
 * ASCII comparison to detect special cases such as HDR transfers. hdrFormatOf and secondsText
 * build std::string values that are appended as ASCII.
 */
#include "app/text/StreamFacts.h"

#include "app/text/Append.h"
#include "lang/TextIds.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace s::app::text {

using namespace detail;
namespace ids = s::lang::ids;
using s::video::Kinoptic;
using s::video::StreamInfo;

namespace {

// Exact, case-sensitive match of a UTF-16 buffer against ASCII: the lengths must agree, then each
// byte is widened through unsigned char and compared with its code unit.
bool is(const StrBuffer* text, const char* ascii) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(ascii));
    if (text->length() != n) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (text->data()[i] != static_cast<char16_t>(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

// Drops the whole line, label included, when the value is empty.
void putTextLine(StrBuffer* d, const char16_t* label, const StrBuffer* value) {
    if (value->length() > 0) putLine(d, label, value);
}

void putAsciiLine(StrBuffer* d, const char16_t* label, const std::string& value) {
    put(d, label);
    putAscii(d, value.c_str());
    putChar(d, u'\n');
}

void putNumberLine(StrBuffer* d, const char16_t* label, int64_t value) {
    put(d, label);
    putSigned(d, value);
    putChar(d, u'\n');
}

void putFraction(StrBuffer* d, const StreamInfo::Fraction& f) {
    putSigned(d, f.num);
    putChar(d, u'/');
    putSigned(d, f.den);
}

// Each block is written only when its has-flag is set. The content-light and last lines are built
// in fixed stack buffers with snprintf, which truncates rather than overruns.
void putMastering(StrBuffer* d, const StreamInfo& st, ITextSource& texts) {
    if (st.hasMasteringPrimaries) {
        // masteringPrimaries is read as eight fractions, two for each of red, green, blue and the
        // white point, taken as the pair 2k and 2k+1.
        static const char* const kNames[4] = {"R ", "G ", "B ", "WP "};
        put(d, texts.textOf(ids::kMasteringPrimaries));
        for (int k = 0; k < 4; ++k) {
            if (k) put(d, u", ");
            putAscii(d, kNames[k]);
            putFraction(d, st.masteringPrimaries[2 * k]);
            putChar(d, u' ');
            putFraction(d, st.masteringPrimaries[2 * k + 1]);
        }
        putChar(d, u'\n');
    }
    if (st.hasMasteringLuminance) {
        put(d, texts.textOf(ids::kMasteringLuminance));
        put(d, u"min ");
        putFraction(d, st.minLuminance);
        put(d, u", max ");
        putFraction(d, st.maxLuminance);
        putChar(d, u'\n');
    }
    if (st.hasContentLight) {
        char text[64];
        std::snprintf(text, sizeof text, "MaxCLL %d, MaxFALL %d", st.maxCll, st.maxFall);
        putAsciiLine(d, texts.textOf(ids::kContentLight), text);
    }
    if (st.hasDolbyVision) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "version %d.%d, profile %d, level %d, RPU %d, EL %d, BL %d, compatibility %d",
                      st.dvVersionMajor, st.dvVersionMinor, st.dvProfile, st.dvLevel, st.dvRpu ? 1 : 0,
                      st.dvEl ? 1 : 0, st.dvBl ? 1 : 0, st.dvCompatibilityId);
        putAsciiLine(d, texts.textOf(ids::kDolbyVision), text);
    }
}

} // namespace

// Returns an empty string for non-video streams, and for video that has none of a smpte2084
// transfer, an arib-std-b67 transfer or the hasDolbyVision flag.
std::string hdrFormatOf(const StreamInfo& st) {
    if (st.type != StreamInfo::kTypeVideo) return {};
    const bool pq = is(st.colorTransfer, "smpte2084");
    const bool hlg = is(st.colorTransfer, "arib-std-b67");
    if (!pq && !hlg && !st.hasDolbyVision) return {};
    std::string out;
    const auto add = [&out](const std::string& part) {
        if (!out.empty()) out += ", ";
        out += part;
    };
    // With that flag the text starts with the profile and compatibility id; profile 8 with id 1
    // ends in "profile 8.1". HDR10 is then never added.
    if (st.hasDolbyVision)
        add("Dolby Vision profile " + std::to_string(st.dvProfile) + "." +
            std::to_string(st.dvCompatibilityId));
    // HLG without the flag returns at once, so neither BT.2020 nor MaxCLL is added for it.
    if (hlg && !st.hasDolbyVision) return "HLG";
    // PQ earns HDR10 only with some mastering or content-light metadata. PQ with bt2020 primaries
    // and maxCll 1000 gives "HDR10, BT.2020, PQ, 1000 nit MaxCLL"; PQ with bt2020 primaries alone
    // gives "BT.2020, PQ".
    if (pq && !st.hasDolbyVision &&
        (st.hasMasteringPrimaries || st.hasMasteringLuminance || st.hasContentLight))
        add("HDR10");
    if (is(st.colorPrimaries, "bt2020")) add("BT.2020");
    if (pq) add("PQ");
    if (hlg) add("HLG");
    if (st.hasContentLight && st.maxCll > 0) add(std::to_string(st.maxCll) + " nit MaxCLL");
    return out;
}

// Scales value by num/den in double and prints it with %f, so with six decimals: 1500000 with
// 1/1000000 gives "1.500000". A zero denominator yields an empty string instead of a division.
std::string secondsText(int64_t value, int64_t num, int64_t den) {
    if (den == 0) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%f",
                  static_cast<double>(value) * static_cast<double>(num) / static_cast<double>(den));
    return text;
}

// Writes lines in a fixed order, from profile through HDR format. Each line appears only when its
// value is present, so the same function serves both video and audio streams.
void putStreamFacts(StrBuffer* d, const StreamInfo& st, ITextSource& texts) {
    // A profile reading exactly Unknown is treated as absent.
    if (st.profile->length() > 0 && !is(st.profile, "Unknown"))
        putLine(d, texts.textOf(ids::kProfile), st.profile);
    if (st.hasLevel) putNumberLine(d, texts.textOf(ids::kLevel), st.level);
    if (st.bitDepth > 0) putNumberLine(d, texts.textOf(ids::kBitDepth), st.bitDepth);
    putTextLine(d, texts.textOf(ids::kChromaSubsampling), st.chromaSubsampling);
    putTextLine(d, texts.textOf(ids::kColorRange), st.colorRange);
    putTextLine(d, texts.textOf(ids::kColorSpace), st.colorSpace);
    putTextLine(d, texts.textOf(ids::kColorPrimaries), st.colorPrimaries);
    putTextLine(d, texts.textOf(ids::kColorTransfer), st.colorTransfer);
    putTextLine(d, texts.textOf(ids::kChromaLocation), st.chromaLocation);
    putTextLine(d, texts.textOf(ids::kFieldOrder), st.fieldOrder);
    if (st.refs > 0) putNumberLine(d, texts.textOf(ids::kRefs), st.refs);
    if (st.hasCaptionsInfo) {
        put(d, texts.textOf(ids::kClosedCaptions));
        put(d, texts.textOf(st.closedCaptions ? ids::kYes : ids::kNo));
        putChar(d, u'\n');
    }
    putTextLine(d, texts.textOf(ids::kChannelLayout), st.channelLayout);
    // Bits per sample is shown only for audio streams, while bit depth above applies to any stream
    // type.
    if (st.type == StreamInfo::kTypeAudio && st.bitsPerSample > 0)
        putNumberLine(d, texts.textOf(ids::kBitsPerSample), st.bitsPerSample);
    if (countOf(st.dispositions) > 0) {
        put(d, texts.textOf(ids::kDisposition));
        for (int32_t i = 0; i < countOf(st.dispositions); ++i) {
            if (i) put(d, u", ");
            put(d, elementOf(st.dispositions, i));
        }
        putChar(d, u'\n');
    }
    putTextLine(d, texts.textOf(ids::kLanguage), st.language);
    putTextLine(d, texts.textOf(ids::kTitle), st.title);
    putTextLine(d, texts.textOf(ids::kHandler), st.handler);
    if (st.hasRotation) putNumberLine(d, texts.textOf(ids::kRotation), st.rotation);
    if (st.stereo3d->length() > 0) {
        put(d, texts.textOf(ids::kStereo3d));
        put(d, st.stereo3d);
        if (st.stereo3dInverted) {
            put(d, u" (");
            put(d, texts.textOf(ids::kInverted));
            putChar(d, u')');
        }
        putChar(d, u'\n');
    }
    if (st.spherical->length() > 0) {
        put(d, texts.textOf(ids::kSpherical));
        put(d, st.spherical);
        char angles[96];
        // The three angles are always appended after the projection name, zeros included.
        std::snprintf(angles, sizeof angles, ", yaw %d, pitch %d, roll %d", st.sphericalYaw,
                      st.sphericalPitch, st.sphericalRoll);
        putAscii(d, angles);
        putChar(d, u'\n');
    }
    putMastering(d, st, texts);
    // The HDR summary comes last, after the mastering lines it draws on.
    const std::string hdr = hdrFormatOf(st);
    if (!hdr.empty()) putAsciiLine(d, texts.textOf(ids::kHdrFormat), hdr);
}

void putContainerFacts(StrBuffer* d, const Kinoptic& r, ITextSource& texts) {
    // kNoValue marks an unknown start; any other value is scaled by 1/1000000, so 0 prints
    // "0.000000".
    if (r.startTime != Kinoptic::kNoValue)
        putAsciiLine(d, texts.textOf(ids::kStartTime), secondsText(r.startTime, 1, 1000000));
    // Probe scores of zero or below are omitted.
    if (r.probeScore > 0) putNumberLine(d, texts.textOf(ids::kProbeScore), r.probeScore);
}

// Each section header is written only when its list is non-empty. Chapter times use each chapter's
// own time base, so a chapter with a zero denominator shows empty times around the dash.
void putContainerLists(StrBuffer* d, const Kinoptic& r, ITextSource& texts) {
    if (!r.chapters.empty()) {
        putHeader(d, texts.textOf(ids::kChapters));
        for (const Kinoptic::Chapter& c : r.chapters) {
            putAscii(d, secondsText(c.start, c.timeBaseNum, c.timeBaseDen).c_str());
            put(d, u" - ");
            putAscii(d, secondsText(c.end, c.timeBaseNum, c.timeBaseDen).c_str());
            if (!c.title.empty()) {
                put(d, u": ");
                put(d, c.title.c_str());
            }
            putChar(d, u'\n');
        }
    }
    if (!r.programs.empty()) {
        putHeader(d, texts.textOf(ids::kPrograms));
        // Each program gives one line: the program label, its id, then the streams label and the
        // comma-separated stream indexes.
        for (const Kinoptic::Program& p : r.programs) {
            put(d, texts.textOf(ids::kProgram));
            putChar(d, u' ');
            putSigned(d, p.id);
            put(d, u", ");
            put(d, texts.textOf(ids::kStreams));
            for (size_t i = 0; i < p.streams.size(); ++i) {
                if (i) put(d, u", ");
                putSigned(d, p.streams[i]);
            }
            putChar(d, u'\n');
        }
    }
    if (!r.attachments.empty()) {
        putHeader(d, texts.textOf(ids::kAttachments));
        // Each attachment line is the file name, an optional media type in parentheses, then the
        // size followed by the bytes label.
        for (const Kinoptic::Attachment& a : r.attachments) {
            put(d, a.fileName.c_str());
            if (!a.mediaType.empty()) {
                put(d, u" (");
                put(d, a.mediaType.c_str());
                putChar(d, u')');
            }
            put(d, u", ");
            putSigned(d, a.size);
            putChar(d, u' ');
            put(d, texts.textOf(ids::kBytes));
            putChar(d, u'\n');
        }
    }
}

} // namespace s::app::text
