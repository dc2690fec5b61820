/*
 * Tests the shell layer that gives Win32-style clipboard, global memory blocks, file drops, drop
 * targets and notification-area icons on top of the test kit's screen, plus the single-instance
 * check that passes a later start's paths to the first running instance. The window tests create
 * windows with the kit, drive the screen with injected drops, drags, clipboard text and tray
 * input, pump the pending messages, and then check what handlers and the message record saw. The
 * single-instance tests give each test its own runtime and temporary folders through the
 * environment. They talk to the first instance's socket directly, with raw connections, and use
 * forked processes to get a killed, a stopped or a racing first instance.
 */
#include "platform/shell/Shell.h"
#include "platform/shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/platform/WinTestKit.h"

using namespace plat;
using namespace plat::shell;
using namespace wintest;

namespace {

// Fixture for the window-bound tests: the kit's setup and attach run before each test, and every
// window handed to keep is destroyed after it.
class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        setup();
        attach();
    }
    // Only windows that are still alive are destroyed, because a test may already have destroyed
    // one itself; pending messages are then pumped so nothing queued by this test is handled
    // during the next one.
    void TearDown() override {
        for (Hwnd h : made)
            if (window::isWindow(h)) window::destroyWindow(h);
        window::pumpPending();
    }
    // Returns its argument so a test can create a window and register it for teardown in one
    // expression.
    Hwnd keep(Hwnd h) {
        made.push_back(h);
        return h;
    }
    std::vector<Hwnd> made;
};

// Filters the kit's record of seen messages down to one window and one message number, keeping
// their recorded order; only messages a test has asked to watch can appear.
std::vector<Seen> seenBy(Hwnd h, uint32_t message) {
    std::vector<Seen> out;
    for (auto& s : seen())
        if (s.hwnd == h && s.message == message) out.push_back(s);
    return out;
}

// Copies as the program's Copy buttons do: a block of 2 * (length + 1) bytes with the text
// and its terminating zero, handed over as Unicode text.
bool copyText(Hwnd owner, const std::u16string& text) {
    // When the clipboard cannot be opened, nothing else is touched and the copy reports failure.
    if (!openClipboard(owner)) return false;
    emptyClipboard();
    // The size counts the terminating zero: "ours", 4 units, gives 2 * 5 = 10 bytes.
    Hglobal mem = globalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2 * (text.size() + 1));
    auto* p = static_cast<char16_t*>(globalLock(mem));
    // c_str guarantees a terminating zero, so copying size + 1 units stays inside the string.
    std::memcpy(p, text.c_str(), 2 * (text.size() + 1));
    globalUnlock(mem);
    // The clipboard takes the block only when it hands back the same handle; any other result
    // means it was refused.
    bool ok = setClipboardData(CF_UNICODETEXT, mem) == mem;
    // closeClipboard is on the left, so it runs even when setting the data failed.
    return closeClipboard() && ok;
}

// Pastes the Unicode text; false when there is none.
bool pasteText(Hwnd owner, std::u16string* out) {
    // Fails without reading when another thread holds the clipboard open.
    if (!openClipboard(owner)) return false;
    Hglobal mem = getClipboardData(CF_UNICODETEXT);
    if (mem) {
        auto* p = static_cast<const char16_t*>(globalLock(mem));
        *out = std::u16string(p, globalSize(mem) / 2 - 1);
        globalUnlock(mem);
    }
    // The clipboard is closed whether or not there was text, so a failed paste does not leave it
    // held by this thread.
    closeClipboard();
    // On false, *out is left as the caller passed it.
    return mem != nullptr;
}

// ---- Global memory -------------------------------------------------------------------

TEST(ShellGlobalMemory, BlocksAreZeroedSizedAndStaleHandlesAreRefused) {
    // GHND asks for a movable, zero-filled block; the test checks both the size it reports and
    // that all 10 bytes are zero.
    Hglobal mem = globalAlloc(GHND, 10);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(globalSize(mem), 10u);
    auto* p = static_cast<uint8_t*>(globalLock(mem));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + 10, 0), 10);
    // Locks are counted: two locks here need two unlocks, and the address stays the same while the
    // block is locked.
    EXPECT_EQ(globalLock(mem), p) << "a second lock gives the same address";
    // The first unlock returns true because one lock is still held; the second brings the count to
    // zero and returns false; a third on an unlocked block also returns false.
    EXPECT_TRUE(globalUnlock(mem)) << "still locked once";
    EXPECT_FALSE(globalUnlock(mem));
    EXPECT_FALSE(globalUnlock(mem)) << "an unlocked block cannot be unlocked again";
    // A successful free returns null, and the handle then refuses every use: lock gives null and
    // size gives 0.
    EXPECT_EQ(globalFree(mem), nullptr);
    EXPECT_EQ(globalLock(mem), nullptr);
    EXPECT_EQ(globalSize(mem), 0u);
    // A failed free hands the handle back instead of null.
    EXPECT_EQ(globalFree(mem), mem) << "freeing twice is refused";
    // A handle value that was never allocated is refused rather than dereferenced.
    EXPECT_EQ(globalLock(reinterpret_cast<Hglobal>(uintptr_t(0xDEADBEEF))), nullptr);

    // Asking for zero bytes still yields a handle whose lock gives a non-null address.
    Hglobal empty = globalAlloc(0, 0);
    EXPECT_NE(globalLock(empty), nullptr) << "a zero-byte block still has an address";
    globalUnlock(empty);
    globalFree(empty);
}

// ---- Clipboard -----------------------------------------------------------------------

TEST_F(Shell, CopiedTextIsPastedUnchangedInsideAndWithPlainLineEndsOutside) {
    // Each case pairs the text as copied with what the system clipboard receives: CRLF pairs
    // become LF, while a lone CR is passed through unchanged.
    struct Case {
        std::u16string text;
        std::u16string outside;
    } cases[] = {
        {u"one line", u"one line"},
        {u"a\r\nb\r\n", u"a\nb\n"},
        {u"\r\n\r\n", u"\n\n"},
        {u"lone\rreturn", u"lone\rreturn"},
        {u"Ελληνικά 中文 😀\r\nx", u"Ελληνικά 中文 😀\nx"},
        {u"", u""},
    };
    // A window is needed so the clipboard owner can be checked after each copy.
    Hwnd w = keep(top(10, 10, 100, 100));
    for (auto& c : cases) {
        // The trace label narrows each UTF-16 unit to a char, so it is readable only for ASCII
        // cases; it only names the failing case.
        SCOPED_TRACE(std::string(c.outside.begin(), c.outside.end()));
        ASSERT_TRUE(copyText(w, c.text));
        std::u16string pasted, outside;
        ASSERT_TRUE(pasteText(w, &pasted));
        // Inside the process the text comes back byte for byte; only the copy offered to the
        // system has its line ends changed.
        EXPECT_EQ(pasted, c.text) << "inside the process the text is kept as it was";
        ASSERT_TRUE(screen()->systemClipboard(&outside));
        EXPECT_EQ(outside, c.outside);
        EXPECT_TRUE(screen()->systemClipboardIsOffered());
        // After a copy the window that opened the clipboard is its owner.
        EXPECT_EQ(getClipboardOwner(), w);
    }
}

// The opposite direction: text set by another program has each lone LF widened to CRLF, while
// existing CRLF pairs are not doubled, as "x\r\ny\n" -> "x\r\ny\r\n" shows.
TEST_F(Shell, AnotherProgramsTextReplacesOursAndGetsOurLineEnds) {
    Hwnd w = keep(top(10, 10, 100, 100));
    ASSERT_TRUE(copyText(w, u"ours"));
    struct Case {
        std::u16string theirs;
        std::u16string pasted;
    } cases[] = {
        {u"x\ny", u"x\r\ny"},
        {u"x\r\ny\n", u"x\r\ny\r\n"},
        {u"\n", u"\r\n"},
        {u"emoji 😀", u"emoji 😀"},
    };
    for (auto& c : cases) {
        screen()->setSystemClipboard(c.theirs);
        // Once another program's text arrives, this process no longer owns the clipboard.
        EXPECT_EQ(getClipboardOwner(), nullptr);
        EXPECT_TRUE(isClipboardFormatAvailable(CF_UNICODETEXT));
        std::u16string pasted;
        ASSERT_TRUE(pasteText(w, &pasted));
        EXPECT_EQ(pasted, c.pasted);
    }
}

