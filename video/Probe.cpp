#include "video/Probe.h"

#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/fs/Fs.h"
#include "platform/text/Text.h"
#include "system/file/win/PathWin.h"
#include "video/Ffmpeg.h"
#include "video/StreamInfo.h"
#include "video/report/ReportContext.h"
#include "video/report/ReportWriters.h"
#include "video/report/Section.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace s::video {

using s::str::strarray::StrArray;
using s::str::strbuffer::StrBuffer;
namespace rep = s::video::report;

namespace {

// The state of one probe, on the stack of its call: probes on different threads share
// nothing but FFmpeg's global log callback (below) and the record pools, which are
// thread-safe. It holds only what changes per file: every stream, its private options and the
// format section are always written, since nothing selects among them, so no selection or
// show flags are kept.
struct ProbeState {
    Kinoptic* currentRecord = nullptr;
    rep::ReportContext* writer = nullptr;
    AVFormatContext* format = nullptr;
    // The caller's stop request for this probe; null when it cannot be stopped.
    const std::atomic<bool>* cancel = nullptr;
    // One codec context per stream (null when none could be made); index = stream index.
    std::vector<AVCodecContext*> codecs;
    // This probe's copy of the report's section table: a report may select entries in it.
    rep::Section sections[rep::kSectionCount];

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// FFmpeg asks this before every read from the file and between the packets it analyses; a
// non-zero answer makes the pending call end with AVERROR_EXIT.
int interruptRequested(void* opaque) {
    const auto* flag = static_cast<const std::atomic<bool>*>(opaque);
    return flag && flag->load(std::memory_order_relaxed) ? 1 : 0;
}

// FFmpeg has one log callback for the process. Every FFmpeg call of a probe runs on the
// probe's own thread (the stream analysis decodes with one thread), so the messages of the
// probe that asked for them are found through the thread: while such a probe runs, its
// thread's messages go to it and nowhere else; every other message goes to FFmpeg's own
// output as before.
thread_local ProbeMessages* tMessages = nullptr;

void routeLog(void* context, int level, const char* format, va_list args) {
    if (ProbeMessages* messages = tMessages) {
        if (level > AV_LOG_ERROR) return;
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty()) messages->lastError = text;
        return;
    }
    auto fallback = reinterpret_cast<decltype(&::av_log_default_callback)>(ffmpeg::av_log_default_callback);
    if (fallback) fallback(context, level, format, args);
}

// The callback and the default it falls back on are bound by address only; their types are
// FFmpeg's declarations. Installed on the first probe that asks for its messages, and again
// after the libraries were closed and opened anew (which forgets it).
void installLogRoute() {
    static std::mutex mutex;
    static bool installed = false;
    static uint64_t installedAfter = 0;
    std::lock_guard lock(mutex);
    const uint64_t closings = ffmpegClosings();
    if (installed && installedAfter == closings) return;
    if (!ffmpeg::av_log_set_callback || !ffmpeg::av_log_default_callback) return;
    auto setCallback = reinterpret_cast<decltype(&::av_log_set_callback)>(ffmpeg::av_log_set_callback);
    setCallback(&routeLog);
    installed = true;
    installedAfter = closings;
}

// Points the calling thread's FFmpeg messages at one probe for as long as it lives.
class MessagesOfThisThread {
  public:
    explicit MessagesOfThisThread(ProbeMessages* messages) : previous_(tMessages) {
        if (messages) {
            installLogRoute();
            messages->lastError.clear();
        }
        tMessages = messages;
    }
    ~MessagesOfThisThread() { tMessages = previous_; }
    MessagesOfThisThread(const MessagesOfThisThread&) = delete;
    MessagesOfThisThread& operator=(const MessagesOfThisThread&) = delete;

