/*
 * Drives a table made of a header part, a rows part inside a column box viewport, and a vertical
 * and a horizontal scroll bar. The model holds the rows, their order, the selection and the sort;
 * columns_ holds the measured and fitted column widths. Public changes to rows and columns run
 * through onWindowThread: they update the model, measure the cells they touch and end in
 * rowsChanged, which lays out and invalidates. doLayout derives the content sizes and then places
 * the parts until the bars' visibility settles. The parts call back with presses, drags, clicks,
 * keys, the wheel and painting; changes of selection and order reach listeners through notify.
 */
#include "gui/win/Table.h"

#include <algorithm>

#include "gui/IBox.h"
#include "gui/IFontSetting.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/listbox/win/Basic.h"
#include "gui/drawer/listheader/win/Thin.h"
#include "gui/scrollbar/win/ScrollInfo.h"
#include "gui/win/Box.h"
#include "gui/win/ScrollBar.h"
#include "gui/win/TablePart.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;
using table::Model;

namespace {

// The marks after the title of the column the rows are sorted by.
constexpr const char16_t* kAscendingMark = u" \u25B2";
constexpr const char16_t* kDescendingMark = u" \u25BC";

// A memory context to measure text in, for one batch of measurements.
struct MeasuringDc {
    // The context is compatible with the screen; a null result is skipped by the destructor.
    gdi::Hdc dc = gdi::createCompatibleDc(nullptr);
    ~MeasuringDc() {
        if (dc) gdi::deleteDc(dc);
    }
    MeasuringDc() = default;
    // Copying is deleted so the context is deleted exactly once.
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
};

} // namespace

Table::Table()
    : ownHeader_(thread::take<drawer::listheader::win::Thin>()),
      ownList_(thread::take<drawer::listbox::win::Basic>()), listeners_(thread::take<col::_array::ArrayP>()) {
    reset();
}

Table::~Table() {
    reset();
    delete ownHeader_;
    delete ownList_;
    delete listeners_;
}

void Table::reset() {
    resetContainer();
    model_.setColumns({});
    header_ = rows_ = nullptr;
    viewport_ = nullptr;
    bar_ = hbar_ = nullptr;
    skinHeader_ = nullptr;
    skinList_ = nullptr;
    listeners_->clear();
    // The widths follow the model, which was just emptied.
    columns_.setColumnCount(0);
    lastPainted_ = dragScroll_ = 0;
    // Cleared so that a reused table does not take itself to be mid-layout or mid-drag.
    laying_ = laidOutDeferred_ = false;
    // The table's own look: the desktop's colours, as the list box drawer of its own has.
    ownList_->reset();
    ownHeader_->reset();
    // System colours are read at every reset, so a reused table picks up the current desktop
    // colours.
    uint32_t face = gdi::getSysColor(gdi::COLOR_BTNFACE), shadow = gdi::getSysColor(gdi::COLOR_BTNSHADOW),
             text = gdi::getSysColor(gdi::COLOR_BTNTEXT);
    ownHeader_->setFillColor(plat::redOf(face), plat::greenOf(face), plat::blueOf(face));
    ownHeader_->setLineColor(plat::redOf(shadow), plat::greenOf(shadow), plat::blueOf(shadow));
    ownHeader_->getTextStyle(1)->setTextColor(plat::redOf(text), plat::greenOf(text), plat::blueOf(text));
    // With the skin drawers nulled, this measures with the table's own drawers.
    measureFonts();
}

