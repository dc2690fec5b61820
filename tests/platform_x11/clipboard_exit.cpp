// A program that copies its first argument to the clipboard and ends at once: the X11
// services test checks that a clipboard manager still gets the text.
#include <cstdio>
#include <string>

#include "platform/shell/Shell.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    using namespace plat::shell;
    std::string utf8 = argv[1];
    std::u16string text(utf8.begin(), utf8.end()); // ASCII is all the test passes
    if (!openClipboard(nullptr)) return 1;
    emptyClipboard();
    Hglobal mem = globalFromBytes(text.c_str(), 2 * (text.size() + 1));
    bool ok = setClipboardData(CF_UNICODETEXT, mem) == mem;
    if (!closeClipboard() || !ok) return 1;
    std::puts("copied");
    return 0;
}
