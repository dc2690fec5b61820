// The table: its rows sorted by a column (numbers as numbers, texts in a locale's collation,
// reversed, stable), the cells that differ from their column's most common value, the
// keyboard's steps through the rows, the tab-separated copy and the columns' widths; then the
// control itself on the headless screen: clicks, keys, scrolling, painting only what shows,
// and the skin's drawers.
#include "gui/drawer/IListBox.h"
#include "gui/drawer/IListHeader.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/scrollbar/win/ScrollInfo.h"
#include "gui/table/Model.h"
#include "gui/win/ScrollBar.h"
#include "gui/win/Table.h"
#include "gui/win/TablePart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread/Thread.h"
#include "tests/gui/Canvas.h"
#include "tests/gui/Window.h"

using s::gui::table::Cell;
using s::gui::table::Model;
using s::gui::table::Row;
using s::gui::win::Table;
namespace w = plat::window;

namespace {

using Move = Model::Move;

Cell text(const char16_t* t) {
    return Cell{t, std::nullopt};
}
Cell number(const char16_t* t, double n) {
    return Cell{t, n};
}
Row row(std::vector<Cell> cells) {
    return Row{std::move(cells), u"", 1};
}
Row failed(std::vector<Cell> cells, const char16_t* error, int32_t from = 1) {
    return Row{std::move(cells), error, from};
}

// The model indexes in the order shown.
std::vector<int32_t> shown(const Model& m) {
    std::vector<int32_t> out;
    for (int32_t p = 0; p < m.rowCount(); ++p)
        out.push_back(m.rowAt(p));
    return out;
}

// A one-column model of these cells.
Model oneColumn(const std::vector<Cell>& cells, const std::string& locale = "") {
    Model m(locale);
    m.setColumns({u"Value"});
    for (const Cell& c : cells)
        m.add(row({c}));
    return m;
}

struct Listener : s::gui::events::IEventListener {
    int calls = 0;
    int32_t last = -1;
    void handleEvent(s::base::IObject*, int32_t code) override {
        ++calls;
        last = code;
    }
};

} // namespace

// ---- Sorting ----------------------------------------------------------------------------

