#pragma once
// The application's maker of window settings: every object it makes (an AppWindow) keeps its
// values in the one settings store it was given.
#include <memory>

#include "gui/IWindowSettings.h"

namespace s::map {
class IMappedData;
}

namespace s::app::win {

class AppWindowFactory : public gui::IWindowSettingsFactory {
  public:
    // `store` may be null: then the objects made remember nothing.
    explicit AppWindowFactory(map::IMappedData* store) : store_(store) {}

    [[nodiscard]] std::unique_ptr<gui::IWindowSettings>
    makeWindowSettings(gui::WindowSettingsParams params) override;

  private:
    map::IMappedData* store_;
};

} // namespace s::app::win
