#include "video/Kinoptic.h"

#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "video/StreamInfo.h"
#include "video/functions.h"

namespace s::video {

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;

Kinoptic::Kinoptic() {
    takeFields(fileName, filePath, formatName, formatLongName, metadataKeys, metadataValues);
    // Releasing the stream list's storage hands each stream record back to its pool.
    streams.elementDisposer = &s::thread::poolOf<StreamInfo>();
    reset();
}

Kinoptic::~Kinoptic() {
    // The pools may be going away themselves: delete the stream records instead of
    // handing them back.
    for (uint32_t i = 0; i < streams.count(); ++i) delete static_cast<s::base::IObject*>(streams.get(i));
    streams.clear();
    deleteOutright(metadataKeys, metadataValues);
    reset();
    deleteOutright(fileName, filePath, formatName, formatLongName);
}

void Kinoptic::reset() {
    exists = false;
    clearTexts({fileName, filePath});
    opened = false;
    clearTexts({formatName, formatLongName});
    width = height = 0;
    hasVideo = hasAudio = false;
    startTime = duration = fileSize = bitRate = 0;
    emptyLists({metadataKeys, metadataValues});
    streams.releaseStorage();
    probeScore = 0;
    chapters.clear();
    programs.clear();
    attachments.clear();
}

int32_t Kinoptic::streamCount() const { return static_cast<int32_t>(streams.count()); }

StreamInfo* Kinoptic::streamAt(int32_t index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= streams.count()) return nullptr;
    // The list holds objects by their IObject identity, as their pool does.
    return static_cast<StreamInfo*>(static_cast<s::base::IObject*>(streams.get(static_cast<uint32_t>(index))));
}

void Kinoptic::addStream(StreamInfo* stream) {
    if (stream) streams.add(static_cast<s::base::IObject*>(stream));
}

} // namespace s::video
