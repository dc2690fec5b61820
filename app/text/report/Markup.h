#pragma once
// Text from a file made safe inside HTML and XML. Every value a report shows came from a file
// someone else made: names, tags and titles may hold markup, quotes, control characters, bytes
// that are not UTF-8 and marks that turn the writing direction.
#include <string>

namespace s::app::text::report {

// Appends UTF-8 `text` as HTML character data, also fit for an attribute in double or single
// quotes: & < > " ' as references; bytes that are not UTF-8, control characters other than tab
// and line feed, and the characters that embed, override or isolate a writing direction
// (U+202A-U+202E, U+2066-U+2069) as U+FFFD, so that no value turns the text that follows it.
void appendHtmlText(std::string& out, const std::string& text);

// Appends UTF-8 `text` as XML character data, also fit for an attribute in double quotes:
// & < > " as references, a carriage return as &#13; (a parser would make it a line feed), and
// what XML 1.0 cannot hold (bytes that are not UTF-8, control characters other than tab, line
// feed and carriage return, U+FFFE and U+FFFF) as U+FFFD.
void appendXmlText(std::string& out, const std::string& text);

// Appends one code point (at most U+10FFFF, no surrogate) in UTF-8.
void appendUtf8(std::string& out, char32_t point);

} // namespace s::app::text::report
