#include "gui/win/Toolkit.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MessageBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/process/Process.h"
#include "platform/shell/Drop.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"

namespace s::gui::win {

namespace w = plat::window;

namespace {

std::mutex registrationMutex;
bool registered = false;

void defaultFailureHandler(w::Hwnd owner, const char16_t* text) {
    if (owner && !w::isWindow(owner)) owner = nullptr;
    if (plat::controls::messageBox(owner, text, u"Error!", plat::MB_OK | plat::MB_ICONWARNING) != 0) return;
    // No box could be shown (no display): the failure still reaches someone.
    std::string utf8 = plat::text::toUtf8(text, std::char_traits<char16_t>::length(text));
    std::fprintf(stderr, "Error!: %s\n", utf8.c_str());
}

Toolkit::FailureHandler failureHandler = &defaultFailureHandler;

plat::shell::Hdrop dropOf(plat::WParam drop) {
    return reinterpret_cast<plat::shell::Hdrop>(drop);
}

Toolkit::DropQueries shellDropQueries() {
    Toolkit::DropQueries q;
    q.count = [](plat::WParam drop) {
        return plat::shell::dragQueryFile(dropOf(drop), plat::shell::DRAGQUERY_COUNT, nullptr, 0);
    };
    q.length = [](plat::WParam drop, uint32_t index) {
        return plat::shell::dragQueryFile(dropOf(drop), index, nullptr, 0);
    };
    q.name = [](plat::WParam drop, uint32_t index, char16_t* buffer, uint32_t capacity) {
        return plat::shell::dragQueryFile(dropOf(drop), index, buffer, capacity);
    };
    q.cut = [](plat::WParam drop) { return plat::shell::dragQueryCut(dropOf(drop)); };
    q.finish = [](plat::WParam drop) { plat::shell::dragFinish(dropOf(drop)); };
    return q;
}

Toolkit::DropQueries drops = shellDropQueries();

struct Reflection {
    bool notify;
    int32_t code;
    uint32_t message;
};

constexpr Reflection kReflections[] = {
    {false, 0, plat::WM_APP + 4},      {false, 1, plat::WM_APP + 10},   {false, 5, plat::WM_APP + 5},
    {false, 7, plat::WM_APP + 15},     {false, 8, plat::WM_APP + 16},   {false, 0x200, plat::WM_APP + 21},
    {false, 0x300, plat::WM_APP + 12}, {true, -551, plat::WM_APP + 11}, {true, -311, plat::WM_APP + 18},
    {true, -310, plat::WM_APP + 17},   {true, -176, plat::WM_APP + 9},  {true, -115, plat::WM_APP + 7},
    {true, -109, plat::WM_APP + 8},    {true, -108, plat::WM_APP + 13}, {true, -101, plat::WM_APP + 6},
    {true, -100, plat::WM_APP + 19},   {true, -12, plat::WM_APP + 14},
};

// Notifications whose sender's parent answers 0 itself.
bool parentAnswersZero(int32_t code) {
    return code == -115 || code == -109 || code == -101;
}

// The combo-box style of items of varying height, drawn by the owner like CBS_OWNERDRAWFIXED.
constexpr uint32_t kComboOwnerDrawVariable = 0x20;

// Whether `child` is a control of the owner-drawn kind that `ctlType` names.
bool isOwnerDrawn(w::Hwnd child, uint32_t ctlType) {
    auto style = uint32_t(w::getWindowLong(child, plat::GWL_STYLE));
    std::u16string cls = w::getClassName(child);
    if (ctlType == plat::ODT_COMBOBOX)
        return cls == plat::WC_COMBOBOX && (style & (plat::CBS_OWNERDRAWFIXED | kComboOwnerDrawVariable));
    if (ctlType == plat::ODT_BUTTON)
        return cls == plat::WC_BUTTON && (style & plat::BS_TYPEMASK) == plat::BS_OWNERDRAW;
    return false;
}

// An owner-drawn control asks its parent to draw or measure its items; the control's own
// component does that, so the request goes back to it. A drawing request names the control;
// a measuring request only carries its id and type, so it goes to each live owner-drawn child
// with that id and type. False when no child took the request.
bool passItemRequest(w::Hwnd hwnd, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    if (!lParam) return false;
    if (message == plat::WM_DRAWITEM) {
        const auto* di = reinterpret_cast<const plat::controls::DrawItemStruct*>(lParam);
        w::Hwnd item = di->hwndItem;
        if (!item || item == hwnd || !w::isWindow(item) || w::getParent(item) != hwnd) return false;
        if (!isOwnerDrawn(item, di->ctlType)) return false;
        w::sendMessage(item, message, wParam, lParam);
        return true;
    }
    const auto* mi = reinterpret_cast<const plat::controls::MeasureItemStruct*>(lParam);
    // The children are listed first: a measuring child may change the list of its siblings.
    std::vector<w::Hwnd> targets;
    for (w::Hwnd c = w::getWindow(hwnd, plat::GW_CHILD); c; c = w::getWindow(c, plat::GW_HWNDNEXT))
        if (uint32_t(w::getWindowLong(c, plat::GWLP_ID)) == mi->ctlId && isOwnerDrawn(c, mi->ctlType))
            targets.push_back(c);
    bool passed = false;
    for (w::Hwnd c : targets) {
        if (!w::isWindow(c)) continue;
        w::sendMessage(c, message, wParam, lParam);
        passed = true;
    }
    return passed;
}

// A pop-up menu names in its menu data the window that fills it before it shows; the request
// goes there when that window still lives (and is not this one, which would ask itself again).
bool passMenuPopup(w::Hwnd hwnd, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) {
    plat::controls::MenuInfo info;
    info.mask = plat::MIM_MENUDATA;
    if (!plat::controls::getMenuInfo(reinterpret_cast<plat::controls::Hmenu>(wParam), &info)) return false;
    auto target = reinterpret_cast<w::Hwnd>(info.menuData);
    if (!target || target == hwnd || !w::isWindow(target)) return false;
    *result = w::sendMessage(target, plat::WM_INITMENUPOPUP, wParam, lParam);
    return true;
}

} // namespace

uint32_t Toolkit::reflectedMessage(bool isNotify, int32_t code) {
    for (const Reflection& r : kReflections)
        if (r.notify == isNotify && r.code == code) return r.message;
    return 0;
}

plat::LResult Toolkit::classProc(w::Hwnd hwnd, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    case TKM_RUN:
        if (lParam) (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    case plat::WM_CTLCOLORMSGBOX:
    case plat::WM_CTLCOLOREDIT:
    case plat::WM_CTLCOLORLISTBOX:
    case plat::WM_CTLCOLORBTN:
    case plat::WM_CTLCOLORDLG:
    case plat::WM_CTLCOLORSCROLLBAR:
    case plat::WM_CTLCOLORSTATIC: {
        auto control = reinterpret_cast<w::Hwnd>(lParam);
        if (control && w::isWindow(control)) return w::sendMessage(control, TKM_CTLCOLOR, wParam, lParam);
        break;
    }
    case plat::WM_COMMAND: {
        auto control = reinterpret_cast<w::Hwnd>(lParam);
        uint32_t reflected = reflectedMessage(false, int32_t(plat::hiWord(wParam)));
        if (control && reflected && w::isWindow(control))
            return w::sendMessage(control, reflected, wParam, lParam);
        break;
    }
    case plat::WM_NOTIFY: {
        auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
        uint32_t reflected = header ? reflectedMessage(true, header->code) : 0;
        if (reflected && w::isWindow(header->hwndFrom)) {
            plat::LResult r = w::sendMessage(header->hwndFrom, reflected, wParam, lParam);
            return parentAnswersZero(header->code) ? 0 : r;
        }
        break;
    }
    case plat::WM_HSCROLL:
        if (lParam && w::isWindow(reinterpret_cast<w::Hwnd>(lParam)))
            return w::sendMessage(reinterpret_cast<w::Hwnd>(lParam), message, wParam, lParam);
        break;
    case plat::WM_DRAWITEM:
    case plat::WM_MEASUREITEM:
        if (passItemRequest(hwnd, message, wParam, lParam)) return 1;
        break;
    case plat::WM_INITMENUPOPUP: {
        plat::LResult r = 0;
        if (passMenuPopup(hwnd, wParam, lParam, &r)) return r;
        break;
    }
    case plat::WM_INITMENU:
    case plat::WM_LBUTTONDOWN:
        // Click activation: the window a click lands in becomes the active one.
        w::sendMessage(hwnd, plat::WM_ACTIVATE, plat::WA_CLICKACTIVE, 0);
        break;
    case plat::WM_SETCURSOR: {
        plat::LResult r = w::defWindowProc(hwnd, message, wParam, lParam);
        if (!r) w::setCursor(w::loadCursor(plat::IDC_ARROW));
        return r;
    }
    case TKM_CLOSE:
        return w::defWindowProc(hwnd, plat::WM_CLOSE, 0, 0);
    default:
        break;
    }
    return w::defWindowProc(hwnd, message, wParam, lParam);
}

bool Toolkit::ensureWindowClass() {
    std::lock_guard<std::mutex> lock(registrationMutex);
    if (registered) return true;
    w::WindowClass cls;
    cls.style = plat::CS_GLOBALCLASS;
    cls.proc = &Toolkit::classProc;
    cls.name = kWindowClassName;
    cls.background = plat::gdi::getSysColor(plat::gdi::COLOR_BTNFACE);
    cls.hasBackground = true;
    w::WindowClass existing;
    registered = w::registerClass(cls) || w::getClassInfo(kWindowClassName, &existing);
    if (!registered) reportFailure(nullptr, u"Window Registration Failed!");
    return registered;
}

void Toolkit::openAddress(const std::u16string& address) {
    std::string utf8 = plat::text::toUtf8(address.data(), address.size());
    if (!plat::process::openAddress(utf8))
        std::fprintf(stderr, "kinoptic: no program of the desktop could open '%s'\n", utf8.c_str());
}

void Toolkit::reportFailure(w::Hwnd owner, const char16_t* text) {
    FailureHandler h = failureHandler;
    if (h && text) h(owner, text);
}

Toolkit::FailureHandler Toolkit::setFailureHandler(FailureHandler handler) {
    FailureHandler old = failureHandler;
    failureHandler = handler ? handler : &defaultFailureHandler;
    return old;
}

const Toolkit::DropQueries& Toolkit::dropQueries() {
    return drops;
}

void Toolkit::setDropQueries(const DropQueries& queries) {
    drops = queries;
}

void Toolkit::runOnThreadOf(w::Hwnd hwnd, const std::function<void()>& job, uint32_t takeWithinMs) {
    if (!job) return;
    if (!hwnd || !w::isWindow(hwnd) || w::getWindowThreadId(hwnd) == plat::thread::currentThreadId()) {
        job();
        return;
    }
    plat::LResult ignored = 0;
    if (w::sendMessageTimeout(hwnd, TKM_RUN, 0, reinterpret_cast<plat::LParam>(&job), takeWithinMs, &ignored))
        return;
    // A window that went meanwhile took its work with it; one still there has a stuck thread.
    if (w::isWindow(hwnd))
        std::fprintf(stderr, "kinoptic: a window's thread took no job within %u ms; the job was not run\n",
                     unsigned(takeWithinMs));
}

} // namespace s::gui::win