// A thread that already has the clipboard open can open it again, but no other thread can open it
// or close it until that thread closes it.
TEST_F(Shell, OneThreadAtATimeHasTheClipboardOpen) {
    Hwnd w = keep(top(10, 10, 100, 100));
    ASSERT_TRUE(openClipboard(w));
    EXPECT_TRUE(openClipboard(w)) << "opening again on the same thread";
    bool otherOpened = true, otherClosed = true;
    // Each lambda runs on a new thread and is joined before the checks, so the flags it writes are
    // read only after it has finished.
    std::thread([&] {
        otherOpened = openClipboard(nullptr);
        otherClosed = closeClipboard();
    }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_FALSE(otherClosed) << "a thread cannot close what another opened";
    EXPECT_TRUE(closeClipboard());
    // A second close on the same thread fails because the clipboard is no longer open.
    EXPECT_FALSE(closeClipboard());
    std::thread([&] {
        otherOpened = openClipboard(nullptr);
        otherClosed = closeClipboard();
    }).join();
    EXPECT_TRUE(otherOpened);
    EXPECT_TRUE(otherClosed);
}

TEST_F(Shell, DataNeedsAnOpenClipboardAndStaysTheCallersWhenRefused) {
    // 4 bytes hold "x" and its terminating zero.
    Hglobal mem = globalFromBytes(u"x", 4);
    // Setting data without an open clipboard is refused, and the block stays the caller's to use
    // and free.
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, mem), nullptr);
    EXPECT_EQ(globalSize(mem), 4u) << "a refused block is not freed";
    // Emptying and reading also need the clipboard to be open.
    EXPECT_FALSE(emptyClipboard());
    EXPECT_EQ(getClipboardData(CF_UNICODETEXT), nullptr);
    ASSERT_TRUE(openClipboard(nullptr));
    // A null handle, which would ask for the data to be rendered later, is refused here, and so is
    // a handle that was never allocated.
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, nullptr), nullptr) << "nothing renders data later";
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, reinterpret_cast<Hglobal>(uintptr_t(0x7777777))), nullptr);
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, mem), mem);
    Hglobal second = globalFromBytes(u"y", 4);
    // Setting the same format again replaces the earlier data and frees the earlier block, so its
    // size reads 0 afterwards.
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, second), second);
    EXPECT_EQ(globalSize(mem), 0u) << "the replaced block was freed";
    EXPECT_EQ(getClipboardData(CF_UNICODETEXT), second);
    // Emptying frees every block the clipboard holds, not only the last one set.
    EXPECT_TRUE(emptyClipboard());
    EXPECT_EQ(globalSize(second), 0u) << "emptying frees the blocks";
    EXPECT_FALSE(isClipboardFormatAvailable(CF_UNICODETEXT));
    closeClipboard();
}

TEST_F(Shell, TextWithoutTerminatingZeroIsReadOnlyUpToItsSize) {
    ASSERT_TRUE(openClipboard(nullptr));
    emptyClipboard();
    // 6 bytes are three UTF-16 units, "abc", and leave out the fourth unit, so the block has no
    // terminating zero.
    EXPECT_TRUE(setClipboardData(CF_UNICODETEXT, globalFromBytes(u"abcd", 6))); // "abc", no zero
    closeClipboard();
    std::u16string outside;
    ASSERT_TRUE(screen()->systemClipboard(&outside));
    // The text offered outside ends where the block ends, not at the first zero unit.
    EXPECT_EQ(outside, u"abc");
}

TEST_F(Shell, RegisteredFormatsAreKeptInsideAndNotOffered) {
    // Registered formats take numbers from 0xC000 upward, so they cannot clash with the predefined
    // ones such as CF_UNICODETEXT.
    uint32_t url = registerClipboardFormat(u"UniformResourceLocatorW");
    EXPECT_GE(url, 0xC000u);
    // Names are matched without regard to letter case, but a name that differs in any other way
    // gets a number of its own.
    EXPECT_EQ(registerClipboardFormat(u"uniformresourcelocatorw"), url) << "letter case does not matter";
    EXPECT_NE(registerClipboardFormat(u"UniformResourceLocator"), url);
    // Both an empty name and a null name are refused with 0.
    EXPECT_EQ(registerClipboardFormat(u""), 0u);
    EXPECT_EQ(registerClipboardFormat(nullptr), 0u);

    // Text from another program is put on the clipboard first, so the test can show that emptying
    // removes it.
    screen()->setSystemClipboard(u"theirs");
    ASSERT_TRUE(openClipboard(nullptr));
    emptyClipboard();
    // The block is 4 bytes of narrow text with no terminating zero; the format is registered, so
    // no line-end or zero handling is applied.
    EXPECT_TRUE(setClipboardData(url, globalFromBytes("data", 4)));
    closeClipboard();
    EXPECT_TRUE(isClipboardFormatAvailable(url));
    // emptyClipboard dropped the other program's text, and the registered format does not bring
    // any text back.
    EXPECT_FALSE(isClipboardFormatAvailable(CF_UNICODETEXT)) << "emptied: the other program's text is gone";
    ASSERT_TRUE(openClipboard(nullptr));
    Hglobal mem = getClipboardData(url);
    ASSERT_NE(mem, nullptr);
    // What is read back inside the process is exactly the 4 bytes that were stored.
    EXPECT_EQ(std::memcmp(globalLock(mem), "data", 4), 0);
    globalUnlock(mem);
    closeClipboard();
}

// Viewers form a chain: only the first viewer hears of each change, and setClipboardViewer returns
// the viewer the new one must pass changes on to.
TEST_F(Shell, ViewersHearOfEveryChangeAndTheChainIsMendedWhenOneLeaves) {
    watch({WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN});
    // Viewers joined by earlier tests are gone; start a fresh chain.
    changeClipboardChain(getClipboardViewer(), nullptr);
    Hwnd a = keep(top(10, 10, 50, 50));
    Hwnd b = keep(top(70, 10, 50, 50));
    // a joins an empty chain, so it has no next viewer; b then joins in front of a and gets a
    // back.
    EXPECT_EQ(setClipboardViewer(a), nullptr);
    EXPECT_EQ(setClipboardViewer(b), a) << "b must pass changes on to a";
    window::pumpPending();
    // Each window gets one WM_DRAWCLIPBOARD when it joins, even though the clipboard has not
    // changed.
    EXPECT_EQ(seenBy(a, WM_DRAWCLIPBOARD).size(), 1u) << "a joining viewer hears at once";
    EXPECT_EQ(seenBy(b, WM_DRAWCLIPBOARD).size(), 1u);
    clearSeen();

    // Two changes follow, one from our copy and one from the other program's text, while opening
    // and closing with no data set reports nothing.
    ASSERT_TRUE(copyText(a, u"ours"));
    screen()->setSystemClipboard(u"theirs");
    ASSERT_TRUE(openClipboard(nullptr)); // opened and closed without a change: no news
    closeClipboard();
    window::pumpPending();
    EXPECT_EQ(seenBy(b, WM_DRAWCLIPBOARD).size(), 2u) << "our copy and the other program's";
    // a hears nothing because nothing passes the message on from b.
    EXPECT_TRUE(seenBy(a, WM_DRAWCLIPBOARD).empty()) << "only the first viewer is told";

    // a leaves: the first viewer is told which window goes and which follows it.
    EXPECT_TRUE(changeClipboardChain(a, nullptr));
    auto changes = seenBy(b, WM_CHANGECBCHAIN);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, reinterpret_cast<WParam>(a));
    EXPECT_EQ(changes[0].lParam, 0);
    // b, the first viewer, leaves: the chain starts at what followed it.
    clearSeen();
    // When the first viewer leaves, its next viewer a becomes the start of the chain, and no
    // message is sent because no viewer comes before b.
    EXPECT_TRUE(changeClipboardChain(b, a));
    EXPECT_EQ(getClipboardViewer(), a);
    EXPECT_TRUE(seen().empty());
    // Removing a leaves an empty chain for the tests that come after.
    changeClipboardChain(a, nullptr);
    EXPECT_EQ(getClipboardViewer(), nullptr);
}

