#pragma once
// One row of a table as its owner gives it: a display text per column, with an optional
// number that the column sorts by instead of the text (a size, a duration, a bit rate), and
// for a row that could not be filled (an unreadable file) the error that spans the row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s::gui::table {

struct Cell {
    std::u16string text;
    // Sorted by this when present ("1.5 GiB" after "900 MiB"); otherwise by the text.
    std::optional<double> number;
};

struct Row {
    std::vector<Cell> cells;
    // Not empty: the row failed, and this text is shown across the row from `errorColumn`
    // on (the columns before it, such as the file name, keep their cells).
    std::u16string error;
    int32_t errorColumn = 1;

    bool failed() const { return !error.empty(); }
};

} // namespace s::gui::table
