#pragma once
// The FFmpeg libraries are not linked into the program: loadFfmpegLibraries() opens the seven
// shared libraries by file name when the program starts and resolves every name of a fixed
// table per library. The rest of kn_video calls FFmpeg only through the pointers below, and
// only after loadFfmpegLibraries() returned true (ffmpegLoaded()).
//
// The tables hold what this FFmpeg release exports: the file names come from the major
// versions of the headers we compile against, so headers and libraries agree on the layout of
// every structure. Names that the program calls have the type of the FFmpeg declaration;
// names that are only resolved (to check that the library is complete) are plain addresses.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/bprint.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/dovi_meta.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
#include <libavutil/timecode.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "video/FfmpegUse.h"

#include <cstdint>
#include <future>

// libavcodec: 22 names.
#define KN_FFMPEG_AVCODEC_TABLE(CALLED, RESOLVED) \
    RESOLVED(avcodec_encode_subtitle) \
    CALLED(avcodec_close) \
    RESOLVED(avcodec_find_encoder) \
    RESOLVED(avcodec_find_encoder_by_name) \
    CALLED(avcodec_find_decoder) \
    RESOLVED(avcodec_find_decoder_by_name) \
    RESOLVED(av_init_packet) \
    RESOLVED(avcodec_decode_subtitle2) \
    CALLED(av_get_bits_per_sample) \
    RESOLVED(avsubtitle_free) \
    CALLED(avcodec_alloc_context3) \
    CALLED(avcodec_open2) \
    RESOLVED(avcodec_get_name) \
    RESOLVED(avcodec_get_class) \
    CALLED(av_get_profile_name) \
    RESOLVED(avcodec_align_dimensions) \
    RESOLVED(avcodec_descriptor_get_by_name) \
    RESOLVED(av_get_exact_bits_per_sample) \
    RESOLVED(av_get_audio_frame_duration) \
    RESOLVED(avcodec_get_frame_class) \
    CALLED(avcodec_parameters_to_context) \
    CALLED(avcodec_free_context)

// libavdevice: 1 names.
#define KN_FFMPEG_AVDEVICE_TABLE(CALLED, RESOLVED) \
    CALLED(avdevice_register_all)

// libavfilter: 21 names.
#define KN_FFMPEG_AVFILTER_TABLE(CALLED, RESOLVED) \
    RESOLVED(avfilter_graph_alloc) \
    RESOLVED(avfilter_graph_create_filter) \
    RESOLVED(avfilter_graph_config) \
    RESOLVED(avfilter_graph_free) \
    RESOLVED(avfilter_graph_parse) \
    RESOLVED(avfilter_link) \
    RESOLVED(avfilter_get_by_name) \
    RESOLVED(avfilter_inout_alloc) \
    RESOLVED(av_buffersink_params_alloc) \
    RESOLVED(avfilter_pad_get_type) \
    RESOLVED(avfilter_pad_get_name) \
    RESOLVED(avfilter_graph_set_auto_convert) \
    RESOLVED(av_abuffersink_params_alloc) \
    RESOLVED(avfilter_inout_free) \
    RESOLVED(avfilter_graph_parse2) \
    RESOLVED(avfilter_get_class) \
    RESOLVED(av_buffersink_set_frame_size) \
    RESOLVED(av_buffersink_get_frame_rate) \
    RESOLVED(av_buffersrc_get_nb_failed_requests) \
    RESOLVED(avfilter_graph_request_oldest) \
    RESOLVED(av_buffersrc_add_frame)

// libavformat: 44 names.
#define KN_FFMPEG_AVFORMAT_TABLE(CALLED, RESOLVED) \
    RESOLVED(av_find_input_format) \
    CALLED(avformat_alloc_context) \
    RESOLVED(av_read_frame) \
    RESOLVED(av_seek_frame) \
    RESOLVED(av_guess_format) \
    RESOLVED(av_guess_codec) \
    RESOLVED(av_interleaved_write_frame) \
    RESOLVED(av_filename_number_test) \
    RESOLVED(av_sdp_create) \
    RESOLVED(av_write_trailer) \
    RESOLVED(av_codec_get_id) \
    RESOLVED(av_codec_get_tag) \
    RESOLVED(avio_close) \
    CALLED(avio_size) \
    RESOLVED(avio_seek) \
    RESOLVED(avio_check) \
    RESOLVED(avio_open) \
    RESOLVED(avformat_free_context) \
    CALLED(av_dump_format) \
    RESOLVED(avformat_alloc_output_context2) \
    CALLED(avformat_open_input) \
    RESOLVED(avformat_write_header) \
    CALLED(avformat_find_stream_info) \
    RESOLVED(avformat_get_class) \
    CALLED(avformat_network_init) \
    CALLED(avformat_network_deinit) \
    RESOLVED(avformat_match_stream_specifier) \
    CALLED(av_guess_sample_aspect_ratio) \
    CALLED(avformat_close_input) \
    RESOLVED(avio_close_dyn_buf) \
    RESOLVED(avio_w8) \
    RESOLVED(avio_printf) \
    RESOLVED(avio_open_dyn_buf) \
    RESOLVED(avformat_seek_file) \
    RESOLVED(avio_flush) \
    RESOLVED(avio_write) \
    RESOLVED(avio_open2) \
    RESOLVED(avio_read) \
    RESOLVED(avformat_query_codec) \
    RESOLVED(avformat_new_stream) \
    RESOLVED(avio_r8) \
    RESOLVED(av_pkt_dump_log2) \
    RESOLVED(av_codec_get_tag2) \
    CALLED(av_disposition_to_string)

