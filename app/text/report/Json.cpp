/*
 * Builds the JSON text of one Kinoptic record by appending to a std::string. appendRecordJson
 * writes the container's members, one nested object per stream through appendStreamJson, then the
 * chapter, program and attachment lists. Each ObjectWriter writes to the caller's string and
 * tracks only its own indent and comma state. A nested value is written by calling member() on the
 * outer writer, then opening a new writer on the same string at a deeper indent. That inner object
 * must be closed before the outer writer takes its next member. Optional facts are left out, while
 * unknown times become null.
 */
#include "Json.h"

#include "Text.h"
#include "app/text/StreamFacts.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "video/Kinoptic.h"
#include "video/StreamInfo.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace s::app::text::report {

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;
using s::video::Kinoptic;
using s::video::StreamInfo;

void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    // Bytes are read as unsigned char so UTF-8 bytes at or above 0x80 are never negative and pass
    // through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

namespace {

// Writes the members of one object, one a line, with commas between them.
class ObjectWriter {
public:
    // The constructor writes only "{", with no padding before it; the caller has already placed it
    // after a key or on a padded line.
    ObjectWriter(std::string& out, int indent) : out_(out), indent_(indent) { out_ += "{"; }

    void text(const char* key, const StrBuffer* value) {
        member(key);
        appendJsonString(out_, toUtf8(value));
    }
    void number(const char* key, int64_t value) {
        member(key);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%" PRId64, value);
        out_ += digits;
    }
    // A time FFmpeg may not know: its no-value marker becomes null.
    void time(const char* key, int64_t value) {
        // The record's no-value marker is written as null, keeping the key.
        if (value == Kinoptic::kNoValue) {
            member(key);
            out_ += "null";
        } else {
            number(key, value);
        }
    }
    void string(const char* key, const std::string& value) {
        member(key);
        appendJsonString(out_, value);
    }
    // A text FFmpeg may not know: left out when empty.
    void knownText(const char* key, const StrBuffer* value) {
        // A null or empty value drops the member entirely, key included.
        if (value && value->length() > 0) text(key, value);
    }
    void fraction(const char* key, const StreamInfo::Fraction& f) {
        // Written as a "num/den" string such as "1/50", with no division, so a zero denominator is
        // written as it is.
        string(key, std::to_string(f.num) + "/" + std::to_string(f.den));
    }
    void flag(const char* key, bool value) {
        member(key);
        out_ += value ? "true" : "false";
    }
    // Metadata keeps its order and any repeated keys: a list of key/value pairs.
    void metadata(const char* key, const StrArray* keys, const StrArray* values) {
        member(key);
        // Only as many pairs as the shorter of the two lists holds are written.
        uint32_t n = keys ? keys->count() : 0;
        if (values && values->count() < n) n = values->count();
        if (n == 0) {
            out_ += "[]";
            return;
        }
        out_ += "[";
        for (uint32_t i = 0; i < n; ++i) {
            // Each pair goes on its own line at indent+4; the closing bracket at indent+2 lines up
            // with this object's keys.
            out_ += i ? ",\n" : "\n";
            pad(indent_ + 4);
            out_ += "{\"key\": ";
            appendJsonString(out_, toUtf8(keys->at(i)));
            out_ += ", \"value\": ";
            appendJsonString(out_, toUtf8(values->at(i)));
            out_ += "}";
        }
        out_ += "\n";
        pad(indent_ + 2);
        out_ += "]";
    }
    // The caller writes the value right after this.
    void member(const char* key) {
        // The post-increment leaves the first member without a leading comma. Exactly one value
        // must follow each call, or the output is malformed.
        out_ += count_++ ? ",\n" : "\n";
        pad(indent_ + 2);
        out_ += '"';
        out_ += key;
        out_ += "\": ";
    }
    // An object with no members still comes out well-formed: "{", a line break, padding and "}".
    void close() {
        out_ += "\n";
        pad(indent_);
        out_ += "}";
    }
    void pad(int n) { out_.append(static_cast<size_t>(n), ' '); }

private:
    std::string& out_;
    int indent_;
    int count_ = 0;
};

const char* typeName(int32_t type) {
    switch (type) {
    case StreamInfo::kTypeVideo: return "video";
    case StreamInfo::kTypeAudio: return "audio";
    case StreamInfo::kTypeData: return "data";
    case StreamInfo::kTypeSubtitle: return "subtitle";
    case StreamInfo::kTypeAttachment: return "attachment";
    // Any type code not listed is written as "unknown".
    default: return "unknown";
    }
}

// The further facts of a stream; what FFmpeg does not know is left out.
void appendStreamFacts(std::string& out, ObjectWriter& w, const StreamInfo& st, int indent) {
    // Zero or negative counts count as unknown and are left out. Dispositions, however, are always
    // written, as "[]" when there are none.
    if (st.bitDepth > 0) w.number("bitDepth", st.bitDepth);
    w.knownText("chromaSubsampling", st.chromaSubsampling);
    w.knownText("colorRange", st.colorRange);
    w.knownText("colorSpace", st.colorSpace);
    w.knownText("colorPrimaries", st.colorPrimaries);
    w.knownText("colorTransfer", st.colorTransfer);
    w.knownText("chromaLocation", st.chromaLocation);
    w.knownText("fieldOrder", st.fieldOrder);
    if (st.refs > 0) w.number("refs", st.refs);
    if (st.hasCaptionsInfo) w.flag("closedCaptions", st.closedCaptions);
    w.knownText("channelLayout", st.channelLayout);
    w.member("dispositions");
    out += "[";
    for (uint32_t i = 0; st.dispositions && i < st.dispositions->count(); ++i) {
        if (i) out += ", ";
        appendJsonString(out, toUtf8(st.dispositions->at(i)));
    }
    out += "]";
    w.knownText("language", st.language);
    w.knownText("title", st.title);
    w.knownText("handler", st.handler);
    if (st.hasRotation) w.number("rotation", st.rotation);
    if (st.stereo3d->length() > 0) {
        w.member("stereo3d");
        // The nested writer's members sit at indent+4, and its closing brace at indent+2 lines up
        // with the outer writer's keys.
        ObjectWriter o(out, indent + 2);
        o.text("type", st.stereo3d);
        o.flag("inverted", st.stereo3dInverted);
        o.close();
    }
    if (st.spherical->length() > 0) {
        w.member("spherical");
        ObjectWriter o(out, indent + 2);
        o.text("projection", st.spherical);
        o.number("yaw", st.sphericalYaw);
        o.number("pitch", st.sphericalPitch);
        o.number("roll", st.sphericalRoll);
        o.close();
    }
    if (st.hasMasteringPrimaries || st.hasMasteringLuminance) {
        w.member("masteringDisplay");
        ObjectWriter o(out, indent + 2);
        if (st.hasMasteringPrimaries) {
            // The eight fractions are written in masteringPrimaries' order under these names: x
            // then y for red, green, blue and the white point.
            static const char* const kKeys[8] = {"redX",  "redY",  "greenX",      "greenY",
                                                 "blueX", "blueY", "whitePointX", "whitePointY"};
            for (int k = 0; k < 8; ++k)
                o.fraction(kKeys[k], st.masteringPrimaries[k]);
        }
        if (st.hasMasteringLuminance) {
            o.fraction("minLuminance", st.minLuminance);
            o.fraction("maxLuminance", st.maxLuminance);
        }
        o.close();
    }
    if (st.hasContentLight) {
        w.member("contentLightLevel");
        ObjectWriter o(out, indent + 2);
        o.number("maxCll", st.maxCll);
        o.number("maxFall", st.maxFall);
        o.close();
    }
    if (st.hasDolbyVision) {
        w.member("dolbyVision");
        ObjectWriter o(out, indent + 2);
        o.number("versionMajor", st.dvVersionMajor);
        o.number("versionMinor", st.dvVersionMinor);
        o.number("profile", st.dvProfile);
        o.number("level", st.dvLevel);
        o.flag("rpu", st.dvRpu);
        o.flag("el", st.dvEl);
        o.flag("bl", st.dvBl);
        o.number("compatibilityId", st.dvCompatibilityId);
        o.close();
    }
    // Derived by hdrFormatOf from the same stream fields, so it repeats facts written above, and
    // it is left out when empty.
    const std::string hdr = s::app::text::hdrFormatOf(st);
    if (!hdr.empty()) w.string("hdrFormat", hdr);
}

// A list of objects, each written by `one`.
template <class T, class Fn>
void appendList(std::string& out, ObjectWriter& w, const char* key, const std::vector<T>& items, int indent,
                Fn one) {
    // The padding comes before each element's ObjectWriter because the constructor writes "{"
    // without padding. Elements sit at indent+4.
    w.member(key);
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += i ? ",\n" : "\n";
        w.pad(indent + 4);
        ObjectWriter o(out, indent + 4);
        one(o, items[i]);
        o.close();
    }
    out += "\n";
    w.pad(indent + 2);
    out += "]";
}