TEST(TableSort, ByNumbersTextsAndCollationReversedAndStable) {
    struct Case {
        const char* what;
        const char* locale;
        std::vector<Cell> cells;
        int clicks; // on the one column's header
        std::vector<int32_t> expected;
    } cases[] = {
        {"numbers as numbers, not as their texts", "",
         {number(u"10 MiB", 10e6), number(u"900 KiB", 0.9e6), number(u"1.5 GiB", 1.5e9), number(u"2 MiB", 2e6)},
         1, {1, 3, 0, 2}},
        {"a second click reverses", "",
         {number(u"10 MiB", 10e6), number(u"900 KiB", 0.9e6), number(u"1.5 GiB", 1.5e9), number(u"2 MiB", 2e6)},
         2, {2, 0, 3, 1}},
        {"a third click sorts ascending again", "",
         {number(u"10", 10), number(u"9", 9), number(u"11", 11)}, 3, {1, 0, 2}},
        {"German: the umlaut beside its letter, case after the letters", "de",
         {text(u"Zebra"), text(u"Äpfel"), text(u"apfel"), text(u"Birne")}, 1, {2, 1, 3, 0}},
        {"Swedish: Ä after Z", "sv",
         {text(u"Zebra"), text(u"Äpfel"), text(u"apfel"), text(u"Birne")}, 1, {2, 3, 0, 1}},
        {"accents beside their letters in the root order", "",
         {text(u"côté"), text(u"zèbre"), text(u"cote"), text(u"coté")}, 1, {2, 3, 0, 1}},
        {"equal values keep the order they came in", "",
         {text(u"b"), text(u"a"), text(u"b"), text(u"a"), text(u"b")}, 1, {1, 3, 0, 2, 4}},
        {"and keep it when reversed", "",
         {text(u"b"), text(u"a"), text(u"b"), text(u"a"), text(u"b")}, 2, {0, 2, 4, 1, 3}},
        {"numbers before texts, empty cells last", "",
         {text(u""), text(u"n/a"), number(u"5", 5), text(u""), number(u"3", 3)}, 1, {4, 2, 1, 0, 3}},
        {"empty cells stay last when reversed", "",
         {text(u""), text(u"n/a"), number(u"5", 5), text(u""), number(u"3", 3)}, 2, {1, 2, 4, 0, 3}},
        {"no click: the order rows came in", "", {text(u"b"), text(u"a")}, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        Model m = oneColumn(c.cells, c.locale);
        for (int i = 0; i < c.clicks; ++i)
            m.sortBy(0);
        EXPECT_EQ(shown(m), c.expected) << c.what;
        EXPECT_EQ(m.sortColumn(), c.clicks ? 0 : -1) << c.what;
        EXPECT_EQ(m.isDescending(), c.clicks % 2 == 0 && c.clicks > 0) << c.what;
        for (int32_t p = 0; p < m.rowCount(); ++p)
            EXPECT_EQ(m.positionOf(m.rowAt(p)), p) << c.what;
    }
}

TEST(TableSort, RowsThatArriveOneByOneLandWhereAFullSortPutsThem) {
    // Rows arrive in a scrambled order while the table is sorted by size, descending, and
    // some are replaced afterwards (a file that finished); the order must be the one a
    // sort of the final rows gives.
    Model arriving(""), whole("");
    for (Model* m : {&arriving, &whole})
        m->setColumns({u"Name", u"Size"});
    arriving.sortBy(1);
    arriving.sortBy(1);
    std::vector<Row> rows;
    for (int32_t i = 0; i < 40; ++i) {
        int32_t size = (i * 37) % 11; // repeats, so stability matters
        rows.push_back(row({text(u"f"), number(std::u16string(1, char16_t(u'0' + size)).c_str(), size)}));
    }
    for (const Row& r : rows)
        arriving.add(r);
    for (int32_t i = 0; i < 40; i += 7) {
        rows[size_t(i)] = i % 2 ? failed({text(u"f")}, u"unreadable") : row({text(u"f"), number(u"99", 99)});
        arriving.set(i, rows[size_t(i)]);
    }
    for (const Row& r : rows)
        whole.add(r);
    whole.setSort(1, true);
    EXPECT_EQ(shown(arriving), shown(whole));
    // The failed rows have no size: they end the list.
    EXPECT_EQ(arriving.rowAt(arriving.rowCount() - 1), 35);
    EXPECT_EQ(arriving.rowAt(arriving.rowCount() - 2), 21);
}

TEST(TableSort, TheSelectionFollowsItsRow) {
    Model m = oneColumn({text(u"c"), text(u"a"), text(u"b")});
    ASSERT_TRUE(m.select(0));
    EXPECT_EQ(m.positionOf(m.selected()), 0);
    m.sortBy(0);
    EXPECT_EQ(m.selected(), 0);
    EXPECT_EQ(m.positionOf(m.selected()), 2);
    m.add(row({text(u"0")}));
    EXPECT_EQ(m.selected(), 0);
    EXPECT_EQ(m.positionOf(m.selected()), 3);
}

// ---- Differences ------------------------------------------------------------------------

TEST(TableDifferences, TheOddValuesOutAgainstTheMostCommon) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<int32_t> marked;
        const char16_t* common; // null: no vote
    } cases[] = {
        {"the majority", {row({text(u"h264")}), row({text(u"hevc")}), row({text(u"h264")})}, {1}, u"h264"},
        {"a tie goes to the earliest row's value", {row({text(u"b")}), row({text(u"a")}), row({text(u"a")}),
                                                     row({text(u"b")})}, {1, 2}, u"b"},
        {"two rows that differ: the first stands", {row({text(u"aac")}), row({text(u"mp3")})}, {1}, u"aac"},
        {"a column of empty cells is not marked", {row({text(u"")}), row({}), row({text(u"")})}, {}, u""},
        {"a value where most have none stands out", {row({text(u"")}), row({text(u"aac")}), row({})}, {1}, u""},
        {"failed rows neither vote nor are marked",
         {failed({text(u"x")}, u"broken", 0), failed({text(u"x")}, u"broken", 0), row({text(u"y")}),
          row({text(u"y")}), row({text(u"z")})},
         {4}, u"y"},
        {"only failed rows: nothing to compare", {failed({}, u"broken", 0), failed({}, u"gone", 0)}, {}, nullptr},
        {"one readable row is compared with nothing", {row({text(u"a")}), failed({}, u"broken", 0)}, {}, u"a"},
        {"all equal", {row({text(u"25 fps")}), row({text(u"25 fps")})}, {}, u"25 fps"},
    };
    for (const Case& c : cases) {
        Model m("");
        m.setColumns({u"Codec"});
        for (const Row& r : c.rows)
            m.add(r);
        std::vector<int32_t> marked;
        for (int32_t i = 0; i < m.rowCount(); ++i)
            if (m.isDifferent(i, 0)) marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << c.what;
        const std::u16string* common = m.commonValue(0);
        EXPECT_EQ(common != nullptr, c.common != nullptr) << c.what;
        if (common && c.common) {
            EXPECT_EQ(*common, c.common) << c.what;
        }
    }
}

TEST(TableDifferences, FollowReplacedRowsAndSkipColumnsLeftOut) {
    Model m("");
    m.setColumns({u"Name", u"Codec"});
    m.add(row({text(u"a.mkv"), text(u"h264")}));
    m.add(row({text(u"b.mkv"), text(u"hevc")}));
    m.add(row({text(u"c.mkv"), text(u"hevc")}));
    EXPECT_TRUE(m.isDifferent(0, 1));
    EXPECT_FALSE(m.isDifferent(1, 1));
    // Every name differs; a name column is left out.
    EXPECT_TRUE(m.isDifferent(1, 0));
    m.setCompared(0, false);
    EXPECT_FALSE(m.isDifferent(1, 0));
    EXPECT_EQ(m.commonValue(0), nullptr);
    // b turns out to be h264 after all: now c is the odd one.
    m.set(1, row({text(u"b.mkv"), text(u"h264")}));
    EXPECT_FALSE(m.isDifferent(0, 1));
    EXPECT_TRUE(m.isDifferent(2, 1));
    // And when b fails, the tie of one each goes to the first row's value.
    m.set(1, failed({text(u"b.mkv")}, u"unreadable"));
    EXPECT_FALSE(m.isDifferent(0, 1));
    EXPECT_TRUE(m.isDifferent(2, 1));
    EXPECT_FALSE(m.isDifferent(1, 1));
}

