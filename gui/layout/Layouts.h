#pragma once
// The four layout algorithms: a row, a column, a wrapping flow and a pile (all children on
// top of each other). One pass sizes and places the children of one container and reports
// the content's minimum and preferred sizes. Every size given to a child goes through its
// setSizeClamped, so a child never leaves its own minimum and preferred bounds; children
// only record their new bounds during the pass and move once at its end.
#include <cstdint>

namespace s::gui {
class IComponent;
}

namespace s::gui::layout {

struct ContentSizes {
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t prefWidth = 0;
    int32_t prefHeight = 0;
};

// Alignments: horizontal 0 left, 1 centre, other right; vertical 0 top, 1 middle, other bottom.
class Layouts {
  public:
    static void row(IComponent* container, int32_t hAlign, int32_t vAlign, int32_t gap, ContentSizes* out);
    static void column(IComponent* container, int32_t hAlign, int32_t vAlign, int32_t gap, ContentSizes* out);
    static void flow(IComponent* container, int32_t hAlign, int32_t vAlign, int32_t hGap, int32_t vGap,
                     ContentSizes* out);
    static void pile(IComponent* container, int32_t hAlign, int32_t vAlign, ContentSizes* out);
};

} // namespace s::gui::layout
