#pragma once
// The top-level window: a box whose native window is a frame of its own, created and served
// by the window's interface thread (UIThread). Other threads reach it through sent
// messages: requests, message boxes, the hand-over of a second instance.
//
// Besides its components it carries the desktop behaviours of a main window: a caption from
// the language pack, keep on top, easy drag, a middle-click action, a notification-area
// icon and tray mode, bounds remembered in the application's settings, and a skinned frame
// (the skin's window drawer paints it, its region shapes it and the window answers the
// hit test with edge codes, so the window system resizes it by those edges).
//
// Windows are pooled with capacity 0: release() stops the thread and destroys the window.
//
// Threads. Every public operation may be called on any thread unless it says "window's
// thread": those that touch the native windows either run there directly or are sent there
// (a sent call waits for the window's thread, so a handler on that thread must not wait for
// the caller in turn); the flags any thread reads are atomic. The message handlers
// (handleMessage, afterMessage, createOnThread, destroyOnThread) are the window's thread's
// alone and assert it in debug builds. Building the window (adding components, menus,
// settings) happens on one thread at a time, before or while it is shown.
//
// Locks, in the order they may be taken: the window's own (listeners, title, closed), then
// the display's (see platform/display/Display.h). None is held while a listener is told.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "gui/IPopupMenu.h"
#include "gui/IWindow.h"
#include "gui/win/Box.h"
#include "gui/win/InvisibleWindow.h"
#include "gui/win/LanguageRelay.h"
#include "gui/win/WindowExtras.h"
#include "gui/win/WindowFrame.h"
#include "gui/win/WindowPlacement.h"
#include "gui/win/WindowTray.h"
#include "core/base/Held.h"
#include "core/base/Shared.h"
#include "lang/ILangListener.h"
#include "platform/display/Display.h"

namespace s::gui::drawer {
class Skinner;
}

namespace s::gui {
class IMenuEx;
class IPopupMenu;
} // namespace s::gui

namespace s::gui::win {

class UIThread;

class Window : public Box, public IWindow, public lang::ILangListener {
  public:
    static constexpr int32_t kPoolCapacity = 0;
    const char16_t* getClassName() const override { return u"s_gui_win_Window"; }
    base::IObject* newInstance() override;
    // Stops the thread (at most stopWaitMs()) and destroys the window. A thread that has
    // not ended by then keeps running detached; the window object lives until it ends.
    void release() override;

    // Private messages of the window (the platform's first private message number and on).
    static constexpr uint32_t kRequestMessage = plat::WM_USER + 1;     // lParam: the request
    static constexpr uint32_t kTrayMessage = WindowTray::kTrayMessage; // lParam: mouse message
    static constexpr uint32_t kComeToFrontMessage = plat::WM_USER + 3; // from a second instance
    static constexpr uint32_t kInformationMessage = plat::WM_USER + 4; // wParam: the text
    static constexpr uint32_t kErrorMessage = plat::WM_USER + 5;       // wParam: the text
    static constexpr uint32_t kQuestionMessage = plat::WM_USER + 6;    // wParam: the text
    static constexpr uint32_t kPrivateMessage = plat::WM_USER + 7;

    Window();
    ~Window() override;
    void reset() override;

    // How long release() waits for the thread (5000 ms; tests shorten it).
    static uint32_t stopWaitMs();
    static void setStopWaitMs(uint32_t ms);
    // Windows alive in the process (created and not yet destroyed).
    static int32_t liveCount();
    // Released windows whose thread never ended (stuck in a handler): they were left behind,
    // and a program that closes with one has not ended cleanly.
    static int32_t abandonedCount();

    UIThread* uiThread() const { return thread_; }
    plat::window::Hwnd invisibleHandle() const { return invisible_.handle(); }
    // The window's thread: creates the invisible window and the frame, hidden.
    bool createOnThread();
    // The window's thread, when its loop ends: the native windows go.
    void destroyOnThread();

