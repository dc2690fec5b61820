/*
 * Runs a file-drop window that the user fills with dropped, chosen or handed-over files, and that
 * reports a worker thread's progress over them. init stores the settings, language pack, store and
 * skinner; build makes the menus, the two-column layout and the status bar, then restores the
 * stored action and view; show and waitUntilClosed follow, and buildAndRun does all three. A drop,
 * a chooser answer or a hand-over becomes a startRun, which queues the paths and starts the
 * worker's run(). run() sends status requests that onStatus handles on the window's thread.
 * pendingLock_ guards the path lists, the chooser's result and the busy and cut flags.
 */
#include "gui/dialogs/dragndrop/Dialog.h"

#include <algorithm>
#include <mutex>

#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/win/Thread.h"
#include "gui/IFontSetting.h"
#include "gui/IWindow.h"
#include "gui/IWindowSettings.h"
#include "gui/combobox/ComboBoxItem.h"
#include "gui/dialogs/About3.h"
#include "gui/dialogs/Blocks.h"
#include "gui/drawer/border/win/UnderWindowMenu.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ComboBox.h"
#include "gui/win/GroupBox.h"
#include "gui/win/Label.h"
#include "gui/win/LinkLabel.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/ProgressBar.h"
#include "gui/win/Spacer.h"
#include "gui/win/StatusBar.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/chooser/Chooser.h"
#include "platform/controls/MessageBox.h"
#include "platform/fs/Fs.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/Drop.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "settings/map/IMappedData.h"

namespace s::gui::dialogs::dragndrop {

namespace {

// Keys under the settings' "View" section. Each view keeps its own width and height, so switching
// views restores the size that view last had.
constexpr const char16_t* kLargeWidth = u"LargeWidth";
constexpr const char16_t* kLargeHeight = u"LargeHeight";
constexpr const char16_t* kSmallWidth = u"SmallWidth";
constexpr const char16_t* kSmallHeight = u"SmallHeight";
// ConvertTo holds the text of the chosen action, matched case-insensitively against the combo's
// items on build; RightClickTransform says whether a right click switches views.
constexpr const char16_t* kCompactView = u"CompactView";
constexpr const char16_t* kConvertTo = u"ConvertTo";
constexpr const char16_t* kRightClickTransform = u"RightClickTransform";

// Texts of the frame that the language pack does not carry.
constexpr const char16_t* kCanceling = u"Canceling..";
// The text of the status bar's link; a click opens the address the language pack gives for
// kMakerPageUrl.
constexpr const char16_t* kMakerName = u"quilvane";
// The folder message for a language pack without one of its own.
constexpr const char16_t* kFolderUnreadable = u"The output folder cannot be read.";

// The drop area's grey and the frame colour of the drop box and the content.
constexpr uint8_t kGrey = 119;
// Passed to setFrameColor as red, green and blue, in that order.
constexpr uint8_t kFrame[3] = {145, 155, 156};

// Compares addresses only; a null component never matches, so an event cannot be routed to a part
// that was not built or has been released.
bool sameObject(base::IObject* source, const void* component) {
    return component && static_cast<const void*>(source) == component;
}

// The pointer is converted to its IObject base first, so the address compared with an event's
// source is that of the same base; null stays null.
template <class T> base::IObject* asObject(T* component) {
    return component ? static_cast<base::IObject*>(component) : nullptr;
}

// A negative text id leaves the label without one, for labels whose text is set directly or that
// only take up a line of space.
win::Label* newLabel(int32_t textId, lang::Localizer* localizer) {
    win::Label* label = thread::take<win::Label>();
    label->setLocalizer(localizer);
    if (textId >= 0) label->setTextId(textId);
    return label;
}

// An empty address opens nothing.
void openWithDesktop(const std::u16string& address) {
    if (!address.empty()) win::Toolkit::openAddress(address);
}

// The folder part of a path: everything before its last '/', "/" for a top-level entry,
// empty for a bare name.
std::u16string parentOf(const std::u16string& path) {
    // Only '/' separates: "/a/b/c.png" gives "/a/b", "/c.png" gives "/", and "c.png" gives an
    // empty string.
    size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos) return {};
    if (slash == 0) return u"/";
    return path.substr(0, slash);
}

} // namespace

// The worker is taken once per Dialog and kept through reset; only the destructor hands it back.
Dialog::Dialog() : opener_(&openWithDesktop) {
    worker_ = thread::take<thread::win::Thread>();
    if (worker_) worker_->setPriority(-1);
}

// releaseAll waits for a busy worker before anything goes, so the worker is idle when it goes back
// to its pool.
Dialog::~Dialog() {
    releaseAll();
    if (worker_) worker_->release();
}

// Puts the object back into its first state for its next use from the pool; the worker stays, with
// its priority set back to the constructor's value.
void Dialog::reset() {
    releaseAll();
    windowSettings_ = nullptr;
    langPack_ = nullptr;
    store_ = nullptr;
    skinner_ = nullptr;
    // releaseAll may have set both flags to stop the worker; they are cleared only after it has
    // finished.
    cancelRequested_ = false;
    closing_ = false;
    {
        // The lists are cleared under the same lock the drop, hand-over and chooser paths take.
        thread::ObjLocker::Scope lock(pendingLock_);
        pendingFiles_.reset();
        handedOver_.reset();
        busy_ = false;
    }
    minimized_ = false;
    compact_ = false;
    rightClickTransform_ = true;
    startTime_ = 0;
    progressTotal_ = progressCurrent_ = 0;
    restoredWidth_ = restoredHeight_ = 0;
    dropsSeen_ = 0;
    runsEnded_ = 0;
    opener_ = &openWithDesktop;
    if (worker_) worker_->setPriority(-1);
}

// Stops and gives back everything the window holds, in an order where nothing is released while
// something else may still use it, then forgets every component pointer.
void Dialog::releaseAll() {
    // The worker first: nothing it may still touch goes before it has stopped.
    if (worker_ && !worker_->isIdle()) {
        // cancelRequested_ ends run()'s loop before its next path, and closing_ makes sendStatus
        // return at once, so the worker does not wait on a window that is being released.
        cancelRequested_ = true;
        closing_ = true;
        worker_->waitIdle();
    }
    // An open chooser goes with the window it belongs to; its answer is dropped.
    if (chooser_) {
        // Closed before the window is released, so no answer arrives for a window that is gone.
        chooser_->close();
        chooser_.reset();
    }
    {
        thread::ObjLocker::Scope lock(pendingLock_);
        // A result the chooser stored before it was closed is dropped under the lock its callback
        // uses.
        chosen_.reset();
    }
    // The version window before its owner: closing it gives the owner its input back.
    if (about_) {
        about_->release();
        about_ = nullptr;
    }
    if (window_) {
        window_->release(); // its components, menus and status bar go with it
        window_ = nullptr;
    }
    // Every part was a child of the window and went with it; nulling the pointers makes sameObject
    // and the null checks treat them as absent.
    menuBar_ = nullptr;
    fileMenu_ = viewMenu_ = languageMenu_ = aboutMenu_ = nullptr;
    menuStrip_ = mainBox_ = leftColumn_ = keepOnTopRow_ = nullptr;
    keepOnTopAbove_ = keepOnTopBelow_ = nullptr;
    keepOnTopCheck_ = nullptr;
    dropBox_ = nullptr;
    dropHere_ = dropExtensions_ = nullptr;
    dropContent_ = dropBoxTop_ = nullptr;
    optionsPanel_ = nullptr;
    rightColumn_ = actionRow_ = nullptr;
    actionCombo_ = nullptr;
    content_ = nullptr;
    buttonRow_ = nullptr;
    trayButton_ = viewButton_ = nullptr;
    statusBar_ = nullptr;
    statusArea_ = linkBox_ = progressBox_ = nullptr;
    statusLabel_ = statusDetail_ = linkLabel_ = nullptr;
    progressBar_ = nullptr;
    progressGap_ = nullptr;
    cancelButton_ = nullptr;
}