Table* Table::newTable(int32_t percentWidth, int32_t percentHeight) {
    auto* t = thread::take<Table>();
    auto* header = thread::take<TablePart>();
    header->setTable(t, TablePart::Role::Header);
    auto* rows = thread::take<TablePart>();
    rows->setTable(t, TablePart::Role::Rows);
    rows->setPercentSize(100, -1);
    auto* viewport = thread::take<Box>();
    viewport->setLayoutColumn();
    // With zero minimums the viewport can shrink below the rows, and the scroll bars take over.
    viewport->setZeroMinWidth(true);
    viewport->setZeroMinHeight(true);
    viewport->add(rows);
    auto* bar = ScrollBar::newScrollBar(scrollbar::win::ScrollInfo::kVertical);
    auto* hbar = ScrollBar::newScrollBar(scrollbar::win::ScrollInfo::kHorizontal);
    // Below the rows and the vertical bar, leaving the corner under that bar free.
    hbar->setPartner(bar);
    t->ContainerBase::add(header);
    t->ContainerBase::add(viewport);
    t->ContainerBase::add(bar);
    t->ContainerBase::add(hbar);
    t->header_ = header;
    t->rows_ = rows;
    t->viewport_ = viewport;
    t->bar_ = bar;
    t->hbar_ = hbar;
    // A negative argument becomes -1 for that axis.
    t->setPercentSize(percentWidth >= 0 ? percentWidth : -1, percentHeight >= 0 ? percentHeight : -1);
    // A null skin falls back to the table's own drawers, sets the viewport colour and measures
    // everything.
    t->setSkin(nullptr);
    return t;
}

template <class Job> void Table::onWindowThread(Job job) {
    Toolkit::runOnThreadOf(handle(), job);
}

// ---- Drawers and measures --------------------------------------------------------------

drawer::IListHeader* Table::getHeaderDrawer() const {
    return skinHeader_ ? skinHeader_ : static_cast<drawer::IListHeader*>(ownHeader_);
}

drawer::IListBox* Table::getListDrawer() const {
    return skinList_ ? skinList_ : static_cast<drawer::IListBox*>(ownList_);
}

void Table::setSkin(drawer::ISkin* skin) {
    skinHeader_ = skin ? skin->getListHeader() : nullptr;
    skinList_ = skin ? skin->getListBox() : nullptr;
    if (bar_) bar_->setSkin(skin);
    if (hbar_) hbar_->setSkin(skin);
    // The viewport takes the list drawer's back colour, so the area below the last row matches the
    // rows.
    uint32_t back = getListDrawer()->getBackColor();
    if (viewport_) viewport_->setBackgroundColor(plat::redOf(back), plat::greenOf(back), plat::blueOf(back), false);
    // New drawers can bring other fonts, so every measure is redone before layout.
    remeasure();
    doLayout();
    repaint();
}

void Table::handleEvent(base::IObject* source, int32_t code) {
    if (drawer::ISkin* skin = changedSkin(source, code)) setSkin(skin);
}

void Table::measureFonts() {
    MeasuringDc m;
    plat::Size row{0, 0}, title{0, 0};
    getListDrawer()->measure(m.dc, u"Ag", &row);
    getHeaderDrawer()->measure(m.dc, u"Ag", &title);
    // For example, text 16 high gives rows of 24 and a header of 26; text 2 high gives the floors,
    // 12 and 14.
    rowHeight_ = std::max(row.cy + 8, 12);
    headerHeight_ = std::max(title.cy + 10, 14);
    columns_.setCap(cellCap());
}

void Table::measureTitles() {
    MeasuringDc m;
    for (int32_t c = 0; c < model_.columnCount(); ++c) {
        // Room for the sort mark, so the column keeps its width when sorted by.
        std::u16string title = model_.title(c) + kDescendingMark;
        plat::Size extent{0, 0};
        getHeaderDrawer()->measure(m.dc, title.c_str(), &extent);
        columns_.setTitle(c, extent.cx + kCellPadding);
    }
}

bool Table::measureRow(int32_t index) {
    MeasuringDc m;
    return measureRow(index, m.dc);
}

bool Table::measureRow(int32_t index, gdi::Hdc dc) {
    bool wider = false;
    for (int32_t c = 0; c < model_.columnCount(); ++c) {
        // A column its cells already made as wide as they may needs no more measuring.
        const table::Cell* cell = model_.shownCell(index, c);
        // Empty cells and columns that are already full are skipped.
        if (!cell || cell->text.empty() || columns_.isFull(c)) continue;
        plat::Size extent{0, 0};
        getListDrawer()->measure(dc, cell->text.c_str(), &extent);
        // addCell comes first, so it runs for every column even after wider is already true.
        wider = columns_.addCell(c, extent.cx + kCellPadding) || wider;
    }
    return wider;
}

