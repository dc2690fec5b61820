#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/platform/WinTestKit.h"

using namespace plat;
using namespace plat::shell;
using namespace wintest;

namespace {

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        setup();
        attach();
    }
    void TearDown() override {
        for (Hwnd h : made)
            if (window::isWindow(h)) window::destroyWindow(h);
        window::pumpPending();
    }
    Hwnd keep(Hwnd h) {
        made.push_back(h);
        return h;
    }
    std::vector<Hwnd> made;
};

std::vector<Seen> seenBy(Hwnd h, uint32_t message) {
    std::vector<Seen> out;
    for (auto& s : seen())
        if (s.hwnd == h && s.message == message) out.push_back(s);
    return out;
}

// Copies as the program's Copy buttons do: a block of 2 * (length + 1) bytes with the text
// and its terminating zero, handed over as Unicode text.
bool copyText(Hwnd owner, const std::u16string& text) {
    if (!openClipboard(owner)) return false;
    emptyClipboard();
    Hglobal mem = globalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2 * (text.size() + 1));
    auto* p = static_cast<char16_t*>(globalLock(mem));
    std::memcpy(p, text.c_str(), 2 * (text.size() + 1));
    globalUnlock(mem);
    bool ok = setClipboardData(CF_UNICODETEXT, mem) == mem;
    return closeClipboard() && ok;
}

// Pastes the Unicode text; false when there is none.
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

// ---- Global memory -------------------------------------------------------------------

TEST(ShellGlobalMemory, BlocksAreZeroedSizedAndStaleHandlesAreRefused) {
    Hglobal mem = globalAlloc(GHND, 10);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(globalSize(mem), 10u);
    auto* p = static_cast<uint8_t*>(globalLock(mem));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + 10, 0), 10);
    EXPECT_EQ(globalLock(mem), p) << "a second lock gives the same address";
    EXPECT_TRUE(globalUnlock(mem)) << "still locked once";
    EXPECT_FALSE(globalUnlock(mem));
    EXPECT_FALSE(globalUnlock(mem)) << "an unlocked block cannot be unlocked again";
    EXPECT_EQ(globalFree(mem), nullptr);
    EXPECT_EQ(globalLock(mem), nullptr);
    EXPECT_EQ(globalSize(mem), 0u);
    EXPECT_EQ(globalFree(mem), mem) << "freeing twice is refused";
    EXPECT_EQ(globalLock(reinterpret_cast<Hglobal>(uintptr_t(0xDEADBEEF))), nullptr);

    Hglobal empty = globalAlloc(0, 0);
    EXPECT_NE(globalLock(empty), nullptr) << "a zero-byte block still has an address";
    globalUnlock(empty);
    globalFree(empty);
}

// ---- Clipboard -----------------------------------------------------------------------

TEST_F(Shell, CopiedTextIsPastedUnchangedInsideAndWithPlainLineEndsOutside) {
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
    Hwnd w = keep(top(10, 10, 100, 100));
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.outside.begin(), c.outside.end()));
        ASSERT_TRUE(copyText(w, c.text));
        std::u16string pasted, outside;
        ASSERT_TRUE(pasteText(w, &pasted));
        EXPECT_EQ(pasted, c.text) << "inside the process the text is kept as it was";
        ASSERT_TRUE(screen()->systemClipboard(&outside));
        EXPECT_EQ(outside, c.outside);
        EXPECT_TRUE(screen()->systemClipboardIsOffered());
        EXPECT_EQ(getClipboardOwner(), w);
    }
}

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
        EXPECT_EQ(getClipboardOwner(), nullptr);
        EXPECT_TRUE(isClipboardFormatAvailable(CF_UNICODETEXT));
        std::u16string pasted;
        ASSERT_TRUE(pasteText(w, &pasted));
        EXPECT_EQ(pasted, c.pasted);
    }
}

