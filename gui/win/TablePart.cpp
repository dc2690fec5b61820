#include "gui/win/TablePart.h"

#include "gui/win/Table.h"

namespace s::gui::win {

namespace w = plat::window;

void TablePart::reset() {
    resetComponent();
    table_ = nullptr;
    role_ = Role::Rows;
}

void TablePart::setTable(Table* table, Role role) {
    table_ = table;
    role_ = role;
}

void TablePart::paint() {
    w::PaintStruct ps;
    plat::gdi::Hdc dc = w::beginPaint(handle(), &ps);
    if (dc && table_) {
        // Only what is both visible and due is drawn: the rows surface is as tall as every
        // row together, and the table draws just the rows this box meets.
        plat::Rect due{0, 0, width_, height_};
        plat::gdi::getClipBox(dc, &due);
        if (role_ == Role::Header)
            table_->paintHeader(dc, width_, height_);
        else
            table_->paintRows(dc, due);
    }
    w::endPaint(handle(), &ps);
}

bool TablePart::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
    if (!table_) return ComponentBase::handleMessage(result, message, wParam, lParam);
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_LBUTTONDOWN:
        if (role_ == Role::Header) {
            table_->headerClicked(plat::xOfLParam(lParam));
        } else {
            w::setFocus(handle());
            table_->rowClicked(plat::yOfLParam(lParam));
        }
        result = 0;
        return true;
    case plat::WM_KEYDOWN:
        if (table_->keyDown(uint32_t(wParam))) {
            result = 0;
            return true;
        }
        // Other keys go on to the window, as they do from a box.
        if (w::Hwnd parent = nativeOf(parent_); parent && w::sendMessage(parent, message, wParam, lParam) == 0) {
            result = 0;
            return true;
        }
        return false;
    case plat::WM_GETDLGCODE:
        result = defaultProc(message, wParam, lParam) | plat::DLGC_WANTARROWS;
        return true;
    case plat::WM_MOUSEWHEEL:
        table_->wheel(int16_t(plat::hiWord(wParam)));
        result = 0;
        return true;
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
}

} // namespace s::gui::win
