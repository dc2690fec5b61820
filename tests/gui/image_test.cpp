/*
 * Exercises a 32-bit pixel image whose rows are stored bottom-up, and a memory drawing context
 * that can draw into it. The tests write and read pixels directly through rowPointer. After
 * drawing through the context, they call getBitmapBits before reading any rows. The last argument
 * of newMemDC decides whether the context owns the image: an owned image goes back to its pool
 * when the context is released, while one that is not owned stays alive.
 */
#include "gui/win/MemDC.h"
#include "image/win/BufferedImage.h"

#include <gtest/gtest.h>

#include <cstring>

using s::gui::win::MemDC;
using s::image::win::BufferedImage;
namespace gdi = plat::gdi;

namespace {

// Copies the 4 bytes of pixel x in row y and masks off the top byte to leave a 24-bit colour.
// memcpy avoids any alignment or aliasing assumptions about the row pointer.
uint32_t pixelAt(const BufferedImage* img, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, img->rowPointer(y) + x * 4, 4);
    return v & 0xFFFFFF;
}

void setPixelAt(BufferedImage* img, int32_t x, int32_t y, uint32_t v) {
    std::memcpy(img->rowPointer(y) + x * 4, &v, 4);
}

} // namespace

TEST(GuiBufferedImage, RowsAreStoredBottomUp) {
    BufferedImage* img = s::thread::take<BufferedImage>();
    ASSERT_TRUE(img->create(10, 5));
    // A 10 × 5 image at 4 bytes per pixel has a stride of 40. Row 0 sits last in memory at 4 × 40
    // = 160, row 4 starts at pixels(), and the byte count is 5 × 40 = 200.
    EXPECT_EQ(img->rowPointer(0) - img->pixels(), 160);
    EXPECT_EQ(img->rowPointer(4), img->pixels());
    EXPECT_EQ(img->stride(), 40);
    EXPECT_EQ(img->byteCount(), 200);
    // Drawing through a memory context lands on the row the image computes.
    MemDC* m = MemDC::newMemDC(nullptr, img, false);
    // plat::Rect is given as left, top, right, bottom, so {2, 1, 3, 2} fills the single pixel at
    // (2, 1).
    gdi::fillSolidRect(m->dc(), plat::Rect{2, 1, 3, 2}, plat::rgb(0x12, 0x34, 0x56));
    gdi::getBitmapBits(img->bitmap());
    // Bits are blue, green, red in memory.
    EXPECT_EQ(pixelAt(img, 2, 1), 0x123456u);
    m->release();
    img->release();
}

TEST(GuiBufferedImage, EnsureSizeGrowsEachAxisAndKeepsPixelsAndLogicalSize) {
    struct Case {
        // Each allocated axis becomes the larger of its current and requested size. For example,
        // 100 × 10 asked for 50 × 20 grows to 100 × 20. The logical size set beforehand is kept in
        // every case.
        int32_t w0, h0, logicalW, logicalH, askW, askH, allocW, allocH;
    } cases[] = {
        {100, 10, 80, 8, 50, 20, 100, 20}, // taller but narrower: the width must not shrink
        {10, 100, 10, 100, 20, 50, 20, 100},
        {8, 8, 8, 8, 16, 16, 16, 16},
        {8, 8, 5, 5, 4, 4, 8, 8}, // already large enough: nothing changes
    };
    for (const Case& c : cases) {
        BufferedImage* img = s::thread::take<BufferedImage>();
        ASSERT_TRUE(img->create(c.w0, c.h0));
        // Each pixel stores y × 1000 + x, so a pixel that moved during growth shows its original
        // coordinates in the failure message.
        for (int32_t y = 0; y < c.h0; ++y)
            for (int32_t x = 0; x < c.w0; ++x)
                setPixelAt(img, x, y, uint32_t(y * 1000 + x));
        img->setLogicalSize(c.logicalW, c.logicalH);
        ASSERT_TRUE(img->ensureSize(c.askW, c.askH));
        EXPECT_EQ(img->allocatedWidth(), c.allocW);
        EXPECT_EQ(img->allocatedHeight(), c.allocH);
        EXPECT_EQ(img->width(), c.logicalW);
        EXPECT_EQ(img->height(), c.logicalH);
        EXPECT_LE(img->width(), img->allocatedWidth());
        EXPECT_LE(img->height(), img->allocatedHeight());
        for (int32_t y = 0; y < c.h0; ++y)
            for (int32_t x = 0; x < c.w0; ++x)
                ASSERT_EQ(pixelAt(img, x, y), uint32_t(y * 1000 + x)) << x << "," << y;
        img->release();
    }
}

TEST(GuiBufferedImage, DrawToCopiesTheImageAndScales) {
    BufferedImage* img = s::thread::take<BufferedImage>();
    ASSERT_TRUE(img->create(2, 2));
    // The four corners get four distinct colours, so every scaled quadrant of the copy can be
    // identified.
    setPixelAt(img, 0, 0, 0xFF0000);
    setPixelAt(img, 1, 0, 0x00FF00);
    setPixelAt(img, 0, 1, 0x0000FF);
    setPixelAt(img, 1, 1, 0xFFFFFF);
    BufferedImage* target = s::thread::take<BufferedImage>();
    ASSERT_TRUE(target->create(8, 8));
    // This context owns the target image, so releasing the context returns the target to its pool.
    MemDC* m = MemDC::newMemDC(nullptr, target, true);
    // The first copy is unscaled, 2 × 2 at (1, 1). The second stretches the image to 4 × 4 at (4,
    // 4), so each source pixel becomes a 2 × 2 block. That makes (5, 5) red, (7, 4) green and (4,
    // 7) blue, while (0, 0) is never drawn and reads 0.
    ASSERT_TRUE(img->drawTo(m->dc(), 1, 1, 2, 2, false));
    ASSERT_TRUE(img->drawTo(m->dc(), 4, 4, 4, 4, true));
    gdi::getBitmapBits(target->bitmap());
    EXPECT_EQ(pixelAt(target, 1, 1), 0xFF0000u);
    EXPECT_EQ(pixelAt(target, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(target, 0, 0), 0u);
    EXPECT_EQ(pixelAt(target, 5, 5), 0xFF0000u);
    EXPECT_EQ(pixelAt(target, 7, 4), 0x00FF00u);
    EXPECT_EQ(pixelAt(target, 4, 7), 0x0000FFu);
    m->release(); // owns the target: it goes back to its pool
    img->release();
}

TEST(GuiMemDC, AnImageNotOwnedSurvivesTheContext) {
    auto& pool = s::thread::poolOf<BufferedImage>();
    BufferedImage* img = s::thread::take<BufferedImage>();
    ASSERT_TRUE(img->create(4, 4));
    // The image taken just before counts as not idle. Only a release that returns it changes the
    // pool's idle count.
    int32_t idle = pool.idleCount();
    MemDC* m = MemDC::newMemDC(nullptr, img, false);
    m->release();
    // The context did not own the image, so releasing it leaves the pool count unchanged and the
    // image's bitmap in place.
    EXPECT_EQ(pool.idleCount(), idle);
    EXPECT_NE(img->bitmap(), nullptr);
    m = MemDC::newMemDC(nullptr, img, true);
    m->release();
    // An owning context releases the image, which adds one idle entry to the pool.
    EXPECT_EQ(pool.idleCount(), idle + 1);
}
