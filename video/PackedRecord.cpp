/*
 * Packs a Kinoptic record, with its streams, chapters, programs and attachments, into a flat byte
 * string and builds a pooled record again from such bytes. One field list per kind of record
 * drives both directions: Writer appends each field's bytes in turn and Reader takes them back in
 * the same turn, so the two stay in step only while both go through the same template. Numbers
 * keep the machine's own size and byte order; texts and lists go as a 32-bit count and then their
 * contents, with UTF-16 units at even offsets. Reader never reads past the end and does not
 * believe a count larger than what is left.
 */
#include "video/PackedRecord.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "video/Kinoptic.h"
#include "video/StreamInfo.h"

namespace s::video {

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;

namespace {

// Every field, once, for packing and unpacking alike: `R` is const where the record is read.
// A field added to the record is added here, in the same place for both directions.
template <class R, class Io> void recordFields(R& r, Io& io) {
    // The order of these calls is the byte layout: moving, adding or removing one changes where
    // every later field lies, so bytes packed before such a change no longer unpack field for
    // field.
    io(r.exists), io(r.fileName), io(r.filePath), io(r.opened), io(r.formatName), io(r.formatLongName);
    io(r.width), io(r.height), io(r.hasVideo), io(r.hasAudio);
    io(r.startTime), io(r.duration), io(r.fileSize), io(r.bitRate);
    io(r.metadataKeys), io(r.metadataValues), io(r.probeScore);
}

template <class S, class Io> void streamFields(S& s, Io& io) {
    io(s.type), io(s.decoderOpened), io(s.codecId), io(s.codecName), io(s.codecLongName), io(s.codecTagString);
    io(s.codecTag), io(s.profile), io(s.codecTimeBaseNum), io(s.codecTimeBaseDen), io(s.startTime), io(s.duration);
    io(s.realFrameRateNum), io(s.realFrameRateDen), io(s.avgFrameRateNum), io(s.avgFrameRateDen);
    io(s.timeBaseNum), io(s.timeBaseDen), io(s.bitRate), io(s.frameCount), io(s.metadataKeys), io(s.metadataValues);
    io(s.width), io(s.height), io(s.hasAspectRatio), io(s.sarNum), io(s.sarDen), io(s.darNum), io(s.darDen);
    io(s.hasBFrames), io(s.pixelFormat), io(s.level), io(s.timecode), io(s.sampleRate), io(s.channels);
    io(s.bitsPerSample), io(s.sampleFormat), io(s.hasLevel), io(s.bitDepth), io(s.chromaSubsampling);
    io(s.colorRange), io(s.colorSpace), io(s.colorPrimaries), io(s.colorTransfer), io(s.chromaLocation);
    io(s.fieldOrder), io(s.refs), io(s.hasCaptionsInfo), io(s.closedCaptions), io(s.dispositions), io(s.language);
    io(s.title), io(s.handler), io(s.hasRotation), io(s.rotation), io(s.stereo3d), io(s.stereo3dInverted);
    io(s.spherical), io(s.sphericalYaw), io(s.sphericalPitch), io(s.sphericalRoll);
    io(s.hasMasteringPrimaries), io(s.masteringPrimaries), io(s.hasMasteringLuminance), io(s.minLuminance);
    io(s.maxLuminance), io(s.hasContentLight), io(s.maxCll), io(s.maxFall), io(s.hasDolbyVision);
    io(s.dvVersionMajor), io(s.dvVersionMinor), io(s.dvProfile), io(s.dvLevel), io(s.dvRpu), io(s.dvEl), io(s.dvBl);
    io(s.dvCompatibilityId), io(s.channelLayout);
}

template <class C, class Io> void chapterFields(C& c, Io& io) {
    io(c.id), io(c.start), io(c.end), io(c.timeBaseNum), io(c.timeBaseDen), io(c.title);
}

template <class P, class Io> void programFields(P& p, Io& io) { io(p.id), io(p.number), io(p.streams); }

template <class A, class Io> void attachmentFields(A& a, Io& io) {
    io(a.streamIndex), io(a.fileName), io(a.mediaType), io(a.size);
}

class Writer {
  public:
    explicit Writer(std::string& out) : out_(out) {}

    template <class T>
        requires std::is_arithmetic_v<T>
    void operator()(const T& value) {
        // The value's raw bytes: a bool takes sizeof(bool) bytes, an int64_t eight, in the
        // machine's byte order.
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void operator()(const StreamInfo::Fraction& f) { (*this)(f.num), (*this)(f.den); }
    template <class T, std::size_t N> void operator()(const T (&items)[N]) {
        for (const T& item : items) (*this)(item);
    }
    // `text` is dereferenced, so every StrBuffer field must be set, as the Kinoptic constructor
    // does for the record's own texts.
    void operator()(const StrBuffer* text) { units(text->data(), text->length()); }
    void operator()(const StrArray* list) {
        (*this)(list->count());
        // Each item goes as its own count and units, which Reader reads back into a fresh pooled
        // buffer per item.
        for (uint32_t i = 0; i < list->count(); ++i) (*this)(static_cast<const StrBuffer*>(list->at(i)));
    }
    void operator()(const std::u16string& text) { units(text.data(), uint32_t(text.size())); }
    void operator()(const std::vector<int32_t>& items) {
        (*this)(uint32_t(items.size()));
        // The ints follow the count directly, with no padding, unlike the units of a text.
        out_.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(int32_t));
    }

