/*
 * Keeps one window's remembered state in the settings store. The bounds and view options are read
 * from "<name>\View" with a default for each, and every setter compares with the stored value
 * first, so a value that is already stored is not written again. The constructor records the
 * program version under "<name>\Version" whenever it changes. The skin choice lives under
 * "<name>\Skin" and is kept in step with a skinner this object owns and releases when it goes.
 * With a null store, reads return their defaults and writes do nothing.
 */
#include "app/win/AppWindow.h"

#include "app/text/LanguageChoice.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "platform/window/Window.h"
#include "resources/Resources.h"
#include "settings/map/IMappedData.h"

namespace s::app::win {

namespace {

constexpr const char16_t* kX = u"X";
constexpr const char16_t* kY = u"Y";
constexpr const char16_t* kWidth = u"Width";
constexpr const char16_t* kHeight = u"Height";
constexpr const char16_t* kEasyDrag = u"EasyDrag";
constexpr const char16_t* kMaximized = u"Maximized";
constexpr const char16_t* kKeepOnTop = u"KeepOnTop";
constexpr const char16_t* kOnMClick = u"OnMClick";

} // namespace

// view_ is built from name_ in the initializer list, so name_ must stay declared before view_ in
// the class.
AppWindow::AppWindow(map::IMappedData* store, const char16_t* name, const char16_t* version,
                     int32_t defaultWidth, int32_t defaultHeight, const char16_t* middleClickAction,
                     lang::Localizer* localizer)
    : store_(store), name_(name ? name : u""), view_(sectionPath(u"View")), defaultWidth_(defaultWidth),
      defaultHeight_(defaultHeight), defaultMiddleClick_(middleClickActionOf(middleClickAction)),
      localizer_(localizer) {
    if (!store_) return;
    if (!version) return;
    std::u16string section = sectionPath(u"Version");
    const char16_t* stored = store_->getString(section.c_str(), u"", nullptr);
    // The version is written only when it is missing or differs from the stored text; equal
    // strings write nothing.
    if (!stored || std::u16string_view(stored) != version) store_->setString(section.c_str(), u"", version);
}

AppWindow::~AppWindow() {
    if (skinner_) skinner_->release();
}

void AppWindow::setOwnSkinner(gui::drawer::Skinner* skinner, const char16_t* defaultSkin) {
    // Releasing only a different skinner keeps a repeated call with the same skinner from
    // releasing the one it then keeps.
    if (skinner_ && skinner_ != skinner) skinner_->release();
    skinner_ = skinner;
    defaultSkin_ = defaultSkin ? defaultSkin : u"";
    // The stored name is used only when this skinner has a skin of that name; otherwise
    // defaultSkin_ is selected (see getSkin).
    if (skinner_) skinner_->selectSkin(getSkin().c_str());
}

std::u16string AppWindow::getSkin() const {
    if (!skinner_) return std::u16string();
    if (store_) {
        const char16_t* stored = store_->getString(sectionPath(u"Skin").c_str(), u"", nullptr);
        int32_t index = -1;
        // A stored name the skinner cannot find falls through to defaultSkin_; index is only the
        // out-parameter that indexOfName requires.
        if (stored && skinner_->indexOfName(stored, &index)) return stored;
    }
    return defaultSkin_;
}

const unsigned char* AppWindow::iconPng(int32_t pixels, size_t* size) const {
    *size = 0;
    // Only 16, 32 and 64 pixels have an icon; any other size returns null with *size left at 0.
    const char16_t* name = pixels == 16 ? u"ICON16" : pixels == 32 ? u"ICON32" : pixels == 64 ? u"ICON64" : nullptr;
    return name ? res::Resources::find(name, 128, size) : nullptr;
}

void AppWindow::setSkin(const char16_t* name) {
    if (!skinner_) return;
    skinner_->selectSkin(name);
    // What gets stored is the name of the skin the skinner actually selected, not `name`, so an
    // unknown name records the skin it fell back to.
    if (gui::drawer::ISkin* current = skinner_->getCurrent()) setSkinName(current->getName());
}

void AppWindow::setSkinName(const char16_t* name) {
    if (!skinner_ || !store_ || !name) return;
    std::u16string section = sectionPath(u"Skin");
    const char16_t* stored = store_->getString(section.c_str(), u"", nullptr);
    if (stored && std::u16string_view(stored) == name) return;
    store_->setString(section.c_str(), u"", name);
}

std::u16string AppWindow::sectionPath(const char16_t* part) const {
    // A null part gives "<name>\" with nothing after the backslash.
    return name_ + u"\\" + (part ? part : u"");
}

void AppWindow::rememberLanguage(const char16_t* englishName) {
    text::LanguageChoice::remember(store_, englishName);
}

bool AppWindow::has(const char16_t* key) const {
    return store_ && store_->valueExists(view_.c_str(), key);
}

int32_t AppWindow::getInt(const char16_t* key, int32_t defaultValue) const {
    return store_ ? store_->getInt32(view_.c_str(), key, defaultValue) : defaultValue;
}

// Every write of the store reaches the disk at once: a value that is already stored is not
// written again (the window sets its options from the stored values at every start).
void AppWindow::setInt(const char16_t* key, int32_t value) {
    if (!store_) return;
    // The second read uses ~value as its default, which never equals value. A default can
    // therefore not pass both checks, and only a stored entry can. For value 5: a stored 5 returns
    // 5 twice, and nothing is written. An entry that is not readable as an int returns 5 and then
    // -6, so it is written.
    if (has(key) && store_->getInt32(view_.c_str(), key, value) == value &&
        store_->getInt32(view_.c_str(), key, ~value) == value)
        return;
    store_->setInt32(view_.c_str(), key, value);
}

bool AppWindow::getBool(const char16_t* key, bool defaultValue) const {
    return store_ ? store_->getBool(view_.c_str(), key, defaultValue) : defaultValue;
}

void AppWindow::setBool(const char16_t* key, bool value) {
    if (!store_) return;
    // Reading with !value as the default means a result equal to value can only come from the
    // stored entry.
    if (has(key) && store_->getBool(view_.c_str(), key, !value) == value) return;
    store_->setBool(view_.c_str(), key, value);
}

bool AppWindow::hasStoredBounds() const {
    // Width and height are not required, because getWidth and getHeight fall back to the defaults
    // given at construction.
    return hasX() && hasY();
}

void AppWindow::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    setX(x);
    setY(y);
    setSize(width, height);
}

