#include "gui/win/Window.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "gui/IButton.h"
#include "gui/ILabel.h"
#include "gui/IMenuEx.h"
#include "gui/IPopupMenu.h"
#include "gui/IWindowSettings.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/IWindow.h"
#include "gui/drawer/Skinner.h"
#include "gui/events/IEventListener.h"
#include "gui/layout/Vertical.h"
#include "gui/win/MessageBoxW.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/UIThread.h"
#include "lang/Localizer.h"
#include "platform/process/Process.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/Drop.h"
#include "platform/shell/Tray.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;

namespace {

std::atomic<uint32_t> stopWait{5000};
std::atomic<int32_t> live{0};

// How long the constructor waits for each step of the start-up handshake before giving up
// (a thread that cannot start at all must not hang the program).
constexpr uint32_t kHandshakeLimitMs = 10000;
constexpr uint32_t kHandshakeStepMs = 1;

// The platform timer that keeps a window that follows the pointer centred under it.
constexpr uintptr_t kRecentreTimer = 100;
constexpr uint32_t kRecentreMs = 100;

// Files dropped on a window's boxes are read through the desktop services, unless the
// program has chosen other queries.
void useShellDropQueries() {
    if (Toolkit::dropQueries().count) return;
    using plat::shell::Hdrop;
    Toolkit::DropQueries q;
    q.count = [](plat::WParam d) {
        return plat::shell::dragQueryFile(reinterpret_cast<Hdrop>(d), plat::shell::DRAGQUERY_COUNT, nullptr,
                                          0);
    };
    q.length = [](plat::WParam d, uint32_t i) {
        return plat::shell::dragQueryFile(reinterpret_cast<Hdrop>(d), i, nullptr, 0);
    };
    q.name = [](plat::WParam d, uint32_t i, char16_t* buffer, uint32_t capacity) {
        return plat::shell::dragQueryFile(reinterpret_cast<Hdrop>(d), i, buffer, capacity);
    };
    q.cut = [](plat::WParam d) { return plat::shell::dragQueryCut(reinterpret_cast<Hdrop>(d)); };
    q.finish = [](plat::WParam d) { plat::shell::dragFinish(reinterpret_cast<Hdrop>(d)); };
    Toolkit::setDropQueries(q);
}

// ---- The end of the session ----------------------------------------------------------
//
// A desktop session that ends sends its programs SIGTERM (a closed terminal SIGHUP). Each
// window then hears the end of the session, as it does when the display goes away, closes
// and lets the application save its settings. The handler only writes to a pipe; a thread
// of its own turns that into messages.

struct Sessions {
    std::mutex mutex;
    std::set<Window*> windows;
    int pipe[2] = {-1, -1};
};

Sessions& sessions() {
    static Sessions* s = new Sessions;
    return *s;
}

void onTerminationSignal(int) {
    int saved = errno;
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(sessions().pipe[1], &c, 1);
    errno = saved;
}

void watchSessionEnd() {
    Sessions& s = sessions();
    char c;
    while (::read(s.pipe[0], &c, 1) > 0 || errno == EINTR) {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (Window* w : s.windows)
            if (w->handle()) w::postMessage(w->handle(), plat::WM_ENDSESSION, 1, 0);
    }
}

void installSessionWatch() {
    static std::once_flag once;
    std::call_once(once, [] {
        Sessions& s = sessions();
        if (::pipe2(s.pipe, O_CLOEXEC) != 0) return;
        std::thread(watchSessionEnd).detach();
        struct sigaction sa {};
        sa.sa_handler = &onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    });
}

void joinSession(Window* w) {
    installSessionWatch();
    std::lock_guard<std::mutex> lock(sessions().mutex);
    sessions().windows.insert(w);
}

void leaveSession(Window* w) {
    std::lock_guard<std::mutex> lock(sessions().mutex);
    sessions().windows.erase(w);
}

} // namespace

// ---- Life -----------------------------------------------------------------------------

Window::Window() {
    ++live;
    useShellDropQueries();
    resetWindow();
    thread_ = new UIThread;
    if (!thread_->start()) {
        Toolkit::reportFailure(nullptr, u"Window Creation Failed!");
        return;
    }
    // The thread reports that it runs; then it gets the window and creates the native one.
    // Both sides poll in short steps: opening a window is on the path to the first picture.
    uint64_t end = plat::thread::tickMs64() + kHandshakeLimitMs;
    while (!thread_->isStarted() && plat::thread::tickMs64() < end)
        plat::thread::sleepMs(kHandshakeStepMs);
    thread_->handOver(this);
    while (!thread_->isReady() && plat::thread::tickMs64() < end)
        plat::thread::sleepMs(kHandshakeStepMs);
    joinSession(this);
}

Window::~Window() {
    leaveSession(this);
    releaseStatusBar();
    releasePopupMenu(); // an owned pop-up menu goes with the window on every path
    if (smallIcon_ && ownsSmallIcon_) w::destroyIcon(smallIcon_);
    if (largeIcon_ && ownsLargeIcon_ && largeIcon_ != smallIcon_) w::destroyIcon(largeIcon_);
    if (thread_) {
        if (!thread_->isRunning() || thread_->stop(stopWaitMs())) delete thread_;
        // A thread still running here was abandoned by release(): never reached.
    }
    --live;
}

base::IObject* Window::newInstance() {
    return static_cast<base::IObject*>(static_cast<Box*>(s::thread::take<Window>()));
}

uint32_t Window::stopWaitMs() {
    return stopWait.load();
}

void Window::setStopWaitMs(uint32_t ms) {
    stopWait = ms;
}

int32_t Window::liveCount() {
    return live.load();
}

bool Window::stopThread() {
    if (!thread_ || !thread_->isRunning()) return true;
    // A window released by a handler on its own thread cannot wait for that thread.
    if (plat::thread::currentThreadId() == thread_->threadId()) {
        thread_->postThreadMessage(plat::WM_QUIT, 0, 0);
        return false;
    }
    return thread_->stop(stopWaitMs());
}

void Window::release() {
    leaveSession(this);
    if (localizer_) localizer_->removeListener(this);
    if (skinner_) skinner_->removeListener(this);
    localizer_ = nullptr;
    skinner_ = nullptr;
    relay_.setLocalizer(nullptr);
    relay_.setSkinner(nullptr);
    if (stopThread()) {
        s::thread::giveBack<Window>(this);
        return;
    }
    // The thread is stuck in a handler (or is this very thread): it keeps the window object
    // it works on until it ends, and nobody waits for it. Nothing is suspended or freed under
    // it, so the locks it holds are released normally.
    std::thread([this] {
        while (!thread_->wait(1000)) {
        }
        s::thread::giveBack<Window>(this);
    }).detach();
}

void Window::reset() {
    Box::reset();
    releaseStatusBar();
    releasePopupMenu();
    resetWindow();
}

void Window::releaseStatusBar() {
    IComponent* bar = statusBar_;
    statusBar_ = nullptr;
    if (!bar) return;
    bar->setParent(nullptr);
    bar->release();
}