// Only stores the pointers; none of them is owned here, and reset merely forgets them. Any may be
// null: without settings or store, nothing is read or remembered.
void Dialog::init(IWindowSettings* windowSettings, lang::Localizer* langPack, map::IMappedData* store,
                  drawer::Skinner* skinner) {
    windowSettings_ = windowSettings;
    langPack_ = langPack;
    store_ = store;
    skinner_ = skinner;
}

// ---- Building -------------------------------------------------------------------------

bool Dialog::build() {
    // While a window exists a second call changes nothing and reports success.
    if (window_) return true;
    window_ = thread::take<win::Window>();
    // A window without a native handle counts as failure and goes straight back to its pool.
    if (!window_ || !window_->handle()) {
        if (window_) window_->release();
        window_ = nullptr;
        return false;
    }
    window_->setMaximizeBox(maximizable());
    window_->setResizable(true);
    // With settings, the window takes its texts and stored state from them; without, it only gets
    // the language pack for its texts.
    if (windowSettings_)
        window_->attachSettings(windowSettings_, true);
    else
        window_->setLocalizer(langPack_);
    window_->setBackgroundDefault(false);

    // The order matters: buildComponents adds the menu bar built here to the window, and the
    // listeners below dereference every part, so all of them must exist first.
    buildMenus();
    if (supportsCompactView() && store_ && windowSettings_)
        rightClickTransform_ =
            store_->getBool(windowSettings_->sectionPath(u"View").c_str(), kRightClickTransform, true);
    buildComponents();
    afterBuild();

    // Listeners: the window's own events, the menu bar, the buttons and the drop box.
    window_->addListener(IWindow::kClosing, this);
    window_->addListener(IWindow::kRequest, this);
    window_->addListener(IWindow::kSized, this);
    window_->addListener(IWindow::kRestoredSize, this);
    window_->addListener(IWindow::kLanguageChanged, this);
    window_->addListener(IWindow::kRightDown, this);
    window_->addListener(IWindow::kShortcut, this);
    menuBar_->addListener(this);
    trayButton_->addClickListener(this);
    viewButton_->addClickListener(this);
    actionCombo_->addSelectionListener(this);
    cancelButton_->addClickListener(this);
    keepOnTopCheck_->addCheckListener(this);
    keepOnTopCheck_->addUncheckListener(this);
    linkLabel_->addClickListener(this);
    dropContent_->addFileDropListener(this);
    mainBox_->addFileDropListener(this);

    // The action stored last, else the default one.
    int32_t action = defaultActionIndex();
    // The first item whose text matches the stored one case-insensitively wins: with stored "png"
    // and items "JPG", "PNG", index 1 is chosen. An empty or unmatched value keeps the default
    // index.
    if (store_ && windowSettings_) {
        std::u16string stored =
            store_->getString(windowSettings_->sectionPath(u"View").c_str(), kConvertTo, u"");
        for (int32_t i = 0; i < actionCombo_->getItemCount(); ++i) {
            const char16_t* text = actionCombo_->getItem(i)->getText();
            if (!stored.empty() && plat::text::compareNoCase(text, stored.c_str()) == 0) {
                action = i;
                break;
            }
        }
    }
    // A default index of -1 or an empty combo leaves no item selected.
    if (action >= 0 && action < actionCombo_->getItemCount()) actionCombo_->setSelectedIndex(action);

    // The compact view is used only where the hooks allow it and a store and settings exist;
    // otherwise the large view is always used.
    bool compact =
        supportsCompactView() && store_ && windowSettings_
            ? store_->getBool(windowSettings_->sectionPath(u"View").c_str(), kCompactView, compactByDefault())
            : false;
    // false: nothing has been shown yet, so no size is written for the view being left.
    applyView(false, compact);
    window_->doLayout();
    return true;
}

// Each item carries a command id, and the same ids are registered as Ctrl+O and Ctrl+Q shortcuts,
// so the menu and the keys reach the same onCommand branch; setShortcutText only labels the item.
void Dialog::buildFileMenu() {
    using menuitem::MenuItem;
    namespace ids = lang::ids;
    fileMenu_ = thread::take<win::PopupMenu>();
    fileMenu_->setLocalizer(langPack_);
    fileMenu_->setTitleId(ids::kFileMenu);
    MenuItem* openFiles = MenuItem::newMenuItem(ids::kOpenFiles, langPack_, kCommandOpenFiles, false);
    openFiles->setShortcutText(u"Ctrl+O");
    fileMenu_->addItem(openFiles);
    fileMenu_->addItem(MenuItem::newMenuItem(ids::kOpenFolder, langPack_, kCommandOpenFolder, false));
    fileMenu_->addItem(MenuItem::newSeparator());
    MenuItem* quit = MenuItem::newMenuItem(ids::kQuit, langPack_, kCommandQuit, false);
    quit->setShortcutText(u"Ctrl+Q");
    fileMenu_->addItem(quit);
    menuBar_->addPopup(fileMenu_);
    window_->addShortcut(plat::MOD_CONTROL, 'O', kCommandOpenFiles);
    window_->addShortcut(plat::MOD_CONTROL, 'Q', kCommandQuit);
}

