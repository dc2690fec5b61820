// The message box dialog and its modal loop.
#include "platform/controls/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/controls/Internal.h"
#include "platform/display/Display.h"
#include "platform/process/Process.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"
#include "platform/window/Find.h"

namespace plat::controls {

using namespace detail;

namespace {

// One row of the language table: a language key matched as a prefix of the user's language by
// buttonTexts.
struct LanguageTexts {
    const char* language; // language, or language and region
    ButtonTexts texts;
};

// OK, Yes, No and Cancel in the languages the program speaks.
const LanguageTexts kTexts[] = {
    {"en", {u"OK", u"Yes", u"No", u"Cancel"}},         {"zh_TW", {u"確定", u"是", u"否", u"取消"}},
    {"zh_HK", {u"確定", u"是", u"否", u"取消"}},       {"zh", {u"确定", u"是", u"否", u"取消"}},
    {"el", {u"OK", u"Ναι", u"Όχι", u"Άκυρο"}},         {"fr", {u"OK", u"Oui", u"Non", u"Annuler"}},
    {"it", {u"OK", u"Sì", u"No", u"Annulla"}},         {"ja", {u"OK", u"はい", u"いいえ", u"キャンセル"}},
    {"ko", {u"확인", u"예", u"아니요", u"취소"}},      {"hu", {u"OK", u"Igen", u"Nem", u"Mégse"}},
    {"pl", {u"OK", u"Tak", u"Nie", u"Anuluj"}},        {"ar", {u"موافق", u"نعم", u"لا", u"إلغاء"}},
    {"id", {u"OK", u"Ya", u"Tidak", u"Batal"}},        {"be", {u"OK", u"Так", u"Не", u"Скасаваць"}},
    {"bg", {u"OK", u"Да", u"Не", u"Отказ"}},           {"cs", {u"OK", u"Ano", u"Ne", u"Zrušit"}},
    {"sr_Latn", {u"U redu", u"Da", u"Ne", u"Otkaži"}}, {"sr", {u"У реду", u"Да", u"Не", u"Откажи"}},
    {"da", {u"OK", u"Ja", u"Nej", u"Annuller"}},       {"de", {u"OK", u"Ja", u"Nein", u"Abbrechen"}},
    {"et", {u"OK", u"Jah", u"Ei", u"Loobu"}},          {"hr", {u"U redu", u"Da", u"Ne", u"Odustani"}},
    {"nl", {u"OK", u"Ja", u"Nee", u"Annuleren"}},      {"fa", {u"تأیید", u"بله", u"خیر", u"لغو"}},
    {"pt", {u"OK", u"Sim", u"Não", u"Cancelar"}},      {"ro", {u"OK", u"Da", u"Nu", u"Anulare"}},
    {"ru", {u"ОК", u"Да", u"Нет", u"Отмена"}},         {"sk", {u"OK", u"Áno", u"Nie", u"Zrušiť"}},
    {"fi", {u"OK", u"Kyllä", u"Ei", u"Peruuta"}},      {"es", {u"Aceptar", u"Sí", u"No", u"Cancelar"}},
    {"sv", {u"OK", u"Ja", u"Nej", u"Avbryt"}},         {"tr", {u"Tamam", u"Evet", u"Hayır", u"İptal"}},
    {"uk", {u"OK", u"Так", u"Ні", u"Скасувати"}},      {"vi", {u"OK", u"Có", u"Không", u"Hủy"}},
    {"vec", {u"OK", u"Sì", u"No", u"Anuła"}},
};

// The window class name registered once by registerBoxClass and used by messageBox to create the
// box.
constexpr const char16_t* kBoxClass = u"KnMessageBox";
// Side of the square icon, in pixels; the text area is also at least this tall when an icon is
// shown.
constexpr int32_t kIcon = 32;
constexpr int32_t kMargin = 14;
// Every button has this fixed size, whatever its text.
constexpr int32_t kButtonW = 84;
constexpr int32_t kButtonH = 26;
constexpr int32_t kGap = 8;

// Guards script() between setMessageBoxScript and the copy messageBox takes before a headless box
// asks it.
std::mutex scriptMutex;
// The object is heap-allocated and never freed, so it outlives static destruction and stays usable
// from code that runs late in shutdown.
MessageBoxScript& script() {
    static MessageBoxScript* s = new MessageBoxScript;
    return *s;
}

// Per-box state kept in boxes(), keyed by the box's window; messageBox fills it after creation and
// boxProc writes answer, which ends the modal loop.
struct BoxData {
    uint32_t type = 0;
    std::u16string text;
    // 0 means no answer yet; the modal loop in messageBox runs until this becomes nonzero.
    int32_t answer = 0;
    // The answer for the close button, WM_CLOSE and Escape when there is no Cancel button.
    int32_t closeAnswer = IDCANCEL;
    bool hasCancel = false;
    // Client-area rectangle the text is drawn in, computed once in messageBox from the measured
    // text size.
    Rect textRect;
};

Store<BoxData>& boxes() {
    static Store<BoxData>* s = new Store<BoxData>;
    return *s;
}

// Returns the last path component of the program path without its final extension, converted from
// UTF-8 (code page 65001); "/usr/bin/tool.bin" gives "tool".
std::u16string programName() {
    std::string path = process::programPath();
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    // A leading dot is kept, so ".hidden" stays whole rather than becoming empty.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    std::u16string out(name.size() + 1, u'\0');
    int32_t n = text::toWide(65001, name.data(), int32_t(name.size()), out.data(), int32_t(out.size()));
    // A negative result from the conversion gives an empty name.
    out.resize(size_t(std::max(0, n)));
    return out;
}

// Draws one of three colored shapes at (x, y): a red disc for errors, an amber triangle for
// warnings, otherwise a blue disc, with a glyph centered on top. An icon value of 0 draws nothing.
void drawIcon(gdi::Hdc dc, int32_t x, int32_t y, uint32_t icon) {
    if (!icon) return;
    Rect r{x, y, x + kIcon, y + kIcon};
    ColorRef color = icon == MB_ICONERROR         ? rgb(200, 40, 40)
                     : icon == MB_ICONEXCLAMATION ? rgb(230, 170, 20)
                                                  : rgb(40, 110, 200);
    const char16_t* glyph = icon == MB_ICONERROR         ? u"\u2715"
                            : icon == MB_ICONEXCLAMATION ? u"!"
                            : icon == MB_ICONQUESTION    ? u"?"
                                                         : u"i";
    if (icon == MB_ICONEXCLAMATION) {
        // A triangle, one row at a time.
        for (int32_t row = 0; row < kIcon - 2; ++row) {
            // Half-width grows linearly from 0 at the top row to about kIcon/2 at the bottom: for
            // row 29, 29*32/60 = 15.
            int32_t half = row * kIcon / (2 * (kIcon - 2));
            gdi::fillSolidRect(
                dc, Rect{x + kIcon / 2 - half, y + 1 + row, x + kIcon / 2 + half + 1, y + 2 + row}, color);
        }
    } else {
        // A round rectangle whose corner ellipse equals the full size is a disc.
        gdi::Hrgn disc = gdi::createRoundRectRgn(r.left, r.top, r.right, r.bottom, kIcon, kIcon);
        gdi::fillRgn(dc, disc, color);
        gdi::deleteRegion(disc);
    }
    gdi::LogFont lf;
    lf.height = -18;
    lf.weight = gdi::FW_BOLD;
    std::u16string face = gdi::kDialogFace;
    std::copy(face.begin(), face.end(), lf.faceName);
    // Created on the first call and reused for every later icon; the bold face and height do not
    // depend on the icon.
    static gdi::Hfont bold = gdi::createFontIndirect(lf);
    gdi::Hfont old = gdi::selectFont(dc, bold);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, icon == MB_ICONEXCLAMATION ? rgb(0, 0, 0) : rgb(255, 255, 255));
    Rect tr = r;
    // Moves the "!" down so it sits in the wider lower part of the triangle.
    if (icon == MB_ICONEXCLAMATION) tr.top += 6;
    gdi::drawText(dc, glyph, -1, &tr,
                  gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    gdi::selectFont(dc, old);
}

namespace {

// Paints the white text area over a button-face strip at the bottom, then the icon at the top left
// and the wrapped text in its precomputed rectangle.
void paintBox(Hwnd hwnd, BoxData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(hwnd, &rc);
    // Same strip height messageBox uses when sizing the box: 26 + 16 + 4 = 46 pixels.
    int32_t strip = kButtonH + 2 * kGap + 4;
    gdi::fillSolidRect(dc, Rect{rc.left, rc.top, rc.right, rc.bottom - strip},
                       gdi::getSysColor(gdi::COLOR_WINDOW));
    gdi::fillSolidRect(dc, Rect{rc.left, rc.bottom - strip, rc.right, rc.bottom},
                       gdi::getSysColor(gdi::COLOR_BTNFACE));
    drawIcon(dc, kMargin, kMargin, d->type & MB_ICONMASK);
    gdi::selectFont(dc, gdi::stockFont());
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, gdi::getSysColor(gdi::COLOR_WINDOWTEXT));
    Rect tr = d->textRect;
    gdi::drawText(dc, d->text.c_str(), int32_t(d->text.size()), &tr, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
}

} // namespace

LResult boxProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    // The data is fetched before it is made, so on WM_NCCREATE d is still null and that message
    // goes to the default procedure.
    BoxData* d = boxes().get(hwnd);
    if (message == WM_NCCREATE) boxes().make(hwnd);
    if (!d) return window::defWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        boxes().drop(hwnd);
        return 0;
    case WM_COMMAND: {
        int32_t id = int32_t(loWord(wParam));
        // Escape arrives as IDCANCEL; in a box without Cancel it gives the close answer instead,
        // IDNO or IDOK.
        if (id == IDCANCEL && !d->hasCancel) id = d->closeAnswer; // Escape in a box without Cancel
        // Only the four answer ids end the box; other commands are ignored.
        if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO) d->answer = id;
        return 0;
    }
    case WM_CLOSE:
        // The box is not destroyed here; setting the answer lets the modal loop end and messageBox
        // destroys it.
        d->answer = d->closeAnswer;
        return 0;
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintBox(hwnd, d, ps.hdc); });
    }
}