// ---- File drops ----------------------------------------------------------------------

// Reads every name of a drop the way a careful caller does: the length first, then the name.
std::vector<std::u16string> namesOf(Hdrop drop) {
    // Querying with DRAGQUERY_COUNT returns the number of names, not a name.
    std::vector<std::u16string> names;
    uint32_t count = dragQueryFile(drop, DRAGQUERY_COUNT, nullptr, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // A null buffer with capacity 0 returns the name's length in units, leaving out its zero.
        std::u16string name(dragQueryFile(drop, i, nullptr, 0), u'\0');
        // One unit more than the length, so the zero that dragQueryFile writes fits and the name
        // is not cut.
        std::vector<char16_t> buffer(name.size() + 1);
        uint32_t copied = dragQueryFile(drop, i, buffer.data(), uint32_t(buffer.size()));
        // The copied count must equal the length asked for just before; a shorter count would mean
        // the name was cut.
        EXPECT_EQ(copied, name.size());
        name.assign(buffer.data(), copied);
        names.push_back(name);
    }
    return names;
}

// A window that records the drops it receives and finishes them.
struct DropLog {
    // Records which window it watches, the names and point of the last drop, and how many drops
    // have come.
    explicit DropLog(Hwnd h) : hwnd(h) {}
    Hwnd hwnd = nullptr;
    std::vector<std::u16string> names;
    Point point;
    int drops = 0;
};

void logDrops(DropLog& log) {
    // Other messages return false so the window's normal handling still runs; a drop is read,
    // counted and finished, which releases its handle, and is answered with 0.
    handle(log.hwnd, [&log](Hwnd, uint32_t msg, WParam w, LParam, LResult& r) {
        if (msg != WM_DROPFILES) return false;
        auto drop = reinterpret_cast<Hdrop>(w);
        log.names = namesOf(drop);
        EXPECT_TRUE(dragQueryPoint(drop, &log.point));
        ++log.drops;
        dragFinish(drop);
        r = 0;
        return true;
    });
}