void Table::remeasure() {
    measureFonts();
    measureTitles();
    // Cell widths are cleared, then every row is measured again with one context.
    columns_.clearCells();
    MeasuringDc m;
    for (int32_t i = 0; i < model_.rowCount(); ++i)
        measureRow(i, m.dc);
}

// The widths for the viewport's width; true when they changed.
bool Table::fitColumns() {
    // The table's own width is used until a viewport exists.
    return columns_.fit(viewport_ ? viewport_->getWidth() : getWidth());
}

int32_t Table::getScrollX() const {
    return hbar_ ? hbar_->getInfo()->getPosition() : 0;
}

int32_t Table::columnAt(int32_t x) const {
    // Part coordinates become column coordinates by adding the sideways scroll: x 30 with scroll
    // 100 looks up 130.
    return columns_.columnAt(x + getScrollX());
}

bool Table::isOnBorder(int32_t x) const {
    return columns_.borderAt(x + getScrollX()) >= 0;
}

// ---- Layout -----------------------------------------------------------------------------

void Table::afterAttach() {
    if (!viewport_) return;
    if (bar_) bar_->attachTo(viewport_);
    if (hbar_) hbar_->attachTo(viewport_);
}

void Table::doLayout() {
    // The header plus two rows, for example 26 + 2 × 24 = 74.
    const int32_t minHeight = headerHeight_ + 2 * rowHeight_;
    int32_t wanted = 0;
    for (int32_t c = 0; c < columns_.columnCount(); ++c)
        wanted += columns_.wanted(c);
    int32_t bar = bar_ ? bar_->getThickness() : 0;
    // The preferred height shows between 2 and 10 rows, so 0 rows still asks for 2 and 50 rows for
    // 10; the preferred width is the columns' wanted widths plus the vertical bar.
    setContentSizes(60, minHeight, wanted + bar, headerHeight_ + std::clamp(model_.rowCount(), 2, 10) * rowHeight_);
    // The sizes are always updated; placing needs a handle, the parts and no layout already
    // running, which laying_ guards.
    if (!handle() || creating_ || !header_ || laying_) return;
    // A layout during a deferral is remembered, so endDefer lays out once more.
    if (isDeferred()) laidOutDeferred_ = true;
    laying_ = true;
    // A bar showing or going away changes the room of the rows, which can show or hide the
    // other bar: a few passes settle both.
    for (int32_t pass = 0; pass < 3; ++pass) {
        // For example, the vertical bar appearing narrows the rows, which may bring the horizontal
        // bar and shorten the body; the loop stops once neither thickness changed, or after three
        // passes.
        const int32_t vertical = bar_->getInfo()->getVisibleThickness();
        const int32_t horizontal = hbar_->getInfo()->getVisibleThickness();
        placeParts();
        viewport_->doLayout();
        if (vertical == bar_->getInfo()->getVisibleThickness() &&
            horizontal == hbar_->getInfo()->getVisibleThickness())
            break;
    }
    laying_ = false;
}

// The header on top; the viewport beside the vertical bar, above the horizontal one; the
// rows part as tall as the rows and as wide as the columns (at least the viewport).
void Table::placeParts() {
    const int32_t vertical = bar_->getInfo()->getVisibleThickness();
    const int32_t horizontal = hbar_->getInfo()->getVisibleThickness();
    // The body excludes the header and the horizontal bar, and is never negative.
    const int32_t bodyHeight = std::max(height_ - headerHeight_ - horizontal, 0);
    const int32_t bodyWidth = std::max(width_ - vertical, 0);
    header_->setBounds(0, 0, width_, headerHeight_);
    viewport_->setBounds(0, headerHeight_, bodyWidth, bodyHeight);
    bar_->setBounds(width_ - vertical, headerHeight_, vertical, bodyHeight);
    hbar_->setBounds(0, height_ - horizontal, width_, horizontal);
    // Parts repaint only when the fitted widths changed.
    if (fitColumns()) {
        header_->repaint();
        rows_->repaint();
    }
    // Rows wider than the viewport scroll sideways; the height is exact, so 40 rows of 24 make
    // 960.
    rows_->setFixedSize(std::max(columns_.total(), bodyWidth), model_.rowCount() * rowHeight_);
}

