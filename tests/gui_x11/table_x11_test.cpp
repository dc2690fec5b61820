// The table on a real X server, driven by xdotool as a user would: a click on a row chooses
// it, the arrow and Home/End keys move the choice and scroll it into view, clicks on a
// column's title sort by it and reverse; a border between two titles dragged resizes a
// column, and the sideways bar scrolls the columns and their titles. The test program starts
// its own Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/scrollbar/win/ScrollInfo.h"
#include "gui/win/Box.h"
#include "gui/win/ScrollBar.h"
#include "gui/win/Table.h"
#include "gui/win/TablePart.h"
#include "gui/win/Toolkit.h"
#include "platform/display/X11Display.h"
#include "platform/window/Window.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

using s::gui::table::Cell;
using s::gui::table::Row;
using s::gui::win::Box;
using s::gui::win::Table;
namespace w = plat::window;

namespace {

using kn::test::pumpUntil;

const auto* const server = kn::test::XServerEnvironment::add("800x600x24");

// Runs a client to its end (10 seconds at most) while the window's messages keep flowing.
bool run(const std::vector<std::string>& args) {
    return kn::test::runFor(args, 10000, kn::test::Errors::WithOutput, [] { w::pumpPending(); }).ok();
}

std::string str(int32_t v) {
    return std::to_string(v);
}

// Counts the rows the user chose (not the sorts).
struct Chosen : s::gui::events::IEventListener {
    int calls = 0;
    void handleEvent(s::base::IObject*, int32_t code) override { calls += code == s::gui::ITable::kSelectionChanged; }
};

// A shown top-level box of the toolkit's class, filled by a table; its window's id for the
// X clients, empty when it never became viewable.
std::string showTable(Box* root, Table* table, int32_t width, int32_t height) {
    if (!root->createEx(0, s::gui::win::kWindowClassName, u"Table", plat::WS_POPUP,
                        plat::Rect{60, 60, 60 + width, 60 + height}, nullptr, 0))
        return {};
    root->setBounds(60, 60, width, height);
    root->setLayoutPile();
    root->add(table);
    root->doLayout();
    w::showWindow(root->handle(), plat::SW_SHOWNORMAL);
    auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
    if (!x11) return {};
    const std::string xid = kn::test::hexId(x11->windowOf(w::surfaceOf(root->handle())));
    bool shown = pumpUntil(
        [&] { return kn::test::run({"xwininfo", "-id", xid}).find("IsViewable") != std::string::npos; }, 10000);
    return shown ? xid : std::string();
}

// 25 files: sizes that sort differently as numbers and as texts, one odd codec.
Row file(int32_t i) {
    std::u16string name = u"episode" + std::u16string(1, char16_t(u'A' + i)) + u".mkv";
    double megabytes = double((i * 7) % 25 + 1) * (i % 3 == 0 ? 100 : 1);
    std::u16string size;
    for (char c : std::to_string(int(megabytes)) + " MB")
        size.push_back(char16_t(c));
    return Row{{Cell{name, std::nullopt}, Cell{size, megabytes * 1e6}, Cell{i == 6 ? u"hevc" : u"h264", std::nullopt},
                Cell{u"1920 x 1080", std::nullopt}},
               u"",
               1};
}

} // namespace

