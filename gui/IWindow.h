#pragma once
// A top-level window: the root container of a component tree, with its own interface
// thread, caption, tray icon, remembered bounds and desktop behaviours.
//
// The window's container side (children, layout, bounds) is reached through asContainer();
// the operations here are the window's own. Components find their window through
// IComponent::getWindow().
#include <cstdint>
#include <optional>

namespace s::gui::events {
class IEventListener;
}

namespace s::gui {

class IContainer;
class IWindowSettings;

class IWindow {
  public:
    // Window events, reported to the listeners with the window as source.
    enum Event : int32_t {
        kClosing = 1,     // asked to close; a listener may vetoClose()
        kRequest = 2,     // a request arrived (sendRequest / postRequest)
        kRightDown = 3,   //
        kSized = 4,       // the size changed
        kLeftDown = 5,    // client area or frame
        kActivated = 6,   //
        kDeactivated = 7, //
        kSizing = 8,      // an edge is being dragged; the sizing rectangle may be changed
        kMiddleDown = 9,  // middleClickAction runs afterwards
        kPositionChanging = 10,
        kMoved = 11,      //
        kKeyDown = 12,    // getLastKey()
        kMouseMoved = 13, //
        kWheel = 14,      // getWheelLines()
        kPrivateMessageArrived = 15,
        kDoubleClick = 16,    //
        kCaptureEnded = 17,   //
        kTrayRightClick = 18, //
        kPopupOpening = 19,   //
        kLanguageChanged = 20,
        kRestoredSize = 21,  // a size change of a normal window, or back from min/max
        kTrayLeftClick = 22, //
        kHotKey = 23,        //
        kRightUp = 24,       //
        kLeftUp = 25,        //
        kTimer = 26,         //
        kClipboardChanged = 27,
        kShortcut = 28, // a key of addShortcut was pressed: getLastShortcut()
    };
    static constexpr int32_t kEventCount = 28;

    virtual ~IWindow() = default;

    virtual IContainer* asContainer() = 0;
    virtual void addListener(int32_t event, events::IEventListener* listener) = 0;

    virtual bool isClosed() const = 0;
    virtual void close() = 0;
    virtual void vetoClose() = 0;
    // Waits until the window is closed (every 10 ms at most `timeoutMs`; 0: no limit).
    [[nodiscard]] virtual bool waitUntilClosed(uint32_t timeoutMs = 0) = 0;
    virtual void show(bool visible, bool activate) = 0;
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void minimize() = 0;
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;

    virtual const char16_t* getTitle() = 0;
    virtual void setTitle(const char16_t* text) = 0;
    virtual void setTitleTextIds(int32_t titleId, int32_t versionId) = 0;

    virtual void iconizeToTray() = 0;
    virtual bool isInTray() const = 0;
    virtual void setShowTrayIcon(bool show) = 0;
    virtual void setCloseToTray(bool on) = 0;
    virtual bool isTrayIconShown() const = 0;

    virtual void setEasyDrag(bool on) = 0;
    virtual void setKeepOnTop(bool on) = 0;
    virtual bool isKeepOnTop() const = 0;
    // "Close", "Iconize" or "DoNothing".
    virtual void setMiddleClickAction(const char16_t* action) = 0;

    // Requests from other threads: sent (waits for the answer) or posted. A sent request is
    // answered 0 also when no window took it.
    virtual int32_t sendRequest(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    // The request sent as sendRequest sends it, and its answer; nothing when no window took
    // it (there was no native window, or the window or its thread went before it answered).
    // For callers that must tell "no window" from an answer of 0.
    [[nodiscard]] std::optional<int32_t> trySendRequest(int32_t a, int32_t b, int32_t c, int32_t d);
    [[nodiscard]] virtual bool postRequest(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual int32_t getRequestValue(int32_t index) const = 0;
    virtual void setRequestResult(int32_t value) = 0;

    // Message boxes shown by the window's thread for another thread, which waits.
    virtual void showInformationOnWindow(const char16_t* text) = 0;
    virtual void showErrorOnWindow(const char16_t* text) = 0;
    [[nodiscard]] virtual bool askYesNoOnWindow(const char16_t* text) = 0;

    virtual void attachSettings(IWindowSettings* settings, bool withVersion) = 0;
    virtual void saveBounds(bool endHoverHiding) = 0;
    virtual bool isOnScreen() const = 0;
    virtual void moveIntoScreen() = 0;
    virtual bool isSessionEnding() const = 0;
};

} // namespace s::gui
