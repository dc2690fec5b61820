// Pooled text buffer against std::u16string: building text, replacing and splitting.
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;

namespace {

// kPieces is both the number of appends per pass and the number of words in the sample text.
constexpr int kPieces = 1000;

// A text of `n` comma-separated words of varied length, with "ab" inside some.
std::u16string sampleText(int n) {
    std::u16string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += u',';
        // The words cycle through cabbage, id and tablet, and "ab" occurs in cabbage and tablet.
        // For 1,000 words that gives 334 + 333 = 667 hits, separated by 999 commas.
        text += (i % 3 == 0) ? u"cabbage" : (i % 3 == 1 ? u"id" : u"tablet");
    }
    return text;
}

void BM_Append_Ours(benchmark::State& state) {
    for (auto _ : state) {
        // Each pass takes a fresh buffer from the pool and gives it back, so the buffer's growth
        // is measured every time.
        StrBuffer* t = s::thread::take<StrBuffer>();
        for (int i = 0; i < kPieces; ++i)
            t->append(u"piece ")->appendChar(u'#')->append(i);
        benchmark::DoNotOptimize(t->data());
        t->release();
    }
}
BENCHMARK(BM_Append_Ours);

void BM_Append_Std(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string t;
        for (int i = 0; i < kPieces; ++i) {
            t += u"piece ";
            t += u'#';
            // The standard library has no UTF-16 number formatting: narrow, then widen.
            char digits[16];
            // Sixteen chars hold any int up to 999 with room to spare. append(digits, end) then
            // widens each ASCII digit to one char16_t.
            char* end = std::to_chars(digits, digits + sizeof digits, i).ptr;
            t.append(digits, end);
        }
        benchmark::DoNotOptimize(t.data());
    }
}
BENCHMARK(BM_Append_Std);

std::u16string stdReplace(const std::u16string& text, std::u16string_view what, std::u16string_view with) {
    std::u16string out;
    out.reserve(text.size());
    size_t from = 0;
    // Scanning resumes just after each match, so inserted text is never searched again: "cabbage"
    // becomes "cxyzbage", then "cqbage".
    for (size_t hit; (hit = text.find(what, from)) != std::u16string::npos; from = hit + what.size()) {
        out.append(text, from, hit - from);
        out.append(with);
    }
    out.append(text, from);
    return out;
}

void BM_Replace_Ours(benchmark::State& state) {
    const std::u16string text = sampleText(kPieces);
    for (auto _ : state) {
        StrBuffer* t = s::str::strbuffer::newStr(text.c_str());
        // The first replace adds one char for each of the 667 hits, and the second removes two
        // chars per hit.
        t->replace(u"ab", u"xyz"); // growing
        t->replace(u"xyz", u"q");  // shrinking, in place
        benchmark::DoNotOptimize(t->data());
        t->release();
    }
}
BENCHMARK(BM_Replace_Ours);

void BM_Replace_Std(benchmark::State& state) {
    const std::u16string text = sampleText(kPieces);
    for (auto _ : state) {
        // The text is copied on every pass so that both sides start from the same input.
        std::u16string t = text;
        t = stdReplace(t, u"ab", u"xyz");
        t = stdReplace(t, u"xyz", u"q");
        benchmark::DoNotOptimize(t.data());
    }
}
BENCHMARK(BM_Replace_Std);

void BM_Split_Ours(benchmark::State& state) {
    // The text is built once outside the loop, so only the split is timed.
    StrBuffer* text = s::str::strbuffer::newStr(sampleText(kPieces).c_str());
    for (auto _ : state) {
        StrArray* pieces = text->split(u',');
        benchmark::DoNotOptimize(pieces->count());
        pieces->release();
    }
    text->release();
}
BENCHMARK(BM_Split_Ours);

void BM_Split_Std(benchmark::State& state) {
    const std::u16string text = sampleText(kPieces);
    for (auto _ : state) {
        std::vector<std::u16string> pieces;
        size_t start = 0;
        for (size_t hit; (hit = text.find(u',', start)) != std::u16string::npos; start = hit + 1)
            if (hit != start) pieces.emplace_back(text, start, hit - start);
        // The word after the last comma has no comma to end it and is added here.
        if (start < text.size()) pieces.emplace_back(text, start);
        benchmark::DoNotOptimize(pieces.data());
    }
}
BENCHMARK(BM_Split_Std);

} // namespace
