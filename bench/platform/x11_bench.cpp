// The X11 display on an Xvfb of the benchmark's own: presenting a whole 650 x 600 back
// buffer against the floor of putting the same pixels with XPutImage alone, and the time
// from creating a window of the main window's size (with children that paint) to its
// first complete present.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/X11Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace plat;
using plat::window::Hwnd;

namespace {

constexpr int kWidth = 650, kHeight = 600;

// An Xvfb on a free display number, ended with the benchmark.
std::string startServer() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

std::vector<uint32_t> picture() {
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    return px;
}

void BM_PresentThroughTheDisplay(benchmark::State& state) {
    auto* d = dynamic_cast<display::X11Display*>(display::current());
    display::SurfaceId id = d->createSurface(Rect{10, 10, 10 + kWidth, 10 + kHeight});
    d->showSurface(id, true);
    auto px = picture();
    Rect all{0, 0, kWidth, kHeight};
    for (auto _ : state)
        d->present(id, reinterpret_cast<const uint8_t*>(px.data()), kWidth * 4, kWidth, kHeight, &all, 1);
    state.counters["shm"] = d->sharedMemory() ? 1 : 0;
    d->destroySurface(id);
}
BENCHMARK(BM_PresentThroughTheDisplay)->Unit(benchmark::kMicrosecond);

// The floor: one XPutImage of the whole buffer, waited for as the display waits.
void BM_XPutImageAlone(benchmark::State& state) {
    ::Display* dpy = XOpenDisplay(nullptr);
    int scr = DefaultScreen(dpy);
    ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 20, 20, kWidth, kHeight, 0, 0, 0);
    XMapWindow(dpy, w);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    auto px = picture();
    XImage* img = XCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap, 0,
                               reinterpret_cast<char*>(px.data()), kWidth, kHeight, 32, kWidth * 4);
    XSync(dpy, False);
    for (auto _ : state) {
        XPutImage(dpy, w, gc, img, 0, 0, 0, 0, kWidth, kHeight);
        XSync(dpy, False);
    }
    img->data = nullptr;
    XDestroyImage(img);
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
}
BENCHMARK(BM_XPutImageAlone)->Unit(benchmark::kMicrosecond);

LResult paintProc(Hwnd h, uint32_t m, WParam w, LParam l) {
    if (m == WM_ERASEBKGND) return 1;
    if (m != WM_PAINT) return window::defWindowProc(h, m, w, l);
    window::PaintStruct ps;
    gdi::Hdc dc = window::beginPaint(h, &ps);
    Rect rc;
    window::getClientRect(h, &rc);
    gdi::fillSolidRect(dc, rc, rgb(240, 240, 240));
    gdi::frameRect(dc, rc, rgb(160, 160, 160));
    char16_t text[64];
    int32_t n = window::getWindowText(h, text, 64);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::drawText(dc, text, n, &rc, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER);
    window::endPaint(h, &ps);
    return 0;
}

// From creating the window (and its children) to the first complete present.
void BM_CreateToFirstPresent(benchmark::State& state) {
    static bool registered = [] {
        window::WindowClass c;
        c.name = u"X11BenchWindow";
        c.proc = &paintProc;
        return window::registerClass(c);
    }();
    (void)registered;
    for (auto _ : state) {
        Hwnd top = window::createWindowEx(0, u"X11BenchWindow", u"Kinoptic", WS_OVERLAPPEDWINDOW, 100, 80,
                                          kWidth, kHeight, nullptr, 0, nullptr);
        for (int i = 0; i < 40; ++i) // children: destroyed with `top`
            (void)window::createWindowEx(0, u"X11BenchWindow", u"Label", WS_CHILD | WS_VISIBLE,
                                         10 + (i % 4) * 160, 10 + (i / 4) * 55, 150, 45, top, i + 1, nullptr);
        window::showWindow(top, SW_SHOW);
        window::redrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        state.PauseTiming();
        window::destroyWindow(top);
        window::pumpPending();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateToFirstPresent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::string server = startServer();
    if (server.empty()) {
        std::fprintf(stderr, "bench_platform_x11: Xvfb did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", server.c_str(), 1);
    ::setenv("KINOPTIC_DISPLAY", "x11", 1);
    if (!display::current()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
