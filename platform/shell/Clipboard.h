#pragma once
// The clipboard of the process and its viewer chain.
//
// One thread at a time opens the clipboard, empties it, puts data blocks into it by format
// and closes it. The process keeps the data itself: copies and pastes inside the program
// never leave it. Unicode text put on the clipboard is also offered to other programs
// through the display, with "\n" line ends (the program builds its texts with "\r\n").
// When another program copies, the process's own data is dropped and a paste reads the
// other program's text, with "\r\n" line ends again.
//
// Viewers form a chain kept by the windows themselves: the clipboard knows only the first
// viewer and tells it of every change with WM_DRAWCLIPBOARD (posted, as changes made by
// other programs arrive on the display's thread); each viewer passes it on to the window
// that followed it. Leaving the chain sends WM_CHANGECBCHAIN to the first viewer.
#include <cstdint>

#include "platform/shell/GlobalMemory.h"
#include "platform/window/Window.h"

namespace plat::shell {

using window::Hwnd;

constexpr uint32_t CF_TEXT = 1;
constexpr uint32_t CF_UNICODETEXT = 13;
constexpr uint32_t CF_HDROP = 15;

// False while another thread has the clipboard open. Opening it again on the same thread
// succeeds.
[[nodiscard]] bool openClipboard(Hwnd owner);
// Closes it; the changes made while it was open are published then. False when the calling
// thread had not opened it.
bool closeClipboard();
// Frees every block and makes the opening window the owner. Needs the clipboard open.
bool emptyClipboard();
// The clipboard takes the block (the caller must not free it afterwards) and returns it;
// null when the clipboard is not open on this thread or the handle is unknown (the block
// then stays the caller's). A block of the same format is replaced.
[[nodiscard]] Hglobal setClipboardData(uint32_t format, Hglobal mem);
// The block of a format, owned by the clipboard (valid until the clipboard changes);
// null when absent or the clipboard is not open on this thread.
Hglobal getClipboardData(uint32_t format);
bool isClipboardFormatAvailable(uint32_t format);
// The window that emptied the clipboard last; null when another program owns it.
Hwnd getClipboardOwner();

// A format number (0xC000..0xFFFF) for a name; the same name, in any letter case, gives the
// same number. 0 for an empty name or when the table is full.
[[nodiscard]] uint32_t registerClipboardFormat(const char16_t* name);

// Makes `viewer` the first of the chain and returns the previous first viewer, which
// `viewer` must pass changes on to. The new viewer gets a WM_DRAWCLIPBOARD at once.
Hwnd setClipboardViewer(Hwnd viewer);
// Takes `remove` out of the chain; `next` is the window that followed it.
bool changeClipboardChain(Hwnd remove, Hwnd next);
Hwnd getClipboardViewer();

} // namespace plat::shell
