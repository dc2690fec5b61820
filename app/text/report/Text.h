#pragma once
// UTF-8 at the edges of the program: arguments, file names and output.
#include <string>

namespace s::str::strbuffer {
class StrBuffer;
}

namespace s::app::text::report {

// Text for the terminal or a file, in UTF-8 (a unit that stands for a byte of a name that is
// not UTF-8 shows as U+FFFD).
std::string toUtf8(const s::str::strbuffer::StrBuffer* text);
std::string toUtf8(const char16_t* text);
// Text from the command line, read strictly.
std::u16string fromUtf8(const std::string& text);
// A file name from the command line: any bytes, kept so that the file-system calls get them
// back unchanged.
std::u16string fileNameFromUtf8(const std::string& name);

} // namespace s::app::text::report

namespace s::app::text::report {

// UTF-8 text made safe to show on a terminal: control characters other than tab and line feed
// (C0, DEL and the C1 range U+0080-U+009F) and bytes that are not UTF-8 become U+FFFD, so that
// text taken from a file cannot send escape sequences to the terminal.
std::string terminalSafe(const std::string& text);

} // namespace s::app::text::report
