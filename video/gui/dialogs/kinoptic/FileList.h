#pragma once
// The files of one drop of several files or of folders: what the drop stands for (the walk of
// its folders), each file's probe record, and the reading of them all on a pool of workers.
//
// The window's worker walks and then reads (probeAll, which returns when every file has been
// read or the reading was cancelled); the pool's workers probe, each file on its own, and
// say when a result is ready; the window's thread takes the finished files (takeFinished) and
// reads their records for as long as the list holds them. The list changes only between runs.
// It keeps each record packed (video/PackedRecord.h), some two kilobytes where the record
// itself holds some thirty pooled texts per stream; a record is made again when asked for.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/text/FileTable.h"
#include "app/text/InformationText.h"
#include "core/base/Held.h"
#include "core/thread/JobPool.h"
#include "video/Kinoptic.h"

namespace s::video::gui::dialogs::kinoptic {

class FileList {
  public:
    // How far a file was read.
    enum class Outcome { Waiting, Read, Missing, NotRegular, NotMedia };

    using Paths = std::shared_ptr<const std::vector<std::u16string>>;

    struct Entry {
        std::u16string path;
        app::text::FileFacts facts;
        Outcome outcome = Outcome::Waiting;
        // FFmpeg's last complaint about a file it could not open.
        std::string error;
        // The probe's record, made again for this entry; null for a file that was not probed
        // (missing, not a regular file, not read yet).
        s::base::Held<s::video::Kinoptic> record;
    };

    // Probes one file on a worker of the pool: a record never null (given back with release),
    // `stop` to be watched, FFmpeg's last complaint into `error`.
    using Probe = std::function<s::video::Kinoptic*(const char16_t* path, const std::atomic<bool>& stop,
                                                    std::string* error)>;

    explicit FileList(int32_t workers = s::thread::JobPool::defaultWorkers());
    ~FileList();
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // The files `paths` stand for: files named directly as they are, folders walked (see
    // video/MediaFiles.h) with the extra endings of `dropTypesText` (the drop box's list).
    // Stops early once `cancel` is set.
    static std::vector<std::u16string> expand(const std::vector<std::u16string>& paths,
                                              const std::u16string& dropTypesText,
                                              const std::atomic<bool>* cancel);

    // A new list of files, none read, held without a copy; the records of the list before are
    // given back.
    void replace(Paths paths);
    // Forgets every file.
    void clear() { replace(nullptr); }

    // Reads every file of the list on the pool and returns when all are read or the reading
    // was cancelled. `finished` is called on the pool's worker after each file.
    void probeAll(const Probe& probe, const std::function<void()>& finished);
    // Stops the reading at once (any thread): no file more is begun, and the probes running see
    // their stop flag. The files read stay read.
    void cancel();

    // The files read since the last call, in the order they finished (the window's thread).
    std::vector<std::size_t> takeFinished();

    std::size_t size() const;
    std::size_t finishedCount() const;
    // A copy of what is known of a file, with a record of its own.
    Entry entry(std::size_t index) const;
    // The records of the files read, in the list's order, each made again for the caller.
    std::vector<std::shared_ptr<const s::video::Kinoptic>> records() const;

    // A file's row of the Files page: its values once read, its failure when it could not be.
    app::text::FileRow rowOf(std::size_t index, const app::text::ViewSettings& view,
                             app::text::ITextSource& texts) const;

  private:
    // What is known of a file besides its path.
    struct State {
        app::text::FileFacts facts;
        Outcome outcome = Outcome::Waiting;
        std::string error;
        // Where the packed record lies in `packed_`; no bytes for a file that was not probed.
        std::size_t recordAt = 0;
        std::size_t recordBytes = 0;
    };

    // A record made again from its bytes (the lock held).
    s::video::Kinoptic* unpack(const State& e) const;

    mutable std::mutex mutex_;
    Paths paths_;
    std::vector<State> entries_;
    // The records of the files read, packed one after the other: one block for all, which
    // the allocator cannot scatter among the probes' passing allocations.
    std::string packed_;
    std::vector<std::size_t> finished_;
    std::size_t finishedCount_ = 0;
    s::thread::JobPool pool_;
};

} // namespace s::video::gui::dialogs::kinoptic
