/*
 * A drop target that takes only the wide URL format: dragEnter and dragOver offer a link for it,
 * and drop reads the address into url_ through readAddress, frees the block and tells the owner
 * with kUrlDropped. registerOn and revoke tie the target to one native window at a time.
 */
#include "gui/win/UrlDropTarget.h"

#include "gui/win/Box.h"
#include "platform/shell/Clipboard.h"

namespace s::gui::win {

namespace ps = plat::shell;

// A zero id from a failed registration makes every drag answer none.
UrlDropTarget::UrlDropTarget()
    : ansiUrlFormat_(ps::registerClipboardFormat(u"UniformResourceLocator")),
      wideUrlFormat_(ps::registerClipboardFormat(u"UniformResourceLocatorW")),
      url_(thread::take<str::strbuffer::StrBuffer>()) {}

UrlDropTarget::~UrlDropTarget() {
    revoke();
    delete url_;
}

void UrlDropTarget::reset() {
    revoke();
    url_->clear();
    owner_ = nullptr;
}

uint32_t UrlDropTarget::dragEnter(const ps::DataObject& data, plat::Point) {
    return wideUrlFormat_ && data.hasFormat(wideUrlFormat_) ? ps::DROPEFFECT_LINK : ps::DROPEFFECT_NONE;
}

uint32_t UrlDropTarget::dragOver(const ps::DataObject& data, plat::Point pt) {
    return dragEnter(data, pt);
}

bool UrlDropTarget::readAddress(ps::Hglobal block, str::strbuffer::StrBuffer* out) {
    out->clear();
    if (!block) return false;
    // Whole UTF-16 units only, so an odd trailing byte is ignored; the scan stops at the first
    // zero or this bound.
    size_t units = ps::globalSize(block) / sizeof(char16_t);
    const auto* text = static_cast<const char16_t*>(ps::globalLock(block));
    if (!text) return false;
    size_t n = 0;
    while (n < units && text[n] != 0)
        ++n;
    // An address longer than a text buffer holds is not taken at all rather than cut.
    bool taken = n > 0 && n <= str::strbuffer::StrBuffer::kMaxLength;
    if (taken) {
        out->appendChars(text, int32_t(n));
        // An append that came up short counts as failure and leaves out empty.
        taken = out->length() == n;
        if (!taken) out->clear();
    }
    ps::globalUnlock(block);
    return taken;
}

uint32_t UrlDropTarget::drop(const ps::DataObject& data, plat::Point) {
    url_->clear();
    if (!wideUrlFormat_ || !data.hasFormat(wideUrlFormat_)) return ps::DROPEFFECT_NONE;
    ps::Hglobal block = data.getData(wideUrlFormat_);
    bool taken = readAddress(block, url_);
    // Freed here whether or not an address was read.
    if (block) ps::globalFree(block);
    if (!taken) return ps::DROPEFFECT_NONE;
    if (owner_) owner_->handleEvent(this, kUrlDropped);
    return ps::DROPEFFECT_LINK;
}

bool UrlDropTarget::registerOn(plat::window::Hwnd hwnd) {
    // Any earlier registration is dropped first, so only one is held.
    revoke();
    if (!hwnd || !ps::registerDragDrop(hwnd, this)) return false;
    registeredOn_ = hwnd;
    return true;
}

void UrlDropTarget::revoke() {
    if (registeredOn_) ps::revokeDragDrop(registeredOn_);
    registeredOn_ = nullptr;
}

} // namespace s::gui::win
