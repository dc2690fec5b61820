// Opens a window with nested children, paints text in several scripts and answers clicks.
// On the headless display it clicks by itself and writes a screenshot of the window; on
// the X server it prints the window's id, reports each click once it is on the screen,
// and runs until the window is closed, so that a test can drive it with real clients.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/X11Display.h"
#include "platform/framework/InterfaceThread.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

using namespace plat;
using plat::window::Hwnd;

namespace {

// Every window of the demo uses this one class, which main registers with defWindowProc as its
// procedure.
constexpr const char16_t* kClass = u"PlatDemoWindow";
// This private message is posted to the frame, which paints everything pending and then sets
// scene.settled for waitFor to see.
constexpr uint32_t kSettle = WM_APP + 9;
// On a real display each click is reported on standard output once it shows.
std::atomic<bool> announceClicks{false};

// The caller owns the returned font; exitInstance deletes the two fonts made here.
gdi::Hfont makeFont(int32_t height, int32_t weight) {
    gdi::LogFont lf;
    lf.height = height;
    lf.weight = weight;
    std::u16string face = gdi::kDialogFace;
    std::copy(face.begin(), face.end(), lf.faceName);
    return gdi::createFontIndirect(lf);
}

// A child that paints a colour, a frame and a text.
class Panel : public framework::Wnd {
  public:
    Panel(ColorRef back, ColorRef fore, uint32_t format, gdi::Hfont font)
        : back_(back), fore_(fore), format_(format), font_(font) {}

    bool handleMessage(LResult& result, uint32_t m, WParam w, LParam l) override {
        // Background erasing is reported as done (result 1), because paint fills the whole client
        // area itself.
        if (m == WM_ERASEBKGND) {
            result = 1;
            return true;
        }
        if (m == WM_PAINT) {
            paint();
            result = 0;
            return true;
        }
        // Messages other than erase and paint go to the subclass hook, where false means not
        // handled.
        return onMessage(result, m, w, l);
    }

  protected:
    virtual bool onMessage(LResult&, uint32_t, WParam, LParam) { return false; }
    virtual ColorRef background() const { return back_; }

    void paint() {
        window::PaintStruct ps;
        gdi::Hdc dc = window::beginPaint(handle(), &ps);
        Rect rc;
        window::getClientRect(handle(), &rc);
        // Children paint themselves: keep off their rectangles, as the toolkit does.
        gdi::Hrgn shape = gdi::createRectRgn(0, 0, 0, 0);
        for (Hwnd c = window::getWindow(handle(), GW_CHILD); c; c = window::getWindow(c, GW_HWNDNEXT)) {
            // A shaped child covers less than its rectangle: paint underneath it.
            if (window::getWindowRgn(c, shape) != gdi::RGN_ERROR) continue;
            Rect r;
            window::getWindowRect(c, &r);
            Point o{r.left, r.top};
            window::screenToClient(handle(), &o);
            // The child's top-left corner, converted from screen coordinates to this window's
            // client coordinates, anchors the rectangle that is removed from the clip.
            gdi::excludeClipRect(dc, o.x, o.y, o.x + r.width(), o.y + r.height());
        }
        gdi::deleteRegion(shape);
        gdi::fillSolidRect(dc, rc, background());
        gdi::frameRect(dc, rc, rgb(160, 160, 160));
        // With showText_ false the text is empty, so the frame draws no text at all.
        std::u16string text = showText_ ? window::windowText(handle()) : std::u16string();
        gdi::selectFont(dc, font_);
        gdi::setTextColor(dc, fore_);
        gdi::setBkMode(dc, gdi::TRANSPARENT);
        // The text is inset 8 pixels at the sides and 4 pixels at the top and bottom.
        Rect tr{rc.left + 8, rc.top + 4, rc.right - 8, rc.bottom - 4};
        gdi::drawText(dc, text.c_str(), int32_t(text.size()), &tr, format_);
        window::endPaint(handle(), &ps);
    }

    ColorRef back_, fore_;
    uint32_t format_;
    bool showText_ = true;
    gdi::Hfont font_;
};

// A button: counts clicks made inside it, drawn darker while pressed.
class Button : public Panel {
  public:
    Button(gdi::Hfont font)
        : Panel(rgb(225, 225, 225), rgb(0, 0, 0), gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER,
                font) {}
    // The count is atomic because the interface thread increments it while main or runOnX11 reads
    // it from another thread.
    std::atomic<int> clicks{0};