// Screen geometry: box covers (110,110) to (260,260), the label (130,130) to (180,160), the
// disabled child (210,210) to (240,240), and the other child (300,110) to (450,260).
TEST_F(Shell, TheDeepestWindowThatAcceptsFilesUnderThePointGetsTheDrop) {
    // A top-level window at (100, 100) holding a child that accepts files, with a grandchild
    // that does not, and a second child that does not either.
    Hwnd frame = keep(top(100, 100, 400, 300));
    Hwnd box = child(frame, 10, 10, 150, 150);
    Hwnd label = child(box, 20, 20, 50, 30);
    child(frame, 200, 10, 150, 150); // another child, without the style
    Hwnd disabled = child(box, 100, 100, 30, 30);
    window::enableWindow(disabled, false);
    dragAcceptFiles(box, true);
    EXPECT_TRUE(window::getWindowLong(box, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Logs are also set on frame and label so the test can show that neither of them gets a drop
    // while box accepts files.
    DropLog boxLog(box), frameLog(frame), labelLog(label);
    logDrops(boxLog);
    logDrops(frameLog);
    logDrops(labelLog);

    // client is the drop point in box's client coordinates: the screen point minus box's origin at
    // (110,110), so (135,135) gives (25,25).
    struct Case {
        const char* where;
        Point at;
        bool taken;
        Point client; // in the box
    } cases[] = {
        {"on the box", {115, 115}, true, {5, 5}},
        {"on the label inside it", {135, 135}, true, {25, 25}},
        {"on a disabled child of it", {215, 215}, true, {105, 105}},
        {"on the other child", {305, 115}, false, {}},
        {"on the frame", {450, 350}, false, {}},
        {"outside every window", {5, 5}, false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Reset before each case so the drop count shows only what this case delivered.
        boxLog.drops = 0;
        // injectFileDrop returns whether a window took the drop; the message itself arrives only
        // when messages are pumped.
        EXPECT_EQ(screen()->injectFileDrop(c.at.x, c.at.y, {u"/tmp/a.mkv"}), c.taken);
        window::pumpPending();
        EXPECT_EQ(boxLog.drops, c.taken ? 1 : 0);
        EXPECT_EQ(frameLog.drops + labelLog.drops, 0);
        if (c.taken) {
            EXPECT_EQ(boxLog.names, std::vector<std::u16string>{u"/tmp/a.mkv"});
            EXPECT_EQ(boxLog.point.x, c.client.x);
            EXPECT_EQ(boxLog.point.y, c.client.y);
        }
    }

    // Switched off again, the frame's own style decides.
    dragAcceptFiles(box, false);
    // With box no longer accepting, the point is now in frame's client coordinates: 115 - 100 =
    // 15.
    dragAcceptFiles(frame, true);
    EXPECT_TRUE(screen()->injectFileDrop(115, 115, {u"/tmp/b.mkv"}));
    window::pumpPending();
    EXPECT_EQ(frameLog.drops, 1);
    EXPECT_EQ(frameLog.point.x, 15);
    // The address drop is refused because no window has a registered drop target, and the style
    // only lets a window take files.
    EXPECT_FALSE(screen()->injectUrlDrop(115, 115, u"https://example.org/")) << "no target takes addresses";
}

TEST_F(Shell, DroppedNamesComeWholeWhateverTheirLengthOrCharacters) {
    Hwnd w = keep(top(100, 100, 200, 200));
    dragAcceptFiles(w, true);
    DropLog log(w);
    logDrops(log);
    // A leading slash plus 3999 units gives 4000.
    std::u16string longName = u"/" + std::u16string(3999, u'x');
    std::vector<std::u16string> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back(u"/media/clip " + std::u16string(1, char16_t(u'A' + i % 26)) + u".mp4");
    struct Case {
        const char* what;
        std::vector<std::u16string> names;
    } cases[] = {
        {"a 4000-unit path", {longName}},
        {"fifty files", fifty},
        {"spaces, Greek, CJK, emoji", {u"/tmp/a b/Ελληνικά 中文 😀.mkv", u"/tmp/%20.avi"}},
        {"bytes that are not UTF-8, kept as lone surrogates", {u"/tmp/\xDC80\xDCFF.mkv"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is compared whole and in order, with nothing cut, merged or re-encoded.
        ASSERT_TRUE(screen()->injectFileDrop(150, 150, c.names));
        window::pumpPending();
        EXPECT_EQ(log.names, c.names);
    }
}

// Handles the drop without finishing it, so the same handle can be queried case by case before it
// is finished by hand.
TEST_F(Shell, TheQueryAnswersCountLengthAndCutNamesAndRefusesFinishedHandles) {
    Hwnd w = keep(top(100, 100, 200, 200));
    Hdrop seenDrop = nullptr;
    handle(w, [&](Hwnd, uint32_t msg, WParam wp, LParam, LResult& r) {
        if (msg != WM_DROPFILES) return false;
        seenDrop = reinterpret_cast<Hdrop>(wp);
        r = 0;
        return true;
    });
    // posts a drop of two names with client point (3,4) straight to the window, without going
    // through the screen.
    ASSERT_TRUE(postDroppedFiles(w, {u"/abcdef", u"/g"}, Point{3, 4}));
    window::pumpPending();
    ASSERT_NE(seenDrop, nullptr);
    // A 5-unit buffer filled with '#' shows which calls write into it and which leave it alone.
    char16_t buffer[5] = {u'#', u'#', u'#', u'#', u'#'};
    struct Case {
        uint32_t index;
        char16_t* buffer;
        uint32_t capacity;
        uint32_t answer;
        std::u16string text;
    } cases[] = {
        {DRAGQUERY_COUNT, nullptr, 0, 2, u""},
        {0, nullptr, 0, 7, u""},
        {0, buffer, 5, 4, u"/abc"},
        {1, buffer, 5, 2, u"/g"},
        {0, buffer, 1, 0, u""},
        {0, buffer, 0, 0, u"#"}, // nothing written
        {2, buffer, 5, 0, u"#"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Restored before each call so a case that must not write is caught even if an earlier
        // case wrote there.
        buffer[0] = u'#';
        EXPECT_EQ(dragQueryFile(seenDrop, c.index, c.buffer, c.capacity), c.answer);
        // "#" marks cases that must leave the buffer alone; when the buffer is null there is
        // nothing to compare.
        if (c.text == u"#") {
            EXPECT_EQ(buffer[0], u'#');
        } else if (c.buffer) {
            EXPECT_EQ(std::u16string(buffer), c.text);
        }
    }
    Point pt;
    EXPECT_TRUE(dragQueryPoint(seenDrop, &pt));
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, 4);
    // A finished handle answers count 0 and has no point, and finishing it again does no harm.
    dragFinish(seenDrop);
    EXPECT_EQ(dragQueryFile(seenDrop, DRAGQUERY_COUNT, nullptr, 0), 0u);
    EXPECT_FALSE(dragQueryPoint(seenDrop, &pt));
    dragFinish(seenDrop); // finishing twice does no harm

    // Not kept, since it is destroyed here; posting to a destroyed window fails.
    Hwnd gone = top(0, 0, 10, 10);
    window::destroyWindow(gone);
    EXPECT_FALSE(postDroppedFiles(gone, {u"/x"}, Point{}));
}

// A drop target that takes wide web addresses, as the toolkit's boxes do.
struct UrlTarget : IDropTarget {
    // The format number is fetched once per target; registering the same name again returns the
    // same number, so it matches what the data object uses.
    uint32_t wide = registerClipboardFormat(u"UniformResourceLocatorW");
    std::vector<std::string> calls;
    std::u16string url;
    size_t bytes = 0;
    // Offers a link only when the data carries the wide address format; file drags get
    // DROPEFFECT_NONE and are refused.
    uint32_t effect(const DataObject& d) const {
        return d.hasFormat(wide) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    }
    uint32_t dragEnter(const DataObject& d, Point) override {
        calls.push_back("enter");
        return effect(d);
    }
    uint32_t dragOver(const DataObject& d, Point) override {
        calls.push_back("over");
        return effect(d);
    }
    void dragLeave() override { calls.push_back("leave"); }
    uint32_t drop(const DataObject& d, Point) override {
        calls.push_back("drop");
        // The target reads the block and frees it itself, so each block it gets from getData is
        // its to free.
        Hglobal mem = d.getData(wide);
        if (!mem) return DROPEFFECT_NONE;
        bytes = globalSize(mem);
        // The address length comes from the block size: bytes / 2 units, minus the terminating
        // zero.
        url.assign(static_cast<const char16_t*>(globalLock(mem)), bytes / 2 - 1);
        globalUnlock(mem);
        globalFree(mem);
        return DROPEFFECT_LINK;
    }
};

// box has a registered target; its parent frame accepts files by style; inner is a child of box
// with neither.
TEST_F(Shell, AWindowsDropTargetTakesWebAddressesAndRefusesFiles) {
    Hwnd frame = keep(top(100, 100, 400, 300));
    Hwnd box = child(frame, 10, 10, 150, 150);
    Hwnd inner = child(box, 10, 10, 40, 40);
    dragAcceptFiles(frame, true);
    UrlTarget target;
    ASSERT_TRUE(registerDragDrop(box, &target));
    // A window can have one registered target, so a second registration is refused even with the
    // same target.
    EXPECT_FALSE(registerDragDrop(box, &target)) << "one target per window";
    DropLog frameLog(frame);
    logDrops(frameLog);

    const std::u16string address = u"https://example.org/ünï?q=1&r=😀";
    // (125,125) is inside box, whose target gets enter and drop but no over, since the pointer
    // does not move.
    EXPECT_TRUE(screen()->injectUrlDrop(125, 125, address));
    EXPECT_EQ(target.url, address);
    // For an address of n units the block is (n + 1) * 2 bytes: the text and one zero unit.
    EXPECT_EQ(target.bytes, (address.size() + 1) * 2) << "the block is exactly the text and its zero";
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));

    // Over the inner child the box's target still decides, so files are refused there.
    target.calls.clear();
    // (115,115) is in box, and the target there refuses files; the refusal is final and the drop
    // is not passed on to frame's style.
    EXPECT_FALSE(screen()->injectFileDrop(115, 115, {u"/tmp/a.mkv"}));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "leave"}));
    window::pumpPending();
    EXPECT_EQ(frameLog.drops, 0);
    // Beside the box the frame takes files and refuses addresses.
    EXPECT_TRUE(screen()->injectFileDrop(300, 300, {u"/tmp/a.mkv"}));
    window::pumpPending();
    EXPECT_EQ(frameLog.drops, 1);
    EXPECT_FALSE(screen()->injectUrlDrop(300, 300, address));

    // A drag that crosses the box: entered once, passed over, left when it moves on.
    target.calls.clear();
    display::Display::DropData link;
    link.url = address;
    // At 120 the drag enters box, at 130 it moves over it, at 300 it leaves, where nothing takes
    // links, and back at 120 it enters again.
    EXPECT_EQ(screen()->injectDragOver(link, 120, 120), DROPEFFECT_LINK);
    EXPECT_EQ(screen()->injectDragOver(link, 130, 130), DROPEFFECT_LINK);
    EXPECT_EQ(screen()->injectDragOver(link, 300, 300), DROPEFFECT_NONE);
    EXPECT_EQ(screen()->injectDragOver(link, 120, 120), DROPEFFECT_LINK);
    // Ending the drag sends leave to the target the drag is over at that time.
    screen()->injectDragLeave();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over", "leave", "enter", "leave"}));

    // Revoked, the frame's style decides again.
    EXPECT_TRUE(revokeDragDrop(box));
    EXPECT_FALSE(revokeDragDrop(box));
    EXPECT_TRUE(screen()->injectFileDrop(115, 115, {u"/tmp/a.mkv"}));
    (void)inner;
}

// Checks which formats a data object built from an address or from files offers, and what each
// block holds.
TEST_F(Shell, TheDataOfADroppedAddressComesInItsFormats) {
    display::Display::DropData link;
    link.url = u"http://ä.example/";
    DataObject data(link);
    uint32_t wide = registerClipboardFormat(u"UniformResourceLocatorW");
    uint32_t narrow = registerClipboardFormat(u"UniformResourceLocator");
    EXPECT_FALSE(data.hasFormat(CF_HDROP));
    ASSERT_TRUE(data.hasFormat(narrow));
    Hglobal mem = data.getData(narrow);
    // The narrow format holds the UTF-8 bytes and one zero byte; strlen counts bytes, so the
    // letter with the diaeresis counts more than once.
    EXPECT_EQ(globalSize(mem), std::strlen("http://ä.example/") + 1);
    EXPECT_STREQ(static_cast<const char*>(globalLock(mem)), "http://ä.example/");
    globalFree(mem);
    // The UTF-16 text format gives back the address unchanged.
    mem = data.getData(CF_UNICODETEXT);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(globalLock(mem))), link.url);
    globalFree(mem);
    // A registered format the data was not built with gives null.
    EXPECT_EQ(data.getData(registerClipboardFormat(u"Something else")), nullptr);

    display::Display::DropData files;
    files.files = {u"/a"};
    DataObject fileData(files);
    // File data offers CF_HDROP and not the address format.
    EXPECT_TRUE(fileData.hasFormat(CF_HDROP));
    EXPECT_FALSE(fileData.hasFormat(wide));
    EXPECT_EQ(fileData.getData(wide), nullptr);
}

