#pragma once
#include "app/text/ITextSource.h"
#include "app/text/ViewSettings.h"
#include "core/thread/Pool.h"

#include <atomic>
#include <cstdint>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::video {
class Kinoptic;
}

namespace s::app::text {

using s::str::strbuffer::StrBuffer;

// The value fields of the Summary rows, in the order of the page.
enum SummaryRow : int32_t {
    kRowFileName = 0,
    kRowSize,
    kRowFormatName,
    kRowFormatDuration,
    kRowFormatBitRate,
    kRowFormatMetadata,
    kRowVideoCodecName,
    kRowVideoCodecTag,
    kRowVideoSize,
    kRowVideoFrameRate,
    kRowVideoBitRate,
    kRowAudioCodecName,
    kRowAudioChannels,
    kRowAudioSampleRate,
    kRowAudioSampleFormat,
    kRowAudioBitRate,
    kRowCount
};

// What the file system says about the dropped path, gathered before the Summary is
// built: the Summary is only written for an existing path that is not a directory.
struct FileFacts {
    bool valid = false;       // the path is not empty
    bool exists = false;      // something is there
    bool isDirectory = false;
    bool isRegular = false;   // a plain file (not a directory, pipe or device)
    int64_t size = 0;         // bytes, as the file system reports them; 0 when unknown
};

// Asks the file system about `path` (UTF-16). Never fails: what cannot be read stays false.
FileFacts readFileFacts(const char16_t* path);
// The file name with extension: what follows the last '/' of the path.
void fileNameOf(const char16_t* path, StrBuffer* name);

// The probe the composition calls: a filled record the caller releases, never null.
using ProbeFn = s::video::Kinoptic* (*)(const char16_t* path, void* user);

// Everything the information texts produce for one file: the Summary rows' value fields,
// the Summary text, the Detailed text, and the numbers and names the window keeps so that
// it can format a row again when the user changes a unit or separator option.
//
// The texts end their lines with "\n"; a control that wants "\r\n" converts on its own.
class InformationText : public s::base::IObject, public virtual s::thread::IPoolable {
    S_POOLED_OBJECT(InformationText, u"s_app_text_InformationText")

public:
    InformationText();
    ~InformationText() override;
    InformationText(const InformationText&) = delete;
    InformationText& operator=(const InformationText&) = delete;

    // Empty texts, zero numbers.
    void reset() override;

    // The whole run for one dropped path: the Summary from a first probe (only for a path
    // that exists and is not a directory), the Detailed text from a second probe. Both
    // records are released before it returns.
    // Without a probe function the program's probe engine is used, and `cancel` is handed to
    // it: set from another thread, it makes the running probe give up at once (its record is
    // that of a file not opened). Once the flag is set the second probe is not made and the
    // Detailed text stays empty, whichever probe function runs.
    void composeInformation(const char16_t* path, const ViewSettings& view, ITextSource& texts,
                            ProbeFn probe = nullptr, void* user = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

    // The Summary rows and text from record r1. `name` is the file name, `file` what the
    // file system said (its size is the one shown). Rows that are off stay empty.
    void composeSummary(const StrBuffer* name, const FileFacts& file, const s::video::Kinoptic& r1,
                        const ViewSettings& view, ITextSource& texts);
    // The Detailed text from record r2 (no view setting applies).
    void composeDetailed(const s::video::Kinoptic& r2, ITextSource& texts);

    // Empties every value field and the Summary text.
    void clearSummary();

    StrBuffer* field(int32_t row) const { return fields[row]; }

    StrBuffer* fields[kRowCount] = {};
    StrBuffer* summary = nullptr;
    StrBuffer* detailed = nullptr;

    // Remembered for formatting a row again.
    int64_t fileSize = 0;
    int64_t formatBitRate = 0;
    int64_t videoBitRate = 0; // as shown, which may be the container's rate less the audio's
    int64_t audioBitRate = 0;
    int64_t sampleRate = 0;
    int64_t width = 0;
    int64_t height = 0;
    int64_t sarNum = 0;
    int64_t sarDen = 0;
    int64_t darNum = 0;
    int64_t darDen = 0;
    StrBuffer* formatShortName = nullptr;
    StrBuffer* formatLongName = nullptr;
    StrBuffer* videoShortName = nullptr;
    StrBuffer* videoLongName = nullptr;
    StrBuffer* audioShortName = nullptr;
    StrBuffer* audioLongName = nullptr;

private:
    void clearRemembered();
    void summarizeVideo(const s::video::Kinoptic& r1, const ViewSettings& view, ITextSource& texts);
    void summarizeAudio(const s::video::Kinoptic& r1, const ViewSettings& view, ITextSource& texts);
};

} // namespace s::app::text
