// The desktop services on a real X server, with real clients on the other side: xclip
// copies and pastes, a small XDND source written here drops files and addresses, and a
// tray host (trayer) embeds the notification-area icon. The test program starts its own
// Xvfb and makes it the display of the process.
#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/display/X11Display.h"
#include "platform/display/X11Dnd.h"
#include "platform/display/X11Services.h"
#include "platform/shell/Shell.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/XdndSource.h"

using namespace plat;
using namespace plat::shell;
using plat::window::Hwnd;

namespace {

using kn::test::pumpUntil;

// Starts a program (no shell); `inFd`/`outFd` become its standard input and output.
pid_t spawn(const std::vector<std::string>& args, int inFd = -1, int outFd = -1) {
    return kn::test::spawn(args, outFd, kn::test::Errors::Dropped, inFd);
}

void stop(pid_t pid) {
    kn::test::killChild(pid);
}

// Runs a client to its end (ten seconds at most) and returns what it printed.
std::string run(const std::vector<std::string>& args) {
    return kn::test::runFor(args, 10000, kn::test::Errors::Dropped).out;
}

kn::test::XServerEnvironment* const server = kn::test::XServerEnvironment::add("1280x1024x24");

[[maybe_unused]] display::X11Display* x11() {
    return dynamic_cast<display::X11Display*>(display::current());
}

std::string utf8(const std::u16string& s) {
    return text::toUtf8(s.data(), s.size());
}

// ---- A recording window ---------------------------------------------------------------

struct Seen {
    Hwnd hwnd;
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

std::mutex seenMutex;
std::vector<Seen> seen;
std::vector<std::vector<std::u16string>> droppedFiles;
std::vector<bool> droppedCut; // whether each drop was cut to the most files a drop takes

LResult recordingProc(Hwnd h, uint32_t m, WParam w, LParam l) {
    if (m == WM_DROPFILES) {
        // Each name read as a careful caller does: its length first, then exactly that much.
        auto drop = reinterpret_cast<Hdrop>(w);
        std::vector<std::u16string> names;
        uint32_t count = dragQueryFile(drop, DRAGQUERY_COUNT, nullptr, 0);
        for (uint32_t i = 0; i < count; ++i) {
            std::u16string name(dragQueryFile(drop, i, nullptr, 0), u'\0');
            dragQueryFile(drop, i, name.data(), uint32_t(name.size() + 1));
            names.push_back(name);
        }
        bool cut = dragQueryCut(drop);
        dragFinish(drop);
        std::lock_guard<std::mutex> lock(seenMutex);
        droppedFiles.push_back(names);
        droppedCut.push_back(cut);
        seen.push_back(Seen{h, m, w, l});
        return 0;
    }
    if (m == WM_DRAWCLIPBOARD || m == 1026) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(Seen{h, m, w, l});
    }
    return window::defWindowProc(h, m, w, l);
}

constexpr const char16_t* kClass = u"X11ServicesTestWindow";

bool saw(uint32_t message, LParam l = -1) {
    std::lock_guard<std::mutex> lock(seenMutex);
    for (const Seen& s : seen)
        if (s.message == message && (l == -1 || s.lParam == l)) return true;
    return false;
}

class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registeredClass = [] {
            window::WindowClass c;
            c.name = kClass;
            c.proc = &recordingProc;
            return window::registerClass(c);
        }();
        ASSERT_TRUE(registeredClass);
        attach();
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
        droppedFiles.clear();
        droppedCut.clear();
    }
    void TearDown() override {
        for (Hwnd h : made)
            window::destroyWindow(h);
        window::pumpPending();
    }
    Hwnd make(uint32_t exStyle, Rect r) {
        Hwnd h = window::createWindowEx(exStyle, kClass, u"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.width(),
                                        r.height(), nullptr, 0, nullptr);
        if (h) made.push_back(h);
        return h;
    }
    std::vector<Hwnd> made;
};

// ---- Clipboard ----------------------------------------------------------------------

bool copyText(Hwnd owner, const std::u16string& text) {
    if (!openClipboard(owner)) return false;
    emptyClipboard();
    Hglobal mem = globalFromBytes(text.c_str(), 2 * (text.size() + 1));
    bool ok = setClipboardData(CF_UNICODETEXT, mem) == mem;
    return closeClipboard() && ok;
}

bool pasteText(Hwnd owner, std::u16string* out) {
    if (!openClipboard(owner)) return false;
    Hglobal mem = getClipboardData(CF_UNICODETEXT);
    if (mem) {
        auto* p = static_cast<const char16_t*>(globalLock(mem));
        *out = std::u16string(p, globalSize(mem) / 2 - 1);
        globalUnlock(mem);
    }
    closeClipboard();
    return mem != nullptr;
}

std::string xclipOut(const char* selection, const char* target) {
    return run({"xclip", "-o", "-selection", selection, "-t", target});
}

TEST_F(Services, OtherProgramsReadTheCopiedTextExactly) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    const std::u16string text = u"Ελληνικά\r\n中文字幕 日本語\r\n😀🎬 end";
    ASSERT_TRUE(copyText(top, text));
    const std::string want = "Ελληνικά\n中文字幕 日本語\n😀🎬 end";
    EXPECT_EQ(xclipOut("clipboard", "UTF8_STRING"), want);
    EXPECT_EQ(xclipOut("clipboard", "TEXT"), want);
    EXPECT_EQ(xclipOut("primary", "UTF8_STRING"), want) << "PRIMARY is answered the same way";
    std::string targets = xclipOut("clipboard", "TARGETS");
    for (const char* t : {"TARGETS", "UTF8_STRING", "TEXT", "STRING"})
        EXPECT_NE(targets.find(t), std::string::npos) << targets;
    EXPECT_EQ(xclipOut("clipboard", "image/png"), "") << "an unsupported target is refused";

    // STRING is Latin-1: what it cannot hold becomes '?'.
    ASSERT_TRUE(copyText(top, u"café €"));
    EXPECT_EQ(xclipOut("clipboard", "STRING"), "caf\xE9 ?");

    // A pasted copy of our own never goes through the server, and keeps its "\r\n".
    std::u16string back;
    ASSERT_TRUE(copyText(top, text));
    ASSERT_TRUE(pasteText(top, &back));
    EXPECT_EQ(back, text);

    // One megabyte goes in pieces (INCR) and arrives whole.
    std::u16string big;
    for (int i = 0; big.size() < 1024 * 1024; ++i)
        big += u"Ligne " + std::u16string(1, char16_t(u'0' + i % 10)) + u" — ελληνικά 中文\r\n";
    ASSERT_TRUE(copyText(top, big));
    std::string got = xclipOut("clipboard", "UTF8_STRING");
    std::u16string bigLf;
    for (char16_t c : big)
        if (c != u'\r') bigLf.push_back(c);
    EXPECT_EQ(got.size(), utf8(bigLf).size());
    EXPECT_TRUE(got == utf8(bigLf));
}