    // IComponent / IContainer
    IWindow* getWindow() const override { return const_cast<Window*>(this); }
    void handleEvent(base::IObject* source, int32_t code) override;
    int32_t getInnerHeight() const override;
    int32_t getMinimumWidth() const override;
    int32_t getMinimumHeight() const override;
    int32_t getPreferredWidth() const override;
    int32_t getPreferredHeight() const override;
    void setVisible(bool show, bool recursive) override { (void)recursive, this->show(show, false); }
    void centerInParent() override;
    // Bounds and the frame drawer change on the window's thread, where the window paints:
    // from other threads they are sent there.
    void setLocation(int32_t x, int32_t y) override;
    void setSize(int32_t w, int32_t h) override;
    void setBounds(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void doLayout() override;
    // Without a manager of its own the window stacks its children in a column.
    ILayoutManager* defaultLayoutManager() const override;

    // IWindow
    IContainer* asContainer() override { return this; }
    void addListener(int32_t event, events::IEventListener* listener) override;
    bool isClosed() const override { return closed_.load(); }
    void close() override;
    void vetoClose() override { state_.closeVetoed = true; }
    [[nodiscard]] bool waitUntilClosed(uint32_t timeoutMs = 0) override;
    void show(bool visible, bool activate) override;
    void setActive(bool active) override;
    bool isActive() const override { return state_.active; }
    bool isMinimized() const override;
    void minimize() override;
    bool isMaximized() const override;
    void maximize() override;
    void restore() override;
    const char16_t* getTitle() override;
    void setTitle(const char16_t* text) override;
    void setTitleTextIds(int32_t titleId, int32_t versionId) override;
    void iconizeToTray() override;
    bool isInTray() const override { return tray_.isInTray(); }
    void setShowTrayIcon(bool show) override;
    void setCloseToTray(bool on) override { tray_.setCloseToTray(on); }
    bool isTrayIconShown() const override { return tray_.isIconShown(); }
    void setEasyDrag(bool on) override;
    void setKeepOnTop(bool on) override;
    bool isKeepOnTop() const override { return state_.keepOnTop; }
    void setMiddleClickAction(const char16_t* action) override;
    int32_t sendRequest(int32_t a, int32_t b, int32_t c, int32_t d) override;
    [[nodiscard]] bool postRequest(int32_t a, int32_t b, int32_t c, int32_t d) override;
    int32_t getRequestValue(int32_t index) const override;
    void setRequestResult(int32_t value) override { state_.requestResult = value; }
    void showInformationOnWindow(const char16_t* text) override;
    void showErrorOnWindow(const char16_t* text) override;
    [[nodiscard]] bool askYesNoOnWindow(const char16_t* text) override;
    void attachSettings(IWindowSettings* settings, bool withVersion) override;
    void saveBounds(bool endHoverHiding) override;
    bool isOnScreen() const override;
    void moveIntoScreen() override;
    bool isSessionEnding() const override { return state_.sessionEnding; }

    // More of the window's own operations.
    bool isEasyDrag() const { return state_.easyDrag; }
    const char16_t* getMiddleClickAction() const;
    void setPinTrayIcon(bool pin);
    void setTrayClickToggles(bool on) { tray_.setClickToggles(on); }
    void setPassDoubleClicks(bool on) { state_.passDoubleClicks = on; }
    void setCheckPositionOnShow(bool on) { placement_.setCheckPositionOnShow(on); }
    // Keeps the window inside the screen (the virtual screen with several monitors, the
    // work area with one) whenever it moves or changes size.
    void setKeepInScreen(bool on);
    // The frame's small (title, task bar) and large icons, also given to the invisible
    // window. An owned icon is destroyed when replaced and with the window.
    void setSmallIcon(plat::window::Hicon icon, bool owned);
    void setLargeIcon(plat::window::Hicon icon, bool owned);
    plat::window::Hicon getSmallIcon() const { return state_.smallIcon.icon; }
    plat::window::Hicon getLargeIcon() const { return state_.largeIcon.icon; }
    // The picture of the tray icon (a plain square of the background colour until set).
    void setTrayPicture(const plat::display::IconImage& picture);
    void setResizable(bool on);
    bool isResizable() const { return frame_.isResizable(); }
    void setMaximizeBox(bool on);
    void setMinimizeBox(bool on);
    // True: the window manager's frame; false: none (the window draws its own).
    void setNativeFrame(bool on);
    void setFrameDrawer(drawer::IWindow* drawer, bool owned);
    drawer::IWindow* getFrameDrawer() const { return frame_.getDrawer(); }
    // The window's language pack. Components attached to the window take it when they have
    // none and hear of a change of language through the window: whichever thread chooses the
    // language, the caption, menus and controls relabel on the window's thread, then event 20
    // is raised there.
    void setLocalizer(lang::Localizer* localizer);
    lang::Localizer* getLocalizer() const { return state_.localizer; }
    LanguageRelay& languageRelay() { return relay_; }
    void setSkinner(drawer::Skinner* skinner);
    drawer::Skinner* getSkinner() const { return state_.skinner; }
    void closeOn(IComponent* component);
    // The status bar, placed along the bottom of the client area; the window owns it from
    // then on (a replaced one is released, as is the last one with the window).
    void setStatusBar(IComponent* bar);
    IComponent* getStatusBar() const { return state_.statusBar; }
    void setMinWidth(int32_t w) { state_.minWidth = w; }
    void setMinHeight(int32_t h) { state_.minHeight = h; }
    void setKeepMinSize(bool width, bool height) { frame_.setKeepMinSize(width, height); }
    int32_t getLastKey() const { return state_.lastKey; }
    // Keyboard shortcuts of the window: `virtualKey` with exactly the `modifiers` held
    // (plat::MOD_CONTROL, MOD_SHIFT, MOD_ALT), pressed while the keyboard is in the window
    // or any control of it, raises event 28 with `id` instead of reaching the control. Any
    // thread (added on the window's).
    void addShortcut(uint32_t modifiers, uint32_t virtualKey, int32_t id);
    int32_t getLastShortcut() const { return state_.lastShortcut; }
    // The window's thread, from its message loop: true when `msg` was one of the shortcuts.
    bool takeShortcut(const plat::window::Msg& msg);
    // Lines the wheel turned (negative towards the user), valid while event 14 is raised.
    int32_t getWheelLines() const override { return state_.wheelLines; }

    // Menus. Commands arriving at the window go to the menu bar, else the tray menu, else the
    // pop-up menu, whichever holds the command. The tray menu opens above the pointer on a
    // right click on the tray icon (event 18 first); the pop-up menu opens below the pointer
    // on a right click in the window (event 3, then 19). An owned pop-up menu is released
    // when replaced and with the window. All of them relabel on the window's thread.
    void setMenu(IMenuEx* menu);
    IMenuEx* getMenu() const { return state_.menu; }
    void setTrayMenu(IPopupMenu* menu);
    IPopupMenu* getTrayMenu() const { return tray_.menu(); }
    void setPopupMenu(IPopupMenu* menu, bool owned);
    IPopupMenu* getPopupMenu() const { return state_.popupMenu; }

    // The clipboard-viewer chain: while joined, event 27 is raised whenever the clipboard's
    // contents change (in this program or another); changes are passed on along the chain.
    void setClipboardViewer(bool on);
    bool isClipboardViewer() const { return state_.clipboardViewer; }
    // Keeps the window centred under the pointer (re-centred on activation, mouse moves,
    // showing and every 100 ms while shown).
    void setFollowCursor(bool on);
    bool isFollowCursor() const { return state_.followCursor; }
    // Hides the pointer over the window (back as the arrow over the tray icon).
    void setHideCursor(bool on);
    bool isHideCursor() const { return state_.hideCursor; }
    bool isSuspended() const { return state_.suspended; }
    // The sizing rectangle, valid while event 8 (kSizing) is raised.
    plat::Rect& sizingRect() { return frame_.sizingRect(); }
    int32_t sizingEdge() const { return frame_.sizingEdge(); }

    // A later start of the program handed over its command line: on any thread, brings the
    // window to the front (message 1027) and passes the paths on as a drop. Paths are raw
    // bytes as the command line gave them.
    void onSecondInstance(const std::vector<std::string>& paths);

    // Answer of the frame hit test at (x, y) relative to the window's top-left corner of a
    // w × h window: an edge or corner code in the 5-pixel bands (30-pixel corner zones),
    // otherwise HTCLIENT.
    static int32_t frameHitCode(int32_t x, int32_t y, int32_t w, int32_t h) {
        return WindowFrame::hitCode(x, y, w, h);
    }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;
    void afterMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                      plat::LParam lParam) override;