void Table::endDefer() {
    ContainerBase::endDefer();
    // Only a layout that ran while deferred is redone.
    if (!laidOutDeferred_) return;
    laidOutDeferred_ = false;
    doLayout();
}

// ---- Rows -------------------------------------------------------------------------------

void Table::setColumns(const std::vector<std::u16string>& titles) {
    onWindowThread([&] {
        model_.setColumns(titles);
        columns_.setColumnCount(model_.columnCount());
        measureTitles();
        // True, since the titles were measured again and the header must repaint.
        rowsChanged(true);
    });
}

void Table::setTitles(const std::vector<std::u16string>& titles) {
    onWindowThread([&] {
        // When the model refuses the titles, nothing is measured or laid out.
        if (!model_.setTitles(titles)) return;
        measureTitles();
        rowsChanged(true);
    });
}

void Table::setColumnCompared(int32_t column, bool compared) {
    onWindowThread([&] {
        model_.setCompared(column, compared);
        // False: the compared flag changes marks, not widths.
        rowsChanged(false);
    });
}

int32_t Table::addRow(const table::Row& row) {
    int32_t index = -1;
    onWindowThread([&] {
        index = model_.add(row);
        // measureRow reports whether any column grew.
        rowsChanged(measureRow(index));
    });
    return index;
}

void Table::addRows(const std::vector<table::Row>& rows) {
    if (rows.empty()) return;
    onWindowThread([&] {
        MeasuringDc m;
        bool wider = false;
        for (const table::Row& row : rows)
            wider = measureRow(model_.add(row), m.dc) || wider;
        rowsChanged(wider);
    });
}

void Table::setRows(const std::vector<std::pair<int32_t, table::Row>>& rows) {
    if (rows.empty()) return;
    onWindowThread([&] {
        MeasuringDc m;
        bool wider = false;
        for (const auto& [index, row] : rows)
            if (model_.set(index, row)) wider = measureRow(index, m.dc) || wider;
        rowsChanged(wider);
    });
}

void Table::setRow(int32_t index, const table::Row& row) {
    onWindowThread([&] {
        if (!model_.set(index, row)) return;
        rowsChanged(measureRow(index));
    });
}

void Table::removeAllRows() {
    onWindowThread([&] {
        model_.clear();
        // Only the cell widths go; the title widths stay.
        columns_.clearCells();
        rowsChanged(true);
    });
}

// After rows changed: the height follows the count, and the rows repaint where they show (a
// change can alter any row's difference marks or move rows; what is not shown costs
// nothing, since the rows part draws only the rows its paint meets).
void Table::rowsChanged(bool widthsChanged) {
    doLayout();
    if (widthsChanged && header_) header_->repaint();
    // The rows' whole native window is invalidated without erasing.
    if (w::Hwnd h = nativeOf(rows_)) w::invalidateRect(h, nullptr, false);
}

void Table::repaintRowAt(int32_t position) {
    w::Hwnd h = nativeOf(rows_);
    // A position of -1, such as no selection, is ignored.
    if (!h || position < 0) return;
    // The rectangle of the row at that display position: position 3 with rows of 24 spans 72 to
    // 96.
    plat::Rect r{0, position * rowHeight_, rows_->getWidth(), (position + 1) * rowHeight_};
    w::invalidateRect(h, &r, false);
}

// ---- Sorting and selection -------------------------------------------------------------

void Table::sortBy(int32_t column) {
    onWindowThread([&] {
        model_.sortBy(column);
        if (header_) header_->repaint();
        if (rows_) rows_->repaint();
        // The selected row stays in view after the reorder.
        reveal(model_.selected());
        notify(kOrderChanged);
    });
}

void Table::setSelectedRow(int32_t index) {
    onWindowThread([&] {
        // The old position is read before select changes it, so that row is repainted too.
        int32_t before = model_.positionOf(model_.selected());
        if (!model_.select(index)) return;
        repaintRowAt(before);
        repaintRowAt(model_.positionOf(model_.selected()));
        // Unlike rowClicked and keyDown, no kSelectionChanged is sent here.
        reveal(model_.selected());
    });
}

