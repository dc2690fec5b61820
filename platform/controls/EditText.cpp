/*
 * Keeps an edit control's text together with a sorted vector of line-start offsets and an
 * anchor/caret selection. In the code shown, only assign and replaceSelection change the text, and
 * each ends by calling reindex so that starts_ matches the text again before lineOf, lineEnd,
 * wordAt or unitAt read it. replaceSelection passes new text through fit, which enforces the
 * single-line rule and limit_. Selection indices pass through snap, and charBefore and charAfter
 * step over "\r\n" as one character.
 */
#include "platform/controls/EditText.h"

namespace plat::controls::detail {

EditText::EditText(bool multiLine) : multiLine_(multiLine) {}

void EditText::assign(const char16_t* text) {
    text_ = text ? text : u"";
    if (size() > limit_) text_.resize(size_t(limit_));
    anchor_ = caret_ = 0;
    // Emptying starts_ makes reindex begin at offset 0 and rebuild every line.
    starts_.clear();
    reindex(0);
}

// ---- Lines --------------------------------------------------------------------------

int32_t EditText::lineEnd(int32_t line) const {
    if (line + 1 >= lineCount()) return size();
    int32_t e = starts_[size_t(line) + 1];
    if (e > 0 && text_[size_t(e) - 1] == u'\n') --e;
    // The guard keeps an empty line, such as the first of "\n\n", at its start instead of stepping
    // before it.
    if (e > starts_[size_t(line)] && text_[size_t(e) - 1] == u'\r') --e;
    return e;
}

int32_t EditText::lineOf(int32_t index) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), index);
    return std::max<int32_t>(0, int32_t(it - starts_.begin()) - 1);
}

void EditText::reindex(int32_t from) {
    from = std::clamp(from, 0, std::max(0, lineCount() - 1));
    // Starts up to line `from` are kept, and the scan restarts at that line's own start.
    int32_t pos = starts_.empty() ? 0 : starts_[size_t(from)];
    starts_.resize(size_t(from));
    starts_.push_back(pos);
    if (!multiLine_) return;
    size_t n = text_.size();
    for (size_t i = size_t(pos); i < n; ++i) {
        char16_t c = text_[i];
        if (c == u'\r') {
            // A "\r\n" pair yields one line start, after the "\n".
            if (i + 1 < n && text_[i + 1] == u'\n') ++i;
            starts_.push_back(int32_t(i + 1));
        } else if (c == u'\n') {
            starts_.push_back(int32_t(i + 1));
        }
    }
}

// ---- Selection ----------------------------------------------------------------------

int32_t EditText::snap(int32_t i) const {
    // For "a\r\nb", index 2 moves back to 1.
    return (i > 0 && i < size() && text_[size_t(i) - 1] == u'\r' && text_[size_t(i)] == u'\n') ? i - 1 : i;
}

std::u16string EditText::selected() const {
    return text_.substr(size_t(selectionStart()), size_t(selectionEnd() - selectionStart()));
}

bool EditText::select(int32_t anchor, int32_t caret) {
    anchor = snap(std::clamp(anchor, 0, size()));
    caret = snap(std::clamp(caret, 0, size()));
    if (anchor == anchor_ && caret == caret_) return false;
    anchor_ = anchor;
    caret_ = caret;
    return true;
}

std::u16string_view EditText::fit(std::u16string_view with, bool* cut) const {
    // A single line keeps only what comes before the first line break.
    if (!multiLine_) with = with.substr(0, with.find_first_of(u"\r\n"));
    // With limit 10, size 8 and a 3-character selection, room is 5, so 7 new characters are cut to
    // 5; a text already over its limit gives negative room and inserts nothing.
    int64_t room = int64_t(limit_) - (int64_t(text_.size()) - (selectionEnd() - selectionStart()));
    *cut = int64_t(with.size()) > room;
    if (*cut) with = with.substr(0, size_t(std::max<int64_t>(0, room)));
    return with;
}

EditText::Replaced EditText::replaceSelection(std::u16string_view with) {
    Replaced done;
    std::u16string_view ins = fit(with, &done.cut);
    int32_t a = selectionStart(), b = selectionEnd();
    // Here changed stays false, though cut may be set.
    if (a == b && ins.empty()) return done;
    done.changed = true;
    // Taken before the replace, while `a` still indexes the old text.
    done.fromLine = lineOf(a);
    text_.replace(size_t(a), size_t(b - a), ins);
    reindex(done.fromLine);
    anchor_ = caret_ = a + int32_t(ins.size());
    return done;
}

// ---- Characters and words -------------------------------------------------------------

int32_t EditText::charBefore(int32_t i) const {
    if (i <= 0) return 0;
    if (i >= 2 && text_[size_t(i) - 1] == u'\n' && text_[size_t(i) - 2] == u'\r') return i - 2;
    return i - 1;
}

int32_t EditText::charAfter(int32_t i) const {
    if (i >= size()) return size();
    if (text_[size_t(i)] == u'\r' && i + 1 < size() && text_[size_t(i) + 1] == u'\n') return i + 2;
    return i + 1;
}

bool EditText::wordChar(char16_t c) {
    return !(c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u':' || c == u',' || c == u';' ||
             c == u'(' || c == u')' || c == u'/' || c == u'\\' || c == u'"' || c == u'.');
}

std::pair<int32_t, int32_t> EditText::wordAt(int32_t i) const {
    int32_t line = lineOf(i);
    int32_t s = starts_[size_t(line)], e = lineEnd(line);
    // Clamped into the line, so an index on its break looks at the word ending there.
    int32_t from = std::clamp(i, s, e), to = from;
    // A run of separators of one kind is a word of its own.
    if (from < e && !wordChar(text_[size_t(from)])) return {from, from + 1};
    while (from > s && wordChar(text_[size_t(from) - 1]))
        --from;
    while (to < e && wordChar(text_[size_t(to)]))
        ++to;
    return {from, to};
}

int32_t EditText::nextWord(int32_t i, bool backwards) const {
    int32_t n = size();
    // Line breaks count as separators, so word moves cross lines.
    auto space = [&](int32_t k) { return !wordChar(text_[size_t(k)]); };
    if (backwards) {
        while (i > 0 && space(i - 1))
            --i;
        while (i > 0 && !space(i - 1))
            --i;
    } else {
        // For "ab  cd", 0 goes to 4.
        while (i < n && !space(i))
            ++i;
        while (i < n && space(i))
            ++i;
    }
    return i;
}

std::pair<int32_t, int32_t> EditText::unitAt(Unit unit, int32_t i) const {
    if (unit == Unit::Word) return wordAt(i);
    if (unit == Unit::Line) {
        int32_t line = lineOf(i);
        // Ends at the next line's start so the break is included; the last line ends at size().
        return {starts_[size_t(line)], line + 1 < lineCount() ? starts_[size_t(line) + 1] : size()};
    }
    // Unit::Char gives an empty range at i.
    return {i, i};
}

} // namespace plat::controls::detail
