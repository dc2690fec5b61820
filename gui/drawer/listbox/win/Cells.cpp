/*
 * Paints one table cell for any IListBox drawer. The fill depends on selection and marking, and a
 * 3-pixel difference strip marks a cell that is both selected and marked. The text is then
 * vertically centred on one line with an end ellipsis, and the style's own ellipsis setting is
 * restored afterwards.
 */
#include "gui/drawer/listbox/win/Cells.h"

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::listbox::win {

void paintCell(const IListBox& colours, text::win::Basic& text, plat::gdi::Hdc dc, int32_t left, int32_t top,
               int32_t right, int32_t bottom, const char16_t* cell, bool selected, bool marked) {
    if (left >= right || top >= bottom) return;
    const int32_t w = right - left, h = bottom - top;
    // Selection takes priority over marking for the fill; a selected, marked cell shows its mark
    // through the bottom strip instead.
    uint32_t fill = selected ? colours.getSelectionColor() : marked ? colours.getDifferenceColor() : colours.getBackColor();
    fillBox(dc, left, top, w, h, fill);
    if (selected && marked) fillBox(dc, left, bottom - 3, w, 3, colours.getDifferenceColor());
    if (!cell || !*cell) return;
    IFontSetting* style = text.getStyle(1);
    uint32_t c = selected ? colours.getSelectionTextColor() : colours.getTextColor();
    style->setTextColor(plat::redOf(c), plat::greenOf(c), plat::blueOf(c));
    plat::Size extent{0, 0};
    text.measure(dc, cell, 1, &extent);
    // Text taller than the cell starts at top, never above it. For example, h 20 with text 14
    // gives textTop = top + 3.
    const int32_t textTop = top + std::max((h - extent.cy) / 2, 0);
    // One line, cut with an ellipsis: the column's width is the table's to choose.
    const bool ellipsis = style->getEndEllipsis();
    style->setEndEllipsis(true);
    text.paint(dc, left + 4, textTop, right - 4, bottom, cell, 1);
    style->setEndEllipsis(ellipsis);
}

} // namespace s::gui::drawer::listbox::win