// A drag's list of names is read once: every step of the drag and the drop handle share it.
struct FileTarget : IDropTarget {
    // Storing the list's address, not its contents, lets the test show that every call saw one and
    // the same list.
    std::vector<const std::vector<std::u16string>*> lists; // the list each call was shown
    uint32_t dragEnter(const DataObject& d, Point) override { return see(d); }
    uint32_t dragOver(const DataObject& d, Point) override { return see(d); }
    void dragLeave() override {}
    uint32_t drop(const DataObject& d, Point) override { return see(d); }
    uint32_t see(const DataObject& d) {
        lists.push_back(&d.files());
        // An empty list is refused; any other list is accepted as a copy.
        return d.files().empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    }
};

// box has the target; files is a separate top-level window that takes drops by style only.
TEST_F(Shell, ADragsNamesAreSharedNotCopiedAndADropSaysWhetherItWasCut) {
    Hwnd box = keep(top(100, 100, 200, 200));
    Hwnd files = keep(top(400, 100, 200, 200));
    dragAcceptFiles(files, true);
    FileTarget target;
    ASSERT_TRUE(registerDragDrop(box, &target));
    auto data = std::make_shared<display::Display::DropData>();
    // 1000 names, so copying the list on each step would be noticeable.
    for (int i = 0; i < 1000; ++i)
        data->files.push_back(u"/media/clip " + std::u16string(1, char16_t(u'a' + i % 26)) + u".mkv");
    data->cut = true;
    // shared points to the same DropData as data, so use_count shows how many holders the names
    // have.
    display::Display::SharedDropData shared = data;
    for (int x : {150, 151, 152})
        EXPECT_EQ(screen()->injectDragOver(shared, x, 150), DROPEFFECT_COPY);
    EXPECT_TRUE(screen()->injectDrop(shared, 152, 150));
    // Five calls: enter, two overs, another step at the drop point, and the drop itself.
    ASSERT_EQ(target.lists.size(), 5u); // three steps, the step before the drop, the drop
    for (auto* list : target.lists)
        EXPECT_EQ(list, &data->files);

    // The drop handle holds the same names until it is finished, and says they were cut.
    long sharers = -1;
    bool cut = false;
    std::vector<std::u16string> names;
    handle(files, [&](Hwnd, uint32_t msg, WParam w, LParam, LResult& r) {
        if (msg != WM_DROPFILES) return false;
        auto drop = reinterpret_cast<Hdrop>(w);
        // Counted while the handle is still open, so the handle's own reference is included.
        sharers = shared.use_count();
        cut = dragQueryCut(drop);
        names = namesOf(drop);
        dragFinish(drop);
        r = 0;
        return true;
    });
    // Taken just before the drop, so the only extra holder while the handler runs is the handle.
    long before = shared.use_count();
    EXPECT_TRUE(screen()->injectDrop(shared, 500, 150));
    window::pumpPending();
    EXPECT_EQ(sharers, before + 1);
    // After dragFinish the count returns to its value from before the drop.
    EXPECT_EQ(shared.use_count(), before) << "finished, the handle lets go of the names";
    EXPECT_TRUE(cut);
    EXPECT_EQ(names, data->files);

    // A drop that was not cut, a posted one, and a handle that is not (or no longer) one.
    data->cut = false;
    EXPECT_TRUE(screen()->injectDrop(shared, 500, 150));
    window::pumpPending();
    EXPECT_FALSE(cut);
    ASSERT_TRUE(postDroppedFiles(files, {u"/posted.mkv"}, Point{1, 1}));
    // Set to true first so the test shows the posted drop's handler set it to false.
    cut = true;
    window::pumpPending();
    EXPECT_FALSE(cut);
    EXPECT_EQ(names, std::vector<std::u16string>{u"/posted.mkv"});
    // A handle value that was never a drop answers false.
    EXPECT_FALSE(dragQueryCut(reinterpret_cast<Hdrop>(uintptr_t(0x7FFFFFFF))));
    // target lives on this test's stack while box is destroyed only at teardown, so the
    // registration is removed before target is gone.
    revokeDragDrop(box);
}

TEST_F(Shell, TargetsOfDestroyedWindowsAreNeverCalled) {
    // Not kept, since it is destroyed within the test.
    Hwnd w = top(100, 100, 200, 200);
    UrlTarget target;
    ASSERT_TRUE(registerDragDrop(w, &target));
    window::destroyWindow(w);
    // After destruction the drop finds no target, and the stored pointer is never called.
    EXPECT_FALSE(screen()->injectUrlDrop(150, 150, u"https://example.org/"));
    EXPECT_TRUE(target.calls.empty());
    // A destroyed window cannot get a target again.
    EXPECT_FALSE(registerDragDrop(w, &target));
}

// ---- Notification-area icons ----------------------------------------------------------

constexpr uint32_t kTrayMessage = WM_USER + 2; // the program's callback message, 1026

// Adds an icon with a 2 x 1 ARGB image and a tip, then checks the screen shows it, reports clicks
// to the callback, and applies changes and deletion.
TEST_F(Shell, TrayIconsAreAddedChangedClickedAndDeleted) {
    screen()->setTrayAvailable(true);
    Hwnd w = keep(top(10, 10, 100, 100));
    watch({kTrayMessage});
    NotifyIconData data;
    data.hwnd = w;
    data.id = 0;
    data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.callbackMessage = kTrayMessage;
    data.icon.width = 2;
    data.icon.height = 1;
    data.icon.argb = {0xFF112233, 0x80445566};
    data.tip = u"Kinoptic";
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, data));
    // An icon is known by its window and id, so adding the same pair again is refused.
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, data)) << "the icon exists";
    auto icons = screen()->trayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon.tip, u"Kinoptic");
    EXPECT_EQ(icons[0].icon.image.argb, data.icon.argb);

    for (uint32_t mouse : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MOUSEMOVE})
        EXPECT_TRUE(screen()->injectTrayInput(icons[0].key, mouse));
    window::pumpPending();
    auto clicks = seenBy(w, kTrayMessage);
    ASSERT_EQ(clicks.size(), 3u);
    // wParam is the icon's id and lParam the mouse message that happened.
    EXPECT_EQ(clicks[0].wParam, 0u) << "the icon's number";
    EXPECT_EQ(clicks[0].lParam, LParam(WM_LBUTTONDOWN));
    EXPECT_EQ(clicks[1].lParam, LParam(WM_RBUTTONDOWN));
    EXPECT_EQ(clicks[2].lParam, LParam(WM_MOUSEMOVE));

    // Only the tip flag is set, so the image already stored stays as it was.
    NotifyIconData change;
    change.hwnd = w;
    change.flags = NIF_TIP;
    change.tip = u"Kinoptic - clip.mkv";
    ASSERT_TRUE(shellNotifyIcon(NIM_MODIFY, change));
    icons = screen()->trayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon.tip, u"Kinoptic - clip.mkv");
    EXPECT_EQ(icons[0].icon.image.argb, data.icon.argb) << "what the flags leave out stays";

    EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, change));
    EXPECT_TRUE(screen()->trayIcons().empty());
    // After deletion the icon is gone, so both a second delete and a modify fail.
    EXPECT_FALSE(shellNotifyIcon(NIM_DELETE, change));
    EXPECT_FALSE(shellNotifyIcon(NIM_MODIFY, change));
}

