// The control classes driven headless through their messages and injected input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/Clipboard.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MessageBox.h"
#include "platform/process/Process.h"
#include "platform/shell/Clipboard.h"
#include "platform/window/Find.h"
#include "tests/platform/WinTestKit.h"

using namespace plat;
using namespace plat::controls;
using plat::window::Hwnd;

namespace {

// Fixture for every control test: each test gets a fresh top-level window as the dialog parent,
// made active so injected keys reach its controls, while the message log records what the dialog
// receives. The helpers click() and key() inject input and then pump, so a test can check the
// effects as soon as they return. commands() and count() read that log afterwards.
class Controls : public ::testing::Test {
  protected:
    // wintest::setup() runs before initCommonControls(), and the ASSERT stops the test at once if
    // the control classes cannot be registered. Tests that count other messages add them with
    // their own watch call, as ClickOutsideClosesAndIsNotPassedOn does for WM_LBUTTONDOWN and
    // WM_INITMENUPOPUP.
    void SetUp() override {
        wintest::setup();
        ASSERT_TRUE(initCommonControls());
        dlg_ = wintest::top(100, 100, 400, 300);
        // Without activation the injected keystrokes of the keyboard tests would have no window of
        // this dialog to go to.
        window::setActiveWindow(dlg_);
        wintest::watch({WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLORBTN, WM_CTLCOLORSTATIC});
    }
    // The controls made by make() are children of dlg_. Pumping afterwards handles what the
    // destruction posted, so it is not left queued for the next test on this thread.
    void TearDown() override {
        window::destroyWindow(dlg_);
        window::pumpPending();
    }
    // Every control is a visible child of dlg_, and `id` becomes its control id. commands()
    // matches that id against the low word of WM_COMMAND's wParam, so each control a test checks
    // needs an id of its own.
    Hwnd make(const char16_t* cls, const char16_t* text, uint32_t style, int x, int y, int w, int h, int id) {
        return window::createWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg_, id,
                                      nullptr);
    }
    // The notification codes the dialog received by WM_COMMAND from control `id`.
    std::vector<uint32_t> commands(uint32_t id) {
        std::vector<uint32_t> out;
        // WM_COMMAND carries the control id in the low word and the notification code in the high
        // word. The output keeps arrival order, so tests can compare whole sequences such as
        // {EN_UPDATE, EN_CHANGE}.
        for (auto& s : wintest::seen())
            if (s.message == WM_COMMAND && loWord(s.wParam) == id) out.push_back(hiWord(s.wParam));
        return out;
    }
    // Counts a message of the given kind from any sender, for the kinds that carry no control id.
    int count(uint32_t message) {
        int n = 0;
        for (auto& s : wintest::seen())
            n += s.message == message;
        return n;
    }
    // (x, y) are client coordinates of h. The default (5, 5) falls inside every control made in
    // these tests, since none is under 20 pixels high. The point is turned into screen coordinates
    // because the screen injects input there.
    static void click(Hwnd h, int x = 5, int y = 5) {
        Point p{x, y};
        window::clientToScreen(h, &p);
        wintest::screen()->injectClick(p.x, p.y);
        window::pumpPending();
    }
    // Key down then key up, then a pump, so a single keystroke is fully handled before the caller
    // checks focus or state.
    static void key(uint32_t vk) {
        wintest::screen()->injectKey(vk, true);
        wintest::screen()->injectKey(vk, false);
        window::pumpPending();
    }
    Hwnd dlg_ = nullptr;
};

// A second initCommonControls() call still reports success, and each class can be looked up by
// name. The failure label narrows the first four UTF-16 units of the name to char.
TEST_F(Controls, ClassesAreRegisteredOnce) {
    EXPECT_TRUE(initCommonControls());
    for (const char16_t* name : {WC_BUTTON, WC_STATIC, WC_EDIT}) {
        window::WindowClass c;
        EXPECT_TRUE(window::getClassInfo(name, &c)) << std::string(name, name + 4);
    }
    // Class names compare without regard to case, as the toolkit writes them in capitals.
    Hwnd b = make(u"BUTTON", u"OK", BS_PUSHBUTTON, 0, 0, 80, 24, 1);
    // The upper-case name resolves to the same class, or creation would return null.
    EXPECT_NE(b, nullptr);
}

// One click scenario: the button style, whether a second click follows quickly, the BM_GETCHECK
// result afterwards, and the notification codes expected in order.
struct ClickCase {
    const char* name;
    uint32_t style;
    bool clickTwice;
    uint32_t checkAfter;
    std::vector<uint32_t> codes;
};

// Each case gets its own button and id, stacked 30 pixels apart (id 12 sits at y = 10 + 2·30 =
// 70), so a click hits only that button. The table's expectations: without BS_NOTIFY a double
// click gives two BN_CLICKED, and with it the second becomes BN_DOUBLECLICKED. An auto check box
// toggles back, a radio stays checked, and a manual check box notifies but keeps its state.
TEST_F(Controls, ButtonClicksByMouse) {
    const ClickCase cases[] = {
        {"push", BS_PUSHBUTTON, false, BST_UNCHECKED, {BN_CLICKED}},
        {"auto check once", BS_AUTOCHECKBOX, false, BST_CHECKED, {BN_CLICKED}},
        // The second press comes fast enough to be a double click.
        {"auto check twice", BS_AUTOCHECKBOX, true, BST_UNCHECKED, {BN_CLICKED, BN_CLICKED}},
        {"manual check", BS_CHECKBOX, false, BST_UNCHECKED, {BN_CLICKED}},
        {"push with notify", BS_PUSHBUTTON | BS_NOTIFY, true, BST_UNCHECKED, {BN_CLICKED, BN_DOUBLECLICKED}},
        {"radio double", BS_AUTORADIOBUTTON, true, BST_CHECKED, {BN_CLICKED, BN_DOUBLECLICKED}},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case keeps the notifications of earlier buttons out of this case's
        // commands().
        wintest::clearSeen();
        Hwnd b = make(WC_BUTTON, u"Button", c.style, 10, 10 + (id - 10) * 30, 120, 24, id);
        click(b);
        if (c.clickTwice) click(b);
        EXPECT_EQ(commands(uint32_t(id)), c.codes);
        EXPECT_EQ(window::sendMessage(b, BM_GETCHECK, 0, 0), LResult(c.checkAfter));
        // A mouse click also gives the clicked button the focus.
        EXPECT_EQ(window::getFocus(), b);
        ++id;
    }
}

