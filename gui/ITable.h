#pragma once
// A table of rows under a header of column titles: a click on a title sorts by that column
// (again: reversed), cells whose value differs from the most common one of their column are
// highlighted, one row can be chosen with the mouse or the keyboard, and the whole table
// copies as tab-separated text. Rows are addressed by the index they were added at, whatever
// order they are shown in.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/IContainer.h"
#include "gui/table/Row.h"

namespace s::gui {

class ITable : public IContainer {
  public:
    // The selection listeners' events: the user chose another row (getSelectedRow()); the
    // rows were sorted again (by a click on a title or by sortBy), so positions changed.
    static constexpr int32_t kSelectionChanged = 0;
    static constexpr int32_t kOrderChanged = 1;

    // The changes below may come from any thread: they run on the window's thread (at once
    // while the table has no window). The reading operations belong to the window's thread.

    // New columns; every row goes.
    virtual void setColumns(const std::vector<std::u16string>& titles) = 0;
    // New titles for the columns there are (as many; other counts are ignored): the rows,
    // the sort and the selection stay.
    virtual void setTitles(const std::vector<std::u16string>& titles) = 0;
    // A column whose cells are never highlighted (a name, where every value differs).
    virtual void setColumnCompared(int32_t column, bool compared) = 0;
    // Adds a row where the current sort puts it; its index.
    virtual int32_t addRow(const table::Row& row) = 0;
    // Adds rows at once, as addRow does one after the other, with one layout and one repaint
    // for them all (a long list costs no more than its rows); their indices follow
    // getRowCount() before the call.
    virtual void addRows(const std::vector<table::Row>& rows) = 0;
    // Replaces the row of that index (a result that arrived).
    virtual void setRow(int32_t index, const table::Row& row) = 0;
    // Replaces several rows (results that arrived together) with one layout and one repaint.
    virtual void setRows(const std::vector<std::pair<int32_t, table::Row>>& rows) = 0;
    virtual void removeAllRows() = 0;
    virtual int32_t getRowCount() const = 0;
    virtual int32_t getColumnCount() const = 0;

    // Sorts as a click on the column's title does.
    virtual void sortBy(int32_t column) = 0;
    // -1 while the rows are shown in the order they were added.
    virtual int32_t getSortColumn() const = 0;
    virtual bool isSortDescending() const = 0;
    // The row index shown at a position from the top, and the position of a row; -1 for none.
    virtual int32_t getRowAt(int32_t position) const = 0;
    virtual int32_t getPositionOf(int32_t index) const = 0;
    virtual bool isDifferent(int32_t index, int32_t column) const = 0;

    // The chosen row's index, -1 for none.
    virtual int32_t getSelectedRow() const = 0;
    // A choice made by the program: the row is scrolled into view, the listeners do not hear
    // of it.
    virtual void setSelectedRow(int32_t index) = 0;
    virtual void addSelectionListener(events::IEventListener* listener) = 0;
    // Gives the rows the keyboard focus (a click on a row gives it too).
    virtual void focusRows() = 0;

    // The header and the rows in the order shown, tab-separated, one line per row.
    virtual std::u16string toTabSeparated() const = 0;

    virtual void setPercentWidth(int32_t percent) = 0;
    virtual void setPercentHeight(int32_t percent) = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
};

} // namespace s::gui