// The lambda runs on the first call only; its result, success or failure, is returned by every
// later call.
bool registerBoxClass() {
    static bool ok = [] {
        initCommonControls();
        window::WindowClass c;
        c.name = kBoxClass;
        c.proc = &boxProc;
        c.cursor = window::loadCursor(IDC_ARROW);
        return window::registerClass(c);
    }();
    return ok;
}

} // namespace

// A key matches only when the language equals it or continues with '_' or '-': "pt_BR" matches
// "pt", "zh_TW" matches both "zh" and "zh_TW" and takes the longer, "zhx" matches nothing. No
// match, including an empty language, gives English, the first row.
ButtonTexts buttonTexts(const std::string& language) {
    // The longest key that the language starts with: "zh_TW" before "zh".
    const LanguageTexts* best = nullptr;
    size_t bestLength = 0;
    for (const auto& t : kTexts) {
        size_t n = std::strlen(t.language);
        if (language.compare(0, n, t.language) != 0) continue;
        if (language.size() > n && language[n] != '_' && language[n] != '-') continue;
        if (n > bestLength) {
            best = &t;
            bestLength = n;
        }
    }
    return best ? best->texts : kTexts[0].texts;
}

void setMessageBoxScript(MessageBoxScript s) {
    std::lock_guard<std::mutex> lock(scriptMutex);
    // Moving in an empty function replaces any earlier script, which headless boxes then treat as
    // no script.
    script() = std::move(s);
}