// Presses inside, drags outside and releases. The pushed look must follow the pointer, no
// BN_CLICKED may arrive, and the mouse capture must be released.
TEST_F(Controls, ButtonReleasedOutsideDoesNotClick) {
    Hwnd b = make(WC_BUTTON, u"Push", BS_PUSHBUTTON, 10, 10, 80, 24, 7);
    // (200, 200) in the button's client coordinates lies outside its 80×24 area.
    Point in{5, 5}, out{200, 200};
    window::clientToScreen(b, &in);
    window::clientToScreen(b, &out);
    auto* s = wintest::screen();
    s->injectMouseMove(in.x, in.y);
    s->injectButton(0, true);
    window::pumpPending();
    // Pushed while the button is held down inside.
    EXPECT_TRUE(window::sendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    s->injectMouseMove(out.x, out.y);
    window::pumpPending();
    EXPECT_FALSE(window::sendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    s->injectButton(0, false);
    window::pumpPending();
    EXPECT_TRUE(commands(7).empty());
    EXPECT_EQ(window::getCapture(), nullptr);
}

// a starts a group with WS_GROUP, b and c belong to it, and `other` starts a second group with its
// own WS_GROUP. Checking `a` and `other` first lets the click on c show which checks are cleared
// and which survive.
TEST_F(Controls, AutoRadioChecksOneOfItsGroup) {
    Hwnd a = make(WC_BUTTON, u"A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 80, 20, 1);
    Hwnd b = make(WC_BUTTON, u"B", BS_AUTORADIOBUTTON, 10, 40, 80, 20, 2);
    Hwnd c = make(WC_BUTTON, u"C", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 3);
    Hwnd other = make(WC_BUTTON, u"D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 4);
    window::sendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    window::sendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    click(c);
    EXPECT_EQ(window::sendMessage(a, BM_GETCHECK, 0, 0), LResult(BST_UNCHECKED));
    EXPECT_EQ(window::sendMessage(b, BM_GETCHECK, 0, 0), LResult(BST_UNCHECKED));
    EXPECT_EQ(window::sendMessage(c, BM_GETCHECK, 0, 0), LResult(BST_CHECKED));
    EXPECT_EQ(window::sendMessage(other, BM_GETCHECK, 0, 0), LResult(BST_CHECKED)) << "another group";
    // Tab stops at the checked button of the group.
    EXPECT_TRUE(window::getWindowLong(c, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(window::getWindowLong(a, GWL_STYLE) & WS_TABSTOP);
}

// Tab order follows creation order: edit, box, the disabled button, OK, Cancel. The expectations
// show the disabled button passed over and the wrap from Cancel back to the edit.
TEST_F(Controls, KeyboardPressesAndMovesTheFocus) {
    Hwnd edit = make(WC_EDIT, u"", WS_TABSTOP | WS_BORDER, 10, 10, 100, 22, 50);
    Hwnd box = make(WC_BUTTON, u"Box", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 40, 100, 20, 2);
    Hwnd skipped = make(WC_BUTTON, u"Off", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 10, 70, 80, 24, 3);
    Hwnd ok = make(WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 100, 80, 24, IDOK);
    Hwnd cancel = make(WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 100, 100, 80, 24, IDCANCEL);
    (void)skipped;
    window::setFocus(edit);
    key(VK_TAB);
    EXPECT_EQ(window::getFocus(), box);
    key(VK_SPACE);
    EXPECT_EQ(window::sendMessage(box, BM_GETCHECK, 0, 0), LResult(BST_CHECKED));
    key(VK_TAB);
    EXPECT_EQ(window::getFocus(), ok) << "the disabled button is passed over";
    key(VK_TAB);
    EXPECT_EQ(window::getFocus(), cancel);
    key(VK_TAB);
    EXPECT_EQ(window::getFocus(), edit) << "wraps around";
    auto* s = wintest::screen();
    // Shift stays down across key(VK_TAB), so the key is Shift+Tab and goes backwards from the
    // edit to Cancel.
    s->injectKey(VK_SHIFT, true);
    key(VK_TAB);
    s->injectKey(VK_SHIFT, false);
    window::pumpPending();
    EXPECT_EQ(window::getFocus(), cancel);

    // Return presses the focused push button, or the default one from elsewhere.
    wintest::clearSeen();
    key(VK_RETURN);
    EXPECT_EQ(commands(IDCANCEL), std::vector<uint32_t>{BN_CLICKED});
    window::setFocus(edit);
    key(VK_RETURN);
    EXPECT_EQ(commands(IDOK), std::vector<uint32_t>{BN_CLICKED});
    // Clearing again matters: the Return above already logged a BN_CLICKED from IDCANCEL, and
    // without the clear the Escape check would see two.
    wintest::clearSeen();
    key(VK_ESCAPE);
    EXPECT_EQ(commands(IDCANCEL), std::vector<uint32_t>{BN_CLICKED});
}

// b gives up the default style and a takes it. The trailing 1 on BM_SETSTYLE is part of the
// request.
TEST_F(Controls, SetStyleMakesTheDefaultButton) {
    Hwnd a = make(WC_BUTTON, u"A", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
    Hwnd b = make(WC_BUTTON, u"B", BS_DEFPUSHBUTTON, 100, 10, 80, 24, 2);
    window::sendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, 1);
    window::sendMessage(a, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
    // BS_TYPEMASK isolates the button type within the style.
    EXPECT_EQ(window::getWindowLong(a, GWL_STYLE) & BS_TYPEMASK, intptr_t(BS_DEFPUSHBUTTON));
    EXPECT_TRUE(window::getWindowLong(a, GWL_STYLE) & WS_CHILD) << "only the low word changes";
    // The dialog code tells dialog handling that `a` is now the default push button.
    EXPECT_EQ(window::sendMessage(a, WM_GETDLGCODE, 0, 0), LResult(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
    // A Return key-down addressed to the dialog is handed to isDialogMessage() directly, not
    // injected. So the click must come from the dialog's search for its default button, which now
    // has to find `a` and not b.
    window::Msg m;
    m.hwnd = dlg_;
    m.message = WM_KEYDOWN;
    m.wParam = VK_RETURN;
    EXPECT_TRUE(isDialogMessage(dlg_, &m));
    EXPECT_EQ(commands(1), std::vector<uint32_t>{BN_CLICKED});
    EXPECT_TRUE(commands(2).empty());
}

// The parent's handler answers WM_CTLCOLORSTATIC with a red brush and paints owner-drawn items
// blue. Pixels on the screen then show which message each button used for its background.
TEST_F(Controls, ButtonsAskTheParentForColoursAndOwnerDrawing) {
    Hwnd push = make(WC_BUTTON, u"P", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
    Hwnd check = make(WC_BUTTON, u"C", BS_AUTOCHECKBOX, 10, 40, 80, 20, 2);
    Hwnd owner = make(WC_BUTTON, u"O", BS_OWNERDRAW, 10, 70, 80, 24, 3);
    // 0xFFFF is a marker: any WM_DRAWITEM overwrites it, so the later check for 0 shows a draw
    // took place with no state bits.
    uint32_t drawnState = 0xFFFF;
    wintest::handle(dlg_, [&](Hwnd, uint32_t msg, WParam, LParam l, LResult& r) {
        if (msg == WM_CTLCOLORSTATIC) {
            r = ctlColorBrush(rgb(255, 0, 0));
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* di = reinterpret_cast<DrawItemStruct*>(l);
            drawnState = di->itemState;
            gdi::fillSolidRect(di->hdc, di->rcItem, rgb(0, 0, 255));
            r = 1;
            return true;
        }
        return false;
    });
    // Invalidating the whole dialog with erase, pumping, and presenting makes the screen pixels
    // read below reflect the new painting.
    window::invalidateRect(dlg_, nullptr, true);
    window::pumpPending();
    window::present(dlg_);
    EXPECT_GE(count(WM_CTLCOLORBTN), 1);
    EXPECT_GE(count(WM_CTLCOLORSTATIC), 1);
    Point pc{60, 18};
    window::clientToScreen(check, &pc);
    // A point inside the check box's area is expected red, so a check box takes its background
    // from WM_CTLCOLORSTATIC.
    EXPECT_EQ(wintest::screen()->pixel(pc.x, pc.y), rgb(255, 0, 0)) << "the check box's background";
    Point po{40, 12};
    window::clientToScreen(owner, &po);
    EXPECT_EQ(wintest::screen()->pixel(po.x, po.y), rgb(0, 0, 255));
    EXPECT_EQ(drawnState, 0u);
    // Disabling the owner-drawn button repaints it, and the new WM_DRAWITEM carries ODS_DISABLED.
    window::enableWindow(owner, false);
    window::pumpPending();
    EXPECT_EQ(drawnState, ODS_DISABLED);
    (void)push;
}

// Only the static with SS_NOTIFY reports STN_CLICKED. The plain one reports nothing, yet
// windowFromPoint still returns it.
TEST_F(Controls, StaticNotifiesOnlyWithTheStyle) {
    Hwnd plain = make(WC_STATIC, u"plain", SS_LEFT, 10, 10, 100, 20, 1);
    Hwnd notify = make(WC_STATIC, u"notify", SS_CENTER | SS_NOTIFY, 10, 40, 100, 20, 2);
    click(plain);
    click(notify);
    EXPECT_TRUE(commands(1).empty());
    EXPECT_EQ(commands(2), std::vector<uint32_t>{STN_CLICKED});
    EXPECT_EQ(window::windowFromPoint([&] {
                  Point p{5, 5};
                  window::clientToScreen(plain, &p);
                  return p;
              }()),
              plain)
        << "found, though it lets clicks through";
}

// One alignment case and the third of the 300-pixel-wide label where its text must show up.
struct AlignCase {
    uint32_t style;
    int inkFrom; // where the text's ink lies: 0 left third, 1 middle, 2 right third
};

// Each label is 300 pixels wide and 20 high, stacked 30 pixels apart. Pixels whose red channel is
// under 100 count as ink, and x / 100 sorts them into thirds, so x = 250 counts for third 2. Only
// the expected third may hold any ink.
TEST_F(Controls, StaticAlignment) {
    const AlignCase cases[] = {{SS_LEFT, 0}, {SS_CENTER, 1}, {SS_RIGHT, 2}, {SS_LEFTNOWORDWRAP, 0}};
    int y = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Hwnd s = make(WC_STATIC, u"III", c.style, 10, y, 300, 20, 1);
        window::pumpPending();
        gdi::Hdc dc = window::getDC(s);
        int third[3] = {0, 0, 0};
        for (int x = 0; x < 300; ++x)
            for (int yy = 0; yy < 20; ++yy)
                if (redOf(gdi::getPixel(dc, x, yy)) < 100) ++third[x / 100];
        window::releaseDC(s, dc);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(third[i] > 0, i == c.inkFrom) << i;
        y += 30;
    }
}

} // namespace

namespace {

// Fixture for edit controls. multiEdit makes a 300×200 multi-line edit with both scroll bars and
// id 60, which the tests pass to commands().
class Edits : public Controls {
  protected:
    Hwnd multiEdit(const char16_t* text, uint32_t extra = 0) {
        return make(WC_EDIT, text, ES_MULTILINE | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | extra,
                    10, 10, 300, 200, 60);
    }
    // EM_GETSEL writes the selection's start and end through the two pointers. The tests compare
    // them as an ordered pair.
    static std::pair<uint32_t, uint32_t> sel(Hwnd e) {
        uint32_t a = 0, b = 0;
        window::sendMessage(e, EM_GETSEL, reinterpret_cast<WParam>(&a), reinterpret_cast<LParam>(&b));
        return {a, b};
    }
    // The modifier is held around the key and released after it, then one pump handles the whole
    // chord.
    static void chord(uint32_t modifier, uint32_t vk) {
        auto* s = wintest::screen();
        s->injectKey(modifier, true);
        s->injectKey(vk, true);
        s->injectKey(vk, false);
        s->injectKey(modifier, false);
        window::pumpPending();
    }
    static std::u16string numberedLines(int n) {
        std::u16string t;
        for (int i = 0; i < n; ++i) {
            std::string line = "line " + std::to_string(i) + "\r\n";
            t.append(line.begin(), line.end());
        }
        return t;
    }
};

TEST_F(Edits, TextKeepsItsLineEndsAndNotifies) {
    Hwnd e = multiEdit(u"");
    wintest::clearSeen();
    // Setting the text directly must produce EN_CHANGE too, which the search below checks for.
    window::setWindowText(e, u"one\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(window::windowText(e), u"one\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(window::getWindowTextLength(e), 16);
    EXPECT_EQ(window::sendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(window::sendMessage(e, EM_LINEINDEX, 3, 0), 12);
    EXPECT_EQ(window::sendMessage(e, EM_LINELENGTH, 12, 0), 4);
    auto codes = commands(60);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_CHANGE), codes.end());
    char16_t small[4];
    // A buffer of 4 holds three units and the terminator, and the call returns the number copied.
    EXPECT_EQ(window::getWindowText(e, small, 4), 3) << "cut to the buffer";
    EXPECT_EQ(std::u16string(small), u"one");
}

// Text "abc\r\ndef" is 8 units long. The cases show EM_GETSEL returning ordered bounds, -1 as "to
// the end", 4 snapping back before the line break, and 100 clamped to 8. The last case's caret
// stays where the previous case left it, at 8.
TEST_F(Edits, SelectionMessages) {
    Hwnd e = multiEdit(u"abc\r\ndef");
    struct Case {
        intptr_t from, to;
        uint32_t a, b;
    };
    const Case cases[] = {
        {1, 2, 1, 2},   {2, 1, 1, 2},  {0, -1, 0, 8}, {4, 4, 3, 3}, // inside "\r\n" snaps before it
        {5, 100, 5, 8}, {-1, 0, 8, 8}, // -1 drops the selection and keeps the caret
    };
    for (const auto& c : cases) {
        window::sendMessage(e, EM_SETSEL, WParam(c.from), c.to);
        EXPECT_EQ(sel(e), std::make_pair(c.a, c.b)) << c.from << ".." << c.to;
    }
    window::sendMessage(e, EM_SETSEL, 1, 2);
    wintest::clearSeen();
    // Replacing "b" (1..2) with the five units "XY\r\nZ" leaves the caret at 1 + 5 = 6. It adds
    // one line, for three in all, and notifies EN_UPDATE before EN_CHANGE.
    window::sendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LParam>(u"XY\r\nZ"));
    EXPECT_EQ(window::windowText(e), u"aXY\r\nZc\r\ndef");
    EXPECT_EQ(sel(e), std::make_pair(6u, 6u));
    EXPECT_EQ(window::sendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(commands(60), (std::vector<uint32_t>{EN_UPDATE, EN_CHANGE}));
}

// Lines: "hello world" is 0..11, the break is 11..13, and "hello again" is 13..24. Shift+Home from
// 11 selects 0..11. Ctrl+Right from 14 reaches "again" at 19. Shift+Up keeps the anchor at 19 and
// moves the caret to column 19 − 13 = 6 of the line above, giving 6..19.
TEST_F(Edits, KeyboardSelectionAndTyping) {
    Hwnd e = multiEdit(u"hello world\r\nhello again");
    window::setFocus(e);
    struct Step {
        uint32_t modifier; // 0: none
        uint32_t vk;
        uint32_t a, b;
    };
    const Step steps[] = {
        {0, VK_END, 11, 11},          {VK_SHIFT, VK_HOME, 0, 11},
        {0, VK_RIGHT, 11, 11},                                        // collapses to the end of the selection
        {0, VK_RIGHT, 13, 13},                                        // over the line break at once
        {VK_SHIFT, VK_RIGHT, 13, 14}, {VK_CONTROL, VK_RIGHT, 19, 19}, // to the next word
        {VK_SHIFT, VK_UP, 6, 19},                                     // the same place a line up
        {VK_CONTROL, VK_END, 24, 24}, {VK_CONTROL, 'A', 0, 24},
    };
    for (const auto& s : steps) {
        if (s.modifier)
            chord(s.modifier, s.vk);
        else
            key(s.vk);
        EXPECT_EQ(sel(e), std::make_pair(s.a, s.b)) << "key " << s.vk;
    }
    window::sendMessage(e, EM_SETSEL, 0, 5);
    chord(VK_CONTROL, 'C');
    EXPECT_EQ(copiedText(), u"hello");
    // Typed "Hi" replaces the selected "hello", and Backspace removes the "i". The expected text
    // shows that Return inserted nothing.
    wintest::screen()->injectText(u"Hi");
    key(VK_BACK);
    key(VK_RETURN); // a multi-line edit without ES_WANTRETURN leaves Return to the dialog
    EXPECT_EQ(window::windowText(e), u"H world\r\nhello again");
}

// In read-only mode typing, Backspace and Delete leave the text alone, while Ctrl+A and Ctrl+C
// still copy. After EM_SETREADONLY clears the flag, typing replaces the whole selection left by
// Ctrl+A, so the text becomes "y".
TEST_F(Edits, ReadOnlyRefusesChangesButCopies) {
    Hwnd e = multiEdit(u"fixed text", ES_READONLY);
    window::setFocus(e);
    wintest::screen()->injectText(u"x");
    key(VK_BACK);
    key(VK_DELETE);
    window::pumpPending();
    EXPECT_EQ(window::windowText(e), u"fixed text");
    chord(VK_CONTROL, 'A');
    chord(VK_CONTROL, 'C');
    EXPECT_EQ(copiedText(), u"fixed text");
    window::sendMessage(e, EM_SETREADONLY, 0, 0);
    wintest::screen()->injectText(u"y");
    window::pumpPending();
    EXPECT_EQ(window::windowText(e), u"y");
}

// Every way of copying reaches other programs (with plain line ends there) and a paste
// takes what another program offers.
TEST_F(Edits, CopyAndPasteGoThroughTheDesktopsClipboard) {
    // Offsets: "alpha" 0..5, "\r\n" 5..7, "beta" 7..11, a space at 11, "gamma" 12..17. The first
    // case copies 0..11 and must reach the desktop as "alpha\nbeta".
    Hwnd e = multiEdit(u"alpha\r\nbeta gamma");
    window::setFocus(e);
    auto* s = wintest::screen();
    struct Case {
        const char* how;
        uint32_t from, to;
        std::function<void()> copy;
        std::u16string outside;
    } cases[] = {
        {"Ctrl+C", 0, 11, [] { chord(VK_CONTROL, 'C'); }, u"alpha\nbeta"},
        {"Ctrl+Insert", 7, 12, [] { chord(VK_CONTROL, VK_INSERT); }, u"beta "},
        {"WM_COPY", 2, 5, [e] { window::sendMessage(e, WM_COPY, 0, 0); }, u"pha"},
        {"context menu Copy", 12, 17,
         [e] {
             // The menu's first item is Copy: Down and Return choose it once it opens.
             for (uint32_t vk : {VK_DOWN, VK_RETURN}) {
                 wintest::screen()->injectKey(vk, true);
                 wintest::screen()->injectKey(vk, false);
             }
             // The keys queued above are read by the menu's loop, which runs inside this
             // sendMessage. Injecting them first is how they reach the menu once it opens.
             window::sendMessage(e, WM_CONTEXTMENU, reinterpret_cast<WParam>(e), makeLParam(150, 150));
         },
         u"gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The desktop clipboard is set to another program's text first, so a copy that never
        // happened would leave that text and fail the comparison.
        s->setSystemClipboard(u"someone else's");
        window::sendMessage(e, EM_SETSEL, c.from, c.to);
        c.copy();
        window::pumpPending();
        std::u16string outside;
        ASSERT_TRUE(s->systemClipboard(&outside));
        EXPECT_EQ(outside, c.outside);
        EXPECT_TRUE(s->systemClipboardIsOffered());
        // The control's own clipboard keeps the control's line ends: for the Ctrl+C case it
        // matches the substring 0..11, "alpha\r\nbeta".
        EXPECT_EQ(window::windowText(e).substr(c.from, c.to - c.from), copiedText());
    }
    // Another program copies: Ctrl+V pastes its text with the control's line ends.
    s->setSystemClipboard(u"one\ntwo");
    // Ctrl+End puts the caret at the end, so the paste appends. The desktop's "\n" comes in as
    // "\r\n".
    chord(VK_CONTROL, VK_END);
    chord(VK_CONTROL, 'V');
    EXPECT_EQ(window::windowText(e), u"alpha\r\nbeta gammaone\r\ntwo");
}

// A cut whose copy cannot happen (another thread holds the clipboard open) loses nothing.
TEST_F(Edits, CutKeepsTheTextWhenTheClipboardIsBusy) {
    Hwnd e = multiEdit(u"keep me");
    window::setFocus(e);
    std::atomic<int> stage{0};
    // The holder opens the clipboard, signals stage 1, then waits up to 500 × 10 ms for stage 2
    // before closing it. That keeps the clipboard busy for the cuts below and no longer.
    std::thread holder([&] {
        EXPECT_TRUE(shell::openClipboard(nullptr));
        stage = 1;
        for (int i = 0; i < 500 && stage != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shell::closeClipboard();
    });
    // The main thread waits the same five seconds at most for the holder to open the clipboard.
    for (int i = 0; i < 500 && stage != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(stage, 1);
    // Each pass reselects 0..4 ("keep"), then cuts with Ctrl+X or with Shift+Delete.
    for (uint32_t how : {uint32_t('X'), uint32_t(VK_DELETE)}) {
        window::sendMessage(e, EM_SETSEL, 0, 4);
        chord(how == 'X' ? VK_CONTROL : VK_SHIFT, how);
        EXPECT_EQ(window::windowText(e), u"keep me") << "key " << how;
        EXPECT_EQ(sel(e), std::make_pair(0u, 4u)) << "key " << how;
    }
    // Shift+Delete without a selection cuts the next character: it too stays, caret unmoved.
    window::sendMessage(e, EM_SETSEL, 2, 2);
    chord(VK_SHIFT, VK_DELETE);
    EXPECT_EQ(window::windowText(e), u"keep me");
    EXPECT_EQ(sel(e), std::make_pair(2u, 2u));
    // Letting the holder close the clipboard makes the final cut succeed: taking 0..5 ("keep ")
    // leaves "me".
    stage = 2;
    holder.join();
    window::sendMessage(e, EM_SETSEL, 0, 5);
    chord(VK_CONTROL, 'X');
    EXPECT_EQ(window::windowText(e), u"me");
    EXPECT_EQ(copiedText(), u"keep ");
}

// Moving the focus from the edit to a button yields exactly one notification from the edit,
// EN_KILLFOCUS.
TEST_F(Edits, FocusLossIsReported) {
    Hwnd e = multiEdit(u"");
    Hwnd b = make(WC_BUTTON, u"B", BS_PUSHBUTTON, 10, 230, 60, 24, 61);
    window::setFocus(e);
    wintest::clearSeen();
    window::setFocus(b);
    EXPECT_EQ(commands(60), std::vector<uint32_t>{EN_KILLFOCUS});
}

TEST_F(Edits, ScrollingByMessagesAndWheel) {
    Hwnd e = multiEdit(numberedLines(100).c_str());
    window::ScrollInfo si;
    si.mask = SIF_ALL;
    ASSERT_TRUE(window::getScrollInfo(e, SB_VERT, &si));
    EXPECT_EQ(si.max, 100) << "100 lines and the empty one after the last line end";
    int32_t page = int32_t(si.page);
    // Paging must move by more than a few lines so that SB_PAGEDOWN cannot be mistaken for line
    // steps.
    ASSERT_GT(page, 3);
    struct Case {
        uint32_t message;
        WParam w;
        LParam l;
        int32_t first;
    };
    // Each case starts where the previous one left off. For example 10 − 3 = 7, then one line down
    // is 8. SB_BOTTOM gives 101 − page, the first line of the last full page. Two wheel notches
    // down from 0 give 6, and −100 lines from 6 stop at 0.
    const Case cases[] = {
        {EM_LINESCROLL, 0, 10, 10},
        {EM_LINESCROLL, 0, -3, 7},
        {WM_VSCROLL, SB_LINEDOWN, 0, 8},
        {WM_VSCROLL, SB_PAGEDOWN, 0, 8 + page},
        {WM_VSCROLL, makeWParam(SB_THUMBTRACK, 50), 0, 50},
        {WM_VSCROLL, SB_BOTTOM, 0, 101 - page},
        {WM_VSCROLL, SB_TOP, 0, 0},
        {WM_MOUSEWHEEL, makeWParam(0, uint32_t(uint16_t(-2 * WHEEL_DELTA))), 0, 6},
        {EM_LINESCROLL, 0, -100, 0},
    };
    for (const auto& c : cases) {
        window::sendMessage(e, c.message, c.w, c.l);
        EXPECT_EQ(window::sendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), c.first) << c.message << " " << c.w;
        EXPECT_EQ(window::getScrollPos(e, SB_VERT), c.first);
    }
    // The caret far below comes into view.
    window::sendMessage(e, EM_SETSEL, 700, 700);
    window::sendMessage(e, EM_SCROLLCARET, 0, 0);
    int32_t caretLine = int32_t(window::sendMessage(e, EM_LINEFROMCHAR, 700, 0));
    int32_t first = int32_t(window::sendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GE(caretLine, first);
    EXPECT_LT(caretLine, first + page);
}

TEST_F(Edits, MouseSelectsCharactersWordsAndLines) {
    Hwnd e = multiEdit(u"alpha beta gamma\r\nsecond line here");
    window::pumpPending();
    Rect tr;
    // EM_GETRECT gives the rectangle the text is laid out in, and points are measured from its
    // top-left corner.
    window::sendMessage(e, EM_GETRECT, 0, reinterpret_cast<LParam>(&tr));
    // A point inside "beta": measure where it lies with the dialog font.
    gdi::Hdc dc = window::getDC(e);
    gdi::selectFont(dc, gdi::stockFont());
    Size before, word;
    gdi::getTextExtentPoint(dc, u"alpha ", 6, &before);
    gdi::getTextExtentPoint(dc, u"be", 2, &word);
    window::releaseDC(e, dc);
    // The x is the last pixel of "be" after "alpha ", so the nearest boundary is 6 + 2 = 8. The y
    // is 3 pixels into the first line.
    Point p{tr.left + before.cx + word.cx - 1, tr.top + 3};
    window::clientToScreen(e, &p);
    auto* s = wintest::screen();
    s->injectClick(p.x, p.y);
    window::pumpPending();
    EXPECT_EQ(sel(e), std::make_pair(8u, 8u)) << "a click puts the caret";
    s->injectClick(p.x, p.y);
    window::pumpPending();
    EXPECT_EQ(sel(e), std::make_pair(6u, 10u)) << "a double click takes the word";
    s->injectClick(p.x, p.y);
    window::pumpPending();
    // The third click within the double-click time takes the first line with its break, 0..18 (16
    // characters plus "\r\n").
    EXPECT_EQ(sel(e), std::make_pair(0u, 18u)) << "a third click takes the line";
    // A drag from the start of the text down to the second line.
    plat::thread::sleepMs(window::getDoubleClickTime() + 20);
    Point start{tr.left, tr.top + 3};
    window::clientToScreen(e, &start);
    s->injectMouseMove(start.x, start.y);
    s->injectButton(0, true);
    // Releasing 20 pixels lower lands on the second line, so the selection runs from 0 to beyond
    // the first line's end at 18.
    s->injectMouseMove(start.x + before.cx, start.y + 20);
    s->injectButton(0, false);
    window::pumpPending();
    auto [a, b] = sel(e);
    EXPECT_EQ(a, 0u);
    EXPECT_GT(b, 18u);
    EXPECT_EQ(window::getCapture(), nullptr);
}

TEST_F(Edits, RedrawOffLeavesTheWindowAlone) {
    Hwnd e = multiEdit(u"text");
    // The pump finishes the creation painting first, so the update region is empty before redraw
    // is turned off.
    window::pumpPending();
    window::sendMessage(e, WM_SETREDRAW, 0, 0);
    window::sendMessage(e, EM_SETSEL, 4, 4);
    window::sendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LParam>(u" more"));
    Rect r;
    // With redraw off, the replacement leaves no update region. Turning redraw back on invalidates
    // the edit.
    EXPECT_FALSE(window::getUpdateRect(e, &r, false));
    window::sendMessage(e, WM_SETREDRAW, 1, 0);
    EXPECT_TRUE(window::getUpdateRect(e, &r, false));
    EXPECT_EQ(window::windowText(e), u"text more");
}

// A single-line edit keeps only what comes before the first break. After a limit of 7, typing
// "abcdef" after "first" keeps just "ab" and reports EN_MAXTEXT.
TEST_F(Edits, SingleLineKeepsOneLine) {
    Hwnd e = make(WC_EDIT, u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 120, 22, 62);
    window::sendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LParam>(u"first\r\nsecond"));
    EXPECT_EQ(window::windowText(e), u"first");
    EXPECT_EQ(window::sendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
    window::sendMessage(e, EM_LIMITTEXT, 7, 0);
    window::setFocus(e);
    wintest::screen()->injectText(u"abcdef");
    window::pumpPending();
    EXPECT_EQ(window::windowText(e), u"firstab");
    auto codes = commands(62);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
}

} // namespace

namespace {

// Fixture that removes the message-box script before the base TearDown, so a script capturing one
// test's locals is never called after that test.
class MessageBoxes : public Controls {
  protected:
    void TearDown() override {
        setMessageBoxScript(nullptr);
        Controls::TearDown();
    }
};

// The script receives what the box shows, and its return value becomes messageBox's result. Each
// type must list its buttons in this order, and the box window must be destroyed once answered.
TEST_F(MessageBoxes, ButtonsFollowTheTypeAndTheScriptAnswers) {
    struct Case {
        uint32_t type;
        std::vector<std::u16string> buttons;
        int32_t scripted;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, {u"OK"}, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, {u"OK", u"Cancel"}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {u"Yes", u"No"}, IDNO},
        {MB_YESNOCANCEL | MB_ICONERROR, {u"Yes", u"No", u"Cancel"}, IDYES},
    };
    for (const auto& c : cases) {
        MessageBoxShown seen;
        setMessageBoxScript([&](const MessageBoxShown& s) {
            seen = s;
            return c.scripted;
        });
        EXPECT_EQ(messageBox(dlg_, u"Text", u"Caption", c.type), c.scripted);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.caption, u"Caption");
        EXPECT_EQ(seen.type, c.type);
        EXPECT_FALSE(window::isWindow(seen.box)) << "the box is gone once answered";
    }
}

// Each script returns 0 and instead queues keys, or posts WM_CLOSE, so the answer comes from the
// box's own handling. Tab moves from Yes to No before Return, hence IDNO.
TEST_F(MessageBoxes, KeysAndClosingAnswer) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t vk; // 0: close the box
        int32_t answer;
    };
    const Case cases[] = {
        {"Return takes the first button", MB_YESNO, VK_RETURN, IDYES},
        {"Return takes the default button", MB_YESNOCANCEL | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {"Escape cancels", MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
        {"Escape without Cancel is No", MB_YESNO, VK_ESCAPE, IDNO},
        {"Escape on OK", MB_OK, VK_ESCAPE, IDOK},
        {"closing cancels", MB_OKCANCEL, 0, IDCANCEL},
        {"closing without Cancel is No", MB_YESNO, 0, IDNO},
        {"Tab then Return", MB_YESNO, VK_TAB, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMessageBoxScript([&](const MessageBoxShown& s) {
            auto* screen = wintest::screen();
            if (c.vk == 0) {
                EXPECT_TRUE(window::postMessage(s.box, WM_CLOSE, 0, 0));
            } else {
                screen->injectKey(c.vk, true);
                screen->injectKey(c.vk, false);
                if (c.vk == VK_TAB) {
                    screen->injectKey(VK_RETURN, true);
                    screen->injectKey(VK_RETURN, false);
                }
            }
            return 0;
        });
        EXPECT_EQ(messageBox(dlg_, u"Question?", nullptr, c.type | MB_ICONQUESTION), c.answer);
    }
}

// A timer on a second window of this thread runs every 10 ms during the box. On its third tick it
// records whether both windows were disabled, closes the box by its caption, and stops. The box
// answers IDCANCEL, and both windows must be enabled again afterwards.
TEST_F(MessageBoxes, ModalOverTheThreadsWindowsWhileTimersRun) {
    Hwnd other = wintest::top(600, 100, 200, 100);
    int ticks = 0;
    bool disabledMeanwhile = false;
    wintest::handle(other, [&](Hwnd h, uint32_t msg, WParam, LParam, LResult&) {
        if (msg == WM_TIMER && ++ticks == 3) {
            disabledMeanwhile = !window::isWindowEnabled(dlg_) && !window::isWindowEnabled(other);
            EXPECT_TRUE(window::postMessage(window::findWindow(nullptr, u"Box"), WM_CLOSE, 0, 0));
            window::killTimer(h, 1);
        }
        return false;
    });
    EXPECT_TRUE(window::setTimer(other, 1, 10, nullptr));
    setMessageBoxScript([](const MessageBoxShown&) { return 0; });
    EXPECT_EQ(messageBox(dlg_, u"Wait", u"Box", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(window::isWindowEnabled(dlg_));
    EXPECT_TRUE(window::isWindowEnabled(other));
    window::destroyWindow(other);
}

// A box with no owner runs on a worker thread, while this thread keeps pumping until the answer
// arrives. With no caption given, the caption is expected to be the program's name.
TEST_F(MessageBoxes, WorksOnAThreadWithoutWindowsAndNamesTheProgram) {
    MessageBoxShown seen;
    setMessageBoxScript([&](const MessageBoxShown& s) {
        seen = s;
        return IDYES;
    });
    std::atomic<int32_t> answer{0};
    std::thread t([&] { answer = messageBox(nullptr, u"From a worker", nullptr, MB_YESNO); });
    // The box takes the activation from this thread's window, which answers meanwhile.
    EXPECT_TRUE(wintest::pumpUntil([&] { return answer != 0; }));
    t.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(seen.caption, u"platform_controls_test");
}

// With no script, the box answers as closing does in KeysAndClosingAnswer: Cancel where there is
// one, No for Yes/No, OK for OK alone.
TEST_F(MessageBoxes, WithoutAScriptTheHeadlessBoxAnswersAsClosed) {
    setMessageBoxScript(nullptr);
    EXPECT_EQ(messageBox(nullptr, u"x", nullptr, MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(messageBox(nullptr, u"x", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(messageBox(nullptr, u"x", nullptr, MB_OK), IDOK);
}

// 200 × "word " is 1000 characters. The box may be at most 1280/3 + 100 = 526 pixels wide (integer
// division), and a height over 120 shows the text wrapped onto several lines.
TEST_F(MessageBoxes, LongTextWraps) {
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"word ";
    Rect r;
    setMessageBoxScript([&](const MessageBoxShown& s) {
        window::getWindowRect(s.box, &r);
        return IDOK;
    });
    messageBox(dlg_, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
    EXPECT_LE(r.width(), 1280 / 3 + 100);
    EXPECT_GT(r.height(), 120);
}

// A code with a region falls back to its language, as "de_AT" gives the German texts. Unknown and
// empty codes give English. The two Chinese cases differ only in the OK text, with plain "zh"
// taking the zh_CN form.
TEST(MessageBoxTexts, FollowTheLanguage) {
    struct Case {
        const char* language;
        const char16_t* yes;
        const char16_t* cancel;
    };
    const Case cases[] = {
        {"en", u"Yes", u"Cancel"},      {"de", u"Ja", u"Abbrechen"},   {"de_AT", u"Ja", u"Abbrechen"},
        {"pt_BR", u"Sim", u"Cancelar"}, {"zh_TW", u"是", u"取消"},     {"zh_CN", u"是", u"取消"},
        {"ru", u"Да", u"Отмена"},       {"sr_Latn", u"Da", u"Otkaži"}, {"xx", u"Yes", u"Cancel"},
        {"", u"Yes", u"Cancel"},        {"dex", u"Yes", u"Cancel"}, // a longer code is another language
    };
    for (const auto& c : cases) {
        ButtonTexts t = buttonTexts(c.language);
        EXPECT_EQ(std::u16string(t.yes), c.yes) << c.language;
        EXPECT_EQ(std::u16string(t.cancel), c.cancel) << c.language;
    }
    EXPECT_EQ(std::u16string(buttonTexts("zh_TW").ok), u"確定");
    EXPECT_EQ(std::u16string(buttonTexts("zh").ok), u"确定");
}

} // namespace

namespace {

// Builds a menu, then checks item order, failures, state changes, menu data and destruction
// against the plain menu rules.
TEST(Menus, BuildingAndChanging) {
    Hmenu m = createPopupMenu();
    Hmenu sub = createPopupMenu();
    ASSERT_TRUE(appendMenu(sub, MF_STRING, 201, u"Sub &one"));
    ASSERT_TRUE(appendMenu(m, MF_STRING, 101, u"&Open\tCtrl+O"));
    ASSERT_TRUE(appendMenu(m, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(appendMenu(m, MF_POPUP, reinterpret_cast<uintptr_t>(sub), u"&More"));
    // After the appends the order is [101, separator, More]. Position 0 puts 100 first, and
    // inserting by command 101 puts 102 before it, giving [100, 102, 101, separator, More].
    ASSERT_TRUE(insertMenu(m, 0, MF_BYPOSITION | MF_CHECKED, 100, u"First"));
    ASSERT_TRUE(insertMenu(m, 101, MF_BYCOMMAND | MF_GRAYED, 102, u"Before open"));
    EXPECT_TRUE(insertMenu(m, 99, MF_BYPOSITION, 103, u"Past the end appends"));
    // Insertion by an absent command fails, and MF_POPUP refuses a handle that is no menu.
    EXPECT_FALSE(insertMenu(m, 999, MF_BYCOMMAND, 104, u"No such command"));
    EXPECT_FALSE(appendMenu(m, MF_POPUP, 12345, u"Not a menu"));

    EXPECT_EQ(getMenuItemCount(m), 6);
    // Separators and sub-menu entries report -1 as their id.
    const int32_t ids[] = {100, 102, 101, -1, -1, 103};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(getMenuItemId(m, i), ids[i]) << i;
    EXPECT_EQ(getSubMenu(m, 4), sub);
    EXPECT_EQ(getMenuString(m, 201, MF_BYCOMMAND), u"Sub &one") << "by command reaches sub-menus";

    struct StateCase {
        const char* name;
        int32_t result;
        int32_t expected;
    };
    // A braced initializer list evaluates its elements left to right, so each call here sees the
    // changes of the calls before it. The check of 101 returns the old MF_UNCHECKED, and the last
    // entry expects MF_POPUP plus the sub-menu's one item shifted left by 8.
    const StateCase states[] = {
        {"check returns the old state", checkMenuItem(m, 101, MF_BYCOMMAND | MF_CHECKED),
         int32_t(MF_UNCHECKED)},
        {"and the new one is kept", getMenuState(m, 101, MF_BYCOMMAND) & int32_t(MF_CHECKED),
         int32_t(MF_CHECKED)},
        {"enable returns the old state", enableMenuItem(m, 102, MF_BYCOMMAND | MF_ENABLED),
         int32_t(MF_GRAYED)},
        {"grey in a sub-menu", enableMenuItem(m, 201, MF_BYCOMMAND | MF_GRAYED), 0},
        {"unknown item", checkMenuItem(m, 555, MF_BYCOMMAND | MF_CHECKED), -1},
        {"sub-menu state holds its count", getMenuState(m, 4, MF_BYPOSITION), int32_t(MF_POPUP | (1 << 8))},
    };
    for (const auto& s : states)
        EXPECT_EQ(s.result, s.expected) << s.name;

    // Modifying replaces the flags, so the check mark goes unless asked for.
    ASSERT_TRUE(modifyMenu(m, 100, MF_BYCOMMAND, 100, u"First again"));
    EXPECT_EQ(getMenuState(m, 100, MF_BYCOMMAND) & int32_t(MF_CHECKED), 0);
    EXPECT_EQ(getMenuString(m, 0, MF_BYPOSITION), u"First again");

    // Positions 0..2 form the radio group and position 1 (command 102) gets the radio check.
    // Position 2 (command 101), checked above, is cleared.
    ASSERT_TRUE(checkMenuRadioItem(m, 0, 2, 1, MF_BYPOSITION));
    EXPECT_EQ(getMenuState(m, 1, MF_BYPOSITION) & int32_t(MF_CHECKED | MFT_RADIOCHECK),
              int32_t(MF_CHECKED | MFT_RADIOCHECK));
    EXPECT_EQ(getMenuState(m, 2, MF_BYPOSITION) & int32_t(MF_CHECKED), 0);

    MenuInfo in;
    in.mask = MIM_MENUDATA | MIM_STYLE;
    in.menuData = 0xABCD;
    in.style = 7;
    ASSERT_TRUE(setMenuInfo(m, in));
    MenuInfo out;
    out.mask = MIM_MENUDATA;
    ASSERT_TRUE(getMenuInfo(m, &out));
    EXPECT_EQ(out.menuData, 0xABCDu);
    // The mask asked only for the menu data, so the style set to 7 is not copied out.
    EXPECT_EQ(out.style, 0u) << "only the fields asked for";

    // Removing keeps the sub-menu alive; deleting destroys it.
    ASSERT_TRUE(removeMenu(m, 4, MF_BYPOSITION));
    EXPECT_TRUE(isMenu(sub));
    ASSERT_TRUE(appendMenu(m, MF_POPUP, reinterpret_cast<uintptr_t>(sub), u"More"));
    ASSERT_TRUE(deleteMenu(m, getMenuItemCount(m) - 1, MF_BYPOSITION));
    EXPECT_FALSE(isMenu(sub));
    EXPECT_TRUE(destroyMenu(m));
    EXPECT_EQ(getMenuItemCount(m), -1);
    EXPECT_FALSE(destroyMenu(m));
}

// Menu fixture: menu_ holds First (11), a separator, Greyed (12, greyed), Sub-menu (sub_: Sub A
// 21, Sub B 22) and Last (13, checked). keys() injects without pumping, so the keys wait in the
// queue until trackPopupMenu's loop reads them.
class Tracking : public Controls {
  protected:
    void SetUp() override {
        Controls::SetUp();
        sub_ = createPopupMenu();
        appendMenu(sub_, MF_STRING, 21, u"Sub &A");
        appendMenu(sub_, MF_STRING, 22, u"Sub &B");
        menu_ = createPopupMenu();
        appendMenu(menu_, MF_STRING, 11, u"&First");
        appendMenu(menu_, MF_SEPARATOR, 0, nullptr);
        appendMenu(menu_, MF_STRING | MF_GRAYED, 12, u"&Greyed");
        appendMenu(menu_, MF_POPUP, reinterpret_cast<uintptr_t>(sub_), u"&Sub-menu");
        appendMenu(menu_, MF_STRING | MF_CHECKED, 13, u"&Last");
    }
    // Only menu_ is destroyed here; sub_ is attached to it.
    void TearDown() override {
        destroyMenu(menu_);
        Controls::TearDown();
    }
    static void keys(std::initializer_list<uint32_t> vks) {
        for (uint32_t vk : vks) {
            wintest::screen()->injectKey(vk, true);
            wintest::screen()->injectKey(vk, false);
        }
    }
    Hmenu menu_ = nullptr;
    Hmenu sub_ = nullptr;
};

TEST_F(Tracking, ChoosingByKeyboard) {
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        std::u16string text;
        int32_t chosen;
    };
    // Traces: Down starts at First, and Down twice skips the separator to Greyed, where Return
    // chooses nothing. Up from nothing wraps to Last. Up, Up reaches Sub-menu, Right opens it,
    // Down moves to Sub B. The mnemonic "s" opens the sub-menu and "b" chooses its B.
    const std::vector<Case> cases = {
        {"first item", {VK_DOWN, VK_RETURN}, u"", 11},
        {"separators are passed over", {VK_DOWN, VK_DOWN, VK_RETURN}, u"", 0 /* greyed: nothing */},
        {"up wraps to the last", {VK_UP, VK_RETURN}, u"", 13},
        {"into the sub-menu", {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, u"", 22},
        {"mnemonic", {}, u"l", 13},
        {"mnemonic of a sub-menu opens it", {}, u"sb", 22},
        {"left closes the sub-menu", {VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, u"", 13},
        {"escape", {VK_ESCAPE}, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t vk : c.keys)
            keys({vk});
        if (!c.text.empty()) wintest::screen()->injectText(c.text);
        // A greyed item stays open after Return: Escape ends it then.
        keys({VK_ESCAPE, VK_ESCAPE});
        EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD, 200, 150, dlg_), c.chosen);
        window::pumpPending();
        EXPECT_EQ(window::findWindow(WC_POPUPMENU, nullptr), nullptr) << "the pop-up is gone";
    }
}

// Left at the top level, and Right where nothing opens, reach the owner (a menu bar moves
// to its neighbouring menu); Right on a sub-menu entry and Left inside a sub-menu do not.
TEST_F(Tracking, SideKeysThatOpenOrCloseNothingGoToTheOwner) {
    std::vector<WParam> heard;
    wintest::handle(dlg_, [&](Hwnd, uint32_t msg, WParam w, LParam, LResult&) {
        if (msg == WM_KEYDOWN) heard.push_back(w);
        return false;
    });
    keys({VK_LEFT, VK_DOWN, VK_RIGHT});                 // on "First": both go to the owner
    keys({VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_ESCAPE}); // into "Sub-menu" and back: none
    EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD, 200, 150, dlg_), 0);
    EXPECT_EQ(heard, (std::vector<WParam>{VK_LEFT, VK_RIGHT}));
}

// The keyboard's choice stays when the display reports a mouse that has not moved (as X
// does when a pop-up takes the pointer); a mouse that moves away from the menu clears it.
TEST_F(Tracking, OnlyAMouseThatMovesTakesTheKeyboardsChoiceAway) {
    struct Case {
        const char* name;
        Point to;
        int32_t chosen;
    } cases[] = {{"the same place again", {1000, 900}, 11}, {"a real move outside", {990, 880}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wintest::screen()->injectMouseMove(1000, 900);
        window::pumpPending();
        // Once the menu is open (the mouse goes to it then): Down, the mouse, Return.
        wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
            if (msg == WM_INITMENUPOPUP) {
                EXPECT_TRUE(window::setTimer(h, 5, 10, nullptr));
            }
            if (msg != WM_TIMER || w != 5) return false;
            window::killTimer(h, 5);
            keys({VK_DOWN});
            wintest::screen()->injectMouseMove(c.to.x, c.to.y);
            keys({VK_RETURN, VK_ESCAPE});
            return true;
        });
        EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD, 200, 150, dlg_), c.chosen);
        window::pumpPending();
    }
}

// Without TPM_RETURNCMD the call returns nonzero, and the choice reaches the owner as a posted
// WM_COMMAND with id 11 and high word 0.
TEST_F(Tracking, ChoiceIsPostedWithoutReturnCmd) {
    keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(trackPopupMenu(menu_, 0, 200, 150, dlg_), 1);
    window::pumpPending();
    EXPECT_EQ(commands(11), std::vector<uint32_t>{0});
}

// Driven by timer ticks the menu loop keeps serving. Tick 0 records the main pop-up's rectangle
// and hovers the sub-menu's entry. Tick 1 clicks the second row of the topmost pop-up. Step 2 at
// the end shows no tick came after the click ended tracking.
TEST_F(Tracking, MouseChoosesAndOpensSubMenusOnHover) {
    // The pointer goes where the pop-ups are once they show: a timer of the owner, which
    // the menu's loop keeps serving, moves it step by step.
    int step = 0;
    Rect mainRect;
    wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<Hmenu>(w) == menu_) {
            EXPECT_TRUE(window::setTimer(h, 6, 10, nullptr));
        }
        if (msg != WM_TIMER || w != 6) return false;
        auto* s = wintest::screen();
        Hwnd top = window::findWindow(WC_POPUPMENU, nullptr);
        Rect r;
        window::getWindowRect(top, &r);
        switch (step++) {
        case 0: // hover "Sub-menu" (below "First" and the separator and "Greyed")
            mainRect = r;
            s->injectMouseMove(r.left + 30, r.top + 2 + 22 + 7 + 22 + 10);
            break;
        case 1: // the sub-menu is the topmost pop-up now; click its second row
            if (r == mainRect) return false;
            s->injectClick(r.left + 30, r.top + 2 + 22 + 10);
            break;
        default:
            // After more than 100 ticks, about a second, the pop-up is closed so the test cannot
            // hang.
            if (step > 100) window::sendMessage(top, WM_CLOSE, 0, 0); // gives up
            break;
        }
        return false;
    });
    EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD, 200, 150, dlg_), 22);
    // The menu is closed by now, and the dialog's timer 6 would otherwise keep running.
    window::killTimer(dlg_, 6);
    EXPECT_EQ(step, 2) << "the click ended the menu";
}

// A click on the dialog, queued before tracking starts, closes the menu with no choice. The dialog
// must receive no WM_LBUTTONDOWN from it, while the one WM_INITMENUPOPUP shows the menu did open.
TEST_F(Tracking, ClickOutsideClosesAndIsNotPassedOn) {
    wintest::watch({WM_LBUTTONDOWN, WM_INITMENUPOPUP});
    Point far{20, 20};
    window::clientToScreen(dlg_, &far);
    wintest::screen()->injectClick(far.x, far.y);
    EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD, 200, 150, dlg_), 0);
    window::pumpPending();
    EXPECT_EQ(count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(count(WM_INITMENUPOPUP), 1);
}

// At WM_INITMENUPOPUP the pop-up window already exists. Timer ticks keep arriving during tracking,
// and on the third a WM_CLOSE ends it with 0. The align flags put the pop-up's right and bottom
// edges on (500, 400).
TEST_F(Tracking, LoopServesTimersAndClosesOnWmClose) {
    Rect shown;
    bool foundAtInit = false;
    int ticks = 0;
    wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<Hmenu>(w) == menu_) {
            foundAtInit = window::findWindow(WC_POPUPMENU, nullptr) != nullptr;
            EXPECT_TRUE(window::setTimer(h, 5, 10, nullptr));
        }
        if (msg == WM_TIMER && w == 5 && ++ticks == 3) {
            Hwnd popup = window::findWindow(WC_POPUPMENU, nullptr);
            window::getWindowRect(popup, &shown);
            window::sendMessage(popup, WM_CLOSE, 0, 0);
            window::killTimer(h, 5);
        }
        return false;
    });
    EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 500, 400, dlg_), 0);
    EXPECT_TRUE(foundAtInit);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown.right, 500);
    EXPECT_EQ(shown.bottom, 400);
}

} // namespace

