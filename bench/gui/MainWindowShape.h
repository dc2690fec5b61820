#pragma once
// A tree of about 150 plain boxes shaped like the main window: a menu row, tabs, five groups
// of rows of check box, name, value and copy button, and a status bar. The benchmarks of
// layout, painting and opening a window measure the same tree.
#include <cstdint>

#include "gui/win/Box.h"

namespace kn::bench {

struct MainWindowShape {
    using Box = s::gui::win::Box;
    int32_t components = 0;

    // A box of one grey, added to `parent` when there is one.
    Box* box(Box* parent, uint8_t shade) {
        Box* b = s::thread::take<Box>();
        b->setBackgroundColor(shade, shade, shade, false);
        if (parent) parent->add(b);
        ++components;
        return b;
    }
    Box* fixed(Box* parent, int32_t width, int32_t height, uint8_t shade) {
        Box* b = box(parent, shade);
        b->setFixedWidth(width, false);
        b->setFixedHeight(height, false);
        return b;
    }
    Box* row(Box* parent, int32_t height) {
        Box* b = box(parent, 248);
        b->setLayoutRow();
        b->setHorizontalGap(2);
        b->setPercentWidth(100, false);
        b->setFixedHeight(height, false);
        return b;
    }

    // Fills `root` with the menu row, tabs, groups and status bar.
    void fill(Box* root) {
        root->setVerticalGap(2);
        Box* menu = row(root, 20);
        for (int i = 0; i < 3; ++i)
            fixed(menu, 70, 20, 250);
        Box* tabs = row(root, 22);
        fixed(tabs, 80, 22, 255);
        fixed(tabs, 80, 22, 230);
        Box* page = box(root, 255);
        page->setPercentWidth(100, false);
        page->setMargins(4);
        page->setVerticalGap(2);
        for (int g = 0; g < 5; ++g) {
            Box* group = box(page, 248);
            group->setPercentWidth(100, false);
            group->setMargins(4);
            fixed(group, 300, 16, 248);
            for (int r = 0; r < 5; ++r) {
                Box* line = row(group, 17);
                fixed(line, 16, 17, 255);
                fixed(line, 150, 17, 248);
                Box* value = box(line, 248);
                value->setZeroMinWidth(true);
                value->setPercentWidth(100, false);
                value->setFixedHeight(17, false);
                fixed(line, 60, 17, 225);
            }
        }
        Box* status = row(root, 22);
        fixed(status, 200, 22, 235);
    }
};

} // namespace kn::bench
