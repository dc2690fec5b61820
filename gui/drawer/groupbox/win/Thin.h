#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/groupbox/win/TitledFrame.h"

namespace s::gui::drawer::groupbox::win {

// A titled frame of 2-pixel lines in the line colour (208,208,191 after reset); the first
// title style is blue (0,70,213).
class Thin : public TitledFrame<2> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_groupbox_win_Thin")
};

} // namespace s::gui::drawer::groupbox::win
