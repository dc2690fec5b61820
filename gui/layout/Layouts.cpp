/*
 * Four ways to size and place a container's children: in one row, in one column, in wrapping rows
 * (flow), or all at the same origin (pile). Each takes sizes between a child's minimum and its
 * preferred size and shares space beyond the minimum in proportion to what each child still wants.
 * The content is then offset by the alignment codes: 0 for start, 1 for centre, any other value
 * for end. Each reports the content's minimum and preferred sizes through an optional ContentSizes
 * and runs inside a Pass.
 */
#include "gui/layout/Layouts.h"

#include <algorithm>
#include <vector>

#include "gui/IComponent.h"

namespace s::gui::layout {

namespace {

// A preferred width below the minimum is ignored; fitH does the same for heights.
int32_t fitW(const IComponent* c) {
    return std::max(c->getMinimumWidth(), c->getPreferredWidth());
}
int32_t fitH(const IComponent* c) {
    return std::max(c->getMinimumHeight(), c->getPreferredHeight());
}

// A growth step: an integer difference times a single-precision ratio, truncated.
int32_t grow(int32_t difference, float ratio) {
    // The float product is truncated toward zero, so shares fall short. For example, a difference
    // of 10 at ratio 0.55 grows by 5, and the second loops of row and column hand out what is
    // left.
    return int32_t(float(difference) * ratio);
}

// Steps 1 and 3 of every algorithm: children only record their bounds during the pass, then
// each moves once and repaints. A container that is itself deferred leaves both to the outer
// pass, whose end reaches it and its children.
class Pass {
  public:
    // Whether this pass owns the deferral is fixed here, so the destructor undoes exactly what the
    // constructor began.
    explicit Pass(IComponent* container) : container_(container), own_(!container->isDeferred()) {
        if (own_)
            for (int32_t i = 0; i < count(); ++i)
                child(i)->beginDefer();
    }
    // Every child ends its deferral before any repaints, so each repaint sees all children in
    // their final places.
    ~Pass() {
        if (!own_) return;
        for (int32_t i = 0; i < count(); ++i)
            child(i)->endDefer();
        for (int32_t i = 0; i < count(); ++i)
            child(i)->repaint();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    int32_t count() const { return container_->getChildCount(); }
    IComponent* child(int32_t i) const { return container_->getChild(i); }

  private:
    IComponent* container_;
    bool own_;
};

void store(ContentSizes* out, int32_t minW, int32_t minH, int32_t prefW, int32_t prefH) {
    if (out) *out = ContentSizes{minW, minH, prefW, prefH};
}

// The offset that aligns `size` in `room` (only when there is room to spare).
int32_t align(int32_t alignment, int32_t spare) {
    // Zero or negative spare always gives no offset. With alignment 1 and 7 spare pixels the
    // offset is 3; any other nonzero alignment gives all 7.
    if (spare < 1 || alignment == 0) return 0;
    return alignment == 1 ? spare / 2 : spare;
}

} // namespace

void Layouts::row(IComponent* container, int32_t hAlign, int32_t vAlign, int32_t gap, ContentSizes* out) {
    Pass pass(container);
    const int32_t n = pass.count();
    // 1. Widths needed.
    int32_t minSum = 0, prefSum = 0;
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        if (i > 0) {
            IComponent* prev = pass.child(i - 1);
            // A gap is counted after each child with a positive width. For minimum widths 10, 0
            // and 10 with gap 4, the total is 10 + 4 + 0 + 10.
            if (prev->getMinimumWidth() >= 1) minSum += gap;
            if (fitW(prev) >= 1) prefSum += gap;
        }
        minSum += c->getMinimumWidth();
        prefSum += fitW(c);
    }
    if (n > 0) {
        IComponent* last = pass.child(n - 1);
        // A trailing zero-width child would leave one gap too many. For widths 10 and 0 with gap
        // 4, the sum 14 drops back to 10.
        if (minSum >= 1 && last->getMinimumWidth() < 1) minSum -= gap;
        if (prefSum >= 1 && fitW(last) < 1) prefSum -= gap;
    }
    // 2. The row's width and the space beyond the minimum.
    int32_t width = std::max(container->getInnerWidth(), minSum);
    int32_t extra = width - minSum;
    // 3. Widths: the space beyond the minimum goes to the children in proportion to what
    // they want beyond their minimum.
    if (extra >= 1 && minSum < prefSum) {
        // With less room than every child prefers, each child gets the same fraction of its wish.
        // For minSum 100, prefSum 200 and width 150, the ratio is 0.5, so a child with minimum 20
        // and preference 60 gets 40.
        if (width < prefSum) {
            float ratio = float(extra) / float(prefSum - minSum);
            for (int32_t i = 0; i < n; ++i) {
                IComponent* c = pass.child(i);
                int32_t minW = c->getMinimumWidth(), prefW = c->getPreferredWidth();
                if (minW >= prefW) {
                    // A child that wants nothing beyond its minimum stays at it; heights are
                    // settled in step 4.
                    c->setSizeClamped(minW, 0);
                } else {
                    c->setSizeClamped(minW + grow(prefW - minW, ratio), 0);
                    // The width read back is what the child actually took, so extra tracks the
                    // real remainder.
                    extra -= c->getWidth() - minW;
                }
            }
            // Pixels lost to truncation go one pass in order to the first children still short of
            // their preference, each taking up to what it lacks.
            for (int32_t i = 0; i < n && extra != 0; ++i) {
                IComponent* c = pass.child(i);
                int32_t w = c->getWidth(), prefW = c->getPreferredWidth();
                if (w >= prefW) continue;
                c->setSizeClamped(prefW >= w + extra ? w + extra : prefW, 0);
                extra -= c->getWidth() - w;
            }
        } else {
            for (int32_t i = 0; i < n; ++i)
                pass.child(i)->setSizeClamped(fitW(pass.child(i)), 0);
            // When every child has its fitted width, whatever space remains is only used for
            // alignment.
            extra = width - prefSum;
        }
    } else {
        // With no space to share or nothing wanted, every child is at its minimum and extra stays
        // width - minSum for alignment.
        for (int32_t i = 0; i < n; ++i)
            pass.child(i)->setSizeClamped(pass.child(i)->getMinimumWidth(), 0);
    }
    // 4. Heights.
    int32_t rowMin = 0, rowPref = 0;
    for (int32_t i = 0; i < n; ++i) {
        rowMin = std::max(rowMin, pass.child(i)->getMinimumHeight());
        rowPref = std::max(rowPref, fitH(pass.child(i)));
    }
    int32_t height = std::max(container->getInnerHeight(), rowMin);
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        // Every child is stretched to the row's height, or kept at its own minimum height if that
        // is larger.
        c->setSizeClamped(c->getWidth(), std::max(height, c->getMinimumHeight()));
    }
    // 5. Placement.
    int32_t x = align(hAlign, extra);
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        // The gap follows the previous child only if it has width, matching how step 1 counted
        // gaps.
        if (i > 0 && pass.child(i - 1)->getWidth() >= 1) x += gap;
        // Only a child still shorter than the row gets a vertical offset.
        int32_t y = c->getHeight() < height ? align(vAlign, height - c->getHeight()) : 0;
        c->setLocation(x, y);
        x += c->getWidth();
    }
    // 6. Content sizes.
    store(out, minSum, rowMin, prefSum, rowPref);
}

