#pragma once
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::str::strarray {
class StrArray;
}

namespace s::video {

// What one probe learned about one stream of a media file. Plain values and texts only:
// the record keeps nothing of FFmpeg, so it outlives the closed file. The probe writes
// the fields directly, the information texts read them.
//
// Fields that do not apply to the stream's type keep their reset values (0, false, empty).
class StreamInfo : public s::base::IObject, public virtual s::thread::IPoolable {
    S_POOLED_OBJECT(StreamInfo, u"s_video_StreamInfo")

public:
    // Values of `type`.
    static constexpr int32_t kTypeUnknown = 0;
    static constexpr int32_t kTypeVideo = 1;
    static constexpr int32_t kTypeAudio = 2;
    static constexpr int32_t kTypeData = 3;
    static constexpr int32_t kTypeSubtitle = 4;
    static constexpr int32_t kTypeAttachment = 5;

    // Values of `sampleFormat`; the packed and planar forms of a format share one code.
    static constexpr int32_t kSampleNone = 0;
    static constexpr int32_t kSampleInt8 = 1;
    static constexpr int32_t kSampleInt16 = 2;
    static constexpr int32_t kSampleInt32 = 3;
    static constexpr int32_t kSampleFloat32 = 4;
    static constexpr int32_t kSampleFloat64 = 5;

    // Takes its six texts and two lists from their pools.
    StreamInfo();
    // Only when the pool itself goes away: the texts and lists are deleted, not pooled.
    ~StreamInfo() override;
    StreamInfo(const StreamInfo&) = delete;
    StreamInfo& operator=(const StreamInfo&) = delete;

    // Zero numbers, empty texts (their storage kept), empty metadata lists.
    void reset() override;

    int32_t type = 0;
    bool decoderOpened = false;
    int32_t codecId = 0;
    s::str::strbuffer::StrBuffer* codecName = nullptr;
    s::str::strbuffer::StrBuffer* codecLongName = nullptr;
    s::str::strbuffer::StrBuffer* codecTagString = nullptr;
    uint32_t codecTag = 0;
    s::str::strbuffer::StrBuffer* profile = nullptr;
    int64_t codecTimeBaseNum = 0;
    int64_t codecTimeBaseDen = 0;
    int64_t startTime = 0;
    int64_t duration = 0;
    int64_t realFrameRateNum = 0;
    int64_t realFrameRateDen = 0;
    int64_t avgFrameRateNum = 0;
    int64_t avgFrameRateDen = 0;
    int64_t timeBaseNum = 0;
    int64_t timeBaseDen = 0;
    int64_t bitRate = 0;
    int64_t frameCount = 0;
    s::str::strarray::StrArray* metadataKeys = nullptr;
    s::str::strarray::StrArray* metadataValues = nullptr;
    // Video.
    int32_t width = 0;
    int32_t height = 0;
    bool hasAspectRatio = false;
    int32_t sarNum = 0;
    int32_t sarDen = 0;
    int32_t darNum = 0;
    int32_t darDen = 0;
    bool hasBFrames = false;
    s::str::strbuffer::StrBuffer* pixelFormat = nullptr;
    int32_t level = 0;
    s::str::strbuffer::StrBuffer* timecode = nullptr;
    // Audio.
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleFormat = 0;

    // Further facts, in FFmpeg's own names and numbers; a text left empty or a flag left
    // false means FFmpeg does not know the value.
    // `level` above holds FFmpeg's number also when it means "unknown"; this says it is known.
    bool hasLevel = false;
    // Bits per sample of the decoded picture or sound: the coded sample size when the stream
    // states one, else the depth of the pixel format; 0 when unknown.
    int32_t bitDepth = 0;
    // Video: "4:2:0", "4:2:2", "4:4:4", ... from the pixel format.
    s::str::strbuffer::StrBuffer* chromaSubsampling = nullptr;
    s::str::strbuffer::StrBuffer* colorRange = nullptr;     // "tv", "pc"
    s::str::strbuffer::StrBuffer* colorSpace = nullptr;     // the matrix: "bt709", "bt2020nc", ...
    s::str::strbuffer::StrBuffer* colorPrimaries = nullptr; // "bt709", "bt2020", ...
    s::str::strbuffer::StrBuffer* colorTransfer = nullptr;  // "bt709", "smpte2084", "arib-std-b67", ...
    s::str::strbuffer::StrBuffer* chromaLocation = nullptr; // "left", "topleft", ...
    s::str::strbuffer::StrBuffer* fieldOrder = nullptr;     // "progressive", "tt", "bb", "tb", "bt"
    // Video: reference frames; 0 when unknown.
    int32_t refs = 0;
    // Video: whether the stream is known to carry closed captions (hasCaptionsInfo says the
    // decoder looked).
    bool hasCaptionsInfo = false;
    bool closedCaptions = false;
    // The disposition flags that are set, by FFmpeg's names ("default", "forced", ...).
    s::str::strarray::StrArray* dispositions = nullptr;
    // The stream's tags "language", "title" and "handler_name".
    s::str::strbuffer::StrBuffer* language = nullptr;
    s::str::strbuffer::StrBuffer* title = nullptr;
    s::str::strbuffer::StrBuffer* handler = nullptr;
    // Side data. Rotation of the display matrix in whole degrees.
    bool hasRotation = false;
    int32_t rotation = 0;
    // Stereo 3D: FFmpeg's name of the packing ("side by side", ...), and whether it is inverted.
    s::str::strbuffer::StrBuffer* stereo3d = nullptr;
    bool stereo3dInverted = false;
    // Spherical projection ("equirectangular", ...) with yaw, pitch and roll in degrees.
    s::str::strbuffer::StrBuffer* spherical = nullptr;
    int32_t sphericalYaw = 0;
    int32_t sphericalPitch = 0;
    int32_t sphericalRoll = 0;
    // Mastering display colour volume: chromaticities of red, green, blue and the white point
    // (x then y, each a fraction num/den) and the minimum and maximum luminance (cd/m2).
    struct Fraction {
        int32_t num = 0;
        int32_t den = 0;
    };
    bool hasMasteringPrimaries = false;
    Fraction masteringPrimaries[8]; // red x, red y, green x, green y, blue x, blue y, white x, white y
    bool hasMasteringLuminance = false;
    Fraction minLuminance;
    Fraction maxLuminance;
    // Content light level in cd/m2.
    bool hasContentLight = false;
    int32_t maxCll = 0;
    int32_t maxFall = 0;
    // Dolby Vision configuration record.
    bool hasDolbyVision = false;
    int32_t dvVersionMajor = 0;
    int32_t dvVersionMinor = 0;
    int32_t dvProfile = 0;
    int32_t dvLevel = 0;
    bool dvRpu = false;
    bool dvEl = false;
    bool dvBl = false;
    int32_t dvCompatibilityId = 0;
    // Audio: the channel layout by FFmpeg's name ("stereo", "5.1(side)", ...).
    s::str::strbuffer::StrBuffer* channelLayout = nullptr;
};

} // namespace s::video