void Dialog::buildMenus() {
    using menuitem::MenuItem;
    namespace ids = lang::ids;
    // The View items start checked as the settings say; without settings all three start
    // unchecked.
    bool keepOnTop = windowSettings_ ? windowSettings_->getKeepOnTop() : false;
    bool easyDrag = windowSettings_ ? windowSettings_->getEasyDrag() : false;
    bool middleClose = windowSettings_ ? windowSettings_->isMiddleClickClose() : false;

    viewMenu_ = thread::take<win::PopupMenu>();
    viewMenu_->setLocalizer(langPack_);
    viewMenu_->setTitleId(ids::kViewMenu);
    viewMenu_->addItem(MenuItem::newMenuItem(ids::kKeepOnTop, langPack_, kCommandKeepOnTop, keepOnTop));
    viewMenu_->addItem(MenuItem::newMenuItem(ids::kEasyDrag, langPack_, kCommandEasyDrag, easyDrag));
    viewMenu_->addItem(
        MenuItem::newMenuItem(ids::kCloseByMiddleClick, langPack_, kCommandMiddleClickClose, middleClose));

    // Languages by their own names, which no change of language relabels.
    languageMenu_ = thread::take<win::PopupMenu>();
    languageMenu_->setLocalizer(langPack_);
    languageMenu_->setTitleId(ids::kLanguageMenu);
    languageMenu_->addItem(
        MenuItem::newMenuItem(ids::kTranslateCaption, langPack_, kCommandTranslate, false));
    languageMenu_->addItem(MenuItem::newSeparator());
    int32_t current = -1;
    if (langPack_) {
        lang::LangPack* now = langPack_->currentLanguage();
        // Only as many languages as the command id range holds are listed: with ids 200 to 209 at
        // most 10 packs appear, and later packs are left out.
        int32_t count = std::min(langPack_->packCount(), kCommandLastLanguage - kCommandFirstLanguage + 1);
        for (int32_t i = 0; i < count; ++i) {
            lang::LangPack* pack = langPack_->packAt(i);
            // A null pack is skipped but still uses its index, so a command id is always
            // kCommandFirstLanguage plus the pack's index, which chooseLanguage turns back into
            // the index.
            if (!pack) continue;
            if (pack == now) current = i;
            languageMenu_->addItem(MenuItem::newTextItem(pack->trueName.cStr(), kCommandFirstLanguage + i));
        }
    }
    // The radio check is placed by command id, and only when the current pack was among those
    // listed.
    if (current >= 0) languageMenu_->checkRadioAt(kCommandFirstLanguage + current);

    aboutMenu_ = thread::take<win::PopupMenu>();
    aboutMenu_->setLocalizer(langPack_);
    aboutMenu_->setTitleId(ids::kAboutMenu);
    aboutMenu_->addItem(
        MenuItem::newMenuItem(ids::kVersionInformationItem, langPack_, kCommandVersion, false));
    aboutMenu_->addItem(MenuItem::newSeparator());
    aboutMenu_->addItem(MenuItem::newMenuItem(ids::kSoftwarePage, langPack_, kCommandSoftwarePage, false));
    aboutMenu_->addItem(
        MenuItem::newMenuItem(ids::kTellDevelopers, langPack_, kCommandTellDevelopers, false));
    aboutMenu_->addItem(MenuItem::newSeparator());
    aboutMenu_->addItem(
        MenuItem::newMenuItem(ids::kMoreSoftwareCaption, langPack_, kCommandMoreSoftware, false));
    aboutMenu_->addItem(MenuItem::newSeparator());
    aboutMenu_->addItem(MenuItem::newMenuItem(ids::kWorkplaceCaption, langPack_, kCommandWorkplace, false));

    menuBar_ = win::MenuEx::newMenuBar(100);
    menuBar_->setLocalizer(langPack_);
    // Popups appear in the order added: File (only where the hook asks for it), View, Language,
    // About.
    if (hasFileMenu()) buildFileMenu();
    menuBar_->addPopup(viewMenu_);
    menuBar_->addPopup(languageMenu_);
    menuBar_->addPopup(aboutMenu_);
}

void Dialog::buildComponents() {
    namespace ids = lang::ids;

    // The line under the menu bar.
    menuStrip_ = newBox(false);
    // Seven pixels high and full width; paintMenuStrip draws it through the paint listener.
    menuStrip_->setPercentWidth(100, false);
    menuStrip_->setFixedHeight(7, false);
    menuStrip_->addPaintListener(this);

    // A row of the left and right columns in the large view; applyView turns it into a column for
    // the compact view.
    mainBox_ = newBox(true);
    mainBox_->setFullSize();
    mainBox_->setHorizontalGap(10);
    mainBox_->setVerticalGap(7);
    mainBox_->setMarginsHorizontal(8);
    // Files handed to the window as a whole (a later start, the command line) reach the
    // first box that takes files: this one.
    mainBox_->setAcceptFiles(true);

    // Left: keep on top, the drop box, the options.
    leftColumn_ = newBox(false);
    leftColumn_->alignRight();
    leftColumn_->alignTop();
    keepOnTopRow_ = newBox(false);
    keepOnTopRow_->alignLeft();
    keepOnTopRow_->alignTop();
    // Five pixels above and nine below the check box in the large view; applyView sets both to
    // zero in the compact view and back again.
    keepOnTopAbove_ = newSpacer(1, 5);
    keepOnTopAbove_->setVertical();
    keepOnTopBelow_ = newSpacer(1, 9);
    keepOnTopBelow_->setVertical();
    keepOnTopCheck_ = thread::take<win::CheckBox>();
    keepOnTopCheck_->setLocalizer(langPack_);
    keepOnTopCheck_->setTextId(ids::kKeepOnTopCheck);
    // The check box and the View menu's Keep on Top item are kept in step by handleEvent and
    // setKeepOnTop.
    keepOnTopCheck_->setChecked(windowSettings_ ? windowSettings_->getKeepOnTop() : false);
    keepOnTopRow_->add(keepOnTopAbove_);
    keepOnTopRow_->add(keepOnTopCheck_);
    keepOnTopRow_->add(keepOnTopBelow_);

    dropBox_ = thread::take<win::GroupBox>();
    dropBox_->setLocalizer(langPack_);
    dropBox_->setTitleId(ids::kDropBox);
    dropBox_->setPercentWidth(100);
    dropBox_->setPercentHeight(100);
    dropBox_->setFrameColor(kFrame[0], kFrame[1], kFrame[2]);
    // One of the two drop targets, with mainBox_; handleEvent passes whichever sent the drop to
    // onFilesDropped.
    dropContent_ = newBox(false);
    dropContent_->setFullSize();
    dropContent_->alignCenter();
    dropContent_->alignMiddle();
    dropContent_->setMarginsHorizontal(10);
    dropContent_->setAcceptFiles(true);
    // Holds one empty label; applyView makes it 0 by 0 in the large view and full width in the
    // compact one.
    dropBoxTop_ = newBox(false);
    dropBoxTop_->setPercentWidth(100, false);
    dropBoxTop_->add(newLabel(-1, nullptr));
    dropContent_->add(dropBoxTop_);
    // Four lines: the drop text, a blank, the extensions text, a blank. Only the two with text are
    // turned grey and kept, for fitLeftColumn to wrap them.
    for (int32_t id : {int32_t(ids::kDropHere), -1, int32_t(ids::kDropExtensions), -1}) {
        win::Label* label = newLabel(id, langPack_);
        if (id >= 0) {
            label->getFontSetting()->setTextColor(kGrey, kGrey, kGrey);
            label->fontChanged();
            (id == ids::kDropHere ? dropHere_ : dropExtensions_) = label;
        }
        dropContent_->add(label);
    }
    dropBox_->setContent(dropContent_);
    // A hook; the default gives an empty box of no size, and a null result is simply not added.
    optionsPanel_ = createOptionsPanel();

    leftColumn_->add(keepOnTopRow_);
    leftColumn_->add(dropBox_);
    if (optionsPanel_) leftColumn_->add(optionsPanel_);

    // Right: the action row, the content, the button row.
    rightColumn_ = newBox(false);
    rightColumn_->setPercentWidth(100, false);
    rightColumn_->alignLeft();
    rightColumn_->alignMiddle();
    rightColumn_->setVerticalGap(4);
    // Built even where the hook hides it with zero height, because build reads and listens to
    // actionCombo_.
    actionRow_ = newBox(true);
    actionRow_->setPercentWidth(100, false);
    actionRow_->alignLeft();
    actionRow_->alignMiddle();
    actionRow_->add(newLabel(ids::kAction, langPack_));
    actionCombo_ = createActionCombo();
    actionRow_->add(actionCombo_);
    if (!showActionRow()) actionRow_->setFixedHeight(0, false);
    // May be null, in which case the right column holds only the action and button rows.
    content_ = createContent();
    buttonRow_ = newBox(true);
    buttonRow_->setPercentWidth(100, false);
    buttonRow_->alignLeft();
    buttonRow_->alignTop();
    // Zero by zero, so it takes no room in the layout, yet its click listener is still registered
    // by build.
    trayButton_ = thread::take<win::Button>();
    trayButton_->setLocalizer(langPack_);
    trayButton_->setTextId(ids::kTray);
    trayButton_->setFixedWidth(0);
    trayButton_->setFixedHeight(0);
    // Full width; applyView switches its text between Minimize and Advanced Options by the view it
    // sets.
    viewButton_ = thread::take<win::Button>();
    viewButton_->setLocalizer(langPack_);
    viewButton_->setTextId(ids::kMinimize);
    viewButton_->setPercentWidth(100);
    buttonRow_->add(trayButton_);
    buttonRow_->add(viewButton_);
    rightColumn_->add(actionRow_);
    if (content_) rightColumn_->add(content_);
    rightColumn_->add(buttonRow_);

    // Hidden by size only: the column and its parts are still built, since build and applyView
    // dereference them.
    if (!showLeftColumn()) {
        leftColumn_->setFixedWidth(0, false);
        leftColumn_->setFixedHeight(0, false);
    }
    mainBox_->add(leftColumn_);
    mainBox_->add(rightColumn_);

    // The status bar: status texts, the maker's link, progress and Cancel.
    statusBar_ = win::StatusBar::newStatusBar();
    statusArea_ = newBox(true);
    statusArea_->setFullSize();
    statusArea_->alignLeft();
    statusArea_->alignMiddle();
    statusArea_->setMarginsHorizontal(2);
    statusLabel_ = newLabel(ids::kStatusReady, langPack_);
    statusDetail_ = newLabel(-1, nullptr);
    statusArea_->add(statusLabel_);
    statusArea_->add(statusDetail_);
    linkBox_ = newBox(true);
    linkBox_->setPercentHeight(100, false);
    linkBox_->alignLeft();
    linkBox_->alignMiddle();
    linkBox_->setMargins(3);
    linkLabel_ = thread::take<win::LinkLabel>();
    linkLabel_->setText(kMakerName);
    // Link blue; dark grey under the pointer, blue again while pressed.
    linkLabel_->setStateColours({0, 0, 238}, {51, 51, 51}, {0, 0, 238});
    linkBox_->add(linkLabel_);
    progressBox_ = newBox(true);
    progressBox_->setFixedWidth(0, false);
    progressBox_->setPercentHeight(100, false);
    progressBox_->alignLeft();
    progressBox_->alignMiddle();
    progressBox_->setMargins(2);
    progressBar_ = thread::take<win::ProgressBar>();
    progressBar_->setFixedWidth(120);
    // Negative hook values are clamped to zero width.
    progressGap_ = newSpacer(std::max(progressSpacer(), 0), 1);
    cancelButton_ = thread::take<win::Button>();
    cancelButton_->setLocalizer(langPack_);
    cancelButton_->setTextId(ids::kCancel);
    cancelButton_->setFixedWidth(std::max(cancelButtonWidth(), 0));
    cancelButton_->setFixedHeight(18);
    progressBox_->add(progressBar_);
    progressBox_->add(progressGap_);
    progressBox_->add(cancelButton_);
    statusBar_->add(statusArea_);
    statusBar_->add(linkBox_);
    statusBar_->add(progressBox_);

    // Top to bottom: menu bar, the strip, the main box and a three-pixel spacer; the status bar is
    // attached on its own.
    window_->add(menuBar_);
    window_->add(menuStrip_);
    window_->add(mainBox_);
    window_->add(newSpacer(1, 3));
    window_->setStatusBar(statusBar_);
}