void Window::resetWindow() {
    for (auto& list : listeners_)
        list.clear();
    closeTriggers_.clear();
    relay_.clear();
    menu_ = nullptr;
    trayMenu_ = nullptr;
    popupMenu_ = nullptr;
    ownsPopupMenu_ = false;
    clipboardViewer_ = false;
    nextViewer_ = nullptr;
    followCursor_ = hideCursor_ = false;
    windowWheelLines_ = 0;
    appWindowStyle_ = true;
    pointCapture_ = false;
    capturedX_ = capturedY_ = 0;
    settings_ = nullptr;
    statusBar_ = nullptr;
    frameDrawer_ = nullptr;
    title_.clear();
    titleTextId_ = versionTextId_ = -1;
    resizable_ = maximizeBox_ = minimizeBox_ = true;
    shown_ = false;
    setClosed(false);
    closeVetoed_ = maximized_ = false;
    active_ = false;
    deactivatedAt_ = 0;
    restoreRect_ = plat::Rect{0, 0, 500, 500};
    sessionEnding_ = false;
    suspended_ = false;
    easyDrag_ = keepOnTop_ = false;
    middleClickAction_ = u"DoNothing";
    passDoubleClicks_ = checkPositionOnShow_ = true;
    keepInScreen_ = false;
    trayIconShown_ = false;
    inTray_ = false;
    showTrayIcon_ = pinTrayIcon_ = closeToTray_ = false;
    trayClickToggles_ = true;
    minWidthExplicit_ = minHeightExplicit_ = -1;
    keepMinWidth_ = keepMinHeight_ = true;
    sizingEdge_ = 0;
    sizingRect_ = plat::Rect{};
    lastKey_ = 0;
    std::fill(std::begin(requestValues_), std::end(requestValues_), 0);
    requestResult_ = 0;
    extras_.reset();
    // A window is opaque, takes its own clicks, starts hidden and 500 × 500.
    transparent_ = false;
    setHitTransparent(false);
    setLayoutColumn();
    visible_ = false;
    width_ = height_ = 500;
}

bool Window::createOnThread() {
    if (!invisible_.create()) return false;
    if (!Toolkit::ensureWindowClass() ||
        !createEx(plat::WS_EX_APPWINDOW, kWindowClassName, title_.c_str(),
                  plat::WS_OVERLAPPEDWINDOW | plat::WS_CLIPCHILDREN,
                  plat::Rect{x_, y_, x_ + width_, y_ + height_}, nullptr, 0)) {
        Toolkit::reportFailure(nullptr, u"Window Creation Failed!");
        invisible_.close();
        return false;
    }
    return true;
}

void Window::destroyOnThread() {
    removeTrayIcon();
    leaveClipboardChain();
    if (handle()) {
        w::killTimer(handle(), kRecentreTimer);
        extras_.onDestroy();
        // The components stay; their native windows go with the frame.
        destroyWindow();
    }
    invisible_.close();
    shown_ = false;
    visible_ = false;
}

// ---- Calls from other threads --------------------------------------------------------

namespace {

// A call made on another thread, carried to the window's thread.
constexpr uint32_t kCallMessage = plat::WM_APP + 16;
enum Call : int32_t {
    kCallLocation,
    kCallSize,
    kCallBounds,
    kCallFrameDrawer,
    kCallOpacity,
    kCallHoverHide,
    kCallLayout
};
struct HoverHideArgs {
    bool enable;
    int32_t mode;
    bool onlyWhileOnTop;
    int32_t delaySeconds, shrunkWidth, shrunkHeight;
    bool shiftKeeps;
};
struct CallData {
    int32_t what;
    plat::Rect bounds;
    void* pointer;
    bool flag;
};

} // namespace

bool Window::sentToOwnThread(int32_t what, const plat::Rect& bounds, void* pointer, bool flag) {
    w::Hwnd h = handle();
    if (!h || !thread_ || plat::thread::currentThreadId() == thread_->threadId()) return false;
    CallData call{what, bounds, pointer, flag};
    w::sendMessage(h, kCallMessage, 0, reinterpret_cast<plat::LParam>(&call));
    return true;
}

void Window::setLocation(int32_t x, int32_t y) {
    if (!sentToOwnThread(kCallLocation, plat::Rect{x, y, 0, 0})) Box::setLocation(x, y);
}

void Window::setSize(int32_t w, int32_t h) {
    if (sentToOwnThread(kCallSize, plat::Rect{0, 0, w, h})) return;
    extras_.endHoverHiding(); // the new size replaces the full size a shrink would restore
    Box::setSize(w, h);
}

void Window::setBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (sentToOwnThread(kCallBounds, plat::Rect{x, y, x + w, y + h})) return;
    extras_.endHoverHiding();
    Box::setBounds(x, y, w, h);
}

void Window::setOpacity(int32_t percent, bool onlyWhileOnTop) {
    if (!sentToOwnThread(kCallOpacity, plat::Rect{percent, 0, 0, 0}, nullptr, onlyWhileOnTop))
        extras_.setOpacity(percent, onlyWhileOnTop);
}

void Window::setHoverHide(bool enable, int32_t mode, bool onlyWhileOnTop, int32_t delaySeconds,
                          int32_t shrunkWidth, int32_t shrunkHeight, bool shiftKeeps) {
    HoverHideArgs args{enable, mode, onlyWhileOnTop, delaySeconds, shrunkWidth, shrunkHeight, shiftKeeps};
    if (!sentToOwnThread(kCallHoverHide, plat::Rect{}, &args))
        extras_.setHoverHide(enable, mode, onlyWhileOnTop, delaySeconds, shrunkWidth, shrunkHeight,
                             shiftKeeps);
}

void Window::extrasInform(const char16_t* text) {
    informationBox(text);
}

// ---- Events ---------------------------------------------------------------------------

void Window::addListener(int32_t event, events::IEventListener* listener) {
    if (event < 1 || event > kEventCount || !listener) return;
    listeners_[event].push_back(listener);
}

void Window::raise(int32_t event) {
    // A copy: a listener may add listeners while it is told.
    std::vector<events::IEventListener*> list = listeners_[event];
    for (events::IEventListener* l : list)
        l->handleEvent(static_cast<Box*>(this), event);
}

void Window::handleEvent(base::IObject* source, int32_t code) {
    if (skinner_ && source == static_cast<base::IObject*>(skinner_)) {
        drawer::ISkin* skin = skinner_->getCurrent();
        setFrameDrawer(skin ? skin->getWindow() : nullptr, false);
        if (settings_ && skin) settings_->setSkinName(skin->getName());
        return;
    }
    for (IComponent* c : closeTriggers_)
        if (source == static_cast<base::IObject*>(c)) {
            close();
            return;
        }
    Box::handleEvent(source, code);
}

void Window::closeOn(IComponent* component) {
    if (!component) return;
    closeTriggers_.push_back(component);
    // Whatever reports clicks (a box, a button, a label) closes the window with its click.
    if (auto* button = dynamic_cast<IButton*>(component))
        button->addClickListener(this);
    else if (auto* label = dynamic_cast<ILabel*>(component))
        label->addClickListener(this);
    else if (auto* box = dynamic_cast<IBox*>(component))
        box->addClickListener(this);
}

// ---- Caption --------------------------------------------------------------------------

const char16_t* Window::getTitle() {
    if (handle()) title_ = w::windowText(handle());
    return title_.c_str();
}

void Window::setTitle(const char16_t* text) {
    title_ = text ? text : u"";
    if (handle()) w::setWindowText(handle(), title_.c_str());
    if (trayIconShown_) {
        plat::shell::NotifyIconData d;
        d.hwnd = handle();
        d.flags = plat::shell::NIF_TIP;
        d.tip = title_;
        plat::shell::shellNotifyIcon(plat::shell::NIM_MODIFY, d);
    }
}

void Window::setTitleTextIds(int32_t titleId, int32_t versionId) {
    titleTextId_ = titleId;
    versionTextId_ = versionId;
    if (localizer_) updateCaption();
}

void Window::updateCaption() {
    if (!localizer_ || titleTextId_ < 0) return;
    std::u16string caption = localizer_->textOf(titleTextId_);
    if (versionTextId_ >= 0) {
        caption += u" v";
        caption += localizer_->textOf(versionTextId_);
    }
    setTitle(caption.c_str());
}

void Window::setLocalizer(lang::Localizer* localizer) {
    if (localizer_ == localizer) return;
    if (localizer_) localizer_->removeListener(this);
    localizer_ = localizer;
    relay_.setLocalizer(localizer);
    if (!localizer_) return;
    localizer_->addListener(this);
    if (titleTextId_ >= 0) updateCaption();
}

void Window::languageChanged(lang::Localizer* localizer, int32_t) {
    if (!localizer || localizer != localizer_) return;
    // One trip to the window's thread for the whole window: its components hear of the
    // change from the relay there, where they paint and lay out.
    Toolkit::runOnThreadOf(handle(), [this, localizer] { relabelOnOwnThread(localizer); });
}

