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

void TablePart::moveOrigin(int32_t dx, int32_t dy) {
    ComponentBase::moveOrigin(dx, dy);
    if (table_ && role_ == Role::Rows) table_->rowsMoved(dx);
}

// The header's pointer: a press sorts or takes hold of a border, which then follows the
// pointer (held by the capture) until the release.
bool TablePart::headerMessage(plat::LResult& result, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    case plat::WM_LBUTTONDOWN:
        table_->headerPressed(plat::xOfLParam(lParam));
        if (table_->getWidths().dragColumn() >= 0) w::setCapture(handle());
        break;
    case plat::WM_MOUSEMOVE:
        if (!table_->headerDragged(plat::xOfLParam(lParam))) return ComponentBase::handleMessage(result, message, wParam, lParam);
        break;
    case plat::WM_LBUTTONUP:
        table_->headerReleased();
        if (w::getCapture() == handle()) w::releaseCapture();
        break;
    case plat::WM_CAPTURECHANGED:
        table_->headerReleased();
        break;
    case plat::WM_SETCURSOR: {
        plat::Point p{0, 0};
        w::getCursorPos(&p);
        w::screenToClient(handle(), &p);
        if (table_->getWidths().dragColumn() < 0 && !table_->isOnBorder(p.x))
            return ComponentBase::handleMessage(result, message, wParam, lParam);
        w::setCursor(w::loadCursor(plat::IDC_SIZEWE));
        result = 1;
        return true;
    }
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
    result = 0;
    return true;
}

bool TablePart::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
    if (!table_) return ComponentBase::handleMessage(result, message, wParam, lParam);
    if (role_ == Role::Header && message != plat::WM_PAINT && message != plat::WM_MOUSEWHEEL)
        return headerMessage(result, message, wParam, lParam);
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_LBUTTONDOWN:
        w::setFocus(handle());
        table_->rowClicked(plat::yOfLParam(lParam));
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