win::ComboBox* Dialog::createActionCombo() {
    // The default combo has no items, so build selects nothing and no action is stored.
    win::ComboBox* combo = thread::take<win::ComboBox>();
    combo->setFixedWidth(100);
    return combo;
}

IComponent* Dialog::createContent() {
    // The frame's own content: an empty white area the progress reports would go to.
    win::Box* box = newBox(false);
    // A Box, so applyView resizes it and a selection in the combo shows only the matching child.
    box->setFullSize();
    box->setBackgroundWhite(false);
    return box;
}

IComponent* Dialog::createOptionsPanel() {
    // Zero by zero: the default adds no visible options.
    win::Box* box = newBox(false);
    box->setFixedWidth(0, false);
    box->setFixedHeight(0, false);
    return box;
}

// A hook; returning true claims an event before handleEvent looks at it. The default claims none.
bool Dialog::preHandleEvent(base::IObject*, int32_t) {
    return false;
}

// ---- Views and sizes ------------------------------------------------------------------

bool Dialog::storedViewSize(bool compact, int32_t* width, int32_t* height) {
    // Starts from the view's default size; the result is true only when a usable width came from
    // the store, and the height alone never makes it so.
    bool stored = false;
    int32_t w = compact ? smallDefaultWidth() : largeDefaultWidth();
    int32_t h = compact ? smallDefaultHeight() : largeDefaultHeight();
    if (store_ && windowSettings_) {
        std::u16string section = windowSettings_->sectionPath(u"View");
        // An absent key returns the default passed in, which is why the second read below is
        // needed to tell a stored value from the default.
        int32_t sw = store_->getInt32(section.c_str(), compact ? kSmallWidth : kLargeWidth, w);
        int32_t sh = store_->getInt32(section.c_str(), compact ? kSmallHeight : kLargeHeight, h);
        // A size no screen can show (an edited or stale value) gives the default.
        int32_t vw = plat::window::getSystemMetrics(plat::SM_CXVIRTUALSCREEN);
        int32_t vh = plat::window::getSystemMetrics(plat::SM_CYVIRTUALSCREEN);
        // What is stored is in the screen's pixels; a default is the window's own.
        bool widthStored = store_->getInt32(section.c_str(), compact ? kSmallWidth : kLargeWidth, -1) == sw;
        if (widthStored) sw = IWindowSettings::fromStoredPixels(sw);
        if (store_->getInt32(section.c_str(), compact ? kSmallHeight : kLargeHeight, -1) == sh)
            sh = IWindowSettings::fromStoredPixels(sh);
        // Each extent is checked against the virtual screen's size in its own direction; one that
        // fails leaves the default.
        if (IWindowSettings::isUsableExtent(sw, vw) && widthStored) {
            w = sw;
            stored = true;
        }
        if (IWindowSettings::isUsableExtent(sh, vh)) h = sh;
    }
    *width = w;
    *height = h;
    return stored;
}

// Writes under the keys of compact_, the view in use now, in stored pixels. When minimised,
// maximised or in the tray the last normal size is used, and a size of zero is not written.
void Dialog::storeViewSize() {
    if (!store_ || !windowSettings_ || !window_) return;
    // The size the window has when it is neither minimised nor maximised.
    int32_t w = restoredWidth_, h = restoredHeight_;
    if (!window_->isMinimized() && !window_->isMaximized() && !window_->isInTray()) {
        w = window_->getWidth();
        h = window_->getHeight();
    }
    if (w <= 0 || h <= 0) return;
    std::u16string section = windowSettings_->sectionPath(u"View");
    store_->setInt32(section.c_str(), compact_ ? kSmallWidth : kLargeWidth, IWindowSettings::toStoredPixels(w));
    store_->setInt32(section.c_str(), compact_ ? kSmallHeight : kLargeHeight, IWindowSettings::toStoredPixels(h));
}

