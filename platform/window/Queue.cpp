// Message queues: send, post, quit, paint and timer messages.
#include <algorithm>
#include <chrono>

#include "platform/thread/Thread.h"
#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

bool inRange(uint32_t message, uint32_t first, uint32_t last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// Whether `hwnd` is `filter` or one of its descendants (lock held).
bool matchesWindow(Hwnd hwnd, Hwnd filter) {
    if (!filter) return true;
    for (WindowData* w = get(hwnd); w; w = get(w->parent))
        if (w->self == filter) return true;
    return false;
}

// Runs the calls other threads sent to this thread's windows.
void serveSent(Queue* q, std::unique_lock<std::mutex>& lock) {
    while (!q->sent.empty()) {
        SentCall* c = q->sent.front();
        q->sent.pop_front();
        c->taken = true;
        lock.unlock();
        bool answered = true;
        LResult r = c->run ? (*c->run)() : callProc(c->hwnd, c->message, c->wParam, c->lParam, &answered);
        lock.lock();
        c->result = r;
        c->answered = answered;
        c->done = true;
        wake(c->sender);
    }
}

// The first window of `w`'s subtree (parents before children) that belongs to the thread,
// needs painting and passes the filter. A hidden window hides its whole subtree, which is
// skipped: a page of controls waiting behind another tab costs nothing here.
Hwnd findPaintIn(WindowData* w, uint32_t threadId, Hwnd filter) {
    if (!(w->style & WS_VISIBLE)) return nullptr;
    if (w->threadId == threadId && (!cairo_region_is_empty(w->update) || w->internalPaint) &&
        matchesWindow(w->self, filter))
        return w->self;
    for (Hwnd c : w->children)
        if (WindowData* cw = get(c))
            if (Hwnd h = findPaintIn(cw, threadId, filter)) return h;
    return nullptr;
}

// The first window of this thread (parents before children) that needs painting.
Hwnd findPaint(uint32_t threadId, Hwnd filter) {
    for (Hwnd t : state().topLevels)
        if (WindowData* w = get(t))
            if (Hwnd h = findPaintIn(w, threadId, filter)) return h;
    return nullptr;
}

// The earliest due time of this thread's timers (UINT64_MAX: none).
uint64_t nextTimerDue(uint32_t threadId) {
    uint64_t due = UINT64_MAX;
    for (auto& t : state().timers)
        if (t.threadId == threadId) due = std::min(due, t.due);
    return due;
}

Msg makeMsg(Hwnd hwnd, uint32_t message, WParam w, LParam l) {
    Msg m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    m.time = thread::tickMs();
    m.pt = state().cursorPos;
    return m;
}

// Retrieves the next message for the calling thread. With `wait` it blocks until one
// exists; otherwise it answers false when there is none.
bool fetch(Msg* out, Hwnd filter, uint32_t first, uint32_t last, bool remove, bool wait) {
    std::unique_lock<std::mutex> lock(state().mutex);
    Queue* q = myQueue();
    for (;;) {
        serveSent(q, lock);
        // Posted messages and input, in the order they came.
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (it->raw) {
                Posted p = std::move(*it);
                q->posted.erase(it);
                lock.unlock();
                Msg routed;
                bool mine = routeInput(p, &routed);
                lock.lock();
                if (mine) {
                    Posted r;
                    r.msg = routed;
                    q->posted.push_front(r);
                }
                goto again; // the queue changed under us
            }
            if (it->discard && it->msg.hwnd && !get(it->msg.hwnd)) {
                // Its window is gone: nobody will take what the message owns.
                Posted p = std::move(*it);
                q->posted.erase(it);
                lock.unlock();
                p.discard(p.msg.lParam);
                lock.lock();
                goto again;
            }
            if (!matchesWindow(it->msg.hwnd, filter) && !(filter == nullptr)) continue;
            if (it->msg.hwnd && filter && !get(it->msg.hwnd)) continue;
            if (!inRange(it->msg.message, first, last)) continue;
            *out = it->msg;
            if (remove) q->posted.erase(it);
            return out->message != WM_QUIT;
        }
        if (q->quit && inRange(WM_QUIT, first, last)) {
            *out = makeMsg(nullptr, WM_QUIT, WParam(q->quitCode), 0);
            if (remove) q->quit = false;
            return false;
        }
        if (inRange(WM_PAINT, first, last)) {
            if (Hwnd h = findPaint(q->threadId, filter)) {
                *out = makeMsg(h, WM_PAINT, 0, 0);
                return true;
            }
        }
        if (inRange(WM_TIMER, first, last)) {
            uint64_t now = thread::tickMs64();
            for (auto& t : state().timers) {
                if (t.threadId != q->threadId || t.due > now || !matchesWindow(t.hwnd, filter)) continue;
                *out = makeMsg(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LParam>(t.proc));
                if (remove) t.due = now + t.period;
                return true;
            }
        }
        if (!wait) {
            lock.unlock();
            presentMine();
            out->message = WM_NULL;
            return false;
        }
        {
            uint64_t seen = q->wakes;
            lock.unlock();
            presentMine();
            lock.lock();
            if (seen != q->wakes) continue;
            uint64_t due = nextTimerDue(q->threadId);
            if (due == UINT64_MAX) {
                q->cv.wait(lock, [&] { return q->wakes != seen; });
            } else {
                uint64_t now = thread::tickMs64();
                if (due > now)
                    q->cv.wait_for(lock, std::chrono::milliseconds(due - now),
                                   [&] { return q->wakes != seen; });
            }
        }
    again:;
    }
}

} // namespace