    // Opacity, hiding while the mouse is over the window, system-wide hot keys and numbered
    // timers. Opacity and hover hiding set from another thread change on the window's thread.
    void setOpacity(int32_t percent, bool onlyWhileOnTop);
    void setHoverHide(bool enable, int32_t mode, bool onlyWhileOnTop, int32_t delaySeconds,
                      int32_t shrunkWidth, int32_t shrunkHeight, bool shiftKeeps);
    bool isShrunk() const { return extras_.isShrunk(); }
    bool isFaded() const { return extras_.isFaded(); }
    bool isHoverHidden() const { return extras_.isHoverHidden(); }
    bool registerHotKey(bool alt, bool ctrl, bool shift, bool win, uint32_t key, const char16_t* name,
                        bool showError) {
        return extras_.registerHotKey(alt, ctrl, shift, win, key, name, showError);
    }
    void unregisterHotKey(const char16_t* name) { extras_.unregisterHotKey(name); }
    void unregisterAllHotKeys() { extras_.unregisterAllHotKeys(); }
    bool isHotKey(const char16_t* name) const { return extras_.isHotKey(name); }
    bool startTimer(uint64_t id, uint32_t periodMs) { return extras_.startTimer(id, periodMs); }
    void stopTimer(uint64_t id) { extras_.stopTimer(id); }
    uint64_t getTimerId() const { return extras_.getTimerId(); }
    void markTimerHandled() { extras_.markTimerHandled(); }
    WindowExtras& extras() { return extras_; }