namespace {

// Fixture for drop-down lists. makeCombo adds Auto, English, Deutsch and Français at indexes 0–3
// with id 70. itemText reads an item into a zeroed 64-unit buffer.
class Combos : public Controls {
  protected:
    Hwnd makeCombo(uint32_t extra = 0) {
        Hwnd c =
            make(WC_COMBOBOX, u"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | extra, 20, 20, 160, 24, 70);
        for (const char16_t* t : {u"Auto", u"English", u"Deutsch", u"Français"})
            window::sendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LParam>(t));
        return c;
    }
    static std::u16string itemText(Hwnd c, int i) {
        char16_t buf[64] = {};
        window::sendMessage(c, CB_GETLBTEXT, WParam(i), reinterpret_cast<LParam>(buf));
        return buf;
    }
};

TEST_F(Combos, ItemsAndSelectionByMessages) {
    Hwnd c = makeCombo();
    struct Case {
        const char* name;
        uint32_t message;
        intptr_t w;
        LParam l;
        LResult result;
    };
    // Cases run in order on one combo. Inserting "Top" at 0 shifts the selection from 2 to 3. Item
    // 4 is then "Français", 8 units. Deleting index 0 returns the 4 items left. An out-of-range
    // CB_SETCURSEL returns CB_ERR and clears the selection.
    const Case cases[] = {
        {"count", CB_GETCOUNT, 0, 0, 4},
        {"nothing selected at first", CB_GETCURSEL, 0, 0, CB_ERR},
        {"select", CB_SETCURSEL, 2, 0, 2},
        {"selected", CB_GETCURSEL, 0, 0, 2},
        {"insert before the selection moves it", CB_INSERTSTRING, 0, reinterpret_cast<LParam>(u"Top"), 0},
        {"moved", CB_GETCURSEL, 0, 0, 3},
        {"text length", CB_GETLBTEXTLEN, 4, 0, 8},
        {"bad index", CB_GETLBTEXTLEN, 9, 0, CB_ERR},
        {"item data", CB_SETITEMDATA, 1, 77, 0},
        {"item data back", CB_GETITEMDATA, 1, 0, 77},
        {"select out of range clears", CB_SETCURSEL, 10, 0, CB_ERR},
        {"cleared", CB_GETCURSEL, 0, 0, CB_ERR},
        {"item height", CB_SETITEMHEIGHT, 0, 30, 0},
        {"item height back", CB_GETITEMHEIGHT, 0, 0, 30},
        {"closed", CB_GETDROPPEDSTATE, 0, 0, 0},
        {"delete", CB_DELETESTRING, 0, 0, 4},
    };
    for (const auto& k : cases)
        EXPECT_EQ(window::sendMessage(c, k.message, WParam(k.w), k.l), k.result) << k.name;
    // After the deletion the order is Auto, English, Deutsch, Français again, so index 3 is
    // "Français".
    EXPECT_EQ(itemText(c, 3), u"Français");
    window::sendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(window::sendMessage(c, CB_GETCOUNT, 0, 0), 0);
    // Both sides of the || test for the same empty list: no message above produced a notification.
    EXPECT_TRUE(commands(70).empty() || commands(70) == std::vector<uint32_t>{}) << "messages do not notify";
}

// From no selection: Down 0, Down 1, Up 0, End 3, and a last Down at the end changes nothing. That
// is four changes, so four CBN_SELCHANGE.
TEST_F(Combos, ArrowsChangeTheSelectionWhileClosed) {
    Hwnd c = makeCombo();
    window::setFocus(c);
    wintest::clearSeen();
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_UP);
    key(VK_END);
    key(VK_DOWN); // at the end already: no change, no notification
    EXPECT_EQ(window::sendMessage(c, CB_GETCURSEL, 0, 0), 3);
    auto codes = commands(70);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 4);
}