void Window::relabelOnOwnThread(lang::Localizer* localizer) {
    updateCaption();
    relay_.relabel(localizer);
    raise(kLanguageChanged);
}

void Window::setSkinner(drawer::Skinner* skinner) {
    if (skinner_ == skinner) return;
    if (skinner_) skinner_->removeListener(this);
    skinner_ = skinner;
    relay_.setSkinner(skinner);
    if (!skinner_) return;
    drawer::ISkin* skin = skinner_->getCurrent();
    setFrameDrawer(skin ? skin->getWindow() : nullptr, false);
    skinner_->addListener(this);
}

// ---- Frame ----------------------------------------------------------------------------

void Window::setStyleBits(uint32_t add, uint32_t remove, bool ex) {
    if (!handle()) return;
    int32_t index = ex ? plat::GWL_EXSTYLE : plat::GWL_STYLE;
    uint32_t style = uint32_t(w::getWindowLong(handle(), index));
    uint32_t next = (style & ~remove) | add;
    if (next == style) return;
    w::setWindowLong(handle(), index, intptr_t(next));
    w::setWindowPos(handle(), nullptr, 0, 0, 0, 0,
                    plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE |
                        plat::SWP_FRAMECHANGED);
}

void Window::setNativeFrame(bool on) {
    constexpr uint32_t kExEdges = plat::WS_EX_WINDOWEDGE | plat::WS_EX_CLIENTEDGE | plat::WS_EX_STATICEDGE;
    uint32_t boxes = (maximizeBox_ ? plat::WS_MAXIMIZEBOX : 0) | (minimizeBox_ ? plat::WS_MINIMIZEBOX : 0);
    if (on) {
        setStyleBits(plat::WS_OVERLAPPEDWINDOW | (resizable_ ? 0 : 0), plat::WS_POPUP, false);
        if (!resizable_) setStyleBits(0, plat::WS_THICKFRAME, false);
        setStyleBits(kExEdges, 0, true);
    } else {
        setStyleBits(plat::WS_POPUP | plat::WS_SYSMENU | boxes | (resizable_ ? plat::WS_THICKFRAME : 0),
                     plat::WS_CAPTION | plat::WS_MAXIMIZEBOX | plat::WS_MINIMIZEBOX |
                         (resizable_ ? 0 : plat::WS_THICKFRAME),
                     false);
        setStyleBits(0, kExEdges, true);
    }
}

void Window::setStyleBit(uint32_t bit, bool on, bool ex) {
    if (on)
        setStyleBits(bit, 0, ex);
    else
        setStyleBits(0, bit, ex);
}

void Window::setSystemMenu(bool on) {
    setStyleBit(plat::WS_SYSMENU, on, false);
}

void Window::setCaption(bool on) {
    setStyleBit(plat::WS_CAPTION, on, false);
}

void Window::setToolWindow(bool on) {
    setStyleBit(plat::WS_EX_TOOLWINDOW, on, true);
}

void Window::setClientEdge(bool on) {
    setStyleBit(plat::WS_EX_CLIENTEDGE, on, true);
}

void Window::setAppWindowStyle(bool on) {
    appWindowStyle_ = on;
    if (!handle()) return;
    // Task bars read the kind of a window when it is mapped: a shown one goes and comes back.
    bool wasShown = shown_ && !isMinimized();
    if (wasShown) w::showWindow(handle(), plat::SW_HIDE);
    setStyleBit(plat::WS_EX_APPWINDOW, on, true);
    if (wasShown) w::showWindow(handle(), plat::SW_SHOWNA);
}

void Window::setResizable(bool on) {
    resizable_ = on;
    setStyleBit(plat::WS_THICKFRAME, on, false);
}

void Window::setMaximizeBox(bool on) {
    maximizeBox_ = on;
    setStyleBit(plat::WS_MAXIMIZEBOX, on, false);
}

void Window::setMinimizeBox(bool on) {
    minimizeBox_ = on;
    setStyleBit(plat::WS_MINIMIZEBOX, on, false);
}

void Window::setFrameDrawer(drawer::IWindow* drawer, bool owned) {
    if (sentToOwnThread(kCallFrameDrawer, plat::Rect{}, drawer, owned)) return;
    frameDrawer_ = drawer;
    // The box paints its background through the drawer: the frame is part of the picture.
    setBackgroundDrawer(drawer, owned);
    setNativeFrame(drawer == nullptr);
    applyShape();
    repaint();
}

void Window::applyShape() {
    if (!handle()) return;
    if (!frameDrawer_) {
        w::setWindowRgn(handle(), nullptr, true);
        return;
    }
    gdi::Hrgn rgn = frameDrawer_->createRegion(0, 0, width_, height_);
    if (rgn && !w::setWindowRgn(handle(), rgn, true)) gdi::deleteRegion(rgn);
}

int32_t Window::frameHitCode(int32_t x, int32_t y, int32_t w, int32_t h) {
    constexpr int32_t kBand = 5, kCorner = 30;
    if (x > w - kBand)
        return y > h - kCorner ? plat::HTBOTTOMRIGHT : y < kCorner ? plat::HTTOPRIGHT : plat::HTRIGHT;
    if (y > h - kBand)
        return x > w - kCorner ? plat::HTBOTTOMRIGHT : x < kCorner ? plat::HTBOTTOMLEFT : plat::HTBOTTOM;
    if (x < kBand) return y > h - kCorner ? plat::HTBOTTOMLEFT : y < kCorner ? plat::HTTOPLEFT : plat::HTLEFT;
    if (y < kBand) return x > w - kCorner ? plat::HTTOPRIGHT : x < kCorner ? plat::HTTOPLEFT : plat::HTTOP;
    return plat::HTCLIENT;
}

plat::LResult Window::hitTest(plat::WParam wParam, plat::LParam lParam) {
    plat::LResult answer = defaultProc(plat::WM_NCHITTEST, wParam, lParam);
    if (answer != plat::HTCLIENT) return answer;
    bool rightHeld = (w::getAsyncKeyState(plat::VK_RBUTTON) & 0x8000) != 0;
    if (frameDrawer_ && resizable_ && !isMaximized()) {
        plat::Rect r;
        w::getWindowRect(handle(), &r);
        int32_t code = frameHitCode(plat::xOfLParam(lParam) - r.left, plat::yOfLParam(lParam) - r.top,
                                    r.width(), r.height());
        if (code != plat::HTCLIENT) return code;
    }
    if (easyDrag_ && !rightHeld) return plat::HTCAPTION;
    return answer;
}

void Window::sizingRules(plat::WParam edge, plat::Rect* rect) {
    // The platform's edge codes, in the window's numbering (1 left, 2 right, 3 top,
    // 4 bottom, 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right).
    static constexpr int32_t kEdge[9] = {0, 1, 2, 3, 5, 6, 4, 7, 8};
    sizingEdge_ = edge <= 8 ? kEdge[edge] : 0;
    sizingRect_ = *rect;
    int32_t maxH = workAreaOfWindow().height();
    bool bottomEdge = sizingEdge_ == 4 || sizingEdge_ == 7 || sizingEdge_ == 8;
    if (maxH > 0 && sizingRect_.height() > maxH) {
        if (bottomEdge)
            sizingRect_.bottom = sizingRect_.top + maxH;
        else
            sizingRect_.top = sizingRect_.bottom - maxH;
    }
    raise(kSizing);
    if (keepMinWidth_) {
        int32_t minW = getMinimumWidth();
        if (sizingRect_.width() < minW) {
            if (sizingEdge_ == 1 || sizingEdge_ == 5 || sizingEdge_ == 7)
                sizingRect_.left = sizingRect_.right - minW;
            else
                sizingRect_.right = sizingRect_.left + minW;
        }
    }
    if (keepMinHeight_) {
        int32_t minH = getMinimumHeight();
        if (sizingRect_.height() < minH) {
            if (sizingEdge_ == 3 || sizingEdge_ == 5 || sizingEdge_ == 6)
                sizingRect_.top = sizingRect_.bottom - minH;
            else
                sizingRect_.bottom = sizingRect_.top + minH;
        }
    }
    *rect = sizingRect_;
}