// libavutil: 99 names.
#define KN_FFMPEG_AVUTIL_TABLE(CALLED, RESOLVED) \
    CALLED(av_free) \
    CALLED(av_freep) \
    RESOLVED(av_get_pix_fmt) \
    CALLED(av_log) \
    CALLED(av_log_set_flags) \
    RESOLVED(av_log_set_callback) \
    RESOLVED(av_log_default_callback) \
    RESOLVED(av_log_set_level) \
    RESOLVED(av_log_get_level) \
    CALLED(av_strdup) \
    CALLED(av_malloc) \
    RESOLVED(av_realloc) \
    CALLED(av_mallocz) \
    RESOLVED(av_d2q) \
    RESOLVED(av_find_nearest_q_idx) \
    RESOLVED(av_rescale) \
    RESOLVED(av_rescale_q) \
    RESOLVED(av_strlcpy) \
    RESOLVED(av_strstart) \
    RESOLVED(av_opt_show2) \
    RESOLVED(av_fifo_size) \
    CALLED(av_reduce) \
    RESOLVED(av_fifo_alloc) \
    RESOLVED(av_fifo_realloc2) \
    RESOLVED(av_fifo_generic_write) \
    RESOLVED(av_fifo_generic_read) \
    RESOLVED(av_compare_ts) \
    RESOLVED(av_fifo_free) \
    RESOLVED(av_strtod) \
    RESOLVED(av_strlcat) \
    CALLED(av_strerror) \
    RESOLVED(av_get_bits_per_pixel) \
    RESOLVED(av_get_bytes_per_sample) \
    RESOLVED(av_get_picture_type_char) \
    RESOLVED(av_dict_copy) \
    CALLED(av_dict_get) \
    CALLED(av_dict_set) \
    CALLED(av_dict_free) \
    RESOLVED(av_get_channel_layout_nb_channels) \
    RESOLVED(av_parse_time) \
    CALLED(av_get_pix_fmt_name) \
    RESOLVED(av_opt_find) \
    CALLED(av_bprintf) \
    CALLED(av_bprint_clear) \
    CALLED(av_bprint_chars) \
    CALLED(av_bprint_finalize) \
    CALLED(av_bprint_init) \
    CALLED(av_opt_free) \
    RESOLVED(av_get_token) \
    RESOLVED(av_asprintf) \
    CALLED(av_strtok) \
    CALLED(av_set_options_string) \
    CALLED(av_opt_set_defaults) \
    CALLED(av_calloc) \
    RESOLVED(av_get_media_type_string) \
    RESOLVED(av_strlcatf) \
    RESOLVED(av_bprint_channel_layout) \
    RESOLVED(av_get_sample_fmt_name) \
    CALLED(av_opt_get) \
    CALLED(av_opt_next) \
    CALLED(av_timecode_make_mpeg_tc_string) \
    RESOLVED(av_opt_set) \
    RESOLVED(av_opt_get_key_value) \
    RESOLVED(av_log_format_line) \
    RESOLVED(av_max_alloc) \
    RESOLVED(av_force_cpu_flags) \
    RESOLVED(av_parse_cpu_caps) \
    RESOLVED(av_get_cpu_flags) \
    RESOLVED(av_image_check_size) \
    RESOLVED(av_image_alloc) \
    CALLED(av_pix_fmt_desc_get) \
    RESOLVED(av_get_default_channel_layout) \
    RESOLVED(av_get_channel_layout_string) \
    RESOLVED(av_div_q) \
    RESOLVED(av_strcasecmp) \
    RESOLVED(av_get_channel_layout) \
    RESOLVED(av_parse_video_rate) \
    RESOLVED(av_realloc_f) \
    RESOLVED(av_parse_ratio) \
    RESOLVED(av_parse_video_size) \
    RESOLVED(av_opt_get_int) \
    RESOLVED(av_get_sample_fmt) \
    RESOLVED(av_expr_free) \
    RESOLVED(av_gettime) \
    RESOLVED(av_rescale_delta) \
    RESOLVED(av_usleep) \
    RESOLVED(av_opt_ptr) \
    RESOLVED(av_opt_set_dict) \
    RESOLVED(av_expr_parse) \
    RESOLVED(av_expr_eval) \
    CALLED(av_fourcc_make_string) \
    CALLED(av_color_range_name) \
    CALLED(av_color_space_name) \
    CALLED(av_color_primaries_name) \
    CALLED(av_color_transfer_name) \
    CALLED(av_chroma_location_name) \
    CALLED(av_display_rotation_get) \
    CALLED(av_stereo3d_type_name) \
    CALLED(av_channel_layout_describe)

