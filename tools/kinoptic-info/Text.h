#pragma once
// UTF-8 at the edges of the program: arguments, file names and output.
#include <string>

namespace s::str::strbuffer {
class StrBuffer;
}

namespace kinoptic_info {

std::string toUtf8(const s::str::strbuffer::StrBuffer* text);
std::string toUtf8(const char16_t* text);
std::u16string fromUtf8(const std::string& text);

} // namespace kinoptic_info
