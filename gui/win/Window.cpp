#include "gui/win/Window.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <mutex>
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
#include "platform/process/SessionEnd.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/Drop.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;

namespace {

std::atomic<uint32_t> stopWait{5000};
std::atomic<int32_t> live{0}, abandoned{0};

// How long the constructor waits for the window's thread to create the native window before
// it gives up (a thread that cannot start at all must not hang the program).
constexpr uint32_t kHandshakeLimitMs = 10000;
// How long a request or message box sent from another thread waits for the window's thread to
// take it: a window stuck in a handler must not hold a worker for good. Once taken, the caller
// waits for the answer (a message box is answered when the user closes it).
constexpr uint32_t kTakeLimitMs = 10000;
// How long a released window whose thread is stuck in a handler waits for it before it is
// left behind.
constexpr uint32_t kAbandonLimitMs = 60000;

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

} // namespace

// ---- The window as its parts see it ----------------------------------------------------

class Window::PartsHost : public IExtrasHost,
                          public WindowTray::Host,
                          public WindowFrame::Host,
                          public WindowPlacement::Host {
  public:
    explicit PartsHost(Window& window) : w_(window) {}

    // IExtrasHost
    w::Hwnd extrasWindow() const override { return w_.handle(); }
    bool extrasTopMost() const override { return w_.state_.keepOnTop; }
    void extrasRaise(int32_t event) override { w_.raise(event); }
    void extrasInform(const char16_t* text) override { informationBox(text); }

    // WindowTray::Host
    w::Hwnd trayWindow() const override { return w_.handle(); }
    std::u16string trayTip() const override {
        std::lock_guard<std::mutex> lock(w_.titleMutex_);
        return w_.title_;
    }
    w::Hicon traySmallIcon() const override { return w_.state_.smallIcon.icon; }
    void trayRaise(int32_t event) override { w_.raise(event); }
    bool trayWindowShown() const override { return w_.state_.shown; }
    bool trayWindowActive() const override {
        // The click on the icon deactivates the window first: a window deactivated just now
        // still counts as active.
        uint64_t at = w_.state_.deactivatedAt;
        return w_.state_.active || (at && plat::thread::tickMs64() - at <= 150);
    }
    bool trayHidesPointer() const override { return w_.state_.hideCursor; }
    void trayMinimize() override { w_.minimize(); }
    void trayHide() override { w_.show(false, false); }
    void trayComeBack() override {
        w_.show(true, false);
        w::setForegroundWindow(w_.handle());
    }
    void trayRestore() override { w_.restore(); }
    void trayActivate() override {
        w_.setActive(true);
        if (w_.isMinimized()) w_.restore();
    }
    IComponent* trayMenuOwner() override { return &w_; }

    // WindowFrame::Host
    w::Hwnd frameWindow() const override { return w_.handle(); }
    plat::LResult frameDefaultHitTest(plat::WParam wParam, plat::LParam lParam) override {
        return w_.defaultProc(plat::WM_NCHITTEST, wParam, lParam);
    }
    bool frameEasyDrag() const override { return w_.state_.easyDrag; }
    bool frameShown() const override { return w_.state_.shown && !w_.isMinimized(); }
    bool frameMaximized() const override { return w_.isMaximized(); }
    int32_t frameWidth() const override { return w_.width_; }
    int32_t frameHeight() const override { return w_.height_; }
    int32_t frameMinimumWidth() const override { return w_.getMinimumWidth(); }
    int32_t frameMinimumHeight() const override { return w_.getMinimumHeight(); }
    int32_t frameWorkAreaHeight() const override { return w_.placement_.workArea().height(); }
    void frameRaiseSizing() override { w_.raise(kSizing); }

    // WindowPlacement::Host
    w::Hwnd placedWindow() const override { return w_.handle(); }
    plat::Rect placedBounds() const override {
        return plat::Rect{w_.x_, w_.y_, w_.x_ + w_.width_, w_.y_ + w_.height_};
    }
    bool placedShown() const override { return w_.state_.shown; }
    bool placedMinimized() const override { return w_.isMinimized(); }
    bool placedMaximized() const override { return w_.isMaximized(); }
    void placeAt(int32_t x, int32_t y) override { w_.setLocation(x, y); }
    void placeSize(int32_t width, int32_t height) override { w_.setSize(width, height); }
    void placeBounds(int32_t x, int32_t y, int32_t width, int32_t height) override {
        w_.setBounds(x, y, width, height);
    }
    void placeMaximized() override { w_.maximize(); }
    void placedLayout() override { w_.doLayout(); }

  private:
    Window& w_;
};

void Window::IconSlot::Destroy::operator()(w::Hicon icon) const {
    w::destroyIcon(icon);
}

// ---- Life -----------------------------------------------------------------------------