// ---- Keyboard ---------------------------------------------------------------------------

TEST(TableKeys, StepThroughTheRowsInTheOrderShown) {
    // Five rows shown sorted: model indexes 4, 2, 0, 3, 1 from the top.
    auto sorted = [] {
        Model m = oneColumn({text(u"c"), text(u"e"), text(u"b"), text(u"d"), text(u"a")});
        m.sortBy(0);
        return m;
    };
    struct Case {
        const char* what;
        int32_t start; // model index selected first, -1 none
        std::vector<Move> keys;
        int32_t page;
        int32_t expected;
    } cases[] = {
        {"down from nothing: the first row shown", -1, {Move::Down}, 3, 4},
        {"up from nothing: the first row shown too", -1, {Move::Up}, 3, 4},
        {"end from nothing: the last row shown", -1, {Move::End}, 3, 1},
        {"down twice", 4, {Move::Down, Move::Down}, 3, 0},
        {"up at the top stays", 4, {Move::Up}, 3, 4},
        {"down at the bottom stays", 1, {Move::Down}, 3, 1},
        {"home and end", 0, {Move::End, Move::Home}, 3, 4},
        {"a page down", 4, {Move::PageDown}, 3, 3},
        {"a page down past the end stops at the last", 0, {Move::PageDown}, 3, 1},
        {"a page up past the top stops at the first", 3, {Move::PageUp}, 10, 4},
        {"a page of zero rows still moves", 4, {Move::PageDown}, 0, 2},
    };
    for (const Case& c : cases) {
        Model m = sorted();
        m.select(c.start);
        for (Move k : c.keys)
            m.move(k, c.page);
        EXPECT_EQ(m.selected(), c.expected) << c.what;
    }
    Model empty = oneColumn({});
    EXPECT_FALSE(empty.move(Move::Down, 1));
    EXPECT_EQ(empty.selected(), -1);
    Model m = sorted();
    EXPECT_TRUE(m.move(Move::Home, 1));
    EXPECT_FALSE(m.move(Move::Home, 1)) << "no change, nothing to tell";
}

// ---- Text -------------------------------------------------------------------------------

TEST(TableText, TabSeparatedInTheOrderShown) {
    Model m("");
    m.setColumns({u"Name", u"Size", u"Codec"});
    m.add(row({text(u"b.mkv"), number(u"2 MB", 2e6), text(u"h264")}));
    m.add(row({text(u"a\tb.mp4"), number(u"1 MB", 1e6), text(u"line\none\r\n")}));
    m.add(failed({text(u"c.avi")}, u"Invalid data\tfound"));
    m.add(row({text(u"d.ts")}));
    m.sortBy(1);
    EXPECT_EQ(m.toTabSeparated(), u"Name\tSize\tCodec\n"
                                  u"a b.mp4\t1 MB\tline one  \n"
                                  u"b.mkv\t2 MB\th264\n"
                                  u"c.avi\tInvalid data found\t\n"
                                  u"d.ts\t\t\n");
    Model none("");
    EXPECT_EQ(none.toTabSeparated(), u"\n");
}

