/*
 * A skin kind that adds only its pooled-object registration to Base.
 */
#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/skin/Base.h"

namespace s::gui::drawer::skin {

class Thin : public Base {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_skin_Thin")
};

} // namespace s::gui::drawer::skin