Window::Window()
    : parts_(std::make_unique<PartsHost>(*this)), extras_(*parts_), tray_(*parts_), frame_(*parts_),
      placement_(*parts_) {
    ++live;
    useShellDropQueries();
    resetWindow();
    thread_ = new UIThread;
    thread_->handOver(this);
    // The thread creates the native window first thing; a thread that cannot start or create
    // it must not hang the program, nor pass for a window.
    bool ready = thread_->start() && thread_->waitReady(kHandshakeLimitMs) == plat::thread::Latch::Result::kSucceeded;
    if (!ready) {
        Toolkit::reportFailure(nullptr, u"Window Creation Failed!");
        return;
    }
    sessionListener_ = plat::process::addSessionEndListener([this] {
        // On the watcher's thread: the window hears it as it hears the display going away.
        if (w::Hwnd h = handle()) {
            // A queue that is gone has no window left to close.
            (void)w::postMessage(h, plat::WM_ENDSESSION, 1, 0);
        }
    });
}

Window::~Window() {
    leaveSession();
    releaseStatusBar();
    releasePopupMenu(); // an owned pop-up menu goes with the window on every path
    if (thread_) {
        if (!thread_->isRunning() || thread_->stop(stopWaitMs())) delete thread_;
        // A thread still running here was abandoned by release(): never reached.
    }
    --live;
}

void Window::leaveSession() {
    if (sessionListener_) plat::process::removeSessionEndListener(std::exchange(sessionListener_, 0));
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

int32_t Window::abandonedCount() {
    return abandoned.load();
}

bool Window::onOwnThread() const {
    return thread_ && thread_->isRunning() && plat::thread::currentThreadId() == thread_->threadId();
}

void Window::assertOwnThread() const {
    assert(!thread_ || !thread_->isRunning() || plat::thread::currentThreadId() == thread_->threadId());
}

bool Window::stopThread() {
    if (!thread_ || !thread_->isRunning()) return true;
    // A window released by a handler on its own thread cannot wait for that thread.
    if (onOwnThread()) {
        (void)thread_->postThreadMessage(plat::WM_QUIT, 0, 0); // its own queue exists
        return false;
    }
    return thread_->stop(stopWaitMs());
}

void Window::release() {
    leaveSession();
    if (state_.localizer) state_.localizer->removeListener(this);
    if (state_.skinner) state_.skinner->removeListener(this);
    state_.localizer = nullptr;
    state_.skinner = nullptr;
    relay_.setLocalizer(nullptr);
    relay_.setSkinner(nullptr);
    if (stopThread()) {
        s::thread::giveBack<Window>(this);
        return;
    }
    // The thread is stuck in a handler (or is this very thread): it keeps the window object
    // it works on until it ends. A waiter gives the window back once it has; one that is
    // still stuck after kAbandonLimitMs is given up for good, window and all, and counted.
    std::thread([this] {
        if (thread_->wait(kAbandonLimitMs)) {
            s::thread::giveBack<Window>(this);
            return;
        }
        ++abandoned;
    }).detach();
}

void Window::reset() {
    Box::reset();
    releaseStatusBar();
    releasePopupMenu();
    resetWindow();
}

void Window::releaseStatusBar() {
    IComponent* bar = std::exchange(state_.statusBar, nullptr);
    if (!bar) return;
    (void)bar->setParent(nullptr);
    bar->release();
}

void Window::resetWindow() {
    {
        std::lock_guard<std::mutex> lock(listenersMutex_);
        for (auto& list : listeners_)
            list.clear();
    }
    {
        std::lock_guard<std::mutex> lock(titleMutex_);
        title_.clear();
    }
    setClosed(false);
    state_ = State{};
    relay_.clear();
    extras_.reset();
    tray_.reset();
    frame_.reset();
    placement_.reset();
    // A window is opaque, takes its own clicks, starts hidden and 500 × 500.
    transparent_ = false;
    setHitTransparent(false);
    setLayoutColumn();
    visible_ = false;
    width_ = height_ = 500;
}

bool Window::createOnThread() {
    assertOwnThread();
    if (!invisible_.create()) return false;
    std::u16string title = getTitle();
    if (!Toolkit::ensureWindowClass() ||
        !createEx(plat::WS_EX_APPWINDOW, kWindowClassName, title.c_str(),
                  plat::WS_OVERLAPPEDWINDOW | plat::WS_CLIPCHILDREN,
                  plat::Rect{x_, y_, x_ + width_, y_ + height_}, nullptr, 0)) {
        invisible_.close();
        return false;
    }
    return true;
}

void Window::destroyOnThread() {
    assertOwnThread();
    tray_.removeIcon();
    leaveClipboardChain();
    if (handle()) {
        w::killTimer(handle(), kRecentreTimer);
        extras_.onDestroy();
        // The components stay; their native windows go with the frame.
        destroyWindow();
    }
    invisible_.close();
    state_.shown = false;
    visible_ = false;
}

// ---- Calls from other threads --------------------------------------------------------

bool Window::sentToOwnThread(const std::function<void()>& job) {
    w::Hwnd h = handle();
    if (!h || !thread_ || onOwnThread()) return false;
    Toolkit::runOnThreadOf(h, job);
    return true;
}

void Window::setLocation(int32_t x, int32_t y) {
    if (!sentToOwnThread([&] { Box::setLocation(x, y); })) Box::setLocation(x, y);
}

void Window::setSize(int32_t w, int32_t h) {
    if (sentToOwnThread([&] { setSize(w, h); })) return;
    extras_.endHoverHiding(); // the new size replaces the full size a shrink would restore
    Box::setSize(w, h);
}

void Window::setBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (sentToOwnThread([&] { setBounds(x, y, w, h); })) return;
    extras_.endHoverHiding();
    Box::setBounds(x, y, w, h);
}