TEST(TableWidths, FitTheRoomThereIs) {
    struct Case {
        std::vector<int32_t> natural;
        int32_t available;
        std::vector<int32_t> expected;
    } cases[] = {
        {{100, 50, 50}, 200, {100, 50, 50}},
        {{100, 50, 50}, 300, {150, 75, 75}},   // extra room in proportion
        {{100, 50, 50}, 301, {150, 75, 76}},   // what rounding leaves goes last
        {{300, 40, 60}, 200, {100, 40, 60}},   // the wide column gives way
        {{300, 200, 40}, 200, {80, 80, 40}},   // the wide ones share what is left
        {{50, 50}, 0, {0, 0}},
        {{}, 100, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> got = Model::fitWidths(c.natural, c.available);
        EXPECT_EQ(got, c.expected) << c.available;
        int32_t sum = 0;
        for (int32_t v : got)
            sum += v;
        if (!c.natural.empty()) {
            EXPECT_EQ(sum, c.available);
        }
    }
}

// What each column needs (its title, its cells up to the cap), how the widths fill the room
// there is, and what a drag on the border after a title does.
TEST(TableWidths, FollowTheContentUpToTheCapAndTheUsersDrag) {
    using s::gui::table::Widths;
    constexpr int32_t kCap = 200, kGrip = Widths::kGrip;
    struct Case {
        const char* what;
        std::vector<int32_t> titles;
        std::vector<std::vector<int32_t>> rows; // each row's cells, by column
        int32_t available;
        std::optional<std::pair<int32_t, int32_t>> drag; // pressed at, released at
        std::vector<int32_t> expected;
    } cases[] = {
        {"a cell wider than its title widens the column", {50, 60}, {{80, 20}, {70, 30}}, 100, {}, {80, 60}},
        {"a title wider than every cell keeps its width", {90, 60}, {{80, 20}}, 100, {}, {90, 60}},
        {"one long value widens its column up to the cap", {50, 60}, {{900, 20}, {30, 20}}, 100, {}, {kCap, 60}},
        {"a title wider than the cap stays whole", {250, 60}, {{900, 20}}, 100, {}, {250, 60}},
        {"narrower than the room: the extra is shared", {50, 50}, {{100, 20}}, 300, {}, {200, 100}},
        {"a border dragged right widens its column", {50, 60}, {{80, 20}}, 100, std::pair{80, 120}, {120, 60}},
        {"dragged left it narrows, to the minimum at most", {50, 60}, {{80, 20}}, 100, std::pair{80, 0},
         {Widths::kMinimum, 60}},
        {"held a few pixels beside the border", {50, 60}, {{80, 20}}, 100, std::pair{80 + kGrip, 100 + kGrip},
         {100, 60}},
        {"the last column's border", {50, 60}, {{80, 20}}, 100, std::pair{140, 150}, {80, 70}},
        {"a press away from a border moves nothing", {50, 60}, {{80, 20}}, 100, std::pair{80 + kGrip + 1, 140},
         {80, 60}},
        {"stretched columns keep the widths they show when one is dragged", {50, 50}, {{100, 20}}, 300,
         std::pair{200, 230}, {230, 100}},
    };
    for (const Case& c : cases) {
        Widths widths;
        widths.setColumnCount(int32_t(c.titles.size()));
        widths.setCap(kCap);
        for (size_t i = 0; i < c.titles.size(); ++i)
            widths.setTitle(int32_t(i), c.titles[i]);
        for (const std::vector<int32_t>& cells : c.rows)
            for (size_t i = 0; i < cells.size(); ++i)
                widths.addCell(int32_t(i), cells[i]);
        widths.fit(c.available);
        if (c.drag) {
            if (widths.beginDrag(c.drag->first)) {
                widths.dragTo(c.drag->second);
                widths.endDrag();
            }
            widths.fit(c.available);
        }
        EXPECT_EQ(widths.widths(), c.expected) << c.what;
        EXPECT_EQ(widths.dragColumn(), -1) << c.what;
    }
    // A column at the cap needs no more measuring; a smaller cell never narrows a column.
    Widths w;
    w.setColumnCount(2);
    w.setCap(kCap);
    EXPECT_TRUE(w.addCell(0, 150));
    EXPECT_FALSE(w.isFull(0));
    EXPECT_TRUE(w.addCell(0, 400));
    EXPECT_TRUE(w.isFull(0));
    EXPECT_FALSE(w.addCell(0, 500)) << "past the cap: no wider";
    EXPECT_FALSE(w.addCell(1, 0));
}

// ---- The control ------------------------------------------------------------------------

namespace {

struct TableWindow {
    s::gui::win::Box* root = nullptr;
    Table* table = nullptr;
    Listener chosen;

    explicit TableWindow(int32_t rows, int32_t width = 420, int32_t height = 200) {
        root = guitest::topBox(0, 0, width, height);
        root->setLayoutPile();
        table = Table::newTable(100, 100);
        root->add(table);
        table->setColumns({u"Name", u"Size", u"Codec"});
        table->setColumnCompared(0, false);
        for (int32_t i = 0; i < rows; ++i) {
            std::u16string name = u"clip" + std::u16string(1, char16_t(u'A' + i % 26)) + u".mkv";
            table->addRow(row({text(name.c_str()), number(i % 2 ? u"2 MB" : u"10 MB", i % 2 ? 2e6 : 10e6),
                               text(i == 3 ? u"hevc" : u"h264")}));
        }
        table->addSelectionListener(&chosen);
        root->doLayout();
        guitest::paintAll(root);
    }
    ~TableWindow() {
        root->release();
        w::pumpPending();
    }
    s::gui::win::TablePart* rows() const { return table->getRows(); }
    // A key pressed while the rows have the focus.
    void key(uint32_t vk) const {
        w::sendMessage(s::gui::win::nativeOf(rows()), plat::WM_KEYDOWN, vk, 0);
    }
    // A click on the row shown at `position` (the rows part scrolled as it is).
    void clickRow(int32_t position) const {
        int32_t y = position * table->getRowHeight() + table->getRowHeight() / 2;
        guitest::mouse(rows(), plat::WM_LBUTTONDOWN, 10, y, plat::MK_LBUTTON);
        guitest::mouse(rows(), plat::WM_LBUTTONUP, 10, y);
    }
    int32_t scrolled() const { return table->getScrollBar()->getInfo()->getPosition(); }
};

} // namespace

TEST(TableControl, ClicksAndKeysChooseRowsAndTellTheListeners) {
    plat::display::useHeadless();
    TableWindow t(30);
    Table* table = t.table;
    ASSERT_GT(table->getRowHeight(), 0);
    EXPECT_EQ(table->getRows()->getHeight(), 30 * table->getRowHeight());
    EXPECT_TRUE(table->getScrollBar()->getInfo()->isShown()) << "30 rows overflow 200 pixels";

    t.clickRow(2);
    EXPECT_EQ(table->getSelectedRow(), 2);
    EXPECT_EQ(t.chosen.calls, 1);
    EXPECT_EQ(t.chosen.last, s::gui::ITable::kSelectionChanged);
    t.clickRow(2);
    EXPECT_EQ(t.chosen.calls, 1) << "the same row again is no change";

    t.key(plat::VK_DOWN);
    EXPECT_EQ(table->getSelectedRow(), 3);
    EXPECT_EQ(t.chosen.calls, 2);
    // End goes to the last row and scrolls it into view.
    t.key(plat::VK_END);
    EXPECT_EQ(table->getSelectedRow(), 29);
    const int32_t page = table->getViewport()->getHeight();
    EXPECT_EQ(t.scrolled(), 30 * table->getRowHeight() - page);
    t.key(plat::VK_HOME);
    EXPECT_EQ(table->getSelectedRow(), 0);
    EXPECT_EQ(t.scrolled(), 0);
    t.key(plat::VK_NEXT);
    EXPECT_EQ(table->getSelectedRow(), page / table->getRowHeight());
    EXPECT_EQ(t.chosen.calls, 5);

    // Sorting by size keeps the chosen row chosen, and in view.
    t.key(plat::VK_END);
    const int32_t last = table->getSelectedRow();
    plat::Rect header = guitest::screenRect(table->getHeader());
    int32_t sizeColumn = table->getColumnWidths()[0] + 5;
    guitest::mouse(table->getHeader(), plat::WM_LBUTTONDOWN, sizeColumn, header.height() / 2, plat::MK_LBUTTON);
    EXPECT_EQ(table->getSortColumn(), 1);
    EXPECT_FALSE(table->isSortDescending());
    EXPECT_EQ(table->getSelectedRow(), last);
    int32_t top = table->getPositionOf(last) * table->getRowHeight();
    EXPECT_GE(top, t.scrolled());
    EXPECT_LE(top + table->getRowHeight(), t.scrolled() + page);
    // 2 MB rows (odd indexes) before the 10 MB ones.
    EXPECT_EQ(table->getRowAt(0), 1);
    EXPECT_EQ(table->getRowAt(15), 0);
    guitest::mouse(table->getHeader(), plat::WM_LBUTTONDOWN, sizeColumn, header.height() / 2, plat::MK_LBUTTON);
    EXPECT_TRUE(table->isSortDescending());
    EXPECT_EQ(table->getRowAt(0), 0);

    // The wheel scrolls by rows, over the table or with the rows focused.
    t.key(plat::VK_HOME);
    ASSERT_EQ(t.scrolled(), 0);
    plat::Rect rows = guitest::screenRect(table->getRows());
    w::sendMessage(s::gui::win::nativeOf(table), plat::WM_MOUSEWHEEL, plat::makeWParam(0, uint16_t(-120)),
                   plat::makeLParam(rows.left + 5, rows.top + 5));
    const int32_t step = t.scrolled();
    EXPECT_GT(step, 0);
    EXPECT_EQ(step % table->getRowHeight(), 0);
    w::sendMessage(s::gui::win::nativeOf(t.rows()), plat::WM_MOUSEWHEEL, plat::makeWParam(0, 120), 0);
    EXPECT_EQ(t.scrolled(), 0);

    // The window grows until every row fits: the bar goes and the rows take its room; it
    // shrinks again: the bar comes back and its page is what the rows show.
    t.root->setBounds(0, 0, 420, 40 + 31 * table->getRowHeight());
    t.root->doLayout();
    EXPECT_FALSE(table->getScrollBar()->getInfo()->isShown());
    EXPECT_EQ(table->getRows()->getWidth(), table->getWidth());
    t.root->setBounds(0, 0, 420, 200);
    t.root->doLayout();
    EXPECT_TRUE(table->getScrollBar()->getInfo()->isShown());
    EXPECT_EQ(table->getScrollBar()->getInfo()->getPage(), table->getViewport()->getHeight());
    EXPECT_EQ(table->getRows()->getWidth(), table->getWidth() - table->getScrollBar()->getThickness());

    // The program's choice is not told to the listeners.
    const int calls = t.chosen.calls;
    table->setSelectedRow(7);
    EXPECT_EQ(table->getSelectedRow(), 7);
    EXPECT_EQ(t.chosen.calls, calls);
}

TEST(TableControl, PaintsOnlyTheRowsThatShowAndMarksTheOddCell) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    TableWindow t(400);
    Table* table = t.table;
    const int32_t rowHeight = table->getRowHeight();
    const int32_t visible = table->getViewport()->getHeight() / rowHeight + 2;
    EXPECT_GT(table->getLastPaintedRows(), 0);
    EXPECT_LE(table->getLastPaintedRows(), visible) << "400 rows, a few shown";
    // A row added far below repaints only what shows.
    table->addRow(row({text(u"late.mkv"), number(u"1 MB", 1e6), text(u"h264")}));
    guitest::paintAll(t.root);
    EXPECT_LE(table->getLastPaintedRows(), visible);

    // Row 3 is the one "hevc" among "h264": its codec cell has the difference colour.
    plat::Rect rows = guitest::screenRect(table->getRows());
    const std::vector<int32_t>& widths = table->getColumnWidths();
    ASSERT_EQ(widths.size(), 3u);
    const int32_t codecX = rows.left + widths[0] + widths[1] + widths[2] - 3;
    const uint32_t difference = table->getListDrawer()->getDifferenceColor();
    EXPECT_EQ(screen->pixel(codecX, rows.top + 3 * rowHeight + 2), difference);
    EXPECT_NE(screen->pixel(codecX, rows.top + 2 * rowHeight + 2), difference);
    // A result that replaces row 3 with the common codec clears its mark.
    table->setRow(3, row({text(u"clipD.mkv"), number(u"2 MB", 2e6), text(u"h264")}));
    guitest::paintAll(t.root);
    EXPECT_FALSE(table->isDifferent(3, 2));
    EXPECT_NE(screen->pixel(codecX, rows.top + 3 * rowHeight + 2), difference);
    // Every name differs, but the name column is left out.
    EXPECT_NE(screen->pixel(rows.left + widths[0] - 3, rows.top + 2 * rowHeight + 2), difference);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("table"), plat::Rect{0, 0, 420, 200}));
}

