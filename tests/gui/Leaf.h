#pragma once
// A component with only content sizes, for layout tests: shown while its visible flag is
// set, with or without a native window.
#include "core/thread/Pool.h"
#include "gui/IComponent.h"
#include "gui/win/ComponentBase.h"

namespace guitest {

class Leaf : public s::gui::win::ComponentBase<s::gui::IComponent> {
    S_POOLED_OBJECT(Leaf, u"s_guitest_Leaf")
  public:
    void reset() override { resetComponent(); }
    bool isShown() const override { return isVisibleFlag(); }
    int32_t endDefers = 0;
    void endDefer() override {
        ++endDefers;
        ComponentBase::endDefer();
    }

    static Leaf* make(int32_t minW, int32_t minH, int32_t prefW, int32_t prefH, bool visible = true) {
        Leaf* l = s::thread::take<Leaf>();
        l->setContentSizes(minW, minH, prefW, prefH);
        l->endDefers = 0;
        if (!visible) l->setVisible(false, false);
        return l;
    }
};

} // namespace guitest