void Table::addSelectionListener(events::IEventListener* listener) {
    if (listener) listeners_->add(listener);
}

void Table::notify(int32_t code) {
    // The listeners are copied first, so the loop walks a fixed list even if a handler adds
    // listeners.
    std::vector<events::IEventListener*> listeners;
    for (uint32_t i = 0; i < listeners_->count(); ++i)
        listeners.push_back(static_cast<events::IEventListener*>(listeners_->get(i)));
    for (events::IEventListener* l : listeners)
        l->handleEvent(this, code);
}

// Scrolls the least that shows the whole row.
void Table::reveal(int32_t index) {
    int32_t position = model_.positionOf(index);
    // Nothing to do when the vertical bar is not shown or the row has no position.
    if (position < 0 || !bar_ || !viewport_ || !bar_->getInfo()->isShown()) return;
    int32_t top = position * rowHeight_, bottom = top + rowHeight_;
    int32_t shown = bar_->getInfo()->getPosition(), page = viewport_->getHeight();
    // For example, rows of 24 at position 10 span 240 to 264; with the bar at 100 and a page of
    // 120, the bottom passes 220, so it scrolls by 44.
    if (top < shown)
        bar_->scrollBy(top - shown);
    else if (bottom > shown + page)
        bar_->scrollBy(bottom - shown - page);
}

void Table::focusRows() {
    // Focus is set on the thread that owns the rows' window.
    if (w::Hwnd h = nativeOf(rows_)) Toolkit::runOnThreadOf(h, [h] { w::setFocus(h); });
}

// ---- Input from the parts --------------------------------------------------------------

void Table::headerPressed(int32_t x) {
    // A border held follows the pointer's travel over the header, whatever the sideways
    // scroll does meanwhile (the last column narrowed at the end scrolls the others back).
    dragScroll_ = getScrollX();
    // A press on a column border starts a drag instead of sorting.
    if (columns_.beginDrag(x + dragScroll_)) return;
    if (columnAt(x) >= 0) sortBy(columnAt(x));
}

bool Table::headerDragged(int32_t x) {
    // Returns false when no border is held.
    if (columns_.dragColumn() < 0) return false;
    // The scroll saved at the press is used, so the travel is measured as it was then.
    if (columns_.dragTo(x + dragScroll_)) {
        doLayout();
        if (header_) header_->repaint();
        if (rows_) rows_->repaint();
    }
    return true;
}

void Table::headerReleased() {
    columns_.endDrag();
}

void Table::rowsMoved(int32_t dx) {
    // The titles move with the rows, as paintHeader subtracts the sideways scroll.
    if (dx != 0 && header_) header_->repaint();
}

void Table::rowClicked(int32_t y) {
    // For example, y 50 with rows of 24 is position 2, and rowAt maps the position to a model
    // index.
    int32_t index = y >= 0 ? model_.rowAt(y / std::max(rowHeight_, 1)) : -1;
    if (index < 0) return;
    int32_t before = model_.positionOf(model_.selected());
    if (model_.select(index)) {
        repaintRowAt(before);
        repaintRowAt(model_.positionOf(index));
        notify(kSelectionChanged);
    }
    // The row is revealed even when it was already selected.
    reveal(index);
}

bool Table::keyDown(uint32_t key) {
    Model::Move step;
    switch (key) {
    case plat::VK_UP:
        step = Model::Move::Up;
        break;
    case plat::VK_DOWN:
        step = Model::Move::Down;
        break;
    case plat::VK_PRIOR:
        step = Model::Move::PageUp;
        break;
    case plat::VK_NEXT:
        step = Model::Move::PageDown;
        break;
    case plat::VK_HOME:
        step = Model::Move::Home;
        break;
    case plat::VK_END:
        step = Model::Move::End;
        break;
    default:
        return false;
    }
    // A page is the rows that fit: a viewport 240 high with rows of 24 moves by 10.
    int32_t page = viewport_ ? viewport_->getHeight() / std::max(rowHeight_, 1) : 1;
    int32_t before = model_.positionOf(model_.selected());
    if (model_.move(step, page)) {
        repaintRowAt(before);
        repaintRowAt(model_.positionOf(model_.selected()));
        notify(kSelectionChanged);
    }
    reveal(model_.selected());
    return true;
}

