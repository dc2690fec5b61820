// The information dialog with several files: the list's run, the Files page and the file shown
// from it.
#include "video/gui/dialogs/kinoptic/Dialog.h"
#include "video/gui/dialogs/kinoptic/FileList.h"

#include <algorithm>

#include "app/text/FileTable.h"
#include "app/text/LocalizerTexts.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "gui/IWindow.h"
#include "gui/dialogs/Blocks.h"
#include "gui/table/Row.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/Label.h"
#include "gui/win/TabBox.h"
#include "gui/win/Table.h"
#include "gui/win/TextEdit.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/process/Process.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"

namespace s::video::gui::dialogs::kinoptic {

namespace sg = s::gui;
namespace sw = s::gui::win;
namespace ids = s::lang::ids;
namespace text = s::app::text;
using StrBuffer = s::str::strbuffer::StrBuffer;

namespace {

bool same(const base::IObject* source, const void* component) {
    return component && static_cast<const void*>(source) == component;
}

// "\n" becomes "\r\n" for the clipboard (spreadsheets take either; other programs want this).
std::u16string withCrLf(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (char16_t c : text) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

} // namespace

bool Dialog::oneFileNamed(const std::vector<std::u16string>& paths) {
    return paths.size() == 1 && !text::readFileFacts(paths.front().c_str()).isDirectory;
}

std::vector<std::shared_ptr<const s::video::Kinoptic>> Dialog::records() const {
    if (files_->size() > 0) return files_->records();
    s::thread::ObjLocker::Scope lock(rememberLock_);
    if (single_) return {single_};
    return {};
}

// ---- The run --------------------------------------------------------------------------

void Dialog::runMany(std::shared_ptr<const std::vector<std::u16string>> files) {
    if (!callOnWindowThread([&] { startList(files); })) return;
    if (!cancelRequested_) {
        FileList::Probe probe = [this](const char16_t* path, const std::atomic<bool>& stop,
                                       std::string* error) -> s::video::Kinoptic* {
            // A Cancel that came while the reading was starting found no reader to stop: the
            // first file stops them all, and stays unread.
            if (cancelRequested_) {
                files_->cancel();
                return nullptr;
            }
            if (probe_) return probe_(path, probeUser_);
            s::video::ProbeMessages messages;
            s::video::Kinoptic* record = probeMedia(path, &stop, &messages);
            *error = std::move(messages.lastError);
            return record;
        };
        // Each result wakes the window's thread once; it takes every row read until then.
        files_->probeAll(probe, [this] {
            if (!readPosted_.exchange(true) && !closing_ && window_) window_->postRequest(kFilesReadRequest, 0, 0, 0);
        });
    }
    callOnWindowThread([this] { takeRead(); });
    // What the readers freed (FFmpeg's buffers, the pool's scratch) goes back to the system:
    // only the rows stay.
    plat::process::trimWorkingSet();
}

void Dialog::startList(std::shared_ptr<const std::vector<std::u16string>> files) {
    files_->replace(files);
    shownFile_ = -1;
    userChose_ = false;
    readPosted_ = false;
    clearValues();
    detailedText_->setText(u"");
    getStatusDetail()->setText(u"");
    showFilesPage();
    filesTable_->setColumns(columnTitles());
    filesTable_->setColumnCompared(text::kColumnFileName, false);
    // In batches: one layout for many rows, and never a second copy of a long list's names.
    constexpr std::size_t kBatch = 1024;
    std::vector<sg::table::Row> rows;
    for (std::size_t i = 0; i < files->size(); ++i) {
        rows.push_back(tableRow(i));
        if (rows.size() == kBatch || i + 1 == files->size()) {
            filesTable_->addRows(rows);
            rows.clear();
        }
    }
    setProgress(0, int64_t(files->size()));
}

void Dialog::endList() {
    files_->clear();
    hideFilesPage();
    shownFile_ = -1;
    userChose_ = false;
    if (getStatusDetail()) getStatusDetail()->setText(u"");
}

std::vector<std::u16string> Dialog::columnTitles() {
    text::LocalizerTexts texts(langPack_);
    std::vector<std::u16string> titles;
    for (int32_t c = 0; c < text::kColumnCount; ++c)
        titles.push_back(text::fileColumnTitle(c, texts));
    return titles;
}

void Dialog::retitleFiles() {
    if (!filesTable_) return;
    filesTable_->setTitles(columnTitles());
    // The cells say their units and names in the interface language too.
    std::vector<std::size_t> all(files_->size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    refillRows(all);
}

void Dialog::refillRows(const std::vector<std::size_t>& indices) {
    // In batches, as the rows were added.
    constexpr std::size_t kBatch = 1024;
    std::vector<std::pair<int32_t, sg::table::Row>> rows;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        rows.emplace_back(int32_t(indices[i]), tableRow(indices[i]));
        if (rows.size() == kBatch || i + 1 == indices.size()) {
            filesTable_->setRows(rows);
            rows.clear();
        }
    }
}

sg::table::Row Dialog::tableRow(std::size_t index) {
    text::LocalizerTexts texts(langPack_);
    const text::FileRow file = files_->rowOf(index, runView_, texts);
    sg::table::Row row;
    // A file without values (not read, or not readable) keeps its name alone: a long list of
    // them costs no more than their names.
    row.cells.resize(file.failed ? 1 : file.cells.size());
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        row.cells[c].text = file.cells[c].text;
        if (file.cells[c].hasNumber) row.cells[c].number = file.cells[c].number;
    }
    // A file not read yet shows its name alone; one that could not be read says why.
    if (file.failed && !file.failure.empty()) {
        row.error = file.failure;
        row.errorColumn = text::kColumnFileName + 1;
    }
    return row;
}

void Dialog::takeRead() {
    readPosted_ = false;
    if (!filesTable_) return;
    const std::vector<std::size_t> read = files_->takeFinished();
    refillRows(read);
    setProgress(int64_t(files_->finishedCount()), int64_t(files_->size()));
    if (read.empty()) return;
    // Until the user chooses, the first file of the list is shown once it is read; a file
    // shown before it was read is shown again with its values.
    bool firstRead = std::find(read.begin(), read.end(), std::size_t(0)) != read.end();
    bool shownRead = shownFile_ >= 0 && std::find(read.begin(), read.end(), std::size_t(shownFile_)) != read.end();
    if (!userChose_ && shownFile_ < 0 && firstRead) {
        filesTable_->setSelectedRow(0);
        showFile(0);
    } else if (shownRead) {
        showFile(shownFile_);
    } else if (shownFile_ >= 0) {
        // Rows placed by the sort may have moved the one shown.
        sayPosition();
    }
}

// ---- The Files page -------------------------------------------------------------------

sg::IComponent* Dialog::buildFilesPage() {
    sw::Box* page = s::gui::dialogs::newBox(false);
    page->setFullSize();
    page->alignLeft();
    page->alignTop();
    page->setMarginTop(1);
    page->setMarginBottom(1);
    filesTable_ = sw::Table::newTable(100, 100);
    filesTable_->addSelectionListener(this);
    filesCopy_ = s::thread::take<sw::Button>();
    filesCopy_->setLocalizer(langPack_);
    filesCopy_->setTextId(ids::kCopy);
    filesCopy_->setPercentWidth(100);
    filesCopy_->addClickListener(this);
    page->add(filesTable_);
    page->add(filesCopy_);
    return page;
}

void Dialog::showFilesPage() {
    if (filesTable_ || !tabBox_) return;
    tabBox_->setTabTitleIds({ids::kSummaryTab, ids::kDetailedTab, ids::kFilesTab});
    tabBox_->add(buildFilesPage());
}

void Dialog::hideFilesPage() {
    if (!filesTable_ || !tabBox_) return;
    // Away from the Files page, the window goes back to the page it showed before.
    if (tabBox_->getSelectedIndex() == kFilesPage) tabBox_->select(infoTab_);
    filesTable_ = nullptr;
    filesCopy_ = nullptr;
    tabBox_->removePage(kFilesPage);
}

// ---- The file shown -------------------------------------------------------------------

void Dialog::showFile(int32_t index) {
    if (index < 0 || std::size_t(index) >= files_->size() || closing_) return;
    shownFile_ = index;
    const FileList::Entry file = files_->entry(std::size_t(index));
    const text::ViewSettings view = currentViewSettings();
    text::LocalizerTexts texts(langPack_);
    shown_->reset();
    clearValues();
    detailedText_->setText(u"");
    StrBuffer* name = s::thread::take<StrBuffer>();
    text::fileNameOf(file.path.c_str(), name);
    // The Detailed text is composed now, from the record the list keeps.
    if (file.record && file.facts.exists && !file.facts.isDirectory) {
        shown_->composeSummary(name, file.facts, *file.record, view, texts);
        showSummary(*shown_, view);
        remember(*shown_);
        shown_->composeDetailed(*file.record, texts);
        detailedText_->setText(shown_->detailed->cStr());
    } else {
        rows_[text::kRowFileName].value->setText(name->cStr());
    }
    name->release();
    sayPosition();
}

void Dialog::stepFile(int32_t delta) {
    if (!filesTable_) return;
    int32_t count = filesTable_->getRowCount();
    if (count == 0) return;
    int32_t at = shownFile_ >= 0 ? filesTable_->getPositionOf(shownFile_) : -1;
    int32_t next = at < 0 ? (delta > 0 ? 0 : count - 1) : std::clamp(at + delta, 0, count - 1);
    if (next == at) return;
    int32_t index = filesTable_->getRowAt(next);
    userChose_ = true;
    filesTable_->setSelectedRow(index);
    showFile(index);
}

void Dialog::sayPosition() {
    sw::Label* detail = getStatusDetail();
    if (!detail) return;
    if (!filesTable_ || shownFile_ < 0) {
        detail->setText(u"");
        return;
    }
    auto number = [](int32_t n) {
        std::u16string out;
        for (char c : std::to_string(n))
            out += char16_t(c);
        return out;
    };
    std::u16string said = langPack_ ? langPack_->textOf(ids::kFilePosition) : u"%1 of %2";
    for (auto [mark, value] : {std::pair<std::u16string, int32_t>{u"%1", filesTable_->getPositionOf(shownFile_) + 1},
                               std::pair<std::u16string, int32_t>{u"%2", filesTable_->getRowCount()}}) {
        size_t at = said.find(mark);
        if (at != std::u16string::npos) said.replace(at, mark.size(), number(value));
    }
    // Set apart from the status text it follows.
    detail->setText((u"   " + said).c_str());
}

void Dialog::onRunEnd() {
    // The end of a run empties the status detail: the position is said again.
    sayPosition();
}

// ---- Events ---------------------------------------------------------------------------

bool Dialog::filesEvent(base::IObject* source, int32_t code) {
    if (window_ && source == static_cast<base::IObject*>(static_cast<sw::Box*>(window_))) {
        if (code == sg::IWindow::kRequest && window_->getRequestValue(0) == kFilesReadRequest) {
            takeRead();
            return true;
        }
        if (code == sg::IWindow::kShortcut) {
            int32_t key = window_->getLastShortcut();
            if (key == kCommandPreviousFile || key == kCommandNextFile) {
                stepFile(key == kCommandNextFile ? 1 : -1);
                return true;
            }
        }
        // Closing stops the reading at once; the frame goes on with the close.
        if (code == sg::IWindow::kClosing) files_->cancel();
        return false;
    }
    if (same(source, static_cast<base::IObject*>(getCancelButton()))) {
        files_->cancel();
        return false;
    }
    if (filesTable_ && same(source, static_cast<base::IObject*>(filesTable_))) {
        if (code == sg::ITable::kSelectionChanged && filesTable_->getSelectedRow() >= 0) {
            userChose_ = true;
            showFile(filesTable_->getSelectedRow());
        } else if (code == sg::ITable::kOrderChanged) {
            sayPosition();
        }
        return true;
    }
    if (filesCopy_ && same(source, static_cast<base::IObject*>(filesCopy_))) {
        copyToClipboard(withCrLf(filesTable_->toTabSeparated()), nullptr);
        return true;
    }
    return false;
}

} // namespace s::video::gui::dialogs::kinoptic