// ---- Geometry -------------------------------------------------------------------------

plat::Rect Window::workAreaOfWindow() const {
    w::MonitorInfo mi;
    w::Hmonitor m = handle() ? w::monitorFromWindow(handle(), plat::MONITOR_DEFAULTTONEAREST)
                             : w::monitorFromRect(plat::Rect{x_, y_, x_ + width_, y_ + height_},
                                                  plat::MONITOR_DEFAULTTONEAREST);
    if (m && w::getMonitorInfo(m, &mi)) return mi.work;
    return plat::Rect{0, 0, w::getSystemMetrics(plat::SM_CXSCREEN), w::getSystemMetrics(plat::SM_CYSCREEN)};
}

int32_t Window::getInnerHeight() const {
    int32_t h = Box::getInnerHeight();
    if (statusBar_ && statusBar_->isShown()) h -= statusBar_->getPreferredHeight();
    return std::max(h, 0);
}

int32_t Window::getMinimumWidth() const {
    if (minWidthExplicit_ >= 0) return minWidthExplicit_;
    if (fixedWidth_ >= 0) return fixedWidth_;
    if (getChildCount() == 0) return 0;
    return Box::getMinimumWidth();
}

int32_t Window::getMinimumHeight() const {
    if (minHeightExplicit_ >= 0) return minHeightExplicit_;
    if (fixedHeight_ >= 0) return fixedHeight_;
    if (getChildCount() == 0) return 0;
    int32_t h = Box::getMinimumHeight();
    if (statusBar_ && statusBar_->isShown()) h += statusBar_->getPreferredHeight();
    return h;
}

int32_t Window::getPreferredWidth() const {
    return fixedWidth_ >= 0 ? fixedWidth_ : workAreaOfWindow().width();
}

int32_t Window::getPreferredHeight() const {
    return fixedHeight_ >= 0 ? fixedHeight_ : workAreaOfWindow().height();
}

void Window::doLayout() {
    // The controls belong to the window's thread: laid out there, each placement is a plain
    // call instead of a round trip from the thread that asked.
    if (sentToOwnThread(kCallLayout, plat::Rect{})) return;
    Box::doLayout();
    if (statusBar_ && statusBar_->isShown()) {
        int32_t h = statusBar_->getPreferredHeight();
        statusBar_->setLocation(0, height_ - h);
        statusBar_->setSizeClamped(width_, h);
    }
}

ILayoutManager* Window::defaultLayoutManager() const {
    return layout::Vertical::shared();
}

void Window::setStatusBar(IComponent* bar) {
    if (bar == statusBar_) return;
    releaseStatusBar();
    statusBar_ = bar;
    if (!bar) return;
    // Its native window is made on the window's thread, like every child's.
    if (handle()) w::sendMessage(handle(), TKM_ATTACH_CHILD, 0, reinterpret_cast<plat::LParam>(bar));
    doLayout();
}

void Window::setFixedWidth(int32_t px, bool notifyParent) {
    Box::setFixedWidth(px, notifyParent);
    if (px >= 0) setWidth(px);
}

void Window::setFixedHeight(int32_t px, bool notifyParent) {
    Box::setFixedHeight(px, notifyParent);
    if (px >= 0) setHeight(px);
}

bool Window::pictureOfWindowBelow(const char16_t* path) {
    if (!path || !*path) return false;
    plat::Rect r;
    if (!w::screenWindowRectAt(plat::Point{x_ + 1, y_ + 1}, &r)) return false;
    std::u16string_view p(path);
    return w::writeScreenPng(r, plat::text::fileNameToUtf8(p.data(), p.size()));
}

void Window::centerInParent() {
    w::MonitorInfo mi;
    w::Hmonitor m = w::monitorFromPoint(plat::Point{0, 0}, plat::MONITOR_DEFAULTTOPRIMARY);
    if (!m || !w::getMonitorInfo(m, &mi)) return;
    int32_t x = std::max(mi.work.left + (mi.work.width() - width_) / 2, mi.work.left);
    int32_t y = std::max(mi.work.top + (mi.work.height() - height_) / 2, mi.work.top);
    setLocation(x, y);
}

bool Window::isOnScreen() const {
    if (!checkPositionOnShow_) return true;
    if (width_ <= 10 || height_ <= 10) return false;
    int32_t vx = w::getSystemMetrics(plat::SM_XVIRTUALSCREEN),
            vy = w::getSystemMetrics(plat::SM_YVIRTUALSCREEN);
    int32_t vw = w::getSystemMetrics(plat::SM_CXVIRTUALSCREEN),
            vh = w::getSystemMetrics(plat::SM_CYVIRTUALSCREEN);
    if (x_ > vx + vw - 10 || x_ + width_ - vx <= 9) return false;
    if (y_ > vy + vh - 10 || y_ + height_ - vy <= 9) return false;
    // Inside the virtual screen may still be off every monitor (between monitors of
    // different sizes): such a window is as lost as one off the screen.
    return w::monitorFromRect(plat::Rect{x_, y_, x_ + width_, y_ + height_}, plat::MONITOR_DEFAULTTONULL) !=
           nullptr;
}