  protected:
    ColorRef background() const override {
        // A pressed button is blue, a button clicked at least once is green, and any other button
        // keeps its own face colour.
        return pressed_ ? rgb(180, 200, 230) : (clicks ? rgb(200, 235, 200) : back_);
    }
    bool onMessage(LResult& result, uint32_t m, WParam, LParam l) override {
        if (m == WM_LBUTTONDOWN) {
            pressed_ = true;
            // Capture makes the release arrive here even when the pointer has left the button.
            // This is how main's press-and-leave on the second button reaches the code below and
            // counts nothing.
            window::setCapture(handle());
            window::invalidateRect(handle(), nullptr, true);
            result = 0;
            return true;
        }
        if (m == WM_LBUTTONUP && pressed_) {
            pressed_ = false;
            window::releaseCapture();
            Rect rc;
            window::getClientRect(handle(), &rc);
            // A release outside the client area counts nothing; main releases 40 pixels up and to
            // the left of the second button.
            if (rc.contains(xOfLParam(l), yOfLParam(l))) {
                ++clicks;
                // The caption shows only the last digit of the count, so a twelfth click reads
                // "Clicked 2".
                std::u16string t = u"Clicked " + std::u16string(1, char16_t(u'0' + clicks % 10)) + u" × ✓";
                window::setWindowText(handle(), t.c_str());
            }
            window::invalidateRect(handle(), nullptr, true);
            if (announceClicks) {
                // Painting happens before the line is printed, so a test that reads "click" can
                // expect the new look already on the screen.
                window::updateWindow(handle());
                // The line gives the button's control ID (300 + index) and its click count.
                std::printf("click %d %d\n", int(window::getWindowLong(handle(), GWLP_ID)), clicks.load());
                std::fflush(stdout);
            }
            result = 0;
            return true;
        }
        return false;
    }

  private:
    bool pressed_ = false;
};

// The scene owns every window object and both fonts. It lives in main, and the interface thread
// builds it through a pointer; Frame sets settled when it handles kSettle.
struct Scene {
    std::unique_ptr<Panel> frame, header, body, footer;
    std::vector<std::unique_ptr<Panel>> cards, labels;
    std::vector<std::unique_ptr<Button>> buttons;
    gdi::Hfont title = nullptr, text = nullptr;
    std::atomic<bool> settled{false};
};

class Frame : public Panel {
  public:
    Frame(Scene* scene, gdi::Hfont font) : Panel(rgb(240, 240, 240), 0, 0, font), scene_(scene) {
        showText_ = false; // its text is the caption
    }

  protected:
    bool onMessage(LResult& result, uint32_t m, WParam, LParam) override {
        // WM_DESTROY posts the quit message but still returns false, so default processing runs as
        // well.
        if (m == WM_DESTROY) window::postQuitMessage(0); // closing the window ends the demo
        if (m != kSettle) return false;
        // Paint everything still pending and hand it to the display, then report.
        window::redrawWindow(handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        scene_->settled = true;
        result = 0;
        return true;
    }

  private:
    Scene* scene_;
};

class DemoThread : public framework::InterfaceThread {
  public:
    explicit DemoThread(Scene* s) : s_(s) {}
    // The frame's handle is published only after the whole scene exists and is shown; main polls
    // it.
    std::atomic<Hwnd> top{nullptr};