// A clipboard manager as desktops run one: asked to save the clipboard, it reads the
// text from its owner, takes the clipboard over and says it saved it.
class FakeManager {
  public:
    FakeManager() {
        dpy_ = XOpenDisplay(server->name().c_str());
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy_, atom("CLIPBOARD_MANAGER"), window_, CurrentTime);
        XSync(dpy_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeManager() {
        thread_.join();
        XCloseDisplay(dpy_);
    }
    std::string saved; // read after the destructor's join, or after handOver returned

  private:
    Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }
    bool next(XEvent* ev, uint64_t end) {
        while (thread::tickMs64() < end) {
            if (XPending(dpy_)) {
                XNextEvent(dpy_, ev);
                return true;
            }
            thread::sleepMs(5);
        }
        return false;
    }
    void serve() {
        uint64_t end = thread::tickMs64() + 5000;
        XEvent ev;
        while (next(&ev, end)) {
            if (ev.type != SelectionRequest || ev.xselectionrequest.target != atom("SAVE_TARGETS")) continue;
            XSelectionRequestEvent q = ev.xselectionrequest;
            XConvertSelection(dpy_, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("SAVED"), window_,
                              CurrentTime);
            while (next(&ev, end) && ev.type != SelectionNotify) {
            }
            Atom type;
            int format;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy_, window_, atom("SAVED"), 0, 1 << 20, True, AnyPropertyType, &type,
                                   &format, &count, &after, &data) == Success &&
                data) {
                saved.assign(reinterpret_cast<char*>(data), count);
                XFree(data);
            }
            XSetSelectionOwner(dpy_, atom("CLIPBOARD"), window_, CurrentTime);
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = q.requestor;
            reply.xselection.selection = q.selection;
            reply.xselection.target = q.target;
            reply.xselection.property = q.property;
            reply.xselection.time = q.time;
            XSendEvent(dpy_, q.requestor, False, NoEventMask, &reply);
            XSync(dpy_, False);
            return;
        }
    }
    ::Display* dpy_;
    ::Window window_;
    std::thread thread_;
};

TEST_F(Services, TheCopyIsHandedToAClipboardManager) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(copyText(top, u"kept\r\nafter the end ✓"));
    std::string saved;
    {
        FakeManager manager;
        EXPECT_TRUE(x11()->services()->handOver(3000));
        saved = manager.saved;
    }
    EXPECT_EQ(saved, "kept\nafter the end ✓");

    // A program that copies and ends hands its text over on the way out.
    {
        FakeManager manager;
        std::string env = "DISPLAY=" + server->name();
        EXPECT_EQ(run({"env", env, "KINOPTIC_DISPLAY=x11", KN_CLIPBOARD_EXIT, "left behind"}), "copied\n");
        saved = manager.saved;
    }
    EXPECT_EQ(saved, "left behind");
}

// Puts text on the clipboard with `xclip -i`, which serves it until it is killed.
pid_t xclipIn(const std::string& data) {
    char path[] = "/tmp/kn-clip-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return -1;
    if (write(fd, data.data(), data.size()) != ssize_t(data.size())) return -1;
    lseek(fd, 0, SEEK_SET);
    unlink(path);
    pid_t pid = spawn({"xclip", "-i", "-quiet", "-selection", "clipboard"}, fd, -1);
    close(fd);
    return pid;
}

TEST_F(Services, TextFromAnotherProgramReachesThePasteAndTheViewers) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    setClipboardViewer(top);
    ASSERT_TRUE(pumpUntil([] { return saw(WM_DRAWCLIPBOARD); })) << "told when it joins the chain";
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
    }
    pid_t clip = xclipIn("Привет\nκόσμε 👋\n");
    // The news of an earlier owner leaving may still come first: paste until xclip answers.
    std::u16string text;
    EXPECT_TRUE(pumpUntil([&] { return saw(WM_DRAWCLIPBOARD) && pasteText(top, &text); }, 10000))
        << "the change of owner is seen, and the text read";
    EXPECT_EQ(text, u"Привет\r\nκόσμε 👋\r\n");
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
    }
    // The text goes with its owner, and the viewers hear of that too. (The news of xclip
    // taking the clipboard may arrive after its text did: wait for the paste to fail.)
    stop(clip);
    EXPECT_TRUE(pumpUntil([&] { return saw(WM_DRAWCLIPBOARD) && !pasteText(top, &text); }));

    // Two megabytes: xclip sends them in pieces.
    std::string big;
    while (big.size() < 2 * 1024 * 1024)
        big += "0123456789 ÅÄÖ abcdefghijklmnopqrstuvwxyz\n";
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
    }
    clip = xclipIn(big);
    text.clear();
    EXPECT_TRUE(pumpUntil([&] { return saw(WM_DRAWCLIPBOARD) && pasteText(top, &text); }, 10000));
    std::string back = utf8(text);
    std::string bigCrLf;
    for (char c : big) {
        if (c == '\n') bigCrLf.push_back('\r');
        bigCrLf.push_back(c);
    }
    EXPECT_EQ(back.size(), bigCrLf.size());
    EXPECT_TRUE(back == bigCrLf);
    stop(clip);
    changeClipboardChain(top, nullptr);
}

// ---- Clipboard: owners and requestors that misbehave ---------------------------------

// A clipboard owner of the test's own: it answers a request for text with INCR and sends
// `total` bytes in pieces of `piece`, each `gapMs` after the requestor took the one before,
// then the empty piece that ends the text; with `incr` false, the `total` bytes at once. The
// text is UTF8_STRING in `format`. It counts the bytes the requestor took.
class TextOwner {
  public:
    TextOwner(size_t piece, int gapMs, size_t total, int format = 8, bool incr = true)
        : piece_(piece), gapMs_(gapMs), total_(total), format_(format), incr_(incr) {
        dpy_ = XOpenDisplay(server->name().c_str());
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        incrAtom_ = XInternAtom(dpy_, "INCR", False);
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy_, XInternAtom(dpy_, "CLIPBOARD", False), window_, CurrentTime);
        XSync(dpy_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~TextOwner() {
        stop_ = true;
        thread_.join();
        XCloseDisplay(dpy_);
    }
    size_t taken() const { return taken_; }

  private:
    // Writes `n` bytes of text in the owner's format.
    void put(::Window w, Atom property, size_t n) {
        static const std::vector<long> longs(1 << 20, 0x78787878);
        static const std::vector<short> shorts(1 << 20, 0x7878);
        static const std::string bytes(1 << 20, 'x');
        int items = int(n / size_t(format_ / 8));
        const void* data = format_ == 32   ? static_cast<const void*>(longs.data())
                           : format_ == 16 ? static_cast<const void*>(shorts.data())
                                           : static_cast<const void*>(bytes.data());
        XChangeProperty(dpy_, w, property, utf8_, format_, PropModeReplace,
                        static_cast<const unsigned char*>(data), items);
    }

    void serve() {
        ::Window requestor = 0;
        Atom property = None;
        size_t sent = 0, lying = 0; // written, and written but not taken yet
        bool ended = false;
        uint64_t due = UINT64_MAX;
        while (!stop_) {
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == SelectionRequest) {
                    XSelectionRequestEvent q = ev.xselectionrequest;
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = q.requestor;
                    reply.xselection.selection = q.selection;
                    reply.xselection.target = q.target;
                    reply.xselection.time = q.time;
                    reply.xselection.property = None;
                    if (q.target == utf8_ && !incr_) {
                        put(q.requestor, q.property, total_);
                        taken_ = total_;
                        reply.xselection.property = q.property;
                    } else if (q.target == utf8_ && requestor == 0) {
                        requestor = q.requestor;
                        property = q.property;
                        XSelectInput(dpy_, requestor, PropertyChangeMask);
                        long size = long(total_);
                        XChangeProperty(dpy_, requestor, property, incrAtom_, 32, PropModeReplace,
                                        reinterpret_cast<unsigned char*>(&size), 1);
                        reply.xselection.property = property;
                    }
                    XSendEvent(dpy_, q.requestor, False, NoEventMask, &reply);
                    XFlush(dpy_);
                } else if (ev.type == PropertyNotify && ev.xproperty.window == requestor &&
                           ev.xproperty.atom == property && ev.xproperty.state == PropertyDelete) {
                    // The INCR value or a piece was taken: the next one follows.
                    taken_ += lying;
                    lying = 0;
                    due = plat::thread::tickMs64() + uint64_t(gapMs_);
                }
            }
            if (!ended && plat::thread::tickMs64() >= due) {
                due = UINT64_MAX;
                size_t n = std::min(piece_, total_ - sent);
                put(requestor, property, n);
                XFlush(dpy_);
                sent += n;
                lying = n;
                ended = n == 0;
            }
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 5);
        }
    }

    size_t piece_;
    int gapMs_;
    size_t total_;
    int format_;
    bool incr_;
    ::Display* dpy_;
    Atom utf8_, incrAtom_;
    ::Window window_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> taken_{0};
    std::thread thread_;
};

