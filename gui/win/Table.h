#pragma once
// The table (see ITable): a header row of column titles over the rows, which scroll under it
// with the toolkit's scroll bars. It is drawn by the list header and list box drawers of the
// skin it follows, or by drawers of its own in the desktop's colours. Each column is as wide
// as its title and widest cell need (table::Widths), or as the user dragged the border after
// its title; wider together than the table, the columns scroll sideways, the header with
// them. Rows are painted only where they show, so a long table costs no more to repaint than
// a short one.
//
// Built by newTable(): the header and the rows are two TableParts; the rows part, as tall as
// every row together and as wide as the columns, lies in a viewport box that the two bars
// scroll. The header paints its titles shifted by the sideways scroll. The keyboard works on
// the rows part once it has the focus (a click on a row gives it).
#include <vector>

#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "gui/ITable.h"
#include "gui/table/Model.h"
#include "gui/table/Widths.h"
#include "gui/win/ContainerBase.h"

namespace s::gui {
class IBox;
}
namespace s::gui::drawer {
class IListBox;
class IListHeader;
class ISkin;
} // namespace s::gui::drawer
namespace s::gui::drawer::listbox::win {
class Basic;
}
namespace s::gui::drawer::listheader::win {
class Thin;
}

namespace s::gui::win {

class ScrollBar;
class TablePart;

class Table : public ContainerBase<ITable> {
    S_POOLED_OBJECT(Table, u"s_gui_win_Table")
  public:
    // Pixels beside a cell's text, both sides together.
    static constexpr int32_t kCellPadding = 12;
    // The widest a column's cells make it, in row heights (so it follows the font).
    static constexpr int32_t kCellCapInRows = 16;

    Table();
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    void reset() override;

    // A table with its header, rows and scroll bar; non-negative percentages become its
    // percentage width and height.
    static Table* newTable(int32_t percentWidth = -1, int32_t percentHeight = -1);

    void setColumns(const std::vector<std::u16string>& titles) override;
    void setTitles(const std::vector<std::u16string>& titles) override;
    void setColumnCompared(int32_t column, bool compared) override;
    int32_t addRow(const table::Row& row) override;
    void addRows(const std::vector<table::Row>& rows) override;
    void setRows(const std::vector<std::pair<int32_t, table::Row>>& rows) override;
    void setRow(int32_t index, const table::Row& row) override;
    void removeAllRows() override;
    int32_t getRowCount() const override { return model_.rowCount(); }
    int32_t getColumnCount() const override { return model_.columnCount(); }
    void sortBy(int32_t column) override;
    int32_t getSortColumn() const override { return model_.sortColumn(); }
    bool isSortDescending() const override { return model_.isDescending(); }
    int32_t getRowAt(int32_t position) const override { return model_.rowAt(position); }
    int32_t getPositionOf(int32_t index) const override { return model_.positionOf(index); }
    bool isDifferent(int32_t index, int32_t column) const override { return model_.isDifferent(index, column); }
    int32_t getSelectedRow() const override { return model_.selected(); }
    void setSelectedRow(int32_t index) override;
    void addSelectionListener(events::IEventListener* listener) override;
    void focusRows() override;
    std::u16string toTabSeparated() const override { return model_.toTabSeparated(); }
    void setPercentWidth(int32_t percent) override { setPercentSize(percent, percentHeight_), fixedWidth_ = -1; }
    void setPercentHeight(int32_t percent) override { setPercentSize(percentWidth_, percent), fixedHeight_ = -1; }
    void setFixedWidth(int32_t px) override { setFixedSize(px, fixedHeight_), percentWidth_ = -1; }
    void setFixedHeight(int32_t px) override { setFixedSize(fixedWidth_, px), percentHeight_ = -1; }

    // The skin's list header and list box drawers and scroll bar; null goes back to the
    // table's own drawers.
    void setSkin(drawer::ISkin* skin);
    drawer::IListHeader* getHeaderDrawer() const;
    drawer::IListBox* getListDrawer() const;

    const table::Model& getModel() const { return model_; }
    TablePart* getHeader() const { return header_; }
    TablePart* getRows() const { return rows_; }
    IBox* getViewport() const { return viewport_; }
    // The vertical bar, and the bar that scrolls the columns sideways.
    ScrollBar* getScrollBar() const { return bar_; }
    ScrollBar* getHorizontalBar() const { return hbar_; }
    // How far the columns are scrolled sideways.
    int32_t getScrollX() const;
    int32_t getRowHeight() const { return rowHeight_; }
    int32_t getHeaderHeight() const { return headerHeight_; }
    // The columns' widths as laid out, from the left.
    const std::vector<int32_t>& getColumnWidths() const { return columns_.widths(); }
    const table::Widths& getWidths() const { return columns_; }
    // The column under x (from the table's left edge, the sideways scroll counted), -1 beyond
    // the last.
    int32_t columnAt(int32_t x) const;
    // Whether x (as for columnAt) is on a border a drag resizes.
    bool isOnBorder(int32_t x) const;
    // How many rows the rows part drew when it last painted.
    int32_t getLastPaintedRows() const { return lastPainted_; }

    void doLayout() override;
    // A pass that ran while the table was deferred measured the viewport before it moved:
    // it runs again once the bounds are applied.
    void endDefer() override;
    // Follows the skin a skinner it listens to makes current.
    void handleEvent(base::IObject* source, int32_t code) override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

    // What the parts hand over (TablePart), on the window's thread.
    void paintHeader(plat::gdi::Hdc dc, int32_t width, int32_t height);
    void paintRows(plat::gdi::Hdc dc, const plat::Rect& due);
    // A press on the header takes hold of a border or sorts; a border held follows the
    // pointer until the release.
    void headerPressed(int32_t x);
    // True while a border is held.
    bool headerDragged(int32_t x);
    void headerReleased();
    // The rows part moved inside the viewport (a scroll): the header follows sideways.
    void rowsMoved(int32_t dx);
    void rowClicked(int32_t y);
    // True for the keys that move the selection.
    bool keyDown(uint32_t key);
    void wheel(int32_t delta);

  protected:
    void afterAttach() override;

  private:
    template <class Job> void onWindowThread(Job job);
    void measureFonts();
    void measureTitles();
    // Measures a row's cells; true when a column now needs more.
    bool measureRow(int32_t index);
    bool measureRow(int32_t index, plat::gdi::Hdc dc);
    void remeasure();
    bool fitColumns();
    int32_t cellCap() const { return kCellCapInRows * rowHeight_; }
    void placeParts();
    void rowsChanged(bool widthsChanged);
    void repaintRowAt(int32_t position);
    void reveal(int32_t index);
    void notify(int32_t code);
    void paintRow(plat::gdi::Hdc dc, int32_t index, int32_t top, int32_t width);

    table::Model model_;
    TablePart* header_ = nullptr;
    TablePart* rows_ = nullptr;
    IBox* viewport_ = nullptr;
    ScrollBar* bar_ = nullptr;
    ScrollBar* hbar_ = nullptr;
    drawer::listheader::win::Thin* ownHeader_ = nullptr;
    drawer::listbox::win::Basic* ownList_ = nullptr;
    drawer::IListHeader* skinHeader_ = nullptr;
    drawer::IListBox* skinList_ = nullptr;
    col::_array::ArrayP* listeners_ = nullptr;
    table::Widths columns_;
    int32_t rowHeight_ = 20, headerHeight_ = 22;
    int32_t lastPainted_ = 0;
    int32_t dragScroll_ = 0; // the sideways scroll when a border was taken hold of
    bool laying_ = false;
    bool laidOutDeferred_ = false;
};

} // namespace s::gui::win
