/*
 * Builds a filled Kinoptic record in code, with one video and one audio StreamInfo, and converts
 * StrBuffer text to UTF-8 std::string. Every object comes from the pool through take;
 * holidayRecord sets plain fields directly and text fields through setText, then attaches metadata
 * with addMeta and streams with addStream, which returns the stream for further filling.
 */
#pragma once
// Records built by hand for the information-text tests, and text helpers.
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/text/Text.h"
#include "video/Kinoptic.h"
#include "video/StreamInfo.h"

#include <string>

namespace kn_test {

using s::str::strbuffer::StrBuffer;
using s::video::Kinoptic;
using s::video::StreamInfo;

inline std::string utf8(const char16_t* text, int32_t length) {
    // Asks for the needed byte count first (null output, zero size), then converts into a string
    // of exactly that size; a count of zero or less gives an empty string.
    int32_t need = plat::text::fromWide(plat::text::kCodePageUtf8, text, length, nullptr, 0);
    std::string out(static_cast<size_t>(need > 0 ? need : 0), '\0');
    if (need > 0) plat::text::fromWide(plat::text::kCodePageUtf8, text, length, out.data(), need);
    return out;
}

inline std::string utf8(const StrBuffer* text) {
    // Passes the buffer's own length rather than relying on a terminator.
    return utf8(text->data(), static_cast<int32_t>(text->length()));
}

inline void setText(StrBuffer* buffer, const char* ascii) {
    // Clears first so the buffer holds exactly `ascii` instead of appending to earlier text.
    buffer->clear();
    buffer->appendAscii(ascii);
}

inline void addMeta(s::str::strarray::StrArray* keys, s::str::strarray::StrArray* values, const char* key,
                    const char* value) {
    // Key and value go in at the same position of the two parallel arrays, each as a fresh
    // StrBuffer from the pool.
    StrBuffer* k = s::thread::take<StrBuffer>();
    k->appendAscii(key);
    keys->add(k);
    StrBuffer* v = s::thread::take<StrBuffer>();
    v->appendAscii(value);
    values->add(v);
}

inline StreamInfo* addStream(Kinoptic* record, int32_t type) {
    StreamInfo* stream = s::thread::take<StreamInfo>();
    stream->type = type;
    record->addStream(stream);
    return stream;
}

// A typical holiday video as the probe records it: holiday.mp4, 15000000 bytes, H.264 video
// and AAC audio.
inline Kinoptic* holidayRecord() {
    Kinoptic* r = s::thread::take<Kinoptic>();
    r->exists = true;
    r->opened = true;
    setText(r->fileName, "holiday.mp4");
    setText(r->filePath, "/videos/holiday.mp4");
    setText(r->formatName, "mov,mp4,m4a,3gp,3g2,mj2");
    setText(r->formatLongName, "QuickTime / MOV");
    r->width = 1280;
    r->height = 720;
    r->hasVideo = true;
    r->hasAudio = true;
    r->startTime = 0;
    r->duration = 60500000;
    r->fileSize = 15000000;
    // With duration in microseconds (60.5 s), 15000000 bytes × 8 / 60.5 gives this 1983471.
    r->bitRate = 1983471;
    addMeta(r->metadataKeys, r->metadataValues, "title", "Holiday");

    StreamInfo* v = addStream(r, StreamInfo::kTypeVideo);
    v->decoderOpened = true;
    v->codecId = 27;
    setText(v->codecName, "h264");
    setText(v->codecLongName, "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10");
    setText(v->codecTagString, "avc1");
    v->codecTag = 0x31637661;
    setText(v->profile, "High");
    v->codecTimeBaseNum = 1001;
    v->codecTimeBaseDen = 60000;
    v->timeBaseNum = 1;
    v->timeBaseDen = 30000;
    // 1815000 ticks of 1/30000 s is the same 60.5 s; at 30000/1001 fps that is about 1813 frames.
    v->duration = 1815000;
    v->realFrameRateNum = 30000;
    v->realFrameRateDen = 1001;
    v->avgFrameRateNum = 30000;
    v->avgFrameRateDen = 1001;
    v->bitRate = 1850000;
    v->frameCount = 1813;
    v->width = 1280;
    v->height = 720;
    v->hasAspectRatio = true;
    v->sarNum = 1;
    v->sarDen = 1;
    // 1280×720 with square samples (1:1) gives the 16:9 display ratio.
    v->darNum = 16;
    v->darDen = 9;
    v->hasBFrames = true;
    setText(v->pixelFormat, "yuv420p");
    setText(v->timecode, "N/A");

    StreamInfo* a = addStream(r, StreamInfo::kTypeAudio);
    a->decoderOpened = true;
    a->codecId = 86018;
    setText(a->codecName, "aac");
    setText(a->codecLongName, "Advanced Audio Coding");
    setText(a->codecTagString, "mp4a");
    a->codecTag = 0x6134706d;
    setText(a->profile, "LC");
    a->codecTimeBaseNum = 1;
    a->codecTimeBaseDen = 44100;
    a->timeBaseNum = 1;
    a->timeBaseDen = 44100;
    // 2668050 / 44100 is again 60.5 s.
    a->duration = 2668050;
    a->bitRate = 128000;
    a->frameCount = 2606;
    a->sampleRate = 44100;
    a->channels = 2;
    a->sampleFormat = StreamInfo::kSampleFloat32;
    return r;
}

} // namespace kn_test
