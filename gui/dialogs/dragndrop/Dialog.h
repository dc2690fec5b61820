#pragma once
// A main window for programs that take dropped files and work on them in the background: a
// menu bar (View, Language, About), a "Keep on Top" check box, a drop box that invites the
// user to drop a file, a content area a subclass supplies, and a status bar with the status
// text, the maker's link, a progress bar and a Cancel button.
//
// A drop is checked, its paths are queued and the task (run()) runs once on a pooled worker
// thread. The task reports its start, progress and end as status events: requests sent to
// the window, handled on the window's thread while the worker waits. Subclasses configure
// the frame through the hook operations (sizes, content, reactions, task).
//
// Closing the window asks the task to stop and makes every later status send return at once;
// buildAndRun() then waits, within a bound, for the worker before anything is released.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "core/base/IObject.h"
#include "core/thread/ITask.h"
#include "core/thread/ObjLocker.h"
#include "core/thread/Pool.h"
#include "gui/dialogs/dragndrop/SentValues.h"
#include "gui/events/IEventListener.h"

namespace plat::chooser {
class Chooser;
struct Result;
} // namespace plat::chooser
namespace s::lang {
class Localizer;
}
namespace s::map {
class IMappedData;
}
namespace s::thread::win {
class Thread;
}
namespace s::gui {
class IComponent;
class IWindowSettings;
} // namespace s::gui
namespace s::gui::drawer {
class Skinner;
}
namespace s::gui::win {
class Box;
class Button;
class CheckBox;
class ComboBox;
class GroupBox;
class Label;
class LinkLabel;
class MenuEx;
class PopupMenu;
class ProgressBar;
class Spacer;
class StatusBar;
class Window;
} // namespace s::gui::win

namespace s::gui::dialogs {
class About3;
}

