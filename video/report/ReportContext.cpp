/*
 * Runs one report. A context is opened with a writer descriptor and the section table, and
 * sections are then opened and closed as a stack. Entries are filtered by the innermost section's
 * selection and passed to the writer's callbacks. All text collects in a pending buffer that
 * reaches the output stream only on flushReport or closeWriter. Calls must nest: each
 * printSectionHeader that returns true needs one printSectionFooter, and entries go to whatever
 * section is innermost at that moment.
 */
#include "video/report/ReportContext.h"

#include "video/Ffmpeg.h"
#include "video/report/ReportOutput.h"

#include <cerrno>
#include <cstdarg>
#include <string>

namespace s::video::report {

namespace {

// An entry is written when the section shows every entry or its key is in entriesToShow; a null
// dictionary selects nothing.
bool selects(const Section* section, const char* key) {
    if (section->showAllEntries) return true;
    return ffmpeg::av_dict_get(section->entriesToShow, key, nullptr, 0) != nullptr;
}

} // namespace

int openWriter(ReportContext** context, const ReportWriter* writer, const char* arguments, Section* sections,
               int32_t sectionCount) {
    *context = nullptr;
    // Writers registered by name only lack these callbacks and are refused with ENOSYS.
    if (!writer || !writer->printSectionHeader || !writer->printSectionFooter || !writer->printInteger ||
        !writer->printString)
        return AVERROR(ENOSYS);
    // The zeroed allocation leaves priv and the other pointers null, which closeWriter relies on
    // when it cleans up a half-built context.
    auto* ctx = static_cast<ReportContext*>(ffmpeg::av_mallocz(sizeof(ReportContext)));
    if (!ctx) return AVERROR(ENOMEM);
    // The prefixes are set up first, so closeWriter can release them whatever fails below.
    for (AVBPrint& prefix : ctx->prefix)
        ffmpeg::av_bprint_init(&prefix, 1, AV_BPRINT_SIZE_UNLIMITED);
    ffmpeg::av_bprint_init(&ctx->pending, 1, AV_BPRINT_SIZE_UNLIMITED);
    ctx->output = reportOutput();
    ctx->writer = writer;
    ctx->sections = sections;
    ctx->sectionCount = sectionCount;
    // -1 means no section is open; the first header moves it to 0.
    ctx->level = -1;
    if (writer->privateSize > 0) {
        ctx->priv = ffmpeg::av_mallocz(static_cast<std::size_t>(writer->privateSize));
        if (!ctx->priv) {
            closeWriter(&ctx);
            return AVERROR(ENOMEM);
        }
    }
    // The class pointer has to be stored before the defaults are set, because FFmpeg's option code
    // finds the option table through it.
    if (writer->privateOptions && ctx->priv) {
        *static_cast<const AVClass**>(ctx->priv) = writer->privateOptions;
        ffmpeg::av_opt_set_defaults(ctx->priv);
        if (arguments) {
            // Example: "nokey=1:noprint_wrappers=1" sets both options of the default writer.
            int ret = ffmpeg::av_set_options_string(ctx->priv, arguments, "=", ":");
            if (ret < 0) {
                ffmpeg::av_log(nullptr, AV_LOG_ERROR, "Failed to parse option string '%s' for writer %s\n",
                               arguments, writer->name);
                closeWriter(&ctx);
                return ret;
            }
        }
    }
    if (writer->init) {
        int ret = writer->init(ctx);
        if (ret < 0) {
            closeWriter(&ctx);
            return ret;
        }
    }
    *context = ctx;
    return 0;
}

void closeWriter(ReportContext** context) {
    ReportContext* ctx = context ? *context : nullptr;
    if (!ctx) return;
    // uninit runs before the flush so anything it appends still reaches the stream.
    if (ctx->writer->uninit) ctx->writer->uninit(ctx);
    flushReport(ctx);
    for (AVBPrint& prefix : ctx->prefix)
        ffmpeg::av_bprint_finalize(&prefix, nullptr);
    ffmpeg::av_bprint_finalize(&ctx->pending, nullptr);
    if (ctx->priv) {
        if (ctx->writer->privateOptions) ffmpeg::av_opt_free(ctx->priv);
        ffmpeg::av_freep(&ctx->priv);
    }
    // Frees the context and nulls the caller's pointer.
    ffmpeg::av_freep(context);
}

void flushReport(ReportContext* context) {
    if (!context->output) return;
    if (context->pending.len > 0) {
        std::fwrite(context->pending.str, 1, context->pending.len, context->output);
        ffmpeg::av_bprint_clear(&context->pending);
    }
    std::fflush(context->output);
}

void appendReport(ReportContext* context, const char* format, ...) {
    if (!context->output) return;
    std::va_list args;
    va_start(args, format);
    char line[512];
    // vsnprintf returns the length the whole text needs even when it cuts it, so a 700-character
    // line gives 700 here and takes the second path; a negative length, a formatting error, drops
    // the text.
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof line) {
        ffmpeg::av_bprintf(&context->pending, "%s", line);
        return;
    }
    // Longer than the line buffer (a long tag value): once more, at its full size.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The first pass consumed the argument list, so it is started again before formatting.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    ffmpeg::av_bprintf(&context->pending, "%s", text.c_str());
}

bool printSectionHeader(ReportContext* context, int32_t sectionId) {
    if (sectionId < 0 || sectionId >= context->sectionCount) return false;
    // At most ten sections can be open at once, on levels 0 to 9.
    if (context->level + 1 >= ReportContext::kMaxLevels) return false;
    context->level++;
    context->itemCount[context->level] = 0;
    context->sectionStack[context->level] = &context->sections[sectionId];
    // The stack is updated first so the writer's callback sees the new section at context->level.
    context->writer->printSectionHeader(context);
    return true;
}

void printSectionFooter(ReportContext* context) {
    if (context->level < 0) return;
    // A closed section counts as one item of its parent; the level drops only after the writer's
    // footer, which still sees the closing section.
    if (context->level > 0) context->itemCount[context->level - 1]++;
    context->writer->printSectionFooter(context);
    context->level--;
}

void printInteger(ReportContext* context, const char* key, long long value) {
    if (context->level < 0) return;
    if (!selects(context->sectionStack[context->level], key)) return;
    context->writer->printInteger(context, key, value);
    // Only written entries are counted; unselected keys leave the count alone.
    context->itemCount[context->level]++;
}

void printString(ReportContext* context, const char* key, const char* value) {
    if (context->level < 0) return;
    if (!selects(context->sectionStack[context->level], key)) return;
    context->writer->printString(context, key, value);
    context->itemCount[context->level]++;
}

void printTags(ReportContext* context, const AVDictionary* dictionary, int32_t sectionId) {
    if (!dictionary) return;
    // When the header is refused, no entries are written and no footer is needed.
    if (!printSectionHeader(context, sectionId)) return;
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this walks the whole
    // dictionary in its own order.
    while ((entry = ffmpeg::av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
        printString(context, entry->key, entry->value);
    printSectionFooter(context);
}

} // namespace s::video::report