// Tips are cut to 127 UTF-16 units, never inside a surrogate pair, and end at an embedded zero.
TEST_F(Shell, TipsAreCutTo127Characters) {
    screen()->setTrayAvailable(true);
    Hwnd w = keep(top(10, 10, 100, 100));
    std::u16string a127(127, u'a');
    struct Case {
        std::u16string tip;
        std::u16string shown;
    } cases[] = {
        {a127, a127},
        {a127 + u"bcd", a127},
        {std::u16string(126, u'a') + u"😀", std::u16string(126, u'a')}, // a pair is never split
        {std::u16string(125, u'a') + u"😀", std::u16string(125, u'a') + u"😀"},
        {std::u16string(u"cut\0here", 8), u"cut"},
    };
    // Each case gets a new id, starting at 11, so each add creates a new icon instead of being
    // refused as a duplicate.
    uint32_t id = 10;
    for (auto& c : cases) {
        NotifyIconData data;
        data.hwnd = w;
        data.id = ++id;
        data.flags = NIF_TIP;
        data.tip = c.tip;
        ASSERT_TRUE(shellNotifyIcon(NIM_ADD, data));
        auto icons = screen()->trayIcons();
        ASSERT_FALSE(icons.empty());
        // The new icon is the last in the screen's list.
        EXPECT_EQ(icons.back().icon.tip, c.shown);
        EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, data));
    }
}

TEST_F(Shell, WithoutANotificationAreaAddingFails) {
    Hwnd w = keep(top(10, 10, 100, 100));
    NotifyIconData data;
    data.hwnd = w;
    data.flags = NIF_TIP;
    data.tip = u"x";
    // Without a notification area nothing can be added, and so nothing can be deleted.
    screen()->setTrayAvailable(false);
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, data));
    EXPECT_FALSE(shellNotifyIcon(NIM_DELETE, data)) << "nothing was added";
    screen()->setTrayAvailable(true);
    EXPECT_TRUE(shellNotifyIcon(NIM_ADD, data));
    EXPECT_TRUE(shellNotifyIcon(NIM_DELETE, data));

    // Not kept, since it is destroyed within the test.
    Hwnd gone = top(0, 0, 10, 10);
    data.hwnd = gone;
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, data));
    // The icon's key is taken before the window goes, because afterwards the icon can no longer be
    // named through the window.
    uint32_t key = screen()->trayIcons().back().key;
    window::destroyWindow(gone);
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, data)) << "a destroyed window adds nothing";
    // Input on the icon of a destroyed window removes the icon instead of sending a callback.
    screen()->injectTrayInput(key, WM_MOUSEMOVE);
    EXPECT_TRUE(screen()->trayIcons().empty()) << "the icon of a destroyed window goes when touched";
}

// ---- Single instance -------------------------------------------------------------------

using Role = SingleInstance::Role;

// Each test gets its own runtime folder (and temporary folder for the fallback).
class ShellSingleInstance : public ::testing::Test {
  protected:
    // Each test's folders are under a fresh directory from mkdtemp, so parallel runs or leftovers
    // never share a socket.
    void SetUp() override {
        char tmpl[] = "/tmp/kn-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        runtime = root + "/run";
        // 0700 matters: a runtime folder that others can enter is ignored, as the folder test
        // shows.
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("TMPDIR", root.c_str(), 1);
        // A program path under the test's folder keys the instances; no file exists there unless a
        // test creates one.
        program = root + "/kinoptic";
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("TMPDIR");
        // Removes every socket and folder the test made, even when the test failed.
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The names in `folder` (the runtime folder unless given) that end with `suffix`.
    std::vector<std::string> filesEnding(const std::string& suffix) const {
        return filesEnding(suffix, runtime);
    }
    // Returns names longer than the suffix that end with it; a folder that cannot be opened yields
    // an empty list.
    std::vector<std::string> filesEnding(const std::string& suffix, const std::string& folder) const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n.size() > suffix.size() &&
                    n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                    out.push_back(n);
            }
            ::closedir(d);
        }
        return out;
    }
    // The socket of the instance running with `folder` as its runtime folder.
    std::string socketPath(const std::string& folder) const {
        // Returns the path only when there is exactly one socket; otherwise it returns an empty
        // path, which makes connecting fail.
        auto names = filesEnding(".socket", folder);
        return names.size() == 1 ? folder + "/" + names[0] : std::string();
    }
    std::string socketPath() const { return socketPath(runtime); }
    std::string root, runtime, program;
};

// Collects the requests the first instance receives (on its listening thread).
struct Requests {
    std::mutex mutex;
    std::vector<std::vector<std::string>> received;
    // The callback runs on the first instance's listening thread while the test reads from its own
    // thread, so both sides take the mutex.
    SingleInstance::Request callback() {
        return [this](const std::vector<std::string>& paths) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(paths);
        };
    }
    // Returns a copy taken under the lock, so the caller never reads the vector while the listener
    // writes to it.
    std::vector<std::vector<std::string>> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
};

// Waits (at most `ms`) for one byte on a pipe; -1 when none came.
int readByte(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    // A timeout, a poll error, an empty read at end of file, or a failed read all give -1; a
    // closed write end wakes the wait at once.
    if (::poll(&p, 1, ms) != 1 || ::read(fd, &c, 1) != 1) return -1;
    return c;
}

// Connections of the test's own to an instance's socket, closed when the test ends.
struct Connections {
    std::vector<int> fds;
    ~Connections() {
        for (int fd : fds)
            ::close(fd);
    }
};

// Connects without blocking (the listener's queue may be full); with `retryMs`, tries again
// until then. -1 when no connection was made.
int connectTo(const std::string& socketPath, int retryMs) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // snprintf cuts the path to the size of sun_path and always ends it with a zero.
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socketPath.c_str());
    uint64_t until = plat::thread::tickMs64() + uint64_t(retryMs);
    for (;;) {
        // Non-blocking, so connecting to a full listen queue fails with EAGAIN at once instead of
        // blocking the test.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            ::fcntl(fd, F_SETFL, 0); // the test's reads and writes wait
            return fd;
        }
        ::close(fd);
        // Only EAGAIN is retried, every 5 ms until the deadline; any other error, or retryMs 0
        // after the first try, gives -1.
        if (errno != EAGAIN || plat::thread::tickMs64() >= until) return -1;
        plat::thread::sleepMs(5);
    }
}