void Table::wheel(int32_t delta) {
    if (!bar_ || delta == 0) return;
    uint32_t lines = 3;
    // lines keeps 3 unless the query fills it in; 3 lines of rows 24 high scroll 72 pixels, up for
    // a positive delta.
    w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    int32_t pixels = int32_t(lines) * rowHeight_;
    bar_->scrollBy(delta > 0 ? -pixels : pixels);
}

bool Table::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam) {
    switch (message) {
    case plat::WM_MOUSEWHEEL:
        // The high word of wParam, read as signed, is the wheel delta.
        wheel(int16_t(plat::hiWord(wParam)));
        result = 0;
        return true;
    case plat::WM_KEYDOWN:
        // Keys the rows do not take go on towards the window, as from a box.
        if (w::Hwnd parent = nativeOf(parent_); parent && w::sendMessage(parent, message, wParam, lParam) == 0) {
            result = 0;
            return true;
        }
        return false;
    default:
        return ContainerBase::handleMessage(result, message, wParam, lParam);
    }
}

// ---- Painting ---------------------------------------------------------------------------

void Table::paintHeader(gdi::Hdc dc, int32_t width, int32_t height) {
    drawer::IListHeader* d = getHeaderDrawer();
    const std::vector<int32_t>& widths = columns_.widths();
    // The titles move sideways with the rows.
    int32_t left = -getScrollX();
    for (int32_t c = 0; c < model_.columnCount() && c < int32_t(widths.size()); ++c) {
        const int32_t right = left + widths[size_t(c)];
        // Only columns meeting the visible width paint: with scroll 100 and a first column 80
        // wide, its right edge at -20 skips it.
        if (right > 0 && left < width) {
            std::u16string title = model_.title(c);
            if (c == model_.sortColumn()) title += model_.isDescending() ? kDescendingMark : kAscendingMark;
            d->paint(dc, left, 0, right, height, title.c_str());
        }
        left = right;
    }
    // Room right of the last column gets an empty title cell.
    if (left < width) d->paint(dc, left, 0, width, height, u"");
}

void Table::paintRows(gdi::Hdc dc, const plat::Rect& due) {
    const int32_t h = std::max(rowHeight_, 1);
    // For example, a due rectangle from 50 to 130 with rows of 24 paints positions 2 through 5,
    // capped at the last row.
    const int32_t first = std::max(due.top / h, 0);
    const int32_t last = std::min((due.bottom - 1) / h, model_.rowCount() - 1);
    // lastPainted_ counts the rows painted by this call.
    lastPainted_ = 0;
    for (int32_t p = first; p <= last; ++p, ++lastPainted_)
        paintRow(dc, model_.rowAt(p), p * h, rows_ ? rows_->getWidth() : 0);
}

void Table::paintRow(gdi::Hdc dc, int32_t index, int32_t top, int32_t width) {
    drawer::IListBox* d = getListDrawer();
    const int32_t errorColumn = model_.errorColumn(index);
    const bool selected = index == model_.selected();
    const int32_t bottom = top + rowHeight_;
    const std::vector<int32_t>& widths = columns_.widths();
    int32_t left = 0;
    for (int32_t c = 0; c < model_.columnCount() && c < int32_t(widths.size()); ++c) {
        std::u16string text(model_.shownText(index, c));
        // A failed row's error runs on to the right edge.
        if (errorColumn >= 0 && c >= errorColumn) {
            d->paintCell(dc, left, top, width, bottom, text.c_str(), selected, false);
            return;
        }
        int32_t right = left + widths[size_t(c)];
        d->paintCell(dc, left, top, right, bottom, text.c_str(), selected, model_.isDifferent(index, c));
        left = right;
    }
    // The room after the last column is filled in the row's selection state.
    if (left < width) d->paintCell(dc, left, top, width, bottom, u"", selected, false);
}

} // namespace s::gui::win