  private:
    ProbeMessages* previous_;
};

// FFmpeg's texts are narrow text in the platform's ANSI code page (UTF-8 here).
void setNarrow(StrBuffer* buffer, const char* text) {
    buffer->fromUtf8(text ? text : "", false, -1);
}

void addNarrow(StrArray* list, const char* text) {
    StrBuffer* buffer = s::thread::take<StrBuffer>();
    if (!buffer) return;
    setNarrow(buffer, text);
    list->add(buffer);
}

std::string narrowOf(const char16_t* path) {
    // The name's bytes for the file system, also for a name that is not UTF-8.
    return plat::text::fileNameToUtf8(path, std::char_traits<char16_t>::length(path));
}

void logError(const std::string& narrowPath, int error) {
    char text[128];
    const char* message = text;
    if (ffmpeg::av_strerror(error, text, sizeof text) < 0) {
        message = std::strerror(AVUNERROR(error));
        if (!message) message = "";
    }
    ffmpeg::av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", narrowPath.c_str(), message);
}

int32_t sampleFormatCode(int format) {
    switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
        return StreamInfo::kSampleInt8;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        return StreamInfo::kSampleInt16;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
        return StreamInfo::kSampleInt32;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
        return StreamInfo::kSampleFloat32;
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP:
        return StreamInfo::kSampleFloat64;
    default:
        return StreamInfo::kSampleNone;
    }
}

// A name FFmpeg gives for a colour property; "unspecified" and "unknown" say nothing and
// leave the text empty.
void setKnownName(StrBuffer* buffer, const char* name) {
    if (!name || !std::strcmp(name, "unspecified") || !std::strcmp(name, "unknown")) return;
    setNarrow(buffer, name);
}

const char* fieldOrderName(AVFieldOrder order) {
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return "progressive";
    case AV_FIELD_TT:
        return "tt";
    case AV_FIELD_BB:
        return "bb";
    case AV_FIELD_TB:
        return "tb";
    case AV_FIELD_BT:
        return "bt";
    default:
        return nullptr;
    }
}

// J:a:b of a pixel format with three or more components of colour difference; null for RGB,
// grey and formats FFmpeg does not describe.
const char* chromaSubsamplingOf(const AVPixFmtDescriptor* desc) {
    if (!desc || desc->nb_components < 3 || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)))
        return nullptr;
    const int w = desc->log2_chroma_w;
    const int h = desc->log2_chroma_h;
    if (w == 0 && h == 0) return "4:4:4";
    if (w == 1 && h == 0) return "4:2:2";
    if (w == 1 && h == 1) return "4:2:0";
    if (w == 0 && h == 1) return "4:4:0";
    if (w == 2 && h == 0) return "4:1:1";
    if (w == 2 && h == 2) return "4:1:0";
    return nullptr;
}

// The stream's colour description, field order and sample depth: what the stream parameters
// hold after the stream information was read.
void fillPictureFacts(StreamInfo* info, const AVCodecContext* codec, const AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    const AVPixFmtDescriptor* desc =
        par->format == AV_PIX_FMT_NONE ? nullptr
                                       : ffmpeg::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format));
    info->bitDepth = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : desc ? desc->comp[0].depth : 0;
    if (const char* sub = chromaSubsamplingOf(desc)) setNarrow(info->chromaSubsampling, sub);
    if (par->color_range != AVCOL_RANGE_UNSPECIFIED)
        setKnownName(info->colorRange, ffmpeg::av_color_range_name(par->color_range));
    if (par->color_space != AVCOL_SPC_UNSPECIFIED)
        setKnownName(info->colorSpace, ffmpeg::av_color_space_name(par->color_space));
    if (par->color_primaries != AVCOL_PRI_UNSPECIFIED)
        setKnownName(info->colorPrimaries, ffmpeg::av_color_primaries_name(par->color_primaries));
    if (par->color_trc != AVCOL_TRC_UNSPECIFIED)
        setKnownName(info->colorTransfer, ffmpeg::av_color_transfer_name(par->color_trc));
    if (par->chroma_location != AVCHROMA_LOC_UNSPECIFIED)
        setKnownName(info->chromaLocation, ffmpeg::av_chroma_location_name(par->chroma_location));
    if (const char* order = fieldOrderName(par->field_order)) setNarrow(info->fieldOrder, order);
    info->refs = codec->refs;
    info->hasCaptionsInfo = true;
    info->closedCaptions = (codec->properties & FF_CODEC_PROPERTY_CLOSED_CAPTIONS) != 0;
}