bool sendRaw(int fd, const std::string& data) {
    for (size_t at = 0; at < data.size();) {
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE, which would end the test process.
        ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        // A partial send is continued from where it stopped; an error or a zero-byte send gives
        // up.
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

// What the instance sends on `fd` until it closes the connection (at most `ms`); `closed`
// says whether it did.
std::string readUntilClosed(int fd, int ms, bool* closed) {
    std::string out;
    uint64_t until = plat::thread::tickMs64() + uint64_t(ms);
    *closed = false;
    for (;;) {
        uint64_t now = plat::thread::tickMs64();
        pollfd p{fd, POLLIN, 0};
        // Each wait is for what is left of the deadline; running out leaves *closed false and
        // returns what was read so far.
        if (now >= until || ::poll(&p, 1, int(until - now)) != 1) return out;
        char buffer[256];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            *closed = true; // an orderly end, or a reset of a connection dropped unread
            return out;
        }
        out.append(buffer, size_t(n));
    }
}

// The start of a request as a later start sends it, without the end.
const std::string kHalfRequest = std::string("kinoptic-raise-1", 17) + "/media/half";

// A later start on a thread of its own: a listener that keeps it waiting fails the test
// instead of hanging it.
std::future<Role> startLater(const std::vector<std::string>& paths, uint32_t waitMs,
                             const std::string& program) {
    // Run on its own thread so the test can give up with wait_for; paths and program are copied
    // into the task.
    return std::async(std::launch::async, [=] {
        SingleInstance later;
        return later.start(paths, nullptr, waitMs, program);
    });
}

TEST_F(ShellSingleInstance, ALaterStartHandsItsPathsToTheFirstAndGetsAnAnswer) {
    Requests requests;
    SingleInstance first;
    // The first instance gets the callback; the later starts pass null since they only hand over.
    ASSERT_EQ(first.start({}, requests.callback(), 2000, program), Role::First);
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("/media/clip " + std::to_string(i) + ".mkv");
    // Cases: no paths, one path, Unicode and spaces, bytes that are not UTF-8 plus a newline and
    // an empty path, and 300 paths.
    std::vector<std::vector<std::string>> cases = {
        {},
        {"/tmp/a.mkv"},
        {"/tmp/Ελληνικά 中文 😀.mkv", "/tmp/two words.avi"},
        {"/tmp/\xff\xfe not UTF-8.mkv", "/tmp/new\nline.mp4", ""},
        many,
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        SingleInstance later;
        EXPECT_EQ(later.start(cases[i], nullptr, 2000, program), Role::HandedOver);
        // The answer comes after the callback: the request is there when the start returns.
        auto got = requests.all();
        // One more request has arrived after each start, and the last one matches the paths sent.
        ASSERT_EQ(got.size(), i + 1);
        EXPECT_EQ(got.back(), cases[i]);
    }
}

TEST_F(ShellSingleInstance, IdleAndStalledConnectionsDoNotKeepALaterStartOut) {
    // More connections than the listener serves at once, so some wait in its queue.
    constexpr size_t kMore = SingleInstance::kMaxClients + 8;
    struct Case {
        const char* what;
        size_t idle;    // connected, sending nothing
        size_t stalled; // sent half a request, then nothing
    } cases[] = {
        {"six idle connections", 6, 0},
        {"three that sent half a request", 0, 3},
        {"more idle connections than are served at once", kMore, 0},
        {"more half requests than are served at once", 0, kMore},
        {"idle connections and half requests", SingleInstance::kMaxClients, 8},
    };
    struct Running {
        Requests requests;
        SingleInstance first;
        Connections others;
    };
    std::vector<std::unique_ptr<Running>> running;
    for (size_t n = 0; n < std::size(cases); ++n) {
        auto& c = cases[n];
        SCOPED_TRACE(c.what);
        // A runtime folder for each case: the instances of all cases run side by side, and
        // the time their clients have to send runs out for all at once.
        std::string folder = runtime + "/" + std::to_string(n);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        Running& r = *running.emplace_back(std::make_unique<Running>());
        ASSERT_EQ(r.first.start({}, r.requests.callback(), 2000, program), Role::First);
        for (size_t i = 0; i < c.idle + c.stalled; ++i) {
            int fd = connectTo(socketPath(folder), 5000);
            ASSERT_GE(fd, 0) << "connection " << i << " was not taken";
            r.others.fds.push_back(fd);
            // The first idle connections send nothing; the rest send the half request and then
            // stay silent.
            if (i >= c.idle) {
                ASSERT_TRUE(sendRaw(fd, kHalfRequest));
            }
        }
        // The later start's own wait is the one a user's start has.
        auto later = startLater({"/media/a.mkv", "/media/b.mkv"}, 5000, program);
        // 15 s is well above the later start's own 5 s wait, so a listener that stays stuck fails
        // the test rather than hanging it.
        ASSERT_EQ(later.wait_for(std::chrono::seconds(15)), std::future_status::ready);
        EXPECT_EQ(later.get(), Role::HandedOver);
        EXPECT_EQ(r.requests.all(),
                  (std::vector<std::vector<std::string>>{{"/media/a.mkv", "/media/b.mkv"}}));
    }
    for (size_t n = 0; n < running.size(); ++n) {
        SCOPED_TRACE(cases[n].what);
        // Every other connection ends unanswered: dropped, or out of its time to send.
        for (int fd : running[n]->others.fds) {
            bool closed = false;
            EXPECT_EQ(readUntilClosed(fd, 10000, &closed), "");
            EXPECT_TRUE(closed);
        }
        // Exactly one request: the later start's, and none built from the half requests.
        EXPECT_EQ(running[n]->requests.all().size(), 1u) << "no half request is taken for a whole one";
    }
}

TEST_F(ShellSingleInstance, RequestsThatAreNotWholeOrAreTooLargeAreRefused) {
    // The greeting's 16 characters and its zero, the start of every well-formed request.
    const std::string greeting("kinoptic-raise-1", 17);
    struct Case {
        const char* what;
        // Cases: nothing; a greeting that differs; half a greeting; a whole request followed by a
        // path with no zero; a path of 5 << 20 bytes (5,242,880).
        std::string request; // sent whole, then the sender ends its side
    } cases[] = {
        {"nothing", ""},
        {"another greeting", std::string("kinoptic-raise-2", 17) + "/a" + '\0'},
        {"a greeting cut short", greeting.substr(0, 8)},
        {"a path without its ending zero", greeting + "/a" + '\0' + "/b"},
        {"more than a command line can carry", greeting + std::string(5u << 20, 'a') + '\0'},
    };
    Requests requests;
    SingleInstance first;
    ASSERT_EQ(first.start({}, requests.callback(), 2000, program), Role::First);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connections sender;
        sender.fds.push_back(connectTo(socketPath(), 5000));
        ASSERT_GE(sender.fds[0], 0);
        // The listener may close before it has read everything: sending can fail.
        if (sendRaw(sender.fds[0], c.request)) ::shutdown(sender.fds[0], SHUT_WR);
        bool closed = false;
        EXPECT_EQ(readUntilClosed(sender.fds[0], 10000, &closed), "") << "refused without an answer";
        EXPECT_TRUE(closed);
    }
    // None of the bad requests reached the callback, and the listener still serves a proper later
    // start afterwards.
    EXPECT_TRUE(requests.all().empty());
    SingleInstance later;
    EXPECT_EQ(later.start({"/a"}, nullptr, 2000, program), Role::HandedOver);
    EXPECT_EQ(requests.all(), (std::vector<std::vector<std::string>>{{"/a"}}));
}

TEST_F(ShellSingleInstance, StoppingDoesNotWaitForConnectedClients) {
    SingleInstance first;
    ASSERT_EQ(first.start({}, nullptr, 2000, program), Role::First);
    Connections others;
    // Eight connections, every odd one sending the half request, so the listener is busy with
    // clients when it is stopped.
    for (int i = 0; i < 8; ++i) {
        others.fds.push_back(connectTo(socketPath(), 5000));
        ASSERT_GE(others.fds.back(), 0);
        if (i % 2) {
            ASSERT_TRUE(sendRaw(others.fds.back(), kHalfRequest));
        }
    }
    // Answered after the listener has taken every connection made before it.
    SingleInstance later;
    EXPECT_EQ(later.start({"/a"}, nullptr, 2000, program), Role::HandedOver);
    uint64_t before = plat::thread::tickMs64();
    // Stopping must close clients at once rather than wait out their time to send their requests.
    first.stop();
    // Well inside the two seconds a client is given to send its request.
    EXPECT_LT(plat::thread::tickMs64() - before, 1000u) << "the listener waited for a client";
    for (int fd : others.fds) {
        bool closed = false;
        readUntilClosed(fd, 10000, &closed);
        EXPECT_TRUE(closed) << "a client was left connected";
    }
    // stop removes the socket, so the next start finds no instance and becomes First.
    EXPECT_TRUE(filesEnding(".socket").empty());
    SingleInstance next;
    EXPECT_EQ(next.start({}, nullptr, 2000, program), Role::First);
}