// libswresample: 3 names.
#define KN_FFMPEG_SWRESAMPLE_TABLE(CALLED, RESOLVED) \
    RESOLVED(swr_free) \
    RESOLVED(swr_alloc) \
    RESOLVED(swr_get_class)

// libswscale: 4 names.
#define KN_FFMPEG_SWSCALE_TABLE(CALLED, RESOLVED) \
    RESOLVED(sws_freeContext) \
    RESOLVED(sws_getContext) \
    RESOLVED(sws_scale) \
    RESOLVED(sws_get_class)
namespace s::video::ffmpeg {

#define KN_FFMPEG_DECLARE_CALLED(name) extern decltype(&::name) name;
#define KN_FFMPEG_DECLARE_RESOLVED(name) extern void* name;
KN_FFMPEG_AVCODEC_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
KN_FFMPEG_AVDEVICE_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
KN_FFMPEG_AVFILTER_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
KN_FFMPEG_AVFORMAT_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
KN_FFMPEG_AVUTIL_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
KN_FFMPEG_SWRESAMPLE_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
KN_FFMPEG_SWSCALE_TABLE(KN_FFMPEG_DECLARE_CALLED, KN_FFMPEG_DECLARE_RESOLVED)
#undef KN_FFMPEG_DECLARE_CALLED
#undef KN_FFMPEG_DECLARE_RESOLVED

} // namespace s::video::ffmpeg

namespace s::video {

// Opens the seven libraries in the order avcodec, avdevice, avfilter, avformat, avutil,
// swresample, swscale and resolves their tables; every library is tried even after one
// failed, so that everything missing is reported. When all seven are complete, runs FFmpeg's
// one-time initialisation. Runs once per process: later calls return the first result.
bool loadFfmpegLibraries();

// Binds only the three libraries whose functions the probe calls (avutil, avcodec, avformat,
// with their complete tables and the same messages) and runs the global initialisation the
// probe needs; the input devices of libavdevice are not registered. For a program that only
// probes files: opening libavdevice and libavfilter maps more than a hundred further
// libraries, several times the cost of the probe itself. A later loadFfmpegLibraries()
// binds the rest. Runs once per process, like loadFfmpegLibraries(); the two keep separate
// answers: this one tells whether the probe's libraries are complete, whichever ran first,
// and a successful probe load never makes the full load answer true.
bool loadFfmpegForProbe();

// Undoes the global initialisation when loadFfmpegLibraries() or loadFfmpegForProbe()
// succeeded; the libraries stay loaded until the process ends. Both loads answer false
// from then on. All loads may be called from any thread. After releaseFfmpegIfIdle() closed
// the libraries, a load opens them again, like an FfmpegUse.
void unloadFfmpegLibraries();

// True after loadFfmpegLibraries() or loadFfmpegForProbe() succeeded and until
// unloadFfmpegLibraries(), except while the libraries are closed for want of use (see
// FfmpegUse): the probe may call FFmpeg. While a load started by startFfmpegLoad() runs,
// waits for it to end and answers after it.
bool ffmpegLoaded();

// Runs `load` (loadFfmpegForProbe, or a function that calls it) on a thread of its own and
// returns at once; the future holds its answer. The load counts as under way from this call
// on, so a probe that asks ffmpegLoaded() in the meantime waits for the libraries instead of
// finding none: a program can build its window while the libraries are opened. A load that
// throws counts as failed (the future holds false).
std::future<bool> startFfmpegLoad(bool (*load)());

// Silences FFmpeg's own log (the stream dump of every opened file, its warnings and errors,
// all on standard error), or gives it FFmpeg's default level again. May be called before
// the libraries are loaded: the load applies it. For a program whose terminal, if any, is
// not where its user looks.
void setFfmpegLogQuiet(bool quiet);

// Where the binder's messages go ("libavcodec.so.59: avcodec_open2 not found!" and
// "Failed to Load ...!!\nError Code - ..."). The application points it at its message box;
// the default writes the text and a line feed to standard error. Null restores the default.
using BindMessageSink = void (*)(const char16_t* text);
void setBindMessageSink(BindMessageSink sink);

// The address of `name` in library `index` (0 avcodec ... 6 swscale), for the few functions
// the tables above do not list; null when that library is not bound or does not export it.
void* ffmpegLookup(int32_t index, const char* name);
constexpr int32_t kAvformatLibrary = 3;

// The file name of library `index` (0 avcodec ... 6 swscale) and its number of names.
constexpr int32_t kFfmpegLibraryCount = 7;
const char16_t* ffmpegLibraryFileName(int32_t index);
int32_t ffmpegTableSize(int32_t index);

} // namespace s::video
