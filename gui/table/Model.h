#pragma once
// What a table shows, without any window: its columns and rows, the order a click on a
// column header sorts them in, the cells whose value differs from the most common one of
// their column, the selected row, and the table as tab-separated text.
//
// Rows keep the index they were added at (the model index); sorting only changes the order
// they are shown in (their position). The selection is a model index, so it survives
// sorting. Rows arrive one at a time and are placed where the sort puts them, so adding or
// replacing a row costs a search and a move, never a new sort.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/table/Row.h"
#include "platform/text/Text.h"

namespace s::gui::table {

class Model {
  public:
    // Steps the keyboard moves the selection by.
    enum class Move { Up, Down, PageUp, PageDown, Home, End };

    // Texts are sorted in the collation of `locale` (by default the user's, from the
    // environment).
    explicit Model(const std::string& locale = plat::text::userCollationLocale());

    // New columns: every row is dropped, the sort and the selection cleared, and every column
    // takes part in the difference marks.
    void setColumns(const std::vector<std::u16string>& titles);
    // New titles for the columns there are; false (nothing changed) for another count.
    bool setTitles(const std::vector<std::u16string>& titles);
    int32_t columnCount() const { return int32_t(titles_.size()); }
    const std::u16string& title(int32_t column) const { return titles_[size_t(column)]; }
    // A column left out of the difference marks, such as the file name, where every value
    // differs by nature.
    void setCompared(int32_t column, bool compared);
    bool isCompared(int32_t column) const;

    // Adds a row where the sort puts it; its model index.
    int32_t add(const Row& row);
    // Replaces the row at a model index and moves it where the sort puts it; false for an
    // index that does not exist.
    bool set(int32_t index, const Row& row);
    void clear();
    int32_t rowCount() const { return int32_t(rows_.size()); }
    const Row& row(int32_t index) const { return rows_[size_t(index)]; }
    // The cell a row shows in a column: null where the row has none, or where its error
    // covers the column.
    const Cell* shownCell(int32_t index, int32_t column) const;
    // The column a failed row's error starts at (within the columns), -1 for a row that did
    // not fail.
    int32_t errorColumn(int32_t index) const;
    // The text a row shows in a column: the cell's, or the error in the column it starts at.
    std::u16string_view shownText(int32_t index, int32_t column) const;

    // A click on a column header: sorts by that column, ascending; the same column again
    // reverses the order. Numbers sort as numbers and come before texts, texts in the
    // collation; empty cells stay last either way, and equal cells keep the order the rows
    // were added in (the sort is stable).
    void sortBy(int32_t column);
    // Sorts by a column in the given direction; -1 shows the rows in the order they were added.
    void setSort(int32_t column, bool descending);
    int32_t sortColumn() const { return sortColumn_; }
    bool isDescending() const { return descending_; }
    // The model index shown at a position, and the position of a model index (-1 for none).
    int32_t rowAt(int32_t position) const;
    int32_t positionOf(int32_t index) const;

    // A cell differs when its column takes part in the marks, at least two rows that did
    // not fail vote in it, and its text is not the column's most common one. Ties go to the
    // value of the earliest row (the lowest model index). A column where every vote is empty
    // has the empty text as its common value, so nothing in it is marked; failed rows neither
    // vote nor are marked.
    bool isDifferent(int32_t index, int32_t column) const;
    // The most common text of a column, or null while the column has no vote.
    const std::u16string* commonValue(int32_t column) const;

    // The selected model index, -1 for none.
    int32_t selected() const { return selected_; }
    // True when the selection changed (an index out of range clears it).
    bool select(int32_t index);
    // Moves the selection as a key does, `page` rows for a page step; true when it changed.
    // Without a selection every step but End selects the first row shown.
    bool move(Move step, int32_t page);

    // The header and the rows in the order shown, one line each ending in "\n", cells
    // separated by tabs; tabs and line breaks inside a cell become spaces. A failed row
    // has its error in the column the error starts at.
    std::u16string toTabSeparated() const;

    // Widths for columns that would like `natural` pixels each, within `available`: extra
    // room is shared in proportion to the natural widths; when there is too little, the
    // narrow columns keep their width and the wide ones share the rest equally.
    static std::vector<int32_t> fitWidths(const std::vector<int32_t>& natural, int32_t available);

  private:
    // The rows that voted a text in one column, by text.
    struct Tally {
        std::unordered_map<std::u16string, std::set<int32_t>> voters;
        const std::u16string* common = nullptr;
        int32_t votes = 0;
    };

    bool before(int32_t a, int32_t b) const;
    int32_t compareCells(const Cell* a, const Cell* b) const;
    void place(int32_t index);
    // Whether the row sorts between the rows shown before and after it.
    bool inPlace(int32_t index) const;
    void unplace(int32_t index);
    void renumber(size_t from);
    void vote(int32_t index, int32_t sign);
    void elect(Tally& tally);

    plat::text::Collation collation_;
    std::vector<std::u16string> titles_;
    std::vector<bool> compared_;
    std::vector<Row> rows_;
    std::vector<int32_t> order_;     // position -> model index
    std::vector<int32_t> positions_; // model index -> position
    std::vector<Tally> tallies_;
    int32_t sortColumn_ = -1;
    bool descending_ = false;
    int32_t selected_ = -1;
};

} // namespace s::gui::table