// A paste reads at most 64 MiB and takes at most 10 s in all, however the owner sends; past
// either it fails with nothing pasted.
TEST_F(Services, APasteStopsAt64MiBAndAfterTenSecondsInAll) {
    struct Case {
        const char* what;
        size_t piece;
        int gapMs;
        size_t total;
    } cases[] = {
        // 96 MiB stands for an owner that sends without end, and keeps a paste that took it
        // all within what the test program can hold.
        {"96 MiB, each piece sent as soon as the one before was taken", 128u << 10, 0, 96u << 20},
        // Each piece well within the 3 s one step may take; all of them would take 20 s.
        {"a small piece every 2.5 s, 20 s in all", 1024, 2500, 8 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextOwner owner(c.piece, c.gapMs, c.total);
        std::u16string text;
        uint64_t start = thread::tickMs64();
        EXPECT_FALSE(x11()->services()->read(&text));
        uint64_t took = thread::tickMs64() - start;
        EXPECT_TRUE(text.empty());
        EXPECT_LT(owner.taken(), c.total) << "the paste read the whole text";
        EXPECT_LE(owner.taken(), size_t(64) << 20) << "the paste read past 64 MiB";
        EXPECT_LT(took, 15000u) << "the paste went on past 10 s";
    }
}

// Text is bytes: a value of the text's type in items of 16 or 32 bits is no text, whole or in
// pieces, and nothing is pasted (Xlib gives 32-bit items as C longs, with padding).
TEST_F(Services, APasteTakesTextOnlyInBytes) {
    struct Case {
        const char* what;
        int format;
        bool incr;
    } cases[] = {
        {"32-bit items at once", 32, false},
        {"16-bit items at once", 16, false},
        {"32-bit items in pieces", 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextOwner owner(4096, 0, 64 * 1024, c.format, c.incr);
        std::u16string text;
        EXPECT_FALSE(x11()->services()->read(&text));
        EXPECT_TRUE(text.empty());
    }
}

size_t residentBytes() {
    size_t kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %zu kB", &kb) == 1) break;
        std::fclose(f);
    }
    return kb * 1024;
}

// The whole value of a property, deleted; None when there is none.
Atom takeProperty(::Display* dpy, ::Window w, Atom property, std::string* bytes) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return None;
    if (data) {
        if (format == 8) bytes->assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return type;
}

// Takes the first event that `match` accepts, dropping the others; false after `ms`.
template <typename Match> bool nextEvent(::Display* dpy, XEvent* ev, Match match, int ms) {
    uint64_t end = thread::tickMs64() + uint64_t(ms);
    while (thread::tickMs64() < end) {
        if (XPending(dpy) == 0) {
            thread::sleepMs(1);
            continue;
        }
        XNextEvent(dpy, ev);
        if (match(*ev)) return true;
    }
    return false;
}

// Returns once the program has handled what this connection sent so far (the answer to a
// request for the copied selection comes after it); the program must own the selection.
void awaitTheProgram(::Display* dpy) {
    ::Window own = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(dpy, XInternAtom(dpy, "CLIPBOARD", False), XInternAtom(dpy, "TIMESTAMP", False),
                      XInternAtom(dpy, "KN_TEST_TIME", False), own, CurrentTime);
    XEvent ev;
    EXPECT_TRUE(nextEvent(
        dpy, &ev, [&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == own; },
        5000));
    XDestroyWindow(dpy, own);
}

// The copied text as a requestor of the test's own reads it into `w` (which selects property
// changes), in pieces when it comes so; `onPiece` runs when a piece came, before it is taken.
template <typename OnPiece> std::string readCopied(::Display* dpy, ::Window w, OnPiece onPiece) {
    Atom property = XInternAtom(dpy, "KN_TEST_READ", False);
    XConvertSelection(dpy, XInternAtom(dpy, "CLIPBOARD", False), XInternAtom(dpy, "UTF8_STRING", False),
                      property, w, CurrentTime);
    XEvent ev;
    if (!nextEvent(
            dpy, &ev,
            [&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == w; },
            5000) ||
        ev.xselection.property == None)
        return "";
    std::string text;
    if (takeProperty(dpy, w, property, &text) != XInternAtom(dpy, "INCR", False)) return text;
    text.clear();
    for (;;) {
        if (!nextEvent(
                dpy, &ev,
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && !e.xproperty.send_event && e.xproperty.window == w &&
                           e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                5000))
            return text + " (stalled)";
        onPiece();
        std::string piece;
        if (takeProperty(dpy, w, property, &piece) == None) continue; // taken already
        if (piece.empty()) return text;
        text += piece;
    }
}

// `line` repeated until the text holds at least `units` UTF-16 units.
std::u16string repeated(std::u16string_view line, size_t units) {
    std::u16string text;
    while (text.size() < units)
        text += line;
    return text;
}

// Another client may send any event to any window (XSendEvent); those only the server sends
// are not taken from it: a forged selection-clear leaves the copy offered, and a forged
// deletion of the property a transfer goes to sends no piece over the one not yet taken.
TEST_F(Services, EventsOnlyTheServerSendsAreNotTakenFromOtherClients) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    const std::u16string big = repeated(u"forged events change nothing, 0123456789\r\n", 1024 * 1024); // in pieces
    std::string want;
    for (char16_t c : big)
        if (c != u'\r') want.push_back(char(c));
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window reader = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, reader, PropertyChangeMask);
    Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    struct Case {
        const char* what;
        bool clear; // a selection-clear before the read, otherwise deletions during it
    } cases[] = {{"a selection-clear sent to our window", true},
                 {"deletions sent to the requestor's window while it reads", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(copyText(top, big));
        if (c.clear) {
            XEvent ev{};
            ev.xselectionclear.type = SelectionClear;
            ev.xselectionclear.window = XGetSelectionOwner(dpy, clipboard);
            ev.xselectionclear.selection = clipboard;
            ev.xselectionclear.time = 0xFFFFFFFF; // later than any copy
            XSendEvent(dpy, ev.xselectionclear.window, False, NoEventMask, &ev);
            awaitTheProgram(dpy);
        }
        std::string got = readCopied(dpy, reader, [&] {
            if (c.clear) return;
            XEvent ev{};
            ev.xproperty.type = PropertyNotify;
            ev.xproperty.window = reader;
            ev.xproperty.atom = XInternAtom(dpy, "KN_TEST_READ", False);
            ev.xproperty.state = PropertyDelete;
            XSendEvent(dpy, reader, False, PropertyChangeMask, &ev);
            awaitTheProgram(dpy);
        });
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
    XCloseDisplay(dpy);
}

// A hundred requestors ask at once for a large copied text: every transfer reads the one copy
// the program keeps, sixteen go at once and the others are refused (they may ask again).
TEST_F(Services, ManyRequestorsOfALargeTextShareOneCopySixteenAtOnce) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    const std::u16string big = repeated(u"a line of the large text, 0123456789\r\n", 4 * 1024 * 1024);
    ASSERT_TRUE(copyText(top, big));
    std::string want;
    for (char16_t c : big)
        if (c != u'\r') want.push_back(char(c));

    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    Atom utf8Atom = XInternAtom(dpy, "UTF8_STRING", False);
    Atom incr = XInternAtom(dpy, "INCR", False);
    Atom property = XInternAtom(dpy, "KN_TEST_TEXT", False);
    constexpr size_t kRequestors = 100;
    size_t before = residentBytes();
    for (size_t i = 0; i < kRequestors; ++i) {
        ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy, w, PropertyChangeMask);
        XConvertSelection(dpy, clipboard, utf8Atom, property, w, CurrentTime);
    }
    XFlush(dpy);
    // Each is answered: with the property (INCR), or refused with None.
    std::map<::Window, bool> answered;
    uint64_t end = thread::tickMs64() + 10000;
    while (answered.size() < kRequestors && thread::tickMs64() < end) {
        if (XPending(dpy) == 0) {
            thread::sleepMs(2);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == SelectionNotify) answered[ev.xselection.requestor] = ev.xselection.property != None;
    }
    size_t after = residentBytes();
    size_t grown = after > before ? after - before : 0;
    ASSERT_EQ(answered.size(), kRequestors);
    std::map<::Window, std::string> got;
    for (auto& [w, served] : answered)
        if (served) got[w];
    EXPECT_GE(got.size(), 1u);
    EXPECT_LE(got.size(), 16u) << "transfers at once";
    EXPECT_LT(grown, size_t(48) << 20) << "the transfers took copies of the 4 MB text";

    // The transfers under way give the whole text, read side by side.
    std::map<::Window, bool> ended;
    for (auto& [w, bytes] : got) {
        std::string value;
        EXPECT_EQ(takeProperty(dpy, w, property, &value), incr);
    }
    end = thread::tickMs64() + 20000;
    while (ended.size() < got.size() && thread::tickMs64() < end) {
        if (XPending(dpy) == 0) {
            thread::sleepMs(1);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != PropertyNotify || ev.xproperty.atom != property ||
            ev.xproperty.state != PropertyNewValue || !got.count(ev.xproperty.window) ||
            ended.count(ev.xproperty.window))
            continue;
        std::string piece;
        if (takeProperty(dpy, ev.xproperty.window, property, &piece) != utf8Atom) continue;
        if (piece.empty())
            ended[ev.xproperty.window] = true;
        else
            got[ev.xproperty.window] += piece;
    }
    EXPECT_EQ(ended.size(), got.size());
    for (auto& [w, bytes] : got) {
        EXPECT_EQ(bytes.size(), want.size());
        EXPECT_TRUE(bytes == want);
    }
    XCloseDisplay(dpy);
    // With those done, another program reads it too.
    std::string again = xclipOut("clipboard", "UTF8_STRING");
    EXPECT_EQ(again.size(), want.size());
    EXPECT_TRUE(again == want);
}

