#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/groupbox/win/TitledFrame.h"

namespace s::gui::drawer::groupbox::win {

// A titled frame of 1-pixel lines in the line colour (208,208,191 after reset); the first
// title style is blue (0,70,213).
class Basic : public TitledFrame<1> {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_groupbox_win_Basic")
};

} // namespace s::gui::drawer::groupbox::win