TEST_F(Shell, OneThreadAtATimeHasTheClipboardOpen) {
    Hwnd w = keep(top(10, 10, 100, 100));
    ASSERT_TRUE(openClipboard(w));
    EXPECT_TRUE(openClipboard(w)) << "opening again on the same thread";
    bool otherOpened = true, otherClosed = true;
    std::thread([&] {
        otherOpened = openClipboard(nullptr);
        otherClosed = closeClipboard();
    }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_FALSE(otherClosed) << "a thread cannot close what another opened";
    EXPECT_TRUE(closeClipboard());
    EXPECT_FALSE(closeClipboard());
    std::thread([&] {
        otherOpened = openClipboard(nullptr);
        otherClosed = closeClipboard();
    }).join();
    EXPECT_TRUE(otherOpened);
    EXPECT_TRUE(otherClosed);
}

TEST_F(Shell, DataNeedsAnOpenClipboardAndStaysTheCallersWhenRefused) {
    Hglobal mem = globalFromBytes(u"x", 4);
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, mem), nullptr);
    EXPECT_EQ(globalSize(mem), 4u) << "a refused block is not freed";
    EXPECT_FALSE(emptyClipboard());
    EXPECT_EQ(getClipboardData(CF_UNICODETEXT), nullptr);
    ASSERT_TRUE(openClipboard(nullptr));
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, nullptr), nullptr) << "nothing renders data later";
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, reinterpret_cast<Hglobal>(uintptr_t(0x7777777))), nullptr);
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, mem), mem);
    Hglobal second = globalFromBytes(u"y", 4);
    EXPECT_EQ(setClipboardData(CF_UNICODETEXT, second), second);
    EXPECT_EQ(globalSize(mem), 0u) << "the replaced block was freed";
    EXPECT_EQ(getClipboardData(CF_UNICODETEXT), second);
    EXPECT_TRUE(emptyClipboard());
    EXPECT_EQ(globalSize(second), 0u) << "emptying frees the blocks";
    EXPECT_FALSE(isClipboardFormatAvailable(CF_UNICODETEXT));
    closeClipboard();
}

TEST_F(Shell, TextWithoutTerminatingZeroIsReadOnlyUpToItsSize) {
    ASSERT_TRUE(openClipboard(nullptr));
    emptyClipboard();
    setClipboardData(CF_UNICODETEXT, globalFromBytes(u"abcd", 6)); // "abc", no zero
    closeClipboard();
    std::u16string outside;
    ASSERT_TRUE(screen()->systemClipboard(&outside));
    EXPECT_EQ(outside, u"abc");
}

TEST_F(Shell, RegisteredFormatsAreKeptInsideAndNotOffered) {
    uint32_t url = registerClipboardFormat(u"UniformResourceLocatorW");
    EXPECT_GE(url, 0xC000u);
    EXPECT_EQ(registerClipboardFormat(u"uniformresourcelocatorw"), url) << "letter case does not matter";
    EXPECT_NE(registerClipboardFormat(u"UniformResourceLocator"), url);
    EXPECT_EQ(registerClipboardFormat(u""), 0u);
    EXPECT_EQ(registerClipboardFormat(nullptr), 0u);

    screen()->setSystemClipboard(u"theirs");
    ASSERT_TRUE(openClipboard(nullptr));
    emptyClipboard();
    setClipboardData(url, globalFromBytes("data", 4));
    closeClipboard();
    EXPECT_TRUE(isClipboardFormatAvailable(url));
    EXPECT_FALSE(isClipboardFormatAvailable(CF_UNICODETEXT)) << "emptied: the other program's text is gone";
    ASSERT_TRUE(openClipboard(nullptr));
    Hglobal mem = getClipboardData(url);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(std::memcmp(globalLock(mem), "data", 4), 0);
    globalUnlock(mem);
    closeClipboard();
}

TEST_F(Shell, ViewersHearOfEveryChangeAndTheChainIsMendedWhenOneLeaves) {
    watch({WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN});
    // Viewers joined by earlier tests are gone; start a fresh chain.
    changeClipboardChain(getClipboardViewer(), nullptr);
    Hwnd a = keep(top(10, 10, 50, 50));
    Hwnd b = keep(top(70, 10, 50, 50));
    EXPECT_EQ(setClipboardViewer(a), nullptr);
    EXPECT_EQ(setClipboardViewer(b), a) << "b must pass changes on to a";
    window::pumpPending();
    EXPECT_EQ(seenBy(a, WM_DRAWCLIPBOARD).size(), 1u) << "a joining viewer hears at once";
    EXPECT_EQ(seenBy(b, WM_DRAWCLIPBOARD).size(), 1u);
    clearSeen();

    ASSERT_TRUE(copyText(a, u"ours"));
    screen()->setSystemClipboard(u"theirs");
    ASSERT_TRUE(openClipboard(nullptr)); // opened and closed without a change: no news
    closeClipboard();
    window::pumpPending();
    EXPECT_EQ(seenBy(b, WM_DRAWCLIPBOARD).size(), 2u) << "our copy and the other program's";
    EXPECT_TRUE(seenBy(a, WM_DRAWCLIPBOARD).empty()) << "only the first viewer is told";

    // a leaves: the first viewer is told which window goes and which follows it.
    EXPECT_TRUE(changeClipboardChain(a, nullptr));
    auto changes = seenBy(b, WM_CHANGECBCHAIN);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, reinterpret_cast<WParam>(a));
    EXPECT_EQ(changes[0].lParam, 0);
    // b, the first viewer, leaves: the chain starts at what followed it.
    clearSeen();
    EXPECT_TRUE(changeClipboardChain(b, a));
    EXPECT_EQ(getClipboardViewer(), a);
    EXPECT_TRUE(seen().empty());
    changeClipboardChain(a, nullptr);
    EXPECT_EQ(getClipboardViewer(), nullptr);
}

} // namespace