// ---- Drops ---------------------------------------------------------------------------

// Another program dragging something onto ours, while the test thread's windows answer.
class DndSource {
  public:
    using Offer = kn::test::XdndSource::Offer;

    DndSource() : source_(server->name()) {}

    // Drags `offers` to the screen point (x, y) over `target` and drops them there, also
    // where the drag was refused.
    kn::test::XdndSource::Result drop(unsigned long target, int x, int y, const std::vector<Offer>& offers,
                                      bool typeList = false) {
        kn::test::XdndSource::Options options;
        options.typeList = typeList;
        return drop(target, x, y, offers, options);
    }
    // The same, the way `options` say (a hostile source's ways, for one).
    kn::test::XdndSource::Result drop(unsigned long target, int x, int y, const std::vector<Offer>& offers,
                                      kn::test::XdndSource::Options options) {
        options.dropWhenRefused = true;
        options.awaitViewable = true;
        options.idle = [] { window::pumpPending(); };
        return source_.drop(target, x, y, offers, options);
    }

  private:
    kn::test::XdndSource source_;
};

std::u16string ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::string hostName() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

TEST_F(Services, DroppedFilesArriveWithTheirNamesDecoded) {
    Hwnd top = make(WS_EX_ACCEPTFILES, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    std::string longName = "/tmp/" + std::string(3995, 'n');
    std::string fifty;
    std::vector<std::u16string> fiftyNames;
    for (int i = 0; i < 50; ++i) {
        fifty += "file:///media/film%20" + std::to_string(i) + ".mkv\r\n";
        fiftyNames.push_back(u"/media/film " + ascii(std::to_string(i)) + u".mkv");
    }
    std::string many;
    std::vector<std::u16string> manyNames;
    for (int i = 0; i < 3000; ++i) {
        many += "file:///srv/media/recording%20number%20" + std::to_string(i) + ".mkv\r\n";
        manyNames.push_back(u"/srv/media/recording number " + ascii(std::to_string(i)) + u".mkv");
    }
    struct Case {
        const char* what;
        std::string uris;
        std::vector<std::u16string> files;
    } cases[] = {
        {"escapes, local hosts, comments, a plain path; other hosts and schemes left out",
         "# from a file manager\r\nfile:///tmp/a%20b%25c.txt\r\nfile://localhost/tmp/%C3%A9t%C3%A9.mkv\r\n"
         "file://" +
             hostName() +
             "/tmp/here.mp4\r\nfile://elsewhere/tmp/not.mp4\r\nftp://x/y\r\n"
             "/srv/plain path.avi\r\nhttps://example.org/ignored\r\n",
         {u"/tmp/a b%c.txt", u"/tmp/été.mkv", u"/tmp/here.mp4", u"/srv/plain path.avi"}},
        {"a name that is not UTF-8 keeps its bytes",
         "file:///tmp/%FF%FEbad%C3\r\n",
         {u"/tmp/\xDCFF\xDCFE"
          u"bad\xDCC3"}},
        {"a path of 4,000 bytes, given whole", "file://" + longName + "\n", {ascii(longName)}},
        {"fifty files", fifty, fiftyNames},
        {"three thousand files, sent in pieces", many, manyNames},
    };
    DndSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            droppedFiles.clear();
        }
        auto r = source.drop(xwin, 200, 200, {{"text/uri-list", c.uris}, {"UTF8_STRING", "ignored"}});
        EXPECT_TRUE(r.status && r.accepted);
        EXPECT_TRUE(r.finished && r.success);
        ASSERT_TRUE(pumpUntil([] {
            std::lock_guard<std::mutex> lock(seenMutex);
            return !droppedFiles.empty();
        }));
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_EQ(droppedFiles[0], c.files);
    }
}

class UrlTarget : public IDropTarget {
  public:
    uint32_t dragEnter(const DataObject& d, Point) override { return d.url().empty() ? 0 : DROPEFFECT_COPY; }
    uint32_t dragOver(const DataObject& d, Point) override { return d.url().empty() ? 0 : DROPEFFECT_COPY; }
    void dragLeave() override {}
    uint32_t drop(const DataObject& d, Point) override {
        std::lock_guard<std::mutex> lock(mutex);
        dropped = d.url();
        return take ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    std::mutex mutex;
    std::u16string dropped;
    bool take = true;
};

std::string mozUrl(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST_F(Services, WebAddressesArriveInEachOfTheirFormats) {
    Hwnd top = make(0, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    UrlTarget target;
    ASSERT_TRUE(registerDragDrop(top, &target));
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    struct Case {
        const char* what;
        std::vector<DndSource::Offer> offers;
        bool typeList;
    } cases[] = {
        {"x-moz-url: address, newline, title",
         {{"text/x-moz-url", mozUrl(u"https://example.org/ö?q=1\nExample")}, {"UTF8_STRING", "x"}},
         false},
        {"an http line of a uri-list", {{"text/uri-list", "# c\r\nhttps://example.org/ö?q=1\r\n"}}, false},
        {"plain text, the types in a list",
         {{"text/plain", "x"},
          {"TEXT", "x"},
          {"STRING", "x"},
          {"UTF8_STRING", "  https://example.org/ö?q=1\n"}},
         true},
    };
    DndSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(target.mutex);
            target.dropped.clear();
        }
        auto r = source.drop(xwin, 250, 250, c.offers, c.typeList);
        EXPECT_TRUE(r.status && r.accepted);
        EXPECT_TRUE(r.finished && r.success);
        std::lock_guard<std::mutex> lock(target.mutex);
        EXPECT_EQ(target.dropped, u"https://example.org/ö?q=1");
    }
    // Plain text that is no web address is not accepted at all.
    auto r = source.drop(xwin, 250, 250, {{"UTF8_STRING", "just words"}});
    EXPECT_TRUE(r.status);
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.success);
    revokeDragDrop(top);
}