void Window::setOpacity(int32_t percent, bool onlyWhileOnTop) {
    if (!sentToOwnThread([&] { extras_.setOpacity(percent, onlyWhileOnTop); }))
        extras_.setOpacity(percent, onlyWhileOnTop);
}

void Window::setHoverHide(bool enable, int32_t mode, bool onlyWhileOnTop, int32_t delaySeconds,
                          int32_t shrunkWidth, int32_t shrunkHeight, bool shiftKeeps) {
    auto set = [&] {
        extras_.setHoverHide(enable, mode, onlyWhileOnTop, delaySeconds, shrunkWidth, shrunkHeight, shiftKeeps);
    };
    if (!sentToOwnThread(set)) set();
}

// ---- Events ---------------------------------------------------------------------------

void Window::addListener(int32_t event, events::IEventListener* listener) {
    if (event < 1 || event > kEventCount || !listener) return;
    std::lock_guard<std::mutex> lock(listenersMutex_);
    listeners_[event].push_back(listener);
}

void Window::addShortcut(uint32_t modifiers, uint32_t virtualKey, int32_t id) {
    if (sentToOwnThread([&] { addShortcut(modifiers, virtualKey, id); })) return;
    state_.shortcuts.push_back(State::Shortcut{modifiers, virtualKey, id});
}

bool Window::takeShortcut(const plat::window::Msg& msg) {
    if (state_.shortcuts.empty() || !handle()) return false;
    if (msg.message != plat::WM_KEYDOWN && msg.message != plat::WM_SYSKEYDOWN) return false;
    // Only keys meant for this window or a control inside it.
    if (msg.hwnd != handle() && !w::isChild(handle(), msg.hwnd)) return false;
    auto down = [](int32_t vk) { return (w::getKeyState(vk) & 0x8000) != 0; };
    uint32_t held = (down(plat::VK_CONTROL) ? plat::MOD_CONTROL : 0u) | (down(plat::VK_SHIFT) ? plat::MOD_SHIFT : 0u) |
                    (down(plat::VK_MENU) ? plat::MOD_ALT : 0u);
    for (const State::Shortcut& s : state_.shortcuts)
        if (s.virtualKey == uint32_t(msg.wParam) && s.modifiers == held) {
            state_.lastShortcut = s.id;
            raise(kShortcut);
            return true;
        }
    return false;
}

void Window::raise(int32_t event) {
    // A copy: a listener may add listeners while it is told, and other threads may too.
    std::vector<events::IEventListener*> list;
    {
        std::lock_guard<std::mutex> lock(listenersMutex_);
        list = listeners_[event];
    }
    for (events::IEventListener* l : list)
        l->handleEvent(static_cast<Box*>(this), event);
}

bool Window::hasListeners(int32_t event) const {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    return !listeners_[event].empty();
}

void Window::handleEvent(base::IObject* source, int32_t code) {
    drawer::Skinner* skinner = state_.skinner;
    if (skinner && source == static_cast<base::IObject*>(skinner)) {
        drawer::ISkin* skin = skinner->getCurrent();
        setFrameDrawer(skin ? skin->getWindow() : nullptr, false);
        if (state_.settings && skin) state_.settings->setSkinName(skin->getName());
        return;
    }
    for (IComponent* c : state_.closeTriggers)
        if (source == static_cast<base::IObject*>(c)) {
            close();
            return;
        }
    Box::handleEvent(source, code);
}

void Window::closeOn(IComponent* component) {
    if (!component) return;
    state_.closeTriggers.push_back(component);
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
    std::lock_guard<std::mutex> lock(titleMutex_);
    // The caption may have been changed behind the window's back (as another program may).
    if (handle()) title_ = w::windowText(handle());
    return title_.c_str();
}

