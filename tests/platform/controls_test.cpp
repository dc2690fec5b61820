// The control classes driven headless through their messages and injected input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "tests/platform/WinTestKit.h"

using namespace plat;
using namespace plat::controls;
using plat::window::Hwnd;

namespace {

class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        wintest::setup();
        ASSERT_TRUE(initCommonControls());
        dlg_ = wintest::top(100, 100, 400, 300);
        window::setActiveWindow(dlg_);
        wintest::watch({WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLORBTN, WM_CTLCOLORSTATIC});
    }
    void TearDown() override {
        window::destroyWindow(dlg_);
        window::pumpPending();
    }
    Hwnd make(const char16_t* cls, const char16_t* text, uint32_t style, int x, int y, int w, int h, int id) {
        return window::createWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg_, id,
                                      nullptr);
    }
    // The notification codes the dialog received by WM_COMMAND from control `id`.
    std::vector<uint32_t> commands(uint32_t id) {
        std::vector<uint32_t> out;
        for (auto& s : wintest::seen())
            if (s.message == WM_COMMAND && loWord(s.wParam) == id) out.push_back(hiWord(s.wParam));
        return out;
    }
    int count(uint32_t message) {
        int n = 0;
        for (auto& s : wintest::seen())
            n += s.message == message;
        return n;
    }
    static void click(Hwnd h, int x = 5, int y = 5) {
        Point p{x, y};
        window::clientToScreen(h, &p);
        wintest::screen()->injectClick(p.x, p.y);
        window::pumpPending();
    }
    static void key(uint32_t vk) {
        wintest::screen()->injectKey(vk, true);
        wintest::screen()->injectKey(vk, false);
        window::pumpPending();
    }
    Hwnd dlg_ = nullptr;
};

TEST_F(Controls, ClassesAreRegisteredOnce) {
    EXPECT_TRUE(initCommonControls());
    for (const char16_t* name : {WC_BUTTON, WC_STATIC, WC_EDIT}) {
        window::WindowClass c;
        EXPECT_TRUE(window::getClassInfo(name, &c)) << std::string(name, name + 4);
    }
    // Class names compare without regard to case, as the toolkit writes them in capitals.
    Hwnd b = make(u"BUTTON", u"OK", BS_PUSHBUTTON, 0, 0, 80, 24, 1);
    EXPECT_NE(b, nullptr);
}

struct ClickCase {
    const char* name;
    uint32_t style;
    bool clickTwice;
    uint32_t checkAfter;
    std::vector<uint32_t> codes;
};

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
        wintest::clearSeen();
        Hwnd b = make(WC_BUTTON, u"Button", c.style, 10, 10 + (id - 10) * 30, 120, 24, id);
        click(b);
        if (c.clickTwice) click(b);
        EXPECT_EQ(commands(uint32_t(id)), c.codes);
        EXPECT_EQ(window::sendMessage(b, BM_GETCHECK, 0, 0), LResult(c.checkAfter));
        EXPECT_EQ(window::getFocus(), b);
        ++id;
    }
}

TEST_F(Controls, ButtonReleasedOutsideDoesNotClick) {
    Hwnd b = make(WC_BUTTON, u"Push", BS_PUSHBUTTON, 10, 10, 80, 24, 7);
    Point in{5, 5}, out{200, 200};
    window::clientToScreen(b, &in);
    window::clientToScreen(b, &out);
    auto* s = wintest::screen();
    s->injectMouseMove(in.x, in.y);
    s->injectButton(0, true);
    window::pumpPending();
    EXPECT_TRUE(window::sendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    s->injectMouseMove(out.x, out.y);
    window::pumpPending();
    EXPECT_FALSE(window::sendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    s->injectButton(0, false);
    window::pumpPending();
    EXPECT_TRUE(commands(7).empty());
    EXPECT_EQ(window::getCapture(), nullptr);
}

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
    wintest::clearSeen();
    key(VK_ESCAPE);
    EXPECT_EQ(commands(IDCANCEL), std::vector<uint32_t>{BN_CLICKED});
}

TEST_F(Controls, SetStyleMakesTheDefaultButton) {
    Hwnd a = make(WC_BUTTON, u"A", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
    Hwnd b = make(WC_BUTTON, u"B", BS_DEFPUSHBUTTON, 100, 10, 80, 24, 2);
    window::sendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, 1);
    window::sendMessage(a, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
    EXPECT_EQ(window::getWindowLong(a, GWL_STYLE) & BS_TYPEMASK, intptr_t(BS_DEFPUSHBUTTON));
    EXPECT_TRUE(window::getWindowLong(a, GWL_STYLE) & WS_CHILD) << "only the low word changes";
    EXPECT_EQ(window::sendMessage(a, WM_GETDLGCODE, 0, 0), LResult(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
    window::Msg m;
    m.hwnd = dlg_;
    m.message = WM_KEYDOWN;
    m.wParam = VK_RETURN;
    EXPECT_TRUE(isDialogMessage(dlg_, &m));
    EXPECT_EQ(commands(1), std::vector<uint32_t>{BN_CLICKED});
    EXPECT_TRUE(commands(2).empty());
}

TEST_F(Controls, ButtonsAskTheParentForColoursAndOwnerDrawing) {
    Hwnd push = make(WC_BUTTON, u"P", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
    Hwnd check = make(WC_BUTTON, u"C", BS_AUTOCHECKBOX, 10, 40, 80, 20, 2);
    Hwnd owner = make(WC_BUTTON, u"O", BS_OWNERDRAW, 10, 70, 80, 24, 3);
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
    window::invalidateRect(dlg_, nullptr, true);
    window::pumpPending();
    window::present(dlg_);
    EXPECT_GE(count(WM_CTLCOLORBTN), 1);
    EXPECT_GE(count(WM_CTLCOLORSTATIC), 1);
    Point pc{60, 18};
    window::clientToScreen(check, &pc);
    EXPECT_EQ(wintest::screen()->pixel(pc.x, pc.y), rgb(255, 0, 0)) << "the check box's background";
    Point po{40, 12};
    window::clientToScreen(owner, &po);
    EXPECT_EQ(wintest::screen()->pixel(po.x, po.y), rgb(0, 0, 255));
    EXPECT_EQ(drawnState, 0u);
    window::enableWindow(owner, false);
    window::pumpPending();
    EXPECT_EQ(drawnState, ODS_DISABLED);
    (void)push;
}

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

struct AlignCase {
    uint32_t style;
    int inkFrom; // where the text's ink lies: 0 left third, 1 middle, 2 right third
};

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