    // Placement and size by the window's own rules.
    void setScreenX(int32_t x) { setLocation(x, y_); }
    void setScreenY(int32_t y) { setLocation(x_, y); }
    // Back to the normal size and place from minimised or maximised.
    void showNormal();
    void setKeepMinSize(bool on) { setKeepMinSize(on, on); }
    void shrinkHeightToMinimum() { setSize(width_, getMinimumHeight()); }
    void shrinkToMinimum() { setSize(getMinimumWidth(), getMinimumHeight()); }
    void sizeToPreferred() { setSize(getPreferredWidth(), getPreferredHeight()); }
    // What the window takes beside its inner area (the status bar's height below it).
    int32_t getFrameWidth() const { return width_ - getInnerWidth(); }
    int32_t getFrameHeight() const { return height_ - getInnerHeight(); }
    // The inner size is set through the outer one, the frame added.
    void setInnerWidth(int32_t w) override { setWidth(w + getFrameWidth()); }
    void setInnerHeight(int32_t h) override { setHeight(h + getFrameHeight()); }
    // A fixed size of the window is also its size at once (a negative one is none).
    void setFixedWidth(int32_t px, bool notifyParent) override;
    void setFixedHeight(int32_t px, bool notifyParent) override;
    void setFixedWidth(int32_t px) { setFixedWidth(px, false); }
    void setFixedHeight(int32_t px) { setFixedHeight(px, false); }

    // The frame's parts: its system menu (with it close and the boxes), its caption, the
    // tool-window kind (a small palette, no task-bar button of its own unless the
    // application-window style asks for one), the sunken edge around the client area, and
    // the application-window style (a task-bar button in any case).
    void setSystemMenu(bool on);
    void setCaption(bool on);
    void setToolWindow(bool on);
    void setClientEdge(bool on);
    void setAppWindowStyle(bool on);
    bool isAppWindowStyle() const { return frame_.isAppWindowStyle(); }
    // The tray icon alone, without tray mode: shown or removed (a pinned one stays).
    void setTrayIcon(bool on);
    // A shown tray icon takes the window's current picture and title again.
    void updateTrayIcon();
    // Blocks the user's input to the window (as a modal dialog over it does), or lets it in.
    void setInputBlocked(bool blocked);
    bool isInputBlocked() const;
    // Gives the window the keyboard focus.
    void setFocus();
    // The window gets the Tab key as if it had been pressed (event 12 with key 9).
    void sendTab();

    // Point capture: the pointer becomes a cross over the whole screen until the user
    // presses a button anywhere (or the capture goes elsewhere); then the pointer's position
    // is stored and event 17 is raised.
    void startPointCapture();
    bool isPointCapture() const { return state_.pointCapture; }
    int32_t getCapturedX() const { return state_.capturedX; }
    int32_t getCapturedY() const { return state_.capturedY; }

    // Writes a PNG picture of the window shown one pixel inside this window's top-left
    // corner (the top-most there: this window itself while it is shown on top), as the
    // screen shows it, clipped to the screen. False when nothing could be read or written.
    bool pictureOfWindowBelow(const char16_t* path);

    // lang::ILangListener
    void languageChanged(lang::Localizer* localizer, int32_t code) override;

