#pragma once
// A probe's record kept small: every field of a Kinoptic and of its streams in one block of
// bytes, numbers as they are and texts as their UTF-16 units after their length. A record
// holds a pooled object for each of its texts and lists (some thirty per stream, most of them
// empty); a list of many files keeps its records packed and makes one again when it is read.
//
//   std::string bytes;
//   s::video::PackedRecord::pack(*record, bytes);   // record->release() may follow at once
//   s::base::Held<Kinoptic> again(s::video::PackedRecord::unpack(bytes));
#include <cstddef>
#include <string>
#include <string_view>

namespace s::video {

class Kinoptic;

class PackedRecord {
  public:
    // Appends every field of `record` to `out`; where in `out` they start. Many records may
    // follow one another in one block (`out` may start anywhere its allocator puts it).
    static std::size_t pack(const Kinoptic& record, std::string& out);
    // A record from the record pool with every field as packed in `bytes` (the caller releases
    // it); what lies past the end of `bytes` reads as empty.
    static Kinoptic* unpack(std::string_view bytes);
};

} // namespace s::video