TEST_F(Services, RefusedDropsFinishWithoutTheSuccessBit) {
    // Nobody takes files here: refused while dragging, and finished at once.
    Hwnd plain = make(0, Rect{600, 100, 800, 300});
    Hwnd top = make(0, Rect{100, 100, 500, 400});
    ASSERT_TRUE(plain && top);
    DndSource source;
    auto r = source.drop(x11()->windowOf(window::surfaceOf(plain)), 650, 150,
                         {{"text/uri-list", "file:///tmp/x.mkv\r\n"}});
    EXPECT_TRUE(r.status);
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.success);

    // Welcome while dragging, but the program does not take the drop in the end.
    UrlTarget target;
    target.take = false;
    ASSERT_TRUE(registerDragDrop(top, &target));
    r = source.drop(x11()->windowOf(window::surfaceOf(top)), 200, 200,
                    {{"text/uri-list", "https://example.org/\r\n"}});
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.success);
    revokeDragDrop(top);
}

TEST_F(Services, TheChildWindowUnderThePointerDecides) {
    // A window that takes no files, with a child that does.
    Hwnd top = make(0, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    Hwnd child = window::createWindowEx(WS_EX_ACCEPTFILES, kClass, u"", WS_CHILD | WS_VISIBLE, 20, 20, 160,
                                        160, top, 1, nullptr);
    ASSERT_NE(child, nullptr);
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    DndSource source;
    auto r = source.drop(xwin, 400, 300, {{"text/uri-list", "file:///tmp/outside.mkv\r\n"}});
    EXPECT_TRUE(r.status && !r.accepted && r.finished && !r.success) << "beside the child";
    r = source.drop(xwin, 150, 150, {{"text/uri-list", "file:///tmp/inside.mkv\r\n"}});
    EXPECT_TRUE(r.status && r.accepted && r.finished && r.success) << "over the child";
    EXPECT_TRUE(pumpUntil([&] {
        std::lock_guard<std::mutex> lock(seenMutex);
        return droppedFiles.size() == 1 && droppedFiles[0] == std::vector<std::u16string>{u"/tmp/inside.mkv"};
    }));
    std::lock_guard<std::mutex> lock(seenMutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, child);
}

// ---- Drops from hostile sources ---------------------------------------------------------

using kn::test::PeakMemory;

// A refused or cut drop never holds much more than its data at once.
constexpr size_t kPeakBound = 4 * display::X11Dnd::kMaxBytes + (size_t(32) << 20);

std::vector<std::u16string> droppedNow() {
    std::lock_guard<std::mutex> lock(seenMutex);
    return droppedFiles.empty() ? std::vector<std::u16string>{} : droppedFiles.back();
}

TEST_F(Services, HugeDropsAreRefusedOrCutWithinBoundedMemory) {
    Hwnd top = make(WS_EX_ACCEPTFILES, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    {
        PeakMemory probe;
        ASSERT_GT(PeakMemory::kb("VmHWM:"), 0u);
    }
    const size_t mb = size_t(1) << 20;
    const std::string names = "file:///tmp/x\r\n";
    struct Case {
        const char* what;
        std::string pattern;
        size_t bytes; // the pattern repeated up to this size
        bool onePiece;
        long announced;
        bool taken; // cut to the first names and taken
    } cases[] = {
        {"100 MB of names in one property: refused", names, 100 * mb, true, 0, false},
        {"100 MB announced for pieces: refused at once", names, 100 * mb, false, 0, false},
        {"endless pieces that announce little: stopped at the limit", "/\n", size_t(1) << 40, false, 1000,
         false},
        {"8 MB of one-letter names in one property: cut", "/\n", 8 * mb, true, 0, true},
        {"24 MB of one-letter names in pieces: cut", "/\n", 24 * mb, false, 0, true},
    };
    DndSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            droppedFiles.clear();
            droppedCut.clear();
        }
        kn::test::XdndSource::Options options;
        options.waitMs = 60000;
        options.repeat = c.bytes / c.pattern.size();
        options.onePiece = c.onePiece;
        options.announcedSize = c.announced;
        options.pieceBytes = mb;
        PeakMemory peak;
        auto r = source.drop(xwin, 200, 200, {{"text/uri-list", c.pattern}}, options);
        EXPECT_TRUE(r.status);
        EXPECT_EQ(r.accepted, c.taken);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.success, c.taken);
        if (c.taken) {
            EXPECT_TRUE(pumpUntil([] { return !droppedNow().empty(); })) << "no drop arrived";
            std::vector<std::u16string> got = droppedNow();
            EXPECT_EQ(got.size(), display::X11Dnd::kMaxFiles);
            EXPECT_EQ(std::count(got.begin(), got.end(), u"/"), ptrdiff_t(got.size()));
            std::lock_guard<std::mutex> lock(seenMutex);
            EXPECT_EQ(droppedCut, std::vector<bool>{true});
        } else {
            window::pumpPending();
            EXPECT_TRUE(droppedNow().empty());
        }
        EXPECT_LT(peak.rise(), kPeakBound) << "peak rise " << (peak.rise() >> 20) << " MiB";
    }
}

// The list read for a drag is shared by every answer to a move of the pointer, not copied
// for each (a copy of 100,000 long names at every move took memory and time).
TEST_F(Services, MovesOverTheWindowDoNotCopyTheDraggedList) {
    Hwnd top = make(WS_EX_ACCEPTFILES, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    // 100,001 names of 599 bytes: 60 MB, as 100,000 names about 120 MB in UTF-16.
    const std::string name = "/" + std::string(598, 'n') + "\n";
    kn::test::XdndSource::Options options;
    options.waitMs = 60000;
    options.repeat = display::X11Dnd::kMaxFiles + 1;
    options.onePiece = true;
    options.morePositions = 20;
    PeakMemory peak;
    size_t rise = 0;
    options.beforeMorePositions = [&] { peak.restart(); };
    options.afterMorePositions = [&] { rise = peak.rise(); };
    DndSource source;
    auto r = source.drop(xwin, 200, 200, {{"text/uri-list", name}}, options);
    EXPECT_TRUE(r.accepted && r.finished && r.success);
    EXPECT_EQ(r.statuses, 1 + options.morePositions);
    EXPECT_LT(rise, size_t(16) << 20) << "peak rise over the moves " << (rise >> 20) << " MiB";
    ASSERT_TRUE(pumpUntil([] { return !droppedNow().empty(); }));
    std::vector<std::u16string> got = droppedNow();
    ASSERT_EQ(got.size(), display::X11Dnd::kMaxFiles);
    EXPECT_EQ(utf8(got.back()), name.substr(0, name.size() - 1));
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(droppedCut, std::vector<bool>{true});
}

TEST_F(Services, DataOfAnotherTypeOrFormatIsRefused) {
    Hwnd top = make(WS_EX_ACCEPTFILES, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    const std::string list = "file:///tmp/typed.mkv\r\n/tmp/plain.mkv\r\n";
    struct Case {
        const char* what;
        std::string type;
        int format;
        size_t repeat;
        bool taken;
    } cases[] = {
        {"a list written as STRING", "STRING", 8, 1, false},
        {"a list in pieces written as STRING", "STRING", 8, 4000, false},
        {"a list of 16-bit items", "", 16, 1, false},
        {"a list of 32-bit items", "", 32, 1, false},
        {"the list as asked for", "", 8, 1, true},
    };
    DndSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            droppedFiles.clear();
        }
        kn::test::XdndSource::Options options;
        options.dataType = c.type;
        options.dataFormat = c.format;
        options.repeat = c.repeat;
        auto r = source.drop(xwin, 200, 200, {{"text/uri-list", list}}, options);
        EXPECT_TRUE(r.status);
        EXPECT_EQ(r.accepted, c.taken);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.success, c.taken);
        if (c.taken) {
            EXPECT_TRUE(pumpUntil([] { return !droppedNow().empty(); })) << "no drop arrived";
            EXPECT_EQ(droppedNow(), (std::vector<std::u16string>{u"/tmp/typed.mkv", u"/tmp/plain.mkv"}));
        } else {
            window::pumpPending();
            EXPECT_TRUE(droppedNow().empty());
        }
    }
}

