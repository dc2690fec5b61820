#pragma once
// Where the controls put copied text. Everything that copies (an edit's Ctrl+C and its
// context menu) goes through copyText, so one place decides which clipboard receives it.
#include <string>

namespace plat::controls {

// Hands `text` (UTF-16, "\r\n" line ends as the control holds them) to the clipboard.
void copyText(const std::u16string& text);
// The text last given to copyText in this process (what a paste inside it would get).
std::u16string copiedText();

} // namespace plat::controls
