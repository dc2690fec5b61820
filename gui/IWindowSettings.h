#pragma once
// What a top-level window remembers between runs, kept by the application's settings
// object: its bounds, whether it was maximised, and the window options the user chose.
// The window reads them when settings are attached and writes them back as they change.
//
// The toolkit's dialogs reach the rest of what the application keeps through here too: the
// section of the settings store a window's own values live in, the remembered language, and
// a factory that makes the settings object of a further window (a dialog's own window).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/base/Held.h"

namespace s::lang {
class Localizer;
}
namespace s::gui::drawer {
class Skinner;
}

namespace s::gui {

class IWindowSettingsFactory;

class IWindowSettings {
  public:
    // What a middle click on the window does.
    static constexpr char16_t kDoNothing[] = u"DoNothing";
    static constexpr char16_t kIconize[] = u"Iconize";
    static constexpr char16_t kClose[] = u"Close";

    // `text` as one of kDoNothing, kIconize and kClose: "Iconize" or "Close" in any letter
    // case reads as that action, anything else (null, blanks around a name) as kDoNothing.
    // Every reader of a middle-click text, stored or given, goes through here.
    static const char16_t* middleClickActionOf(const char16_t* text);

    // A stored width or height is usable from 10 to the extent of the virtual screen (all
    // monitors) along its axis; anything else (an edited 100000 or -5) gives the default.
    static constexpr bool isUsableExtent(int32_t value, int32_t screenExtent) {
        return value >= 10 && value <= screenExtent;
    }

    // Stored places and sizes are in the screen's pixels, whatever the desktop's scale, so
    // that a window keeps the part of the screen it had when the scale changes between runs.
    // A window's own place or size as stored, and a stored one as the window's.
    static int32_t toStoredPixels(int32_t windowPixels);
    static int32_t fromStoredPixels(int32_t storedPixels);

    virtual ~IWindowSettings() = default;

    // Stored bounds; each getter answers false when the value was never stored.
    virtual bool getX(int32_t* x) const = 0;
    virtual bool getY(int32_t* y) const = 0;
    virtual bool getWidth(int32_t* w) const = 0;
    virtual bool getHeight(int32_t* h) const = 0;
    virtual void setX(int32_t x) = 0;
    virtual void setY(int32_t y) = 0;
    virtual void setWidth(int32_t w) = 0;
    virtual void setHeight(int32_t h) = 0;
    // The size a window opens with when none (or no usable one) is stored.
    virtual int32_t defaultWidth() const = 0;
    virtual int32_t defaultHeight() const = 0;

    virtual bool isMaximized() const = 0;
    virtual void setMaximized(bool maximized) = 0;
    // The bounds the window returns to from maximised or minimised.
    virtual void setRestoreBounds(int32_t x, int32_t y, int32_t w, int32_t h) = 0;

    virtual bool getEasyDrag() const = 0;
    virtual void setEasyDrag(bool on) = 0;
    virtual bool getKeepOnTop() const = 0;
    virtual void setKeepOnTop(bool on) = 0;
    // kClose, kIconize or kDoNothing (a text that middleClickActionOf reads as one of them).
    virtual const char16_t* getMiddleClickAction() const = 0;
    virtual void setMiddleClickAction(const char16_t* action) = 0;
    bool isMiddleClickClose() const { return middleClickActionOf(getMiddleClickAction()) == kClose; }
    bool isMiddleClickIconize() const { return middleClickActionOf(getMiddleClickAction()) == kIconize; }

    // The language pack and skins of the application (null when it has none), and the id
    // of the first of its caption texts (the title; the version is ten further on).
    virtual lang::Localizer* getLocalizer() const = 0;
    virtual drawer::Skinner* getSkinner() const = 0;
    virtual int32_t getTextBase() const = 0;
    virtual void setSkinName(const char16_t* name) = 0;

    // The section of the settings store that holds `part` of this window's values: the
    // window's name, a backslash and `part` ("MainWindow\View").
    virtual std::u16string sectionPath(const char16_t* part) const = 0;
    // Remembers the language the user chose (its English name) for the next start.
    virtual void rememberLanguage(const char16_t* englishName) = 0;
    // The application's maker of settings objects for further windows, kept in the same
    // store as these; null when it makes none (those windows then remember nothing).
    virtual IWindowSettingsFactory* getSettingsFactory() { return nullptr; }

    // The program's icon `pixels` wide and high (16, 32 and 64) as PNG bytes, and their
    // count in `size`; null when it has none of that size.
    virtual const unsigned char* iconPng(int32_t pixels, size_t* size) const {
        (void)pixels;
        *size = 0;
        return nullptr;
    }

    // Writes the settings out (at the end of the session).
    virtual void save() = 0;
};

// What a window's settings object is made with.
struct WindowSettingsParams {
    // The window's name: its values live in the sections "<name>\View" and so on.
    const char16_t* name = u"";
    // Written under "<name>\Version"; null writes nothing.
    const char16_t* version = nullptr;
    int32_t defaultWidth = 500;
    int32_t defaultHeight = 500;
    // What a middle click does while nothing is stored.
    const char16_t* middleClickAction = IWindowSettings::kClose;
    lang::Localizer* localizer = nullptr;
    // A skinner of the window's own, which the settings object keeps from then on; it
    // selects the skin remembered for the window, else `defaultSkin`. Without one the window
    // has the desktop's frame and colours.
    base::Held<drawer::Skinner> ownSkinner;
    const char16_t* defaultSkin = u"";
};

// Makes the settings objects of windows; the application supplies it.
class IWindowSettingsFactory {
  public:
    virtual ~IWindowSettingsFactory() = default;
    // A new settings object for the window `params` describes (it takes their skinner).
    [[nodiscard]] virtual std::unique_ptr<IWindowSettings>
    makeWindowSettings(WindowSettingsParams params) = 0;
};

} // namespace s::gui