void Layouts::column(IComponent* container, int32_t hAlign, int32_t vAlign, int32_t gap, ContentSizes* out) {
    Pass pass(container);
    const int32_t n = pass.count();
    // 1. The column's width.
    int32_t colMin = 0, colPref = 0;
    for (int32_t i = 0; i < n; ++i) {
        colMin = std::max(colMin, pass.child(i)->getMinimumWidth());
        colPref = std::max(colPref, fitW(pass.child(i)));
    }
    int32_t width = std::max(container->getInnerWidth(), colMin);
    // 2. Heights needed, each child at its minimum height first.
    int32_t minSum = 0, prefSum = 0;
    // A child already taller than it prefers, after being set to the column width, counts at its
    // current height.
    auto wanted = [](const IComponent* c) { return std::max(c->getPreferredHeight(), c->getHeight()); };
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        if (i > 0) {
            IComponent* prev = pass.child(i - 1);
            // Gaps follow children with height, as in row, with the trailing one removed below.
            if (prev->getHeight() >= 1) minSum += gap;
            if (wanted(prev) >= 1) prefSum += gap;
        }
        // Each child's minimum height is taken as whatever height it has after being set to the
        // column width.
        c->setSizeClamped(width, 0);
        minSum += c->getHeight();
        prefSum += wanted(c);
    }
    if (n > 0) {
        IComponent* last = pass.child(n - 1);
        if (minSum >= 1 && last->getHeight() < 1) minSum -= gap;
        if (prefSum >= 1 && wanted(last) < 1) prefSum -= gap;
    }
    // 3. The column's height and the space beyond the minimum.
    int32_t height = std::max(container->getInnerHeight(), minSum);
    int32_t extra = height - minSum;
    // 4. Growth in proportion to what each child wants beyond its height.
    if (extra >= 1 && minSum < prefSum) {
        if (height < prefSum) {
            float ratio = float(extra) / float(prefSum - minSum);
            for (int32_t i = 0; i < n; ++i) {
                IComponent* c = pass.child(i);
                int32_t h = c->getHeight(), prefH = c->getPreferredHeight();
                // Only children that prefer more than their current height grow.
                if (prefH <= h) continue;
                c->setSizeClamped(width, h + grow(prefH - h, ratio));
                extra -= c->getHeight() - h;
            }
            for (int32_t i = 0; i < n && extra != 0; ++i) {
                IComponent* c = pass.child(i);
                int32_t h = c->getHeight(), prefH = c->getPreferredHeight();
                if (prefH <= h) continue;
                // Truncation leftovers go to the first children still short, each capped at its
                // preference.
                c->setSizeClamped(width, prefH >= h + extra ? h + extra : prefH);
                extra -= c->getHeight() - h;
            }
        } else {
            // With room for everyone's preference, each child is set to it and the rest is used
            // for alignment.
            for (int32_t i = 0; i < n; ++i)
                pass.child(i)->setSizeClamped(width, pass.child(i)->getPreferredHeight());
            extra = height - prefSum;
        }
    }
    // 5. Placement.
    int32_t y = align(vAlign, extra);
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        if (i > 0 && pass.child(i - 1)->getHeight() >= 1) y += gap;
        // Children narrower than the column are offset by the horizontal alignment.
        int32_t x = c->getWidth() < width ? align(hAlign, width - c->getWidth()) : 0;
        c->setLocation(x, y);
        y += c->getHeight();
    }
    // 6. Content sizes.
    store(out, colMin, minSum, colPref, prefSum);
}