  private:
    // The units start at an even offset, so that they are read where they lie.
    void units(const char16_t* data, uint32_t count) {
        (*this)(count);
        // Offsets count from the string's start; pack makes the record's start even, so for
        // example a count ending at offset 13 gets one zero byte and the units start at 14.
        if (out_.size() % 2) out_ += '\0';
        if (count) out_.append(reinterpret_cast<const char*>(data), std::size_t(count) * sizeof(char16_t));
    }

    std::string& out_;
};

// Reads what Writer wrote; past the end every field reads as empty or zero.
class Reader {
  public:
    explicit Reader(std::string_view in) : begin_(in.data()), at_(in.data()), end_(in.data() + in.size()) {}

    template <class T>
        requires std::is_arithmetic_v<T>
    void operator()(T& value) {
        // Cleared first, so a field that the bytes no longer reach reads as zero.
        value = T();
        take(&value, sizeof value);
    }
    void operator()(StreamInfo::Fraction& f) { (*this)(f.num), (*this)(f.den); }
    template <class T, std::size_t N> void operator()(T (&items)[N]) {
        for (T& item : items) (*this)(item);
    }
    void operator()(StrBuffer* text) {
        text->clear();
        const uint32_t count = length();
        // The units are read where they lie; length() has already stepped to the even offset and
        // checked that they fit.
        if (count) text->appendChars(reinterpret_cast<const char16_t*>(at_), int32_t(count));
        at_ += std::size_t(count) * sizeof(char16_t);
    }
    void operator()(StrArray* list) {
        // Each text is at least its four-byte count, so no more texts than a quarter of what is
        // left are believed.
        const uint32_t count = countOf(sizeof(uint32_t));
        for (uint32_t i = 0; i < count; ++i) {
            StrBuffer* text = s::thread::take<StrBuffer>();
            (*this)(text);
            // Items are appended to what the list already holds; unpack fills a record just taken
            // from its pool.
            list->add(text);
        }
    }
    void operator()(std::u16string& text) {
        const uint32_t count = length();
        text.assign(reinterpret_cast<const char16_t*>(at_), count);
        at_ += std::size_t(count) * sizeof(char16_t);
    }
    void operator()(std::vector<int32_t>& items) {
        // A count that cannot fit gives an empty vector, and take() of zero bytes reads nothing.
        items.resize(countOf(sizeof(int32_t)));
        take(items.data(), items.size() * sizeof(int32_t));
    }
    // A count of things of at least `each` bytes, no more than what is left can hold.
    uint32_t countOf(std::size_t each) {
        uint32_t count = 0;
        (*this)(count);
        const std::size_t left = std::size_t(end_ - at_);
        // For example a count of 1000 with 40 bytes left and `each` of 4: 1000 exceeds 10, so 0 is
        // returned.
        return count <= left / each ? count : 0;
    }

  private:
    // The length of a text, its units next.
    uint32_t length() {
        uint32_t count = 0;
        (*this)(count);
        // Mirrors Writer's padding byte: odd offsets are measured from the bytes given to the
        // Reader.
        if ((at_ - begin_) % 2 && at_ < end_) ++at_;
        const std::size_t left = std::size_t(end_ - at_);
        // A length beyond the remaining units makes the text read as empty.
        return count <= left / sizeof(char16_t) ? count : 0;
    }
    void take(void* into, std::size_t bytes) {
        // A short read leaves the target as it was and does not move on, so every later field also
        // reads as zero.
        if (bytes == 0 || std::size_t(end_ - at_) < bytes) return;
        std::memcpy(into, at_, bytes);
        at_ += bytes;
    }

    const char* begin_;
    const char* at_;
    const char* end_;
};

} // namespace

// Records can follow one another in one string; the returned offset is where this one begins, and
// unpack must be given the bytes from that offset so its even and odd offsets match the writer's.
std::size_t PackedRecord::pack(const Kinoptic& record, std::string& bytes) {
    // The record starts at an even offset, so its texts' units lie at even addresses.
    if (bytes.size() % 2) bytes += '\0';
    const std::size_t start = bytes.size();
    Writer out(bytes);
    recordFields(record, out);
    out(uint32_t(record.streamCount()));
    // streamAt() returns null only out of range, so each index below the count gives a record.
    for (int32_t i = 0; i < record.streamCount(); ++i) streamFields(*record.streamAt(i), out);
    out(uint32_t(record.chapters.size()));
    for (const Kinoptic::Chapter& c : record.chapters) chapterFields(c, out);
    out(uint32_t(record.programs.size()));
    for (const Kinoptic::Program& p : record.programs) programFields(p, out);
    out(uint32_t(record.attachments.size()));
    for (const Kinoptic::Attachment& a : record.attachments) attachmentFields(a, out);
    return start;
}

Kinoptic* PackedRecord::unpack(std::string_view bytes) {
    Kinoptic* record = s::thread::take<Kinoptic>();
    // Empty bytes give a freshly reset record; null is returned only when the pool gives no
    // record.
    if (!record || bytes.empty()) return record;
    Reader in(bytes);
    recordFields(*record, in);
    // Each part is at least a byte long: a count beyond what is left is not believed.
    for (uint32_t i = 0, n = in.countOf(1); i < n; ++i) {
        StreamInfo* stream = s::thread::take<StreamInfo>();
        streamFields(*stream, in);
        // The stream record is handed to the record, which gives it back to its pool when it is
        // reset.
        record->addStream(stream);
    }
    record->chapters.resize(in.countOf(1));
    for (Kinoptic::Chapter& c : record->chapters) chapterFields(c, in);
    record->programs.resize(in.countOf(1));
    for (Kinoptic::Program& p : record->programs) programFields(p, in);
    record->attachments.resize(in.countOf(1));
    for (Kinoptic::Attachment& a : record->attachments) attachmentFields(a, in);
    return record;
}

} // namespace s::video
