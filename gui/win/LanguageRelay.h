#pragma once
// How the components of a window hear of a change of language: through their window, on the
// window's own thread.
//
// The window listens to its localizer and, when the language changes (on whatever thread
// chose it), carries the change to its thread in one message; there it updates its caption
// and tells every component registered with its relay. So the labels, menus and controls of a
// window relabel on the thread that paints and lays them out, and a window of many
// components crosses threads once, not once per component.
//
// A component that follows another localizer than its window's listens to that localizer
// directly (LanguageSubscription decides).
#include <cstddef>
#include <vector>

namespace s::lang {
class ILangListener;
class Localizer;
} // namespace s::lang
namespace s::gui::drawer {
class Skinner;
}
namespace s::gui {
class IWindow;
}

namespace s::gui::win {

class LanguageRelay {
  public:
    explicit LanguageRelay(const IWindow* owner);
    ~LanguageRelay();
    LanguageRelay(const LanguageRelay&) = delete;
    LanguageRelay& operator=(const LanguageRelay&) = delete;

    // The relay of a window, or null (a window without one, or none).
    static LanguageRelay* of(const IWindow* window);

    // The localizer and skinner of the window, which components attached to it take when they
    // have none of their own.
    lang::Localizer* localizer() const;
    void setLocalizer(lang::Localizer* localizer);
    drawer::Skinner* skinner() const;
    void setSkinner(drawer::Skinner* skinner);

    // Registers and unregisters a listener (once per call). Both are safe on a relay that has
    // gone meanwhile: `add` then answers false, `remove` does nothing.
    static bool add(LanguageRelay* relay, lang::ILangListener* listener);
    static void remove(LanguageRelay* relay, lang::ILangListener* listener);
    size_t listenerCount() const;
    void clear();

    // Tells every registered listener (localizer, 0), in registration order; a listener
    // removed meanwhile is skipped. Runs on the caller's thread: the window calls it on its own.
    void relabel(lang::Localizer* localizer);

  private:
    const IWindow* owner_;
    lang::Localizer* localizer_ = nullptr;
    drawer::Skinner* skinner_ = nullptr;
    std::vector<lang::ILangListener*> listeners_;
};

// Where one listener hears of changes of language: the relay of its window when that window
// follows the same localizer, otherwise the localizer itself. The owner calls stop() before
// it goes.
class LanguageSubscription {
  public:
    // (Re)subscribes `self` to changes of `localizer` (none: unsubscribes), through the relay
    // of `window` when the window follows the same localizer.
    void follow(lang::ILangListener* self, lang::Localizer* localizer, const IWindow* window);
    void stop(lang::ILangListener* self);
    bool isRelayed() const { return relay_ != nullptr; }

  private:
    lang::Localizer* direct_ = nullptr;
    LanguageRelay* relay_ = nullptr;
};

} // namespace s::gui::win
