#pragma once
// Which files a list of dropped or named paths stands for: files named directly are always
// taken; folders are walked, and a file met in a walk is taken when it looks like media.
//
// In a walk, symbolic links to folders are not followed (so no loop can form), and FIFOs,
// devices and sockets are skipped, also behind a link. A file is taken when its ending is one
// that FFmpeg's demuxers or muxers declare or one of the given extra endings (the drop box
// lists some that FFmpeg's readers do not declare); any other file is taken when FFmpeg's
// content probe, run on its first bytes, names a format with confidence. Paths are file-system
// bytes (UTF-8 for names that are UTF-8).
#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

namespace s::video {

class MediaFileRule {
  public:
    // `extraEndings`: endings without the dot, any case. The FFmpeg libraries must be bound
    // (loadFfmpegForProbe) for the declared endings and the content probe; without them only
    // the extra endings count.
    explicit MediaFileRule(const std::vector<std::string>& extraEndings = {});

    // Whether a regular file met in a walk is taken (its ending, else its first bytes).
    bool takes(const std::string& path) const;
    // Whether `ending` (without the dot, any case) is one that is taken without reading.
    bool knownEnding(const std::string& ending) const;

    // The endings listed in the drop box's text ("\n(.avi, .flv, .mkv, mov, ... and more!)"):
    // of every comma-separated item, the leading letters and digits after an opening
    // parenthesis or a dot. Lower case.
    static std::vector<std::string> endingsOfListText(const std::string& utf8Text);

    // How many bytes the content probe reads at most.
    static constexpr int kProbeBytes = 8192;

  private:
    std::unordered_set<std::string> endings_;
};

// Appends to `out` the files that `paths` stand for, in the order given; a folder's files in
// name order, those of a subfolder where the subfolder's name sorts. A path that is not a
// folder (a file, a FIFO, a missing name) is taken as it is. Stops early, keeping what was
// found, once `cancel` is set.
void collectMediaFiles(const std::vector<std::string>& paths, const MediaFileRule& rule,
                       std::vector<std::string>& out, const std::atomic<bool>* cancel = nullptr);

} // namespace s::video
