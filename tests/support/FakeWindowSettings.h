/*
 * Implements the window-settings interface with public fields a test sets and reads directly.
 * Position and size are optional, so their getters report false until a value is set, and setters
 * just store. Calls to save are only counted, in an atomic so the count can be read from another
 * thread. Icons are loaded on first request for each pixel size and cached.
 */
#pragma once
// Window settings held in memory, as a test sets them; the program's icon is read from the
// picture files of the source tree when a folder is given.
#include "gui/IWindowSettings.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace kn::test {

struct FakeWindowSettings : s::gui::IWindowSettings {
    std::optional<int32_t> x, y, width, height;
    bool maximized = false, easyDrag = false, keepOnTop = false;
    std::u16string middle = u"DoNothing";
    std::u16string language; // the last language remembered
    std::atomic<int> saves{0};
    s::lang::Localizer* localizer = nullptr;

    // Copies the value out only when one is stored and leaves *out untouched otherwise; the return
    // value tells the caller which happened.
    static bool get(const std::optional<int32_t>& v, int32_t* out) {
        if (v) *out = *v;
        return v.has_value();
    }
    bool getX(int32_t* v) const override { return get(x, v); }
    bool getY(int32_t* v) const override { return get(y, v); }
    bool getWidth(int32_t* v) const override { return get(width, v); }
    bool getHeight(int32_t* v) const override { return get(height, v); }
    void setX(int32_t v) override { x = v; }
    void setY(int32_t v) override { y = v; }
    void setWidth(int32_t v) override { width = v; }
    void setHeight(int32_t v) override { height = v; }
    int32_t defaultWidth() const override { return 640; }
    int32_t defaultHeight() const override { return 480; }
    bool isMaximized() const override { return maximized; }
    void setMaximized(bool m) override { maximized = m; }
    // Restore bounds are dropped; only the separate setters change x, y, width and height.
    void setRestoreBounds(int32_t, int32_t, int32_t, int32_t) override {}
    bool getEasyDrag() const override { return easyDrag; }
    void setEasyDrag(bool on) override { easyDrag = on; }
    bool getKeepOnTop() const override { return keepOnTop; }
    void setKeepOnTop(bool on) override { keepOnTop = on; }
    const char16_t* getMiddleClickAction() const override { return middle.c_str(); }
    void setMiddleClickAction(const char16_t* a) override { middle = a; }
    s::lang::Localizer* getLocalizer() const override { return localizer; }
    s::gui::drawer::Skinner* getSkinner() const override { return nullptr; }
    int32_t getTextBase() const override { return 500000; }
    void setSkinName(const char16_t*) override {}
    // Prefixes every part with Fake\, so a part View gives Fake\View.
    std::u16string sectionPath(const char16_t* part) const override {
        return std::u16string(u"Fake\\") + part;
    }
    void rememberLanguage(const char16_t* name) override { language = name; }
    void save() override { ++saves; }

    // The folder of icon16.png, icon32.png and icon64.png (none: no icon).
    std::string iconFolder;
    // Sets *size to 0 first so every null return also reports no bytes. A missing or empty file
    // leaves an empty cache entry, which is read again on the next call, so an icon added later is
    // found.
    const unsigned char* iconPng(int32_t pixels, size_t* size) const override {
        *size = 0;
        if (iconFolder.empty()) return nullptr;
        std::string& bytes = icons[pixels];
        if (bytes.empty()) {
            std::ifstream in(iconFolder + "/icon" + std::to_string(pixels) + ".png", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        *size = bytes.size();
        return bytes.empty() ? nullptr : reinterpret_cast<const unsigned char*>(bytes.data());
    }

  private:
    // Mutable so the const iconPng can fill it; a returned pointer stays valid while this object
    // lives, since map entries do not move and a filled entry is never reassigned.
    mutable std::map<int32_t, std::string> icons;
};


} // namespace kn::test
