/*
 * Holds a table's rows, the order they are shown in, per-column tallies of their texts and a
 * selection. A row keeps its index until clear(); order_ lists indexes by display position and
 * positions_ is its inverse. add(), and a set() that moves a row, insert by binary search over
 * before(), while setSort() sorts every row again. Each compared column's tally maps texts to the
 * rows that carry them, so isDifferent() can flag a cell unlike the column's most common text.
 */
#include "gui/table/Model.h"

#include <algorithm>
#include <numeric>

namespace s::gui::table {

namespace {

// Where a cell sorts: numbers, then texts, then empty cells.
enum Kind { kNumber = 0, kText = 1, kEmpty = 2 };

// A cell with a number sorts as a number whatever its text; a missing cell and an empty text both
// count as empty.
Kind kindOf(const Cell* c) {
    if (!c) return kEmpty;
    if (c->number) return kNumber;
    return c->text.empty() ? kEmpty : kText;
}

// A cell's text on one line of tab-separated text.
void appendFlat(std::u16string& out, std::u16string_view text) {
    // Tabs and line breaks become spaces, so each row stays on one line with exactly one tab
    // between cells.
    for (char16_t c : text)
        out.push_back(c == u'\t' || c == u'\n' || c == u'\r' ? u' ' : c);
}

} // namespace

Model::Model(const std::string& locale) : collation_(locale) {}

// Every column starts compared and the sort returns to arrival order; titles_ is set before
// clear() so the tallies match the new column count.
void Model::setColumns(const std::vector<std::u16string>& titles) {
    titles_ = titles;
    compared_.assign(titles.size(), true);
    sortColumn_ = -1;
    descending_ = false;
    clear();
}

bool Model::setTitles(const std::vector<std::u16string>& titles) {
    if (titles.size() != titles_.size()) return false;
    titles_ = titles;
    return true;
}

void Model::setCompared(int32_t column, bool compared) {
    if (column < 0 || column >= columnCount() || compared_[size_t(column)] == compared) return;
    compared_[size_t(column)] = compared;
    // Columns left out keep no tally: count every row again.
    tallies_.assign(titles_.size(), Tally{});
    for (int32_t i = 0; i < rowCount(); ++i)
        vote(i, 1);
}

bool Model::isCompared(int32_t column) const {
    return column >= 0 && column < columnCount() && compared_[size_t(column)];
}

void Model::clear() {
    rows_.clear();
    order_.clear();
    positions_.clear();
    tallies_.assign(titles_.size(), Tally{});
    selected_ = -1;
}

// A failed row's error column is clamped into the columns: 7 with 5 columns gives 4, and with no
// columns it gives 0; a row that did not fail gives -1.
int32_t Model::errorColumn(int32_t index) const {
    const Row& r = rows_[size_t(index)];
    return r.failed() ? std::clamp(r.errorColumn, 0, std::max(columnCount() - 1, 0)) : -1;
}

const Cell* Model::shownCell(int32_t index, int32_t column) const {
    const Row& r = rows_[size_t(index)];
    if (column < 0 || size_t(column) >= r.cells.size()) return nullptr;
    int32_t error = errorColumn(index);
    // The error column and every column to its right show no cell: with the error at 2, columns 2,
    // 3 and on give null.
    if (error >= 0 && column >= error) return nullptr;
    return &r.cells[size_t(column)];
}

std::u16string_view Model::shownText(int32_t index, int32_t column) const {
    if (column == errorColumn(index)) return rows_[size_t(index)].error;
    const Cell* c = shownCell(index, column);
    return c ? std::u16string_view(c->text) : std::u16string_view();
}

// ---- Order ------------------------------------------------------------------------------

int32_t Model::compareCells(const Cell* a, const Cell* b) const {
    Kind ka = kindOf(a), kb = kindOf(b);
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == kNumber) return *a->number < *b->number ? -1 : *b->number < *a->number ? 1 : 0;
    if (ka == kText) return collation_.compare(a->text, b->text);
    return 0;
}

// The order rows are shown in: a strict order, since equal cells fall back to the model index.
bool Model::before(int32_t a, int32_t b) const {
    if (sortColumn_ >= 0) {
        const Cell* ca = shownCell(a, sortColumn_);
        const Cell* cb = shownCell(b, sortColumn_);
        Kind ka = kindOf(ca), kb = kindOf(cb);
        // Empty cells stay at the end in both directions.
        if ((ka == kEmpty) != (kb == kEmpty)) return kb == kEmpty;
        int32_t r = compareCells(ca, cb);
        // Only the cell comparison is reversed; the index fallback below stays ascending, so equal
        // cells keep arrival order in either direction.
        if (descending_) r = -r;
        if (r != 0) return r < 0;
    }
    return a < b;
}