void appendContainerFacts(std::string& out, ObjectWriter& w, const Kinoptic& r, int indent) {
    if (r.probeScore > 0) w.number("probeScore", r.probeScore);
    // Chapter times are written both raw and in seconds: start 90000 with time base 1/90000 gives
    // "1.000000". A zero denominator makes secondsText return "", so the time text is empty.
    appendList(out, w, "chapters", r.chapters, indent, [](ObjectWriter& o, const Kinoptic::Chapter& c) {
        o.number("id", c.id);
        o.string("timeBase", std::to_string(c.timeBaseNum) + "/" + std::to_string(c.timeBaseDen));
        o.number("start", c.start);
        o.string("startTime", s::app::text::secondsText(c.start, c.timeBaseNum, c.timeBaseDen));
        o.number("end", c.end);
        o.string("endTime", s::app::text::secondsText(c.end, c.timeBaseNum, c.timeBaseDen));
        o.string("title", toUtf8(c.title.c_str()));
    });
    // The lambda captures out because the streams array is written by hand after member(), as a
    // single line of numbers separated by ", ".
    appendList(out, w, "programs", r.programs, indent, [&out](ObjectWriter& o, const Kinoptic::Program& p) {
        o.number("id", p.id);
        o.number("number", p.number);
        o.member("streams");
        out += "[";
        for (size_t i = 0; i < p.streams.size(); ++i)
            out += (i ? ", " : "") + std::to_string(p.streams[i]);
        out += "]";
    });
    appendList(out, w, "attachments", r.attachments, indent,
               [](ObjectWriter& o, const Kinoptic::Attachment& a) {
                   o.number("streamIndex", a.streamIndex);
                   o.string("fileName", toUtf8(a.fileName.c_str()));
                   o.string("mediaType", toUtf8(a.mediaType.c_str()));
                   o.number("size", a.size);
               });
}

