#include "video/StreamInfo.h"

#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"

namespace s::video {

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;

namespace {

template <class T>
void deleteOutright(T*& object) {
    delete static_cast<s::base::IObject*>(object);
    object = nullptr;
}

void clearText(StrBuffer* text) {
    if (text) text->clear();
}

void emptyList(StrArray* list) {
    if (list && list->count() > 0) list->reset();
}

} // namespace

StreamInfo::StreamInfo() {
    codecName = s::thread::take<StrBuffer>();
    codecLongName = s::thread::take<StrBuffer>();
    codecTagString = s::thread::take<StrBuffer>();
    profile = s::thread::take<StrBuffer>();
    pixelFormat = s::thread::take<StrBuffer>();
    timecode = s::thread::take<StrBuffer>();
    metadataKeys = s::thread::take<StrArray>();
    metadataValues = s::thread::take<StrArray>();
    reset();
}

StreamInfo::~StreamInfo() {
    deleteOutright(metadataKeys);
    deleteOutright(metadataValues);
    reset();
    deleteOutright(codecName);
    deleteOutright(codecLongName);
    deleteOutright(codecTagString);
    deleteOutright(profile);
    deleteOutright(pixelFormat);
    deleteOutright(timecode);
}

void StreamInfo::reset() {
    type = 0;
    decoderOpened = false;
    codecId = 0;
    clearText(codecName);
    clearText(codecLongName);
    clearText(codecTagString);
    clearText(profile);
    clearText(pixelFormat);
    clearText(timecode);
    codecTag = 0;
    codecTimeBaseNum = codecTimeBaseDen = 0;
    startTime = duration = 0;
    realFrameRateNum = realFrameRateDen = 0;
    avgFrameRateNum = avgFrameRateDen = 0;
    timeBaseNum = timeBaseDen = 0;
    bitRate = frameCount = 0;
    emptyList(metadataKeys);
    emptyList(metadataValues);
    width = height = 0;
    hasAspectRatio = false;
    sarNum = sarDen = darNum = darDen = 0;
    hasBFrames = false;
    level = 0;
    sampleRate = channels = bitsPerSample = sampleFormat = 0;
}

} // namespace s::video