TEST(TableControl, RowsArriveFromAnotherThreadWhileShown) {
    plat::display::useHeadless();
    TableWindow t(0);
    Table* table = t.table;
    table->sortBy(1);
    std::thread worker([table] {
        for (int32_t i = 0; i < 60; ++i)
            table->addRow(row({text(u"f.mkv"), number(u"n", double((i * 13) % 17))}));
    });
    // The window's thread runs each addition while the worker waits for it.
    bool all = false;
    for (int32_t tries = 0; tries < 2000 && !all; ++tries) {
        w::pumpPending();
        all = table->getRowCount() == 60;
        if (!all) plat::thread::sleepMs(1);
    }
    worker.join();
    ASSERT_EQ(table->getRowCount(), 60);
    for (int32_t p = 1; p < 60; ++p)
        EXPECT_LE(*table->getModel().row(table->getRowAt(p - 1)).cells[1].number,
                  *table->getModel().row(table->getRowAt(p)).cells[1].number);
    EXPECT_EQ(table->getRows()->getHeight(), 60 * table->getRowHeight());
}

// Rows added or replaced at once land as the same rows added or replaced one by one do: the
// same indices, order, odd cells, column widths and height, with the rows already there kept.
TEST(TableControl, RowsAddedOrReplacedAtOnceAreTheRowsChangedOneByOne) {
    plat::display::useHeadless();
    TableWindow single(5), batch(5);
    single.table->sortBy(1);
    batch.table->sortBy(1);
    std::vector<Row> more;
    for (int32_t i = 0; i < 40; ++i)
        more.push_back(row({text(i == 7 ? u"a long name that widens its column.mkv" : u"f.mkv"),
                            number(u"n", double((i * 13) % 17)), text(i == 9 ? u"vp9" : u"h264")}));
    for (const Row& r : more)
        single.table->addRow(r);
    batch.table->addRows(more);
    batch.table->addRows({});
    // Results that arrive together replace their rows as one at a time do.
    std::vector<std::pair<int32_t, Row>> results;
    for (int32_t i = 2; i < 45; i += 5)
        results.emplace_back(i, i % 2 ? failed({text(u"f.mkv")}, u"unreadable") : row({text(u"g.mkv"), number(u"m", i)}));
    for (const auto& [index, r] : results)
        single.table->setRow(index, r);
    batch.table->setRows(results);
    ASSERT_EQ(batch.table->getRowCount(), 45);
    for (int32_t p = 0; p < 45; ++p) {
        EXPECT_EQ(batch.table->getRowAt(p), single.table->getRowAt(p)) << p;
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(batch.table->isDifferent(p, c), single.table->isDifferent(p, c)) << p << ", " << c;
    }
    EXPECT_EQ(batch.table->toTabSeparated(), single.table->toTabSeparated());
    EXPECT_EQ(batch.table->getColumnWidths(), single.table->getColumnWidths());
    EXPECT_EQ(batch.table->getRows()->getHeight(), 45 * batch.table->getRowHeight());
}