// Another client of the server, sending events in the source's place.
class Forger {
  public:
    Forger() : dpy_(XOpenDisplay(server->name().c_str())) {
        if (dpy_) window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    }
    ~Forger() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    Forger(const Forger&) = delete;
    Forger& operator=(const Forger&) = delete;
    bool ok() const { return dpy_ != nullptr; }
    ::Window window() const { return window_; }
    Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }
    void setProperty(::Window w, Atom property, Atom type, const std::string& value) {
        XChangeProperty(dpy_, w, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()), int(value.size()));
    }
    // A selection notice to `to`, with the fields given; sent before anything the source does
    // next.
    void notify(::Window to, ::Window requestor, Atom selection, Atom target, Atom property, ::Time time) {
        XEvent ev{};
        ev.xselection.type = SelectionNotify;
        ev.xselection.requestor = requestor;
        ev.xselection.selection = selection;
        ev.xselection.target = target;
        ev.xselection.property = property;
        ev.xselection.time = time;
        XSendEvent(dpy_, to, False, NoEventMask, &ev);
        XSync(dpy_, False);
    }
    void message(::Window to, const char* type, long l0, long l1, long l2) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = to;
        ev.xclient.message_type = atom(type);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = l0;
        ev.xclient.data.l[1] = l1;
        ev.xclient.data.l[2] = l2;
        XSendEvent(dpy_, to, False, NoEventMask, &ev);
        XSync(dpy_, False);
    }

  private:
    ::Display* dpy_;
    ::Window window_ = 0;
};

// Between our request for the data and the source's answer, another client sends a notice
// of its own: none of them is taken for the answer, and the source's data arrives.
TEST_F(Services, ASelectionNoticeFromAnotherClientIsNotTheAnswer) {
    Hwnd top = make(WS_EX_ACCEPTFILES, Rect{100, 100, 500, 400});
    ASSERT_NE(top, nullptr);
    unsigned long xwin = x11()->windowOf(window::surfaceOf(top));
    Forger f;
    ASSERT_TRUE(f.ok());
    const std::string forged = "file:///tmp/forged.mkv\r\n";
    const Atom uriList = f.atom("text/uri-list");
    using Request = XSelectionRequestEvent;
    struct Case {
        const char* what;
        std::function<void(const Request&)> forge;
        unsigned long time = CurrentTime; // the time the source asks with
    } cases[] = {
        // Xlib reads the time of a client message as a signed 32-bit number, the time of a
        // selection notice as an unsigned one: past 2^31 ms of server time they differ.
        {"nobody else, at a server time past 2^31 ms", nullptr, 0x80000001ul},
        {"another property, holding other names",
         [&](const Request& q) {
             f.setProperty(q.requestor, f.atom("_FORGED"), uriList, forged);
             f.notify(q.requestor, q.requestor, q.selection, q.target, f.atom("_FORGED"), q.time);
         }},
        {"the property asked for, at another time",
         [&](const Request& q) {
             f.setProperty(q.requestor, q.property, uriList, forged);
             f.notify(q.requestor, q.requestor, q.selection, q.target, q.property, q.time + 1000);
         }},
        {"another type",
         [&](const Request& q) {
             f.setProperty(q.requestor, q.property, f.atom("UTF8_STRING"), forged);
             f.notify(q.requestor, q.requestor, q.selection, f.atom("UTF8_STRING"), q.property, q.time);
         }},
        {"another selection",
         [&](const Request& q) {
             f.setProperty(q.requestor, q.property, uriList, forged);
             f.notify(q.requestor, q.requestor, f.atom("CLIPBOARD"), q.target, q.property, q.time);
         }},
        {"another requestor",
         [&](const Request& q) {
             f.setProperty(q.requestor, q.property, uriList, forged);
             f.notify(q.requestor, f.window(), q.selection, q.target, q.property, q.time);
         }},
        {"no data, at another time",
         [&](const Request& q) {
             f.notify(q.requestor, q.requestor, q.selection, q.target, 0, q.time + 1000);
         }},
        {"a leave and a drop from another source window",
         [&](const Request& q) {
             f.message(q.requestor, "XdndLeave", long(f.window()), 0, 0);
             f.message(q.requestor, "XdndDrop", long(f.window()), 0, 0);
         }},
    };
    DndSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            droppedFiles.clear();
        }
        kn::test::XdndSource::Options options;
        options.beforeAnswer = c.forge;
        options.time = c.time;
        auto r = source.drop(xwin, 200, 200, {{"text/uri-list", "file:///tmp/real.mkv\r\n"}}, options);
        EXPECT_TRUE(r.accepted);
        EXPECT_TRUE(r.finished && r.success);
        EXPECT_TRUE(pumpUntil([] { return !droppedNow().empty(); })) << "no drop arrived";
        EXPECT_EQ(droppedNow(), std::vector<std::u16string>{u"/tmp/real.mkv"});
    }
}

// ---- Notification-area icon ------------------------------------------------------------

