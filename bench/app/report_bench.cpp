// Saving a report: the HTML page of 300 files, from their records to the file on disk, as Save
// Report does it (every part of every file composed, then the page joined and written through a
// temporary file). The goal is 200 ms at most.
#include "app/text/LocalizerTexts.h"
#include "app/text/report/Report.h"
#include "lang/Localizer.h"
#include "tests/app/TestSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace report = s::app::text::report;

// Only the loop is timed, and each pass composes the parts of all `files` records, joins them into
// one page and saves it. The localizer, the records and the folder are made beforehand, so they
// cost nothing in the result.
void BM_SaveHtmlReport(benchmark::State& state) {
    const size_t files = static_cast<size_t>(state.range(0));
    s::lang::Localizer* localizer = s::lang::Localizer::loadFromResource();
    if (localizer) localizer->selectLanguage(u"English");
    s::app::text::LocalizerTexts texts(localizer);
    // The lambda captures `texts` by reference, so every composeParts and composeReport call
    // reaches the same LocalizerTexts, and it must not be used after this function returns.
    const report::TextsFn textsFn = [&texts]() -> s::app::text::ITextSource& { return texts; };
    std::vector<kn_test::Kinoptic*> records;
    // The records are made once, outside timing, and released after the loop.
    for (size_t i = 0; i < files; ++i) records.push_back(kn_test::holidayRecord());
    std::string folder = (std::filesystem::temp_directory_path() / "kn-report-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place inside the string's own buffer, so afterwards
    // `folder` names the folder that was really created.
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string target = folder + "/report.html";
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<report::FileParts> parts;
        parts.reserve(files);
        for (size_t i = 0; i < files; ++i) {
            report::FileInput input;
            input.path = "/videos/holiday-" + std::to_string(i) + ".mp4";
            // The facts are set by hand to an existing regular file whose size is the record's own
            // fileSize.
            input.facts.valid = input.facts.exists = input.facts.isRegular = true;
            input.facts.size = records[i]->fileSize;
            input.record = records[i];
            parts.push_back(report::composeParts(input, report::Format::Html, true, s::app::text::ViewSettings{},
                                                 textsFn, true));
        }
        const std::string page = report::composeReport(report::Format::Html, parts, textsFn);
        std::string error;
        // If saving fails, the error text becomes the skip message and the loop stops at once.
        if (!report::saveReport(target, page, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Only the last page's size survives, and it is reported as the "bytes" counter.
        bytes = page.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    for (kn_test::Kinoptic* r : records) r->release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (localizer) localizer->release();
}
BENCHMARK(BM_SaveHtmlReport)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