void Window::setKeepInScreen(bool on) {
    keepInScreen_ = on;
    if (!on || !shown_ || !handle()) return;
    // The position-changing handler clamps it.
    w::setWindowPos(handle(), nullptr, x_, y_, 0, 0,
                    plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

void Window::clampIntoScreen(w::WindowPos* pos) {
    plat::Rect area;
    if (w::getSystemMetrics(plat::SM_CMONITORS) >= 2) {
        area.left = w::getSystemMetrics(plat::SM_XVIRTUALSCREEN);
        area.top = w::getSystemMetrics(plat::SM_YVIRTUALSCREEN);
        area.right = area.left + w::getSystemMetrics(plat::SM_CXVIRTUALSCREEN);
        area.bottom = area.top + w::getSystemMetrics(plat::SM_CYVIRTUALSCREEN);
    } else {
        w::MonitorInfo mi;
        if (!w::getMonitorInfo(w::monitorFromPoint(plat::Point{0, 0}, plat::MONITOR_DEFAULTTOPRIMARY), &mi))
            return;
        area = mi.work;
    }
    plat::Rect now;
    if (!w::getWindowRect(handle(), &now)) return;
    // A change of size only is clamped from the current position.
    int32_t x = (pos->flags & plat::SWP_NOMOVE) ? now.left : pos->x;
    int32_t y = (pos->flags & plat::SWP_NOMOVE) ? now.top : pos->y;
    int32_t width = (pos->flags & plat::SWP_NOSIZE) ? now.width() : pos->cx;
    int32_t height = (pos->flags & plat::SWP_NOSIZE) ? now.height() : pos->cy;
    int32_t nx = x, ny = y;
    if (nx + width > area.right) nx = area.right - width;
    if (ny + height > area.bottom) ny = area.bottom - height;
    if (nx < area.left) nx = area.left;
    if (ny < area.top) ny = area.top;
    if (nx == x && ny == y) return;
    pos->x = nx;
    pos->y = ny;
    pos->flags &= ~plat::SWP_NOMOVE;
}

void Window::moveIntoScreen() {
    if (isMaximized()) return;
    int32_t vx = w::getSystemMetrics(plat::SM_XVIRTUALSCREEN),
            vy = w::getSystemMetrics(plat::SM_YVIRTUALSCREEN);
    int32_t vw = w::getSystemMetrics(plat::SM_CXVIRTUALSCREEN),
            vh = w::getSystemMetrics(plat::SM_CYVIRTUALSCREEN);
    int32_t x = x_, y = y_;
    if (x + width_ > vx + vw) x = vx + vw - width_;
    if (y + height_ > vy + vh) y = vy + vh - height_;
    if (x < vx) x = vx;
    if (y < vy) y = vy;
    if (x != x_ || y != y_) setLocation(x, y);
}

// ---- Settings -------------------------------------------------------------------------

void Window::attachSettings(IWindowSettings* settings, bool withVersion) {
    settings_ = settings;
    if (!settings) return;
    // The program's icon: its 16-pixel picture small, its 32-pixel one large, and every
    // larger size the program has with the large one, for the window manager to choose from.
    size_t size = 0;
    const unsigned char* png = settings->iconPng(16, &size);
    if (w::Hicon icon = png ? w::createIconFromPng(png, size) : nullptr) setSmallIcon(icon, true);
    png = settings->iconPng(32, &size);
    if (w::Hicon icon = png ? w::createIconFromPng(png, size) : nullptr) {
        if ((png = settings->iconPng(64, &size))) w::addIconPicture(icon, png, size);
        setLargeIcon(icon, true);
    }
    setLocalizer(settings->getLocalizer());
    int32_t base = settings->getTextBase();
    setTitleTextIds(base, withVersion ? base + 10 : -1);
    if (drawer::Skinner* skinner = settings->getSkinner()) setSkinner(skinner);
    setEasyDrag(settings->getEasyDrag());
    setKeepOnTop(settings->getKeepOnTop());
    setMiddleClickAction(settings->getMiddleClickAction());
    // Only sizes a window can have are applied: an edited 100000 or -5 gives the default.
    int32_t vw = w::getSystemMetrics(plat::SM_CXVIRTUALSCREEN),
            vh = w::getSystemMetrics(plat::SM_CYVIRTUALSCREEN);
    int32_t width = std::clamp(settings->defaultWidth(), 10, std::max(vw, 10));
    int32_t height = std::clamp(settings->defaultHeight(), 10, std::max(vh, 10));
    int32_t stored = 0;
    if (settings->getWidth(&stored) && IWindowSettings::isUsableExtent(stored, vw)) width = stored;
    if (settings->getHeight(&stored) && IWindowSettings::isUsableExtent(stored, vh)) height = stored;
    int32_t x = 0, y = 0;
    if (settings->getX(&x) && settings->getY(&y)) {
        setBounds(x, y, width, height);
        if (!isOnScreen()) centerInParent();
    } else {
        setSize(width, height);
    }
}

void Window::saveBounds(bool endHoverHiding) {
    if (endHoverHiding) extras_.endHoverHiding(); // the full size is what is remembered
    if (!settings_ || !shown_) return;
    if (isMaximized()) {
        if (!settings_->isMaximized()) settings_->setMaximized(true);
        return;
    }
    if (isMinimized()) return;
    if (settings_->isMaximized()) settings_->setMaximized(false);
    int32_t v = 0;
    if (!settings_->getX(&v) || v != x_) settings_->setX(x_);
    if (!settings_->getY(&v) || v != y_) settings_->setY(y_);
    if (!settings_->getWidth(&v) || v != width_) settings_->setWidth(width_);
    if (!settings_->getHeight(&v) || v != height_) settings_->setHeight(height_);
}

void Window::setEasyDrag(bool on) {
    easyDrag_ = on;
    if (settings_) settings_->setEasyDrag(on);
}

void Window::setMiddleClickAction(const char16_t* action) {
    middleClickAction_ = IWindowSettings::middleClickActionOf(action);
    if (settings_) settings_->setMiddleClickAction(middleClickAction_.c_str());
}

void Window::setKeepOnTop(bool on) {
    keepOnTop_ = on;
    extras_.onTopMostChanged();
    if (handle())
        w::setWindowPos(handle(), on ? w::HWND_TOPMOST : w::HWND_NOTOPMOST, 0, 0, 0, 0,
                        plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOACTIVATE |
                            (shown_ ? plat::SWP_SHOWWINDOW : 0));
    if (settings_) settings_->setKeepOnTop(on);
}

// ---- Showing, activation, states ------------------------------------------------------

void Window::show(bool visible, bool activate) {
    if (!handle()) return;
    if (visible) {
        if (shown_) return;
        if (!isMaximized() && settings_) {
            if (settings_->isMaximized()) {
                maximize();
            } else if (!keepInScreen_ && checkPositionOnShow_) {
                int32_t x = 0, y = 0;
                if (!settings_->getX(&x) || !settings_->getY(&y) || !isOnScreen()) centerInParent();
            }
        }
        visible_ = true;
        shown_ = true;
        if (followCursor_) Toolkit::runOnThreadOf(handle(), [this] { recentre(); });
        w::showWindow(handle(), activate ? plat::SW_SHOW : plat::SW_SHOWNA);
        if (activate) setActive(true);
        w::redrawWindow(handle(), nullptr, nullptr,
                        plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_FRAME | plat::RDW_ALLCHILDREN |
                            plat::RDW_UPDATENOW);
    } else {
        if (!shown_) return;
        saveBounds(true);
        w::showWindow(handle(), plat::SW_HIDE);
        shown_ = false;
        visible_ = false;
    }
    // What building, using or leaving the window freed goes back to the system.
    plat::process::trimWorkingSet();
}

void Window::setActive(bool active) {
    if (!handle()) return;
    if (active) {
        // The window manager's activation request: no top-most toggling needed.
        w::setForegroundWindow(handle());
        active_ = true;
        deactivatedAt_ = 0;
    } else {
        w::sendMessage(handle(), plat::WM_ACTIVATE, plat::WA_INACTIVE, 0);
    }
}

void Window::showNormal() {
    if (handle()) w::showWindow(handle(), plat::SW_SHOWNORMAL);
}

void Window::setInputBlocked(bool blocked) {
    if (handle()) w::enableWindow(handle(), !blocked);
}

bool Window::isInputBlocked() const {
    return handle() && !w::isWindowEnabled(handle());
}

void Window::setFocus() {
    Toolkit::runOnThreadOf(handle(), [this] { w::setFocus(handle()); });
}

void Window::sendTab() {
    if (handle()) w::sendMessage(handle(), plat::WM_KEYDOWN, plat::VK_TAB, 0);
}

void Window::startPointCapture() {
    Toolkit::runOnThreadOf(handle(), [this] {
        if (!handle()) return;
        pointCapture_ = true;
        // Another program holding the pointer leaves the window the capture of its own input.
        w::captureScreenPointer(handle(), w::loadCursor(plat::IDC_CROSS));
    });
}

void Window::endPointCapture() {
    plat::Point p{0, 0};
    w::getCursorPos(&p);
    capturedX_ = p.x;
    capturedY_ = p.y;
    pointCapture_ = false;
    // The capture may have gone to another window: that one keeps it.
    if (w::getCapture() == handle()) w::releaseCapture();
    raise(kCaptureEnded);
}

bool Window::isMinimized() const {
    return handle() && w::isIconic(handle());
}

bool Window::isMaximized() const {
    return handle() && w::isZoomed(handle());
}

void Window::minimize() {
    if (!handle()) return;
    extras_.endHoverHiding();
    w::showWindow(handle(), plat::SW_MINIMIZE);
}

void Window::maximize() {
    if (!handle()) return;
    extras_.endHoverHiding();
    w::showWindow(handle(), plat::SW_MAXIMIZE);
}

void Window::restore() {
    if (!handle()) return;
    if (isMaximized() && settings_) settings_->setMaximized(false);
    if (inTray_) {
        show(true, false);
        w::setForegroundWindow(handle());
        inTray_ = false;
        if (!showTrayIcon_ && !pinTrayIcon_) removeTrayIcon();
    }
    w::showWindow(handle(), plat::SW_RESTORE);
}

void Window::close() {
    if (closeToTray_ && !inTray_) inTray_ = true;
    if (handle())
        w::sendMessage(handle(), plat::WM_CLOSE, 0, 0);
    else
        setClosed(true);
}

bool Window::waitUntilClosed(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(closedMutex_);
    auto closed = [this] { return closed_.load(); };
    if (timeoutMs == 0) {
        closedChanged_.wait(lock, closed);
        return true;
    }
    return closedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), closed);
}