TEST_F(Services, TheTrayIconDocksWithATrayHostAndReportsClicks) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    NotifyIconData d;
    d.hwnd = top;
    d.id = 7;
    d.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.callbackMessage = 1026;
    d.icon.width = d.icon.height = 16;
    d.icon.argb.assign(256, 0xFFD03020);
    d.tip = u"Kinoptic tray test";
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, d)) << "no tray host runs yet";

    pid_t tray = kn::test::spawnTrayHost();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    Atom selection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(pumpUntil([&] { return XGetSelectionOwner(dpy, selection) != None; }, 10000));
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, d));

    // The host embeds our icon window: found by its name, inside the host and shown.
    ::Window icon = 0;
    auto docked = [&](const char* name) {
        std::vector<unsigned long> found = kn::test::findWindows(name);
        icon = found.empty() ? 0 : ::Window(found[0]);
        if (!icon) return false;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, icon, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        XWindowAttributes wa{};
        return parent != root && XGetWindowAttributes(dpy, icon, &wa) && wa.map_state == IsViewable;
    };
    // A click on it arrives as the callback message, the mouse message in the second parameter.
    auto press = [&](const char* times) {
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen.clear();
        }
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(dpy, icon, DefaultRootWindow(dpy), 4, 4, &x, &y, &child);
        run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", times,
             "--delay", "100", "1"});
    };
    auto click = [&](const char* times = "1", uint32_t down = 0x0201) {
        press(times);
        return pumpUntil([&] { return saw(1026, LParam(down)) && saw(1026, 0x0202); });
    };
    ASSERT_TRUE(pumpUntil([&] { return docked("^Kinoptic tray test$"); }, 10000));
    EXPECT_TRUE(click());
    EXPECT_TRUE(click("2", 0x0203)) << "a double click";
    std::string dir = KN_SCREENSHOTS;
    std::filesystem::create_directories(dir);
    kn::test::screenshot("root", dir + "/tray_icon_x11.png", "120x40+0+984");

    // A new tip names the window anew.
    d.flags = NIF_TIP;
    d.tip = u"Kinoptic second tip";
    EXPECT_TRUE(shellNotifyIcon(NIM_MODIFY, d));
    EXPECT_TRUE(pumpUntil([&] { return docked("^Kinoptic second tip$"); }));

    // The host dies and another one starts: the icon docks there.
    stop(tray);
    tray = kn::test::spawnTrayHost();
    EXPECT_TRUE(pumpUntil([&] { return docked("^Kinoptic second tip$"); }, 10000));
    EXPECT_TRUE(click());

    auto gone = [&] { return kn::test::findWindows("^Kinoptic").empty(); };
    EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, d));
    EXPECT_TRUE(pumpUntil(gone));

    // An icon whose window went away without deleting it goes at its next click, at once.
    d.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, d));
    ASSERT_TRUE(pumpUntil([&] { return docked("^Kinoptic second tip$"); }));
    window::destroyWindow(top);
    made.clear();
    press("1");
    EXPECT_TRUE(pumpUntil(gone, 2000));
    XCloseDisplay(dpy);
    stop(tray);
}

// A tray host of the test's own: it owns the tray selection with a window and counts the
// requests to dock that reach it; it embeds nothing.
class FakeTray {
  public:
    explicit FakeTray(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
    ~FakeTray() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    FakeTray(const FakeTray&) = delete;
    FakeTray& operator=(const FakeTray&) = delete;
    bool ok() const { return dpy_ != nullptr; }
    // Takes the selection with a new window.
    void takeSelection() {
        manager_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), -100, -100, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy_, selection(), manager_, CurrentTime);
        XSync(dpy_, False);
    }
    // Says on the root window that it manages the tray, as a tray does once it is ready.
    void announce() {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = DefaultRootWindow(dpy_);
        ev.xclient.message_type = XInternAtom(dpy_, "MANAGER", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = long(selection());
        ev.xclient.data.l[2] = long(manager_);
        XSendEvent(dpy_, DefaultRootWindow(dpy_), False, StructureNotifyMask, &ev);
        XSync(dpy_, False);
    }
    // The requests to dock that reached the current manager window so far.
    int dockRequests() {
        Atom opcode = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0) {
                ++requests_[ev.xclient.window];
                icon_ = ::Window(ev.xclient.data.l[2]);
            }
        }
        return requests_[manager_];
    }
    // The window of the icon that asked last.
    ::Window icon() const { return icon_; }
    // The smallest size the icon asks its host for; 0 by 0 without the hint.
    std::pair<int, int> iconMinSize() {
        XSizeHints hints{};
        long given = 0;
        if (!icon_ || !XGetWMNormalHints(dpy_, icon_, &hints, &given) || !(hints.flags & PMinSize)) return {0, 0};
        return {hints.min_width, hints.min_height};
    }

  private:
    Atom selection() { return XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False); }

    ::Display* dpy_;
    ::Window manager_ = 0;
    ::Window icon_ = 0;
    std::map<::Window, int> requests_;
};

// An icon of `top` added once `tray` holds the notification area (it then asks to be docked).
NotifyIconData iconAsking(FakeTray& tray, Hwnd top, uint32_t id, const char16_t* tip) {
    tray.takeSelection();
    NotifyIconData d;
    d.hwnd = top;
    d.id = id;
    d.flags = NIF_MESSAGE | NIF_TIP;
    d.callbackMessage = 1027;
    d.tip = tip;
    EXPECT_TRUE(shellNotifyIcon(NIM_ADD, d));
    return d;
}

// A tray announces itself after it took the selection; an icon added in between has asked
// it already and does not ask again (a second request made a real tray embed the icon anew
// and, now and then, lose it). A new tray gets a request of its own.
TEST_F(Services, AnIconAsksEachTrayOnceToDockIt) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    FakeTray tray(server->name());
    ASSERT_TRUE(tray.ok());
    NotifyIconData d = iconAsking(tray, top, 9, u"Kinoptic asks once");
    ASSERT_TRUE(pumpUntil([&] { return tray.dockRequests() == 1; }));
    tray.announce();
    plat::thread::sleepMs(500); // the announcement is read meanwhile
    EXPECT_EQ(tray.dockRequests(), 1) << "asked again after the announcement";
    // Another tray takes over and announces itself: the icon asks it.
    tray.takeSelection();
    tray.announce();
    EXPECT_TRUE(pumpUntil([&] { return tray.dockRequests() == 1; }));
    EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, d));
}

// On a desktop at twice the scale, the icon asks its host for twice the room, as the
// window's own pictures are drawn twice as large there.
TEST_F(Services, AnIconAsksForRoomAtTheDesktopsScale) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    FakeTray tray(server->name());
    ASSERT_TRUE(tray.ok());
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    auto setDpi = [&](const char* resources) {
        XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
        XSync(dpy, False);
    };
    struct Case {
        const char* resources;
        int side;
    };
    uint32_t id = 20;
    for (const Case& c : {Case{"Xft.dpi:\t192\n", 44}, Case{"Xft.dpi:\t144\n", 33}, Case{"Xft.dpi:\t96\n", 22}}) {
        setDpi(c.resources);
        NotifyIconData d = iconAsking(tray, top, ++id, u"Kinoptic at a scale");
        ASSERT_TRUE(pumpUntil([&] { return tray.dockRequests() == 1; })) << c.resources;
        EXPECT_EQ(tray.iconMinSize(), std::make_pair(c.side, c.side)) << c.resources;
        EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, d));
    }
    XDeleteProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER);
    XCloseDisplay(dpy);
}

// A picture of the screen at twice the scale has the screen's own pixels: twice as many
// each way as the rectangle asked for has pixels of the toolkit.
TEST_F(Services, APictureOfTheScreenKeepsTheScreensPixelsAtTheDesktopsScale) {
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kn_screen_" + std::to_string(getpid()) + ".png")).string();
    auto pictureSize = [&] {
        cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
        std::pair<int, int> size{-1, -1};
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS)
            size = {cairo_image_surface_get_width(img), cairo_image_surface_get_height(img)};
        cairo_surface_destroy(img);
        return size;
    };
    for (auto [resources, scale] : {std::pair{"Xft.dpi:\t192\n", 2.0}, std::pair{"Xft.dpi:\t96\n", 1.0}}) {
        XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
        XSync(dpy, False);
        ASSERT_TRUE(pumpUntil([&] { return window::screenScale() == scale; })) << resources;
        ASSERT_TRUE(window::writeScreenPng(Rect{10, 10, 60, 40}, path));
        EXPECT_EQ(pictureSize(), std::make_pair(int(50 * scale), int(30 * scale))) << resources;
    }
    XDeleteProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER);
    XCloseDisplay(dpy);
    std::filesystem::remove(path);
}

