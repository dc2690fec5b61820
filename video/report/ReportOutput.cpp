#include "video/report/ReportOutput.h"

#include <atomic>
#include <stdio.h>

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

std::FILE* discardingOutput() {
    // A stream of the C library's own, so the writers' formatting runs as it does for a
    // file; no file or device is opened for it.
    static std::FILE* const stream = [] {
        cookie_io_functions_t io{};
        io.write = [](void*, const char*, size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
        return fopencookie(nullptr, "w", io);
    }();
    return stream;
}

} // namespace s::video::report
