#pragma once
#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::str::strarray {
class StrArray;
}

namespace s::video {

class StreamInfo;

// The media information record: what one probe of one file found in the container, and
// one StreamInfo per stream in the file's stream order. The probe takes a record from the
// pool and fills it; the reader gives it back, which resets it and hands the stream records
// back to their own pool.
class Kinoptic : public s::base::IObject, public virtual s::thread::IPoolable {
    S_POOLED_OBJECT(Kinoptic, u"s_video_Kinoptic")

public:
    // FFmpeg's marker for a time it does not know (the most negative 64-bit number).
    static constexpr int64_t kNoValue = std::numeric_limits<int64_t>::min();

    // Takes its four texts and two lists from their pools; the stream list owns its
    // elements through the StreamInfo pool.
    Kinoptic();
    // Only when the pool itself goes away: stream records, texts and lists are deleted.
    ~Kinoptic() override;
    Kinoptic(const Kinoptic&) = delete;
    Kinoptic& operator=(const Kinoptic&) = delete;

    void reset() override;

    // The stream records (index i = stream index i).
    int32_t streamCount() const;
    StreamInfo* streamAt(int32_t index) const;
    // Appends a stream record; the record then owns it.
    void addStream(StreamInfo* stream);

    bool exists = false;
    s::str::strbuffer::StrBuffer* fileName = nullptr;
    s::str::strbuffer::StrBuffer* filePath = nullptr;
    bool opened = false;
    s::str::strbuffer::StrBuffer* formatName = nullptr;
    s::str::strbuffer::StrBuffer* formatLongName = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    int64_t startTime = 0;
    int64_t duration = 0;
    int64_t fileSize = 0;
    int64_t bitRate = 0;
    s::str::strarray::StrArray* metadataKeys = nullptr;
    s::str::strarray::StrArray* metadataValues = nullptr;
    s::col::_array::ArrayP streams;

    // Further facts of the container, as FFmpeg gives them.
    // How sure FFmpeg was of the format (1-100); 0 when the record did not come from a probe
    // that read it, in which case the container's further facts below are not known either.
    int32_t probeScore = 0;
    struct Chapter {
        int64_t id = 0;
        int64_t start = 0; // in units of the time base
        int64_t end = 0;
        int32_t timeBaseNum = 0;
        int32_t timeBaseDen = 0;
        std::u16string title;
    };
    std::vector<Chapter> chapters;
    struct Program {
        int32_t id = 0;               // the program's id in the container
        int32_t number = 0;           // its program number
        std::vector<int32_t> streams; // indices of its streams
    };
    std::vector<Program> programs;
    // Files attached to the container (fonts, cover pictures stored as attachments).
    struct Attachment {
        int32_t streamIndex = 0;
        std::u16string fileName;
        std::u16string mediaType;
        int64_t size = 0;
    };
    std::vector<Attachment> attachments;
};

} // namespace s::video