// Side data the container gives for the whole stream.
void fillSideData(StreamInfo* info, const AVStream* stream) {
    for (int i = 0; i < stream->nb_side_data; ++i) {
        const AVPacketSideData& sd = stream->side_data[i];
        switch (sd.type) {
        case AV_PKT_DATA_DISPLAYMATRIX:
            if (sd.size >= 9 * sizeof(int32_t)) {
                const double degrees =
                    ffmpeg::av_display_rotation_get(reinterpret_cast<const int32_t*>(sd.data));
                if (!std::isnan(degrees)) {
                    info->hasRotation = true;
                    // Whole degrees, the fraction cut off.
                    info->rotation = static_cast<int32_t>(degrees);
                }
            }
            break;
        case AV_PKT_DATA_STEREO3D:
            if (sd.size >= sizeof(AVStereo3D)) {
                const auto* stereo = reinterpret_cast<const AVStereo3D*>(sd.data);
                setNarrow(info->stereo3d, ffmpeg::av_stereo3d_type_name(stereo->type));
                info->stereo3dInverted = (stereo->flags & AV_STEREO3D_FLAG_INVERT) != 0;
            }
            break;
        case AV_PKT_DATA_SPHERICAL:
            if (sd.size >= sizeof(AVSphericalMapping)) {
                const auto* sph = reinterpret_cast<const AVSphericalMapping*>(sd.data);
                const char* name = sph->projection == AV_SPHERICAL_EQUIRECTANGULAR ? "equirectangular"
                                   : sph->projection == AV_SPHERICAL_CUBEMAP       ? "cubemap"
                                   : sph->projection == AV_SPHERICAL_EQUIRECTANGULAR_TILE
                                       ? "tiled equirectangular"
                                       : "unknown";
                setNarrow(info->spherical, name);
                // The angles are 16.16 fixed point.
                info->sphericalYaw = static_cast<int32_t>(static_cast<double>(sph->yaw) / (1 << 16));
                info->sphericalPitch = static_cast<int32_t>(static_cast<double>(sph->pitch) / (1 << 16));
                info->sphericalRoll = static_cast<int32_t>(static_cast<double>(sph->roll) / (1 << 16));
            }
            break;
        case AV_PKT_DATA_MASTERING_DISPLAY_METADATA:
            if (sd.size >= sizeof(AVMasteringDisplayMetadata)) {
                const auto* m = reinterpret_cast<const AVMasteringDisplayMetadata*>(sd.data);
                if (m->has_primaries) {
                    info->hasMasteringPrimaries = true;
                    const AVRational order[8] = {m->display_primaries[0][0], m->display_primaries[0][1],
                                                 m->display_primaries[1][0], m->display_primaries[1][1],
                                                 m->display_primaries[2][0], m->display_primaries[2][1],
                                                 m->white_point[0],          m->white_point[1]};
                    for (int k = 0; k < 8; ++k)
                        info->masteringPrimaries[k] = {order[k].num, order[k].den};
                }
                if (m->has_luminance) {
                    info->hasMasteringLuminance = true;
                    info->minLuminance = {m->min_luminance.num, m->min_luminance.den};
                    info->maxLuminance = {m->max_luminance.num, m->max_luminance.den};
                }
            }
            break;
        case AV_PKT_DATA_CONTENT_LIGHT_LEVEL:
            if (sd.size >= sizeof(AVContentLightMetadata)) {
                const auto* light = reinterpret_cast<const AVContentLightMetadata*>(sd.data);
                info->hasContentLight = true;
                info->maxCll = static_cast<int32_t>(light->MaxCLL);
                info->maxFall = static_cast<int32_t>(light->MaxFALL);
            }
            break;
        case AV_PKT_DATA_DOVI_CONF:
            if (sd.size >= sizeof(AVDOVIDecoderConfigurationRecord)) {
                const auto* dovi = reinterpret_cast<const AVDOVIDecoderConfigurationRecord*>(sd.data);
                info->hasDolbyVision = true;
                info->dvVersionMajor = dovi->dv_version_major;
                info->dvVersionMinor = dovi->dv_version_minor;
                info->dvProfile = dovi->dv_profile;
                info->dvLevel = dovi->dv_level;
                info->dvRpu = dovi->rpu_present_flag != 0;
                info->dvEl = dovi->el_present_flag != 0;
                info->dvBl = dovi->bl_present_flag != 0;
                info->dvCompatibilityId = dovi->dv_bl_signal_compatibility_id;
            }
            break;
        default:
            break;
        }
    }
}