namespace detail {

LResult callProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    bool answered = false;
    return callProc(hwnd, message, wParam, lParam, &answered);
}

LResult callProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, bool* answered) {
    WndProc proc;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        proc = w ? w->proc : nullptr;
    }
    *answered = proc != nullptr;
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

} // namespace detail

namespace {

// Hands `call` to the thread of window `hwnd` and waits for its result (lock held on entry).
// With a `deadline` (tickMs64), a call the window's thread has not taken by then is withdrawn;
// one it has taken is waited for to the end, since its arguments live with the caller.
// False when the call was not answered: the window is gone, its thread ended, or it was
// withdrawn.
bool sendToOwner(Hwnd hwnd, SentCall& call, std::unique_lock<std::mutex>& lock, uint64_t deadline = 0) {
    WindowData* w = get(hwnd);
    if (!w) return false;
    Queue* target = queueOf(w->threadId);
    if (!target || target->dead) return false;
    Queue* mine = myQueue();
    call.hwnd = hwnd;
    call.sender = mine;
    target->sent.push_back(&call);
    wake(target);
    // While waiting, serve what others send to this thread, so that two threads
    // sending to each other both go on.
    for (;;) {
        serveSent(mine, lock);
        if (call.done) break;
        uint64_t seen = mine->wakes;
        auto woken = [&] { return call.done || mine->wakes != seen; };
        if (!deadline || call.taken) {
            mine->cv.wait(lock, woken);
            continue;
        }
        uint64_t now = thread::tickMs64();
        if (now < deadline && mine->cv.wait_for(lock, std::chrono::milliseconds(deadline - now), woken)) continue;
        if (call.done || call.taken) continue;
        if (thread::tickMs64() < deadline) continue;
        auto& sent = target->sent;
        sent.erase(std::remove(sent.begin(), sent.end(), &call), sent.end());
        return false;
    }
    return call.answered;
}

} // namespace

namespace detail {

bool ownedElsewhere(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    return w && w->threadId != thread::currentThreadId();
}

LResult runOnWindowThread(Hwnd hwnd, const std::function<LResult()>& work) {
    std::unique_lock<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return 0;
    if (w->threadId == thread::currentThreadId()) {
        lock.unlock();
        return work();
    }
    SentCall call;
    call.run = &work;
    sendToOwner(hwnd, call, lock);
    return call.result;
}

} // namespace detail

namespace {

// The calling thread's innermost watch, and how many of the thread's sends are under way: a
// send one deeper than the watch's start is made in the watch's own scope; deeper ones are
// made by window procedures those sends (or the calls served while waiting) run.
thread_local SendWatch* tWatch = nullptr;
thread_local int32_t tSendDepth = 0;

} // namespace

SendWatch::SendWatch() : outer_(tWatch), depth_(tSendDepth) {
    tWatch = this;
}

SendWatch::~SendWatch() {
    tWatch = outer_;
}

namespace {

// One more send of the calling thread under way while it lives.
struct SendDepth {
    SendDepth() { ++tSendDepth; }
    ~SendDepth() { --tSendDepth; }
};

// A send with an optional deadline for the window's thread to take it (0: none).
bool sendWithin(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, uint64_t deadline, LResult* result) {
    bool answered = false;
    LResult r = 0;
    std::unique_lock<std::mutex> lock(state().mutex);
    if (WindowData* w = get(hwnd)) {
        if (w->threadId == thread::currentThreadId()) {
            lock.unlock();
            r = callProc(hwnd, message, wParam, lParam, &answered);
        } else {
            SentCall call;
            call.message = message;
            call.wParam = wParam;
            call.lParam = lParam;
            answered = sendToOwner(hwnd, call, lock, deadline);
            r = answered ? call.result : 0;
        }
    }
    if (result) *result = r;
    return answered;
}

} // namespace

// Both note in the calling thread's watch whether the send made in its own scope was answered.
bool sendMessageAnswered(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, LResult* result) {
    SendDepth depth;
    bool answered = sendWithin(hwnd, message, wParam, lParam, 0, result);
    if (tWatch && tSendDepth == tWatch->depth_ + 1) tWatch->answered_ = answered;
    return answered;
}

bool sendMessageTimeout(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, uint32_t timeoutMs,
                        LResult* result) {
    SendDepth depth;
    bool answered =
        sendWithin(hwnd, message, wParam, lParam, thread::tickMs64() + std::max<uint32_t>(timeoutMs, 1), result);
    if (tWatch && tSendDepth == tWatch->depth_ + 1) tWatch->answered_ = answered;
    return answered;
}

LResult sendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    // The answer is 0 when no window took the message; callers that must tell the two apart
    // use sendMessageAnswered or a SendWatch.
    (void)sendMessageAnswered(hwnd, message, wParam, lParam, &result);
    return result;
}