    bool initInstance() override {
        s_->title = makeFont(-20, gdi::FW_BOLD);
        s_->text = makeFont(-15, gdi::FW_NORMAL);
        s_->frame = std::make_unique<Frame>(s_, s_->text);
        if (!s_->frame->create(kClass, u"Kinoptic — platform demo", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               Rect{100, 80, 750, 680}, nullptr, 0))
            return false;
        Hwnd f = s_->frame->handle();
        s_->header =
            std::make_unique<Panel>(rgb(40, 80, 140), rgb(255, 255, 255),
                                    gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_END_ELLIPSIS, s_->title);
        // Each create is written before `&& made`, so every window is still created after one
        // fails. The failure is acted on only once, at the end.
        bool made =
            s_->header->create(kClass, u"Kinoptic: windows, messages and text on the headless display",
                               WS_CHILD | WS_VISIBLE, Rect{10, 10, 640, 60}, f, 1);
        s_->body = std::make_unique<Panel>(rgb(250, 250, 250), 0, 0, s_->text);
        made = s_->body->create(kClass, u"", WS_CHILD | WS_VISIBLE, Rect{10, 70, 640, 470}, f, 2) && made;
        const char16_t* samples[][2] = {
            {u"English", u"Please drop a video / audio file here!"},
            {u"Ελληνικά", u"Αφήστε εδώ ένα αρχείο βίντεο ή ήχου!"},
            {u"Русский", u"Перетащите сюда видео- или аудиофайл!"},
            {u"العربية", u"الرجاء إسقاط ملف فيديو أو صوت هنا!"},
            {u"עברית", u"נא לגרור לכאן קובץ וידאו או שמע!"},
            {u"中文", u"请将视频或音频文件拖放到此处！"},
            {u"日本語", u"ここにビデオ／オーディオファイルをドロップしてください！"},
            {u"한국어", u"여기에 비디오 또는 오디오 파일을 끌어다 놓으세요!"},
        };
        for (int i = 0; i < 8; ++i) {
            // Cards lie in a grid of two columns and four rows, each 300 by 85 pixels with
            // 10-pixel gaps. Example: i = 5 gives column 1 and row 2, so left 320 and top 200.
            int col = i % 2, row = i / 2;
            auto card =
                std::make_unique<Panel>(rgb(255, 255, 255), rgb(0, 0, 0), gdi::DT_WORDBREAK, s_->text);
            made = card->create(kClass, samples[i][1], WS_CHILD | WS_VISIBLE,
                                Rect{10 + col * 310, 10 + row * 95, 10 + col * 310 + 300, 10 + row * 95 + 85},
                                s_->body->handle(), 100 + i) &&
                   made;
            auto label =
                std::make_unique<Panel>(rgb(255, 240, 200), rgb(120, 60, 0),
                                        gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER, s_->text);
            // Each label is a child of its card, at the card's lower right, which nests the
            // windows a third level deep.
            made = label->create(kClass, samples[i][0], WS_CHILD | WS_VISIBLE, Rect{190, 50, 290, 78},
                                 card->handle(), 200 + i) &&
                   made;
            s_->cards.push_back(std::move(card));
            s_->labels.push_back(std::move(label));
        }
        s_->footer =
            std::make_unique<Panel>(rgb(230, 230, 230), rgb(60, 60, 60), gdi::DT_SINGLELINE, s_->text);
        made = s_->footer->create(kClass, u"Ready — click the buttons (the third one is round)",
                                  WS_CHILD | WS_VISIBLE, Rect{10, 480, 640, 590}, f, 3) &&
               made;
        const char16_t* names[] = {u"Copy", u"Summary", u"Detailed"};
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_unique<Button>(s_->text);
            // Button i spans x from 10 + 150i to 150 + 150i and y from 40 to 90, which is 140 by
            // 50 pixels. Example: the third button spans x 310 to 450.
            made = b->create(kClass, names[i], WS_CHILD | WS_VISIBLE,
                             Rect{10 + i * 150, 40, 150 + i * 150, 90}, s_->footer->handle(), 300 + i) &&
                   made;
            if (i == 2)
                window::setWindowRgn(b->handle(), gdi::createRoundRectRgn(0, 0, 141, 51, 20, 20), true);
            s_->buttons.push_back(std::move(b));
        }
        if (!made) return false; // a part of the scene is missing: no demo
        window::showWindow(f, SW_SHOW);
        top = f;
        return true;
    }

    // The frame is destroyed along with its children, and then both fonts are deleted.
    int32_t exitInstance() override {
        if (s_->frame) s_->frame->destroyWindow();
        gdi::deleteFont(s_->title);
        gdi::deleteFont(s_->text);
        return 0;
    }