// Records the size only in the normal state, so storeViewSize still has one when the window closes
// minimised, maximised or in the tray.
void Dialog::rememberRestoredSize() {
    if (!window_ || window_->isMinimized() || window_->isMaximized() || window_->isInTray()) return;
    if (window_->getWidth() > 0 && window_->getHeight() > 0) {
        restoredWidth_ = window_->getWidth();
        restoredHeight_ = window_->getHeight();
    }
}

// Only in the large view with the left column shown; the compact view sizes the column by percent
// instead.
void Dialog::fitLeftColumn() {
    if (!leftColumn_ || !showLeftColumn() || compact_) return;
    // The column is as narrow as its hook asks, unless "Keep on Top" needs more; the drop
    // box's texts wrap inside it.
    int32_t width = std::max(largeLeftColumnWidth(), keepOnTopCheck_->getPreferredWidth() + 4);
    leftColumn_->setFixedWidth(width, false);
    // The text width inside the group box's insets, less 20, and never below 20: with a width of
    // 174 and an inset of 6 that is 174 - 12 - 20 = 142.
    int32_t room = std::max(width - 2 * win::GroupBox::kInset - 20, 20);
    // Each text as high as it wraps in that width.
    for (win::Label* label : {dropHere_, dropExtensions_}) {
        label->setFixedWidth(room);
        // At least one pixel high, even where a text wraps to nothing.
        label->setFixedHeight(std::max(label->wrappedHeight(room), 1));
    }
}

// With saveOldSize the current size is stored before compact_ changes, so it lands under the keys
// of the view being left; the new view's size is then read under the keys of `compact`.
void Dialog::applyView(bool saveOldSize, bool compact) {
    if (saveOldSize) storeViewSize();
    if (!compact) {
        if (leftColumn_ && showLeftColumn()) {
            leftColumn_->setExplicitMinWidth(largeLeftColumnWidth());
            leftColumn_->setPercentHeight(100, false);
            leftColumn_->alignCenter();
            fitLeftColumn();
        }
        keepOnTopAbove_->setFixedHeight(5);
        keepOnTopBelow_->setFixedHeight(9);
        mainBox_->setLayoutRow();
        rightColumn_->setPercentHeight(100, false);
        if (auto* box = dynamic_cast<win::Box*>(content_)) box->setFullSize();
        dropBoxTop_->setFixedWidth(0, false);
        dropBoxTop_->setFixedHeight(0, false);
    } else {
        keepOnTopAbove_->setFixedHeight(0);
        keepOnTopBelow_->setFixedHeight(0);
        if (leftColumn_ && showLeftColumn()) {
            leftColumn_->setPercentWidth(100, false);
            leftColumn_->setPercentHeight(100, false);
            leftColumn_->alignRight();
        }
        mainBox_->setLayoutColumn();
        // -1 is the value that elsewhere in this file takes back a fixed zero, as showProgress
        // does for its boxes.
        rightColumn_->setFixedHeight(-1, false);
        if (auto* box = dynamic_cast<win::Box*>(content_)) {
            box->setFixedWidth(0, false);
            box->setFixedHeight(0, false);
        }
        dropBoxTop_->setFixedHeight(-1, false);
        dropBoxTop_->setPercentWidth(100, false);
    }
    if (supportsCompactView()) {
        viewButton_->setTextId(compact ? lang::ids::kAdvancedOptions : lang::ids::kMinimize);
    } else {
        // Without a compact view the view button has nothing to do, so its row takes no room.
        buttonRow_->setFixedWidth(0, false);
        buttonRow_->setFixedHeight(0, false);
    }
    int32_t width = 0, height = 0;
    // Read before compact_ is set: storedViewSize takes the view from its argument, while
    // storeViewSize uses compact_.
    bool stored = storedViewSize(compact, &width, &height);
    compact_ = compact;
    window_->setSize(width, height);
    window_->doLayout();
    // A width the user left is kept; the default one widens where the content needs it.
    if (!stored) growToMinimumSize();
    // The laid-out size becomes the restored size that storeViewSize falls back on.
    restoredWidth_ = window_->getWidth();
    restoredHeight_ = window_->getHeight();
    if (store_ && windowSettings_) {
        // Each write is a transaction made durable on disk: a view that is stored already is
        // not written again on every start.
        const std::u16string section = windowSettings_->sectionPath(u"View");
        // The read defaults to the opposite value, so a missing key always differs and is written:
        // absent with compact false reads true, and false is stored.
        if (store_->getBool(section.c_str(), kCompactView, !compact) != compact)
            store_->setBool(section.c_str(), kCompactView, compact);
    }
}

// ---- Running --------------------------------------------------------------------------

void Dialog::show() {
    // Shown first and then maximised where the settings remember a maximised window;
    // rememberRestoredSize then records a size only if the window is not maximised.
    if (!window_) return;
    window_->show(true, true);
    if (windowSettings_ && windowSettings_->isMaximized() && maximizable()) window_->maximize();
    rememberRestoredSize();
}

// Blocks until the window closes, then sets closing_ and cancelRequested_ so run() stops and sends
// nothing more. It polls every 2 ms and returns false if the worker is still busy after
// workerStopMs; with 500 it gives up half a second after the close.
bool Dialog::waitUntilClosed(uint32_t workerStopMs) {
    if (!window_) return true;
    (void)window_->waitUntilClosed(0); // without a limit it answers once closed
    closing_ = true;
    cancelRequested_ = true;
    if (!worker_) return true;
    // The window's thread still serves the worker's last sends while it ends.
    uint64_t until = plat::thread::tickMs64() + workerStopMs;
    while (!worker_->isIdle()) {
        if (plat::thread::tickMs64() >= until) return false;
        plat::thread::sleepMs(2);
    }
    return true;
}

// False when build fails or when the worker does not stop within kWorkerStopMs.
bool Dialog::buildAndRun() {
    if (!build()) return false;
    show();
    return waitUntilClosed(kWorkerStopMs);
}

// Posts the paths as a shell drop at point 0,0 to the native window, so they come back as a drop
// event on the window's thread. Refused without a window, a handle or paths.
bool Dialog::postDrop(const std::vector<std::u16string>& paths) {
    if (!window_ || !window_->handle() || paths.empty()) return false;
    return plat::shell::postDroppedFiles(window_->handle(), paths, plat::Point{0, 0});
}

bool Dialog::isBusy() {
    thread::ObjLocker::Scope lock(pendingLock_);
    return busy_;
}

std::vector<std::u16string> Dialog::pendingPaths() {
    // A copy, empty when nothing is queued.
    std::shared_ptr<const std::vector<std::u16string>> list = pendingList();
    return list ? *list : std::vector<std::u16string>{};
}

std::shared_ptr<const std::vector<std::u16string>> Dialog::pendingList() {
    thread::ObjLocker::Scope lock(pendingLock_);
    // The list is never changed once stored, so a holder may read it outside the lock, even after
    // reset or a run's end drops the member.
    return pendingFiles_;
}

bool Dialog::firstPendingPath(std::u16string* path) {
    thread::ObjLocker::Scope lock(pendingLock_);
    if (!pendingFiles_ || pendingFiles_->empty()) return false;
    *path = pendingFiles_->front();
    return true;
}

bool Dialog::isProgressShown() const {
    // Judged by the width showProgress gives the progress box.
    return progressBox_ && progressBox_->getWidth() > 0;
}

void Dialog::setWorkerPriority(int32_t priority) {
    if (worker_) worker_->setPriority(priority);
}

