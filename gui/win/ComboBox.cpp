/*
 * Keeps the items and the selected index as the box's own record and mirrors them into the native
 * list only while a native window exists; fillNative rebuilds that list from the record whenever
 * the window is applied or the texts change. A language change goes through changeText with the
 * relabel kind to applyTextChange, which reloads each item and refills the list. The native list
 * is owner-drawn, so drawItem paints each row, and the selection-changed message copies the native
 * selection back into the record before notifying listeners.
 */
#include "gui/win/ComboBox.h"

#include <algorithm>
#include <string_view>

namespace s::gui::win {

namespace g = plat::gdi;
using combobox::ComboBoxItem;

void ComboBox::reset() {
    resetControl();
    // The box releases every item it holds, here and in removeAllItems.
    for (ComboBoxItem* item : items_)
        item->release();
    items_.clear();
    selected_ = -1;
    selectionListeners_.clear();
}

void ComboBox::addItem(ComboBoxItem* item) {
    // A null item is ignored.
    if (!item) return;
    items_.push_back(item);
    // Without a native window the item reaches the list later, when fillNative runs from
    // applyStored.
    if (handle()) sendMessage(plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LParam>(item->getText()));
    updateContentSize();
}

void ComboBox::removeAllItems() {
    for (ComboBoxItem* item : items_)
        item->release();
    items_.clear();
    selected_ = -1;
    if (handle()) sendMessage(plat::CB_RESETCONTENT, 0, 0);
}

ComboBoxItem* ComboBox::getItem(int32_t index) const {
    return index >= 0 && index < int32_t(items_.size()) ? items_[size_t(index)] : nullptr;
}

void ComboBox::setSelectedIndex(int32_t index) {
    // Any index outside the items, for example 5 with 3 items, becomes -1, which leaves no item
    // selected.
    if (index < -1 || index >= int32_t(items_.size())) index = -1;
    selected_ = index;
    if (handle()) sendMessage(plat::CB_SETCURSEL, plat::WParam(index), 0);
}

bool ComboBox::setSelectedKey(const char16_t* key) {
    std::u16string_view wanted(key ? key : u"");
    // The first item whose key matches wins; a null key is searched as an empty one.
    for (size_t i = 0; i < items_.size(); ++i)
        if (wanted == items_[i]->getKey()) {
            setSelectedIndex(int32_t(i));
            return true;
        }
    return false;
}

void ComboBox::fillNative() {
    // Emptying first keeps a refill from adding every text twice; the selection is set last, once
    // the strings it indexes exist.
    sendMessage(plat::CB_RESETCONTENT, 0, 0);
    for (ComboBoxItem* item : items_)
        sendMessage(plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LParam>(item->getText()));
    sendMessage(plat::CB_SETCURSEL, plat::WParam(selected_), 0);
}

// The items read their texts again on the box's own thread, like any text change.
void ComboBox::onLanguageChanged() {
    // Only the kind matters here: the text itself is ignored by applyTextChange.
    changeText(u"", kTextRelabel);
}

void ComboBox::applyTextChange(std::u16string_view, plat::WParam kind) {
    if (kind != kTextRelabel) return; // the box shows its items, not a text of its own
    for (ComboBoxItem* item : items_)
        item->reload();
    if (handle()) fillNative();
    afterTextChange(true);
}

// As wide as the widest item with the drop-down arrow, as high as one line.
void ComboBox::updateContentSize() {
    int32_t widest = 0, height = measure(u"Ag").cy;
    for (ComboBoxItem* item : items_)
        widest = std::max(widest, measure(item->getText()).cx);
    // Arrow and padding add 30: a widest item of 100 gives 130; any width under 40 is raised to
    // 40.
    int32_t w = widest + 12 + 18, h = height + 8;
    setContentSizes(std::max(w, 40), h, std::max(w, 40), h);
}

void ComboBox::drawItem(const plat::controls::DrawItemStruct& item) {
    bool selected = item.itemState & plat::ODS_SELECTED;
    bool enabled = !(item.itemState & plat::ODS_DISABLED);
    // The background is filled even when there is no item to draw.
    g::fillSolidRect(item.hdc, item.rcItem, g::getSysColor(selected ? g::COLOR_HIGHLIGHT : g::COLOR_WINDOW));
    // An item id outside the items yields null, so only the background shows.
    ComboBoxItem* entry = getItem(int32_t(item.itemId));
    if (!entry) return;
    g::Hfont previous = font() ? g::selectFont(item.hdc, font_->handle()) : nullptr;
    g::setBkMode(item.hdc, g::TRANSPARENT);
    g::setTextColor(item.hdc, g::getSysColor(!enabled   ? g::COLOR_GRAYTEXT
                                             : selected ? g::COLOR_HIGHLIGHTTEXT
                                                        : g::COLOR_WINDOWTEXT));
    plat::Rect r{item.rcItem.left + 4, item.rcItem.top, item.rcItem.right - 2, item.rcItem.bottom};
    g::drawText(item.hdc, entry->getText(), -1, &r, g::DT_LEFT | g::DT_VCENTER | g::DT_SINGLELINE);
    if (previous) g::selectFont(item.hdc, previous);
}

bool ComboBox::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                             plat::LParam lParam) {
    switch (message) {
    case plat::WM_DRAWITEM:
        drawItem(*reinterpret_cast<const plat::controls::DrawItemStruct*>(lParam));
        result = 1;
        return true;
    case plat::WM_APP + 10: { // the user changed the selection
        // A native result outside the items is recorded as -1, meaning no selection.
        int32_t index = int32_t(sendMessage(plat::CB_GETCURSEL, 0, 0));
        selected_ = index >= 0 && index < int32_t(items_.size()) ? index : -1;
        selectionListeners_.notify(this, kSelectionChanged);
        result = 0;
        return true;
    }
    default:
        return Control::handleMessage(result, message, wParam, lParam);
    }
}

} // namespace s::gui::win
