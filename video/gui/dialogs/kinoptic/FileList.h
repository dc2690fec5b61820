#pragma once
// The files of one drop of several files or of folders: what the drop stands for (the walk of
// its folders), each file's probe record, and the reading of them all on a pool of workers.
//
// The window's worker walks and then reads (probeAll, which returns when every file has been
// read or the reading was cancelled); the pool's workers probe, each file on its own, and
// say when a result is ready; the window's thread takes the finished files (takeFinished) and
// reads their records for as long as the list holds them. The list changes only between runs.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/text/FileTable.h"
#include "app/text/InformationText.h"
#include "core/thread/JobPool.h"

namespace s::video {
class Kinoptic;
}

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
        // The probe's record, owned; null for a file that was not probed (missing, not a
        // regular file, not read yet).
        s::video::Kinoptic* record = nullptr;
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
    // A copy of what is known of a file (the record is lent, not copied).
    Entry entry(std::size_t index) const;
    // The records the list holds, in its order.
    std::vector<const s::video::Kinoptic*> records() const;

    // A file's row of the Files page: its values once read, its failure when it could not be.
    app::text::FileRow rowOf(std::size_t index, const app::text::ViewSettings& view,
                             app::text::ITextSource& texts) const;

  private:
    // What is known of a file besides its path.
    struct State {
        app::text::FileFacts facts;
        Outcome outcome = Outcome::Waiting;
        std::string error;
        s::video::Kinoptic* record = nullptr;
    };

    mutable std::mutex mutex_;
    Paths paths_;
    std::vector<State> entries_;
    std::vector<std::size_t> finished_;
    std::size_t finishedCount_ = 0;
    s::thread::JobPool pool_;
};

} // namespace s::video::gui::dialogs::kinoptic
