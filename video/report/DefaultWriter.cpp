/*
 * Implements the "default" report format as callbacks for the report context. Section headers and
 * footers print upper-cased bracket markers, and entries print as prefixed key=value lines. Each
 * context's state is a DefaultPrivate block. FFmpeg's option code fills its two boolean options
 * from the writer arguments. Its nestedSection flags tell the footer which levels printed no
 * header, and the header builds each level's key prefix from its parent's so that later entries at
 * that level carry it.
 */
#include "video/report/DefaultWriter.h"

#include "video/Ffmpeg.h"
#include "video/report/ReportContext.h"

#include <cstddef>
#include <cstdio>

namespace s::video::report {

namespace {

// Allocated zeroed by openWriter; avClass must stay first, since openWriter stores the options
// class through the start of this block.
struct DefaultPrivate {
    const AVClass* avClass;
    int nokey;
    int noprintWrappers;
    // Set to 1 for a level whose section sits inside a plain section; such a level prints neither
    // header nor footer.
    int nestedSection[ReportContext::kMaxLevels];
};

// The offsets point into DefaultPrivate so FFmpeg's option code writes parsed values there; both
// options are booleans from 0 to 1 with default 0, set for example by
// "nokey=1:noprint_wrappers=1". The all-null row ends the table.
const AVOption kOptions[] = {
    {"nokey",
     "do not print keys",
     offsetof(DefaultPrivate, nokey),
     AV_OPT_TYPE_BOOL,
     {.i64 = 0},
     0,
     1,
     0,
     nullptr},
    {"noprint_wrappers",
     "do not print section markers",
     offsetof(DefaultPrivate, noprintWrappers),
     AV_OPT_TYPE_BOOL,
     {.i64 = 0},
     0,
     1,
     0,
     nullptr},
    {nullptr, nullptr, 0, AV_OPT_TYPE_FLAGS, {.i64 = 0}, 0, 0, 0, nullptr},
};

const char* itemName(void*) {
    return "default";
}

const AVClass kClass = {
    .class_name = "default",
    .item_name = &itemName,
    .option = kOptions,
    .version = LIBAVUTIL_VERSION_INT,
    .log_level_offset_offset = 0,
    .parent_log_context_offset = 0,
    .category = AV_CLASS_CATEGORY_NA,
    .get_category = nullptr,
    .query_ranges = nullptr,
    .child_next = nullptr,
    .child_class_iterate = nullptr,
};

// Names longer than 31 characters are cut when upper-cased into a buffer of this size.
constexpr std::size_t kNameBuffer = 32;


void defaultSectionHeader(ReportContext* ctx) {
    auto* def = static_cast<DefaultPrivate*>(ctx->priv);
    const int32_t level = ctx->level;
    const Section* section = ctx->sectionStack[level];
    const Section* parent = level > 0 ? ctx->sectionStack[level - 1] : nullptr;
    char buf[kNameBuffer];

    // Example: a "tags" section (element name "tag") under a plain "stream" gets the stream's
    // prefix plus "TAG:", so its keys print as "TAG:language"; under an array or wrapper the
    // prefix stays empty.
    ffmpeg::av_bprint_clear(&ctx->prefix[level]);
    if (parent && !(parent->flags & (Section::kWrapper | Section::kArray))) {
        def->nestedSection[level] = 1;
        ffmpeg::av_bprintf(&ctx->prefix[level], "%s%s:", ctx->prefix[level - 1].str,
                           DefaultWriter::upcaseName(
                               buf, sizeof buf, section->elementName ? section->elementName : section->name));
    }
    // Nested levels stop here without markers, but their prefix was already built above.
    if (def->noprintWrappers || def->nestedSection[level]) return;
    if (!(section->flags & (Section::kWrapper | Section::kArray)))
        appendReport(ctx, "[%s]\n", DefaultWriter::upcaseName(buf, sizeof buf, section->name));
}

void defaultSectionFooter(ReportContext* ctx) {
    auto* def = static_cast<DefaultPrivate*>(ctx->priv);
    const Section* section = ctx->sectionStack[ctx->level];
    char buf[kNameBuffer];
    if (def->noprintWrappers || def->nestedSection[ctx->level]) return;
    if (!(section->flags & (Section::kWrapper | Section::kArray)))
        appendReport(ctx, "[/%s]\n", DefaultWriter::upcaseName(buf, sizeof buf, section->name));
}

void defaultString(ReportContext* ctx, const char* key, const char* value) {
    auto* def = static_cast<DefaultPrivate*>(ctx->priv);
    // With nokey only the value prints, without the prefix either.
    if (!def->nokey) appendReport(ctx, "%s%s=", ctx->prefix[ctx->level].str, key);
    appendReport(ctx, "%s\n", value);
}

void defaultInteger(ReportContext* ctx, const char* key, long long value) {
    auto* def = static_cast<DefaultPrivate*>(ctx->priv);
    if (!def->nokey) appendReport(ctx, "%s%s=", ctx->prefix[ctx->level].str, key);
    appendReport(ctx, "%lld\n", value);
}

} // namespace

const ReportWriter DefaultWriter::descriptor = {
    "default",
    static_cast<int32_t>(sizeof(DefaultPrivate)),
    &kClass,
    nullptr,
    nullptr,
    &defaultSectionHeader,
    &defaultSectionFooter,
    &defaultInteger,
    &defaultString,
    ReportWriter::kFlagShowOptionalFields,
};

// With dstSize 0 nothing is written, not even a terminator. Example: "stream" into 32 bytes gives
// "STREAM".
char* DefaultWriter::upcaseName(char* dst, std::size_t dstSize, const char* name) {
    if (dstSize == 0) return dst;
    std::size_t i = 0;
    for (; name[i] && i < dstSize - 1; ++i)
        dst[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    dst[i] = '\0';
    return dst;
}

} // namespace s::video::report