void Layouts::flow(IComponent* container, int32_t hAlign, int32_t vAlign, int32_t hGap, int32_t vGap,
                   ContentSizes* out) {
    Pass pass(container);
    const int32_t n = pass.count();
    // 1. The widest minimum, and the widths of everything on one line.
    int32_t widest = 0, prefSum = 0;
    // prefSum adds every child's fitted width, including hidden ones, but a gap only before each
    // later shown child of positive minimum width.
    bool firstCounted = false;
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        widest = std::max(widest, c->getMinimumWidth());
        prefSum += fitW(c);
        if (c->isShown() && c->getMinimumWidth() > 0) {
            if (firstCounted) prefSum += hGap;
            firstCounted = true;
        }
    }
    // 2. The row width: no child is wider, so a row's first child always fits.
    int32_t width = std::max(container->getInnerWidth(), widest);
    // 3. Rows and heights.
    std::vector<int32_t> gaps(size_t(n), 0);
    // opens marks each child that starts a new line; gaps keeps the gap before each child inside
    // its line.
    std::vector<char> opens(size_t(n), 0);
    int32_t room = width, rowMinH = 0, rowPrefH = 0, minTotal = 0, prefTotal = 0;
    bool counted = false;
    // The vertical gap is added before a line only once an earlier line had a nonzero minimum
    // height; this test decides the gap for both totals.
    auto closeRow = [&] {
        prefTotal = prefTotal + (minTotal != 0 ? vGap : 0) + rowPrefH;
        minTotal = (minTotal != 0 ? minTotal + vGap : 0) + rowMinH;
    };
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        // Each child is sized to the full width first, and its resulting size is what the
        // line-breaking uses.
        c->setSizeClamped(width, 0);
        bool counts = c->isShown() && c->getWidth() > 0;
        int32_t gap = counts && counted ? hGap : 0;
        // A child that no longer fits opens a line. With width 100, hGap 5 and widths 60, 30, 20,
        // the lines are 60+5+30 and then 20.
        if (room - gap - c->getWidth() < 0) {
            closeRow();
            opens[size_t(i)] = 1;
            room = width - c->getWidth();
            rowMinH = c->getHeight();
            rowPrefH = std::max(c->getHeight(), c->getPreferredHeight());
            // Clearing counted and then setting it from counts below makes the opening child count
            // toward the next gap.
            counted = false;
        } else {
            gaps[size_t(i)] = gap;
            room -= gap + c->getWidth();
            rowMinH = std::max(rowMinH, c->getHeight());
            rowPrefH = std::max({rowPrefH, c->getHeight(), c->getPreferredHeight()});
        }
        counted = counted || counts;
    }
    // The last line is closed here, since no later child opens a new one.
    if (n > 0) closeRow();
    // 4. Space beyond the minimum height.
    int32_t extra = std::max(container->getInnerHeight(), minTotal) - minTotal;
    // 5. Growth, row by row: the rows give back what their tallest child grew.
    if (extra > 0 && minTotal < prefTotal) {
        float ratio = float(extra) / float(prefTotal - minTotal);
        int32_t tallestBefore = 0, tallestAfter = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (opens[size_t(i)]) {
                // A line's height is its tallest child, so only the growth of the tallest child
                // uses the extra space. A line whose tallest went from 20 to 26 uses 6.
                extra -= tallestAfter - tallestBefore;
                tallestBefore = tallestAfter = 0;
            }
            IComponent* c = pass.child(i);
            int32_t h = c->getHeight(), prefH = c->getPreferredHeight();
            if (prefH > h) c->setSizeClamped(width, h + grow(prefH - h, ratio));
            tallestBefore = std::max(tallestBefore, h);
            tallestAfter = std::max(tallestAfter, c->getHeight());
        }
        // The last line's growth is charged after the loop.
        if (n > 0) extra -= tallestAfter - tallestBefore;
    }
    // 6. Placement, row by row, each child at its row's top.
    int32_t y = extra > 0 ? align(vAlign, extra) : 0;
    int32_t rowStart = 0;
    room = width;
    auto placeRow = [&](int32_t end) {
        // room holds this line's remaining width, as worked out by the loop below, so each line is
        // aligned on its own.
        int32_t x = room > 0 ? align(hAlign, room) : 0;
        int32_t tallest = 0;
        for (int32_t j = rowStart; j < end; ++j) {
            IComponent* c = pass.child(j);
            // A line's first child ignores its stored gap; an opening child's gap is 0 anyway.
            if (j > rowStart) x += gaps[size_t(j)];
            c->setLocation(x, y);
            x += c->getWidth();
            tallest = std::max(tallest, c->getHeight());
        }
        // The next line starts below this line's tallest child plus the vertical gap.
        y += vGap + tallest;
        room = width;
        rowStart = end;
    };
    for (int32_t i = 0; i < n; ++i) {
        if (opens[size_t(i)]) placeRow(i);
        // room is rebuilt from the stored gaps, so the line-breaking is not redone here.
        room -= gaps[size_t(i)] + pass.child(i)->getWidth();
    }
    // The last line is placed after the loop.
    if (n > 0) placeRow(n);
    // 7. Content sizes.
    store(out, widest, minTotal, prefSum, prefTotal);
}

