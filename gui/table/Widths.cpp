/*
 * Turns measured title and cell widths into laid-out column widths and maps x positions back to
 * columns and borders. Each column wants its user width if one was dragged, or else the larger of
 * its title and its widest cell up to the cap. fit stretches these through Model::fitWidths only
 * while no column has a user width. beginDrag, dragTo and endDrag then write user widths, which
 * the next fit picks up.
 */
#include "gui/table/Widths.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "gui/table/Model.h"

namespace s::gui::table {

void Widths::setColumnCount(int32_t columns) {
    // A negative count gives no columns; -1 in user_ means the column has no user width.
    const auto n = size_t(std::max(columns, 0));
    titles_.assign(n, 0);
    cells_.assign(n, 0);
    user_.assign(n, -1);
    widths_.clear();
    stretched_ = false;
    dragColumn_ = -1;
}

void Widths::setTitle(int32_t column, int32_t width) {
    if (column >= 0 && column < columnCount()) titles_[size_t(column)] = width;
}

bool Widths::addCell(int32_t column, int32_t width) {
    // Returns true only when the column's wanted width changes. With cap 360 and cells already at
    // 360, a cell of 400 is stored but wanted stays 360, so the result is false; a user width also
    // hides any cell growth.
    if (column < 0 || column >= columnCount() || width <= cells_[size_t(column)]) return false;
    const int32_t before = wanted(column);
    cells_[size_t(column)] = width;
    return wanted(column) != before;
}

bool Widths::isFull(int32_t column) const {
    return cells_[size_t(column)] >= cap_;
}

void Widths::clearCells() {
    std::fill(cells_.begin(), cells_.end(), 0);
}

int32_t Widths::wanted(int32_t column) const {
    const auto c = size_t(column);
    if (user_[c] >= 0) return user_[c];
    // Title 80, widest cell 500, cap 360: max(80, min(500, 360)) = 360.
    return std::max(titles_[c], std::min(cells_[c], cap_));
}

bool Widths::fit(int32_t available) {
    std::vector<int32_t> wants(titles_.size());
    bool given = false;
    for (int32_t c = 0; c < columnCount(); ++c) {
        wants[size_t(c)] = wanted(c);
        given = given || isUserWidth(c);
    }
    // Summed in 64 bits so that many wide columns cannot overflow the comparison with `available`.
    const int64_t sum = std::accumulate(wants.begin(), wants.end(), int64_t(0));
    // Once the user has sized a column, the columns stay as wide as they are.
    stretched_ = !given && !wants.empty() && sum < available;
    std::vector<int32_t> fitted = stretched_ ? Model::fitWidths(wants, available) : std::move(wants);
    if (fitted == widths_) return false;
    widths_ = std::move(fitted);
    return true;
}

int32_t Widths::total() const {
    return std::accumulate(widths_.begin(), widths_.end(), 0);
}

int32_t Widths::leftOf(int32_t column) const {
    // Column indices outside the range are clamped: a negative column gives 0 and one past the end
    // gives the total width.
    const auto end = widths_.begin() + std::clamp<ptrdiff_t>(column, 0, ptrdiff_t(widths_.size()));
    return std::accumulate(widths_.begin(), end, 0);
}

int32_t Widths::columnAt(int32_t x) const {
    if (x < 0) return -1;
    int32_t left = 0;
    for (size_t c = 0; c < widths_.size(); ++c) {
        left += widths_[c];
        if (x < left) return int32_t(c);
    }
    return -1;
}

int32_t Widths::borderAt(int32_t x) const {
    // Starting at kGrip + 1 accepts distances up to kGrip, and the strict < keeps the earlier
    // column on a tie: with widths {100, 2} and x = 101, borders 100 and 102 are both 1 away, so
    // column 0 wins.
    int32_t found = -1, nearest = kGrip + 1, right = 0;
    for (size_t c = 0; c < widths_.size(); ++c) {
        right += widths_[c];
        const int32_t distance = std::abs(x - right);
        if (distance < nearest) {
            nearest = distance;
            found = int32_t(c);
        }
    }
    return found;
}

bool Widths::beginDrag(int32_t x) {
    const int32_t column = borderAt(x);
    if (column < 0) return false;
    // Freezing every shown width as a user width makes the next fit see a given width and stop
    // stretching, so only the held border moves.
    if (stretched_)
        for (int32_t c = 0; c < columnCount() && c < int32_t(widths_.size()); ++c)
            user_[size_t(c)] = widths_[size_t(c)];
    dragColumn_ = column;
    dragFrom_ = x;
    dragWidth_ = widths_[size_t(column)];
    return true;
}

bool Widths::dragTo(int32_t x) {
    if (dragColumn_ < 0) return false;
    // Start width plus pointer travel, no narrower than kMinimum: from width 100 at x = 300, x =
    // 250 gives 50 and x = 200 gives 24.
    const int32_t width = std::max(dragWidth_ + x - dragFrom_, kMinimum);
    if (user_[size_t(dragColumn_)] == width) return false;
    user_[size_t(dragColumn_)] = width;
    return true;
}

} // namespace s::gui::table