TEST(TableControl, FailedRowsSpanTheirErrorAndTheSkinsDrawersPaint) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    TableWindow t(4);
    Table* table = t.table;
    table->addRow(failed({text(u"broken.mkv")}, u"Invalid data found when processing input"));
    s::gui::drawer::Skinner* skinner = s::gui::drawer::Skinner::newThinWindowSkinner();
    skinner->addListener(table);
    skinner->selectSkin(u"Black");
    s::gui::drawer::ISkin* skin = skinner->getCurrent();
    EXPECT_EQ(table->getListDrawer(), skin->getListBox());
    EXPECT_EQ(table->getHeaderDrawer(), skin->getListHeader());
    EXPECT_EQ(table->getScrollBar()->getDrawer(), skin->getScrollBar());
    guitest::paintAll(t.root);
    // The header in the skin's fill, the error text across the size and codec columns.
    plat::Rect header = guitest::screenRect(table->getHeader());
    EXPECT_EQ(screen->pixel(header.right - 2, header.top + 2), skin->getListHeader()->getFillColor());
    // The failed row has no size or codec cells: all ink right of its name is the error's
    // (read from the window's own pixels: the screen composes itself for every pixel asked).
    w::Hwnd rows = s::gui::win::nativeOf(table->getRows());
    plat::gdi::Hdc dc = w::getDC(rows);
    const int32_t y = 4 * table->getRowHeight();
    const uint32_t back = skin->getListBox()->getBackColor();
    int32_t inked = 0;
    for (int32_t x = table->getColumnWidths()[0]; x < table->getRows()->getWidth(); ++x)
        for (int32_t dy = 0; dy < table->getRowHeight(); ++dy)
            inked += plat::gdi::getPixel(dc, x, y + dy) != back;
    w::releaseDC(rows, dc);
    EXPECT_GT(inked, 50);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("table_skin_black"), plat::Rect{0, 0, 420, 200}));
    skinner->removeListener(table);
    table->setSkin(nullptr);
    EXPECT_NE(table->getListDrawer(), skin->getListBox());
    skinner->release();
}