namespace s::gui::dialogs::dragndrop {

class Dialog : public events::IEventListener,
               public base::IObject,
               public virtual thread::IPoolable,
               public thread::ITask {
    S_POOLED_OBJECT(Dialog, u"s_gui_dialogs_dragndrop_Dialog")

  public:
    // Status events: the first request value names the event.
    static constexpr int32_t kStatusStart = 0x4B4E0001;
    static constexpr int32_t kStatusUpdate = 0x4B4E0002;
    static constexpr int32_t kStatusEnd = 0x4B4E0003;
    // A call run on the window's thread for another thread (callOnWindowThread).
    static constexpr int32_t kCallRequest = 0x4B4E0004;
    // Files handed over by a later start wait to be taken (handOver).
    static constexpr int32_t kHandOverRequest = 0x4B4E0005;
    // The desktop's file chooser has answered (openChooser).
    static constexpr int32_t kChosenRequest = 0x4B4E0006;

    // Menu commands.
    static constexpr int32_t kCommandTranslate = 0;
    static constexpr int32_t kCommandFirstLanguage = 2;
    static constexpr int32_t kCommandLastLanguage = 99;
    static constexpr int32_t kCommandKeepOnTop = 100;
    static constexpr int32_t kCommandEasyDrag = 120;
    static constexpr int32_t kCommandMiddleClickClose = 125;
    static constexpr int32_t kCommandVersion = 10000;
    static constexpr int32_t kCommandSoftwarePage = 10100;
    static constexpr int32_t kCommandTellDevelopers = 10200;
    static constexpr int32_t kCommandMoreSoftware = 10900;
    static constexpr int32_t kCommandWorkplace = 10950;
    // The File menu (hasFileMenu), outside the ranges above.
    static constexpr int32_t kCommandOpenFiles = 20000;
    static constexpr int32_t kCommandOpenFolder = 20100;
    static constexpr int32_t kCommandQuit = 20900;

    // How long buildAndRun() waits for the worker after the window has closed.
    static constexpr uint32_t kWorkerStopMs = 5000;

    Dialog();
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    // Stops the worker, releases the window and every component: as after construction.
    void reset() override;

    // The collaborators from start-up; none is owned.
    void init(IWindowSettings* windowSettings, lang::Localizer* langPack, map::IMappedData* store,
              drawer::Skinner* skinner);

    // Builds the interface with the window hidden. False when the window cannot be made.
    bool build();
    // Shows the built window.
    void show();
    // Waits until the window has been closed, then for the worker (at most `workerStopMs`).
    // True when the worker has stopped; false when it still runs (nothing it may touch can
    // be released then).
    [[nodiscard]] bool waitUntilClosed(uint32_t workerStopMs = kWorkerStopMs);
    // build(), show(), waitUntilClosed().
    bool buildAndRun();

    // Hands paths to the window as a drop (from any thread); they take the way of a drop
    // once the window's thread is free.
    bool postDrop(const std::vector<std::u16string>& paths);
    // Files a later start of the program hands over (from any thread): the window comes to
    // the front, and they are inspected at once, or when the run under way ends. A request
    // made elsewhere is never dropped as a drop during a run is; of several that arrive
    // during one run, the last is taken.
    void handOver(const std::vector<std::u16string>& paths);

    // Runs `fn` on the window's thread and returns when it has run; false (and `fn` not run)
    // once the window is closing or gone.
    bool callOnWindowThread(const std::function<void()>& fn);

    // Opens a web page (by default with the desktop's opener); tests record instead.
    using PageOpener = std::function<void(const std::u16string& address)>;
    void setPageOpener(PageOpener opener) { opener_ = std::move(opener); }

    // The work of one run; the frame's own reports each queued path.
    void run() override;
    // The window's thread's events: drops, status events, menu commands, clicks.
    void handleEvent(base::IObject* source, int32_t code) override;

    win::Window* getWindow() const { return window_; }
    // The version dialog once it has been opened, else null.
    About3* getVersionDialog() const { return about_; }
    win::MenuEx* getMenuBar() const { return menuBar_; }
    win::PopupMenu* getFileMenu() const { return fileMenu_; }
    win::PopupMenu* getViewMenu() const { return viewMenu_; }
    win::PopupMenu* getLanguageMenu() const { return languageMenu_; }
    win::PopupMenu* getAboutMenu() const { return aboutMenu_; }
    win::CheckBox* getKeepOnTopCheck() const { return keepOnTopCheck_; }
    win::Box* getDropTarget() const { return dropContent_; }
    // The drop box's two texts: the request and the list of file types.
    win::Label* getDropHereLabel() const { return dropHere_; }
    win::Label* getDropTypesLabel() const { return dropExtensions_; }
    win::Label* getStatusLabel() const { return statusLabel_; }
    // The label beside the status text (empty while nothing more is to be said).
    win::Label* getStatusDetail() const { return statusDetail_; }
    win::Button* getCancelButton() const { return cancelButton_; }
    win::LinkLabel* getLinkLabel() const { return linkLabel_; }
    win::ComboBox* getActionCombo() const { return actionCombo_; }
    IComponent* getContent() const { return content_; }
    bool isBusy();
    bool isCancelRequested() const { return cancelRequested_.load(); }
    // The window was asked to close: the task stops and status sends return at once.
    bool isClosing() const { return closing_.load(); }
    // Progress bar state and the visible part of the status bar.
    bool isProgressShown() const;
    // Drops the window has received (taken or not) and runs that have ended.
    int32_t dropsSeen() const { return dropsSeen_.load(); }
    int32_t runsEnded() const { return runsEnded_.load(); }
    // Copies of the queued paths.
    std::vector<std::u16string> pendingPaths();
    // The queued paths themselves (null when none are queued).
    std::shared_ptr<const std::vector<std::u16string>> pendingList();

  protected:
    // ---- Hooks ------------------------------------------------------------------------
    virtual int32_t smallDefaultWidth() { return 250; }
    virtual int32_t smallDefaultHeight() { return 250; }
    virtual int32_t largeDefaultWidth() { return 450; }
    virtual int32_t largeDefaultHeight() { return 450; }
    // Called under the queue's lock on every drop that will be taken; false refuses it.
    virtual bool beforeRun() { return true; }
    virtual win::ComboBox* createActionCombo();
    virtual IComponent* createContent();
    virtual void afterBuild() {}
    // First look at every event; true when handled (the frame then does nothing more).
    virtual bool preHandleEvent(base::IObject* source, int32_t code);
    virtual bool usesProgressContent() { return false; }
    virtual bool maximizable() { return false; }
    virtual IComponent* createOptionsPanel();
    virtual bool hasProcessOptions() { return false; }
    virtual void onRunEnd() {}
    // After a change of language, when every text has been relabelled and before the
    // window is laid out again.
    virtual void afterLanguageChange() {}
    // After a layout: how many pixels wider the window must be for the content to show its
    // values uncut (0: it fits).
    virtual int32_t missingContentWidth() { return 0; }
    virtual int32_t normalPriority() { return -1; }
    virtual bool supportsCompactView() { return true; }
    virtual bool compactByDefault() { return true; }
    virtual int32_t largeLeftColumnWidth() { return 125; }
    virtual int32_t cancelButtonWidth() { return 0; }
    virtual int32_t progressSpacer() { return 0; }
    virtual bool showLeftColumn() { return true; }
    virtual bool showActionRow() { return true; }
    virtual int32_t defaultActionIndex() { return 0; }
    virtual bool offersConfirmation() { return false; }
    virtual bool hasFileMenu() { return false; }
    virtual bool createsOutputFolder() { return false; }
    // 11: the dropped file's own folder.
    virtual int32_t defaultOutputFolderSetting() { return 11; }
    // Whether the drop may go ahead for this path's folder. The frame asks that the folder
    // exists and can be read: nothing is written beside the dropped file. Called without the
    // queue's lock, as it looks at the disk.
    virtual bool checkOutputFolder(const std::u16string& path, std::u16string* folder);

    // ---- For subclasses ---------------------------------------------------------------
    // A status event sent to the window's thread; returns at once while closing or closed.
    void sendStatus(int32_t event, int32_t count = 0, int32_t index = 0, const char16_t* entry = nullptr);
    // Sets the status text.
    void message(const char16_t* text);
    void openPage(int32_t textId);
    // The first queued path (under the queue's lock); false when none is queued.
    bool firstPendingPath(std::u16string* path);
    // Worker priority after building.
    void setWorkerPriority(int32_t priority);
    // The progress bar at `current` of `total` while a run shows it (the window's thread).
    void setProgress(int64_t current, int64_t total);

    IWindowSettings* windowSettings_ = nullptr;
    lang::Localizer* langPack_ = nullptr;
    map::IMappedData* store_ = nullptr;
    drawer::Skinner* skinner_ = nullptr;
    win::Window* window_ = nullptr;
    // Guards pendingFiles_, handedOver_ and busy_.
    thread::ObjLocker pendingLock_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> closing_{false};

  private:
    void buildMenus();
    void buildFileMenu();
    // Shows the desktop's chooser for files or for a folder; its answer comes back as a
    // request (takeChosen).
    void openChooser(bool folder);
    void takeChosen();
    void buildComponents();
    void applyView(bool saveOldSize, bool compact);
    void fitLeftColumn();
    // The stored size of a view when usable (10 to the virtual screen), else the default.
    // True when the width is a stored one.
    bool storedViewSize(bool compact, int32_t* width, int32_t* height);
    void storeViewSize();
    void onFilesDropped(win::Box* target);
    // Starts a run of `paths` unless one is under way (the window's thread); false when
    // none was started.
    bool startRun(std::shared_ptr<const std::vector<std::u16string>> paths, bool cut);
    // Starts a run of the files handed over last, if any wait and no run is under way.
    void takeHandedOver();
    void onStatus();
    void onClosing();
    void onCommand(int32_t command);
    void setKeepOnTop(bool on);
    void chooseLanguage(int32_t command);
    void rememberRestoredSize();
    void showVersionWindow();
    // Widens or heightens the window to what its contents need at least.
    void growToMinimumSize();
    void paintMenuStrip();
    void showProgress(bool shown);
    void releaseAll();

    About3* about_ = nullptr; // the version dialog, made when first opened
    win::MenuEx* menuBar_ = nullptr;
    win::PopupMenu* fileMenu_ = nullptr;
    win::PopupMenu* viewMenu_ = nullptr;
    win::PopupMenu* languageMenu_ = nullptr;
    win::PopupMenu* aboutMenu_ = nullptr;
    win::Box* menuStrip_ = nullptr;
    win::Box* mainBox_ = nullptr;
    win::Box* leftColumn_ = nullptr;
    win::Box* keepOnTopRow_ = nullptr;
    win::Spacer* keepOnTopAbove_ = nullptr;
    win::Spacer* keepOnTopBelow_ = nullptr;
    win::CheckBox* keepOnTopCheck_ = nullptr;
    win::GroupBox* dropBox_ = nullptr;
    win::Box* dropContent_ = nullptr;
    win::Box* dropBoxTop_ = nullptr;
    win::Label* dropHere_ = nullptr;
    win::Label* dropExtensions_ = nullptr;
    IComponent* optionsPanel_ = nullptr;
    win::Box* rightColumn_ = nullptr;
    win::Box* actionRow_ = nullptr;
    win::ComboBox* actionCombo_ = nullptr;
    IComponent* content_ = nullptr;
    win::Box* buttonRow_ = nullptr;
    win::Button* trayButton_ = nullptr;
    win::Button* viewButton_ = nullptr;
    win::StatusBar* statusBar_ = nullptr;
    win::Box* statusArea_ = nullptr;
    win::Label* statusLabel_ = nullptr;
    win::Label* statusDetail_ = nullptr;
    win::Box* linkBox_ = nullptr;
    win::LinkLabel* linkLabel_ = nullptr;
    win::Box* progressBox_ = nullptr;
    win::ProgressBar* progressBar_ = nullptr;
    win::Spacer* progressGap_ = nullptr;
    win::Button* cancelButton_ = nullptr;

    std::atomic<int32_t> dropsSeen_{0};
    std::atomic<int32_t> runsEnded_{0};
    // Shared with the running task, which reads it without a copy (a drop may hold 100,000
    // long names); replaced, never changed, while a run has it.
    std::shared_ptr<const std::vector<std::u16string>> pendingFiles_;
    // The files a later start handed over last, until a run takes them.
    std::shared_ptr<const std::vector<std::u16string>> handedOver_;
    // The desktop's file chooser of Open Files and Open Folder (one open at a time), and what
    // it answered, waiting for the window's thread (guarded by pendingLock_).
    std::unique_ptr<plat::chooser::Chooser> chooser_;
    std::shared_ptr<const plat::chooser::Result> chosen_;
    // The run's drop held more files than a drop takes; said in the status bar until the next.
    bool dropCut_ = false;
    bool busy_ = false;
    bool minimized_ = false;
    bool compact_ = false;
    bool rightClickTransform_ = true;
    uint64_t startTime_ = 0;
    int64_t progressTotal_ = 0;
    int64_t progressCurrent_ = 0;
    // The last size of the window while neither minimised nor maximised.
    int32_t restoredWidth_ = 0;
    int32_t restoredHeight_ = 0;
    // The entry names of status updates and the calls of callOnWindowThread() while they are
    // sent to the window's thread.
    SentValues sent_;
    thread::win::Thread* worker_ = nullptr;
    PageOpener opener_;
};

} // namespace s::gui::dialogs::dragndrop