  private:
    struct Request {
        int32_t values[4] = {0, 0, 0, 0};
    };
    // What the middle button does (the settings' texts "DoNothing", "Close", "Iconize").
    enum class MiddleClick : uint8_t { kDoNothing, kClose, kIconize };
    // An icon of the frame, destroyed with the slot when the window owns it.
    struct IconSlot {
        struct Destroy {
            void operator()(plat::window::Hicon icon) const;
        };
        plat::window::Hicon icon = nullptr;
        std::unique_ptr<std::remove_pointer_t<plat::window::Hicon>, Destroy> owned;
    };
    // The window's own state, its defaults written once: a window going back to its pool
    // returns to them with `state_ = State{}`. Flags that the window's thread changes and any
    // thread may read are Shared; everything else belongs to the window's thread (or to the
    // thread building the window before it is shown).
    struct State {
        IWindowSettings* settings = nullptr;
        lang::Localizer* localizer = nullptr;
        drawer::Skinner* skinner = nullptr;
        IComponent* statusBar = nullptr;
        std::vector<IComponent*> closeTriggers;
        int32_t titleTextId = -1, versionTextId = -1;

        base::Shared<bool> shown{false}, active{false}, sessionEnding{false};
        base::Shared<uint64_t> deactivatedAt{0};
        bool closeVetoed = false, suspended = false;

        base::Shared<bool> easyDrag{false}, keepOnTop{false};
        base::Shared<MiddleClick> middleClick{MiddleClick::kDoNothing};
        bool passDoubleClicks = true;

        IconSlot smallIcon, largeIcon;
        int32_t minWidth = -1, minHeight = -1;
        int32_t lastKey = 0;
        struct Shortcut {
            uint32_t modifiers;
            uint32_t virtualKey;
            int32_t id;
        };
        std::vector<Shortcut> shortcuts;
        int32_t lastShortcut = 0;
        int32_t requestValues[4] = {0, 0, 0, 0};
        int32_t requestResult = 0;
        int32_t wheelLines = 0;

        IMenuEx* menu = nullptr;
        IPopupMenu* popupMenu = nullptr;
        base::Held<IPopupMenu> ownedPopupMenu; // the pop-up menu when the window owns it

        base::Shared<bool> clipboardViewer{false};
        plat::window::Hwnd nextViewer = nullptr;
        base::Shared<bool> followCursor{false}, hideCursor{false};
        base::Shared<bool> pointCapture{false};
        base::Shared<int32_t> capturedX{0}, capturedY{0};
    };
    // The window as its parts (extras, tray, frame, placement) see it.
    class PartsHost;

    // The window's thread: asserts it in debug builds (no-op before the thread exists).
    void assertOwnThread() const;
    bool onOwnThread() const;
    void resetWindow();
    void leaveSession();
    // True when the caller is not the window's thread and `job` ran there.
    bool sentToOwnThread(const std::function<void()>& job);
    void releaseStatusBar();
    // Sent to the window's thread with a bound for taking it; 0 without a window or in time.
    plat::LResult sendBounded(uint32_t message, plat::WParam wParam, plat::LParam lParam);
    void raise(int32_t event);
    bool stopThread();
    void updateCaption();
    void onClose(plat::LResult& result);
    // Records the state and wakes the threads waiting for the close.
    void setClosed(bool closed);
    void onPositionChanged();
    void onSize(plat::WParam kind);
    void middleClick();
    void forwardDrop(plat::WParam drop);
    void setIcon(uint32_t which, plat::window::Hicon icon, bool owned);
    void relabelOnOwnThread(lang::Localizer* localizer);
    bool routeCommand(int32_t id);
    void openPopupMenu();
    plat::LResult windowWheel(plat::WParam wParam, plat::LParam lParam);
    void recentre();
    void hidePointer();
    void leaveClipboardChain();
    void releasePopupMenu();
    void endPointCapture();
    bool handlePointCapture(plat::LResult& result, uint32_t message);
    void onActivate(bool active);
    void onClipboardChain(uint32_t message, plat::WParam wParam, plat::LParam lParam);
    bool hasListeners(int32_t event) const;

    UIThread* thread_ = nullptr;
    InvisibleWindow invisible_;
    uint64_t sessionListener_ = 0;
    // Listeners are added on any thread and told on the window's thread.
    mutable std::mutex listenersMutex_;
    std::vector<events::IEventListener*> listeners_[kEventCount + 1];
    // The caption, set and read on any thread.
    mutable std::mutex titleMutex_;
    std::u16string title_;
    // Waiters of waitUntilClosed sleep until the window closes.
    std::atomic<bool> closed_{false};
    std::mutex closedMutex_;
    std::condition_variable closedChanged_;

    State state_;
    std::unique_ptr<PartsHost> parts_;
    WindowExtras extras_;
    WindowTray tray_;
    WindowFrame frame_;
    WindowPlacement placement_;
    LanguageRelay relay_{this};
};

} // namespace s::gui::win