  private:
    Scene* s_;
};

bool waitFor(const std::atomic<bool>& flag) {
    // The flag is polled every millisecond with a 10-second deadline; false means it never became
    // set.
    uint64_t end = thread::tickMs64() + 10000;
    while (!flag.load())
        if (thread::tickMs64() > end)
            return false;
        else
            thread::sleepMs(1);
    return true;
}

void stopOrSay(DemoThread& ui) {
    // stop waits at most 5000 ms; failure is only reported and does not change the exit status.
    if (!ui.stop(5000)) std::fprintf(stderr, "plat_demo: the window's thread did not stop\n");
}

// Shows the window until it is closed (two minutes at most).
int runOnX11(DemoThread& ui, Scene& scene, Hwnd top, display::X11Display* x11) {
    // The "ready" line waits for the first full paint, so a test starts clicking only once the
    // window is on the screen.
    if (!window::postMessage(top, kSettle, 0, 0) || !waitFor(scene.settled)) {
        std::fprintf(stderr, "plat_demo: the window did not answer\n");
        return 1;
    }
    Rect wr;
    window::getWindowRect(top, &wr);
    // This prints the X window's id (0 when the display is not X11Display) and the frame's screen
    // position, then each button's ID and screen rectangle for a test to click.
    std::printf("ready 0x%lx %d %d\n", x11 ? x11->windowOf(window::surfaceOf(top)) : 0ul, wr.left, wr.top);
    for (auto& b : scene.buttons) {
        Rect r;
        window::getWindowRect(b->handle(), &r);
        std::printf("button %d %d %d %d %d\n", int(window::getWindowLong(b->handle(), GWLP_ID)), r.left,
                    r.top, r.right, r.bottom);
    }
    std::fflush(stdout);
    // The wait lasts up to two minutes; closing the frame posts the quit message that ends the
    // thread sooner.
    bool closed = ui.wait(120000);
    std::printf("clicks: %d %d %d\n", scene.buttons[0]->clicks.load(), scene.buttons[1]->clicks.load(),
                scene.buttons[2]->clicks.load());
    if (!closed) stopOrSay(ui);
    // The status is 0 only when the window was closed and the display was not lost.
    return closed && !display::lost() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the screenshot path, is required even though only the headless run
    // writes the file.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <screenshot.png>\n", argv[0]);
        return 2;
    }
    display::Display* shown = display::current();
    if (!shown) {
        std::fprintf(stderr, "plat_demo: no display (set DISPLAY, or KINOPTIC_DISPLAY=headless)\n");
        return 2;
    }
    auto* screen = dynamic_cast<display::HeadlessDisplay*>(shown);
    // Clicks are printed only on a display that is not headless.
    announceClicks = !screen;
    window::WindowClass c;
    c.name = kClass;
    c.proc = &window::defWindowProc;
    c.hasBackground = true;
    c.background = gdi::getSysColor(gdi::COLOR_BTNFACE);
    c.cursor = window::loadCursor(IDC_ARROW);
    if (!window::registerClass(c)) {
        std::fprintf(stderr, "plat_demo: the window class could not be registered\n");
        return 1;
    }

    Scene scene;
    // The interface thread builds the scene; main polls for the frame's handle for up to 10
    // seconds.
    DemoThread ui(&scene);
    if (!ui.start()) return 1;
    uint64_t end = thread::tickMs64() + 10000;
    while (!ui.top.load() && thread::tickMs64() < end)
        thread::sleepMs(1);
    Hwnd top = ui.top.load();
    if (!top) {
        std::fprintf(stderr, "plat_demo: the window could not be made\n");
        return 1;
    }
    if (!screen) return runOnX11(ui, scene, top, dynamic_cast<display::X11Display*>(shown));
    // Click the first button twice and the third once; the second gets a press that
    // leaves it before the release, which is no click.
    Rect b0, b1, b2;
    window::getWindowRect(scene.buttons[0]->handle(), &b0);
    window::getWindowRect(scene.buttons[1]->handle(), &b1);
    window::getWindowRect(scene.buttons[2]->handle(), &b2);
    screen->injectClick(b0.left + 20, b0.top + 20);
    screen->injectClick(b0.left + 25, b0.top + 25);
    // The third click lands at (60, 25) inside the button's rectangle, well within its round
    // region.
    screen->injectClick(b2.left + 60, b2.top + 25);
    screen->injectMouseMove(b1.left + 10, b1.top + 10);
    screen->injectButton(0, true);
    // The press starts inside the second button, and the release comes 40 pixels above and to the
    // left of its corner.
    screen->injectMouseMove(b1.left - 40, b1.top - 40);
    screen->injectButton(0, false);
    // kSettle is posted after the injected input, and main waits until the frame has painted and
    // reported before reading counts or the screen.
    if (!window::postMessage(top, kSettle, 0, 0) || !waitFor(scene.settled)) {
        std::fprintf(stderr, "plat_demo: the window did not answer\n");
        return 1;
    }
    std::printf("clicks: %d %d %d\n", scene.buttons[0]->clicks.load(), scene.buttons[1]->clicks.load(),
                scene.buttons[2]->clicks.load());
    Rect wr;
    window::getWindowRect(top, &wr);
    // The picture takes the frame's rectangle with a 10-pixel margin on every side.
    bool ok = screen->writePng(argv[1], Rect{wr.left - 10, wr.top - 10, wr.right + 10, wr.bottom + 10});
    // The interface thread is stopped before a write failure is reported.
    stopOrSay(ui);
    if (!ok) {
        std::fprintf(stderr, "plat_demo: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s\n", argv[1]);
    // Two clicks, zero and one are what the injected input above should produce.
    bool expected =
        scene.buttons[0]->clicks == 2 && scene.buttons[1]->clicks == 0 && scene.buttons[2]->clicks == 1;
    return expected ? 0 : 1;
}
