/*
 * Holds the life cycle of a pooled stream record. The constructor takes every owned text and list
 * from its pool, and reset() returns each field to the zero, false or empty value that a probe
 * then overwrites. The destructor deletes the owned objects outright. reset() empties texts and
 * lists instead of freeing them, so a record handed back and taken again for another stream keeps
 * its objects.
 */
#include "video/StreamInfo.h"

#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "video/functions.h"

namespace s::video {

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;

// Two calls take 19 texts and 3 lists (the metadata keys and values and the dispositions), all of
// them released only in the destructor.
StreamInfo::StreamInfo() {
    takeFields(codecName, codecLongName, codecTagString, profile, pixelFormat, timecode, metadataKeys,
               metadataValues);
    takeFields(chromaSubsampling, colorRange, colorSpace, colorPrimaries, colorTransfer, chromaLocation,
               fieldOrder, language, title, handler, stereo3d, spherical, channelLayout, dispositions);
    // A new record starts in the same state that reset() leaves a reused one in, whatever the
    // pooled texts and lists held.
    reset();
}

StreamInfo::~StreamInfo() {
    // The lists go first and their fields become null, so emptyLists in the following reset()
    // passes over them.
    deleteOutright(metadataKeys, metadataValues, dispositions);
    // The texts are still present here and are emptied before they are deleted below; the null
    // list fields are skipped.
    reset();
    deleteOutright(codecName, codecLongName, codecTagString, profile, pixelFormat, timecode);
    deleteOutright(chromaSubsampling, colorRange, colorSpace, colorPrimaries, colorTransfer, chromaLocation,
                   fieldOrder, language, title, handler, stereo3d, spherical, channelLayout);
}

void StreamInfo::reset() {
    type = 0;
    decoderOpened = false;
    codecId = 0;
    clearTexts({codecName, codecLongName, codecTagString, profile, pixelFormat, timecode});
    codecTag = 0;
    codecTimeBaseNum = codecTimeBaseDen = 0;
    startTime = duration = 0;
    realFrameRateNum = realFrameRateDen = 0;
    avgFrameRateNum = avgFrameRateDen = 0;
    timeBaseNum = timeBaseDen = 0;
    bitRate = frameCount = 0;
    // emptyLists resets only a list that holds anything.
    emptyLists({metadataKeys, metadataValues});
    width = height = 0;
    hasAspectRatio = false;
    sarNum = sarDen = darNum = darDen = 0;
    hasBFrames = false;
    level = 0;
    sampleRate = channels = bitsPerSample = sampleFormat = 0;

    hasLevel = false;
    bitDepth = refs = 0;
    clearTexts({chromaSubsampling, colorRange, colorSpace, colorPrimaries, colorTransfer, chromaLocation,
                fieldOrder, language, title, handler, stereo3d, spherical, channelLayout});
    hasCaptionsInfo = closedCaptions = false;
    emptyLists({dispositions});
    hasRotation = false;
    rotation = 0;
    stereo3dInverted = false;
    sphericalYaw = sphericalPitch = sphericalRoll = 0;
    hasMasteringPrimaries = hasMasteringLuminance = false;
    // All eight chromaticities (x and y of red, green, blue and white) go back to 0/0.
    for (Fraction& f : masteringPrimaries)
        f = Fraction{};
    minLuminance = maxLuminance = Fraction{};
    hasContentLight = false;
    maxCll = maxFall = 0;
    hasDolbyVision = false;
    dvVersionMajor = dvVersionMinor = dvProfile = dvLevel = dvCompatibilityId = 0;
    dvRpu = dvEl = dvBl = false;
}

} // namespace s::video
