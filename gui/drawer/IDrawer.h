#pragma once
// The root of every drawer: a pooled object that paints one kind of control with solid
// fills, one-pixel lines, text and small pixel glyphs, in colours a skin sets.
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

namespace s::gui::drawer {

class IDrawer : public base::IObject, public virtual thread::IPoolable {};

} // namespace s::gui::drawer
