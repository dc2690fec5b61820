/*
 * Builds one AppWindow per request, bound to the factory's store, and gives it the request's own
 * skinner when there is one.
 */
#include "app/win/AppWindowFactory.h"

#include "app/win/AppWindow.h"
#include "gui/drawer/Skinner.h"

namespace s::app::win {

std::unique_ptr<gui::IWindowSettings> AppWindowFactory::makeWindowSettings(gui::WindowSettingsParams params) {
    auto settings =
        std::make_unique<AppWindow>(store_, params.name, params.version, params.defaultWidth,
                                    params.defaultHeight, params.middleClickAction, params.localizer);
    // detach() moves the skinner out of params, so the AppWindow becomes its only owner and
    // releases it.
    if (params.ownSkinner) settings->setOwnSkinner(params.ownSkinner.detach(), params.defaultSkin);
    return settings;
}

} // namespace s::app::win
