#include "video/gui/dialogs/kinoptic/FileList.h"

#include "lang/TextIds.h"
#include "platform/text/Text.h"
#include "video/Kinoptic.h"
#include "video/MediaFiles.h"

namespace s::video::gui::dialogs::kinoptic {

namespace text = s::app::text;
namespace ids = s::lang::ids;

FileList::FileList(int32_t workers) : pool_(workers) {}

FileList::~FileList() {
    pool_.cancel();
    pool_.wait();
    clear();
}

std::vector<std::u16string> FileList::expand(const std::vector<std::u16string>& paths,
                                             const std::u16string& dropTypesText, const std::atomic<bool>* cancel) {
    std::vector<std::string> bytes;
    bytes.reserve(paths.size());
    for (const std::u16string& p : paths)
        bytes.push_back(plat::text::fileNameToUtf8(p.data(), p.size()));
    const s::video::MediaFileRule rule(
        s::video::MediaFileRule::endingsOfListText(plat::text::toUtf8(dropTypesText.data(), dropTypesText.size())));
    std::vector<std::string> found;
    s::video::collectMediaFiles(bytes, rule, found, cancel);
    std::vector<std::u16string> out;
    out.reserve(found.size());
    for (const std::string& f : found)
        out.push_back(plat::text::fileNameFromUtf8(f.data(), f.size()));
    return out;
}

void FileList::replace(Paths paths) {
    std::vector<State> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old.swap(entries_);
        paths_ = std::move(paths);
        entries_.resize(paths_ ? paths_->size() : 0);
        finished_.clear();
        finishedCount_ = 0;
    }
    for (State& e : old)
        if (e.record) e.record->release();
}

void FileList::probeAll(const Probe& probe, const std::function<void()>& finished) {
    std::size_t count = size();
    pool_.start(count, [&](std::size_t i, const std::atomic<bool>& stop) {
        // The list is not replaced while it is read: its paths stay where they are.
        const std::u16string& path = (*paths_)[i];
        // A file that is not there, or no plain file, is not given to FFmpeg.
        text::FileFacts facts = text::readFileFacts(path.c_str());
        Outcome outcome = !facts.exists ? Outcome::Missing : !facts.isRegular ? Outcome::NotRegular : Outcome::Read;
        s::video::Kinoptic* record = nullptr;
        std::string error;
        if (outcome == Outcome::Read) {
            record = probe(path.c_str(), stop, &error);
            if (!record || !record->opened) {
                // A probe the stop cut short says nothing about the file: it stays unread.
                if (stop.load()) {
                    if (record) record->release();
                    return;
                }
                outcome = Outcome::NotMedia;
                // FFmpeg names the file before its complaint; the row names it already.
                const std::string named = "file:" + plat::text::fileNameToUtf8(path.data(), path.size()) + ": ";
                if (error.compare(0, named.size(), named) == 0) error.erase(0, named.size());
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            State& e = entries_[i];
            e.facts = facts;
            e.outcome = outcome;
            e.error = std::move(error);
            e.record = record;
            finished_.push_back(i);
            ++finishedCount_;
        }
        if (finished) finished();
    });
    pool_.wait();
}

void FileList::cancel() {
    pool_.cancel();
}

std::vector<std::size_t> FileList::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::size_t> out;
    out.swap(finished_);
    return out;
}

std::size_t FileList::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

std::size_t FileList::finishedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finishedCount_;
}

FileList::Entry FileList::entry(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= entries_.size()) return Entry{};
    const State& e = entries_[index];
    return Entry{(*paths_)[index], e.facts, e.outcome, e.error, e.record};
}

std::vector<const s::video::Kinoptic*> FileList::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<const s::video::Kinoptic*> out;
    for (const State& e : entries_)
        if (e.record) out.push_back(e.record);
    return out;
}

text::FileRow FileList::rowOf(std::size_t index, const text::ViewSettings& view, text::ITextSource& texts) const {
    Entry e = entry(index);
    switch (e.outcome) {
    case Outcome::Read:
        return text::fileRowOf(e.path.c_str(), e.facts, *e.record, view, texts);
    case Outcome::Waiting:
        return text::failedFileRow(e.path.c_str(), std::u16string());
    case Outcome::Missing:
        return text::failedFileRow(e.path.c_str(), texts.textOf(ids::kFileMissing));
    case Outcome::NotRegular:
        return text::failedFileRow(e.path.c_str(), texts.textOf(ids::kFileNotRegular));
    case Outcome::NotMedia:
        break;
    }
    std::u16string failure = texts.textOf(ids::kFileNotMedia);
    if (!e.error.empty()) failure += u" (" + plat::text::fromUtf8(e.error.data(), e.error.size()) + u")";
    return text::failedFileRow(e.path.c_str(), failure);
}

} // namespace s::video::gui::dialogs::kinoptic
