#pragma once
// The widths of a table's columns. Each column needs what its title and its widest cell take
// (cells are measured as rows arrive, so a long table is never measured again), the cells
// capped so that one long value cannot take the whole table; a width the user gave by
// dragging the border after a title stands instead. Laid out for the room there is: columns
// that need less than the room together share the extra in proportion to their needs;
// columns that need more keep their widths, and the table scrolls sideways.
//
// Positions are from the left edge of the first column (the content, not the window).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace s::gui::table {

class Widths {
  public:
    // The narrowest a drag makes a column.
    static constexpr int32_t kMinimum = 24;
    // Pixels either side of a border that take hold of it.
    static constexpr int32_t kGrip = 4;

    // New columns: every width measured or given is forgotten.
    void setColumnCount(int32_t columns);
    int32_t columnCount() const { return int32_t(titles_.size()); }
    // The widest a column's cells make it (a title or a user's drag may make it wider).
    void setCap(int32_t cap) { cap_ = cap; }
    int32_t cap() const { return cap_; }
    void setTitle(int32_t column, int32_t width);
    // A cell that needs `width`: true when its column now needs more.
    bool addCell(int32_t column, int32_t width);
    // Whether a column's cells already reach the cap, so that no cell can widen it (its cells
    // need not be measured).
    bool isFull(int32_t column) const;
    // Forgets the cells measured (the rows went, or the font changed).
    void clearCells();
    // What a column would like: the user's width, or what its title and its cells need.
    int32_t wanted(int32_t column) const;
    // Whether the user gave the column its width (by a drag).
    bool isUserWidth(int32_t column) const { return user_[std::size_t(column)] >= 0; }

    // Lays the columns out within `available` pixels; true when the widths changed.
    bool fit(int32_t available);
    const std::vector<int32_t>& widths() const { return widths_; }
    // The laid-out columns together.
    int32_t total() const;
    // The left edge of a column as laid out.
    int32_t leftOf(int32_t column) const;
    // The column at x, -1 outside them.
    int32_t columnAt(int32_t x) const;
    // The column whose right border is within kGrip of x (the nearest), -1 for none.
    int32_t borderAt(int32_t x) const;

    // A press at x: true when it takes hold of a border. Columns stretched to fill the room
    // keep the widths they show, so that only the border held moves.
    bool beginDrag(int32_t x);
    // The pointer at x while a border is held: the column's new width; true when it changed
    // (lay out again).
    bool dragTo(int32_t x);
    void endDrag() { dragColumn_ = -1; }
    int32_t dragColumn() const { return dragColumn_; }

  private:
    std::vector<int32_t> titles_, cells_, user_, widths_;
    int32_t cap_ = 360;
    // The extra room was shared out at the last fit.
    bool stretched_ = false;
    int32_t dragColumn_ = -1, dragFrom_ = 0, dragWidth_ = 0;
};

} // namespace s::gui::table
