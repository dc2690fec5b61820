/*
 * Saves a report of probed files through the platform's save dialog, in two steps on two threads.
 * save drops null records, composes every file's parts at once, stores them under lock_ and opens
 * the chooser with a callback. answered runs on the dialog's thread, keeps the result and posts
 * kSavedRequest to the window. finish, on the window's thread, takes the result and the parts
 * under the lock, picks the format from the chosen name's ending, composes and writes the report
 * and returns a status text. close sets closed_ so that a late answer is dropped, then closes the
 * chooser.
 */
#include "video/gui/dialogs/kinoptic/ReportSaver.h"

#include "app/text/LocalizerTexts.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/chooser/Chooser.h"
#include "platform/text/Text.h"
#include "platform/window/Window.h"
#include "video/Kinoptic.h"

#include <utility>

namespace s::video::gui::dialogs::kinoptic {

namespace report = s::app::text::report;
namespace ids = s::lang::ids;

namespace {

std::u16string wide(const std::string& utf8) { return plat::text::fromUtf8(utf8.data(), utf8.size()); }

// The folder of a path and its last part.
std::string folderOf(const std::string& path) {
    // "/a/b.mkv" gives "/a", "/x" gives "/" because a slash at 0 keeps the root, and "b.mkv" gives
    // "".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}
std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/a/b.mkv" gives "b.mkv"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ReportSaver::ReportSaver(s::gui::win::Window* window, s::lang::Localizer* langPack)
    : window_(window), langPack_(langPack), chooser_(std::make_unique<plat::chooser::Chooser>()) {}

ReportSaver::ReportSaver(s::gui::win::Window* window, s::lang::Localizer* langPack,
                         const plat::chooser::Environment& env)
    : window_(window), langPack_(langPack), chooser_(std::make_unique<plat::chooser::Chooser>(env)) {}

ReportSaver::~ReportSaver() {
    // close sets closed_ before the chooser is destroyed, so an answer arriving meanwhile posts
    // nothing to the window.
    close();
    chooser_.reset();
}

std::u16string ReportSaver::text(int32_t id, const char16_t* fallback) const {
    const char16_t* t = langPack_ ? langPack_->textOf(id) : nullptr;
    // The fallback is used when there is no language pack, or when it has no text or only an empty
    // one for `id`.
    return t && *t ? std::u16string(t) : std::u16string(fallback);
}

bool ReportSaver::save(const std::vector<const s::video::Kinoptic*>& records, const s::app::text::ViewSettings& view,
                       std::u16string* status) {
    std::vector<const s::video::Kinoptic*> files;
    for (const s::video::Kinoptic* record : records)
        if (record) files.push_back(record);
    // Nothing to save is checked before an open dialog, so it wins when both hold.
    if (files.empty()) {
        if (status) *status = text(ids::kNothingToSave, u"No file has been read yet: there is no report to save.");
        return false;
    }
    if (chooser_->isOpen()) {
        // With a dialog already open, the status is emptied and no second dialog is shown.
        if (status) status->clear();
        return false;
    }

    // Every part of every format: the format is known only once a name has been chosen.
    s::app::text::LocalizerTexts texts(langPack_);
    // The lambda captures the local `texts` by reference, so it is valid only while this function
    // runs.
    const report::TextsFn textsFn = [&texts]() -> s::app::text::ITextSource& { return texts; };
    std::vector<report::FileParts> parts;
    for (const s::video::Kinoptic* record : files) {
        report::FileInput input;
        if (record->filePath)
            input.path = plat::text::fileNameToUtf8(record->filePath->data(), record->filePath->length());
        input.facts.valid = !input.path.empty();
        // The record's single exists flag stands for both exists and isRegular; facts are valid
        // only when a path was known.
        input.facts.exists = input.facts.isRegular = record->exists;
        input.facts.size = record->fileSize;
        input.record = record;
        parts.push_back(report::composeParts(input, report::Format::Html, files.size() > 1, view, textsFn, true));
    }

    plat::chooser::Request request;
    request.kind = plat::chooser::Kind::SaveFile;
    std::u16string title = text(ids::kSaveReport, u"Save Report");
    // The menu's text without the ellipsis, which says that a dialog follows.
    if (!title.empty() && title.back() == u'\u2026') title.pop_back();
    request.title = plat::text::toUtf8(title.data(), title.size());
    // No window, or a window without a handle, gives 0 as the parent.
    request.parentXid = window_ && window_->handle() ? plat::window::nativeIdOf(window_->handle()) : 0;
    // One file: its own name with the page's ending, beside it; several: "report.html".
    const std::string& first = parts.front().path;
    request.folder = folderOf(first);
    std::string name = parts.size() == 1 ? baseOf(first) : std::string("report");
    // "clip.mkv" becomes "clip.html"; ".hidden" has its only dot at 0 and stays ".hidden.html";
    // several files give "report.html".
    if (parts.size() == 1 && name.rfind('.') != std::string::npos && name.rfind('.') > 0)
        name.erase(name.rfind('.'));
    request.suggestedName = (name.empty() ? std::string("report") : name) + ".html";
    request.filters = {{"HTML (*.html)", {"*.html", "*.htm"}},
                       {"Text (*.txt)", {"*.txt"}},
                       {"JSON (*.json)", {"*.json"}},
                       {"CSV (*.csv)", {"*.csv"}},
                       {"XML (*.xml)", {"*.xml"}}};
    {
        std::lock_guard<std::mutex> lock(lock_);
        parts_ = std::move(parts);
        // A stale answer from an earlier dialog is dropped so that finish cannot pair it with the
        // new parts.
        chosen_.reset();
    }
    // The answer comes on the dialog's thread, which hands it to the window's thread with a
    // posted request: it never waits for the window's thread.
    const bool opened = chooser_->open(request, [this](const plat::chooser::Result& result) { answered(result); });
    if (status) status->clear();
    return opened;
}

void ReportSaver::answered(const plat::chooser::Result& result) {
    std::lock_guard<std::mutex> lock(lock_);
    // After close, the answer is neither kept nor posted.
    if (closed_) return;
    chosen_ = std::make_unique<plat::chooser::Result>(result);
    if (window_) window_->postRequest(kSavedRequest, 0, 0, 0);
}

std::u16string ReportSaver::finish() {
    std::unique_ptr<plat::chooser::Result> result;
    std::vector<report::FileParts> parts;
    {
        std::lock_guard<std::mutex> lock(lock_);
        result = std::move(chosen_);
        parts = std::move(parts_);
        // Parts and result are both taken, so a second finish without a new answer returns an
        // empty string.
        parts_.clear();
    }
    if (!result) return {};
    if (result->status == plat::chooser::Status::Unavailable)
        return text(ids::kNoFileChooser, u"No file chooser can be shown.");
    // Cancel, or a choice without any path, gives an empty status.
    if (result->status != plat::chooser::Status::Chosen || result->paths.empty()) return {};

    std::string path = result->paths.front();
    // A name without an ending is taken as a page.
    if (baseOf(path).find('.') == std::string::npos) path += ".html";
    report::Format format = report::Format::Html;
    if (!report::formatOfFileName(path, &format))
        return text(ids::kReportEnding, u"Choose a name ending in .html, .txt, .json, .csv or .xml.");
    s::app::text::LocalizerTexts texts(langPack_);
    const std::string data =
        report::composeReport(format, parts, [&texts]() -> s::app::text::ITextSource& { return texts; });
    const std::u16string shownPath = plat::text::fileNameFromUtf8(path.data(), path.size());
    std::string reason;
    // Success and failure both name the path as the user sees it; on failure, saveReport's reason
    // follows in parentheses.
    if (report::saveReport(path, data, &reason)) return text(ids::kReportSaved, u"Report saved:") + u" " + shownPath;
    return text(ids::kReportNotSaved, u"The report could not be saved:") + u" " + shownPath + u" (" + wide(reason) +
           u")";
}

void ReportSaver::close() {
    {
        // The lock is released before the chooser is closed, so an answered call running on the
        // dialog's thread can still take lock_ and return.
        std::lock_guard<std::mutex> lock(lock_);
        closed_ = true;
    }
    if (chooser_) chooser_->close();
}

} // namespace s::video::gui::dialogs::kinoptic
