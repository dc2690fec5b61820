/*
 * A second skin kind that, like Thin, adds only its pooled-object registration to Base.
 */
#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/skin/Base.h"

namespace s::gui::drawer::skin {

class ThinWindow : public Base {
    S_POOLED_OBJECT(ThinWindow, u"s_gui_drawer_skin_ThinWindow")
};

} // namespace s::gui::drawer::skin