TEST_F(Combos, ListOpensChoosesAndCloses) {
    Hwnd c = makeCombo();
    struct Case {
        const char* name;
        std::vector<uint32_t> keys; // typed once the list is open
        bool clickOutside;
        int32_t selected;
    };
    // The cases share one combo. The first leaves the selection at 1, and the next two must keep
    // it.
    const Case cases[] = {
        {"Return takes the item", {VK_DOWN, VK_RETURN}, false, 1}, // the list opens on the first item
        {"Escape keeps the selection", {VK_DOWN, VK_ESCAPE}, false, 1},
        {"a click outside keeps it", {VK_DOWN}, true, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bool sawOpen = false;
        // Keys are injected on CBN_DROPDOWN so they reach the list's loop. The outside click waits
        // for a timer tick so that it comes once the list shows.
        wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
            if (msg == WM_COMMAND && hiWord(w) == CBN_DROPDOWN) {
                for (uint32_t vk : k.keys) {
                    wintest::screen()->injectKey(vk, true);
                    wintest::screen()->injectKey(vk, false);
                }
                if (k.clickOutside) {
                    EXPECT_TRUE(window::setTimer(h, 7, 10, nullptr));
                }
            }
            if (msg == WM_TIMER && w == 7) {
                // On the bare desktop, once the list shows.
                window::killTimer(h, 7);
                wintest::screen()->injectClick(1000, 900);
            }
            // The flag is set by CBN_CLOSEUP, so it shows the list closed inside click().
            if (msg == WM_COMMAND && hiWord(w) == CBN_CLOSEUP) sawOpen = true;
            return false;
        });
        wintest::clearSeen();
        // (150, 10) lies near the right end of the 160-wide combo. The click returns only after
        // the list has closed again.
        click(c, 150, 10); // on the arrow: the list runs until it closes
        window::pumpPending();
        EXPECT_TRUE(sawOpen);
        EXPECT_EQ(window::sendMessage(c, CB_GETCURSEL, 0, 0), k.selected);
        EXPECT_EQ(window::sendMessage(c, CB_GETDROPPEDSTATE, 0, 0), 0);
        auto codes = commands(70);
        auto open = std::find(codes.begin(), codes.end(), CBN_DROPDOWN);
        auto close = std::find(codes.begin(), codes.end(), CBN_CLOSEUP);
        // CBN_DROPDOWN must come before CBN_CLOSEUP, and both must be present.
        EXPECT_TRUE(open < close && close != codes.end());
    }
}

