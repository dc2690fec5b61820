/*
 * Runs the media information dialog on top of the drag-and-drop dialog it derives from. It builds
 * a Summary tab of grouped rows (check box, value, optional unit list, optional comma box, Copy
 * button) and a Detailed tab, and restores and saves their view settings through the store. run()
 * on the worker probes the dropped file or files, composes the texts into work_ and fills the
 * rows. The numbers and names behind the shown values are kept in remembered_ under rememberLock_,
 * so a changed unit or comma choice formats a row again without a new probe. Copy buttons put a
 * row's text on the clipboard, and Save Report hands the held records to ReportSaver.
 */
#include "video/gui/dialogs/kinoptic/Dialog.h"
#include "video/gui/dialogs/kinoptic/FileList.h"
#include "video/gui/dialogs/kinoptic/ReportSaver.h"
#include "video/gui/dialogs/kinoptic/ValueField.h"

#include <algorithm>
#include <cstring>

#include "app/text/Formatters.h"
#include "app/text/LocalizerTexts.h"
#include "core/base/Held.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "gui/IWindow.h"
#include "gui/combobox/ComboBoxItem.h"
#include "gui/dialogs/Blocks.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ComboBox.h"
#include "gui/win/GroupBox.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/ScrollBox.h"
#include "gui/win/Spacer.h"
#include "gui/win/TabBox.h"
#include "gui/win/TextEdit.h"
#include "gui/win/TextField.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/process/Process.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/window/Window.h"
#include "settings/map/IMappedData.h"
#include "video/FfmpegUse.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"