void Layouts::pile(IComponent* container, int32_t hAlign, int32_t vAlign, ContentSizes* out) {
    Pass pass(container);
    const int32_t n = pass.count();
    // 1. Widths of the shown children.
    int32_t minW = 0, prefW = 0;
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        // Hidden children are left out of every step and are not resized or moved.
        if (!c->isShown()) continue;
        minW = std::max(minW, c->getMinimumWidth());
        prefW = std::max(prefW, fitW(c));
    }
    int32_t width = std::max(container->getInnerWidth(), minW);
    // 2. Every shown child as wide as it may be, at its minimum height.
    int32_t minH = 0, prefH = 0;
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        if (!c->isShown()) continue;
        // All shown children are widened first, so the heights read next are the ones they have at
        // that width.
        c->setSizeClamped(width, 0);
    }
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        if (!c->isShown()) continue;
        minH = std::max(minH, c->getMinimumHeight());
        prefH = std::max(prefH, fitH(c));
    }
    int32_t height = std::max(container->getInnerHeight(), minH);
    // 3. Heights up to what each child prefers.
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        // A child shorter than it prefers grows to at least the pile's height; a child already at
        // or above its preference keeps its height.
        if (c->isShown() && c->getPreferredHeight() > c->getHeight())
            c->setSizeClamped(c->getWidth(), std::max(c->getPreferredHeight(), height));
    }
    // 4. Placement.
    for (int32_t i = 0; i < n; ++i) {
        IComponent* c = pass.child(i);
        if (!c->isShown()) continue;
        // Each shown child is aligned on its own within the pile's width and height.
        int32_t x = c->getWidth() < width ? align(hAlign, width - c->getWidth()) : 0;
        int32_t y = c->getHeight() < height ? align(vAlign, height - c->getHeight()) : 0;
        c->setLocation(x, y);
    }
    // 5. Content sizes.
    store(out, minW, minH, prefW, prefH);
}

} // namespace s::gui::layout
