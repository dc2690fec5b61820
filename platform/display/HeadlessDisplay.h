#pragma once
// An in-memory screen: top-level surfaces composed in their stacking order over a grey
// desktop, injected input, pixel read-back and PNG screenshots.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Display.h"

namespace plat::display {

class HeadlessDisplay : public Display {
  public:
    HeadlessDisplay(int32_t width, int32_t height);
    ~HeadlessDisplay() override;

    const char* name() const override { return "headless"; }
    Rect screenRect() const override;
    Rect workArea() const override;
    std::vector<Monitor> monitors() const override;
    // Splits the screen into monitors (tests of placement rules); empty: the one screen.
    void setMonitors(const std::vector<Monitor>& monitors);
    void setIcons(SurfaceId id, const std::vector<IconImage>& icons) override;
    // The sizes of a surface's icon pictures (width x height), in the order they came.
    std::vector<Size> iconSizes(SurfaceId id) const;
    [[nodiscard]] SurfaceId createSurface(const Rect& rect) override;
    void destroySurface(SurfaceId id) override;
    void placeSurface(SurfaceId id, const Rect& rect) override;
    void showSurface(SurfaceId id, bool show) override;
    void setStacking(const SurfaceId* bottomToTop, int32_t count) override;
    void setTitle(SurfaceId id, const std::string& utf8Title) override;
    void setHints(SurfaceId id, const SurfaceHints& hints) override;
    void present(SurfaceId id, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                 const Rect* rects, int32_t count) override;
    void setCursor(CursorShape shape) override;
    bool beginSystemMove(SurfaceId, int32_t, int32_t) override { return false; }
    [[nodiscard]] bool grabPointer(SurfaceId id, CursorShape shape) override;
    void ungrabPointer(SurfaceId id) override;
    [[nodiscard]] bool windowRectAt(int32_t x, int32_t y, Rect* out) const override;
    [[nodiscard]] bool readScreen(const Rect& r, std::vector<uint32_t>* out, int32_t* width,
                                  int32_t* height) const override;
    // The surface that holds the pointer (0: none).
    SurfaceId pointerGrab() const;

    // Input, delivered to the window system as if a user had done it.
    void injectMouseMove(int32_t x, int32_t y);
    void injectButton(int32_t button, bool down); // at the last pointer position
    void injectClick(int32_t x, int32_t y, int32_t button = 0);
    void injectWheel(int32_t delta);
    void injectKey(uint32_t virtualKey, bool down);
    void injectText(const std::u16string& text);
    // What a window manager would report about a surface.
    void injectSurfaceEvent(InputEvent::Kind kind, SurfaceId id, const Rect& rect = Rect{});

    // Screen pixel as a colour (red in the low byte); 0 outside the screen.
    ColorRef pixel(int32_t x, int32_t y) const;
    // Writes the composed screen (or a part of it) as a PNG file.
    [[nodiscard]] bool writePng(const std::string& path) const;
    [[nodiscard]] bool writePng(const std::string& path, const Rect& part) const;

    CursorShape cursor() const;
    std::string title(SurfaceId id) const;
    SurfaceHints hints(SurfaceId id) const;
    int32_t visibleSurfaceCount() const;
    // The pixels presented of a surface since it was made, added up (a pixel presented twice
    // counts twice): a repaint of a whole window has reached the screen once this grew by the
    // window's area at least.
    uint64_t presentedArea(SurfaceId id) const;

  private:
    struct Surface {
        SurfaceId id = 0;
        std::thread::id thread; // the thread that created it
        Rect rect;
        bool shown = false;
        std::string title;
        SurfaceHints hints;
        std::vector<Size> icons;
        std::vector<uint32_t> pixels; // width * height, top row first
        uint64_t presentedArea = 0;
    };
    Surface* find(SurfaceId id);
    const Surface* find(SurfaceId id) const;
    // Composes the surfaces into a 32-bit image of the screen (top row first).
    std::vector<uint32_t> compose() const;

    mutable std::mutex mutex_;
    int32_t width_;
    int32_t height_;
    SurfaceId nextId_ = 1;
    std::vector<Monitor> monitors_;
    std::vector<Surface> surfaces_; // bottom first
    CursorShape cursor_ = CursorShape::Arrow;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    SurfaceId pointerGrab_ = 0;

    // ---- Desktop services: a pretend clipboard of other programs, drops, a fake tray -------
  public:
    [[nodiscard]] bool offerClipboardText(const std::u16string& text) override;
    [[nodiscard]] bool readClipboardText(std::u16string* text) override;
    [[nodiscard]] bool addTrayIcon(uint32_t key, const TrayIcon& icon) override;
    [[nodiscard]] bool modifyTrayIcon(uint32_t key, const TrayIcon& icon) override;
    bool deleteTrayIcon(uint32_t key) override;

    // Another program copies `text`: the program is told its clipboard changed.
    void setSystemClipboard(const std::u16string& text);
    // What another program would paste now; false when the clipboard is empty.
    bool systemClipboard(std::u16string* text) const;
    // True while the program's own text is the one other programs see.
    bool systemClipboardIsOffered() const;

    // Drags `data` to a screen point and drops it there, as a file manager or a web browser
    // would. Returns whether the program took it; a point the program refuses (effect 0)
    // ends the drag without a drop.
    bool injectDrop(const DropData& data, int32_t x, int32_t y);
    bool injectDrop(const SharedDropData& data, int32_t x, int32_t y);
    bool injectFileDrop(int32_t x, int32_t y, const std::vector<std::u16string>& files);
    bool injectUrlDrop(int32_t x, int32_t y, const std::u16string& url);
    // One step of a drag: the effect the program answers at the point; and the drag leaving.
    // The shared form hands over the data as a real drag does, read once for all its steps.
    uint32_t injectDragOver(const DropData& data, int32_t x, int32_t y);
    uint32_t injectDragOver(const SharedDropData& data, int32_t x, int32_t y);
    void injectDragLeave();

    // The fake notification area: switched off, adding an icon fails.
    void setTrayAvailable(bool available);
    struct ShownTrayIcon {
        uint32_t key = 0;
        TrayIcon icon;
    };
    std::vector<ShownTrayIcon> trayIcons() const;
    // A mouse message on an icon; false when no icon has the key.
    bool injectTrayInput(uint32_t key, uint32_t mouseMessage);

  private:
    std::u16string systemClipboard_;
    bool systemClipboardFull_ = false;
    bool clipboardOffered_ = false;
    bool trayAvailable_ = true;
    std::vector<ShownTrayIcon> trayIcons_;
};

} // namespace plat::display
