#pragma once
// The building blocks the program's dialogs lay themselves out with.
#include <cstdint>

#include "core/thread/Pool.h"
#include "gui/win/Box.h"
#include "gui/win/Spacer.h"

namespace s::gui::dialogs {

// A box from its pool that lays its children out in a row, or else in a column.
inline win::Box* newBox(bool row) {
    win::Box* box = thread::take<win::Box>();
    if (row)
        box->setLayoutRow();
    else
        box->setLayoutColumn();
    return box;
}

// A spacer from its pool of a fixed `width` and `height`.
inline win::Spacer* newSpacer(int32_t width, int32_t height) {
    win::Spacer* spacer = thread::take<win::Spacer>();
    spacer->setFixedWidth(width);
    spacer->setFixedHeight(height);
    return spacer;
}

} // namespace s::gui::dialogs