// The index is the stream's position in the record. Video and audio streams get their own extra
// members, written after the metadata and before the further facts.
void appendStreamJson(std::string& out, const StreamInfo& st, int32_t index, int indent) {
    ObjectWriter w(out, indent);
    w.number("index", index);
    w.number("type", st.type);
    w.member("typeName");
    // The type is written twice, first as its number and then as its name.
    appendJsonString(out, typeName(st.type));
    w.flag("decoderOpened", st.decoderOpened);
    w.number("codecId", st.codecId);
    w.text("codecName", st.codecName);
    w.text("codecLongName", st.codecLongName);
    w.text("codecTagString", st.codecTagString);
    w.number("codecTag", st.codecTag);
    w.text("profile", st.profile);
    w.number("codecTimeBaseNum", st.codecTimeBaseNum);
    w.number("codecTimeBaseDen", st.codecTimeBaseDen);
    w.time("startTime", st.startTime);
    w.time("duration", st.duration);
    w.number("realFrameRateNum", st.realFrameRateNum);
    w.number("realFrameRateDen", st.realFrameRateDen);
    w.number("avgFrameRateNum", st.avgFrameRateNum);
    w.number("avgFrameRateDen", st.avgFrameRateDen);
    w.number("timeBaseNum", st.timeBaseNum);
    w.number("timeBaseDen", st.timeBaseDen);
    w.number("bitRate", st.bitRate);
    w.number("frameCount", st.frameCount);
    w.metadata("metadata", st.metadataKeys, st.metadataValues);
    if (st.type == StreamInfo::kTypeVideo) {
        w.number("width", st.width);
        w.number("height", st.height);
        w.flag("hasAspectRatio", st.hasAspectRatio);
        w.number("sarNum", st.sarNum);
        w.number("sarDen", st.sarDen);
        w.number("darNum", st.darNum);
        w.number("darDen", st.darDen);
        w.flag("hasBFrames", st.hasBFrames);
        w.text("pixelFormat", st.pixelFormat);
        w.number("level", st.level);
        w.text("timecode", st.timecode);
    } else if (st.type == StreamInfo::kTypeAudio) {
        w.number("sampleRate", st.sampleRate);
        w.number("channels", st.channels);
        w.number("bitsPerSample", st.bitsPerSample);
        w.number("sampleFormat", st.sampleFormat);
    }
    appendStreamFacts(out, w, st, indent);
    w.close();
}

} // namespace

// Writes the container members first, then the streams, then the chapter, program and attachment
// lists, all inside one object closed at the end.
void appendRecordJson(std::string& out, const Kinoptic& r, int indent) {
    ObjectWriter w(out, indent);
    w.flag("exists", r.exists);
    w.text("fileName", r.fileName);
    w.text("filePath", r.filePath);
    w.flag("opened", r.opened);
    w.text("formatName", r.formatName);
    w.text("formatLongName", r.formatLongName);
    w.number("width", r.width);
    w.number("height", r.height);
    w.flag("hasVideo", r.hasVideo);
    w.flag("hasAudio", r.hasAudio);
    w.time("startTime", r.startTime);
    w.time("duration", r.duration);
    w.number("fileSize", r.fileSize);
    w.number("bitRate", r.bitRate);
    w.metadata("metadata", r.metadataKeys, r.metadataValues);
    w.member("streams");
    // An empty stream list is written as "[]" on the key's line; otherwise each stream object
    // starts on its own line at indent+4.
    if (r.streamCount() == 0) {
        out += "[]";
    } else {
        out += "[";
        for (int32_t i = 0; i < r.streamCount(); ++i) {
            out += i ? ",\n" : "\n";
            w.pad(indent + 4);
            if (const StreamInfo* st = r.streamAt(i)) appendStreamJson(out, *st, i, indent + 4);
        }
        out += "\n";
        w.pad(indent + 2);
        out += "]";
    }
    // The container facts use the same writer, so they continue its comma sequence after
    // "streams".
    appendContainerFacts(out, w, r, indent);
    w.close();
}

} // namespace s::app::text::report
