#pragma once
// The remembered settings of one window (not a window): its place and size, and the view
// options of its menus, kept in the settings store under the window's name.
//
// "<name>\View" holds "X", "Y", "Width", "Height", "EasyDrag", "Maximized", "KeepOnTop" and
// "OnMClick"; "<name>\Version" the version of the program that last ran; "<name>\Skin" (the
// empty value name) the chosen skin of a window that has a skinner of its own.
#include "app/win/AppWindowFactory.h"
#include "gui/IWindowSettings.h"

#include <cstdint>
#include <string>

namespace s::map {
class IMappedData;
}

namespace s::app::win {

class AppWindow : public gui::IWindowSettings {
  public:
    // The first of the product's texts: the window's caption is this text, " v" and the
    // text ten further on (the version).
    static constexpr int32_t kTextBase = 500000;

    // `store` may be null: then every read answers its default and writes are dropped.
    // Writes `version` under "<name>\Version". `localizer` gives the window its texts.
    AppWindow(map::IMappedData* store, const char16_t* name, const char16_t* version,
              int32_t defaultWidth = 650, int32_t defaultHeight = 600,
              const char16_t* middleClickAction = kClose, lang::Localizer* localizer = nullptr);

    ~AppWindow() override;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    const std::u16string& name() const { return name_; }
    // The window's name, a backslash and `part`.
    std::u16string sectionPath(const char16_t* part) const override;
    // Under "Language" (see app::text::LanguageChoice).
    void rememberLanguage(const char16_t* englishName) override;
    // Makes the settings of further windows in this object's store.
    gui::IWindowSettingsFactory* getSettingsFactory() override { return &factory_; }

    // The program's icon group (16, 32 and 64 pixels).
    const unsigned char* iconPng(int32_t pixels, size_t* size) const override;

    int32_t defaultWidth() const override { return defaultWidth_; }
    int32_t defaultHeight() const override { return defaultHeight_; }

    // Both "X" and "Y" are stored.
    bool hasStoredBounds() const;
    void setBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    void setSize(int32_t width, int32_t height);
    void removeBounds();

    bool hasX() const;
    int32_t getX() const;
    void setX(int32_t x) override;
    bool hasY() const;
    int32_t getY() const;
    void setY(int32_t y) override;

    // Whether the stored size passes isUsableExtent on the virtual screen.
    bool isStoredWidthUsable() const;
    bool hasWidth() const;
    int32_t getWidth() const;
    void setWidth(int32_t width) override;
    bool isStoredHeightUsable() const;
    bool hasHeight() const;
    int32_t getHeight() const;
    void setHeight(int32_t height) override;

    bool getEasyDrag() const override;
    void setEasyDrag(bool on) override;
    bool getMaximized() const;
    void setMaximized(bool on) override;
    bool getKeepOnTop() const override;
    void setKeepOnTop(bool on) override;

    // One of kDoNothing, kIconize and kClose: the stored text as middleClickActionOf reads it.
    const char16_t* getMiddleClickAction() const override;
    // Writes only when the value changes.
    void setMiddleClickAction(const char16_t* action) override;

    // What the window reads and writes through: the stored bounds (each false when never
    // stored), the restored bounds it goes back to, its texts.
    bool getX(int32_t* x) const override;
    bool getY(int32_t* y) const override;
    bool getWidth(int32_t* w) const override;
    bool getHeight(int32_t* h) const override;
    bool isMaximized() const override { return getMaximized(); }
    void setRestoreBounds(int32_t x, int32_t y, int32_t w, int32_t h) override { setBounds(x, y, w, h); }
    lang::Localizer* getLocalizer() const override { return localizer_; }
    // A window without a skinner of its own runs with the desktop's frame and colours.
    gui::drawer::Skinner* getSkinner() const override { return skinner_; }
    int32_t getTextBase() const override { return kTextBase; }
    // Remembers the skin the window now shows (only with a skinner of its own).
    void setSkinName(const char16_t* name) override;

    // Gives the window a skinner of its own, which this object owns from now on (a previous
    // one goes back to its pool, as does this one with the object). The skinner selects the
    // skin stored under "<name>\Skin" when it has a skin of that name, else `defaultSkin`.
    void setOwnSkinner(gui::drawer::Skinner* skinner, const char16_t* defaultSkin);
    bool hasSkinner() const { return skinner_ != nullptr; }
    // The stored skin name when the skinner knows it, else the default; empty without skinner.
    std::u16string getSkin() const;
    // Selects `name` in the skinner (the first skin when it has none of that name) and
    // stores the name of the skin selected.
    void setSkin(const char16_t* name);
    // The store writes every value as it is set.
    void save() override;

  private:
    bool has(const char16_t* key) const;
    int32_t getInt(const char16_t* key, int32_t defaultValue) const;
    void setInt(const char16_t* key, int32_t value);
    bool getBool(const char16_t* key, bool defaultValue) const;
    void setBool(const char16_t* key, bool value);

    map::IMappedData* store_;
    std::u16string name_;
    std::u16string view_;
    int32_t defaultWidth_;
    int32_t defaultHeight_;
    const char16_t* defaultMiddleClick_;
    lang::Localizer* localizer_;
    gui::drawer::Skinner* skinner_ = nullptr;
    std::u16string defaultSkin_;
    AppWindowFactory factory_{store_};
};

} // namespace s::app::win
