#pragma once
// A memory device context that lives for one scope.
#include "platform/gdi/Gdi.h"

namespace plat::gdi {

// Made like `like` (null: like the screen). With `bitmap`, that bitmap is selected into it
// until the scope ends, when the one before goes back; then the context is deleted. The
// bitmap stays the caller's. For a context used and given up in one scope: one handed on
// keeps its createCompatibleDc and deleteDc.
class MemoryDc {
  public:
    explicit MemoryDc(Hdc like, Hbitmap bitmap = nullptr) : dc_(createCompatibleDc(like)) {
        if (dc_ && bitmap) {
            previous_ = selectBitmap(dc_, bitmap);
            selected_ = true;
        }
    }
    ~MemoryDc() {
        if (!dc_) return;
        if (selected_) selectBitmap(dc_, previous_);
        deleteDc(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    Hdc get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    Hdc dc_;
    Hbitmap previous_ = nullptr;
    bool selected_ = false;
};

} // namespace plat::gdi