// The open list and an open menu are pop-up surfaces, which the display keeps apart from
// the window manager and which hold the pointer; the desktop learns which kind each is.
TEST_F(Combos, ListsAndMenusArePopUpsOfTheirKind) {
    Hwnd c = makeCombo();
    Hmenu menu = createPopupMenu();
    appendMenu(menu, MF_STRING, 1, u"One");
    struct Seen {
        bool found = false;
        display::SurfaceHints hints;
    } list, popup;
    // Once the pop-up shows: note how the display sees it, then close it with Escape.
    auto look = [](const char16_t* cls, Seen* into) {
        Hwnd w = window::findWindow(cls, nullptr);
        if (!w || !window::isWindowVisible(w)) return false;
        into->found = true;
        into->hints = wintest::screen()->hints(window::surfaceOf(w));
        wintest::screen()->injectKey(VK_ESCAPE, true);
        wintest::screen()->injectKey(VK_ESCAPE, false);
        return true;
    };
    wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
        if ((msg == WM_COMMAND && hiWord(w) == CBN_DROPDOWN) || msg == WM_INITMENUPOPUP) {
            EXPECT_TRUE(window::setTimer(h, 9, 10, nullptr));
        }
        if (msg == WM_TIMER && w == 9) {
            // The dropped state tells which pop-up is open: the combo's list during the click, the
            // menu during trackPopupMenu.
            bool done = window::sendMessage(c, CB_GETDROPPEDSTATE, 0, 0) ? look(u"ComboLBox", &list)
                                                                         : look(WC_POPUPMENU, &popup);
            if (done) window::killTimer(h, 9);
        }
        return false;
    });
    click(c, 150, 10);
    window::pumpPending();
    EXPECT_EQ(trackPopupMenu(menu, TPM_RETURNCMD, 200, 150, dlg_), 0);
    destroyMenu(menu);
    ASSERT_TRUE(list.found);
    ASSERT_TRUE(popup.found);
    // Both surfaces are pop-ups, and only the list counts as a drop-down.
    EXPECT_TRUE(list.hints.popup);
    EXPECT_TRUE(list.hints.dropDown);
    EXPECT_TRUE(popup.hints.popup);
    EXPECT_FALSE(popup.hints.dropDown);
}