void Window::setTitle(const char16_t* text) {
    std::u16string title = text ? text : u"";
    {
        std::lock_guard<std::mutex> lock(titleMutex_);
        title_ = title;
    }
    if (handle()) w::setWindowText(handle(), title.c_str());
    tray_.tipChanged();
}

void Window::setTitleTextIds(int32_t titleId, int32_t versionId) {
    state_.titleTextId = titleId;
    state_.versionTextId = versionId;
    if (state_.localizer) updateCaption();
}

void Window::updateCaption() {
    lang::Localizer* localizer = state_.localizer;
    if (!localizer || state_.titleTextId < 0) return;
    std::u16string caption = localizer->textOf(state_.titleTextId);
    if (state_.versionTextId >= 0) {
        caption += u" v";
        caption += localizer->textOf(state_.versionTextId);
    }
    setTitle(caption.c_str());
}

void Window::setLocalizer(lang::Localizer* localizer) {
    if (state_.localizer == localizer) return;
    if (state_.localizer) state_.localizer->removeListener(this);
    state_.localizer = localizer;
    relay_.setLocalizer(localizer);
    if (!localizer) return;
    localizer->addListener(this);
    if (state_.titleTextId >= 0) updateCaption();
}

void Window::languageChanged(lang::Localizer* localizer, int32_t) {
    if (!localizer || localizer != state_.localizer) return;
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
    if (state_.skinner == skinner) return;
    if (state_.skinner) state_.skinner->removeListener(this);
    state_.skinner = skinner;
    relay_.setSkinner(skinner);
    if (!skinner) return;
    drawer::ISkin* skin = skinner->getCurrent();
    setFrameDrawer(skin ? skin->getWindow() : nullptr, false);
    skinner->addListener(this);
}

// ---- Frame ----------------------------------------------------------------------------

void Window::setNativeFrame(bool on) {
    frame_.setNative(on);
}

void Window::setSystemMenu(bool on) {
    frame_.setSystemMenu(on);
}

void Window::setCaption(bool on) {
    frame_.setCaption(on);
}

void Window::setToolWindow(bool on) {
    frame_.setToolWindow(on);
}

void Window::setClientEdge(bool on) {
    frame_.setClientEdge(on);
}

void Window::setAppWindowStyle(bool on) {
    frame_.setAppWindowStyle(on);
}

void Window::setResizable(bool on) {
    frame_.setResizable(on);
}

void Window::setMaximizeBox(bool on) {
    frame_.setMaximizeBox(on);
}

void Window::setMinimizeBox(bool on) {
    frame_.setMinimizeBox(on);
}

void Window::setFrameDrawer(drawer::IWindow* drawer, bool owned) {
    if (sentToOwnThread([&] { setFrameDrawer(drawer, owned); })) return;
    frame_.setDrawer(drawer);
    // The box paints its background through the drawer: the frame is part of the picture.
    setBackgroundDrawer(drawer, owned);
    frame_.applyDrawer();
    repaint();
}

// ---- Geometry -------------------------------------------------------------------------

int32_t Window::getInnerHeight() const {
    int32_t h = Box::getInnerHeight();
    IComponent* bar = state_.statusBar;
    if (bar && bar->isShown()) h -= bar->getPreferredHeight();
    return std::max(h, 0);
}

int32_t Window::getMinimumWidth() const {
    if (state_.minWidth >= 0) return state_.minWidth;
    if (fixedWidth_ >= 0) return fixedWidth_;
    if (getChildCount() == 0) return 0;
    return Box::getMinimumWidth();
}

int32_t Window::getMinimumHeight() const {
    if (state_.minHeight >= 0) return state_.minHeight;
    if (fixedHeight_ >= 0) return fixedHeight_;
    if (getChildCount() == 0) return 0;
    int32_t h = Box::getMinimumHeight();
    IComponent* bar = state_.statusBar;
    if (bar && bar->isShown()) h += bar->getPreferredHeight();
    return h;
}

int32_t Window::getPreferredWidth() const {
    return fixedWidth_ >= 0 ? fixedWidth_ : placement_.workArea().width();
}

int32_t Window::getPreferredHeight() const {
    return fixedHeight_ >= 0 ? fixedHeight_ : placement_.workArea().height();
}

void Window::doLayout() {
    // The controls belong to the window's thread: laid out there, each placement is a plain
    // call instead of a round trip from the thread that asked.
    if (sentToOwnThread([this] { doLayout(); })) return;
    Box::doLayout();
    IComponent* bar = state_.statusBar;
    if (bar && bar->isShown()) {
        int32_t h = bar->getPreferredHeight();
        bar->setLocation(0, height_ - h);
        bar->setSizeClamped(width_, h);
    }
}

ILayoutManager* Window::defaultLayoutManager() const {
    return layout::Vertical::shared();
}

