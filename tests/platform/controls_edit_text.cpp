// The edit control's text model without any window: lines, selection, replacement within
// the limit, characters and words; and the scroll-bar thumb the controls share.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/EditText.h"
#include "platform/controls/Internal.h"

using plat::controls::detail::EditText;

namespace {

EditText make(const char16_t* text, bool multiLine = true) {
    EditText t(multiLine);
    t.assign(text);
    return t;
}

// Every line's start and end (before its break), in order.
std::vector<std::pair<int32_t, int32_t>> linesOf(const EditText& t) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < t.lineCount(); ++i)
        out.push_back({t.lineStart(i), t.lineEnd(i)});
    return out;
}

struct LinesCase {
    const char16_t* text;
    bool multiLine;
    std::vector<std::pair<int32_t, int32_t>> lines;
};

TEST(EditText, SplitsLinesAtEveryKindOfBreak) {
    const LinesCase cases[] = {
        {u"", true, {{0, 0}}},
        {u"abc", true, {{0, 3}}},
        {u"a\r\nb\rc\nd", true, {{0, 1}, {3, 4}, {5, 6}, {7, 8}}},
        {u"ab\n", true, {{0, 2}, {3, 3}}},
        {u"\r\n\r\n", true, {{0, 0}, {2, 2}, {4, 4}}},
        {u"\n\r", true, {{0, 0}, {1, 1}, {2, 2}}}, // "\n\r" is two breaks, not one
        {u"a\r\nb", false, {{0, 4}}},              // a single line has no breaks
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(linesOf(make(cases[i].text, cases[i].multiLine)), cases[i].lines) << "case " << i;
}

TEST(EditText, FindsTheLineOfEveryIndex) {
    EditText t = make(u"ab\r\ncd\n\nef");
    // Index:                     0  1  2  3  4  5  6  7  8  9  10
    const int32_t expected[] = {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3};
    for (int32_t i = 0; i <= t.size(); ++i)
        EXPECT_EQ(t.lineOf(i), expected[i]) << "index " << i;
}

struct SelectCase {
    int32_t anchor, caret;       // asked for
    int32_t gotAnchor, gotCaret; // kept
};

TEST(EditText, SelectionStaysInsideTheTextAndOffTheMiddleOfALineBreak) {
    const SelectCase cases[] = {
        {1, 5, 1, 5},   {5, 1, 5, 1}, // the caret may lie before the anchor
        {3, 3, 2, 2},                 // between "\r" and "\n": before the pair
        {-4, 99, 0, 6}, {0, 3, 0, 2},
    };
    for (const SelectCase& c : cases) {
        EditText t = make(u"ab\r\ncd");
        t.select(c.anchor, c.caret);
        EXPECT_EQ(t.anchor(), c.gotAnchor) << c.anchor << "," << c.caret;
        EXPECT_EQ(t.caret(), c.gotCaret) << c.anchor << "," << c.caret;
        EXPECT_EQ(t.selectionStart(), std::min(c.gotAnchor, c.gotCaret));
        EXPECT_EQ(t.selectionEnd(), std::max(c.gotAnchor, c.gotCaret));
    }
    EditText t = make(u"abc");
    EXPECT_TRUE(t.select(1, 2));
    EXPECT_EQ(t.selected(), u"b");
    EXPECT_FALSE(t.select(1, 2)) << "the same selection again is no change";
}

struct ReplaceCase {
    const char16_t* text;
    bool multiLine;
    int32_t limit;
    int32_t anchor, caret;
    const char16_t* with;
    const char16_t* result;
    int32_t caretAfter;
    bool changed, cut;
    int32_t fromLine;
};

TEST(EditText, ReplacesTheSelectionWithinTheLimit) {
    const ReplaceCase cases[] = {
        // Typing, deleting and replacing.
        {u"ac", true, 100, 1, 1, u"b", u"abc", 2, true, false, 0},
        {u"abc", true, 100, 0, 2, u"", u"c", 0, true, false, 0},
        {u"abc", true, 100, 2, 0, u"xyz", u"xyzc", 3, true, false, 0},
        {u"abc", true, 100, 1, 1, u"", u"abc", 1, false, false, 0},
        // A break typed into a multi-line text; the first changed line is the selection's.
        {u"a\nb\nc", true, 100, 2, 3, u"x\r\ny", u"a\nx\r\ny\nc", 6, true, false, 1},
        // A single line takes what comes before the first break only.
        {u"ab", false, 100, 2, 2, u"cd\r\nef", u"abcd", 4, true, false, 0},
        {u"ab", false, 100, 2, 2, u"\nef", u"ab", 2, false, false, 0},
        // The limit: what does not fit is left out, and said to be.
        {u"abc", true, 5, 3, 3, u"defg", u"abcde", 5, true, true, 0},
        {u"abcde", true, 5, 5, 5, u"f", u"abcde", 5, false, true, 0},
        {u"abcde", true, 5, 1, 4, u"xyzw", u"axyze", 4, true, true, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ReplaceCase& c = cases[i];
        EditText t(c.multiLine);
        t.setLimit(c.limit);
        t.assign(c.text);
        t.select(c.anchor, c.caret);
        EditText::Replaced r = t.replaceSelection(c.with);
        std::string label = "case " + std::to_string(i);
        EXPECT_EQ(t.text(), c.result) << label;
        EXPECT_EQ(t.caret(), c.caretAfter) << label;
        EXPECT_EQ(t.anchor(), t.caret()) << label;
        EXPECT_EQ(r.changed, c.changed) << label;
        EXPECT_EQ(r.cut, c.cut) << label;
        if (r.changed) {
            EXPECT_EQ(r.fromLine, c.fromLine) << label;
        }
    }
}

TEST(EditText, LinesAfterEditsAreTheLinesOfTheResultingText) {
    // Each edit rebuilds the line index from the changed line on: the index must be the
    // one a whole new text would get.
    struct Edit {
        int32_t anchor, caret;
        const char16_t* with;
    };
    const Edit edits[] = {
        {0, 0, u"first\r\n"}, {7, 7, u"second\rthird\n"},
        {3, 10, u""},         {2, 2, u"\r\n\r\n"},
        {5, 6, u"\n"},        {0, 4, u"x"},
        {1, 1, u"tail\r"},    {0, 999, u"one\ntwo"},
    };
    EditText t = make(u"");
    for (const Edit& e : edits) {
        t.select(e.anchor, e.caret);
        t.replaceSelection(e.with);
        EditText fresh = make(t.text().c_str());
        EXPECT_EQ(linesOf(t), linesOf(fresh))
            << "after replacing with " << std::u16string(e.with).size() << " chars at " << e.anchor;
    }
    EXPECT_EQ(t.text(), u"one\ntwo");
}

TEST(EditText, AssignKeepsTheLimitAndStartsAtTheTop) {
    EditText t(true);
    t.setLimit(4);
    t.assign(u"abcdef");
    EXPECT_EQ(t.text(), u"abcd");
    t.select(1, 3);
    t.assign(u"x\ny");
    EXPECT_EQ(t.anchor(), 0);
    EXPECT_EQ(t.caret(), 0);
    EXPECT_EQ(t.lineCount(), 2);
    t.assign(nullptr);
    EXPECT_EQ(t.text(), u"");
    EXPECT_EQ(t.lineCount(), 1);
}

TEST(EditText, StepsOverALineBreakAsOneCharacter) {
    EditText t = make(u"a\r\nb\nc");
    // Index:              0  1  2  3  4  5  6
    const int32_t before[] = {0, 0, 1, 1, 3, 4, 5};
    const int32_t after[] = {1, 3, 3, 4, 5, 6, 6};
    for (int32_t i = 0; i <= t.size(); ++i) {
        EXPECT_EQ(t.charBefore(i), before[i]) << "index " << i;
        EXPECT_EQ(t.charAfter(i), after[i]) << "index " << i;
    }
}

struct WordCase {
    int32_t index;
    int32_t from, to;
};

TEST(EditText, FindsTheWordAtAnIndexWithinItsLine) {
    EditText t = make(u"alpha beta, gamma\r\nx.y");
    const WordCase cases[] = {
        {0, 0, 5},    {3, 0, 5},    {5, 5, 6},    // a space is a word of its own
        {6, 6, 10},   {10, 10, 11},               // so is a comma
        {17, 12, 17},                             // the end of a line: the word before it
        {19, 19, 20}, {20, 20, 21}, {21, 21, 22}, // "x", ".", "y" on the second line
        {18, 12, 17},                             // inside "\r\n": kept to the line
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(t.wordAt(c.index), (std::pair<int32_t, int32_t>{c.from, c.to})) << "index " << c.index;
}

TEST(EditText, MovesByWords) {
    EditText t = make(u"one two  three\r\nfour");
    struct Step {
        int32_t from;
        bool backwards;
        int32_t to;
    };
    const Step steps[] = {
        {0, false, 4}, {4, false, 9}, {9, false, 16}, {16, false, 20}, {20, false, 20}, {20, true, 16},
        {16, true, 9}, {11, true, 9}, {9, true, 4},   {2, true, 0},    {0, true, 0},
    };
    for (const Step& s : steps)
        EXPECT_EQ(t.nextWord(s.from, s.backwards), s.to) << s.from << (s.backwards ? " back" : " on");
}

TEST(EditText, UnitsForTheMouse) {
    EditText t = make(u"ab cd\r\nef");
    using U = EditText::Unit;
    using P = std::pair<int32_t, int32_t>;
    EXPECT_EQ(t.unitAt(U::Char, 4), (P{4, 4}));
    EXPECT_EQ(t.unitAt(U::Word, 4), (P{3, 5}));
    EXPECT_EQ(t.unitAt(U::Line, 1), (P{0, 7})) << "a line takes its break along";
    EXPECT_EQ(t.unitAt(U::Line, 8), (P{7, 9})) << "the last line runs to the end";
}

struct ThumbCase {
    int32_t bar, page, span, pos;
    int32_t at, length;
};

TEST(ScrollThumb, LiesWhereThePageIsAndKeepsAHoldableLength) {
    const ThumbCase cases[] = {
        {100, 10, 100, 0, 0, 12},   // short pages still get a thumb one can hold
        {100, 10, 100, 90, 88, 12}, // at the end of the range: at the end of the bar
        {100, 50, 100, 25, 25, 50}, {100, 50, 100, 50, 50, 50},
        {100, 100, 100, 0, 0, 100}, // everything shows: the whole bar
        {8, 1, 100, 99, 0, 8},      // a bar shorter than the least thumb: the thumb fills it
        {100, 10, 0, 0, 0, 100},    // an empty range
    };
    for (const ThumbCase& c : cases) {
        plat::controls::detail::Thumb t = plat::controls::detail::thumbOf(c.bar, c.page, c.span, c.pos);
        EXPECT_EQ(t.at, c.at) << c.bar << " " << c.page << "/" << c.span << " at " << c.pos;
        EXPECT_EQ(t.length, c.length) << c.bar << " " << c.page << "/" << c.span << " at " << c.pos;
        EXPECT_LE(t.at + t.length, c.bar);
    }
}

} // namespace
