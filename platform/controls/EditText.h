#pragma once
// The text of an edit control without its window: the characters with their own line ends,
// an index of where each line starts, the words, and the selection (a fixed anchor and a
// moving caret). The control measures, scrolls and paints around it.
//
// A line ends at "\r\n", "\r" or "\n" in a multi-line text; a single line has no breaks
// (what comes after the first one is not taken in). No index ever falls between the two
// characters of a "\r\n".
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::controls::detail {

class EditText {
  public:
    // What a selection made with the mouse grows by: characters, words or whole lines.
    enum class Unit { Char, Word, Line };

    explicit EditText(bool multiLine = false);

    // ---- The text ----
    const std::u16string& text() const { return text_; }
    int32_t size() const { return int32_t(text_.size()); }
    bool multiLine() const { return multiLine_; }
    // The most characters the text holds.
    int32_t limit() const { return limit_; }
    void setLimit(int32_t limit) { limit_ = limit; }
    // Replaces the whole text (cut to the limit; null: empty); the selection goes to its start.
    void assign(const char16_t* text);

    // ---- Lines ----
    int32_t lineCount() const { return int32_t(starts_.size()); }
    int32_t lineStart(int32_t line) const { return starts_[size_t(line)]; }
    // The end of a line, before its line break.
    int32_t lineEnd(int32_t line) const;
    // The line an index lies on.
    int32_t lineOf(int32_t index) const;

    // ---- Selection ----
    int32_t anchor() const { return anchor_; }
    int32_t caret() const { return caret_; }
    int32_t selectionStart() const { return std::min(anchor_, caret_); }
    int32_t selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    std::u16string selected() const;
    // Selects from `anchor` to `caret`, both kept inside the text and off the middle of a
    // "\r\n". False when the selection stays as it was.
    bool select(int32_t anchor, int32_t caret);

    // What replaceSelection did.
    struct Replaced {
        bool changed = false; // the text changed
        bool cut = false;     // the limit left out some of the new text
        int32_t fromLine = 0; // the first line whose start may have moved (when changed)
    };
    // What of `with` a replacement of the selection puts in: a single line takes only what
    // comes before the first break in it, and the text stays within its limit (`cut` says
    // whether the limit left some out).
    std::u16string_view fit(std::u16string_view with, bool* cut) const;
    // Puts what fits of `with` in place of the selection; the caret follows the new text.
    Replaced replaceSelection(std::u16string_view with);

    // ---- Characters and words ----
    // The index one character before or after `index`, a "\r\n" counting as one.
    int32_t charBefore(int32_t index) const;
    int32_t charAfter(int32_t index) const;
    // Whether a character belongs to a word (spaces, line breaks and punctuation do not).
    static bool wordChar(char16_t c);
    // The word at an index, within its line: from and to. A separator is a word of its own.
    std::pair<int32_t, int32_t> wordAt(int32_t index) const;
    // Where the caret goes by a word from `index`: the start of the next word, or (backwards)
    // the start of this or the previous one.
    int32_t nextWord(int32_t index, bool backwards) const;
    // The unit at an index: the character position itself, its word, or its whole line with
    // the line's break.
    std::pair<int32_t, int32_t> unitAt(Unit unit, int32_t index) const;

  private:
    // Rebuilds the line index from line `from` on.
    void reindex(int32_t from);
    // `index` moved off the middle of a "\r\n".
    int32_t snap(int32_t index) const;

    std::u16string text_;
    std::vector<int32_t> starts_{0}; // first character of every line
    int32_t anchor_ = 0;
    int32_t caret_ = 0;
    int32_t limit_ = 0x7FFFFFFE;
    bool multiLine_ = false;
};

} // namespace plat::controls::detail
