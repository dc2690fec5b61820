/*
 * Holds a list of file paths and the outcome of probing each one, with every probe record kept
 * packed in one shared byte string. replace installs a new path list and empties the entries, the
 * packed bytes and the finished queue under the mutex. probeAll then runs the probe for each index
 * on the job pool, packs any record it gets and appends it under the lock, queueing the index as
 * finished. The window's thread drains those indices with takeFinished and reads them back through
 * entry, rowOf and records, each of which unpacks a fresh record from the bytes.
 */
#include "video/gui/dialogs/kinoptic/FileList.h"

#include "lang/TextIds.h"
#include "platform/text/Text.h"
#include "video/Kinoptic.h"
#include "video/MediaFiles.h"
#include "video/PackedRecord.h"

namespace s::video::gui::dialogs::kinoptic {

namespace text = s::app::text;
namespace ids = s::lang::ids;

FileList::FileList(int32_t workers) : pool_(workers) {}

// Cancel, then wait, so that no worker writes into entries_ or packed_ after clear has emptied
// them.
FileList::~FileList() {
    pool_.cancel();
    pool_.wait();
    clear();
}

std::vector<std::u16string> FileList::expand(const std::vector<std::u16string>& paths,
                                             const std::u16string& dropTypesText, const std::atomic<bool>* cancel) {
    // Paths go to the walker as UTF-8 file-name bytes, and the files it finds are converted back
    // the same way.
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
    // The old states are swapped out here and freed once the lock has been released, so the lock
    // is held only for the swaps.
    std::vector<State> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old.swap(entries_);
        paths_ = std::move(paths);
        entries_.resize(paths_ ? paths_->size() : 0);
        // Swapping with an empty string gives the whole block's memory back, where clear() may
        // keep its capacity.
        std::string().swap(packed_);
        finished_.clear();
        finishedCount_ = 0;
    }
}

void FileList::probeAll(const Probe& probe, const std::function<void()>& finished) {
    // The count is taken once; the lambda captures by reference, which stays valid because
    // pool_.wait() returns only after every job has ended.
    std::size_t count = size();
    pool_.start(count, [&](std::size_t i, const std::atomic<bool>& stop) {
        // The list is not replaced while it is read: its paths stay where they are.
        const std::u16string& path = (*paths_)[i];
        // A file that is not there, or no plain file, is not given to FFmpeg.
        text::FileFacts facts = text::readFileFacts(path.c_str());
        // A path that does not exist gives Missing, and an existing folder gives NotRegular; only
        // a regular file goes on to the probe.
        Outcome outcome = !facts.exists ? Outcome::Missing : !facts.isRegular ? Outcome::NotRegular : Outcome::Read;
        s::base::Held<s::video::Kinoptic> record;
        std::string error;
        if (outcome == Outcome::Read) {
            record.reset(probe(path.c_str(), stop, &error));
            if (!record || !record->opened) {
                // A probe the stop cut short says nothing about the file: it stays unread.
                if (stop.load()) return;
                outcome = Outcome::NotMedia;
                // FFmpeg names the file before its complaint; the row names it already.
                const std::string named = "file:" + plat::text::fileNameToUtf8(path.data(), path.size()) + ": ";
                // For example, "file:/a/b.mkv: Invalid data" becomes "Invalid data"; an error
                // without that prefix is kept whole.
                if (error.compare(0, named.size(), named) == 0) error.erase(0, named.size());
            }
        }
        std::string packed;
        // Only a probe that returned a record leaves bytes; for Missing and NotRegular `packed`
        // stays empty, so recordBytes is 0 and unpack later gives null.
        if (record) s::video::PackedRecord::pack(*record, packed);
        record.reset();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            State& e = entries_[i];
            e.facts = facts;
            e.outcome = outcome;
            e.error = std::move(error);
            // Each record at an even offset, as it was packed.
            if (packed_.size() % 2) packed_ += '\0';
            e.recordAt = packed_.size();
            e.recordBytes = packed.size();
            packed_ += packed;
            finished_.push_back(i);
            ++finishedCount_;
        }
        // Called outside the lock, so the callback may call takeFinished or entry without blocking
        // on the same mutex.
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
    // The swap hands over the queue and leaves it empty for the next run of finishes.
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
    // An index past the end gives a default Entry: Waiting, empty path and a null record.
    if (index >= entries_.size()) return Entry{};
    const State& e = entries_[index];
    Entry out{(*paths_)[index], e.facts, e.outcome, e.error, {}};
    out.record.reset(unpack(e));
    return out;
}

s::video::Kinoptic* FileList::unpack(const State& e) const {
    if (e.recordBytes == 0) return nullptr;
    // The caller must hold mutex_; the record is rebuilt from its slice of packed_, so each caller
    // gets its own.
    return s::video::PackedRecord::unpack(std::string_view(packed_).substr(e.recordAt, e.recordBytes));
}

std::vector<std::shared_ptr<const s::video::Kinoptic>> FileList::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<const s::video::Kinoptic>> out;
    // Made for this caller alone, all at once: they are deleted when the caller is done, not
    // given back to the record pool, which would keep up to its capacity of them idle.
    for (const State& e : entries_)
        if (e.recordBytes > 0)
            out.emplace_back(unpack(e),
                             [](const s::video::Kinoptic* record) { delete static_cast<const s::base::IObject*>(record); });
    return out;
}

text::FileRow FileList::rowOf(std::size_t index, const text::ViewSettings& view, text::ITextSource& texts) const {
    // entry takes the lock itself, and rowOf does not hold it, so the mutex is never locked twice.
    Entry e = entry(index);
    switch (e.outcome) {
    case Outcome::Read:
        // Read is the only outcome whose record is dereferenced.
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
    // A NotMedia row gets the localized text followed by the probe's complaint in parentheses, for
    // example "… (Invalid data)".
    if (!e.error.empty()) failure += u" (" + plat::text::fromUtf8(e.error.data(), e.error.size()) + u")";
    return text::failedFileRow(e.path.c_str(), failure);
}

} // namespace s::video::gui::dialogs::kinoptic