bool postMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    return postOwnedMessage(hwnd, message, wParam, lParam, nullptr);
}

bool postOwnedMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, PostedDiscard discard) {
    std::lock_guard<std::mutex> lock(state().mutex);
    Queue* q = nullptr;
    if (!hwnd) {
        q = myQueue();
    } else {
        WindowData* w = get(hwnd);
        if (!w) return false;
        q = queueOf(w->threadId);
    }
    if (!q || q->dead) return false;
    Posted p;
    p.msg = makeMsg(hwnd, message, wParam, lParam);
    p.discard = discard;
    q->posted.push_back(p);
    wake(q);
    return true;
}

bool postThreadMessage(uint32_t threadId, uint32_t message, WParam wParam, LParam lParam) {
    std::lock_guard<std::mutex> lock(state().mutex);
    Queue* q = queueOf(threadId);
    if (!q || q->dead) return false;
    Posted p;
    p.msg = makeMsg(nullptr, message, wParam, lParam);
    q->posted.push_back(p);
    wake(q);
    return true;
}

void postQuitMessage(int32_t exitCode) {
    std::lock_guard<std::mutex> lock(state().mutex);
    Queue* q = myQueue();
    q->quit = true;
    q->quitCode = exitCode;
    wake(q);
}

bool getMessage(Msg* msg, Hwnd filter, uint32_t first, uint32_t last) {
    if (!msg) return false;
    return fetch(msg, filter, first, last, true, true);
}

bool peekMessage(Msg* msg, Hwnd filter, uint32_t first, uint32_t last, uint32_t removeFlags) {
    Msg scratch;
    Msg* out = msg ? msg : &scratch;
    bool got = fetch(out, filter, first, last, removeFlags & PM_REMOVE, false);
    return got || out->message == WM_QUIT;
}

bool waitMessage() {
    Msg m;
    fetch(&m, nullptr, 0, 0, false, true);
    return true;
}

bool translateMessage(const Msg* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
    char16_t c = 0;
    uint32_t vk = uint32_t(msg->wParam);
    bool ctrl;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        ctrl = state().syncKeys[VK_CONTROL] & 0x80;
    }
    switch (vk) {
    case VK_RETURN:
        c = u'\r';
        break;
    case VK_BACK:
        c = 8;
        break;
    case VK_TAB:
        c = u'\t';
        break;
    case VK_ESCAPE:
        c = 27;
        break;
    default:
        // Control with a letter types the control character of that letter.
        if (ctrl && vk >= 'A' && vk <= 'Z') c = char16_t(vk - 'A' + 1);
        break;
    }
    if (!c) return false;
    // The character goes ahead of input that came after its key, as it would have if
    // the key itself had typed it.
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(msg->hwnd);
    Queue* q = w ? queueOf(w->threadId) : nullptr;
    if (!q || q->dead) return false;
    Posted p;
    p.msg = makeMsg(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
    q->posted.push_front(p);
    wake(q);
    return true;
}

LResult dispatchMessage(const Msg* msg) {
    if (!msg || !msg->hwnd) {
        if (msg && msg->message == WM_TIMER && msg->lParam)
            reinterpret_cast<TimerProc>(msg->lParam)(nullptr, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TimerProc>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(msg->hwnd);
        if (!w || w->threadId != thread::currentThreadId()) return 0;
        if (msg->message == WM_PAINT) w->internalPaint = false;
    }
    return callProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LResult callWindowProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool pumpPending() {
    Msg m;
    while (peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            postQuitMessage(int32_t(m.wParam));
            return false;
        }
        translateMessage(&m);
        dispatchMessage(&m);
    }
    return true;
}

// ---- Timers -------------------------------------------------------------------------

uintptr_t setTimer(Hwnd hwnd, uintptr_t id, uint32_t elapseMs, TimerProc proc) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& s = state();
    uint32_t threadId;
    if (hwnd) {
        WindowData* w = get(hwnd);
        if (!w) return 0;
        threadId = w->threadId;
    } else {
        threadId = thread::currentThreadId();
        myQueue();
        id = ++s.nextThreadTimer;
    }
    elapseMs = std::max<uint32_t>(elapseMs, 10);
    uint64_t due = thread::tickMs64() + elapseMs;
    for (auto& t : s.timers) {
        if (hwnd && t.hwnd == hwnd && t.id == id) {
            t.period = elapseMs;
            t.due = due;
            t.proc = proc;
            wakeThread(threadId);
            return id;
        }
    }
    s.timers.push_back(Timer{hwnd, id, elapseMs, due, proc, threadId});
    wakeThread(threadId);
    return id;
}

bool killTimer(Hwnd hwnd, uintptr_t id) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& t = state().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end()) return false;
    t.erase(it);
    return true;
}

uint32_t getTimerPeriod(Hwnd hwnd, uintptr_t id) {
    std::lock_guard<std::mutex> lock(state().mutex);
    for (const Timer& t : state().timers)
        if (t.hwnd == hwnd && t.id == id) return t.period;
    return 0;
}

} // namespace plat::window