void AppWindow::setSize(int32_t width, int32_t height) {
    setWidth(width);
    setHeight(height);
}

void AppWindow::removeBounds() {
    if (!store_) return;
    // Only the four bounds are deleted; EasyDrag, Maximized, KeepOnTop and OnMClick stay.
    for (const char16_t* key : {kX, kY, kWidth, kHeight})
        store_->deleteValue(view_.c_str(), key);
}

bool AppWindow::hasX() const {
    return has(kX);
}
int32_t AppWindow::getX() const {
    return getInt(kX, 0);
}
void AppWindow::setX(int32_t x) {
    setInt(kX, x);
}
bool AppWindow::hasY() const {
    return has(kY);
}
int32_t AppWindow::getY() const {
    return getInt(kY, 0);
}
void AppWindow::setY(int32_t y) {
    setInt(kY, y);
}

bool AppWindow::isStoredWidthUsable() const {
    // Stored in the screen's pixels, the screen's size in the window's.
    return isUsableExtent(fromStoredPixels(getWidth()), plat::window::getSystemMetrics(plat::SM_CXVIRTUALSCREEN));
}
bool AppWindow::hasWidth() const {
    return has(kWidth);
}
int32_t AppWindow::getWidth() const {
    return getInt(kWidth, defaultWidth_);
}
void AppWindow::setWidth(int32_t width) {
    setInt(kWidth, width);
}

bool AppWindow::isStoredHeightUsable() const {
    return isUsableExtent(fromStoredPixels(getHeight()), plat::window::getSystemMetrics(plat::SM_CYVIRTUALSCREEN));
}
bool AppWindow::hasHeight() const {
    return has(kHeight);
}
int32_t AppWindow::getHeight() const {
    return getInt(kHeight, defaultHeight_);
}
void AppWindow::setHeight(int32_t height) {
    setInt(kHeight, height);
}

// When never stored, EasyDrag and KeepOnTop read as on and Maximized as off.
bool AppWindow::getEasyDrag() const {
    return getBool(kEasyDrag, true);
}
void AppWindow::setEasyDrag(bool on) {
    setBool(kEasyDrag, on);
}
bool AppWindow::getMaximized() const {
    return getBool(kMaximized, false);
}
void AppWindow::setMaximized(bool on) {
    setBool(kMaximized, on);
}
bool AppWindow::getKeepOnTop() const {
    return getBool(kKeepOnTop, true);
}
void AppWindow::setKeepOnTop(bool on) {
    setBool(kKeepOnTop, on);
}

const char16_t* AppWindow::getMiddleClickAction() const {
    if (!store_) return defaultMiddleClick_;
    // When nothing is stored, getString answers defaultMiddleClick_, which passes through
    // middleClickActionOf like any stored text.
    return middleClickActionOf(store_->getString(view_.c_str(), kOnMClick, defaultMiddleClick_));
}

void AppWindow::setMiddleClickAction(const char16_t* action) {
    const char16_t* wanted = middleClickActionOf(action);
    // has() is checked first because, without a stored value, the getter answers the default. That
    // default could equal `wanted`, and the first write would then be skipped.
    if (!store_ || (has(kOnMClick) && getMiddleClickAction() == wanted)) return;
    store_->setString(view_.c_str(), kOnMClick, wanted);
}

bool AppWindow::getX(int32_t* x) const {
    // *x is left untouched when X was never stored; the same holds for the other three pointer
    // getters.
    if (!hasX()) return false;
    *x = getX();
    return true;
}

bool AppWindow::getY(int32_t* y) const {
    if (!hasY()) return false;
    *y = getY();
    return true;
}

bool AppWindow::getWidth(int32_t* w) const {
    if (!hasWidth()) return false;
    *w = getWidth();
    return true;
}

bool AppWindow::getHeight(int32_t* h) const {
    if (!hasHeight()) return false;
    *h = getHeight();
    return true;
}

void AppWindow::save() {
    // Writes already reach the store as they are set, so saving only flushes it.
    if (store_) store_->flush();
}

} // namespace s::app::win
