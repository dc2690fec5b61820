#pragma once
// The remembered settings of one window (not a window): its place and size, and the view
// options of its menus, kept in the settings store under the window's name.
//
// "<name>\View" holds "X", "Y", "Width", "Height", "EasyDrag", "Maximized", "KeepOnTop" and
// "OnMClick"; "<name>\Version" the version of the program that last ran.
#include <cstdint>
#include <string>

namespace s::map {
class IMappedData;
}

namespace s::app::win {

class AppWindow {
  public:
    // What a middle click on the window does.
    static constexpr char16_t kDoNothing[] = u"DoNothing";
    static constexpr char16_t kIconize[] = u"Iconize";
    static constexpr char16_t kClose[] = u"Close";

    // `store` may be null: then every read answers its default and writes are dropped.
    // Writes `version` under "<name>\Version".
    AppWindow(map::IMappedData* store, const char16_t* name, const char16_t* version,
              int32_t defaultWidth = 650, int32_t defaultHeight = 600,
              const char16_t* middleClickAction = kClose);

    const std::u16string& name() const { return name_; }
    // The window's name, a backslash and `part`.
    std::u16string sectionPath(const char16_t* part) const;

    int32_t defaultWidth() const { return defaultWidth_; }
    int32_t defaultHeight() const { return defaultHeight_; }

    // Both "X" and "Y" are stored.
    bool hasStoredBounds() const;
    void setBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    void setSize(int32_t width, int32_t height);
    void removeBounds();

    bool hasX() const;
    int32_t getX() const;
    void setX(int32_t x);
    bool hasY() const;
    int32_t getY() const;
    void setY(int32_t y);

    // A width or height is usable from 10 to the size of the virtual screen (all monitors).
    static bool isUsableExtent(int32_t value, int32_t screenExtent) {
        return value >= 10 && value <= screenExtent;
    }
    bool isStoredWidthUsable() const;
    bool hasWidth() const;
    int32_t getWidth() const;
    void setWidth(int32_t width);
    bool isStoredHeightUsable() const;
    bool hasHeight() const;
    int32_t getHeight() const;
    void setHeight(int32_t height);

    bool getEasyDrag() const;
    void setEasyDrag(bool on);
    bool getMaximized() const;
    void setMaximized(bool on);
    bool getKeepOnTop() const;
    void setKeepOnTop(bool on);

    // One of kDoNothing, kIconize and kClose: a stored text that is "Iconize" or "Close" in
    // any letter case reads as that action, anything else as kDoNothing.
    const char16_t* getMiddleClickAction() const;
    // Writes only when the value changes.
    void setMiddleClickAction(const char16_t* action);
    bool isMiddleClickClose() const;
    bool isMiddleClickIconize() const;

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
};

} // namespace s::app::win