// Builds the buttons, sizes and centers the box, disables the thread's other visible windows, then
// pumps messages until an answer is set; on a headless display the script may answer first.
// Windows are re-enabled and the box destroyed before returning.
int32_t messageBox(Hwnd owner, const char16_t* text, const char16_t* caption, uint32_t type) {
    display::Display* disp = display::current();
    // Returns 0 without any window when there is no display or the class cannot be registered.
    if (!disp || !registerBoxClass()) return 0;
    uint32_t kind = type & MB_TYPEMASK;
    ButtonTexts names = buttonTexts(process::userLanguage());
    struct B {
        int32_t id;
        const char16_t* text;
    };
    std::vector<B> buttons;
    switch (kind) {
    case MB_OKCANCEL:
        buttons = {{IDOK, names.ok}, {IDCANCEL, names.cancel}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, names.yes}, {IDNO, names.no}, {IDCANCEL, names.cancel}};
        break;
    case MB_YESNO:
        buttons = {{IDYES, names.yes}, {IDNO, names.no}};
        break;
    default:
        // MB_OK and any type value not listed fall back to a single OK button.
        buttons = {{IDOK, names.ok}};
        break;
    }
    bool hasCancel = kind == MB_OKCANCEL || kind == MB_YESNOCANCEL;
    // MB_YESNOCANCEL and MB_OKCANCEL close as IDCANCEL, MB_YESNO as IDNO, anything else as IDOK.
    int32_t closeAnswer = hasCancel ? IDCANCEL : (kind == MB_YESNO ? IDNO : IDOK);
    std::u16string body = text ? text : u"";
    std::u16string title = caption ? caption : programName();

    // Size: the text wrapped at a third of the screen, at least as wide as the buttons.
    Rect screen = disp->workArea();
    // Width the icon takes from the text column, including the gap after it; 0 without an icon.
    int32_t icon = (type & MB_ICONMASK) ? kIcon + kMargin : 0;
    // Buttons with gaps between but not after the last: three buttons give 3*(84+8)-8 = 268.
    int32_t buttonsW = int32_t(buttons.size()) * (kButtonW + kGap) - kGap;
    // For a 1920-pixel work area text wraps at 640; below 720 pixels the floor of 240 applies.
    int32_t wrapAt = std::max(240, screen.width() / 3);
    Rect calc{0, 0, wrapAt, 0};
    {
        // A 1-by-1 memory device context only to measure the wrapped text with the same stock font
        // paintBox uses; DT_CALCRECT grows calc instead of drawing.
        gdi::Hbitmap bmp = gdi::createDibSection(1, 1, nullptr);
        gdi::Hdc mdc = gdi::createCompatibleDc(nullptr);
        gdi::selectBitmap(mdc, bmp);
        gdi::selectFont(mdc, gdi::stockFont());
        gdi::drawText(mdc, body.c_str(), int32_t(body.size()), &calc,
                      gdi::DT_WORDBREAK | gdi::DT_NOPREFIX | gdi::DT_CALCRECT);
        gdi::deleteDc(mdc);
        gdi::deleteBitmap(bmp);
    }
    // Text height is at least the icon's 32 when there is an icon and at most two thirds of the
    // work area; taller text is cut off.
    int32_t textH = std::min(std::max(calc.height(), icon ? kIcon : 0), screen.height() * 2 / 3);
    // Example: 300-pixel text with an icon gives 28+46+300 = 374 against 28+268 = 296 for three
    // buttons, so 374; 200 is the floor.
    int32_t w = std::max(2 * kMargin + icon + calc.width(), 2 * kMargin + buttonsW);
    w = std::max(w, 200);
    int32_t strip = kButtonH + 2 * kGap + 4;
    int32_t h = 2 * kMargin + textH + strip;
    Rect around = screen;
    // Centers over the owner's top-level window when the owner is visible, otherwise over the work
    // area.
    if (owner && window::isWindowVisible(owner)) window::getWindowRect(window::getTopLevel(owner), &around);
    int32_t x = around.left + (around.width() - w) / 2, y = around.top + (around.height() - h) / 2;
    // The max keeps the upper bound at least the lower one, so a box wider or taller than the work
    // area is pinned to its left or top edge.
    x = std::clamp(x, screen.left, std::max(screen.left, screen.right - w));
    y = std::clamp(y, screen.top, std::max(screen.top, screen.bottom - h));

    // Modal over the calling thread's windows.
    uint32_t me = thread::currentThreadId();
    // Collected before the box exists so the box itself is never disabled; windows already
    // disabled or hidden are left alone and so not re-enabled later.
    std::vector<Hwnd> disabled;
    for (Hwnd t : window::threadTopLevels(me))
        if (window::isWindowEnabled(t) && window::isWindowVisible(t)) disabled.push_back(t);
    Hwnd ownerTop = owner ? window::getTopLevel(owner) : nullptr;

    Hwnd box = window::createWindowEx(WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0),
                                      kBoxClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, w,
                                      h, ownerTop, 0, nullptr);
    // Failure here returns before any window was disabled.
    if (!box) return 0;
    for (Hwnd t : disabled)
        window::enableWindow(t, false);
    // The data exists because boxProc made it on WM_NCCREATE during createWindowEx.
    BoxData* d = boxes().get(box);
    d->type = type;
    d->text = body;
    d->hasCancel = hasCancel;
    d->closeAnswer = closeAnswer;
    // Text shorter than the icon is centered against it: text 16 high beside a 32 icon starts 8
    // pixels lower.
    d->textRect = Rect{kMargin + icon, kMargin + std::max(0, (textH - calc.height()) / 2), w - kMargin,
                       kMargin + textH};
    // The default-button field is clamped to the last button, so MB_DEFBUTTON3 on a Yes-No box
    // selects No.
    size_t def = std::min<size_t>(((type & MB_DEFMASK) >> 8), buttons.size() - 1);
    // Buttons are right-aligned in the bottom strip, laid left to right in the order built above.
    int32_t bx = w - kMargin - buttonsW, by = h - kGap - 2 - kButtonH;
    std::vector<Hwnd> made;
    for (size_t i = 0; i < buttons.size(); ++i) {
        uint32_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        made.push_back(window::createWindowEx(0, WC_BUTTON, buttons[i].text, style, bx, by, kButtonW,
                                              kButtonH, box, buttons[i].id, nullptr));
        bx += kButtonW + kGap;
    }
    window::showWindow(box, SW_SHOW);
    window::setForegroundWindow(box);
    // Keyboard focus starts on the default button.
    window::setFocus(made[def]);
    window::updateWindow(box);
    for (Hwnd b : made)
        window::updateWindow(b);

    // The script is copied under the lock and called without it, so a script may call
    // setMessageBoxScript without deadlocking.
    MessageBoxScript s;
    {
        std::lock_guard<std::mutex> lock(scriptMutex);
        s = script();
    }
    bool headless = std::strcmp(disp->name(), "headless") == 0;
    if (headless) {
        MessageBoxShown shown;
        shown.box = box;
        shown.text = body;
        shown.caption = title;
        shown.type = type;
        for (const B& b : buttons)
            shown.buttons.push_back(b.text);
        int32_t a = s ? s(shown) : closeAnswer;
        // An answer of 0 keeps the box open for the loop below, where injected input can answer
        // it.
        if (a) d->answer = a;
    }

    bool quit = false;
    int32_t quitCode = 0;
    window::Msg m;
    // Messages for every window of the thread are pumped, so timers, painting and cross-thread
    // calls keep being served while the box is open.
    while (!d->answer && window::isWindow(box)) {
        // getMessage returns false on a quit message; the box then closes with its close answer
        // and the quit is posted again after cleanup.
        if (!window::getMessage(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int32_t(m.wParam);
            d->answer = closeAnswer;
            break;
        }
        // Messages isDialogMessage takes for the box are not translated or dispatched again.
        if (isDialogMessage(box, &m)) continue;
        window::translateMessage(&m);
        window::dispatchMessage(&m);
    }
    // If the box window was destroyed some other way, the close answer is returned.
    int32_t answer = window::isWindow(box) ? d->answer : closeAnswer;
    // Windows are re-enabled before the box is destroyed, then the owner's top-level window is
    // activated if it still exists.
    for (Hwnd t : disabled)
        window::enableWindow(t, true);
    window::destroyWindow(box);
    if (ownerTop && window::isWindow(ownerTop)) window::setActiveWindow(ownerTop);
    // Reposts the quit so the caller's own message loop also ends with the same code.
    if (quit) window::postQuitMessage(quitCode);
    return answer;
}

} // namespace plat::controls
