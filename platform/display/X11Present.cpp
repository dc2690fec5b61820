// Presenting: the damaged rectangles of a surface's back buffer reach its window through a
// shared-memory image when the server offers one, in the request otherwise.
//
// A present holds only its surface's present lock while it talks to the server (the image
// is written, put, and waited for): presents of other surfaces, and every other call of the
// display, go on meanwhile.
#include "platform/display/X11Internal.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace plat::display {

using namespace x11;

bool sharedMemoryWorks(::Display* dpy) {
    int scr = DefaultScreen(dpy);
    int formats = 0;
    bool fourBytes = false;
    if (XPixmapFormatValues* f = XListPixmapFormats(dpy, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (f[i].depth == DefaultDepth(dpy, scr) && f[i].bits_per_pixel == 32) fourBytes = true;
        XFree(f);
    }
    if (!fourBytes || !XShmQueryExtension(dpy)) return false;
    bool works = false;
    XShmSegmentInfo info{};
    info.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (info.shmid >= 0) {
        info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        if (info.shmaddr != reinterpret_cast<char*>(-1)) {
            unsigned long first = NextRequest(dpy);
            XShmAttach(dpy, &info);
            XSync(dpy, False);
            works = takeErrorSince(dpy, first) == 0;
            if (works) XShmDetach(dpy, &info);
            XSync(dpy, False);
            shmdt(info.shmaddr);
        }
        shmctl(info.shmid, IPC_RMID, nullptr);
    }
    return works;
}

void dropSharedImage(::Display* dpy, X11Display::Surface* s) {
    XShmDetach(dpy, &s->shmInfo);
    XDestroyImage(s->shmImage); // frees only the structure: the data is the segment
    shmdt(s->shmInfo.shmaddr);
    s->shmImage = nullptr;
}

bool X11Display::putShared(Surface* s, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                           const Rect* rects, int32_t count) {
    ::Display* dpy = s->conn->dpy;
    if (s->shmImage && (s->shmImage->width != width || s->shmImage->height != height))
        dropSharedImage(dpy, s);
    if (!s->shmImage) {
        int scr = DefaultScreen(dpy);
        XImage* img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap,
                                      nullptr, &s->shmInfo, unsigned(width), unsigned(height));
        if (!img) return false;
        s->shmInfo.shmid =
            shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (s->shmInfo.shmid < 0) {
            XDestroyImage(img);
            return false;
        }
        s->shmInfo.shmaddr = img->data = static_cast<char*>(shmat(s->shmInfo.shmid, nullptr, 0));
        s->shmInfo.readOnly = False;
        bool attached = s->shmInfo.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &s->shmInfo);
        XSync(dpy, False);
        // The segment goes away with its last user, even if the process dies.
        shmctl(s->shmInfo.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (s->shmInfo.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s->shmInfo.shmaddr);
            img->data = nullptr;
            XDestroyImage(img);
            return false;
        }
        s->shmImage = img;
    }
    XImage* img = s->shmImage;
    for (int32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(img->data + size_t(y) * size_t(img->bytes_per_line) + size_t(r.left) * 4,
                        pixels + size_t(y) * size_t(stride) + size_t(r.left) * 4, size_t(r.width()) * 4);
        XShmPutImage(dpy, s->window, s->gc, img, r.left, r.top, r.left, r.top, unsigned(r.width()),
                     unsigned(r.height()), False);
    }
    // The server reads the segment later: wait for it before the next present writes there.
    XSync(dpy, False);
    pokeIfQueued(s->conn);
    return true;
}

void X11Display::present(SurfaceId id, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                         const Rect* rects, int32_t count) {
    if (lost_ || !pixels) return;
    std::vector<Rect> parts;
    Rect bounds{0, 0, width, height};
    for (int32_t i = 0; i < count; ++i) {
        Rect r = intersect(rects[i], bounds);
        if (!r.isEmpty()) parts.push_back(r);
    }
    if (parts.empty()) return;
    // The surface is found under the display's lock and held by its present lock, which a
    // destroy waits for once the surface has left the map: the display's lock is let go
    // before the server is spoken to.
    Surface* s = nullptr;
    std::unique_lock<std::mutex> presenting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        s = find(id);
        if (!s) return;
        presenting = std::unique_lock<std::mutex>(s->presentLock);
    }
    if (shm_ && putShared(s, pixels, stride, width, height, parts.data(), int32_t(parts.size()))) return;
    // Without shared memory the image travels in the request: wrap the buffer as it is.
    ::Display* dpy = s->conn->dpy;
    int scr = DefaultScreen(dpy);
    XImage* img = XCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)), unsigned(width),
                               unsigned(height), 32, stride);
    if (!img) return;
    for (const Rect& r : parts)
        XPutImage(dpy, s->window, s->gc, img, r.left, r.top, r.left, r.top, unsigned(r.width()),
                  unsigned(r.height()));
    img->data = nullptr; // the pixels are the caller's
    XDestroyImage(img);
    XFlush(dpy);
}

} // namespace plat::display