void Window::setStatusBar(IComponent* bar) {
    if (bar == state_.statusBar) return;
    releaseStatusBar();
    state_.statusBar = bar;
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
    placement_.centre();
}

bool Window::isOnScreen() const {
    return placement_.isOnScreen();
}

void Window::setKeepInScreen(bool on) {
    placement_.setKeepInScreen(on);
}

void Window::moveIntoScreen() {
    placement_.moveIntoScreen();
}

// ---- Settings -------------------------------------------------------------------------

void Window::attachSettings(IWindowSettings* settings, bool withVersion) {
    state_.settings = settings;
    placement_.setSettings(settings);
    if (!settings) return;
    // The program's icon: its 16-pixel picture small, its 32-pixel one large, and every
    // larger size the program has with the large one, for the window manager to choose from.
    size_t size = 0;
    const unsigned char* png = settings->iconPng(16, &size);
    if (w::Hicon icon = png ? w::createIconFromPng(png, size) : nullptr) setSmallIcon(icon, true);
    png = settings->iconPng(32, &size);
    if (w::Hicon icon = png ? w::createIconFromPng(png, size) : nullptr) {
        // Without the larger picture the window manager scales the 32-pixel one.
        if ((png = settings->iconPng(64, &size))) (void)w::addIconPicture(icon, png, size);
        setLargeIcon(icon, true);
    }
    setLocalizer(settings->getLocalizer());
    int32_t base = settings->getTextBase();
    setTitleTextIds(base, withVersion ? base + 10 : -1);
    if (drawer::Skinner* skinner = settings->getSkinner()) setSkinner(skinner);
    setEasyDrag(settings->getEasyDrag());
    setKeepOnTop(settings->getKeepOnTop());
    setMiddleClickAction(settings->getMiddleClickAction());
    placement_.applyStored();
}

void Window::saveBounds(bool endHoverHiding) {
    if (endHoverHiding) extras_.endHoverHiding(); // the full size is what is remembered
    placement_.save();
}

void Window::setEasyDrag(bool on) {
    state_.easyDrag = on;
    if (state_.settings) state_.settings->setEasyDrag(on);
}

void Window::setMiddleClickAction(const char16_t* action) {
    const char16_t* chosen = IWindowSettings::middleClickActionOf(action);
    state_.middleClick = chosen == IWindowSettings::kClose     ? MiddleClick::kClose
                         : chosen == IWindowSettings::kIconize ? MiddleClick::kIconize
                                                               : MiddleClick::kDoNothing;
    if (state_.settings) state_.settings->setMiddleClickAction(chosen);
}

const char16_t* Window::getMiddleClickAction() const {
    switch (state_.middleClick.load()) {
    case MiddleClick::kClose:
        return IWindowSettings::kClose;
    case MiddleClick::kIconize:
        return IWindowSettings::kIconize;
    case MiddleClick::kDoNothing:
        break;
    }
    return IWindowSettings::kDoNothing;
}

void Window::setKeepOnTop(bool on) {
    state_.keepOnTop = on;
    extras_.onTopMostChanged();
    if (handle())
        w::setWindowPos(handle(), on ? w::HWND_TOPMOST : w::HWND_NOTOPMOST, 0, 0, 0, 0,
                        plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOACTIVATE |
                            (state_.shown ? plat::SWP_SHOWWINDOW : 0));
    if (state_.settings) state_.settings->setKeepOnTop(on);
}

// ---- Showing, activation, states ------------------------------------------------------

void Window::show(bool visible, bool activate) {
    if (!handle()) return;
    if (visible) {
        if (state_.shown) return;
        placement_.beforeShow();
        visible_ = true;
        state_.shown = true;
        if (state_.followCursor) Toolkit::runOnThreadOf(handle(), [this] { recentre(); });
        w::showWindow(handle(), activate ? plat::SW_SHOW : plat::SW_SHOWNA);
        if (activate) setActive(true);
        w::redrawWindow(handle(), nullptr, nullptr,
                        plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_FRAME | plat::RDW_ALLCHILDREN |
                            plat::RDW_UPDATENOW);
    } else {
        if (!state_.shown) return;
        saveBounds(true);
        w::showWindow(handle(), plat::SW_HIDE);
        state_.shown = false;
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
        state_.active = true;
        state_.deactivatedAt = 0;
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
        state_.pointCapture = true;
        // Another program holding the pointer leaves the window the capture of its own input.
        (void)w::captureScreenPointer(handle(), w::loadCursor(plat::IDC_CROSS));
    });
}

void Window::endPointCapture() {
    plat::Point p{0, 0};
    w::getCursorPos(&p);
    state_.capturedX = p.x;
    state_.capturedY = p.y;
    state_.pointCapture = false;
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
    if (isMaximized() && state_.settings) state_.settings->setMaximized(false);
    tray_.leave();
    w::showWindow(handle(), plat::SW_RESTORE);
}

