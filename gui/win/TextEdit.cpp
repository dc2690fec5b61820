/*
 * Keeps the edit's text with bare \n line ends and gives the native control \r\n ends, converting
 * both ways. An append made while the control exists adds the normalized piece to text_ and sends
 * only that piece to the control. The view then either follows to the bottom or returns to the
 * reader's selection and lines. Other changes, and appends made before there is a handle, go to
 * EditControl::applyTextChange as stored text.
 */
#include "gui/win/TextEdit.h"

namespace s::gui::win {

namespace w = plat::window;

std::u16string TextEdit::toStored(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // A lone \r and a \r\n pair each become one \n: "a\r\nb\rc" gives "a\nb\nc".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::u16string TextEdit::toNative(std::u16string_view text) {
    // Normalizing first keeps an incoming \r\n from turning into \r\r\n.
    std::u16string stored = toStored(text);
    std::u16string out;
    // The extra room allows about one line end per sixteen characters; more only makes the string
    // grow.
    out.reserve(stored.size() + stored.size() / 16);
    for (char16_t c : stored) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

void TextEdit::scrollToEnd() {
    w::Hwnd h = handle();
    if (!h) return;
    sendMessage(plat::EM_SETSEL, plat::WParam(-1), 0);
    int32_t end = w::getWindowTextLength(h);
    sendMessage(plat::EM_SETSEL, plat::WParam(end), end);
    sendMessage(plat::EM_SCROLLCARET, 0, 0);
    w::ScrollInfo si;
    si.mask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
    // SB_BOTTOM is sent only when the control reports a vertical scroll range.
    if (w::getScrollInfo(h, plat::SB_VERT, &si)) w::sendScroll(h, plat::SB_VERT, plat::SB_BOTTOM);
}

void TextEdit::applyTextChange(std::u16string_view text, plat::WParam kind) {
    bool append = kind == kTextAppend || kind == kTextAppendQuiet;
    if (!append || !handle()) {
        std::u16string stored = toStored(text);
        EditControl::applyTextChange(stored, kind);
        return;
    }
    std::u16string stored = toStored(text);
    text_ += stored;
    // Only kTextAppend leaves this true during the native append; a quiet append clears it until
    // the append is done.
    notifyChange_ = kind == kTextAppend;
    appendNative(toNative(stored));
    notifyChange_ = true;
    afterTextChange();
}

// Appends at the end of the native text and keeps the reader's place.
void TextEdit::appendNative(const std::u16string& text) {
    w::Hwnd h = handle();
    // The view follows when its last visible line is within a few lines of the last line
    // (the position alone cannot reach the range's maximum while more than one line shows).
    w::ScrollInfo si;
    si.mask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
    bool atEnd = true;
    if (w::getScrollInfo(h, plat::SB_VERT, &si))
        atEnd = si.pos + int32_t(si.page) - 1 >= si.max - kFollowSlack;
    uint32_t selStart = 0, selEnd = 0;
    sendMessage(plat::EM_GETSEL, reinterpret_cast<plat::WParam>(&selStart),
                reinterpret_cast<plat::LParam>(&selEnd));
    // While the reader has a selection, the view never follows.
    if (selStart != selEnd) atEnd = false;
    int32_t firstLine = int32_t(sendMessage(plat::EM_GETFIRSTVISIBLELINE, 0, 0));

    // Redraw stays off while the caret goes to the end, so the jump is not seen.
    if (!atEnd) sendMessage(plat::WM_SETREDRAW, 0, 0);
    int32_t end = w::getWindowTextLength(h);
    sendMessage(plat::EM_SETSEL, plat::WParam(end), end);
    sendMessage(plat::EM_SCROLLCARET, 0, 0);
    sendMessage(plat::EM_REPLACESEL, 0, reinterpret_cast<plat::LParam>(text.c_str()));
    if (atEnd) {
        scrollToEnd();
        return;
    }
    // Back to the reader's selection and the lines they were reading.
    sendMessage(plat::EM_SETSEL, plat::WParam(selStart), plat::LParam(selEnd));
    int32_t nowFirst = int32_t(sendMessage(plat::EM_GETFIRSTVISIBLELINE, 0, 0));
    // Scrolling by the difference brings back the first line the reader had.
    sendMessage(plat::EM_LINESCROLL, 0, firstLine - nowFirst);
    sendMessage(plat::WM_SETREDRAW, 1, 0);
    w::invalidateRect(h, nullptr, true);
}

} // namespace s::gui::win