TEST_F(ShellSingleInstance, InstancesAreKeyedByTheResolvedProgramPath) {
    Requests requests;
    SingleInstance first, other, viaLink;
    // Creates an empty file at the program path so the link below has something to resolve to.
    ASSERT_EQ(::close(::open(program.c_str(), O_CREAT | O_WRONLY, 0700)), 0);
    ASSERT_EQ(::symlink(program.c_str(), (root + "/link").c_str()), 0);
    ASSERT_EQ(first.start({}, requests.callback(), 2000, program), Role::First);
    // A different path is a separate instance, so it also becomes First.
    EXPECT_EQ(other.start({}, nullptr, 2000, root + "/another-installation"), Role::First)
        << "a second installation runs side by side";
    // The link resolves to program, so its start hands its paths to the first instance.
    EXPECT_EQ(viaLink.start({"/x"}, nullptr, 2000, root + "/link"), Role::HandedOver);
    EXPECT_EQ(requests.all().size(), 1u);
}

TEST_F(ShellSingleInstance, AfterTheFirstStopsTheNextStartIsFirst) {
    SingleInstance first;
    ASSERT_EQ(first.start({}, nullptr, 2000, program), Role::First);
    EXPECT_EQ(filesEnding(".socket").size(), 1u);
    first.stop();
    EXPECT_TRUE(filesEnding(".socket").empty()) << "the socket goes with its instance";
    SingleInstance next;
    EXPECT_EQ(next.start({}, nullptr, 2000, program), Role::First);
}

TEST_F(ShellSingleInstance, AKilledFirstLeavesAStaleSocketThatIsReplaced) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child becomes First and reports it through the pipe, then pauses until it is killed, so
    // it never returns to the test runner.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SingleInstance first;
        char c = first.start({}, nullptr, 2000, program) == Role::First ? 'F' : 'X';
        (void)!::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    EXPECT_EQ(readByte(ready[0], 10000), 'F');
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_EQ(filesEnding(".socket").size(), 1u) << "the killed instance left its socket";

    Requests requests;
    SingleInstance restarted, later;
    uint64_t before = plat::thread::tickMs64();
    // The start is given 5 s; finishing within 2 s shows it found the socket unanswered and took
    // over without waiting out the time.
    EXPECT_EQ(restarted.start({}, requests.callback(), 5000, program), Role::First);
    EXPECT_LT(plat::thread::tickMs64() - before, 2000u) << "a stale socket is seen at once";
    EXPECT_EQ(later.start({"/a"}, nullptr, 2000, program), Role::HandedOver);
    EXPECT_EQ(requests.all().size(), 1u);
}

// A first instance that holds the lock and its socket and answers nothing, in a process of
// its own; 0 when it could not be had.
pid_t startHungFirst(const std::string& program) {
    // Same start as the killed-instance test, but the child is stopped instead of killed, so its
    // socket still exists and accepts connections it never reads.
    int ready[2];
    if (::pipe(ready) != 0) return 0;
    pid_t pid = ::fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        SingleInstance first;
        char c = first.start({}, nullptr, 2000, program) == Role::First ? 'F' : 'X';
        (void)!::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    bool first = readByte(ready[0], 10000) == 'F';
    ::close(ready[0]);
    ::kill(pid, SIGSTOP); // hung: it holds the lock and its socket, and answers nothing
    int status = 0;
    // Stopped for sure, not on its way there with its listener still answering.
    if (first && ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) return pid;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 0;
}

TEST_F(ShellSingleInstance, AFirstThatDoesNotAnswerMakesALaterStartFailInTime) {
    // More than the socket takes before its reader reads: the later start waits to send.
    std::vector<std::string> large(64, "/media/" + std::string(32 * 1024, 'x'));
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        bool fillQueue; // first fill the socket's queue of connections not yet taken
    } cases[] = {
        {"a few paths", {"/a"}, false},
        {"more paths than the socket takes at once", large, false},
        {"a full queue of connections", {"/a"}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t pid = startHungFirst(program);
        ASSERT_NE(pid, 0) << "the first instance did not start and stop";
        Connections queued;
        bool full = false;
        // Connects with no retry until one is refused with EAGAIN; 1000 caps the loop in case the
        // queue never fills.
        while (c.fillQueue && !full && queued.fds.size() < 1000) {
            int fd = connectTo(socketPath(), 0);
            if (fd < 0)
                full = true;
            else
                queued.fds.push_back(fd);
        }
        EXPECT_EQ(full, c.fillQueue);
        uint64_t before = plat::thread::tickMs64();
        // Each later start is allowed 300 ms against a listener that never answers.
        auto later = startLater(c.paths, 300, program);
        bool inTime = later.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        ::kill(pid, SIGKILL); // also frees a start still waiting on it
        ::waitpid(pid, nullptr, 0);
        Role role = later.get();
        uint64_t waited = plat::thread::tickMs64() - before;
        EXPECT_TRUE(inTime) << "the later start waited on";
        EXPECT_EQ(role, Role::Failed);
        // Failed, no sooner than about its 300 ms wait and well before 3 s, however it was
        // blocked: on the answer, on sending, or on a full queue.
        EXPECT_GE(waited, 250u);
        EXPECT_LT(waited, 3000u);
    }
}

TEST_F(ShellSingleInstance, InstancesStartedAtOnceLeaveExactlyOneFirst) {
    constexpr int kCount = 4;
    // go starts all children at once, results carries each child's role, and release keeps the
    // first listening until every role is in.
    int go[2], results[2], release[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(results), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < kCount; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            ::close(release[1]);
            // Returns -1 when the parent closes go's write end, which lets all children start at
            // the same moment.
            readByte(go[0], 10000); // all start when the parent closes the pipe
            SingleInstance me;
            Role role = me.start({"/from/" + std::to_string(i)}, nullptr, 5000, program);
            // One letter per role: F for First, H for HandedOver, X for anything else.
            char c = role == Role::First ? 'F' : role == Role::HandedOver ? 'H' : 'X';
            (void)!::write(results[1], &c, 1);
            readByte(release[0], 20000); // the first keeps listening until released
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(results[1]);
    ::close(release[0]);
    ::close(go[1]);
    std::string roles;
    for (int i = 0; i < kCount; ++i) {
        int c = readByte(results[0], 10000);
        // Stops early if a child never reports; the role string is then short and the check fails.
        if (c < 0) break;
        roles.push_back(char(c));
    }
    ::close(release[1]);
    for (pid_t pid : pids)
        ::waitpid(pid, nullptr, 0);
    ::close(results[0]);
    std::sort(roles.begin(), roles.end());
    // Sorted, the roles must be one First and three HandedOver, whichever child won.
    EXPECT_EQ(roles, "FHHH");
}

TEST_F(ShellSingleInstance, TheFolderIsPrivateToTheUser) {
    // The fallback folder sits in TMPDIR, which is the test's root, and its name carries the
    // user's id.
    std::string fallback = root + "/kinoptic-" + std::to_string(::getuid());
    std::string open = root + "/open";
    // 0755 lets others enter, so this folder must be ignored.
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    struct Case {
        const char* what;
        const char* runtime; // null: unset
        std::string expected;
    } cases[] = {
        {"the runtime folder", runtime.c_str(), runtime},
        {"unset: a private folder in the temporary folder", nullptr, fallback},
        {"a relative runtime folder is ignored", "run", fallback},
        {"a runtime folder others can enter is ignored", open.c_str(), fallback},
        {"a runtime folder that does not exist is ignored", "/nonexistent/run", fallback},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runtime)
            ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(SingleInstance::folder(), c.expected);
    }
    // The fallback was created with mode 0700.
    struct stat st {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A fallback folder of the user's that others can enter is closed; a link is refused.
    ::chmod(fallback.c_str(), 0755);
    EXPECT_EQ(SingleInstance::folder(), fallback);
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::rmdir(fallback.c_str()), 0);
    // A link at the fallback path is refused even though its target is a private folder, so
    // folder() gives an empty path.
    ASSERT_EQ(::symlink(runtime.c_str(), fallback.c_str()), 0);
    EXPECT_EQ(SingleInstance::folder(), "");
    SingleInstance none;
    // With no usable folder, start fails instead of becoming First.
    EXPECT_EQ(none.start({}, nullptr, 500, program), Role::Failed);
}

} // namespace