// Dispositions, the three tags shown on their own, the level and the depth: for every type.
void fillCommonFacts(StreamInfo* info, const AVCodecContext* codec, const AVStream* stream) {
    for (int bit = 0; bit < 31; ++bit) {
        if (!(stream->disposition & (1 << bit))) continue;
        if (const char* name = ffmpeg::av_disposition_to_string(1 << bit))
            addNarrow(info->dispositions, name);
    }
    const struct {
        const char* key;
        StrBuffer* target;
    } tags[] = {{"language", info->language}, {"title", info->title}, {"handler_name", info->handler}};
    for (const auto& tag : tags) {
        const AVDictionaryEntry* entry = ffmpeg::av_dict_get(stream->metadata, tag.key, nullptr, 0);
        if (entry && entry->value) setNarrow(tag.target, entry->value);
    }
    info->hasLevel = codec->level != FF_LEVEL_UNKNOWN;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO && stream->codecpar->bits_per_raw_sample > 0)
        info->bitDepth = stream->codecpar->bits_per_raw_sample;
}

void closeInput(ProbeState& probe) {
    // Freeing a codec context closes its decoder first.
    for (AVCodecContext*& codec : probe.codecs) {
        if (codec) ffmpeg::avcodec_free_context(&codec);
    }
    probe.codecs.clear();
    ffmpeg::avformat_close_input(&probe.format);
}

bool openInput(ProbeState& probe, const std::string& narrowPath) {
    Kinoptic* record = probe.currentRecord;
    record->opened = false;

    // The "file:" prefix keeps any part of a name from being read as a protocol, and the
    // whitelist keeps FFmpeg (and a playlist in the file) away from every other protocol.
    const std::string url = "file:" + narrowPath;
    AVDictionary* options = nullptr;
    ffmpeg::av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The context is made here rather than by the open call so that the stop request is in
    // place before the first byte is read: opening and the stream analysis both watch it.
    AVFormatContext* format = ffmpeg::avformat_alloc_context();
    if (!format) {
        ffmpeg::av_dict_free(&options);
        logError(narrowPath, AVERROR(ENOMEM));
        return false;
    }
    if (probe.cancel) {
        format->interrupt_callback.callback = &interruptRequested;
        format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(probe.cancel);
    }
    // On failure the open call frees the context and clears the pointer.
    int err = ffmpeg::avformat_open_input(&format, url.c_str(), nullptr, &options);
    ffmpeg::av_dict_free(&options);
    if (err >= 0 && probe.cancelled()) err = AVERROR_EXIT;
    if (err < 0) {
        logError(narrowPath, err);
        ffmpeg::avformat_close_input(&format);
        return false;
    }
    err = ffmpeg::avformat_find_stream_info(format, nullptr);
    // An interrupted read looks like the end of the file to some demuxers, so the analysis
    // may still answer success: the flag decides.
    if (err >= 0 && probe.cancelled()) err = AVERROR_EXIT;
    if (err < 0) {
        logError(narrowPath, err);
        ffmpeg::avformat_close_input(&format);
        return false;
    }
    probe.format = format;
    record->opened = true;
    ffmpeg::av_dump_format(format, 0, narrowPath.c_str(), 0);

    probe.codecs.assign(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        StreamInfo* info = s::thread::take<StreamInfo>();
        if (info) record->addStream(info);
        const AVStream* stream = format->streams[i];
        const AVCodecID id = stream->codecpar->codec_id;
        const AVCodec* decoder = id == AV_CODEC_ID_PROBE ? nullptr : ffmpeg::avcodec_find_decoder(id);
        AVCodecContext* codec = ffmpeg::avcodec_alloc_context3(decoder);
        if (codec && ffmpeg::avcodec_parameters_to_context(codec, stream->codecpar) < 0)
            ffmpeg::avcodec_free_context(&codec);
        probe.codecs[i] = codec;
        bool opened = false;
        if (codec && decoder) {
            codec->pkt_timebase = stream->time_base;
            if (ffmpeg::avcodec_open2(codec, decoder, nullptr) < 0)
                ffmpeg::av_log(nullptr, AV_LOG_ERROR, "Error while opening codec for input stream %d\n",
                               static_cast<int>(i));
            else
                opened = true;
        }
        if (info) info->decoderOpened = opened;
    }
    return true;
}