// 30 items and no WS_VSCROLL style. Clicking the bar low, below its thumb, pages down, and
// clicking the first row shown then selects it, index 12 in this layout.
TEST_F(Combos, LongListsScrollWithTheirBar) {
    Hwnd c = make(WC_COMBOBOX, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 20, 20, 160, 24, 71);
    for (int i = 0; i < 30; ++i) {
        std::string t = "Item " + std::to_string(i);
        std::u16string u(t.begin(), t.end());
        window::sendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LParam>(u.c_str()));
    }
    int step = 0;
    wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
        if (msg == WM_COMMAND && hiWord(w) == CBN_DROPDOWN) {
            EXPECT_TRUE(window::setTimer(h, 8, 10, nullptr));
        }
        if (msg != WM_TIMER || w != 8) return false;
        Rect r;
        window::getWindowRect(window::findWindow(u"ComboLBox", nullptr), &r);
        if (step++ == 0) {
            wintest::screen()->injectClick(r.right - 5, r.bottom - 5); // the bar, below its thumb
        } else {
            window::killTimer(h, 8);
            wintest::screen()->injectClick(r.left + 20, r.top + 6); // the first row shown now
        }
        return false;
    });
    click(c, 150, 10);
    EXPECT_EQ(window::sendMessage(c, CB_GETCURSEL, 0, 0), 12) << "a page of twelve further down";
}

TEST_F(Combos, OwnerDrawnBoxAsksTheParent) {
    std::vector<uint32_t> measured, drawn;
    // The handler is installed before the combo exists because the measuring happens while it is
    // created. Item -1 is the selection field, given 20; list items get 26.
    wintest::handle(dlg_, [&](Hwnd, uint32_t msg, WParam, LParam l, LResult& r) {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MeasureItemStruct*>(l);
            measured.push_back(mi->itemId);
            mi->itemHeight = mi->itemId == uint32_t(-1) ? 20 : 26;
            r = 1;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* di = reinterpret_cast<DrawItemStruct*>(l);
            if (di->ctlType == ODT_COMBOBOX) drawn.push_back(di->itemState);
            r = 1;
            return true;
        }
        return false;
    });
    Hwnd c = makeCombo(CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    EXPECT_EQ(measured, (std::vector<uint32_t>{0, uint32_t(-1)}));
    EXPECT_EQ(window::sendMessage(c, CB_GETITEMHEIGHT, 0, 0), 26);
    EXPECT_EQ(window::sendMessage(c, CB_GETITEMHEIGHT, WParam(-1), 0), 20);
    window::pumpPending();
    ASSERT_FALSE(drawn.empty());
    // The selection field is drawn with ODS_COMBOBOXEDIT in its state.
    EXPECT_TRUE(drawn.back() & ODS_COMBOBOXEDIT);
}