void Dialog::setProgress(int64_t current, int64_t total) {
    // A total of zero or less is ignored, and current is capped at total.
    if (!progressBar_ || total <= 0) return;
    progressTotal_ = total;
    progressCurrent_ = std::min(current, total);
    // The bar's range is a 32-bit one: a longer count is shown in proportion.
    int32_t range = int32_t(std::min<int64_t>(total, 0xFFFFFF));
    progressBar_->setRange(0, range);
    progressBar_->setPosition(int32_t(progressCurrent_ * range / total));
}

bool Dialog::checkOutputFolder(const std::u16string& path, std::u16string* folder) {
    // A bare name is judged by the current folder.
    std::u16string dir = parentOf(path);
    if (dir.empty()) dir = u".";
    // A folder that does not exist is judged by the nearest one above it that does.
    for (int32_t depth = 0; depth < 4096; ++depth) {
        *folder = dir;
        std::string bytes = plat::text::fileNameToUtf8(dir.data(), dir.size());
        plat::fs::Status status;
        if (plat::fs::stat(bytes, &status) && status.kind != plat::fs::Kind::None) {
            return status.kind == plat::fs::Kind::Directory && plat::fs::access(bytes, plat::fs::kAccessRead);
        }
        std::u16string up = parentOf(dir);
        // Stops at the top: "/" is its own parent, and a relative path runs out to an empty
        // string. Either way the answer is false.
        if (up.empty() || up == dir) return false;
        dir = up;
    }
    return false;
}

void Dialog::onFilesDropped(win::Box* target) {
    str::strarray::StrArray* dropped = target->getDroppedFiles();
    // Counts every drop event, including empty and ignored ones.
    dropsSeen_++;
    if (!dropped || dropped->count() == 0) return;
    {
        // A drop while a run goes on is ignored: its names are not even copied.
        thread::ObjLocker::Scope lock(pendingLock_);
        if (busy_ || closing_) return;
    }
    auto paths = std::make_shared<std::vector<std::u16string>>();
    paths->reserve(dropped->count());
    for (uint32_t i = 0; i < dropped->count(); ++i) {
        const str::strbuffer::StrBuffer* p = dropped->at(i);
        paths->emplace_back(p->data(), p->length());
    }
    // Whether the box cut the drop short is passed on for the status text.
    startRun(std::move(paths), target->isDropCut());
}

// True only when a run was started. It is refused for an empty list, while busy or closing, when
// beforeRun says no, and when the first path's folder fails its check; that last case tells the
// user in a message box.
bool Dialog::startRun(std::shared_ptr<const std::vector<std::u16string>> paths, bool cut) {
    if (!paths || paths->empty()) return false;
    {
        thread::ObjLocker::Scope lock(pendingLock_);
        if (busy_ || closing_) return false;
        // beforeRun is a hook called with the lock held, so it sees busy_ and closing_ unchanged.
        if (!beforeRun()) return false;
    }
    // The folder is looked at on the disk without the lock: the worker and a status event
    // never wait for a slow file system.
    std::u16string folder;
    // Only the first path's folder is checked.
    bool refused = !checkOutputFolder(paths->front(), &folder);
    if (!refused) {
        thread::ObjLocker::Scope lock(pendingLock_);
        // busy_ and closing_ are checked again, because the lock was let go during the disk check.
        if (busy_ || closing_) return false; // a run began or the window closes meanwhile
        pendingFiles_ = std::move(paths);
        dropCut_ = cut;
        busy_ = true;
        cancelRequested_ = false;
        // The worker runs run() once, on its own thread.
        if (worker_) worker_->runOnce(this);
    }
    // The files beyond the most a drop takes are not there: the user hears of it at once.
    if (!refused && cut) statusLabel_->setTextId(lang::ids::kStatusDropCut);
    if (refused) {
        std::u16string text = langPack_ && langPack_->hasFolderErrorText()
                                  ? langPack_->textOf(lang::ids::kFolderError)
                                  : kFolderUnreadable;
        // The folder follows on its own line in quotes, for example: message, newline, "/data".
        text += u"\n\"" + folder + u"\"";
        plat::controls::messageBox(window_->handle(), text.c_str(), window_->getTitle(),
                                   plat::MB_OK | plat::MB_ICONINFORMATION);
    }
    return !refused;
}

// A hand-over from another start: the window always comes to the front, and an empty list does
// nothing more.
void Dialog::handOver(const std::vector<std::u16string>& paths) {
    if (!window_) return;
    window_->onSecondInstance({}); // to the front
    if (paths.empty()) return;
    {
        thread::ObjLocker::Scope lock(pendingLock_);
        if (closing_) return;
        // A newer hand-over replaces one that has not yet been taken.
        handedOver_ = std::make_shared<const std::vector<std::u16string>>(paths);
    }
    // Refused only by a window that has no native window any more: one that is closing,
    // which takes no more files.
    (void)window_->postRequest(kHandOverRequest, 0, 0, 0);
}

// Runs on the window's thread, from the posted request or from a run's end.
void Dialog::takeHandedOver() {
    std::shared_ptr<const std::vector<std::u16string>> paths;
    {
        thread::ObjLocker::Scope lock(pendingLock_);
        // During a run they wait for its end, which asks again.
        if (busy_ || !handedOver_) return;
        paths = std::move(handedOver_);
        handedOver_.reset();
    }
    startRun(std::move(paths), false);
}

void Dialog::openChooser(bool folder) {
    namespace chooser = plat::chooser;
    // One chooser is kept and reused for every opening until releaseAll closes it.
    if (!chooser_) chooser_ = std::make_unique<chooser::Chooser>();
    chooser::Request request;
    request.kind = folder ? chooser::Kind::OpenFolder : chooser::Kind::OpenFiles;
    const char16_t* title = langPack_ ? langPack_->textOf(folder ? lang::ids::kOpenFolder : lang::ids::kOpenFiles)
                                      : (folder ? u"Open Folder" : u"Open Files");
    std::u16string plain = title;
    // The menu's text without the ellipsis, which says that a dialog follows.
    if (plain.size() >= 1 && plain.back() == u'\u2026') plain.pop_back();
    request.title = plat::text::toUtf8(plain.data(), plain.size());
    // Zero when the window has no native handle, so the chooser gets no parent.
    request.parentXid = window_->handle() ? plat::window::nativeIdOf(window_->handle()) : 0;
    // The answer comes on the chooser's thread: it is kept for the window's thread, which a
    // posted request wakes (never a send: the window's thread may be waiting for the chooser).
    win::Window* window = window_;
    // Refused only while a chooser is open already: that one keeps the user's answer.
    (void)chooser_->open(request, [this, window](const chooser::Result& result) {
        {
            thread::ObjLocker::Scope lock(pendingLock_);
            if (closing_) return;
            chosen_ = std::make_shared<const chooser::Result>(result);
        }
        (void)window->postRequest(kChosenRequest, 0, 0, 0); // a window gone takes no answer
    });
}