void Window::setClosed(bool closed) {
    {
        std::lock_guard<std::mutex> lock(closedMutex_);
        closed_ = closed;
    }
    if (closed) closedChanged_.notify_all();
}

void Window::onClose(plat::LResult& result) {
    result = 0;
    if (closed_) return;
    closeVetoed_ = false;
    raise(kClosing);
    if (closeVetoed_) return;
    show(false, false);
    leaveClipboardChain();
    pinTrayIcon_ = false;
    removeTrayIcon();
    setClosed(true);
}

// ---- Icons ----------------------------------------------------------------------------

void Window::setIcon(uint32_t which, w::Hicon icon, bool owned) {
    w::Hicon& slot = which == plat::ICON_BIG ? largeIcon_ : smallIcon_;
    bool& owns = which == plat::ICON_BIG ? ownsLargeIcon_ : ownsSmallIcon_;
    w::Hicon previous = slot;
    bool ownedPrevious = owns;
    slot = icon;
    owns = owned;
    if (handle()) w::sendMessage(handle(), plat::WM_SETICON, which, reinterpret_cast<plat::LParam>(icon));
    if (invisible_.handle())
        w::sendMessage(invisible_.handle(), plat::WM_SETICON, which, reinterpret_cast<plat::LParam>(icon));
    if (previous && previous != icon && ownedPrevious) w::destroyIcon(previous);
    // A tray icon without a picture of its own shows the small icon.
    if (which == plat::ICON_SMALL && trayIconShown_ && trayPicture_.argb.empty())
        setTrayPicture(trayPicture_);
}

void Window::setSmallIcon(w::Hicon icon, bool owned) {
    setIcon(plat::ICON_SMALL, icon, owned);
}

void Window::setLargeIcon(w::Hicon icon, bool owned) {
    setIcon(plat::ICON_BIG, icon, owned);
}

// ---- Tray -----------------------------------------------------------------------------

void Window::setTrayPicture(const plat::display::IconImage& picture) {
    trayPicture_ = picture;
    if (!trayIconShown_) return;
    plat::shell::NotifyIconData d;
    d.hwnd = handle();
    d.flags = plat::shell::NIF_ICON;
    d.icon = trayPictureOrDefault();
    plat::shell::shellNotifyIcon(plat::shell::NIM_MODIFY, d);
}

plat::display::IconImage Window::trayPictureOrDefault() const {
    if (trayPicture_.width > 0 && trayPicture_.height > 0 && !trayPicture_.argb.empty()) return trayPicture_;
    // The window's small icon, as the task bar shows it.
    plat::Size size{};
    if (smallIcon_ && w::getIconSize(smallIcon_, &size) && size.cx > 0 && size.cy > 0) {
        plat::display::IconImage small;
        small.width = size.cx;
        small.height = size.cy;
        small.argb.resize(size_t(size.cx) * size_t(size.cy));
        if (w::getIconPixels(smallIcon_, small.argb.data(), small.argb.size())) return small;
    }
    plat::display::IconImage square;
    square.width = square.height = 16;
    uint32_t c = plat::gdi::getSysColor(plat::gdi::COLOR_HIGHLIGHT);
    uint32_t argb =
        0xFF000000u | (uint32_t(plat::redOf(c)) << 16) | (uint32_t(plat::greenOf(c)) << 8) | plat::blueOf(c);
    square.argb.assign(16 * 16, argb);
    return square;
}

bool Window::addTrayIcon() {
    if (trayIconShown_) return true;
    if (!handle()) return false;
    plat::shell::NotifyIconData d;
    d.hwnd = handle();
    d.id = 0;
    d.flags = plat::shell::NIF_MESSAGE | plat::shell::NIF_ICON | plat::shell::NIF_TIP;
    d.callbackMessage = kTrayMessage;
    d.icon = trayPictureOrDefault();
    d.tip = title_;
    trayIconShown_ = plat::shell::shellNotifyIcon(plat::shell::NIM_ADD, d);
    return trayIconShown_;
}

void Window::removeTrayIcon() {
    if (!trayIconShown_ || pinTrayIcon_) return;
    plat::shell::NotifyIconData d;
    d.hwnd = handle();
    d.id = 0;
    plat::shell::shellNotifyIcon(plat::shell::NIM_DELETE, d);
    trayIconShown_ = false;
}

void Window::iconizeToTray() {
    if (inTray_) return;
    // The icon comes first: without a notification area the window only minimises, so it
    // can never be hidden with no way back.
    if (!addTrayIcon()) {
        minimize();
        return;
    }
    minimize();
    show(false, false);
    inTray_ = true;
}

void Window::setTrayIcon(bool on) {
    if (on)
        addTrayIcon();
    else
        removeTrayIcon();
}

void Window::updateTrayIcon() {
    if (!trayIconShown_ || !handle()) return;
    plat::shell::NotifyIconData d;
    d.hwnd = handle();
    d.id = 0;
    d.flags = plat::shell::NIF_ICON | plat::shell::NIF_TIP;
    d.icon = trayPictureOrDefault();
    d.tip = title_;
    plat::shell::shellNotifyIcon(plat::shell::NIM_MODIFY, d);
}

void Window::setShowTrayIcon(bool show) {
    showTrayIcon_ = show;
    if (show)
        addTrayIcon();
    else if (!inTray_)
        removeTrayIcon();
}

void Window::setPinTrayIcon(bool pin) {
    if (pin == pinTrayIcon_) return;
    pinTrayIcon_ = pin;
    if (pin)
        addTrayIcon();
    else if (!inTray_)
        removeTrayIcon();
}

void Window::onTrayMessage(plat::LParam mouseMessage) {
    switch (uint32_t(mouseMessage)) {
    case plat::WM_LBUTTONDOWN: {
        if (trayClickToggles_) {
            // The click on the icon deactivates the window first: a window deactivated
            // just now still counts as active.
            uint64_t at = deactivatedAt_.load();
            bool justActive = at && plat::thread::tickMs64() - at <= 150;
            if (inTray_) {
                restore();
            } else if (active_ || justActive) {
                iconizeToTray();
            } else {
                setActive(true);
                if (isMinimized()) restore();
            }
        }
        raise(kTrayLeftClick);
        break;
    }
    case plat::WM_RBUTTONDOWN:
        raise(kTrayRightClick);
        openTrayMenu();
        break;
    case plat::WM_MOUSEMOVE:
        if (hideCursor_) w::setCursor(w::loadCursor(plat::IDC_ARROW));
        break;
    default:
        break;
    }
}

// ---- Requests and hand-overs ----------------------------------------------------------

int32_t Window::sendRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!handle()) return 0;
    Request r{{a, b, c, d}};
    return int32_t(w::sendMessage(handle(), kRequestMessage, 0, reinterpret_cast<plat::LParam>(&r)));
}

bool Window::postRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!handle()) return false;
    // A posted request owns its copy of the values until the window's thread has read them.
    auto* r = new Request{{a, b, c, d}};
    if (w::postMessage(handle(), kRequestMessage, 1, reinterpret_cast<plat::LParam>(r))) return true;
    delete r;
    return false;
}

int32_t Window::getRequestValue(int32_t index) const {
    return index >= 0 && index < 4 ? requestValues_[index] : 0;
}

void Window::showInformationOnWindow(const char16_t* text) {
    if (handle()) w::sendMessage(handle(), kInformationMessage, reinterpret_cast<plat::WParam>(text), 0);
}

void Window::showErrorOnWindow(const char16_t* text) {
    if (handle()) w::sendMessage(handle(), kErrorMessage, reinterpret_cast<plat::WParam>(text), 0);
}

bool Window::askYesNoOnWindow(const char16_t* text) {
    return handle() &&
           w::sendMessage(handle(), kQuestionMessage, reinterpret_cast<plat::WParam>(text), 0) != 0;
}