void Window::close() {
    // A window that closes to the tray counts as in the tray from now on.
    if (tray_.isClosingToTray()) tray_.markInTray();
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
    state_.closeVetoed = false;
    raise(kClosing);
    if (state_.closeVetoed) return;
    show(false, false);
    leaveClipboardChain();
    tray_.unpin();
    tray_.removeIcon();
    setClosed(true);
}

// ---- Icons ----------------------------------------------------------------------------

void Window::setIcon(uint32_t which, w::Hicon icon, bool owned) {
    IconSlot& slot = which == plat::ICON_BIG ? state_.largeIcon : state_.smallIcon;
    // The icon replaced, when the window owned it, goes at the end, once nothing shows it.
    auto previous = std::move(slot.owned);
    slot.icon = icon;
    if (previous.get() == icon) {
        if (owned)
            slot.owned = std::move(previous);
        else
            [[maybe_unused]] w::Hicon caller = previous.release(); // the caller's again
    } else if (owned && icon) {
        slot.owned.reset(icon);
    }
    if (handle()) w::sendMessage(handle(), plat::WM_SETICON, which, reinterpret_cast<plat::LParam>(icon));
    if (invisible_.handle())
        w::sendMessage(invisible_.handle(), plat::WM_SETICON, which, reinterpret_cast<plat::LParam>(icon));
    if (which == plat::ICON_SMALL) tray_.smallIconChanged();
}

void Window::setSmallIcon(w::Hicon icon, bool owned) {
    setIcon(plat::ICON_SMALL, icon, owned);
}

void Window::setLargeIcon(w::Hicon icon, bool owned) {
    setIcon(plat::ICON_BIG, icon, owned);
}

// ---- Tray -----------------------------------------------------------------------------

void Window::setTrayPicture(const plat::display::IconImage& picture) {
    tray_.setPicture(picture);
}

void Window::iconizeToTray() {
    tray_.iconize();
}

void Window::setTrayIcon(bool on) {
    tray_.setIcon(on);
}

void Window::updateTrayIcon() {
    tray_.update();
}

void Window::setShowTrayIcon(bool show) {
    tray_.setShowIcon(show);
}

void Window::setPinTrayIcon(bool pin) {
    tray_.setPinned(pin);
}

void Window::setTrayMenu(IPopupMenu* menu) {
    tray_.setMenu(menu);
    if (auto* popup = dynamic_cast<PopupMenu*>(menu)) popup->followWindow(this);
}

// ---- Requests and hand-overs ----------------------------------------------------------

int32_t Window::sendRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
    Request r{{a, b, c, d}};
    return int32_t(sendBounded(kRequestMessage, 0, reinterpret_cast<plat::LParam>(&r)));
}

plat::LResult Window::sendBounded(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    w::Hwnd h = handle();
    plat::LResult answer = 0;
    // Not taken in time or no window: the answer stays 0, as it is without a window.
    if (!h || !w::sendMessageTimeout(h, message, wParam, lParam, kTakeLimitMs, &answer)) return 0;
    return answer;
}

bool Window::postRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!handle()) return false;
    // A posted request owns its copy of the values until the window's thread has read them.
    // The queue frees it when the window goes before it is read.
    auto r = std::make_unique<Request>(Request{{a, b, c, d}});
    if (!w::postOwnedMessage(handle(), kRequestMessage, 1, reinterpret_cast<plat::LParam>(r.get()),
                             [](plat::LParam l) { delete reinterpret_cast<Request*>(l); }))
        return false;
    r.release();
    return true;
}

int32_t Window::getRequestValue(int32_t index) const {
    return index >= 0 && index < 4 ? state_.requestValues[index] : 0;
}

void Window::showInformationOnWindow(const char16_t* text) {
    sendBounded(kInformationMessage, reinterpret_cast<plat::WParam>(text), 0);
}

void Window::showErrorOnWindow(const char16_t* text) {
    sendBounded(kErrorMessage, reinterpret_cast<plat::WParam>(text), 0);
}

bool Window::askYesNoOnWindow(const char16_t* text) {
    return sendBounded(kQuestionMessage, reinterpret_cast<plat::WParam>(text), 0) != 0;
}

void Window::onSecondInstance(const std::vector<std::string>& paths) {
    w::Hwnd h = handle();
    if (!h) return;
    // A window whose queue is gone takes neither the call nor the paths.
    if (!w::postMessage(h, kComeToFrontMessage, 0, 0)) return;
    if (paths.empty()) return;
    std::vector<std::u16string> names;
    names.reserve(paths.size());
    for (const std::string& p : paths)
        names.push_back(plat::text::fileNameFromUtf8(p.data(), p.size()));
    // Refused only when the window's queue went in the meantime: the window is closing and
    // there is nobody left to take the paths.
    (void)plat::shell::postDroppedFiles(h, names, plat::Point{0, 0});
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
    switch (state_.middleClick.load()) {
    case MiddleClick::kClose:
        close();
        break;
    case MiddleClick::kIconize:
        iconizeToTray();
        break;
    case MiddleClick::kDoNothing:
        break;
    }
}

