#pragma once
// Where the controls put copied text. Everything that copies (an edit's Ctrl+C and its
// context menu) goes through copyText, so one place decides which clipboard receives it:
// the desktop's, through the shell's clipboard, so other programs can paste it.
#include <string>

#include "platform/window/Window.h"

namespace plat::controls {

// Hands `text` (UTF-16, "\r\n" line ends as the control holds them) to the clipboard as
// Unicode text, `owner` becoming the clipboard's owner. False when the clipboard could not
// be had (another thread holds it open) or the memory for the text could not.
bool copyText(const std::u16string& text, window::Hwnd owner = nullptr);
// The Unicode text on the clipboard, ours or another program's ("\r\n" line ends); empty
// when there is none.
std::u16string copiedText(window::Hwnd owner = nullptr);

} // namespace plat::controls
