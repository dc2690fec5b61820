/*
 * Appends one CSV field, prefixing an apostrophe to formula-like cells and quoting only cells that
 * need it.
 */
#include "app/text/report/Csv.h"

namespace s::app::text::report {

void appendCsvCell(std::string& out, const std::string& cell) {
    std::string text = cell;
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t'))
        text.insert(0, 1, '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // Each quote is doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace s::app::text::report