void Window::onSecondInstance(const std::vector<std::string>& paths) {
    w::Hwnd h = handle();
    if (!h) return;
    w::postMessage(h, kComeToFrontMessage, 0, 0);
    if (paths.empty()) return;
    std::vector<std::u16string> names;
    names.reserve(paths.size());
    for (const std::string& p : paths)
        names.push_back(plat::text::fileNameFromUtf8(p.data(), p.size()));
    plat::shell::postDroppedFiles(h, names, plat::Point{0, 0});
}

void Window::forwardDrop(plat::WParam drop) {
    // Files handed to the window itself go to the first box of its tree that takes files.
    std::vector<IComponent*> stack;
    for (int32_t i = getChildCount() - 1; i >= 0; --i)
        stack.push_back(getChild(i));
    while (!stack.empty()) {
        IComponent* c = stack.back();
        stack.pop_back();
        if (auto* box = dynamic_cast<Box*>(c)) {
            if (box->isAcceptingFiles() && box->handle()) {
                w::sendMessage(box->handle(), plat::WM_DROPFILES, drop, 0);
                return;
            }
            for (int32_t i = box->getChildCount() - 1; i >= 0; --i)
                stack.push_back(box->getChild(i));
        }
    }
    plat::shell::dragFinish(reinterpret_cast<plat::shell::Hdrop>(drop));
}

// ---- Messages -------------------------------------------------------------------------

void Window::middleClick() {
    raise(kMiddleDown);
    if (middleClickAction_ == u"Close")
        close();
    else if (middleClickAction_ == u"Iconize")
        iconizeToTray();
}

bool Window::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
    if (extras_.handle(message, wParam, lParam, result)) return true;
    if (pointCapture_) {
        switch (message) {
        case plat::WM_LBUTTONDOWN:
        case plat::WM_RBUTTONDOWN:
        case plat::WM_MBUTTONDOWN:
        case plat::WM_NCLBUTTONDOWN:
        case plat::WM_NCRBUTTONDOWN:
        case plat::WM_NCMBUTTONDOWN:
            // The press picks the point: letting go of the capture ends it (below).
            w::releaseCapture();
            if (pointCapture_) endPointCapture(); // the capture had already gone
            result = 0;
            return true;
        case plat::WM_CAPTURECHANGED:
            endPointCapture();
            return false;
        default:
            break;
        }
    }
    switch (message) {
    case plat::WM_ACTIVATE:
        if ((wParam & 0xFFFF) != plat::WA_INACTIVE) {
            if (followCursor_) recentre();
            if (hideCursor_) hidePointer();
            raise(kActivated);
            active_ = true;
            deactivatedAt_ = 0;
        } else {
            raise(kDeactivated);
            if (active_) deactivatedAt_ = plat::thread::tickMs64();
            active_ = false;
        }
        return false;
    case plat::WM_CLOSE:
        onClose(result);
        return true;
    case plat::WM_ENDSESSION:
        if (!wParam) return false;
        sessionEnding_ = true;
        if (!closed_) {
            w::sendMessage(handle(), plat::WM_CLOSE, 0, 0);
            if (settings_) settings_->save();
        }
        result = 0;
        return true;
    case plat::WM_NCHITTEST:
        if (!easyDrag_ && !frameDrawer_) return Box::handleMessage(result, message, wParam, lParam);
        result = hitTest(wParam, lParam);
        return true;
    case plat::WM_SIZING:
        sizingRules(wParam, reinterpret_cast<plat::Rect*>(lParam));
        result = 1;
        return true;
    case plat::WM_WINDOWPOSCHANGING:
        if (keepInScreen_ && lParam && !isMinimized() && !isMaximized())
            clampIntoScreen(reinterpret_cast<w::WindowPos*>(lParam));
        raise(kPositionChanging);
        return false;
    case plat::WM_NCLBUTTONDOWN:
    case plat::WM_LBUTTONDOWN:
        raise(kLeftDown);
        if (message == plat::WM_LBUTTONDOWN) w::setFocus(handle());
        return message == plat::WM_LBUTTONDOWN ? Box::handleMessage(result, message, wParam, lParam) : false;
    case plat::WM_NCLBUTTONUP:
    case plat::WM_LBUTTONUP:
        raise(kLeftUp);
        return false;
    case plat::WM_NCLBUTTONDBLCLK:
    case plat::WM_LBUTTONDBLCLK:
        raise(kDoubleClick);
        if (passDoubleClicks_) return false;
        result = 0;
        return true;
    case plat::WM_NCMBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
        middleClick();
        return false;
    case plat::WM_RBUTTONDOWN:
        raise(kRightDown);
        openPopupMenu();
        return false;
    case plat::WM_RBUTTONUP:
        raise(kRightUp);
        return false;
    case plat::WM_NCMOUSEMOVE:
    case plat::WM_MOUSEMOVE:
        if (followCursor_) recentre();
        if (hideCursor_) hidePointer();
        extras_.onMouseMove();
        raise(kMouseMoved);
        return false;
    case plat::WM_SETCURSOR:
        if ((!followCursor_ && !hideCursor_) || !shown_)
            return Box::handleMessage(result, message, wParam, lParam);
        hidePointer();
        result = 1;
        return true;
    case plat::WM_TIMER:
        if (wParam != kRecentreTimer) return Box::handleMessage(result, message, wParam, lParam);
        recentre();
        result = 0;
        return true;
    case plat::WM_MOUSEWHEEL:
        result = windowWheel(wParam, lParam);
        return true;
    case plat::WM_COMMAND:
        // Menu commands (no control sends them) go to the menu that holds the id.
        if (lParam == 0 && wParam <= 0xFFFF && routeCommand(int32_t(wParam & 0xFFFF))) {
            result = 0;
            return true;
        }
        return Box::handleMessage(result, message, wParam, lParam);
    case plat::WM_DRAWCLIPBOARD:
        raise(kClipboardChanged);
        if (nextViewer_) w::postMessage(nextViewer_, message, wParam, lParam);
        result = 0;
        return true;
    case plat::WM_CHANGECBCHAIN:
        if (reinterpret_cast<w::Hwnd>(wParam) == nextViewer_)
            nextViewer_ = reinterpret_cast<w::Hwnd>(lParam);
        else if (nextViewer_)
            w::postMessage(nextViewer_, message, wParam, lParam);
        result = 0;
        return true;
    case plat::WM_KEYDOWN:
        lastKey_ = int32_t(wParam);
        raise(kKeyDown);
        if (wParam != plat::VK_RETURN) return false;
        result = 0;
        return true;
    case plat::WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == plat::SC_CLOSE && closeToTray_ && !inTray_) {
            iconizeToTray();
            result = 0;
            return true;
        }
        return false;
    case plat::WM_POWERBROADCAST:
        // Linux sends none; kept for the platform's numbers (4 suspend, 7 and 18 resume).
        if (wParam == 4) suspended_ = true;
        if (wParam == 7 || wParam == 18) suspended_ = false;
        return false;
    case plat::WM_DROPFILES:
        if (isAcceptingFiles()) return Box::handleMessage(result, message, wParam, lParam);
        forwardDrop(wParam);
        result = 0;
        return true;
    case kRequestMessage: {
        auto* r = reinterpret_cast<Request*>(lParam);
        if (r) std::copy(std::begin(r->values), std::end(r->values), requestValues_);
        if (wParam == 1) delete r;
        requestResult_ = 0;
        raise(kRequest);
        result = requestResult_;
        return true;
    }
    case kTrayMessage:
        onTrayMessage(lParam);
        result = 0;
        return true;
    case kComeToFrontMessage:
        if (inTray_) restore();
        if (isMinimized()) restore();
        setActive(true);
        result = 0;
        return true;
    case kInformationMessage:
        informationBox(reinterpret_cast<const char16_t*>(wParam));
        result = 0;
        return true;
    case kErrorMessage:
        errorBox(reinterpret_cast<const char16_t*>(wParam));
        result = 0;
        return true;
    case kQuestionMessage:
        result = questionBox(reinterpret_cast<const char16_t*>(wParam)) ? 1 : 0;
        return true;
    case kPrivateMessage:
        raise(kPrivateMessageArrived);
        result = 0;
        return true;
    case kCallMessage: {
        const auto* call = reinterpret_cast<const CallData*>(lParam);
        const plat::Rect& r = call->bounds;
        switch (call->what) {
        case kCallLocation:
            Box::setLocation(r.left, r.top);
            break;
        case kCallSize:
            setSize(r.right, r.bottom);
            break;
        case kCallBounds:
            setBounds(r.left, r.top, r.width(), r.height());
            break;
        case kCallOpacity:
            setOpacity(r.left, call->flag);
            break;
        case kCallHoverHide: {
            const auto* a = static_cast<const HoverHideArgs*>(call->pointer);
            setHoverHide(a->enable, a->mode, a->onlyWhileOnTop, a->delaySeconds, a->shrunkWidth,
                         a->shrunkHeight, a->shiftKeeps);
            break;
        }
        case kCallFrameDrawer:
            setFrameDrawer(static_cast<drawer::IWindow*>(call->pointer), call->flag);
            break;
        case kCallLayout:
            doLayout();
            break;
        default:
            break;
        }
        result = 0;
        return true;
    }
    case TKM_CLOSE:
        if (invisible_.handle()) w::sendMessage(invisible_.handle(), TKM_CLOSE, 0, 0);
        result = 0;
        return true;
    default:
        return Box::handleMessage(result, message, wParam, lParam);
    }
}