// The codec context's time base. This FFmpeg release no longer gives video decoders one; the
// demuxers used to give the frame duration in codec ticks, which is what we show instead.
AVRational codecTimeBase(const AVCodecContext* codec, const AVStream* stream) {
    AVRational base = codec->time_base;
    if (base.num > 0 && base.den > 0) return base;
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO && stream->r_frame_rate.num > 0 &&
        stream->r_frame_rate.den > 0) {
        const int64_t ticks = codec->ticks_per_frame > 0 ? codec->ticks_per_frame : 1;
        int num = 0;
        int den = 0;
        ffmpeg::av_reduce(&num, &den, stream->r_frame_rate.den,
                          static_cast<int64_t>(stream->r_frame_rate.num) * ticks, INT32_MAX);
        return AVRational{num, den};
    }
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->sample_rate > 0)
        return AVRational{1, codec->sample_rate};
    return base;
}

void fillVideo(ProbeState& probe, StreamInfo* info, const AVCodecContext* codec, AVStream* stream) {
    Kinoptic* record = probe.currentRecord;
    info->type = StreamInfo::kTypeVideo;
    if (!record->hasVideo) {
        record->hasVideo = true;
        record->width = codec->width;
        record->height = codec->height;
    }
    info->width = codec->width;
    info->height = codec->height;
    info->hasBFrames = codec->has_b_frames != 0;
    info->hasAspectRatio = false;
    // An unknown ratio comes back as 0:1; it gives no display ratio either.
    const AVRational sar = ffmpeg::av_guess_sample_aspect_ratio(probe.format, stream, nullptr);
    if (sar.num > 0 && sar.den > 0) {
        int darNum = 0;
        int darDen = 0;
        ffmpeg::av_reduce(&darNum, &darDen, static_cast<int64_t>(codec->width) * sar.num,
                          static_cast<int64_t>(codec->height) * sar.den, 1024 * 1024);
        info->darNum = darNum;
        info->darDen = darDen;
        info->hasAspectRatio = true;
        info->sarNum = sar.num;
        info->sarDen = sar.den;
    }
    // The formats come from the stream's parameters, which the stream information read from
    // decoded data; opening a decoder of another flavour may announce a different one.
    const auto pixFmt = static_cast<AVPixelFormat>(stream->codecpar->format);
    const char* pixelFormat = pixFmt == AV_PIX_FMT_NONE ? nullptr : ffmpeg::av_get_pix_fmt_name(pixFmt);
    if (pixelFormat)
        setNarrow(info->pixelFormat, pixelFormat);
    else
        info->pixelFormat->assign(u"Unknown");
    info->level = codec->level;
    // This release keeps no GOP time code in the codec context; containers that carry a time
    // code put it in the stream's "timecode" tag.
    const AVDictionaryEntry* timecode = ffmpeg::av_dict_get(stream->metadata, "timecode", nullptr, 0);
    if (timecode && timecode->value)
        setNarrow(info->timecode, timecode->value);
    else
        info->timecode->assign(u"N/A");
    fillPictureFacts(info, codec, stream);
    fillSideData(info, stream);
}