// Runs on the window's thread from kChosenRequest and takes the result once; a second request
// finds nothing.
void Dialog::takeChosen() {
    namespace chooser = plat::chooser;
    std::shared_ptr<const chooser::Result> result;
    {
        thread::ObjLocker::Scope lock(pendingLock_);
        result = std::move(chosen_);
        chosen_.reset();
    }
    if (!result || !window_) return;
    // Unavailable shows the language pack's message; without a pack the message is empty.
    if (result->status == chooser::Status::Unavailable) {
        const char16_t* text = langPack_ ? langPack_->textOf(lang::ids::kNoFileChooser) : u"";
        plat::controls::messageBox(window_->handle(), text, window_->getTitle(),
                                   plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    // A cancelled choice or one with no paths does nothing.
    if (result->status != chooser::Status::Chosen || result->paths.empty()) return;
    auto paths = std::make_shared<std::vector<std::u16string>>();
    for (const std::string& p : result->paths)
        paths->push_back(plat::text::fileNameFromUtf8(p.data(), p.size()));
    // As a drop: taken unless a run goes on.
    startRun(std::move(paths), false);
}

// Runs on the worker's thread.
void Dialog::run() {
    // The frame's own task: one update per queued path. The paths are copied under the lock,
    // which is free again before any status event goes to the window's thread (a drop there
    // takes the same lock).
    sendStatus(kStatusStart);
    std::shared_ptr<const std::vector<std::u16string>> list = pendingList();
    const std::vector<std::u16string> none;
    // With no queued list it walks an empty one, so only the start and end events are sent.
    const std::vector<std::u16string>& paths = list ? *list : none;
    // Cancelling is checked before each path: with three paths and a cancel during the first send,
    // the second and third are never sent, but the end event always is.
    for (size_t i = 0; i < paths.size() && !cancelRequested_; ++i)
        sendStatus(kStatusUpdate, int32_t(paths.size()), int32_t(i), paths[i].c_str());
    sendStatus(kStatusEnd);
}

// Returns without sending once the window closes or is gone. The scope keeps the entry registered
// for as long as the send lasts, and the request passes only its number, which onStatus turns back
// into the entry through sent_.
void Dialog::sendStatus(int32_t event, int32_t count, int32_t index, const char16_t* entry) {
    if (closing_ || !window_ || window_->isClosed()) return;
    SentValues::Scope sent(sent_, {nullptr, entry});
    (void)window_->sendRequest(event, count, index, sent.number()); // answered or not, the run goes on
}

// On the window's own thread fn runs directly; from any other thread it is sent as kCallRequest
// and waited for. True only when fn ran, which onStatus signals with a result of 1.
bool Dialog::callOnWindowThread(const std::function<void()>& fn) {
    if (!fn || closing_ || !window_ || window_->isClosed() || !window_->handle()) return false;
    if (plat::window::getWindowThreadId(window_->handle()) == plat::thread::currentThreadId()) {
        fn();
        return true;
    }
    SentValues::Scope sent(sent_, {&fn, nullptr});
    return window_->sendRequest(kCallRequest, 0, 0, sent.number()) == 1;
}

void Dialog::message(const char16_t* text) {
    // Sets the text directly, so the label shows it as given, untranslated.
    if (statusLabel_) statusLabel_->setText(text);
}

// The language pack's text for the id is the address; nothing opens without a pack or an opener.
void Dialog::openPage(int32_t textId) {
    if (!langPack_ || !opener_) return;
    opener_(langPack_->textOf(textId));
}

// Shows either the progress box or the link box, never both, then lays the status bar's text area
// out again.
void Dialog::showProgress(bool shown) {
    if (shown) {
        linkBox_->setFixedWidth(0, false);
        progressBox_->setFixedWidth(-1, false);
    } else {
        progressBox_->setFixedWidth(0, false);
        linkBox_->setFixedWidth(-1, false);
    }
    if (IComponent* area = statusBar_->getTextArea()) area->relayout();
}

// Request value 0 is the event and value 3 the number sendStatus registered. Start, update and end
// answer 1; a call answers 1 only when a call is registered; hand-over and chooser requests are
// posted and give no answer.
void Dialog::onStatus() {
    int32_t event = window_->getRequestValue(0);
    switch (event) {
    case kStatusStart:
        startTime_ = plat::thread::tickMs64();
        showProgress(true);
        // A run starts on a fixed range of 1000 until setProgress sets its own.
        progressTotal_ = 1000;
        progressCurrent_ = 0;
        progressBar_->setRange(0, 1000);
        progressBar_->setPosition(0);
        window_->setRequestResult(1);
        break;
    case kStatusUpdate:
        if (!cancelRequested_) {
            const char16_t* entry = sent_.valueOf(window_->getRequestValue(3)).entry;
            // A missing entry clears the text.
            message(entry ? entry : u"");
        }
        window_->setRequestResult(1);
        break;
    case kStatusEnd: {
        bool cut = false;
        {
            thread::ObjLocker::Scope lock(pendingLock_);
            cut = dropCut_;
        }
        // The bar ends full whatever was reached.
        progressTotal_ = progressCurrent_ = 1;
        progressBar_->setRange(0, 1);
        progressBar_->setPosition(1);
        statusDetail_->setText(u"");
        statusLabel_->setTextId(lang::ids::kStatusDone);
        // A cut drop stays said until the next drop.
        statusLabel_->setTextId(cut ? lang::ids::kStatusDropCut : lang::ids::kStatusReady);
        showProgress(false);
        // The hook runs before the flags are cleared, so isBusy still reports true inside it.
        onRunEnd();
        startTime_ = 0;
        {
            thread::ObjLocker::Scope lock(pendingLock_);
            pendingFiles_.reset();
            dropCut_ = false;
            busy_ = false;
            cancelRequested_ = false;
        }
        runsEnded_++;
        window_->setRequestResult(1);
        // Files handed over during the run are inspected now.
        takeHandedOver();
        break;
    }
    case kCallRequest:
        if (const std::function<void()>* call = sent_.valueOf(window_->getRequestValue(3)).call) {
            (*call)();
            window_->setRequestResult(1);
        }
        break;
    case kHandOverRequest:
        takeHandedOver();
        break;
    case kChosenRequest:
        takeChosen();
        break;
    default:
        break;
    }
}

// The size is stored first, while the window still has it; the flags then stop the worker and keep
// new drops, hand-overs and chooser answers out.
void Dialog::onClosing() {
    storeViewSize();
    closing_ = true;
    cancelRequested_ = true;
    if (isBusy()) message(kCanceling);
}

// ---- Events ---------------------------------------------------------------------------

void Dialog::handleEvent(base::IObject* source, int32_t code) {
    // A hook may claim any event before this method looks at it.
    if (preHandleEvent(source, code)) return;
    // The window's own events are found by comparing against the window seen as a Box, then as an
    // IObject.
    if (window_ && source == asObject(static_cast<win::Box*>(window_))) {
        switch (code) {
        case IWindow::kClosing:
            onClosing();
            break;
        case IWindow::kRequest:
            onStatus();
            break;
        case IWindow::kSized:
        case IWindow::kRestoredSize:
            // Both record the restored size; only kRestoredSize also clears minimized_.
            if (code == IWindow::kRestoredSize) minimized_ = false;
            rememberRestoredSize();
            break;
        case IWindow::kShortcut:
            onCommand(window_->getLastShortcut());
            break;
        case IWindow::kRightDown:
            // The window is hidden while applyView stores the old size, resizes and lays out, and
            // shown again afterwards.
            if (supportsCompactView() && rightClickTransform_) {
                window_->show(false, false);
                applyView(true, !compact_);
                window_->show(true, true);
            }
            break;
        default:
            break;
        }
        return;
    }
    if (code == IBox::kPainting && sameObject(source, asObject(menuStrip_))) {
        paintMenuStrip();
        return;
    }
    // Drops come from either target box; the sending box is passed on, since it holds the dropped
    // names and the cut flag.
    if (code == IBox::kFilesDropped &&
        (sameObject(source, asObject(dropContent_)) || sameObject(source, asObject(mainBox_)))) {
        onFilesDropped(static_cast<win::Box*>(source == asObject(mainBox_) ? mainBox_ : dropContent_));
    } else if (sameObject(source, asObject(menuBar_))) {
        onCommand(menuBar_->getSelectedId());
    } else if (sameObject(source, asObject(keepOnTopCheck_))) {
        // The window and the View menu item follow the check box.
        bool on = keepOnTopCheck_->isChecked();
        window_->setKeepOnTop(on);
        menuBar_->setChecked(kCommandKeepOnTop, on);
    } else if (sameObject(source, asObject(cancelButton_))) {
        // run() stops before its next path, and onStatus stops showing entries; the Canceling text
        // appears only while a run goes on.
        cancelRequested_ = true;
        if (isBusy()) message(kCanceling);
    } else if (sameObject(source, asObject(linkLabel_))) {
        openPage(lang::ids::kMakerPageUrl);
    } else if (sameObject(source, asObject(actionCombo_))) {
        if (combobox::ComboBoxItem* item = actionCombo_->getSelectedItem()) {
            // The content shows only the child whose index matches the selection, and the item's
            // text is stored for the next build.
            if (auto* box = dynamic_cast<win::Box*>(content_))
                box->showOnly(actionCombo_->getSelectedIndex());
            if (store_ && windowSettings_)
                store_->setString(windowSettings_->sectionPath(u"View").c_str(), kConvertTo, item->getText());
        }
    } else if (sameObject(source, asObject(trayButton_))) {
        // minimized_ is set again by kRestoredSize handling when the window comes back.
        minimized_ = true;
        window_->iconizeToTray();
    } else if (sameObject(source, asObject(viewButton_))) {
        if (supportsCompactView()) {
            window_->show(false, false);
            applyView(true, !compact_);
            window_->show(true, true);
        }
    }
}

// The default paint is cancelled after drawing, so the box's own painting does not cover the line.
void Dialog::paintMenuStrip() {
    // The etched line that parts the menu bar from the window's content.
    plat::gdi::Hdc dc = menuStrip_->getPaintDC();
    if (!dc) return;
    // The strip is filled with the button-face colour first, and the line is drawn from that same
    // colour.
    uint32_t face = plat::gdi::getSysColor(plat::gdi::COLOR_BTNFACE);
    plat::gdi::fillSolidRect(dc, plat::Rect{0, 0, menuStrip_->getWidth(), menuStrip_->getHeight()}, face);
    drawer::border::win::UnderWindowMenu line;
    line.paint(dc, 0, 0, menuStrip_->getWidth(), menuStrip_->getHeight(), 0, 0, plat::redOf(face),
               plat::greenOf(face), plat::blueOf(face));
    menuStrip_->cancelDefaultPaint();
}

// Keeps the check box, the menu item and the window in step; the View menu routes through here.
void Dialog::setKeepOnTop(bool on) {
    keepOnTopCheck_->setChecked(on);
    menuBar_->setChecked(kCommandKeepOnTop, on);
    window_->setKeepOnTop(on);
}

// Commands come from the menu bar and from window shortcuts alike; an id handled by no case is
// tried as a language choice.
void Dialog::onCommand(int32_t command) {
    namespace ids = lang::ids;
    switch (command) {
    case kCommandTranslate:
        openPage(ids::kTranslateUrl);
        return;
    case kCommandKeepOnTop:
        setKeepOnTop(!menuBar_->isChecked(kCommandKeepOnTop));
        return;
    case kCommandEasyDrag: {
        bool on = !menuBar_->isChecked(kCommandEasyDrag);
        window_->setEasyDrag(on);
        menuBar_->setChecked(kCommandEasyDrag, on);
        return;
    }
    case kCommandMiddleClickClose:
        // The menu item's check state decides: checked turns middle-click closing off, unchecked
        // turns it on.
        if (menuBar_->isChecked(kCommandMiddleClickClose)) {
            menuBar_->setChecked(kCommandMiddleClickClose, false);
            window_->setMiddleClickAction(IWindowSettings::kDoNothing);
        } else {
            menuBar_->setChecked(kCommandMiddleClickClose, true);
            window_->setMiddleClickAction(IWindowSettings::kClose);
        }
        return;
    case kCommandVersion:
        showVersionWindow();
        return;
    case kCommandSoftwarePage:
        openPage(ids::kProductPageUrl);
        return;
    case kCommandTellDevelopers:
        openPage(ids::kFeedbackUrl);
        return;
    case kCommandMoreSoftware:
        openPage(ids::kMoreSoftwareUrl);
        return;
    case kCommandWorkplace:
        openPage(ids::kWorkplaceUrl);
        return;
    case kCommandOpenFiles:
    case kCommandOpenFolder:
        // Without a File menu these ids do nothing, whatever sent them.
        if (fileMenu_) openChooser(command == kCommandOpenFolder);
        return;
    case kCommandQuit:
        if (fileMenu_) window_->close();
        return;
    default:
        break;
    }
    if (command >= kCommandFirstLanguage && command <= kCommandLastLanguage) chooseLanguage(command);
}

void Dialog::chooseLanguage(int32_t command) {
    if (!langPack_) return;
    // An id whose index is beyond the packs is ignored.
    int32_t index = command - kCommandFirstLanguage;
    if (index < 0 || index >= langPack_->packCount()) return;
    langPack_->selectLanguageAt(index);
    languageMenu_->checkRadioAt(command);
    // The choice is kept for the next start.
    if (windowSettings_) {
        // The language is remembered by its English name, the one the settings keep for the next
        // start.
        if (lang::LangPack* now = langPack_->currentLanguage())
            windowSettings_->rememberLanguage(now->engName.cStr());
    }
    // New texts change the menus and the left column's text heights, so both are refreshed before
    // the layout.
    menuBar_->refreshLabels();
    fitLeftColumn();
    afterLanguageChange();
    // New texts take other sizes: lay out, then let the window grow to its minimum.
    window_->doLayout();
    window_->doLayout();
    growToMinimumSize();
}

// Widens by any width the content still lacks: with a width of 300, a minimum of 340 and 20
// missing, the window becomes 360. The height only grows to the minimum, and nothing is resized or
// laid out unless a value changed.
void Dialog::growToMinimumSize() {
    int32_t w =
        std::max(window_->getWidth(), window_->getMinimumWidth()) + std::max(0, missingContentWidth());
    int32_t h = std::max(window_->getHeight(), window_->getMinimumHeight());
    if (w != window_->getWidth() || h != window_->getHeight()) {
        window_->setSize(w, h);
        window_->doLayout();
    }
}

void Dialog::showVersionWindow() {
    // Nothing opens without a frame window, since it would have no owner.
    if (!window_) return;
    // One version dialog for the frame's lifetime; every opening builds a fresh window.
    if (!about_) {
        about_ = thread::take<About3>();
        if (!about_) return;
        // Initialised once, with the factory from the frame's settings, or with none when the
        // frame has no settings.
        about_->init(windowSettings_ ? windowSettings_->getSettingsFactory() : nullptr, langPack_);
    }
    // Set at every opening, so the version window uses the frame's current opener.
    about_->setPageOpener(opener_);
    // The version window disables this window until it is asked to close; releaseAll gives it back
    // before the frame's window.
    about_->build(window_);
}

} // namespace s::gui::dialogs::dragndrop