// The handler logs every WM_NOTIFY code and returns 1 to TCN_SELCHANGING while `refuse` is set,
// which vetoes the change.
TEST_F(Controls, TabStripPagesAndNotifications) {
    Hwnd t = make(WC_TABCONTROL, u"", WS_TABSTOP, 10, 10, 360, 200, 80);
    std::vector<int32_t> notes;
    bool refuse = false;
    wintest::handle(dlg_, [&](Hwnd, uint32_t msg, WParam, LParam l, LResult& r) {
        if (msg != WM_NOTIFY) return false;
        auto* nm = reinterpret_cast<NmHdr*>(l);
        notes.push_back(nm->code);
        r = nm->code == TCN_SELCHANGING && refuse;
        return true;
    });
    for (const char16_t* name : {u"Summary", u"Detailed", u"Advanced"}) {
        TcItem item;
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.text = const_cast<char16_t*>(name);
        item.param = 40;
        // Index 99 is past the end, so each tab is appended. The first tab inserted becomes
        // current (index 0).
        window::sendMessage(t, TCM_INSERTITEM, 99, reinterpret_cast<LParam>(&item));
    }
    EXPECT_EQ(window::sendMessage(t, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(window::sendMessage(t, TCM_GETCURSEL, 0, 0), 0);
    char16_t buf[16];
    TcItem got;
    got.mask = TCIF_TEXT | TCIF_PARAM;
    got.text = buf;
    // textMax 4 leaves room for three units and the terminator, hence "Det".
    got.textMax = 4;
    ASSERT_TRUE(window::sendMessage(t, TCM_GETITEM, 1, reinterpret_cast<LParam>(&got)));
    EXPECT_EQ(std::u16string(buf), u"Det") << "cut to the buffer";
    EXPECT_EQ(got.param, 40);

    Rect second;
    ASSERT_TRUE(window::sendMessage(t, TCM_GETITEMRECT, 1, reinterpret_cast<LParam>(&second)));
    Rect page{0, 0, 360, 200};
    // With 0 the window rectangle shrinks to the page area below the tabs, and with 1 it grows
    // back to exactly the original.
    window::sendMessage(t, TCM_ADJUSTRECT, 0, reinterpret_cast<LParam>(&page));
    EXPECT_GE(page.top, second.bottom) << "the page lies below the tabs";
    window::sendMessage(t, TCM_ADJUSTRECT, 1, reinterpret_cast<LParam>(&page));
    EXPECT_EQ(page, (Rect{0, 0, 360, 200})) << "and back";

    click(t, second.left + 5, second.top + 5);
    EXPECT_EQ(window::sendMessage(t, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notes, (std::vector<int32_t>{TCN_SELCHANGING, TCN_SELCHANGE}));
    notes.clear();
    refuse = true;
    // Right would move to tab 2, but the parent refuses and the selection stays at 1.
    key(VK_RIGHT);
    EXPECT_EQ(window::sendMessage(t, TCM_GETCURSEL, 0, 0), 1) << "the parent refused";
    refuse = false;
    // Ctrl+Tab from another control of the dialog turns the page.
    Hwnd b = make(WC_BUTTON, u"B", BS_PUSHBUTTON | WS_TABSTOP, 10, 240, 60, 24, 81);
    window::setFocus(b);
    auto* s = wintest::screen();
    s->injectKey(VK_CONTROL, true);
    key(VK_TAB);
    s->injectKey(VK_CONTROL, false);
    window::pumpPending();
    EXPECT_EQ(window::sendMessage(t, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(window::getFocus(), b) << "Ctrl+Tab does not move the focus";
    // TCM_SETCURSEL answers with the tab current before the call, 2.
    EXPECT_EQ(window::sendMessage(t, TCM_SETCURSEL, 0, 0), 2) << "returns the previous page";
}

TEST_F(Controls, ProgressBarRangeAndPosition) {
    Hwnd p = make(PROGRESS_CLASS, u"", 0, 10, 10, 200, 16, 90);
    struct Case {
        uint32_t message;
        intptr_t w;
        LParam l;
        LResult result;
    };
    // Each call returns the value it replaced. PBM_SETRANGE32 returns the old range packed as
    // 0..100. 5000 is clamped to 1000. DELTAPOS −100 gives 900. PBM_SETSTEP returns the old step
    // 10. STEPIT goes 900 + 300 = 1200, past 1000, so it wraps to 200. PBM_GETRANGE with wParam 1
    // gives the low end 0, with 0 the high end.
    const Case cases[] = {
        {PBM_SETRANGE32, 0, 1000, makeLParam(0, 100)},
        {PBM_SETPOS, 250, 0, 0},
        {PBM_GETPOS, 0, 0, 250},
        {PBM_SETPOS, 5000, 0, 250}, // kept inside the range
        {PBM_GETPOS, 0, 0, 1000},
        {PBM_DELTAPOS, -100, 0, 1000},
        {PBM_SETSTEP, 300, 0, 10},
        {PBM_STEPIT, 0, 0, 900},
        {PBM_GETPOS, 0, 0, 200}, // stepped past the end: starts again
        {PBM_GETRANGE, 1, 0, 0},
        {PBM_GETRANGE, 0, 0, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window::sendMessage(p, c.message, WParam(c.w), c.l), c.result) << c.message << " " << c.w;
    PbRange r;
    window::sendMessage(p, PBM_GETRANGE, 0, reinterpret_cast<LParam>(&r));
    EXPECT_EQ(r.high, 1000);
    // Position 500 of 0..1000 fills half of the 200-pixel bar, so x = 50 shows the highlight and x
    // = 150 the window colour.
    window::sendMessage(p, PBM_SETPOS, 500, 0);
    window::pumpPending();
    gdi::Hdc dc = window::getDC(p);
    EXPECT_EQ(gdi::getPixel(dc, 50, 8), gdi::getSysColor(gdi::COLOR_HIGHLIGHT)) << "the first half is filled";
    EXPECT_EQ(gdi::getPixel(dc, 150, 8), gdi::getSysColor(gdi::COLOR_WINDOW));
    window::releaseDC(p, dc);
}

TEST_F(Controls, TrackBarMovesAndReports) {
    Hwnd t = make(TRACKBAR_CLASS, u"", WS_TABSTOP, 10, 10, 204, 30, 91);
    std::vector<std::pair<uint32_t, int32_t>> seen;
    wintest::handle(dlg_, [&](Hwnd, uint32_t msg, WParam w, LParam l, LResult&) {
        if (msg == WM_HSCROLL && reinterpret_cast<Hwnd>(l) == t)
            seen.push_back({loWord(w), int32_t(hiWord(w))});
        return false;
    });
    // Range 0..50, position 10, page 5, all set by messages, which send no WM_HSCROLL.
    window::sendMessage(t, TBM_SETRANGE, 1, makeLParam(0, 50));
    window::sendMessage(t, TBM_SETPOS, 1, 10);
    window::sendMessage(t, TBM_SETPAGESIZE, 0, 5);
    EXPECT_EQ(window::sendMessage(t, TBM_GETRANGEMAX, 0, 0), 50);
    EXPECT_TRUE(seen.empty()) << "messages do not notify";
    window::setFocus(t);
    struct Step {
        uint32_t vk;
        int32_t pos;
        uint32_t code;
    };
    // From 10: Right gives 11, Page Down adds 5 for 16, Home 0, Left at 0 stays 0 but still
    // reports TB_LINEUP, End 50. Each key sends its code and then TB_ENDTRACK.
    const Step steps[] = {{VK_RIGHT, 11, TB_LINEDOWN},
                          {VK_NEXT, 16, TB_PAGEDOWN},
                          {VK_HOME, 0, TB_TOP},
                          {VK_LEFT, 0, TB_LINEUP},
                          {VK_END, 50, TB_BOTTOM}};
    for (const auto& s : steps) {
        seen.clear();
        key(s.vk);
        EXPECT_EQ(window::sendMessage(t, TBM_GETPOS, 0, 0), s.pos) << s.vk;
        EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, int32_t>>{{s.code, s.pos}, {TB_ENDTRACK, s.pos}}));
    }
    // Dragging the thumb to the middle.
    seen.clear();
    // At position 50 the thumb sits at the right end of the 204-wide bar. Dragging it to x = 102
    // lands within one step of the middle value 25.
    Point thumb{204 - 7, 15}, mid{102, 15};
    window::clientToScreen(t, &thumb);
    window::clientToScreen(t, &mid);
    auto* s = wintest::screen();
    s->injectMouseMove(thumb.x, thumb.y);
    s->injectButton(0, true);
    s->injectMouseMove(mid.x, mid.y);
    s->injectButton(0, false);
    window::pumpPending();
    int32_t pos = int32_t(window::sendMessage(t, TBM_GETPOS, 0, 0));
    EXPECT_NEAR(pos, 25, 1);
    // The last three reports must be the drag's TB_THUMBTRACK, then TB_THUMBPOSITION with the
    // final position, then TB_ENDTRACK.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 3].first, uint32_t(TB_THUMBTRACK));
    EXPECT_EQ(seen[seen.size() - 2], std::make_pair(uint32_t(TB_THUMBPOSITION), pos));
    EXPECT_EQ(seen.back().first, uint32_t(TB_ENDTRACK));
}

} // namespace

namespace {

// Pictures of every control in its states, for a reviewer to look at.
class Screenshots : public Controls {
  protected:
    // Creates screenshots two levels above the program's folder through the shell's mkdir -p,
    // which succeeds when the folder exists already.
    static std::string folder() {
        std::string dir = plat::process::programFolder() + "/../../screenshots";
        std::string cmd = "mkdir -p '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return dir;
    }
    // Pumps and presents each top-level window, joins their window rectangles into one, and writes
    // that area widened by 8 pixels on every side as a PNG.
    void shoot(const std::string& name, std::vector<Hwnd> tops) {
        window::pumpPending();
        for (Hwnd t : tops)
            window::present(t);
        Rect r;
        window::getWindowRect(tops.front(), &r);
        for (Hwnd t : tops) {
            Rect o;
            window::getWindowRect(t, &o);
            r = Rect{std::min(r.left, o.left), std::min(r.top, o.top), std::max(r.right, o.right),
                     std::max(r.bottom, o.bottom)};
        }
        EXPECT_TRUE(wintest::screen()->writePng(folder() + "/" + name, inflate(r, 8, 8)));
    }
    static Rect inflate(Rect r, int dx, int dy) {
        return Rect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
    }
};

// The dialog is enlarged and filled with controls in many states, pictured with two different
// focus holders, then with a list open, a menu open and four message boxes.
TEST_F(Screenshots, EveryControlInItsStates) {
    window::setWindowPos(dlg_, nullptr, 40, 40, 900, 560, SWP_NOZORDER);
    int y = 10;
    auto label = [&](const char16_t* t, int x, int yy, int w, uint32_t style = SS_LEFT) {
        // Labels share id 0, since nothing here reads their notifications.
        return make(WC_STATIC, t, style, x, yy, w, 20, 0);
    };
    // Buttons: normal, default, pressed, disabled, owner-drawn.
    make(WC_BUTTON, u"Normal", BS_PUSHBUTTON | WS_TABSTOP, 10, y, 90, 26, 100);
    make(WC_BUTTON, u"Default", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, y, 90, 26, 101);
    Hwnd pressed = make(WC_BUTTON, u"Pressed", BS_PUSHBUTTON, 210, y, 90, 26, 102);
    // BM_SETSTATE shows the pushed look with no mouse involved.
    window::sendMessage(pressed, BM_SETSTATE, 1, 0);
    make(WC_BUTTON, u"Disabled", BS_PUSHBUTTON | WS_DISABLED, 310, y, 90, 26, 103);
    Hwnd focusedButton = make(WC_BUTTON, u"&Focused", BS_PUSHBUTTON | WS_TABSTOP, 410, y, 90, 26, 104);
    y += 40;
    // Check boxes and radio buttons in a group box.
    make(WC_BUTTON, u"Options", BS_GROUPBOX, 10, y, 420, 110, 0);
    make(WC_BUTTON, u"Unchecked", BS_AUTOCHECKBOX, 20, y + 22, 130, 20, 110);
    Hwnd checked = make(WC_BUTTON, u"Checked", BS_AUTOCHECKBOX, 20, y + 46, 130, 20, 111);
    window::sendMessage(checked, BM_SETCHECK, BST_CHECKED, 0);
    Hwnd offChecked =
        make(WC_BUTTON, u"Disabled, checked", BS_AUTOCHECKBOX | WS_DISABLED, 20, y + 70, 160, 20, 112);
    window::sendMessage(offChecked, BM_SETCHECK, BST_CHECKED, 0);
    Hwnd r1 = make(WC_BUTTON, u"Radio one", BS_AUTORADIOBUTTON | WS_GROUP, 220, y + 22, 130, 20, 113);
    make(WC_BUTTON, u"Radio two", BS_AUTORADIOBUTTON, 220, y + 46, 130, 20, 114);
    make(WC_BUTTON, u"Radio disabled", BS_AUTORADIOBUTTON | WS_DISABLED, 220, y + 70, 150, 20, 115);
    window::sendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
    // Static texts.
    label(u"Left aligned", 450, y, 200);
    label(u"Centred", 450, y + 24, 200, SS_CENTER | SS_SUNKEN);
    label(u"Right aligned", 450, y + 48, 200, SS_RIGHT);
    Hwnd grey = label(u"Disabled label", 450, y + 72, 200);
    window::enableWindow(grey, false);
    y += 125;
    // Edits: normal, with a selection, read-only, disabled; a multi-line with bars.
    make(WC_EDIT, u"Single line", WS_BORDER | WS_TABSTOP, 10, y, 180, 24, 120);
    Hwnd selected =
        make(WC_EDIT, u"Selected text", WS_BORDER | WS_TABSTOP | ES_NOHIDESEL, 200, y, 180, 24, 121);
    // ES_NOHIDESEL keeps the selection visible while the edit lacks the focus.
    window::sendMessage(selected, EM_SETSEL, 0, 8);
    make(WC_EDIT, u"Read-only", WS_BORDER | ES_READONLY, 390, y, 180, 24, 122);
    Hwnd offEdit = make(WC_EDIT, u"Disabled", WS_BORDER, 580, y, 180, 24, 123);
    window::enableWindow(offEdit, false);
    y += 34;
    std::u16string text;
    for (int i = 0; i < 60; ++i) {
        std::string line =
            "General / Video / Audio line " + std::to_string(i) + " : a value that goes on and on";
        text.append(line.begin(), line.end());
        text += u"\r\n";
    }
    Hwnd multi =
        make(WC_EDIT, text.c_str(),
             ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | ES_NOHIDESEL, 10,
             y, 430, 180, 124);
    // A selection and one line of scrolling give the multi-line edit a selection and scrolled text
    // to show.
    window::sendMessage(multi, EM_SETSEL, 40, 120);
    window::sendMessage(multi, EM_LINESCROLL, 0, 1);
    // Drop-down lists, tabs, progress and track bars.
    Hwnd combo = make(WC_COMBOBOX, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 460, y, 180, 24, 130);
    for (const char16_t* t :
         {u"Summary", u"Detailed", u"Advanced", u"Text", u"English", u"Deutsch", u"Français", u"Italiano",
          u"日本語", u"한국어", u"Русский", u"Español", u"Svenska", u"Türkçe"})
        window::sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(t));
    window::sendMessage(combo, CB_SETCURSEL, 1, 0);
    Hwnd offCombo = make(WC_COMBOBOX, u"", CBS_DROPDOWNLIST, 660, y, 180, 24, 131);
    window::sendMessage(offCombo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(u"Disabled"));
    window::sendMessage(offCombo, CB_SETCURSEL, 0, 0);
    window::enableWindow(offCombo, false);
    Hwnd tabs = make(WC_TABCONTROL, u"", WS_TABSTOP, 460, y + 40, 380, 90, 132);
    for (const char16_t* t : {u"Summary", u"Detailed", u"Advanced"}) {
        TcItem item;
        item.mask = TCIF_TEXT;
        item.text = const_cast<char16_t*>(t);
        window::sendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LParam>(&item));
    }
    window::sendMessage(tabs, TCM_SETCURSEL, 1, 0);
    Hwnd progress = make(PROGRESS_CLASS, u"", 0, 460, y + 140, 380, 18, 133);
    window::sendMessage(progress, PBM_SETPOS, 60, 0);
    Hwnd track = make(TRACKBAR_CLASS, u"", WS_TABSTOP, 460, y + 165, 380, 28, 134);
    window::sendMessage(track, TBM_SETPOS, 1, 30);
    // The focus is moved before each shot so one picture shows a focused button and the next a
    // focused edit.
    window::setFocus(focusedButton);
    shoot("controls.png", {dlg_});
    window::setFocus(multi);
    shoot("controls-edit-focused.png", {dlg_});

    // The drop-down list open: pictured from inside its loop.
    bool listShot = false;
    // click() returns only after the list closes, so the list is pictured from a timer tick inside
    // its loop, then closed with WM_CLOSE.
    wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
        if (msg == WM_COMMAND && hiWord(w) == CBN_DROPDOWN) {
            EXPECT_TRUE(window::setTimer(h, 9, 10, nullptr));
        }
        if (msg == WM_TIMER && w == 9) {
            window::killTimer(h, 9);
            Hwnd list = window::findWindow(u"ComboLBox", nullptr);
            shoot("combo-open.png", {dlg_, list});
            listShot = true;
            window::sendMessage(list, WM_CLOSE, 0, 0);
        }
        return false;
    });
    click(combo, 170, 10);
    EXPECT_TRUE(listShot);

    // A menu with a sub-menu open.
    Hmenu sub = createPopupMenu();
    appendMenu(sub, MF_STRING | MF_CHECKED | MFT_RADIOCHECK, 21, u"&Summary");
    appendMenu(sub, MF_STRING, 22, u"&Detailed");
    Hmenu menu = createPopupMenu();
    appendMenu(menu, MF_STRING, 11, u"&Open file...\tCtrl+O");
    appendMenu(menu, MF_STRING | MF_CHECKED, 12, u"&Always on top");
    appendMenu(menu, MF_STRING | MF_GRAYED, 13, u"&Export");
    appendMenu(menu, MF_SEPARATOR, 0, nullptr);
    appendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(sub), u"&View");
    appendMenu(menu, MF_STRING, 14, u"E&xit");
    bool menuShot = false;
    int ticks = 0;
    wintest::handle(dlg_, [&](Hwnd h, uint32_t msg, WParam w, LParam, LResult&) {
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<Hmenu>(w) == menu) {
            EXPECT_TRUE(window::setTimer(h, 10, 10, nullptr));
            // From no highlight, Up wraps to Exit, Up again reaches View, and Right opens the
            // sub-menu, all before the third tick takes the picture.
            for (uint32_t vk : {VK_UP, VK_UP, VK_RIGHT}) {
                wintest::screen()->injectKey(vk, true);
                wintest::screen()->injectKey(vk, false);
            }
        }
        if (msg == WM_TIMER && w == 10 && ++ticks == 3) {
            window::killTimer(h, 10);
            Hwnd subWnd = window::findWindow(WC_POPUPMENU, nullptr);
            std::vector<Hwnd> shown{dlg_};
            for (Hwnd t : window::threadTopLevels(plat::thread::currentThreadId()))
                if (window::getClassName(t) == WC_POPUPMENU) shown.push_back(t);
            shoot("menu-open.png", shown);
            // The picture counts as complete only with the dialog, the menu and its sub-menu:
            // three windows.
            menuShot = shown.size() == 3;
            window::sendMessage(subWnd, WM_CLOSE, 0, 0);
        }
        return false;
    });
    Point at{300, 80};
    window::clientToScreen(dlg_, &at);
    trackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, dlg_);
    EXPECT_TRUE(menuShot) << "the menu and its sub-menu were pictured";
    destroyMenu(menu);

    // Message boxes with each icon.
    int shot = 0;
    // The script pictures each box while it shows and answers OK, so four boxes give four
    // pictures.
    setMessageBoxScript([&](const MessageBoxShown& s) {
        shoot("messagebox-" + std::to_string(shot++) + ".png", {s.box});
        return IDOK;
    });
    messageBox(dlg_, u"The file could not be opened because it is not a media file.", u"Kinoptic",
               MB_OK | MB_ICONERROR);
    messageBox(dlg_, u"Save the report before closing?", nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
    messageBox(dlg_, u"A newer version is available.", nullptr, MB_OKCANCEL | MB_ICONINFORMATION);
    messageBox(dlg_, u"The output folder cannot be written to.", nullptr, MB_OK | MB_ICONWARNING);
    setMessageBoxScript(nullptr);
    EXPECT_EQ(shot, 4);
}

} // namespace

