#pragma once
// The program's main window: the drop frame whose content is a tab box with two pages. The
// Summary page lists the reported values in five titled groups, one row each (a check box
// that includes the value in the Summary text, the value, a unit or name-style choice and a
// thousands-separator option where they apply, and a Copy button), and the Summary text
// below them; the Detailed page is one text area with a Copy button.
//
// The choices are the view settings, kept in the settings section "View". A drop runs the
// composition of the information texts on the frame's worker; its results reach the controls
// in the order empty, fill, end status. The numbers and names a changed choice formats again
// are handed over under the dialog's own lock.
//
// A drop of several files or of folders reads them all (FileList) and shows a third page,
// "Files": one row per file, filled as each file is read. The row chosen there is shown on the
// Summary and Detailed pages; Alt+Left and Alt+Right step through the list from any page.
// A single file keeps the way of one file: read on the worker, no Files page.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/text/InformationText.h"
#include "app/text/ViewSettings.h"
#include "core/thread/ObjLocker.h"
#include "gui/dialogs/dragndrop/Dialog.h"

namespace s::gui {
class IComponent;
class ITextField;
} // namespace s::gui
namespace s::gui::table {
struct Row;
}
namespace s::gui::win {
class Table;
class TabBox;
class TextEdit;
class TextField;
class ScrollBox;
} // namespace s::gui::win

namespace s::video::gui::dialogs::kinoptic {

class FileList;
class ReportSaver;

class Dialog : public s::gui::dialogs::dragndrop::Dialog {
    S_POOLED_OBJECT(Dialog, u"s_video_gui_dialogs_kinoptic_Dialog")

  public:
    // The Summary rows (app::text::SummaryRow) and the Summary text's own row.
    static constexpr int32_t kRowSummary = app::text::kRowCount;
    // File menu: Save Report (Ctrl+S).
    static constexpr int32_t kCommandSaveReport = 20300;
    // The Files page's place among the tabs, while it is there.
    static constexpr int32_t kFilesPage = 2;
    // The keys that step through the files (Alt+Left, Alt+Right).
    static constexpr int32_t kCommandPreviousFile = 20500;
    static constexpr int32_t kCommandNextFile = 20501;
    // Files were read: their rows wait for the window's thread.
    static constexpr int32_t kFilesReadRequest = 0x4B4E0101;

    Dialog();
    ~Dialog() override;
    void reset() override;

    // The composition of one drop (on the worker).
    void run() override;

    // Writes every view setting from the controls.
    void saveViewSettings();
    // The view settings the controls show now.
    app::text::ViewSettings currentViewSettings() const;

    // The probe the composition calls (tests replace it); null: the program's probe engine.
    void setProbe(app::text::ProbeFn probe, void* user) {
        probe_ = probe;
        probeUser_ = user;
    }

    s::gui::win::TabBox* getTabBox() const { return tabBox_; }
    s::gui::win::ScrollBox* getSummaryScroll() const { return summaryScroll_; }
    s::gui::win::CheckBox* getCheck(int32_t row) const { return rows_[row].check; }
    s::gui::ITextField* getValue(int32_t row) const { return rows_[row].value; }
    s::gui::win::ComboBox* getChoice(int32_t row) const { return rows_[row].choice; }
    s::gui::win::CheckBox* getComma(int32_t row) const { return rows_[row].comma; }
    s::gui::win::Button* getCopy(int32_t row) const { return rows_[row].copy; }
    s::gui::win::TextEdit* getSummaryText() const { return summaryText_; }
    s::gui::win::TextEdit* getDetailedText() const { return detailedText_; }
    s::gui::win::Button* getDetailedCopy() const { return detailedCopy_; }
    // The Files page's table and Copy button; null while only one file is shown.
    s::gui::win::Table* getFilesTable() const { return filesTable_; }
    s::gui::win::Button* getFilesCopy() const { return filesCopy_; }
    // The row of the list shown on the Summary and Detailed pages, -1 for none.
    int32_t getShownFile() const { return shownFile_; }
    // The records the window holds: those of the list of files, in its order (files that were
    // not read have none), each made again for the caller, or the record of the one file
    // shown, shared.
    std::vector<std::shared_ptr<const s::video::Kinoptic>> records() const;
    // The text a Copy button puts on the clipboard.
    std::u16string copyTextOf(int32_t row);
    std::u16string detailedCopyText();
    // Save Report: the report of the file shown, through the desktop's save dialog.
    void saveReport();

  protected:
    int32_t smallDefaultWidth() override { return 650; }
    int32_t smallDefaultHeight() override { return 600; }
    int32_t largeDefaultWidth() override { return 650; }
    int32_t largeDefaultHeight() override { return 600; }
    bool beforeRun() override;
    s::gui::win::ComboBox* createActionCombo() override;
    s::gui::IComponent* createContent() override;
    void afterBuild() override;
    bool preHandleEvent(base::IObject* source, int32_t code) override;
    void afterLanguageChange() override;
    int32_t missingContentWidth() override;
    bool supportsCompactView() override { return false; }
    // Open Files, Open Folder and Quit.
    bool hasFileMenu() override { return true; }
    bool compactByDefault() override { return false; }
    int32_t largeLeftColumnWidth() override { return 110; }
    int32_t cancelButtonWidth() override { return 80; }
    int32_t progressSpacer() override { return 15; }
    bool showActionRow() override { return false; }
    void onRunEnd() override;