void Model::renumber(size_t from) {
    positions_.resize(rows_.size());
    for (size_t p = from; p < order_.size(); ++p)
        positions_[size_t(order_[p])] = int32_t(p);
}

void Model::place(int32_t index) {
    // order_ must already be sorted by before(); since before() is strict and indexes are unique,
    // the slot found is the only place index can go.
    auto at = std::lower_bound(order_.begin(), order_.end(), index,
                               [this](int32_t a, int32_t b) { return before(a, b); });
    size_t p = size_t(at - order_.begin());
    order_.insert(at, index);
    renumber(p);
}

void Model::unplace(int32_t index) {
    size_t p = size_t(positions_[size_t(index)]);
    order_.erase(order_.begin() + std::ptrdiff_t(p));
    renumber(p);
}

void Model::sortBy(int32_t column) {
    if (column < 0 || column >= columnCount()) return;
    // Sorting by the same column again flips the direction; a new column starts ascending.
    setSort(column, column == sortColumn_ ? !descending_ : false);
}

void Model::setSort(int32_t column, bool descending) {
    sortColumn_ = column >= 0 && column < columnCount() ? column : -1;
    descending_ = sortColumn_ >= 0 && descending;
    std::sort(order_.begin(), order_.end(), [this](int32_t a, int32_t b) { return before(a, b); });
    renumber(0);
}

int32_t Model::rowAt(int32_t position) const {
    return position >= 0 && position < rowCount() ? order_[size_t(position)] : -1;
}

int32_t Model::positionOf(int32_t index) const {
    return index >= 0 && index < rowCount() ? positions_[size_t(index)] : -1;
}

// ---- Rows -------------------------------------------------------------------------------

int32_t Model::add(const Row& row) {
    auto index = int32_t(rows_.size());
    rows_.push_back(row);
    positions_.push_back(-1);
    place(index);
    vote(index, 1);
    return index;
}

bool Model::set(int32_t index, const Row& row) {
    if (index < 0 || index >= rowCount()) return false;
    // The old texts leave the tallies before the row is overwritten, and the new ones join after.
    vote(index, -1);
    rows_[size_t(index)] = row;
    // A row that still sorts between its neighbours stays where it is (always so in the order
    // the rows came in): filling a long list's rows one by one does not move the others.
    if (!inPlace(index)) {
        unplace(index);
        place(index);
    }
    vote(index, 1);
    return true;
}

bool Model::inPlace(int32_t index) const {
    const auto p = size_t(positions_[size_t(index)]);
    // A row is in place when it sorts after its left neighbour and before its right one; an end of
    // the order counts as satisfied.
    return (p == 0 || before(order_[p - 1], index)) && (p + 1 == order_.size() || before(index, order_[p + 1]));
}

// ---- Differences ------------------------------------------------------------------------

// Counts a row's texts in (sign 1) or out of (sign -1) the tallies of the compared columns.
void Model::vote(int32_t index, int32_t sign) {
    // Failed rows are never counted in or out. Since set() counts out with the old row and in with
    // the new one, a row that turns failed or recovers keeps the tallies balanced.
    if (rows_[size_t(index)].failed()) return;
    for (int32_t c = 0; c < columnCount(); ++c) {
        if (!compared_[size_t(c)]) continue;
        Tally& t = tallies_[size_t(c)];
        const Cell* cell = shownCell(index, c);
        std::u16string text = cell ? cell->text : std::u16string();
        if (sign > 0) {
            t.voters[text].insert(index);
            ++t.votes;
        } else {
            auto it = t.voters.find(text);
            if (it == t.voters.end()) continue;
            it->second.erase(index);
            if (it->second.empty()) t.voters.erase(it);
            --t.votes;
        }
        elect(t);
    }
}

// The most common text; a tie goes to the text of the earliest row.
void Model::elect(Tally& tally) {
    tally.common = nullptr;
    size_t most = 0;
    int32_t earliest = 0;
    for (const auto& [text, voters] : tally.voters) {
        // A text takes over when it has more voters, or as many and a first voter no later than
        // the current pick's; the first text always qualifies.
        if (voters.size() < most || (voters.size() == most && *voters.begin() > earliest)) continue;
        most = voters.size();
        earliest = *voters.begin();
        tally.common = &text;
    }
}