void fillAudio(ProbeState& probe, StreamInfo* info, const AVCodecContext* codec, const AVStream* stream) {
    info->type = StreamInfo::kTypeAudio;
    probe.currentRecord->hasAudio = true;
    const int bits = ffmpeg::av_get_bits_per_sample(codec->codec_id);
    const int channels = codec->ch_layout.nb_channels;
    if (bits != 0) info->bitRate = static_cast<int64_t>(codec->sample_rate) * channels * bits;
    info->sampleRate = codec->sample_rate;
    info->channels = channels;
    info->bitsPerSample = bits;
    info->sampleFormat = sampleFormatCode(stream->codecpar->format);
    if (stream->codecpar->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        char layout[128] = {};
        if (ffmpeg::av_channel_layout_describe(&stream->codecpar->ch_layout, layout, sizeof layout) > 0)
            setNarrow(info->channelLayout, layout);
    }
}

void fillStream(ProbeState& probe, int32_t index) {
    AVStream* stream = probe.format->streams[index];
    StreamInfo* info = probe.currentRecord->streamAt(index);
    rep::printSectionHeader(probe.writer, rep::kSectionStream);
    rep::printInteger(probe.writer, "index", stream->index);

    AVCodecContext* codec = probe.codecs[static_cast<std::size_t>(index)];
    const bool opened = info && info->decoderOpened && codec && codec->codec;
    if (info && codec) {
        if (opened) {
            const AVCodec* decoder = codec->codec;
            info->codecId = codec->codec_id;
            setNarrow(info->codecName, decoder->name);
            if (decoder->long_name)
                setNarrow(info->codecLongName, decoder->long_name);
            else
                info->codecLongName->assign(u"Unknown");
            const char* profile = ffmpeg::av_get_profile_name(decoder, codec->profile);
            if (profile)
                setNarrow(info->profile, profile);
            else
                info->profile->assign(u"Unknown");
        } else {
            info->codecName->assign(u"Unknown");
            info->codecLongName->assign(u"Unknown");
            info->profile->assign(u"Unknown");
        }
        const AVRational base = codecTimeBase(codec, stream);
        info->codecTimeBaseNum = base.num;
        info->codecTimeBaseDen = base.den;
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        ffmpeg::av_fourcc_make_string(tag, codec->codec_tag);
        setNarrow(info->codecTagString, tag);
        info->codecTag = codec->codec_tag;
        info->bitRate = codec->bit_rate;

        switch (codec->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            fillVideo(probe, info, codec, stream);
            break;
        case AVMEDIA_TYPE_AUDIO:
            fillAudio(probe, info, codec, stream);
            break;
        case AVMEDIA_TYPE_DATA:
            info->type = StreamInfo::kTypeData;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            info->type = StreamInfo::kTypeSubtitle;
            break;
        case AVMEDIA_TYPE_ATTACHMENT:
            info->type = StreamInfo::kTypeAttachment;
            break;
        default:
            info->type = StreamInfo::kTypeUnknown;
            break;
        }
        fillCommonFacts(info, codec, stream);
    } else if (info) {
        info->type = StreamInfo::kTypeUnknown;
    }

    if (opened && codec->codec->priv_class && codec->priv_data) {
        const AVOption* option = nullptr;
        while ((option = ffmpeg::av_opt_next(codec->priv_data, option))) {
            if (option->flags != 0) continue;
            uint8_t* value = nullptr;
            if (ffmpeg::av_opt_get(codec->priv_data, option->name, 0, &value) >= 0) {
                rep::printString(probe.writer, option->name, reinterpret_cast<const char*>(value));
                ffmpeg::av_free(value);
            }
        }
    }

    if (info) {
        info->realFrameRateNum = stream->r_frame_rate.num;
        info->realFrameRateDen = stream->r_frame_rate.den;
        info->avgFrameRateNum = stream->avg_frame_rate.num;
        info->avgFrameRateDen = stream->avg_frame_rate.den;
        info->timeBaseNum = stream->time_base.num;
        info->timeBaseDen = stream->time_base.den;
        info->startTime = stream->start_time;
        info->duration = stream->duration;
        if (stream->nb_frames != 0) info->frameCount = stream->nb_frames;
    }

    rep::printTags(probe.writer, stream->metadata, rep::kSectionStreamTags);
    if (info) {
        const AVDictionaryEntry* entry = nullptr;
        while ((entry = ffmpeg::av_dict_get(stream->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
            addNarrow(info->metadataKeys, entry->key);
            addNarrow(info->metadataValues, entry->value);
        }
    }
    rep::printSectionFooter(probe.writer);
    rep::flushReport(probe.writer);
}

void writeStreams(ProbeState& probe) {
    rep::printSectionHeader(probe.writer, rep::kSectionStreams);
    for (unsigned i = 0; i < probe.format->nb_streams; ++i) fillStream(probe, static_cast<int32_t>(i));
    rep::printSectionFooter(probe.writer);
}

// Gives the first stream of `type` without a stated bit rate what the overall rate leaves
// after every stream that has one.
void fillRemainingBitRate(Kinoptic* record, int32_t type) {
    StreamInfo* target = nullptr;
    for (int32_t i = 0; i < record->streamCount(); ++i) {
        StreamInfo* info = record->streamAt(i);
        if (info->type == type) {
            target = info;
            break;
        }
    }
    if (!target || target->bitRate > 0) return;
    int64_t sum = 0;
    for (int32_t i = 0; i < record->streamCount(); ++i) {
        const int64_t rate = record->streamAt(i)->bitRate;
        if (rate > 0) sum += rate;
    }
    const int64_t rest = record->bitRate - sum;
    target->bitRate = rest > 0 ? rest : 0;
}

std::u16string wideOf(const char* text) {
    StrBuffer* buffer = s::thread::take<StrBuffer>();
    if (!buffer) return {};
    setNarrow(buffer, text);
    std::u16string wide(buffer->data(), static_cast<std::size_t>(buffer->length()));
    buffer->release();
    return wide;
}

const char* tagOf(const AVDictionary* tags, const char* key) {
    const AVDictionaryEntry* entry = ffmpeg::av_dict_get(tags, key, nullptr, 0);
    return entry ? entry->value : nullptr;
}

// The probe score, chapters, programs and attached files.
void fillContainerFacts(ProbeState& probe) {
    const AVFormatContext* format = probe.format;
    Kinoptic* record = probe.currentRecord;
    record->probeScore = format->probe_score;
    for (unsigned i = 0; i < format->nb_chapters; ++i) {
        const AVChapter* chapter = format->chapters[i];
        Kinoptic::Chapter c;
        c.id = chapter->id;
        c.start = chapter->start;
        c.end = chapter->end;
        c.timeBaseNum = chapter->time_base.num;
        c.timeBaseDen = chapter->time_base.den;
        if (const char* title = tagOf(chapter->metadata, "title")) c.title = wideOf(title);
        record->chapters.push_back(std::move(c));
    }
    for (unsigned i = 0; i < format->nb_programs; ++i) {
        const AVProgram* program = format->programs[i];
        Kinoptic::Program p;
        p.id = program->id;
        p.number = program->program_num;
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
            p.streams.push_back(static_cast<int32_t>(program->stream_index[k]));
        record->programs.push_back(std::move(p));
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT) continue;
        Kinoptic::Attachment a;
        a.streamIndex = static_cast<int32_t>(i);
        if (const char* name = tagOf(stream->metadata, "filename")) a.fileName = wideOf(name);
        if (const char* type = tagOf(stream->metadata, "mimetype")) a.mediaType = wideOf(type);
        a.size = stream->codecpar->extradata_size;
        record->attachments.push_back(std::move(a));
    }
}

void fillFormat(ProbeState& probe) {
    AVFormatContext* format = probe.format;
    Kinoptic* record = probe.currentRecord;
    const int64_t size = format->pb ? ffmpeg::avio_size(format->pb) : -1;
    rep::printSectionHeader(probe.writer, rep::kSectionFormat);
    setNarrow(record->formatName, format->iformat->name);
    if (format->iformat->long_name) setNarrow(record->formatLongName, format->iformat->long_name);
    record->startTime = format->start_time;
    record->duration = format->duration;
    record->fileSize = size;
    record->bitRate = format->bit_rate;
    // The overall rate from the size and the duration, when both are known.
    if (record->duration > 0 && size >= 0) {
        const double seconds = static_cast<double>(record->duration) / 1000000.0;
        if (seconds > 0) record->bitRate = static_cast<int64_t>(static_cast<double>(size * 8) / seconds);
    }
    if (record->hasVideo) fillRemainingBitRate(record, StreamInfo::kTypeVideo);
    if (record->hasAudio) fillRemainingBitRate(record, StreamInfo::kTypeAudio);
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = ffmpeg::av_dict_get(format->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        addNarrow(record->metadataKeys, entry->key);
        addNarrow(record->metadataValues, entry->value);
    }
    fillContainerFacts(probe);
    rep::printSectionFooter(probe.writer);
    rep::flushReport(probe.writer);
}

void probeFile(ProbeState& probe, const std::string& narrowPath) {
    if (!openInput(probe, narrowPath)) return;
    writeStreams(probe);
    fillFormat(probe);
    closeInput(probe);
}

} // namespace