// A request for the copied text into `window`, as a requestor names its own, taken to its end
// for as long as the program sends it: each value of the property is deleted as it comes.
// False when the program refused it.
bool requestInto(::Display* dpy, ::Window window) {
    Atom incr = XInternAtom(dpy, "INCR", False);
    Atom property = XInternAtom(dpy, "KN_TEST_INTO", False);
    XSelectInput(dpy, window, PropertyChangeMask);
    XConvertSelection(dpy, XInternAtom(dpy, "CLIPBOARD", False), XInternAtom(dpy, "UTF8_STRING", False),
                      property, window, CurrentTime);
    awaitTheProgram(dpy);
    for (bool first = true;; first = false) {
        std::string piece;
        Atom type = takeProperty(dpy, window, property, &piece);
        if (type == None) {
            if (first) return false; // refused
            XEvent ev;
            if (!nextEvent(
                    dpy, &ev,
                    [&](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window &&
                               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                    },
                    3000))
                return true;
            continue;
        }
        if (type != incr && piece.empty()) return true; // the end
    }
}

// A requestor that takes each piece of a large text just before its step would expire (2.5 s
// of the 3 s) keeps its transfer for ten seconds in all, not for the forty the whole text
// would take: then no piece follows.
TEST_F(Services, ATransferInPiecesEndsAfterTenSecondsInAll) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    const std::u16string big = repeated(u"a line of the large text, 0123456789\n", 4 * 1024 * 1024);
    ASSERT_TRUE(copyText(top, big));
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    Atom property = XInternAtom(dpy, "KN_TEST_SLOW", False);
    ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, w, PropertyChangeMask);
    XConvertSelection(dpy, XInternAtom(dpy, "CLIPBOARD", False), XInternAtom(dpy, "UTF8_STRING", False),
                      property, w, CurrentTime);
    XFlush(dpy);
    XEvent ev;
    ASSERT_TRUE(nextEvent(dpy, &ev, [](const XEvent& e) { return e.type == SelectionNotify; }, 5000));
    ASSERT_EQ(ev.xselection.property, property) << "refused";
    const uint64_t start = thread::tickMs64();
    std::string piece;
    ASSERT_EQ(takeProperty(dpy, w, property, &piece), XInternAtom(dpy, "INCR", False));
    size_t received = 0;
    uint64_t last = start;
    auto newValue = [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == property &&
               e.xproperty.state == PropertyNewValue;
    };
    // Each piece is taken 2.5 s after it came, until none comes within 4 s.
    while (nextEvent(dpy, &ev, newValue, 4000)) {
        thread::sleepMs(2500);
        piece.clear();
        if (takeProperty(dpy, w, property, &piece) == None) break;
        received += piece.size();
        last = thread::tickMs64();
        ASSERT_LT(last - start, 30000u) << "the transfer goes on";
    }
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, big.size()) << "the whole text was served";
    EXPECT_LT(last - start, 14000u) << "pieces came for " << (last - start) << " ms";
    XCloseDisplay(dpy);
}

// A request that names the root window or one of the program's own windows as the requestor's
// (no requestor has any of them) is refused: what the program listens to there, a new tray's
// announcement on the root and its own property changes, which copying needs, still reaches it
// after, and no piece of the text goes into a window of the program.
TEST_F(Services, ARequestIntoTheRootOrOurWindowLeavesWhatWeListenToThere) {
    Hwnd top = make(0, Rect{10, 10, 110, 110});
    ASSERT_NE(top, nullptr);
    FakeTray tray(server->name());
    ASSERT_TRUE(tray.ok());
    NotifyIconData d = iconAsking(tray, top, 11, u"Kinoptic requestor test");
    ASSERT_TRUE(pumpUntil([&] { return tray.dockRequests() == 1; }));
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    const std::u16string big = repeated(u"0123456789 abcdefghij\n", 1024 * 1024); // in pieces
    enum class Into { Root, Services, TopLevel };
    struct Case {
        const char* what;
        Into into;
    } cases[] = {{"the root window", Into::Root},
                 {"the program's own window", Into::Services},
                 {"the program's top-level window", Into::TopLevel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(copyText(top, big));
        ::Window ours = XGetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False));
        ::Window into = c.into == Into::Root       ? DefaultRootWindow(dpy)
                        : c.into == Into::Services ? ours
                                                   : ::Window(x11()->windowOf(window::surfaceOf(top)));
        ASSERT_NE(into, None);
        EXPECT_FALSE(requestInto(dpy, into)) << "served in pieces";
        // Copying takes the server's time from a property change on our window.
        std::u16string after = u"after a request into " + ascii(c.what);
        EXPECT_TRUE(x11()->services()->offer(after)) << "copying stopped working";
        EXPECT_EQ(xclipOut("clipboard", "UTF8_STRING"), utf8(after));
        tray.takeSelection();
        tray.announce();
        EXPECT_TRUE(pumpUntil([&] { return tray.dockRequests() == 1; })) << "the announcement was not heard";
    }
    XCloseDisplay(dpy);
    EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, d));
}

// The decoding of the dragged formats, case by case.
TEST(X11DropFormats, UriListsKeepOnlyWhatIsLocalAndWellFormed) {
    struct Case {
        std::string list;
        bool ok;
        std::vector<std::u16string> files;
        std::u16string url;
    } cases[] = {
        {"file:///a%2", false, {}, u""},       // a cut escape
        {"file:///a%00b", false, {}, u""},     // an escaped zero
        {"file://far/a\r\n", false, {}, u""},  // another machine
        {"file:relative\r\n", false, {}, u""}, // no absolute path
        {"mailto:x@y\r\n", false, {}, u""},    // neither file nor web
        {"file:/a%41\n", true, {u"/aA"}, u""}, // the short form
        {"FILE:///b\r\n/c\r\n", true, {u"/b", u"/c"}, u""},
        {"http://h/p\r\nhttps://second/\r\n", true, {}, u"http://h/p"},
        {"/x\xE9y\r\n", true, {u"/x\xDCE9y"}, u""},     // a plain path that is not UTF-8
        {"/a\r\nfile:///b", true, {u"/a", u"/b"}, u""}, // no line end after the last
    };
    for (const Case& c : cases) {
        display::Display::DropData d;
        EXPECT_EQ(display::X11Dnd::fromUriList(c.list, "here", &d), c.ok) << c.list;
        EXPECT_EQ(d.files, c.files) << c.list;
        EXPECT_EQ(d.url, c.url) << c.list;
    }
    // Every byte that is not part of a UTF-8 sequence: overlong, surrogate, too large, cut.
    EXPECT_EQ(display::X11Dnd::nameFromBytes("\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82"),
              u"\xDCC0\xDCAF|\xDCED\xDCA0\xDC80|\xDCF4\xDC90\xDC80\xDC80|\xDCE2\xDC82");
    EXPECT_EQ(display::X11Dnd::nameFromBytes("é€😀"), u"é€😀");
}

// A list of names gives the first kMaxFiles files and says it was cut; one of exactly that
// many is whole. Lines that give no file do not count.
TEST(X11DropFormats, AListOfNamesIsCutAtTheMostFilesADropTakes) {
    const size_t most = display::X11Dnd::kMaxFiles;
    struct Case {
        const char* what;
        size_t names;
        std::string extra;
        bool cut;
    } cases[] = {
        {"exactly the most", most, "", false},
        {"the most, and lines that give no file", most, "# note\r\nfile://elsewhere/x\r\nhttps://h/\r\n",
         false},
        {"one more", most + 1, "", true},
        {"four million", size_t(4) << 20, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string list = c.extra;
        for (size_t i = 0; i < c.names; ++i)
            list += i % 2 ? "/n\r\n" : "file:///f\n";
        display::Display::DropData d;
        ASSERT_TRUE(display::X11Dnd::fromUriList(list, "here", &d));
        EXPECT_EQ(d.files.size(), std::min(c.names, most));
        EXPECT_EQ(d.cut, c.cut);
        EXPECT_EQ(d.files.front(), u"/f");
        EXPECT_TRUE(d.url.empty());
    }
}

} // namespace
