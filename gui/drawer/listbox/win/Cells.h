#pragma once
// Table cells as both list drawers paint them, in the drawer's colours and row font.
#include <cstdint>

#include "gui/drawer/IListBox.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::listbox::win {

void paintCell(const IListBox& colours, text::win::Basic& text, plat::gdi::Hdc dc, int32_t left, int32_t top,
               int32_t right, int32_t bottom, const char16_t* cell, bool selected, bool marked);

} // namespace s::gui::drawer::listbox::win
