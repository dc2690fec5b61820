#pragma once
// Cells of the CSV output.
#include <string>

namespace s::app::text::report {

// Appends `cell` (UTF-8) as one CSV field (RFC 4180): in double quotes, with its quotes
// doubled, when it holds a comma, a quote or a line break. A cell that begins with "=", "+",
// "-", "@" or a tab gets a leading "'" first, so that a spreadsheet shows it instead of running it
// as a formula.
void appendCsvCell(std::string& out, const std::string& cell);

} // namespace s::app::text::report
