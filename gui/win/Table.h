#pragma once
// The table (see ITable): a header row of column titles over the rows, which scroll under it
// with the toolkit's scroll bar. It is drawn by the list header and list box drawers of the
// skin it follows, or by drawers of its own in the desktop's colours. Columns share the
// width in proportion to what their widest text needs; rows are painted only where they
// show, so a long table costs no more to repaint than a short one.
//
// Built by newTable(): the header and the rows are two TableParts; the rows part, as tall as
// every row together, lies in a viewport box that the vertical bar scrolls. The keyboard
// works on the rows part once it has the focus (a click on a row gives it).
#include <vector>

#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "gui/ITable.h"
#include "gui/table/Model.h"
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

    Table();
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    void reset() override;

    // A table with its header, rows and scroll bar; non-negative percentages become its
    // percentage width and height.
    static Table* newTable(int32_t percentWidth = -1, int32_t percentHeight = -1);

    void setColumns(const std::vector<std::u16string>& titles) override;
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
    ScrollBar* getScrollBar() const { return bar_; }
    int32_t getRowHeight() const { return rowHeight_; }
    int32_t getHeaderHeight() const { return headerHeight_; }
    // The columns' widths as laid out, from the left.
    const std::vector<int32_t>& getColumnWidths() const { return widths_; }
    // The column under x (from the table's left edge), -1 beyond the last.
    int32_t columnAt(int32_t x) const;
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
    void headerClicked(int32_t x);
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
    void measureRow(int32_t index);
    void measureRow(int32_t index, plat::gdi::Hdc dc);
    void remeasure();
    bool fitColumns();
    void rowsChanged(bool widthsChanged);
    void repaintRowAt(int32_t position);
    void reveal(int32_t index);
    void notifySelection();
    void paintRow(plat::gdi::Hdc dc, int32_t index, int32_t top, int32_t width);

    table::Model model_;
    TablePart* header_ = nullptr;
    TablePart* rows_ = nullptr;
    IBox* viewport_ = nullptr;
    ScrollBar* bar_ = nullptr;
    drawer::listheader::win::Thin* ownHeader_ = nullptr;
    drawer::listbox::win::Basic* ownList_ = nullptr;
    drawer::IListHeader* skinHeader_ = nullptr;
    drawer::IListBox* skinList_ = nullptr;
    col::_array::ArrayP* listeners_ = nullptr;
    std::vector<int32_t> natural_; // what each column's widest text needs
    std::vector<int32_t> widths_;  // as laid out
    int32_t rowHeight_ = 20, headerHeight_ = 22;
    int32_t lastPainted_ = 0;
    bool laying_ = false;
    bool laidOutDeferred_ = false;
};

} // namespace s::gui::win