bool Window::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
    assertOwnThread();
    // The parts first: each takes its own messages.
    if (extras_.handle(message, wParam, lParam, result) || tray_.handle(message, wParam, lParam, result) ||
        frame_.handle(message, wParam, lParam, result) || placement_.handle(message, wParam, lParam, result))
        return true;
    if (state_.pointCapture && handlePointCapture(result, message)) return true;
    switch (message) {
    case plat::WM_ACTIVATE:
        onActivate((wParam & 0xFFFF) != plat::WA_INACTIVE);
        return false;
    case plat::WM_CLOSE:
        onClose(result);
        return true;
    case plat::WM_ENDSESSION:
        if (!wParam) return false;
        state_.sessionEnding = true;
        if (!closed_) {
            w::sendMessage(handle(), plat::WM_CLOSE, 0, 0);
            if (state_.settings) state_.settings->save();
        }
        result = 0;
        return true;
    case plat::WM_WINDOWPOSCHANGING:
        raise(kPositionChanging);
        return false;
    case plat::WM_NCLBUTTONDOWN:
    case plat::WM_LBUTTONDOWN:
        raise(kLeftDown);
        if (message == plat::WM_NCLBUTTONDOWN) return false;
        w::setFocus(handle());
        return Box::handleMessage(result, message, wParam, lParam);
    case plat::WM_NCLBUTTONUP:
    case plat::WM_LBUTTONUP:
        raise(kLeftUp);
        return false;
    case plat::WM_NCLBUTTONDBLCLK:
    case plat::WM_LBUTTONDBLCLK:
        raise(kDoubleClick);
        if (state_.passDoubleClicks) return false;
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
        if (state_.followCursor) recentre();
        if (state_.hideCursor) hidePointer();
        extras_.onMouseMove();
        raise(kMouseMoved);
        return false;
    case plat::WM_SETCURSOR:
        if ((!state_.followCursor && !state_.hideCursor) || !state_.shown)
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
    case plat::WM_CHANGECBCHAIN:
        onClipboardChain(message, wParam, lParam);
        result = 0;
        return true;
    case plat::WM_KEYDOWN:
        state_.lastKey = int32_t(wParam);
        raise(kKeyDown);
        if (wParam != plat::VK_RETURN) return false;
        result = 0;
        return true;
    case plat::WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == plat::SC_CLOSE && tray_.isClosingToTray() && !tray_.isInTray()) {
            iconizeToTray();
            result = 0;
            return true;
        }
        return false;
    case plat::WM_POWERBROADCAST:
        // Linux sends none; kept for the platform's events of suspending and resuming.
        if (wParam == plat::PBT_APMSUSPEND) state_.suspended = true;
        if (wParam == plat::PBT_APMRESUMESUSPEND || wParam == plat::PBT_APMRESUMEAUTOMATIC)
            state_.suspended = false;
        return false;
    case plat::WM_DROPFILES:
        if (isAcceptingFiles()) return Box::handleMessage(result, message, wParam, lParam);
        forwardDrop(wParam);
        result = 0;
        return true;
    case kRequestMessage: {
        // A posted request (wParam 1) owns its copy of the values: it ends here.
        std::unique_ptr<Request> posted(wParam == 1 ? reinterpret_cast<Request*>(lParam) : nullptr);
        if (auto* r = reinterpret_cast<const Request*>(lParam))
            std::copy(std::begin(r->values), std::end(r->values), state_.requestValues);
        state_.requestResult = 0;
        raise(kRequest);
        result = state_.requestResult;
        return true;
    }
    case kComeToFrontMessage:
        if (isInTray()) restore();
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
    case TKM_CLOSE:
        if (invisible_.handle()) w::sendMessage(invisible_.handle(), TKM_CLOSE, 0, 0);
        result = 0;
        return true;
    default:
        return Box::handleMessage(result, message, wParam, lParam);
    }
}

bool Window::handlePointCapture(plat::LResult& result, uint32_t message) {
    switch (message) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
    case plat::WM_NCLBUTTONDOWN:
    case plat::WM_NCRBUTTONDOWN:
    case plat::WM_NCMBUTTONDOWN:
        // The press picks the point: letting go of the capture ends it (below).
        w::releaseCapture();
        if (state_.pointCapture) endPointCapture(); // the capture had already gone
        result = 0;
        return true;
    case plat::WM_CAPTURECHANGED:
        endPointCapture();
        return false;
    default:
        return false;
    }
}

