/*
 * Flattens a Kinoptic record into name=value lines in a fixed order: first the file and format
 * fields, then the record's metadata, then each stream's block. Two records built in different
 * ways can be compared as strings, and a mismatch shows the differing field by name.
 */
#pragma once
// Every field of a media information record as one text, for tests that compare records
// made in different ways (header only).
#include "tests/video/TestText.h"
#include "video/Kinoptic.h"
#include "video/StreamInfo.h"

#include <string>

namespace kn::test {

inline std::string recordText(const s::video::Kinoptic& r) {
    std::string out;
    // Each field becomes one line "name=value" ending in a newline, so a text diff points to a
    // single field.
    auto add = [&out](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
    // Numbers and flags alike go through std::to_string, so a true flag prints as 1.
    auto num = [&add](const char* name, long long value) { add(name, std::to_string(value)); };
    // Each key and value from pairs() goes on its own line, indented two spaces, under the field
    // printed just before it.
    auto meta = [&out](const s::str::strarray::StrArray* keys, const s::str::strarray::StrArray* values) {
        for (const auto& [key, value] : pairs(keys, values)) out += "  " + key + ": " + value + "\n";
    };
    num("exists", r.exists);
    add("fileName", utf8(r.fileName));
    add("filePath", utf8(r.filePath));
    num("opened", r.opened);
    add("formatName", utf8(r.formatName));
    add("formatLongName", utf8(r.formatLongName));
    num("width", r.width);
    num("height", r.height);
    num("hasVideo", r.hasVideo);
    num("hasAudio", r.hasAudio);
    num("startTime", r.startTime);
    num("duration", r.duration);
    num("fileSize", r.fileSize);
    num("bitRate", r.bitRate);
    meta(r.metadataKeys, r.metadataValues);
    // Streams are written in index order, and each block starts with a "stream N" line. Reordered
    // streams therefore compare as different, and names reused inside a stream, such as startTime,
    // stay apart by position.
    for (int32_t i = 0; i < r.streamCount(); ++i) {
        const s::video::StreamInfo& s = *r.streamAt(i);
        out += "stream " + std::to_string(i) + "\n";
        num("type", s.type);
        num("decoderOpened", s.decoderOpened);
        num("codecId", s.codecId);
        add("codecName", utf8(s.codecName));
        add("codecLongName", utf8(s.codecLongName));
        add("codecTagString", utf8(s.codecTagString));
        num("codecTag", s.codecTag);
        add("profile", utf8(s.profile));
        // The numerator of each ratio is printed under the shorter name (codecTimeBase, sar, dar),
        // with the denominator on the next line.
        num("codecTimeBase", s.codecTimeBaseNum);
        num("codecTimeBaseDen", s.codecTimeBaseDen);
        num("startTime", s.startTime);
        num("duration", s.duration);
        num("realFrameRateNum", s.realFrameRateNum);
        num("realFrameRateDen", s.realFrameRateDen);
        num("avgFrameRateNum", s.avgFrameRateNum);
        num("avgFrameRateDen", s.avgFrameRateDen);
        num("timeBaseNum", s.timeBaseNum);
        num("timeBaseDen", s.timeBaseDen);
        num("bitRate", s.bitRate);
        num("frameCount", s.frameCount);
        meta(s.metadataKeys, s.metadataValues);
        num("width", s.width);
        num("height", s.height);
        num("hasAspectRatio", s.hasAspectRatio);
        num("sar", s.sarNum);
        num("sarDen", s.sarDen);
        num("dar", s.darNum);
        num("darDen", s.darDen);
        num("hasBFrames", s.hasBFrames);
        add("pixelFormat", utf8(s.pixelFormat));
        num("level", s.level);
        add("timecode", utf8(s.timecode));
        num("sampleRate", s.sampleRate);
        num("channels", s.channels);
        num("bitsPerSample", s.bitsPerSample);
        num("sampleFormat", s.sampleFormat);
    }
    return out;
}

} // namespace kn::test
