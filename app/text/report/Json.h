#pragma once
// The media information record as JSON.
#include <string>

namespace s::video {
class Kinoptic;
}

namespace s::app::text::report {

// Appends `text` (UTF-8) as a JSON string: quotes, backslashes and control characters
// escaped, everything else kept as UTF-8.
void appendJsonString(std::string& out, const std::string& text);

// Appends one record as a JSON object. `indent` is the indentation of the object's own
// lines (its members get two more spaces). Times the container does not know are null.
void appendRecordJson(std::string& out, const s::video::Kinoptic& record, int indent);

} // namespace s::app::text::report