namespace s::video::gui::dialogs::kinoptic {

namespace sg = s::gui;
namespace sw = s::gui::win;
namespace ids = s::lang::ids;
namespace text = s::app::text;
using text::ViewSettings;
using StrBuffer = s::str::strbuffer::StrBuffer;
using s::gui::dialogs::newBox;
using s::gui::dialogs::newSpacer;

namespace {

// One row of the Summary page: its settings keys and labels.
struct RowDef {
    // Text id of the check box label; several rows share one id (three rows use kBitRate, two use
    // kCodec) and their group's title tells them apart.
    int32_t checkTextId;
    // Member of ViewSettings that says whether the row is shown, read and written through
    // view.*check.
    bool ViewSettings::*check;
    bool ViewSettings::*comma; // null: no separator option
};

// Entry i describes rows_[i] and is read by the text::kRow index, so the order must follow those
// indices; kGroups slices this table by the same indices.
const RowDef kRows[] = {
    {ids::kFileName, &ViewSettings::FileName, nullptr},
    {ids::kFileSize, &ViewSettings::Size, &ViewSettings::SizeComma},
    {ids::kFormat, &ViewSettings::FormatName, nullptr},
    {ids::kDuration, &ViewSettings::FormatDuration, nullptr},
    {ids::kBitRate, &ViewSettings::FormatBitRate, &ViewSettings::FormatBitRateComma},
    {ids::kMetadataLabel, &ViewSettings::FormatMetadata, nullptr},
    {ids::kCodec, &ViewSettings::VideoCodecName, nullptr},
    {ids::kCodecTag, &ViewSettings::VideoCodecTag, nullptr},
    {ids::kPictureSize, &ViewSettings::VideoSize, nullptr},
    {ids::kFrameRate, &ViewSettings::VideoFrameRate, nullptr},
    {ids::kBitRate, &ViewSettings::VideoBitRate, &ViewSettings::VideoBitRateComma},
    {ids::kCodec, &ViewSettings::AudioCodecName, nullptr},
    {ids::kChannels, &ViewSettings::AudioChannels, nullptr},
    {ids::kSampleRate, &ViewSettings::AudioSampleRate, &ViewSettings::AudioSampleRateComma},
    {ids::kSampleFormat, &ViewSettings::AudioSampleFormat, nullptr},
    {ids::kBitRate, &ViewSettings::AudioBitRate, &ViewSettings::AudioBitRateComma},
};
// Only the count is checked; the order against the text::kRow indices is kept by hand.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == text::kRowCount);

// The groups of the page: title and the rows they hold.
struct GroupDef {
    // Localized title of the group box.
    int32_t titleId;
    // Inclusive range of row indices in the group; buildSummaryPage and alignCheckColumn both walk
    // first to last.
    int32_t first, last;
};
const GroupDef kGroups[] = {
    {ids::kFileNameAndSize, text::kRowFileName, text::kRowSize},
    {ids::kContainer, text::kRowFormatName, text::kRowFormatMetadata},
    {ids::kVideo, text::kRowVideoCodecName, text::kRowVideoBitRate},
    {ids::kAudio, text::kRowAudioCodecName, text::kRowAudioBitRate},
};

// A tab page: a column filling the page, one pixel from its top and bottom.
sw::Box* newPage() {
    sw::Box* page = newBox(false);
    page->setFullSize();
    page->alignLeft();
    page->alignTop();
    page->setMarginTop(1);
    page->setMarginBottom(1);
    return page;
}

// A height of 0 or less keeps the button's own height; the metadata and Summary rows pass the
// height of their text area (55, 100) so the button stands as tall as it.
sw::Button* newCopyButton(s::lang::Localizer* localizer, int32_t height) {
    sw::Button* button = s::thread::take<sw::Button>();
    button->setLocalizer(localizer);
    button->setTextId(ids::kCopy);
    button->setFixedWidth(75);
    if (height > 0) button->setFixedHeight(height);
    return button;
}

// Read-only text area, used for the metadata row, the Summary text and the Detailed page.
sw::TextEdit* newTextArea() {
    sw::TextEdit* edit = s::thread::take<sw::TextEdit>();
    edit->setEditable(false);
    return edit;
}

// "\n" becomes "\r\n" for the clipboard.
std::u16string withCrLf(const char16_t* text) {
    std::u16string out;
    for (const char16_t* p = text; p && *p; ++p) {
        // A '\r' is added only before a bare '\n': "a\nb" becomes "a\r\nb", while "a\r\nb" stays
        // as it is. A null text gives an empty string.
        if (*p == u'\n' && (p == text || p[-1] != u'\r')) out += u'\r';
        out += *p;
    }
    return out;
}

std::u16string copyOf(const StrBuffer* buffer) {
    // A null or empty buffer gives an empty string.
    return buffer && buffer->length() ? std::u16string(buffer->data(), buffer->length()) : std::u16string();
}

// The buffer must not be null; an empty value leaves it cleared.
void assign(StrBuffer* buffer, const std::u16string& value) {
    buffer->clear();
    if (!value.empty()) buffer->appendChars(value.data(), int32_t(value.size()));
}

} // namespace

// Both information texts are pooled objects the dialog owns until the destructor; work_ is the one
// runOne composes into.
Dialog::Dialog() : files_(std::make_unique<FileList>()) {
    work_ = s::thread::take<text::InformationText>();
    shown_ = s::thread::take<text::InformationText>();
}

Dialog::~Dialog() {
    // The save dialog's thread ends before the window goes.
    saver_.reset();
    // The worker and the window go first: the worker still uses the texts.
    s::gui::dialogs::dragndrop::Dialog::reset();
    if (work_) work_->release();
    if (shown_) shown_->release();
}

// Returns the dialog to its unbuilt state. The pointers into the built window are dropped after
// the base class reset, and the texts are kept but emptied.
void Dialog::reset() {
    saver_.reset();
    s::gui::dialogs::dragndrop::Dialog::reset();
    // Row{} drops every component pointer of the row, the Summary row included.
    for (Row& row : rows_)
        row = Row{};
    contentBox_ = nullptr;
    tabBox_ = nullptr;
    summaryScroll_ = nullptr;
    summaryCheck_ = nullptr;
    summaryText_ = nullptr;
    summaryCopy_ = nullptr;
    detailedText_ = nullptr;
    detailedCopy_ = nullptr;
    runView_ = ViewSettings{};
    if (work_) work_->reset();
    if (shown_) shown_->reset();
    files_->clear();
    filesTable_ = nullptr;
    filesCopy_ = nullptr;
    shownFile_ = -1;
    userChose_ = false;
    readPosted_ = false;
    infoTab_ = 0;
    {
        // The worker writes remembered_ and single_ from remember() and runOne(), so they are
        // cleared under the same lock.
        s::thread::ObjLocker::Scope lock(rememberLock_);
        remembered_ = Remembered{};
        single_.reset();
    }
    probe_ = nullptr;
    probeUser_ = nullptr;
}

// ---- Building -------------------------------------------------------------------------

sw::ComboBox* Dialog::createActionCombo() {
    // The base class's list of actions, with this dialog's "Check" added at its end.
    sw::ComboBox* combo = s::gui::dialogs::dragndrop::Dialog::createActionCombo();
    combo->addItem(sg::combobox::ComboBoxItem::make(ids::kCheckVideoInformation, langPack_, u"Check"));
    return combo;
}

sg::IComponent* Dialog::buildRow(int32_t index) {
    const RowDef& def = kRows[index];
    Row& row = rows_[index];
    // The metadata row shows a multi-line text area instead of a one-line value field.
    bool metadata = index == text::kRowFormatMetadata;

    row.check = s::thread::take<sw::CheckBox>();
    row.check->setLocalizer(langPack_);
    row.check->setTextId(def.checkTextId);
    row.holder = newBox(true);
    row.holder->alignLeft();
    row.holder->alignMiddle();
    row.holder->add(row.check);

    if (metadata) {
        sw::TextEdit* edit = newTextArea();
        edit->setPercentWidth(100);
        edit->setFixedHeight(55);
        row.value = edit;
        row.valueComponent = edit;
    } else {
        ValueField* field = s::thread::take<ValueField>();
        field->setPercentWidth(100);
        row.value = field;
        row.valueComponent = field;
    }

    // An id below 0 makes an item whose text is its key ("Bytes", "KB", "MB" are never localized);
    // other items take their text from the language pack by id.
    auto addItems = [&](std::initializer_list<std::pair<int32_t, const char16_t*>> items) {
        for (auto [id, key] : items)
            row.choice->addItem(id < 0 ? sg::combobox::ComboBoxItem::make(key, key)
                                       : sg::combobox::ComboBoxItem::make(id, langPack_, key));
    };
    // Item order matters: Auto is the last item (index 3 for Size, 2 for BitRate), which
    // choiceIsAuto relies on, and currentViewSettings clamps the selected index to these counts.
    switch (choiceKind(index)) {
    case Choice::Size:
        row.choice = s::thread::take<sw::ComboBox>();
        row.choice->setFixedWidth(60);
        addItems({{-1, u"Bytes"}, {-1, u"KB"}, {-1, u"MB"}, {ids::kAuto, u"Auto"}});
        break;
    case Choice::Name:
        row.choice = s::thread::take<sw::ComboBox>();
        row.choice->setFixedWidth(65);
        addItems({{ids::kNameShort, u"Short"}, {ids::kNameLong, u"Long"}, {ids::kNameAll, u"All"}});
        break;
    case Choice::PictureSize:
        row.choice = s::thread::take<sw::ComboBox>();
        row.choice->setFixedWidth(65);
        addItems({{ids::kNameShort, u"Short"}, {ids::kNameAll, u"All"}});
        break;
    case Choice::BitRate:
        row.choice = s::thread::take<sw::ComboBox>();
        row.choice->setFixedWidth(60);
        addItems({{ids::kBps, u"bps"}, {ids::kKbps, u"kbps"}, {ids::kAuto, u"Auto"}});
        break;
    case Choice::None:
        break;
    }
    // Checked by default; applyViewSettings then sets the stored state.
    if (def.comma) {
        row.comma = s::thread::take<sw::CheckBox>();
        row.comma->setLocalizer(langPack_);
        row.comma->setTextId(ids::kComma);
        row.comma->setChecked(true);
    }
    // The metadata row's Copy button is 55 pixels tall, as its text area is.
    row.copy = newCopyButton(langPack_, metadata ? 55 : -1);

    sw::Box* line = newBox(true);
    line->setPercentWidth(100, false);
    line->alignLeft();
    // Metadata: the label stays at the top of the line, and the text area and Copy button sit
    // together in a nested box.
    if (metadata) {
        line->alignTop();
        line->add(row.holder);
        sw::Box* area = newBox(true);
        area->setPercentWidth(100, false);
        area->alignLeft();
        area->alignTop();
        area->add(row.valueComponent);
        area->add(newSpacer(2, 1));
        area->add(row.copy);
        line->add(area);
        return line;
    }
    line->alignMiddle();
    line->add(row.holder);
    line->add(row.valueComponent);
    if (row.choice) {
        line->add(newSpacer(2, 1));
        line->add(row.choice);
    }
    if (row.comma) {
        line->add(newSpacer(5, 1));
        line->add(row.comma);
        line->add(newSpacer(5, 1));
    }
    // With a comma box its trailing 5-pixel gap already separates the Copy button.
    if (!row.comma) line->add(newSpacer(2, 1));
    line->add(row.copy);
    return line;
}

sg::IComponent* Dialog::buildSummaryPage() {
    sw::Box* page = newPage();

    // The whole Summary column scrolls when the window is shorter than the groups.
    summaryScroll_ = sw::ScrollBox::newScrollBox(100, 100);
    sw::Box* column = newBox(false);
    column->setPercentWidth(100, false);
    column->alignLeft();
    column->alignTop();
    column->setVerticalGap(3);
    column->setMargins(10);

    auto newGroup = [&](int32_t titleId, sw::Box* body) {
        sw::GroupBox* group = s::thread::take<sw::GroupBox>();
        group->setLocalizer(langPack_);
        group->setTitleId(titleId);
        group->setPercentWidth(100);
        group->setFrameColor(255, 255, 255);
        body->setFullSize();
        body->alignLeft();
        body->alignTop();
        body->setHorizontalGap(10);
        body->setVerticalGap(6);
        body->setMarginsHorizontal(12);
        body->setMarginsVertical(5);
        group->setContent(body);
        column->add(group);
    };
    // Each group builds the rows of its range in order, so a row's controls exist once its group
    // is built.
    for (const GroupDef& g : kGroups) {
        sw::Box* body = newBox(false);
        for (int32_t i = g.first; i <= g.last; ++i)
            body->add(buildRow(i));
        newGroup(g.titleId, body);
    }

    // The Summary group: its check box and the text with its Copy button.
    Row& summary = rows_[kRowSummary];
    summaryCheck_ = s::thread::take<sw::CheckBox>();
    summaryCheck_->setLocalizer(langPack_);
    summaryCheck_->setTextId(ids::kSummaryCheck);
    summaryText_ = newTextArea();
    summaryText_->setPercentWidth(100);
    summaryText_->setFixedHeight(100);
    summaryCopy_ = newCopyButton(langPack_, 100);
    // The Summary group is registered as rows_[kRowSummary], one past the text rows, so every loop
    // up to kRowSummary links, enables and listens to it like the others; it sets no choice or
    // comma.
    summary.check = summaryCheck_;
    summary.value = summaryText_;
    summary.valueComponent = summaryText_;
    summary.copy = summaryCopy_;
    sw::Box* body = newBox(false);
    body->add(summaryCheck_);
    sw::Spacer* gap = newSpacer(1, 5);
    gap->setVertical();
    body->add(gap);
    sw::Box* line = newBox(true);
    line->setPercentWidth(100, false);
    line->alignLeft();
    line->alignTop();
    line->add(summaryText_);
    line->add(newSpacer(2, 1));
    line->add(summaryCopy_);
    body->add(line);
    newGroup(ids::kSummaryCheck, body);

    summaryScroll_->add(column);
    page->add(summaryScroll_);
    return page;
}

// The Detailed page is one read-only text filling the page, with a full-width Copy button under
// it.
sg::IComponent* Dialog::buildDetailedPage() {
    sw::Box* page = newPage();
    detailedText_ = newTextArea();
    detailedText_->setPercentWidth(100);
    detailedText_->setPercentHeight(100);
    detailedCopy_ = s::thread::take<sw::Button>();
    detailedCopy_->setLocalizer(langPack_);
    detailedCopy_->setTextId(ids::kCopy);
    detailedCopy_->setPercentWidth(100);
    page->add(detailedText_);
    page->add(detailedCopy_);
    return page;
}

sg::IComponent* Dialog::createContent() {
    contentBox_ = newBox(false);
    contentBox_->setLayoutPile();
    contentBox_->setFullSize();
    contentBox_->alignLeft();
    contentBox_->alignTop();
    contentBox_->setBackgroundWhite(false);
    tabBox_ = sw::TabBox::newTabBox(100, 100);
    // The tabs take their titles from the language pack and follow every change of language.
    tabBox_->setLocalizer(langPack_);
    tabBox_->setTabTitleIds({ids::kSummaryTab, ids::kDetailedTab});
    tabBox_->add(buildSummaryPage());
    tabBox_->add(buildDetailedPage());
    contentBox_->add(tabBox_);
    // Runs after both pages are built: applyViewSettings touches every row's check, choice and
    // comma.
    readViewSettings();
    return contentBox_;
}

void Dialog::afterBuild() {
    window_->setBackgroundDefault(false);
    // Save Report, above the separator before Quit.
    if (sw::PopupMenu* file = getFileMenu()) {
        // Index of Quit in the File menu; the new item goes at quit - 1, the separator's place, so
        // it lands above the separator. When Quit is missing or first, the item is appended
        // instead.
        int32_t quit = 0;
        s::gui::menuitem::MenuItem* item =
            s::gui::menuitem::MenuItem::newMenuItem(ids::kSaveReport, langPack_, kCommandSaveReport, false);
        item->setShortcutText(u"Ctrl+S");
        if (file->indexOfId(kCommandQuit, &quit) && quit > 0)
            file->insertItem(quit - 1, item);
        else
            file->addItem(item);
        window_->addShortcut(plat::MOD_CONTROL, 'S', kCommandSaveReport);
    }
    // The saver needs the window, which exists only after building.
    saver_ = std::make_unique<ReportSaver>(window_, langPack_);
    setWorkerPriority(0);
    ViewSettings stored;
    if (store_) text::readViewSettings(*store_, text::kViewSection, stored);
    // A stored tab index outside the pages actually present is ignored and the default selection
    // stays.
    if (stored.TabIndex >= 0 && stored.TabIndex < tabBox_->getPageCount()) tabBox_->select(stored.TabIndex);
    // infoTab_ keeps 0 or 1 only; currentViewSettings falls back to it when a third page is
    // selected.
    infoTab_ = std::clamp(tabBox_->getSelectedIndex(), 0, 1);
    window_->addShortcut(plat::MOD_ALT, plat::VK_LEFT, kCommandPreviousFile);
    window_->addShortcut(plat::MOD_ALT, plat::VK_RIGHT, kCommandNextFile);

    // Enabling links and listeners run for every row up to and including the Summary row.
    for (int32_t i = 0; i <= kRowSummary; ++i) {
        Row& row = rows_[i];
        row.check->linkEnabled(row.valueComponent);
        if (row.choice) row.check->linkEnabled(row.choice);
        if (row.comma) row.check->linkEnabled(row.comma);
        row.check->linkEnabled(row.copy);
        // After the links: a checked row's comma box follows its choice.
        if (row.choice && row.comma) row.check->addCheckListener(this);
        // A new unit choice formats the row again and may switch its comma box on or off.
        if (row.choice) row.choice->addSelectionListener(this);
        if (row.comma) {
            row.comma->addCheckListener(this);
            row.comma->addUncheckListener(this);
        }
        row.copy->addClickListener(this);
    }
    detailedCopy_->addClickListener(this);
    alignCheckColumn();
}

// Labels change width with the language, so the check column is lined up again.
void Dialog::afterLanguageChange() {
    alignCheckColumn();
    retitleFiles();
}

int32_t Dialog::missingContentWidth() {
    // A value field narrower than a rate with its unit is cut: the window grows by the
    // largest shortfall (the rows take every pixel the window gains).
    int32_t missing = 0;
    // Example: a shown field that would like 120 pixels but has 100 adds 20; the largest shortfall
    // over all rows is returned, and 0 when none is short.
    for (int32_t i = 0; i < text::kRowCount; ++i) {
        auto* field = dynamic_cast<ValueField*>(rows_[i].valueComponent);
        if (field && field->isShown())
            missing = std::max(missing, field->comfortableWidth() - field->getWidth());
    }
    return missing;
}

void Dialog::alignCheckColumn() {
    // The values of a group line up: its check box holders are as wide as its widest check
    // box (a group of short labels leaves its values more room).
    for (const GroupDef& g : kGroups) {
        // The widest check box label of the group sets the width of every holder in it.
        int32_t widest = 0;
        for (int32_t i = g.first; i <= g.last; ++i)
            widest = std::max(widest, rows_[i].check->getPreferredWidth());
        for (int32_t i = g.first; i <= g.last; ++i)
            rows_[i].holder->setFixedWidth(widest, false);
    }
}

// ---- View settings --------------------------------------------------------------------

void Dialog::readViewSettings() {
    // Without a store, the defaults of ViewSettings are applied.
    ViewSettings view;
    if (store_) text::readViewSettings(*store_, text::kViewSection, view);
    applyViewSettings(view);
}

// Checks and comma boxes first, then the unit lists by their stored enum values, then the enabled
// states that depend on both.
void Dialog::applyViewSettings(const ViewSettings& view) {
    for (int32_t i = 0; i < text::kRowCount; ++i) {
        Row& row = rows_[i];
        row.check->setChecked(view.*kRows[i].check);
        if (row.comma) row.comma->setChecked(view.*kRows[i].comma);
    }
    summaryCheck_->setChecked(view.Summary);
    // Each stored enum value is used directly as the list index, so the enums follow the item
    // order of buildRow.
    rows_[text::kRowSize].choice->setSelectedIndex(int32_t(view.SizeType));
    rows_[text::kRowFormatName].choice->setSelectedIndex(int32_t(view.FormatNameType));
    rows_[text::kRowVideoCodecName].choice->setSelectedIndex(int32_t(view.VideoCodecNameType));
    rows_[text::kRowAudioCodecName].choice->setSelectedIndex(int32_t(view.AudioCodecNameType));
    rows_[text::kRowVideoSize].choice->setSelectedIndex(int32_t(view.VideoSizeType));
    rows_[text::kRowFormatBitRate].choice->setSelectedIndex(int32_t(view.FormatBitRateType));
    rows_[text::kRowVideoBitRate].choice->setSelectedIndex(int32_t(view.VideoBitRateType));
    rows_[text::kRowAudioBitRate].choice->setSelectedIndex(int32_t(view.AudioBitRateType));
    setEnabledStates();
}

void Dialog::setEnabledStates() {
    // The links act on the user's changes only: the restored states are set here once.
    for (int32_t i = 0; i <= kRowSummary; ++i) {
        Row& row = rows_[i];
        bool on = row.check->isChecked();
        row.valueComponent->setEnabled(on);
        if (row.choice) row.choice->setEnabled(on);
        row.copy->setEnabled(on);
        // The comma box also depends on the choice (off when it is Auto), so it is set apart from
        // the check's plain state.
        if (row.comma) updateCommaEnabled(i);
    }
}

ViewSettings Dialog::currentViewSettings() const {
    ViewSettings view;
    if (!tabBox_) return view;
    // The Files page is not remembered: the last of the other two stands for it.
    int32_t tab = tabBox_->getSelectedIndex();
    // When the selected page is neither 0 nor 1, infoTab_ is stored in its place.
    view.TabIndex = tab == 0 || tab == 1 ? tab : infoTab_;
    for (int32_t i = 0; i < text::kRowCount; ++i) {
        view.*kRows[i].check = rows_[i].check->isChecked();
        if (rows_[i].comma) view.*kRows[i].comma = rows_[i].comma->isChecked();
    }
    view.Summary = summaryCheck_->isChecked();
    // A list with nothing selected (-1) counts as index 0; std::min keeps an index within its
    // enum, e.g. a size index of 5 would become 3 (Auto).
    auto index = [&](int32_t row) { return std::max(rows_[row].choice->getSelectedIndex(), 0); };
    view.SizeType = text::SizeChoice(std::min(index(text::kRowSize), 3));
    view.FormatNameType = text::NameChoice(std::min(index(text::kRowFormatName), 2));
    view.VideoCodecNameType = text::NameChoice(std::min(index(text::kRowVideoCodecName), 2));
    view.AudioCodecNameType = text::NameChoice(std::min(index(text::kRowAudioCodecName), 2));
    view.VideoSizeType = text::PictureSizeChoice(std::min(index(text::kRowVideoSize), 1));
    view.FormatBitRateType = text::BitRateChoice(std::min(index(text::kRowFormatBitRate), 2));
    view.VideoBitRateType = text::BitRateChoice(std::min(index(text::kRowVideoBitRate), 2));
    view.AudioBitRateType = text::BitRateChoice(std::min(index(text::kRowAudioBitRate), 2));
    return view;
}

void Dialog::saveViewSettings() {
    // The tab is noted before writing, so currentViewSettings also falls back to it.
    if (tabBox_ && (tabBox_->getSelectedIndex() == 0 || tabBox_->getSelectedIndex() == 1))
        infoTab_ = tabBox_->getSelectedIndex();
    if (store_ && tabBox_) text::writeViewSettings(*store_, text::kViewSection, currentViewSettings());
}

bool Dialog::beforeRun() {
    saveViewSettings();
    // run() reads this snapshot under pendingLock_, so the worker formats with the view as it was
    // when the run began.
    runView_ = currentViewSettings();
    return true;
}

// ---- Reactions ------------------------------------------------------------------------

Dialog::Choice Dialog::choiceKind(int32_t row) const {
    // Which kind of unit list a row has; rows of Choice::None get no list in buildRow.
    switch (row) {
    case text::kRowSize:
        return Choice::Size;
    case text::kRowFormatName:
    case text::kRowVideoCodecName:
    case text::kRowAudioCodecName:
        return Choice::Name;
    case text::kRowVideoSize:
        return Choice::PictureSize;
    case text::kRowFormatBitRate:
    case text::kRowVideoBitRate:
    case text::kRowAudioBitRate:
        return Choice::BitRate;
    default:
        return Choice::None;
    }
}

bool Dialog::choiceIsAuto(int32_t row) const {
    const sw::ComboBox* choice = rows_[row].choice;
    if (!choice) return false;
    // Auto is the last item: index 3 of the four size units, index 2 of the rest.
    int32_t auto_ = choiceKind(row) == Choice::Size ? 3 : 2;
    return choice->getSelectedIndex() == auto_;
}

// The row whose part (0 check, 1 choice, 2 comma, 3 copy) is `source`; -1 for none.
int32_t Dialog::rowOf(base::IObject* source, int32_t part) const {
    // Identity compare through IObject*; a part the row lacks (null choice or comma) matches
    // nothing. Any part other than 0, 1 or 2 means the Copy button.
    for (int32_t i = 0; i <= kRowSummary; ++i) {
        const Row& row = rows_[i];
        const void* c =
            part == 0 ? static_cast<const void*>(static_cast<base::IObject*>(row.check))
            : part == 1
                ? (row.choice ? static_cast<const void*>(static_cast<base::IObject*>(row.choice)) : nullptr)
            : part == 2
                ? (row.comma ? static_cast<const void*>(static_cast<base::IObject*>(row.comma)) : nullptr)
                : static_cast<const void*>(static_cast<base::IObject*>(row.copy));
        if (c && c == static_cast<const void*>(source)) return i;
    }
    return -1;
}

void Dialog::updateCommaEnabled(int32_t row) {
    Row& r = rows_[row];
    if (!r.comma) return;
    // Example: a bit rate row that is checked with kbps selected enables its comma box, and with
    // Auto selected disables it. The sample rate row has no list, so its comma box follows the
    // check alone.
    bool on = r.check->isChecked() && (!r.choice || !choiceIsAuto(row));
    r.comma->setEnabled(on);
}

// Formats a row again from the remembered numbers alone, with no new probe; a value of 0 or an
// empty name means nothing was remembered, and the row keeps its text.
void Dialog::formatAgain(int32_t row) {
    Remembered m;
    {
        s::thread::ObjLocker::Scope lock(rememberLock_);
        // Copied under the lock because the worker may replace remembered_ at any time; the
        // formatting then works on the copy.
        m = remembered_;
    }
    ViewSettings view = currentViewSettings();
    text::LocalizerTexts texts(langPack_);
    s::base::Held<StrBuffer> out(s::thread::take<StrBuffer>());
    s::base::Held<StrBuffer> a(s::thread::take<StrBuffer>());
    s::base::Held<StrBuffer> b(s::thread::take<StrBuffer>());
    bool changed = false;
    switch (row) {
    case text::kRowSize:
        if (m.fileSize != 0)
            text::formatSize(out.get(), view.SizeType, view.SizeComma, m.fileSize), changed = true;
        break;
    case text::kRowFormatBitRate:
        if (m.formatBitRate != 0)
            text::formatBitRate(out.get(), view.FormatBitRateType, view.FormatBitRateComma, m.formatBitRate,
                                texts),
                changed = true;
        break;
    case text::kRowVideoBitRate:
        if (m.videoBitRate != 0)
            text::formatBitRate(out.get(), view.VideoBitRateType, view.VideoBitRateComma, m.videoBitRate,
                                texts),
                changed = true;
        break;
    case text::kRowAudioBitRate:
        if (m.audioBitRate != 0)
            text::formatBitRate(out.get(), view.AudioBitRateType, view.AudioBitRateComma, m.audioBitRate,
                                texts),
                changed = true;
        break;
    case text::kRowAudioSampleRate:
        if (m.sampleRate != 0)
            text::formatSampleRate(out.get(), view.AudioSampleRateComma, m.sampleRate, texts), changed = true;
        break;
    case text::kRowFormatName:
    case text::kRowVideoCodecName:
    case text::kRowAudioCodecName: {
        const std::u16string& shortName = row == text::kRowFormatName       ? m.formatShort
                                          : row == text::kRowVideoCodecName ? m.videoShort
                                                                            : m.audioShort;
        const std::u16string& longName = row == text::kRowFormatName       ? m.formatLong
                                         : row == text::kRowVideoCodecName ? m.videoLong
                                                                           : m.audioLong;
        text::NameChoice choice = row == text::kRowFormatName       ? view.FormatNameType
                                  : row == text::kRowVideoCodecName ? view.VideoCodecNameType
                                                                    : view.AudioCodecNameType;
        // A name row is formatted only when both the short and the long name were remembered.
        if (!shortName.empty() && !longName.empty()) {
            assign(a.get(), shortName);
            assign(b.get(), longName);
            text::formatNames(a.get(), b.get(), choice, out.get());
            changed = true;
        }
        break;
    }
    case text::kRowVideoSize:
        // A picture size needs both sides positive; the aspect ratios are passed as they were
        // stored.
        if (m.width > 0 && m.height > 0) {
            text::formatPictureSize(out.get(), view.VideoSizeType, m.width, m.height, m.sarNum, m.sarDen,
                                    m.darNum, m.darDen, texts);
            changed = true;
        }
        break;
    default:
        break;
    }
    // Only a row that was formatted again has its text replaced.
    if (changed) rows_[row].value->setText(out->cStr());
}

std::u16string Dialog::copyTextOf(int32_t row) {
    const Row& r = rows_[row];
    // Multi-line rows go to the clipboard with "\r\n" line ends and without a unit.
    if (row == text::kRowFormatMetadata || row == kRowSummary) return withCrLf(r.value->getText());
    std::u16string out = r.value->getText();
    // A unit is appended only when one is chosen explicitly, e.g. "1,234" with KB selected gives
    // "1,234 KB"; with Auto the value is taken alone.
    if (r.choice && !choiceIsAuto(row)) {
        if (sg::combobox::ComboBoxItem* item = r.choice->getSelectedItem()) {
            out += u' ';
            // The size shows its unit's key; a bit rate the unit as the list shows it.
            out += choiceKind(row) == Choice::Size ? item->getKey() : item->getText();
        }
    }
    return out;
}

std::u16string Dialog::detailedCopyText() {
    return withCrLf(detailedText_->getText());
}

// Puts the text on the clipboard as UTF-16 text and selects the source's text either way.
void Dialog::copyToClipboard(const std::u16string& value, sg::IComponent* source) {
    // The source's text is selected either way: it shows what a Copy takes.
    if (source) {
        if (plat::window::Hwnd h = sw::nativeOf(source))
            plat::window::sendMessage(h, sw::TextField::kSelectAll, 0, 0);
    }
    // A clipboard another thread holds: nothing is copied, and nothing is said.
    if (!plat::shell::openClipboard(window_->handle())) return;
    plat::shell::emptyClipboard();
    // UTF-16 characters plus the terminator, two bytes each: "abc" takes 8 bytes.
    size_t bytes = 2 * (value.size() + 1);
    plat::shell::Hglobal mem =
        plat::shell::globalAlloc(plat::shell::GMEM_MOVEABLE | plat::shell::GMEM_SHARE, bytes);
    if (mem) {
        if (void* p = plat::shell::globalLock(mem)) {
            std::memcpy(p, value.c_str(), bytes);
            plat::shell::globalUnlock(mem);
            // Once set, the clipboard owns the memory; only when setting fails is it freed here.
            if (!plat::shell::setClipboardData(plat::shell::CF_UNICODETEXT, mem))
                plat::shell::globalFree(mem);
        } else {
            plat::shell::globalFree(mem);
        }
    }
    plat::shell::closeClipboard();
}

// The window's requests tell the list's rows from the saver's answer by their first value.
static_assert(ReportSaver::kSavedRequest != Dialog::kFilesReadRequest);

// Composes the report of the held records through the saver; a save still in progress finishes
// through the window request handled in preHandleEvent.
void Dialog::saveReport() {
    if (!saver_) return;
    // Every file of the list, or the one file shown (held while the report is composed).
    const std::vector<std::shared_ptr<const Kinoptic>> held = records();
    std::vector<const Kinoptic*> lent;
    for (const std::shared_ptr<const Kinoptic>& record : held) lent.push_back(record.get());
    std::u16string status;
    // A status is shown only when the save fails and gives a text.
    if (!saver_->save(lent, currentViewSettings(), &status) && !status.empty()) message(status.c_str());
}

// Events are tried in a fixed order: the file list, the window itself, the menu, the Detailed Copy
// button, then row Copy buttons, lists, comma boxes and check boxes. Returning false lets the base
// class handle the event too.
bool Dialog::preHandleEvent(base::IObject* source, int32_t code) {
    if (filesEvent(source, code)) return true;
    if (window_ && source == static_cast<base::IObject*>(static_cast<sw::Box*>(window_))) {
        if (code == sg::IWindow::kClosing) {
            // The view is saved on close, and a save dialog still open is closed with the window.
            saveViewSettings();
            if (saver_) saver_->close();
        } else if (code == sg::IWindow::kShortcut && window_->getLastShortcut() == kCommandSaveReport) {
            saveReport();
            return true;
        } else if (code == sg::IWindow::kRequest && window_->getRequestValue(0) == ReportSaver::kSavedRequest) {
            const std::u16string status = saver_ ? saver_->finish() : std::u16string();
            if (!status.empty()) message(status.c_str());
            return true;
        }
        return false;
    }
    if (getMenuBar() && source == static_cast<base::IObject*>(getMenuBar()) &&
        getMenuBar()->getSelectedId() == kCommandSaveReport) {
        saveReport();
        return true;
    }
    if (detailedCopy_ && source == static_cast<base::IObject*>(detailedCopy_)) {
        copyToClipboard(detailedCopyText(), detailedText_);
        return true;
    }
    // Copy buttons are checked before the lists and boxes.
    int32_t row = rowOf(source, 3);
    if (row >= 0) {
        copyToClipboard(copyTextOf(row), rows_[row].valueComponent);
        return true;
    }
    row = rowOf(source, 1);
    if (row >= 0) {
        // Only size and bit rate lists decide a comma box; a name or picture size list just
        // formats again.
        if (choiceKind(row) == Choice::Size || choiceKind(row) == Choice::BitRate) updateCommaEnabled(row);
        formatAgain(row);
        return false;
    }
    row = rowOf(source, 2);
    if (row >= 0) {
        formatAgain(row);
        return false;
    }
    row = rowOf(source, 0);
    // Only a check turning on needs work here: after the link enables the comma box, it must go
    // off again if the choice is Auto.
    if (row >= 0 && code == sg::ICheckBox::kChecked) updateCommaEnabled(row);
    return false;
}

// ---- The composition ------------------------------------------------------------------

Kinoptic* Dialog::probe(const char16_t* path) {
    // Once cancelled no probe starts: an empty record stands for the file.
    if (cancelRequested_ || closing_) return s::thread::take<Kinoptic>();
    // A probe function set on the dialog, with its user pointer, replaces probeMedia.
    if (probe_) return probe_(path, probeUser_);
    // The probe watches cancelRequested_ and gives up once the flag is set.
    return probeMedia(path, &cancelRequested_);
}

void Dialog::clearValues() {
    // The numbers a changed choice formats again go with the values they were shown in: a
    // run that ends without values of its own (cancelled, or a file that gave none) leaves
    // nothing of the previous file to format.
    {
        s::thread::ObjLocker::Scope lock(rememberLock_);
        remembered_ = Remembered{};
        single_.reset();
    }
    // While the window closes its components are left alone; only the remembered values are
    // cleared.
    if (closing_) return;
    for (int32_t i = 0; i < text::kRowCount; ++i)
        rows_[i].value->setText(u"");
    summaryText_->setText(u"");
}

void Dialog::showSummary(const text::InformationText& composed, const ViewSettings& view) {
    if (closing_) return;
    for (int32_t i = 0; i < text::kRowCount; ++i)
        rows_[i].value->setText(composed.fields[i]->cStr());
    // The Summary text is set only when its row is checked; otherwise it stays as clearValues left
    // it.
    if (view.Summary) summaryText_->setText(composed.summary->cStr());
}

// Copies the numbers and names into strings of its own outside the lock and takes the lock only to
// swap them in, so formatAgain on the window thread waits as little as possible.
void Dialog::remember(const text::InformationText& composed) {
    Remembered m;
    m.fileSize = composed.fileSize;
    m.formatBitRate = composed.formatBitRate;
    m.videoBitRate = composed.videoBitRate;
    m.audioBitRate = composed.audioBitRate;
    m.sampleRate = composed.sampleRate;
    m.width = composed.width;
    m.height = composed.height;
    m.sarNum = composed.sarNum;
    m.sarDen = composed.sarDen;
    m.darNum = composed.darNum;
    m.darDen = composed.darDen;
    m.formatShort = copyOf(composed.formatShortName);
    m.formatLong = copyOf(composed.formatLongName);
    m.videoShort = copyOf(composed.videoShortName);
    m.videoLong = copyOf(composed.videoLongName);
    m.audioShort = copyOf(composed.audioShortName);
    m.audioLong = copyOf(composed.audioLongName);
    s::thread::ObjLocker::Scope lock(rememberLock_);
    remembered_ = std::move(m);
}

void Dialog::run() {
    // Every run sends kStatusStart and kStatusEnd, even when the list is empty.
    sendStatus(kStatusStart);
    std::shared_ptr<const std::vector<std::u16string>> list = pendingList();
    ViewSettings view;
    {
        s::thread::ObjLocker::Scope lock(pendingLock_);
        // runView_ is the copy beforeRun made; it is read under the lock into a local view for the
        // whole run.
        view = runView_;
    }
    if (list && !list->empty()) {
        {
            // FFmpeg's libraries stay open from the first probe of the run to its last; a program
            // that closes them when they are idle does so once the run is over.
            const s::video::FfmpegUse ffmpegUse;
            // Folders are walked here, on the worker; a list of files named directly is taken
            // as it is, without a copy.
            std::shared_ptr<const std::vector<std::u16string>> files = list;
            bool one = oneFileNamed(*list);
            // The list is expanded only when it names more than one entry and at least one of them
            // is a folder; a list of files alone is used as it is.
            if (!one && !std::all_of(list->begin(), list->end(), [](const std::u16string& p) {
                    return !text::readFileFacts(p.c_str()).isDirectory;
                })) {
                files = std::make_shared<const std::vector<std::u16string>>(FileList::expand(
                    *list, langPack_ ? langPack_->textOf(ids::kDropExtensions) : u"", &cancelRequested_));
            }
            // Example: a folder holding one file expands to one entry and goes to runOne with that
            // file; a folder with no files gives an empty list, and runOne gets the dropped path.
            if (one || files->size() <= 1)
                runOne(one || files->empty() ? list->front() : files->front(), view);
            else
                runMany(std::move(files));
        }
        // What the run freed goes back to the system (what FFmpeg's libraries hold goes back when
        // they are closed).
        plat::process::trimWorkingSet();
    }
    sendStatus(kStatusEnd);
}

// Fills both pages for one file. The first probe's record feeds the Summary and is released at
// once; a second probe feeds the Detailed page, and its record is kept in single_.
void Dialog::runOne(const std::u16string& path, const ViewSettings& view) {
    // One file forgets the list of several.
    callOnWindowThread([this] { endList(); });
    {
        text::LocalizerTexts texts(langPack_);
        work_->reset();
        clearValues();
        s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
        text::fileNameOf(path.c_str(), name.get());
        text::FileFacts facts = text::readFileFacts(path.c_str());

        s::base::Held<Kinoptic> r1(probe(path.c_str()));
        // A summary is composed only for an existing regular file and an uncancelled probe;
        // otherwise work_ stays as reset.
        if (facts.valid && facts.exists && !facts.isDirectory && r1 && !cancelRequested_)
            work_->composeSummary(name.get(), facts, *r1, view, texts);
        r1.reset();
        // After a cancel the rows stay as clearValues left them and nothing is remembered.
        if (!cancelRequested_) {
            showSummary(*work_, view);
            remember(*work_);
        }

        // The Detailed text is cleared first, so a failed second probe leaves no text from the
        // previous file.
        if (!closing_) detailedText_->setText(u"");
        s::base::Held<Kinoptic> r2(probe(path.c_str()));
        std::shared_ptr<const Kinoptic> kept;
        if (r2 && !cancelRequested_) {
            work_->composeDetailed(*r2, texts);
            if (!closing_) detailedText_->setText(work_->detailed->cStr());
            // The record is shared with a deleter that releases it to its pool instead of deleting
            // it.
            kept = std::shared_ptr<const Kinoptic>(
                r2.detach(), [](const Kinoptic* record) { const_cast<Kinoptic*>(record)->release(); });
        }
        // The record stays for those who ask what the window holds (records(), Save Report);
        // shared, so a save that holds it is not left without it when the next file comes.
        {
            s::thread::ObjLocker::Scope lock(rememberLock_);
            single_ = std::move(kept);
        }
    }
}

} // namespace s::video::gui::dialogs::kinoptic