// ---- Widths and sideways scrolling ------------------------------------------------------

namespace {

// What a text needs in the table's font: its extent and the cell's padding.
int32_t needed(Table* table, const std::u16string& text, bool title) {
    plat::gdi::Hdc dc = plat::gdi::createCompatibleDc(nullptr);
    plat::Size extent{0, 0};
    if (title)
        table->getHeaderDrawer()->measure(dc, (text + u" \u25BC").c_str(), &extent);
    else
        table->getListDrawer()->measure(dc, text.c_str(), &extent);
    plat::gdi::deleteDc(dc);
    return extent.cx + Table::kCellPadding;
}

// Six columns of a files list, one of them with a name far longer than any column may be:
// wider together than the 420 pixels of the window.
struct WideTable : TableWindow {
    static constexpr const char16_t* kLong =
        u"a very long name of an episode that goes on and on and on, far past what one column shows.mkv";
    std::vector<std::u16string> titles{u"Name", u"Size", u"Duration", u"Container", u"Video", u"Picture size"};
    std::vector<std::vector<std::u16string>> cells;

    WideTable() : TableWindow(0) {
        table->setColumns(titles);
        for (int32_t i = 0; i < 30; ++i) {
            cells.push_back({i == 4 ? kLong : u"clip.mkv", i % 2 ? u"1.5 GiB" : u"900 MiB", u"00:42:17.040",
                             u"Matroska / WebM", i == 3 ? u"H.265 / HEVC (High Efficiency Video Coding)" : u"H.264",
                             u"1920x1080"});
            std::vector<Cell> row;
            for (size_t c = 0; c < cells.back().size(); ++c)
                row.push_back(c == 1 ? number(cells.back()[c].c_str(), i % 2 ? 1.5e9 : 0.9e9)
                                     : text(cells.back()[c].c_str()));
            table->addRow(::row(row));
        }
        root->doLayout();
        guitest::paintAll(root);
    }
    s::gui::scrollbar::win::ScrollInfo* sideways() const { return table->getHorizontalBar()->getInfo(); }
    int32_t borderOf(int32_t column) const {
        return table->getWidths().leftOf(column + 1) - table->getScrollX();
    }
    // A drag of the border after `column` by dx, as the mouse does it on the header.
    void dragBorder(int32_t column, int32_t dx) const {
        const int32_t x = borderOf(column), y = table->getHeaderHeight() / 2;
        guitest::mouse(table->getHeader(), plat::WM_LBUTTONDOWN, x, y, plat::MK_LBUTTON);
        guitest::mouse(table->getHeader(), plat::WM_MOUSEMOVE, x + dx / 2, y, plat::MK_LBUTTON);
        guitest::mouse(table->getHeader(), plat::WM_MOUSEMOVE, x + dx, y, plat::MK_LBUTTON);
        guitest::mouse(table->getHeader(), plat::WM_LBUTTONUP, x + dx, y);
    }
};

} // namespace

