#include "video/report/ReportOutput.h"

#include <atomic>

namespace s::video::report {

namespace {
std::atomic<std::FILE*>& output() {
    static std::atomic<std::FILE*> stream{stdout};
    return stream;
}
} // namespace

std::FILE* reportOutput() {
    return output().load(std::memory_order_acquire);
}

void setReportOutput(std::FILE* stream) {
    output().store(stream, std::memory_order_release);
}

void flushReportOutput() {
    if (std::FILE* stream = reportOutput()) std::fflush(stream);
}

} // namespace s::video::report