TEST(TableOnX11, TheUserChoosesRowsWithMouseAndKeysAndSortsByAColumn) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    Table* table = Table::newTable(100, 100);
    table->setColumns({u"Name", u"Size", u"Video codec", u"Picture size"});
    table->setColumnCompared(0, false);
    for (int32_t i = 0; i < 25; ++i)
        table->addRow(file(i));
    Chosen chosen;
    table->addSelectionListener(&chosen);
    const std::string xid = showTable(root, table, 480, 280);
    ASSERT_FALSE(xid.empty());

    const int32_t header = table->getHeaderHeight(), rowHeight = table->getRowHeight();
    auto clickRow = [&](int32_t position) {
        return run({"xdotool", "mousemove", "--window", xid, "30", str(header + position * rowHeight + rowHeight / 2),
                    "click", "1"});
    };
    auto clickTitle = [&](int32_t column) {
        int32_t x = 10;
        for (int32_t c = 0; c < column; ++c)
            x += table->getColumnWidths()[size_t(c)];
        return run({"xdotool", "mousemove", "--window", xid, str(x), str(header / 2), "click", "1"});
    };
    auto key = [](const char* name) { return run({"xdotool", "key", name}); };

    // A click on the fourth row chooses it and tells the listener.
    ASSERT_TRUE(clickRow(3));
    EXPECT_TRUE(pumpUntil([&] { return table->getSelectedRow() == 3; }));
    EXPECT_EQ(chosen.calls, 1);

    // The keys move the choice; End scrolls the last row into view, Home back to the top.
    ASSERT_TRUE(key("Down"));
    EXPECT_TRUE(pumpUntil([&] { return table->getSelectedRow() == 4; }));
    ASSERT_TRUE(key("End"));
    EXPECT_TRUE(pumpUntil([&] { return table->getSelectedRow() == 24; }));
    auto* info = table->getScrollBar()->getInfo();
    EXPECT_TRUE(info->isShown());
    EXPECT_EQ(info->getPosition(), 25 * rowHeight - table->getViewport()->getHeight());
    ASSERT_TRUE(key("Home"));
    EXPECT_TRUE(pumpUntil([&] { return table->getSelectedRow() == 0 && info->getPosition() == 0; }));
    ASSERT_TRUE(key("Down"));
    EXPECT_TRUE(pumpUntil([&] { return table->getSelectedRow() == 1; }));
    EXPECT_EQ(chosen.calls, 5);

    // Sizes sort as numbers: 2 MB before 10 MB before 100 MB; again, the other way round.
    ASSERT_TRUE(clickTitle(1));
    ASSERT_TRUE(pumpUntil([&] { return table->getSortColumn() == 1; }));
    EXPECT_FALSE(table->isSortDescending());
    auto sizeAt = [&](int32_t position) { return *table->getModel().row(table->getRowAt(position)).cells[1].number; };
    for (int32_t p = 1; p < 25; ++p)
        EXPECT_LE(sizeAt(p - 1), sizeAt(p)) << p;
    EXPECT_EQ(table->getSelectedRow(), 1) << "the chosen file stays chosen";
    ASSERT_TRUE(clickTitle(1));
    ASSERT_TRUE(pumpUntil([&] { return table->isSortDescending(); }));
    for (int32_t p = 1; p < 25; ++p)
        EXPECT_GE(sizeAt(p - 1), sizeAt(p)) << p;
    // The chosen row moved with the sort, and is in view.
    int32_t top = table->getPositionOf(1) * rowHeight;
    EXPECT_GE(top, info->getPosition());
    EXPECT_LE(top + rowHeight, info->getPosition() + table->getViewport()->getHeight());

    // Down now steps in the order shown.
    const int32_t next = table->getRowAt(table->getPositionOf(1) + 1);
    ASSERT_TRUE(key("Down"));
    EXPECT_TRUE(pumpUntil([&] { return table->getSelectedRow() == next; }));
    EXPECT_EQ(chosen.calls, 6);

    pumpUntil([] { return false; }, 200); // the last repaint reaches the server
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    ASSERT_TRUE(kn::test::screenshot(xid, std::string(KN_SCREENSHOT_DIR) + "/table_x11.png"));
    root->release();
    w::pumpPending();
}

// Six columns wider together than the window: the user drags the border after the size's
// title to the right with the mouse, and the column follows; a click on the sideways bar's
// track scrolls the columns, the titles with them.
TEST(TableOnX11, TheUserDragsABorderToWidenAColumnAndScrollsSideways) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    Table* table = Table::newTable(100, 100);
    table->setColumns({u"Name", u"Size", u"Video codec", u"Picture size", u"Container", u"Duration"});
    for (int32_t i = 0; i < 25; ++i) {
        Row r = file(i);
        r.cells.push_back(Cell{u"Matroska / WebM", std::nullopt});
        r.cells.push_back(Cell{u"01:02:03.040", std::nullopt});
        table->addRow(r);
    }
    const std::string xid = showTable(root, table, 480, 280);
    ASSERT_FALSE(xid.empty());
    auto* sideways = table->getHorizontalBar()->getInfo();
    ASSERT_TRUE(sideways->isShown()) << "the columns are wider than the window";

    const int32_t y = table->getHeaderHeight() / 2;
    const int32_t border = table->getWidths().leftOf(2); // after the size's title
    const int32_t before = table->getColumnWidths()[1];
    ASSERT_TRUE(run({"xdotool", "mousemove", "--window", xid, str(border), str(y)}));
    ASSERT_TRUE(run({"xdotool", "mousedown", "1"}));
    ASSERT_TRUE(run({"xdotool", "mousemove", "--window", xid, str(border + 30), str(y)}));
    ASSERT_TRUE(run({"xdotool", "mousemove", "--window", xid, str(border + 60), str(y)}));
    ASSERT_TRUE(run({"xdotool", "mouseup", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return table->getColumnWidths()[1] == before + 60; })) << table->getColumnWidths()[1];
    EXPECT_EQ(table->getSortColumn(), -1) << "a drag is no click on the title";
    EXPECT_EQ(table->getRows()->getWidth(), table->getWidths().total());

    // The track right of the thumb scrolls a page to the right.
    const int32_t thickness = table->getHorizontalBar()->getThickness();
    const int32_t trackX = table->getWidth() - table->getScrollBar()->getThickness() - thickness - 8;
    ASSERT_TRUE(run({"xdotool", "mousemove", "--window", xid, str(trackX), str(table->getHeight() - thickness / 2),
                     "click", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return table->getScrollX() > 0; }));
    // The title under a point of the header is the one of the column under it in the rows.
    const int32_t scrolled = table->getScrollX();
    const int32_t x = table->getViewport()->getWidth() / 2;
    EXPECT_EQ(table->columnAt(x), table->getWidths().columnAt(x + scrolled));
    ASSERT_TRUE(run({"xdotool", "mousemove", "--window", xid, str(x), str(y), "click", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return table->getSortColumn() == table->getWidths().columnAt(x + scrolled); }));

    pumpUntil([] { return false; }, 200); // the last repaint reaches the server
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    ASSERT_TRUE(kn::test::screenshot(xid, std::string(KN_SCREENSHOT_DIR) + "/table_x11_sideways.png"));
    root->release();
    w::pumpPending();
}
