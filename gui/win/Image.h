/*
 * Declares the image component. Frames are stored as pointers with an ownership flag, current_
 * indexes the one painted, and delayMs_ is the timer period. The destructor clears the frames so
 * owned images are released.
 */
#pragma once
// The image (see IImage): a component of the toolkit's window class that paints its
// current frame scaled into its inner area, and steps through the frames on a timer.
#include <vector>

#include "core/thread/Pool.h"
#include "gui/IImage.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::win {

class Image : public ComponentBase<IImage> {
    S_POOLED_OBJECT(Image, u"s_gui_win_Image")
  public:
    static constexpr uintptr_t kFrameTimer = 20011;

    Image() = default;
    ~Image() override { clearFrames(); }
    void reset() override;
    void setImage(image::win::BufferedImage* image, bool owned) override;
    void addFrame(image::win::BufferedImage* frame, bool owned) override;
    void setFrameDelay(uint32_t delayMs) override;
    int32_t getFrameCount() const override { return int32_t(frames_.size()); }
    int32_t getCurrentFrame() const override { return current_; }
    void setBorderless(bool borderless) override;
    // A fixed width sets the percentage width to -1, so the two ways of sizing never both apply.
    void setFixedWidth(int32_t px) override { fixedWidth_ = px, percentWidth_ = -1; }
    void setFixedHeight(int32_t px) override { fixedHeight_ = px, percentHeight_ = -1; }
    // Never negative: a bordered image 1 pixel wide has an inner width of 0.
    int32_t getInnerWidth() const override { return std::max(0, width_ - 2 * border()); }
    int32_t getInnerHeight() const override { return std::max(0, height_ - 2 * border()); }
    [[nodiscard]] bool setParent(IComponent* parent) override;

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  private:
    struct Frame {
        image::win::BufferedImage* image;
        bool owned;
    };
    // One pixel of border on each side unless borderless.
    int32_t border() const { return borderless_ ? 0 : 1; }
    void clearFrames();
    void updateTimer();
    void paint();

    std::vector<Frame> frames_;
    int32_t current_ = 0;
    // Matches the 100 ms that reset restores.
    uint32_t delayMs_ = 100;
    bool borderless_ = false;
};

} // namespace s::gui::win