void Window::onActivate(bool active) {
    if (active) {
        if (state_.followCursor) recentre();
        if (state_.hideCursor) hidePointer();
        raise(kActivated);
        state_.active = true;
        state_.deactivatedAt = 0;
    } else {
        raise(kDeactivated);
        if (state_.active) state_.deactivatedAt = plat::thread::tickMs64();
        state_.active = false;
    }
}

void Window::afterMessage(plat::LResult& result, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    assertOwnThread();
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
        frame_.applyShape();
        doLayout();
        repaint();
    }
    if (moved || sized) placement_.boundsChanged(r);
}

void Window::onSize(plat::WParam kind) {
    placement_.sizeKindChanged(kind);
    if (kind == plat::SIZE_RESTORED) raise(kRestoredSize);
    raise(kSized);
}

// ---- Menus ----------------------------------------------------------------------------

void Window::setMenu(IMenuEx* menu) {
    state_.menu = menu;
}

void Window::setPopupMenu(IPopupMenu* menu, bool owned) {
    if (menu != state_.popupMenu) releasePopupMenu();
    state_.popupMenu = menu;
    if (menu && owned && state_.ownedPopupMenu.get() != menu) state_.ownedPopupMenu.reset(menu);
    if (!owned && state_.ownedPopupMenu.get() == menu) [[maybe_unused]] IPopupMenu* m = state_.ownedPopupMenu.detach();
    if (auto* popup = dynamic_cast<PopupMenu*>(menu)) popup->followWindow(this);
}

void Window::releasePopupMenu() {
    IPopupMenu* menu = std::exchange(state_.popupMenu, nullptr);
    if (auto* popup = dynamic_cast<PopupMenu*>(menu)) popup->followWindow(nullptr);
    state_.ownedPopupMenu.reset();
}

bool Window::routeCommand(int32_t id) {
    if (state_.menu && state_.menu->containsId(id)) {
        state_.menu->select(id);
        return true;
    }
    for (IPopupMenu* menu : {tray_.menu(), state_.popupMenu})
        if (menu && menu->containsId(id)) {
            menu->select(id);
            return true;
        }
    return false;
}

void Window::openPopupMenu() {
    IPopupMenu* menu = state_.popupMenu;
    if (!menu) return;
    raise(kPopupOpening);
    plat::Point p{0, 0};
    if (!w::getCursorPos(&p)) return;
    menu->trackBelow(p.x, p.y, this);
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
    if (!hasListeners(IWindow::kWheel)) return 1;
    uint32_t lines = 3;
    w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    int16_t delta = int16_t(plat::hiWord(wParam));
    state_.wheelLines = delta < 0 ? -int32_t(lines) : int32_t(lines);
    raise(IWindow::kWheel);
    return 0;
}

void Window::setFollowCursor(bool on) {
    state_.followCursor = on;
    Toolkit::runOnThreadOf(handle(), [this] { recentre(); });
}

void Window::setHideCursor(bool on) {
    state_.hideCursor = on;
}

void Window::recentre() {
    if (!handle()) return;
    w::killTimer(handle(), kRecentreTimer);
    if (!state_.followCursor) return;
    plat::Point p{0, 0};
    plat::Rect r;
    if (!w::getCursorPos(&p) || !w::getWindowRect(handle(), &r)) return;
    int32_t halfW = r.width() / 2, halfH = r.height() / 2;
    if (p.x - r.left != halfW || p.y - r.top != halfH) setLocation(p.x - halfW, p.y - halfH);
    if (state_.shown) (void)w::setTimer(handle(), kRecentreTimer, kRecentreMs, nullptr);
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
        if (state_.clipboardViewer || !handle()) return;
        state_.clipboardViewer = true;
        state_.nextViewer = plat::shell::setClipboardViewer(handle());
    });
}

void Window::onClipboardChain(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    w::Hwnd& next = state_.nextViewer;
    if (message == plat::WM_DRAWCLIPBOARD) {
        raise(kClipboardChanged);
    } else if (reinterpret_cast<w::Hwnd>(wParam) == next) {
        // WM_CHANGECBCHAIN: the next viewer leaves; the one after it takes its place.
        next = reinterpret_cast<w::Hwnd>(lParam);
        return;
    }
    // Passed on along the chain; a viewer that has gone meanwhile is simply skipped.
    if (next) (void)w::postMessage(next, message, wParam, lParam);
}

void Window::leaveClipboardChain() {
    if (!state_.clipboardViewer) return;
    state_.clipboardViewer = false;
    if (handle()) plat::shell::changeClipboardChain(handle(), state_.nextViewer);
    state_.nextViewer = nullptr;
}

} // namespace s::gui::win
