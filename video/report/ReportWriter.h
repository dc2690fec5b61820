#pragma once
// Descriptor of one output format of the probe report: a constant record with the writer's
// private state size, its options and its printing operations.
extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>

namespace s::video::report {

struct ReportContext;

struct ReportWriter {
    // The writer may show optional fields.
    static constexpr int32_t kFlagShowOptionalFields = 1;

    const char* name;
    // Bytes of private state, allocated zeroed per context. When privateOptions is set, the
    // state begins with a `const AVClass*` that openWriter points at it.
    int32_t privateSize;
    const AVClass* privateOptions;
    int (*init)(ReportContext* context);
    void (*uninit)(ReportContext* context);
    void (*printSectionHeader)(ReportContext* context);
    void (*printSectionFooter)(ReportContext* context);
    void (*printInteger)(ReportContext* context, const char* key, long long value);
    void (*printString)(ReportContext* context, const char* key, const char* value);
    int32_t flags;
};

} // namespace s::video::report