const std::u16string* Model::commonValue(int32_t column) const {
    if (!isCompared(column)) return nullptr;
    return tallies_[size_t(column)].common;
}

bool Model::isDifferent(int32_t index, int32_t column) const {
    if (!isCompared(column) || index < 0 || index >= rowCount() || rows_[size_t(index)].failed()) return false;
    const Tally& t = tallies_[size_t(column)];
    // A difference needs at least two counted rows: with texts x, x and y the common text is x,
    // and only the y cell differs.
    if (t.votes < 2 || !t.common) return false;
    const Cell* cell = shownCell(index, column);
    return (cell ? std::u16string_view(cell->text) : std::u16string_view()) != *t.common;
}

// ---- Selection --------------------------------------------------------------------------

bool Model::select(int32_t index) {
    if (index < 0 || index >= rowCount()) index = -1;
    if (index == selected_) return false;
    selected_ = index;
    return true;
}

bool Model::move(Move step, int32_t page) {
    if (rows_.empty()) return false;
    const int32_t last = rowCount() - 1;
    // Moves work on display positions; with no selection, End picks the last position and every
    // other move picks the first.
    int32_t from = positionOf(selected_);
    int32_t to = 0;
    // A page below 1 counts as 1; targets beyond either end are clamped, so PageUp from position 2
    // with page 10 lands on 0.
    page = std::max(page, 1);
    if (from < 0)
        to = step == Move::End ? last : 0;
    else
        switch (step) {
        case Move::Up:
            to = from - 1;
            break;
        case Move::Down:
            to = from + 1;
            break;
        case Move::PageUp:
            to = from - page;
            break;
        case Move::PageDown:
            to = from + page;
            break;
        case Move::Home:
            to = 0;
            break;
        case Move::End:
            to = last;
            break;
        }
    return select(rowAt(std::clamp(to, 0, last)));
}

// ---- Text -------------------------------------------------------------------------------

std::u16string Model::toTabSeparated() const {
    // Writes the titles, then every row in display order; shownText() puts a failed row's error in
    // its error column and leaves the cells after it empty.
    std::u16string out;
    for (int32_t c = 0; c < columnCount(); ++c) {
        if (c > 0) out.push_back(u'\t');
        appendFlat(out, titles_[size_t(c)]);
    }
    out.push_back(u'\n');
    for (int32_t index : order_) {
        for (int32_t c = 0; c < columnCount(); ++c) {
            if (c > 0) out.push_back(u'\t');
            appendFlat(out, shownText(index, c));
        }
        out.push_back(u'\n');
    }
    return out;
}

std::vector<int32_t> Model::fitWidths(const std::vector<int32_t>& natural, int32_t available) {
    std::vector<int32_t> widths(natural.size(), 0);
    if (natural.empty()) return widths;
    available = std::max(available, 0);
    int64_t total = std::accumulate(natural.begin(), natural.end(), int64_t(0));
    // The sum is taken in 64 bits so that many wide columns cannot overflow it.
    if (total <= available) {
        // Extra room in proportion; what rounding leaves goes to the last column.
        int64_t extra = available - total, given = 0;
        for (size_t i = 0; i < natural.size(); ++i) {
            // Natural widths 100, 50 and 50 in 260 get 30, 15 and 15 more; if every natural width
            // is 0, 3 columns in 10 get 3, 3 and 3+1.
            int64_t share = total > 0 ? extra * natural[i] / total : extra / int64_t(natural.size());
            widths[i] = natural[i] + int32_t(share);
            given += share;
        }
        widths.back() += int32_t(extra - given);
        return widths;
    }
    // Too little room: from the narrowest column up, each keeps its width while it is within
    // an equal share of what is left; the wider ones get that share.
    std::vector<size_t> byWidth(natural.size());
    std::iota(byWidth.begin(), byWidth.end(), size_t(0));
    std::stable_sort(byWidth.begin(), byWidth.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
    int32_t left = available;
    for (size_t k = 0; k < byWidth.size(); ++k) {
        auto remaining = int32_t(byWidth.size() - k);
        int32_t share = left / remaining;
        size_t i = byWidth[k];
        // Natural widths 40, 100 and 200 in 200: shares of 66 and then 80 give 40 and 80, and the
        // widest takes the 80 left, so the widths sum to exactly available.
        widths[i] = k + 1 == byWidth.size() ? left : std::min(natural[i], share);
        left -= widths[i];
    }
    return widths;
}

} // namespace s::gui::table
