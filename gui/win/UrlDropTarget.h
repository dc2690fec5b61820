#pragma once
// What lets a box take web addresses dragged onto it from other programs: a drop target
// registered on the box's native window that accepts data carrying a UTF-16 web address,
// keeps the address dropped last and tells its box (code 3).
#include <cstdint>

#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "platform/shell/Drop.h"

namespace s::gui::win {

class Box;

class UrlDropTarget : public plat::shell::IDropTarget,
                      public base::IObject,
                      public virtual thread::IPoolable {
    S_POOLED_OBJECT(UrlDropTarget, u"s_gui_win_UrlDropTarget")
  public:
    // The code the box is told with after an address was dropped.
    static constexpr int32_t kUrlDropped = 3;

    UrlDropTarget();
    ~UrlDropTarget() override;
    UrlDropTarget(const UrlDropTarget&) = delete;
    UrlDropTarget& operator=(const UrlDropTarget&) = delete;
    void reset() override;

    // Link for data that carries a UTF-16 web address, none for anything else.
    uint32_t dragEnter(const plat::shell::DataObject& data, plat::Point screenPt) override;
    uint32_t dragOver(const plat::shell::DataObject& data, plat::Point screenPt) override;
    void dragLeave() override {}
    // Keeps the address and tells the owner; the effect is none (and the owner is not
    // told) when no address could be read.
    uint32_t drop(const plat::shell::DataObject& data, plat::Point screenPt) override;

    // Reads a UTF-16 address from a block: up to its first zero, never past the block's
    // size. False (and `out` empty) when the block holds no address.
    static bool readAddress(plat::shell::Hglobal block, str::strbuffer::StrBuffer* out);

    bool registerOn(plat::window::Hwnd hwnd);
    void revoke();
    const char16_t* getUrl() const { return url_->cStr(); }
    Box* owner() const { return owner_; }
    void setOwner(Box* owner) { owner_ = owner; }
    uint32_t wideUrlFormat() const { return wideUrlFormat_; }

  private:
    uint32_t ansiUrlFormat_ = 0; // registered, never accepted
    uint32_t wideUrlFormat_ = 0;
    str::strbuffer::StrBuffer* url_ = nullptr;
    Box* owner_ = nullptr;
    plat::window::Hwnd registeredOn_ = nullptr;
};

} // namespace s::gui::win
