#pragma once
// Save Report: the report of the files a window holds, saved where the user says through the
// desktop's save dialog, in the format the chosen name's ending asks for (.html, .txt, .json,
// .csv, .xml; a name without an ending gets .html).
//
// save() composes every part of the report at once, so the records are not needed after it
// returns, and opens the dialog. The user's answer reaches the window's thread as a posted
// request (kSavedRequest); there finish() joins the parts in the chosen format and writes them
// to a new file beside the chosen one that then replaces it, and gives the status text. The
// texts of the language pack are only read on the window's thread.
#include "app/text/ViewSettings.h"
#include "app/text/report/Report.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::chooser {
class Chooser;
struct Environment;
struct Result;
} // namespace plat::chooser
namespace s::lang {
class Localizer;
}
namespace s::gui::win {
class Window;
}
namespace s::video {
class Kinoptic;
}

namespace s::video::gui::dialogs::kinoptic {

class ReportSaver {
  public:
    // The request posted to the window when a save has ended (its first value).
    static constexpr int32_t kSavedRequest = 0x4B4E0102;

    // `window` parents the dialog and receives the request; `langPack` gives the texts. Neither
    // is owned; both outlive the saver.
    ReportSaver(s::gui::win::Window* window, s::lang::Localizer* langPack);
    // As above, with the chooser looking where `env` says (tests).
    ReportSaver(s::gui::win::Window* window, s::lang::Localizer* langPack, const plat::chooser::Environment& env);
    // Closes a dialog still open and waits for its thread.
    ~ReportSaver();
    ReportSaver(const ReportSaver&) = delete;
    ReportSaver& operator=(const ReportSaver&) = delete;

    // The window's thread: asks where to save the report of `records` (in the window's order),
    // its Summary formatted by `view`. False, with `status` set to why, when there is nothing to
    // save or a dialog is open already; nothing is shown then.
    bool save(const std::vector<const s::video::Kinoptic*>& records, const s::app::text::ViewSettings& view,
              std::u16string* status);
    // The window's thread, on kSavedRequest: writes the report where the user said and gives
    // the status text ("Report saved: NAME" or why it was not), or empty when the user
    // cancelled.
    std::u16string finish();
    // The window is closing: an open dialog is closed and nothing more is posted.
    void close();

  private:
    void answered(const plat::chooser::Result& result);
    std::u16string text(int32_t id, const char16_t* fallback) const;

    s::gui::win::Window* window_;
    s::lang::Localizer* langPack_;
    std::mutex lock_;
    bool closed_ = false;
    // The dialog's answer, from the dialog's thread to the window's.
    std::unique_ptr<plat::chooser::Result> chosen_;
    // The report's parts, from save() until the file is written.
    std::vector<s::app::text::report::FileParts> parts_;
    // Last: destroyed first, so the dialog's thread has ended before the rest goes.
    std::unique_ptr<plat::chooser::Chooser> chooser_;
};

} // namespace s::video::gui::dialogs::kinoptic
