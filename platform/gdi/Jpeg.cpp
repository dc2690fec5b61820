#include "platform/gdi/Gdi.h"

// jpeglib.h names FILE without including its header.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace plat::gdi {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// into decodeJpeg. Only plain data lives across that jump.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (a picture cut short is shown with its missing rows grey) are not printed.
void quietJpeg(j_common_ptr) {}

} // namespace

bool decodeJpeg(const uint8_t* data, size_t size, Size* extent, std::vector<uint32_t>* out, int32_t maxSide) {
    if (out) out->clear();
    if (extent) *extent = Size{};
    if (!data || size == 0 || !out || size > 0xFFFFFFFFu) return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = &onJpegError;
    error.base.output_message = &quietJpeg;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        out->clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int64_t(info.image_width) > maxSide ||
        int64_t(info.image_height) > maxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int32_t width = int32_t(info.output_width), height = int32_t(info.output_height);
    if (width <= 0 || height <= 0 || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->resize(size_t(width) * size_t(height));
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               JDIMENSION(width) * 3, 1);
    while (info.output_scanline < info.output_height) {
        size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        uint32_t* line = out->data() + y * size_t(width);
        const JSAMPLE* in = row[0];
        for (int32_t x = 0; x < width; ++x)
            line[x] = 0xFF000000u | uint32_t(in[3 * x]) << 16 | uint32_t(in[3 * x + 1]) << 8 | in[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (extent) *extent = Size{width, height};
    return true;
}

} // namespace plat::gdi