  private:
    enum class Choice { None, Size, Name, PictureSize, BitRate };

    struct Row {
        s::gui::win::Box* holder = nullptr; // the box around the check box
        s::gui::win::CheckBox* check = nullptr;
        s::gui::ITextField* value = nullptr;
        s::gui::IComponent* valueComponent = nullptr;
        s::gui::win::ComboBox* choice = nullptr;
        s::gui::win::CheckBox* comma = nullptr;
        s::gui::win::Button* copy = nullptr;
    };

    // What a changed option formats again; written by the worker at the end of a run.
    struct Remembered {
        int64_t fileSize = 0, formatBitRate = 0, videoBitRate = 0, audioBitRate = 0, sampleRate = 0;
        int64_t width = 0, height = 0, sarNum = 0, sarDen = 0, darNum = 0, darDen = 0;
        std::u16string formatShort, formatLong, videoShort, videoLong, audioShort, audioLong;
    };

    s::gui::IComponent* buildRow(int32_t row);
    s::gui::IComponent* buildSummaryPage();
    s::gui::IComponent* buildDetailedPage();
    void readViewSettings();
    void applyViewSettings(const app::text::ViewSettings& view);
    void setEnabledStates();
    void alignCheckColumn();
    int32_t rowOf(base::IObject* source, int32_t part) const;
    Choice choiceKind(int32_t row) const;
    bool choiceIsAuto(int32_t row) const;
    void updateCommaEnabled(int32_t row);
    void formatAgain(int32_t row);
    void copyToClipboard(const std::u16string& text, s::gui::IComponent* source);
    // The composition's steps that reach the controls; each skipped once the window closes.
    // Emptying the values also forgets the numbers remembered with them, closing or not.
    void clearValues();
    void showSummary(const app::text::InformationText& texts, const app::text::ViewSettings& view);
    void remember(const app::text::InformationText& texts);
    s::video::Kinoptic* probe(const char16_t* path);

    // One file, read twice on the worker as it always was.
    void runOne(const std::u16string& path, const app::text::ViewSettings& view);
    // Several files, read on the list's pool (DialogFiles.cpp from here on).
    void runMany(std::shared_ptr<const std::vector<std::u16string>> files);
    // Whether the drop names one path that is not a folder.
    static bool oneFileNamed(const std::vector<std::u16string>& paths);
    // The events of the Files page, the file keys and the list's results; true when handled.
    bool filesEvent(base::IObject* source, int32_t code);
    // On the window's thread: a new list and its placeholder rows; the list forgotten.
    void startList(std::shared_ptr<const std::vector<std::u16string>> files);
    void endList();
    void showFilesPage();
    void hideFilesPage();
    s::gui::IComponent* buildFilesPage();
    // Puts the rows of the files read since the last call into the table.
    void takeRead();
    // The table's rows of these files made again.
    void refillRows(const std::vector<std::size_t>& indices);
    // The Files page's column titles in the interface language.
    std::vector<std::u16string> columnTitles();
    // After a change of language: the titles and the cells in the new one.
    void retitleFiles();
    s::gui::table::Row tableRow(std::size_t index);
    // Shows a file of the list on the Summary and Detailed pages.
    void showFile(int32_t index);
    void stepFile(int32_t delta);
    void sayPosition();

    Row rows_[app::text::kRowCount + 1];
    s::gui::win::Box* contentBox_ = nullptr;
    s::gui::win::TabBox* tabBox_ = nullptr;
    s::gui::win::ScrollBox* summaryScroll_ = nullptr;
    s::gui::win::CheckBox* summaryCheck_ = nullptr;
    s::gui::win::TextEdit* summaryText_ = nullptr;
    s::gui::win::Button* summaryCopy_ = nullptr;
    s::gui::win::TextEdit* detailedText_ = nullptr;
    s::gui::win::Button* detailedCopy_ = nullptr;

    // The settings the next run composes with, taken at the drop (under the queue's lock).
    app::text::ViewSettings runView_;
    // The worker's texts.
    app::text::InformationText* work_ = nullptr;
    // Guards remembered_.
    mutable thread::ObjLocker rememberLock_;
    Remembered remembered_;
    app::text::ProbeFn probe_ = nullptr;
    void* probeUser_ = nullptr;
    std::unique_ptr<ReportSaver> saver_;

    // The list of several files, its page and the file shown (on the window's thread).
    std::unique_ptr<FileList> files_;
    s::gui::win::Table* filesTable_ = nullptr;
    s::gui::win::Button* filesCopy_ = nullptr;
    int32_t shownFile_ = -1;
    // The user chose a file: a later result does not choose one for them.
    bool userChose_ = false;
    // The texts of the file shown from the list.
    app::text::InformationText* shown_ = nullptr;
    // A request for the read files is on its way to the window's thread.
    std::atomic<bool> readPosted_{false};
    // The last of Summary and Detailed that was selected: what "TabIndex" stores while the
    // Files page is.
    int32_t infoTab_ = 0;
    // The record of the one file shown (runOne), under rememberLock_; shared with a report
    // being composed.
    std::shared_ptr<const s::video::Kinoptic> single_;
};

} // namespace s::video::gui::dialogs::kinoptic