namespace {

// setScrollInfo clamps 500 to the start of the last page, 99 − 10 + 1 = 90, and returns it. The
// cases then check scrollTarget from a set position: line steps of 1, a page up from 5 stopping at
// 0, a thumb position of 95 clamped to 90, and SB_ENDSCROLL keeping 33.
TEST_F(Controls, ScrollBarStateKeepsThePositionInRange) {
    Hwnd w = wintest::child(dlg_, 0, 0, 50, 50);
    window::ScrollInfo si;
    si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.min = 0;
    si.max = 99;
    si.page = 10;
    si.pos = 500;
    EXPECT_EQ(window::setScrollInfo(w, SB_VERT, si, false), 90) << "the last page starts at 90";
    struct Case {
        uint32_t request;
        int32_t from;
        int32_t thumb;
        int32_t to;
    };
    const Case cases[] = {
        {SB_LINEUP, 5, 0, 4},          {SB_LINEDOWN, 89, 0, 90}, {SB_LINEDOWN, 90, 0, 90},
        {SB_PAGEUP, 5, 0, 0},          {SB_PAGEDOWN, 50, 0, 60}, {SB_THUMBTRACK, 0, 42, 42},
        {SB_THUMBPOSITION, 0, 95, 90}, {SB_TOP, 50, 0, 0},       {SB_BOTTOM, 0, 0, 90},
        {SB_ENDSCROLL, 33, 0, 33},
    };
    for (const auto& c : cases) {
        window::setScrollPos(w, SB_VERT, c.from, false);
        window::ScrollInfo now;
        now.mask = SIF_ALL;
        ASSERT_TRUE(window::getScrollInfo(w, SB_VERT, &now));
        EXPECT_EQ(window::scrollTarget(now, c.request, c.thumb, 1), c.to) << c.request << " from " << c.from;
    }
    // The vertical settings leave the horizontal bar at 0.
    EXPECT_EQ(window::getScrollPos(w, SB_HORZ), 0) << "the bars are apart";
    EXPECT_FALSE(window::getScrollInfo(w, 7, &si)) << "no such bar";
    window::destroyWindow(w);
    // The bar's state is gone with the destroyed window.
    EXPECT_FALSE(window::getScrollInfo(w, SB_VERT, &si)) << "gone with the window";
}

} // namespace

namespace {

// A quit posted while the box shows ends it with the closing answer, IDNO for Yes/No. WM_QUIT must
// then be in the queue again with its code 3, and the owner enabled again.
TEST_F(MessageBoxes, QuitEndsTheBoxAndIsPostedAgain) {
    setMessageBoxScript([](const MessageBoxShown&) {
        window::postQuitMessage(3);
        return 0;
    });
    EXPECT_EQ(messageBox(dlg_, u"Closing down", nullptr, MB_YESNO), IDNO);
    window::Msg m;
    ASSERT_TRUE(window::peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(window::isWindowEnabled(dlg_));
}

// A quit already queued ends tracking with no choice, and WM_QUIT stays in the queue with its code
// 4.
TEST_F(Tracking, QuitEndsTheMenuAndIsPostedAgain) {
    window::postQuitMessage(4);
    EXPECT_EQ(trackPopupMenu(menu_, TPM_RETURNCMD, 200, 150, dlg_), 0);
    window::Msg m;
    ASSERT_TRUE(window::peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 4u);
}

} // namespace
