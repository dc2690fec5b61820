#pragma once
// A picture of the imaging library inside a one-pixel border (unless borderless); a
// picture of several frames is shown as an animation.
#include <cstdint>

#include "gui/IComponent.h"

namespace s::image::win {
class BufferedImage;
}

namespace s::gui {

class IImage : public IComponent {
  public:
    // Shows one picture (the frames before are given back when owned).
    virtual void setImage(image::win::BufferedImage* image, bool owned) = 0;
    // Adds a frame of an animation shown every `delayMs` (at least 10 ms).
    virtual void addFrame(image::win::BufferedImage* frame, bool owned) = 0;
    virtual void setFrameDelay(uint32_t delayMs) = 0;
    virtual int32_t getFrameCount() const = 0;
    virtual int32_t getCurrentFrame() const = 0;
    virtual void setBorderless(bool borderless) = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
};

} // namespace s::gui