TEST(TableControl, ColumnsAreAsWideAsTheirContentAndScrollSideways) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    WideTable t;
    Table* table = t.table;
    const std::vector<int32_t>& widths = table->getColumnWidths();
    ASSERT_EQ(widths.size(), t.titles.size());
    const int32_t cap = Table::kCellCapInRows * table->getRowHeight();
    ASSERT_GT(needed(table, WideTable::kLong, false), cap) << "the long name goes past the cap";
    for (size_t c = 0; c < widths.size(); ++c) {
        int32_t cellsNeed = 0;
        for (const auto& row : t.cells)
            cellsNeed = std::max(cellsNeed, needed(table, row[c], false));
        EXPECT_EQ(widths[c], std::max(needed(table, t.titles[c], true), std::min(cellsNeed, cap))) << c;
    }
    EXPECT_EQ(widths[0], cap) << "the long name's column stops at the cap";
    EXPECT_GT(widths[4], widths[3]) << "the long codec name widens its column";

    // Wider than the table: the rows are as wide as the columns and the bar scrolls them.
    const int32_t total = table->getWidths().total();
    const int32_t page = table->getViewport()->getWidth();
    ASSERT_GT(total, page);
    EXPECT_TRUE(t.sideways()->isShown());
    EXPECT_EQ(table->getRows()->getWidth(), total);
    EXPECT_EQ(table->getViewport()->getHeight() + table->getHorizontalBar()->getHeight() + table->getHeaderHeight(),
              table->getHeight());
    // To the end: the last column ends at the viewport's right edge, in the rows and in the
    // header, which scrolled with them.
    table->getHorizontalBar()->scrollBy(100000);
    EXPECT_EQ(table->getScrollX(), total - page);
    EXPECT_EQ(guitest::screenRect(table->getRows()).left, guitest::screenRect(table->getViewport()).left - (total - page));
    EXPECT_EQ(table->columnAt(page - 1), 5);
    EXPECT_EQ(table->columnAt(page - widths[5] - 1), 4);
    guitest::paintAll(t.root);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("table_scrolled_sideways"), plat::Rect{0, 0, 420, 200}));

    // Scrolled so, a click on the last title sorts by it, and rows are chosen as before.
    const int32_t y = table->getHeaderHeight() / 2;
    guitest::mouse(table->getHeader(), plat::WM_LBUTTONDOWN, page - widths[5] / 2, y, plat::MK_LBUTTON);
    guitest::mouse(table->getHeader(), plat::WM_LBUTTONUP, page - widths[5] / 2, y);
    EXPECT_EQ(table->getSortColumn(), 5);
    guitest::mouse(table->getHeader(), plat::WM_LBUTTONDOWN, page - widths[5] - widths[4] / 2, y, plat::MK_LBUTTON);
    guitest::mouse(table->getHeader(), plat::WM_LBUTTONUP, page - widths[5] - widths[4] / 2, y);
    EXPECT_EQ(table->getSortColumn(), 4);
    EXPECT_EQ(table->getRowAt(0), 0) << "H.264 before H.265";
    EXPECT_EQ(table->getRowAt(29), 3);
    t.clickRow(2);
    EXPECT_EQ(table->getSelectedRow(), table->getRowAt(2));
    t.key(plat::VK_END);
    EXPECT_EQ(table->getSelectedRow(), 3);
    EXPECT_EQ(table->getScrollX(), total - page) << "choosing rows leaves the sideways scroll";

    // Wide enough for every column, the table has no sideways bar and fills its width.
    t.root->setBounds(0, 0, total + 100, 200);
    t.root->doLayout();
    EXPECT_FALSE(t.sideways()->isShown());
    EXPECT_EQ(table->getScrollX(), 0);
    EXPECT_EQ(table->getWidths().total(), table->getViewport()->getWidth());
}

TEST(TableControl, DraggingTheBorderAfterATitleResizesItsColumn) {
    plat::display::useHeadless();
    struct Case {
        const char* what;
        int32_t column;
        int32_t dx;
        bool scrolledToEnd;
    } cases[] = {
        {"wider", 1, 40, false},
        {"narrower", 2, -20, false},
        {"never narrower than the minimum", 1, -300, false},
        {"the long name's column past the cap", 0, 60, false},
        {"the last column while scrolled to the end", 5, -30, true},
        {"the one before it, scrolled", 4, 25, true},
    };
    for (const Case& c : cases) {
        WideTable t;
        Table* table = t.table;
        if (c.scrolledToEnd) table->getHorizontalBar()->scrollBy(100000);
        const std::vector<int32_t> before = table->getColumnWidths();
        t.dragBorder(c.column, c.dx);
        std::vector<int32_t> expected = before;
        expected[size_t(c.column)] = std::max(before[size_t(c.column)] + c.dx, s::gui::table::Widths::kMinimum);
        EXPECT_EQ(table->getColumnWidths(), expected) << c.what;
        EXPECT_EQ(table->getSortColumn(), -1) << c.what << ": a press on a border does not sort";
        EXPECT_EQ(table->getWidths().dragColumn(), -1) << c.what << ": let go";
        EXPECT_EQ(table->getRows()->getWidth(), std::max(table->getWidths().total(), table->getViewport()->getWidth()))
            << c.what;
        // Rows that arrive later leave a width the user gave.
        table->addRow(row({text(WideTable::kLong), number(u"1 GiB", 1e9), text(u"00:00:01.000"),
                           text(u"a container with a name as long as this one"), text(WideTable::kLong),
                           text(u"7680x4320")}));
        EXPECT_EQ(table->getColumnWidths()[size_t(c.column)], expected[size_t(c.column)]) << c.what;
    }
}
