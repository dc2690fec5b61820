// The desktop services on a real X server, with real clients on the other side: xclip
// copies and pastes, a small XDND source written here drops files and addresses, and a
// tray host (trayer) embeds the notification-area icon. The test program starts its own
// Xvfb and makes it the display of the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/X11Display.h"
#include "platform/display/X11Dnd.h"
#include "platform/shell/Shell.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace plat;
using namespace plat::shell;
using plat::window::Hwnd;

namespace {

// ---- Processes ----------------------------------------------------------------------

// Starts a program (no shell); `inFd`/`outFd` become its standard input and output.
pid_t spawn(const std::vector<std::string>& args, int inFd = -1, int outFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (inFd >= 0) dup2(inFd, 0);
        if (outFd >= 0) dup2(outFd, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Runs a client to its end (ten seconds at most) and returns what it printed.
std::string run(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = spawn(args, -1, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[65536];
    uint64_t end = thread::tickMs64() + 10000;
    while (thread::tickMs64() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    close(fds[0]);
    stop(pid);
    return out;
}

// An Xvfb on a free display number; empty when none could be started.
std::string startServer(pid_t* pid) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    *pid = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

std::string serverName;

class ServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        pid_t pid = 0;
        serverName = startServer(&pid);
        ASSERT_FALSE(serverName.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", serverName.c_str(), 1);
        ::setenv("KINOPTIC_DISPLAY", "x11", 1);
        ASSERT_NE(display::current(), nullptr);
        ASSERT_STREQ(display::current()->name(), "x11");
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

[[maybe_unused]] display::X11Display* x11() {
    return dynamic_cast<display::X11Display*>(display::current());
}

// Runs this thread's messages until `done` holds (at most `ms`).
template <typename F> bool pumpUntil(F done, int ms = 5000) {
    uint64_t end = thread::tickMs64() + uint64_t(ms);
    for (;;) {
        window::pumpPending();
        if (done()) return true;
        if (thread::tickMs64() > end) return false;
        thread::sleepMs(5);
    }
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
        dragFinish(drop);
        std::lock_guard<std::mutex> lock(seenMutex);
        droppedFiles.push_back(names);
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
    EXPECT_TRUE(pumpUntil([] { return saw(WM_DRAWCLIPBOARD); })) << "the change of owner is seen";
    std::u16string text;
    EXPECT_TRUE(pasteText(top, &text));
    EXPECT_EQ(text, u"Привет\r\nκόσμε 👋\r\n");
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
    }
    // The text goes with its owner, and the viewers hear of that too.
    stop(clip);
    EXPECT_TRUE(pumpUntil([] { return saw(WM_DRAWCLIPBOARD); }));
    EXPECT_FALSE(pasteText(top, &text));

    // Two megabytes: xclip sends them in pieces.
    std::string big;
    while (big.size() < 2 * 1024 * 1024)
        big += "0123456789 ÅÄÖ abcdefghijklmnopqrstuvwxyz\n";
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
    }
    clip = xclipIn(big);
    ASSERT_TRUE(pumpUntil([] { return saw(WM_DRAWCLIPBOARD); }));
    text.clear();
    EXPECT_TRUE(pasteText(top, &text));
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

} // namespace
