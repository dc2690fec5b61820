/*
 * Passes language changes from one localizer to the listeners of one window. Each relay registers
 * in a process-wide map under its owning window, and a single registry mutex guards every relay's
 * fields. LanguageSubscription::follow joins the window's relay when that relay follows the same
 * localizer, and otherwise listens to the localizer directly. relabel takes a snapshot of the
 * listeners and calls each one outside the lock. add and remove touch a relay only while it is
 * still registered.
 */
#include "gui/win/LanguageRelay.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "lang/ILangListener.h"
#include "lang/Localizer.h"

namespace s::gui::win {

namespace {

// Every relay alive, by window, and the lock of all relays' lists: components on several
// threads register while a window relabels on its own.
struct Registry {
    std::mutex mutex;
    std::map<const IWindow*, LanguageRelay*> relays;
};

Registry& registry() {
    // Never deleted, so the registry stays usable while relays are destroyed during static
    // teardown.
    static Registry* r = new Registry;
    return *r;
}

// The caller must hold the mutex; this scans the map's values.
bool alive(LanguageRelay* relay) {
    for (const auto& [window, r] : registry().relays)
        if (r == relay) return true;
    return false;
}

} // namespace

LanguageRelay::LanguageRelay(const IWindow* owner) : owner_(owner) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    // A second relay for the same window replaces the first in the map.
    registry().relays[owner] = this;
}

LanguageRelay::~LanguageRelay() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto at = registry().relays.find(owner_);
    // Erases only while the entry is still this relay, so destroying a replaced relay leaves its
    // successor registered.
    if (at != registry().relays.end() && at->second == this) registry().relays.erase(at);
}

LanguageRelay* LanguageRelay::of(const IWindow* window) {
    if (!window) return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto at = registry().relays.find(window);
    return at == registry().relays.end() ? nullptr : at->second;
}

lang::Localizer* LanguageRelay::localizer() const {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return localizer_;
}

void LanguageRelay::setLocalizer(lang::Localizer* localizer) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    localizer_ = localizer;
}

drawer::Skinner* LanguageRelay::skinner() const {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return skinner_;
}

void LanguageRelay::setSkinner(drawer::Skinner* skinner) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    skinner_ = skinner;
}

bool LanguageRelay::add(LanguageRelay* relay, lang::ILangListener* listener) {
    if (!relay || !listener) return false;
    std::lock_guard<std::mutex> lock(registry().mutex);
    // A relay that has left the registry is not written to.
    if (!alive(relay)) return false;
    relay->listeners_.push_back(listener);
    return true;
}

void LanguageRelay::remove(LanguageRelay* relay, lang::ILangListener* listener) {
    if (!relay) return;
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (!alive(relay)) return;
    auto& list = relay->listeners_;
    auto at = std::find(list.begin(), list.end(), listener);
    if (at != list.end()) list.erase(at);
}

size_t LanguageRelay::listenerCount() const {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return listeners_.size();
}

void LanguageRelay::clear() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    listeners_.clear();
}

void LanguageRelay::relabel(lang::Localizer* localizer) {
    std::vector<lang::ILangListener*> now;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // Listeners are called without the lock held, so they can add or remove listeners from
        // inside the call.
        now = listeners_;
    }
    for (size_t i = 0; i < now.size(); ++i) {
        {
            // A listener told earlier may have removed a later one (a control that detached
            // its neighbour): only those still registered hear of it.
            std::lock_guard<std::mutex> lock(registry().mutex);
            if (std::find(listeners_.begin(), listeners_.end(), now[i]) == listeners_.end()) continue;
        }
        now[i]->languageChanged(localizer, 0);
    }
}

void LanguageSubscription::follow(lang::ILangListener* self, lang::Localizer* localizer,
                                  const IWindow* window) {
    // Any earlier subscription is dropped first, so calling follow again switches targets without
    // a duplicate.
    stop(self);
    if (!localizer) return;
    LanguageRelay* relay = LanguageRelay::of(window);
    // The relay is joined only when it follows this same localizer; otherwise the component
    // listens to the localizer directly.
    if (relay && relay->localizer() == localizer && LanguageRelay::add(relay, self)) {
        relay_ = relay;
        return;
    }
    localizer->addListener(self);
    direct_ = localizer;
}

void LanguageSubscription::stop(lang::ILangListener* self) {
    if (relay_) LanguageRelay::remove(relay_, self);
    relay_ = nullptr;
    // Both paths are cleared, so stop can be called twice or before any follow.
    if (direct_) direct_->removeListener(self);
    direct_ = nullptr;
}

} // namespace s::gui::win