void Window::afterMessage(plat::LResult& result, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    if (message == plat::WM_WINDOWPOSCHANGED) onPositionChanged();
    if (message == plat::WM_SIZE) onSize(wParam);
    Box::afterMessage(result, message, wParam, lParam);
}

void Window::onPositionChanged() {
    plat::Rect r;
    if (!handle() || !w::getWindowRect(handle(), &r)) return;
    bool moved = r.left != x_ || r.top != y_;
    bool sized = r.width() != width_ || r.height() != height_;
    x_ = r.left;
    y_ = r.top;
    width_ = r.width();
    height_ = r.height();
    if (moved) raise(kMoved);
    if (sized && !isMinimized()) {
        applyShape();
        doLayout();
        repaint();
    }
    if ((moved || sized) && !isMaximized() && !isMinimized()) restoreRect_ = r;
}

void Window::onSize(plat::WParam kind) {
    if (kind == plat::SIZE_RESTORED) {
        if (maximized_) {
            maximized_ = false;
            doLayout();
            saveBounds(false);
        }
        raise(kRestoredSize);
    } else if (kind == plat::SIZE_MINIMIZED) {
        maximized_ = false;
        if (settings_) {
            settings_->setMaximized(false);
            settings_->setRestoreBounds(restoreRect_.left, restoreRect_.top, restoreRect_.width(),
                                        restoreRect_.height());
        }
    } else if (kind == plat::SIZE_MAXIMIZED) {
        maximized_ = true;
        doLayout();
        if (settings_) {
            settings_->setMaximized(true);
            settings_->setRestoreBounds(restoreRect_.left, restoreRect_.top, restoreRect_.width(),
                                        restoreRect_.height());
        }
    }
    raise(kSized);
}

// ---- Menus ----------------------------------------------------------------------------

void Window::setMenu(IMenuEx* menu) {
    menu_ = menu;
}

void Window::setTrayMenu(IPopupMenu* menu) {
    trayMenu_ = menu;
    if (auto* popup = dynamic_cast<PopupMenu*>(menu)) popup->followWindow(this);
}

void Window::setPopupMenu(IPopupMenu* menu, bool owned) {
    if (menu != popupMenu_) releasePopupMenu();
    popupMenu_ = menu;
    ownsPopupMenu_ = menu && owned;
    if (auto* popup = dynamic_cast<PopupMenu*>(menu)) popup->followWindow(this);
}

void Window::releasePopupMenu() {
    IPopupMenu* menu = popupMenu_;
    bool owned = ownsPopupMenu_;
    popupMenu_ = nullptr;
    ownsPopupMenu_ = false;
    if (!menu) return;
    if (auto* popup = dynamic_cast<PopupMenu*>(menu)) popup->followWindow(nullptr);
    if (owned) menu->release();
}

bool Window::routeCommand(int32_t id) {
    if (menu_ && menu_->containsId(id)) {
        menu_->select(id);
        return true;
    }
    for (IPopupMenu* menu : {trayMenu_, popupMenu_})
        if (menu && menu->containsId(id)) {
            menu->select(id);
            return true;
        }
    return false;
}

void Window::openPopupMenu() {
    if (!popupMenu_) return;
    raise(kPopupOpening);
    plat::Point p{0, 0};
    if (!w::getCursorPos(&p)) return;
    popupMenu_->trackBelow(p.x, p.y, this);
}

void Window::openTrayMenu() {
    if (!trayMenu_) return;
    // In the foreground, so that a click elsewhere closes the menu. A window hidden in the
    // tray stays hidden: the menu is a window of its own.
    if (shown_) w::setForegroundWindow(handle());
    plat::Point p{0, 0};
    if (!w::getCursorPos(&p)) return;
    trayMenu_->trackAbove(p.x, p.y, this);
    if (shown_) w::setForegroundWindow(handle());
}

// ---- Wheel, pointer, clipboard ----------------------------------------------------------

plat::LResult Window::windowWheel(plat::WParam wParam, plat::LParam lParam) {
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    // A shown container under the pointer takes the wheel first (a box that does not want
    // it answers 1 and passes it on).
    for (int32_t i = 0; i < getChildCount(); ++i) {
        IComponent* c = getChild(i);
        w::Hwnd ch = nativeOf(c);
        if (!ch || !c->isContainer() || !c->isShown() || !c->containsScreenPoint(x, y)) continue;
        if (w::sendMessage(ch, plat::WM_MOUSEWHEEL, wParam, lParam) == 0) return 0;
    }
    if (listeners_[IWindow::kWheel].empty()) return 1;
    uint32_t lines = 3;
    w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    int16_t delta = int16_t(plat::hiWord(wParam));
    windowWheelLines_ = delta < 0 ? -int32_t(lines) : int32_t(lines);
    raise(IWindow::kWheel);
    return 0;
}

void Window::setFollowCursor(bool on) {
    followCursor_ = on;
    Toolkit::runOnThreadOf(handle(), [this] { recentre(); });
}

void Window::setHideCursor(bool on) {
    hideCursor_ = on;
}

void Window::recentre() {
    if (!handle()) return;
    w::killTimer(handle(), kRecentreTimer);
    if (!followCursor_) return;
    plat::Point p{0, 0};
    plat::Rect r;
    if (!w::getCursorPos(&p) || !w::getWindowRect(handle(), &r)) return;
    int32_t halfW = r.width() / 2, halfH = r.height() / 2;
    if (p.x - r.left != halfW || p.y - r.top != halfH) setLocation(p.x - halfW, p.y - halfH);
    if (shown_) w::setTimer(handle(), kRecentreTimer, kRecentreMs, nullptr);
}

void Window::hidePointer() {
    w::setCursor(nullptr);
}

void Window::setClipboardViewer(bool on) {
    Toolkit::runOnThreadOf(handle(), [this, on] {
        if (!on) {
            leaveClipboardChain();
            return;
        }
        if (clipboardViewer_ || !handle()) return;
        clipboardViewer_ = true;
        nextViewer_ = plat::shell::setClipboardViewer(handle());
    });
}

void Window::leaveClipboardChain() {
    if (!clipboardViewer_) return;
    clipboardViewer_ = false;
    if (handle()) plat::shell::changeClipboardChain(handle(), nextViewer_);
    nextViewer_ = nullptr;
}

} // namespace s::gui::win