Kinoptic* probeMedia(const char16_t* path, const std::atomic<bool>* cancel, ProbeMessages* messages) {
    Kinoptic* record = s::thread::take<Kinoptic>();
    if (!record) return nullptr;
    if (messages) messages->lastError.clear();
    if (!path) return record;
    ProbeState probe;
    probe.currentRecord = record;
    probe.cancel = cancel;

    s::file::win::PathWin* file = s::file::win::newPath(path);
    const std::string narrowPath = narrowOf(path);
    const bool exists = file && file->exists();

    // The libraries stay open until the probe is done with them.
    const FfmpegUse ffmpegUse;
    if (!ffmpegUse.loaded()) {
        // Nothing of FFmpeg may be called: say only whether the file is there.
        if (exists) {
            record->exists = true;
            record->filePath->assign(path);
            record->fileName->assign(file->getNameWithExtension());
        }
        if (file) file->release();
        return record;
    }

    MessagesOfThisThread route(messages);
    // The registry is filled once; the first probes may start together.
    static std::once_flag registered;
    std::call_once(registered, &rep::ReportWriters::registerAllWriters);
    std::memcpy(static_cast<void*>(probe.sections), rep::sections(), sizeof probe.sections);
    if (rep::openWriter(&probe.writer, rep::ReportWriters::findWriter("default"), nullptr, probe.sections,
                        rep::kSectionCount) >= 0) {
        if (exists) {
            record->exists = true;
            record->filePath->assign(path);
            record->fileName->assign(file->getNameWithExtension());
            // Only a regular file goes to FFmpeg: a FIFO, a device or a socket could block the
            // probe for ever, and a folder is no media file.
            plat::fs::Status status;
            if (!plat::fs::stat(narrowPath, &status) || status.kind != plat::fs::Kind::File)
                ffmpeg::av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", narrowPath.c_str(), "Not a regular file");
            else if (probe.cancelled())
                logError(narrowPath, AVERROR_EXIT);
            else
                probeFile(probe, narrowPath);
        }
        rep::closeWriter(&probe.writer);
        for (rep::Section& section : probe.sections)
            ffmpeg::av_dict_free(&section.entriesToShow);
    }
    if (file) file->release();
    return record;
}

} // namespace s::video
