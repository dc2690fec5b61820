#pragma once
// What the control procedures share (private to the controls module): per-window state,
// parent notifications, colours and the small pieces of the flat look.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

namespace plat::controls::detail {

// The state of each window of one control class. A window's state is made on WM_NCCREATE
// and dropped on WM_NCDESTROY; only the window's own thread uses it in between, so the
// pointer stays valid while its procedure runs.
template <class T> class Store {
  public:
    T* make(Hwnd hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = map_[hwnd];
        slot = std::make_unique<T>();
        return slot.get();
    }
    T* get(Hwnd hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(hwnd);
        return it == map_.end() ? nullptr : it->second.get();
    }
    void drop(Hwnd hwnd) {
        std::unique_ptr<T> gone;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(hwnd);
        if (it == map_.end()) return;
        gone = std::move(it->second);
        map_.erase(it);
    }

  private:
    std::mutex mutex_;
    std::map<Hwnd, std::unique_ptr<T>> map_;
};

uint32_t styleOf(Hwnd hwnd);
uint32_t idOf(Hwnd hwnd);
// WM_COMMAND to the parent: code in the high word, id in the low word, control in lParam.
void notifyParent(Hwnd hwnd, uint32_t code);
// WM_NOTIFY to the parent with a bare header.
LResult notifyParentNm(Hwnd hwnd, int32_t code);

// Colours of a control's drawing after asking the parent (WM_CTLCOLOR*).
struct Colors {
    ColorRef text = 0;
    ColorRef back = 0;
    bool fillBack = true;
};
Colors askColors(Hwnd hwnd, gdi::Hdc dc, uint32_t message, ColorRef text, ColorRef back);

// A one-pixel dotted frame inside the rectangle (the keyboard focus).
void drawFocusRect(gdi::Hdc dc, const Rect& r);
void drawCheckMark(gdi::Hdc dc, const Rect& box, ColorRef color);
void drawRadioDot(gdi::Hdc dc, const Rect& box, ColorRef color, bool frame, ColorRef frameColor);
// A small triangle pointing down (drop-down arrows) or right (sub-menus).
void drawArrow(gdi::Hdc dc, int32_t cx, int32_t cy, bool right, ColorRef color);
Rect inflate(Rect r, int32_t dx, int32_t dy);

// Where the thumb of a scroll bar `barLength` pixels long lies, for `page` units shown of
// `span` from `pos` on (counted from the start of the range): its start and its length in
// pixels along the bar. The thumb is never shorter than a finger's hold, nor longer than the bar.
struct Thumb {
    int32_t at = 0;
    int32_t length = 0;
};
Thumb thumbOf(int32_t barLength, int32_t page, int32_t span, int32_t pos);

// The end of every control's procedure: the control paints all of itself, so its background
// is never erased first; `paint` draws during WM_PAINT (on `ps.hdc`, inside `ps.paint`);
// every other message goes to the default procedure.
template <class Paint>
LResult paintOrDefault(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, Paint&& paint) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        window::PaintStruct ps;
        window::beginPaint(hwnd, &ps);
        paint(ps);
        window::endPaint(hwnd, &ps);
        return 0;
    }
    default:
        return window::defWindowProc(hwnd, message, wParam, lParam);
    }
}

// Tab, Escape and Return typed in a control: handled as a dialog would; true when used up.
bool dialogKey(Hwnd control, uint32_t vk);
// The top-level window a control belongs to (the window itself when it is one).
Hwnd dialogOf(Hwnd hwnd);
// The font a control draws with (WM_SETFONT), kept per window.
struct FontSlot {
    gdi::Hfont font = nullptr;
    gdi::Hfont get() const { return font ? font : gdi::stockFont(); }
};
// Answers WM_SETFONT / WM_GETFONT; true when the message was one of them.
bool fontMessage(Hwnd hwnd, FontSlot& slot, uint32_t message, WParam wParam, LParam lParam, LResult& out);

LResult buttonProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult staticProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult editProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult comboProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult tabProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult progressProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult trackbarProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult menuProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

} // namespace plat::controls::detail
