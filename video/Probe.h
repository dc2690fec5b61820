#pragma once
// The probe engine: turns the path of a media file into a filled media information record.
// It opens the file with FFmpeg (through the bound functions of video/Ffmpeg.h), reads the
// container and every stream, opens a decoder per stream where one exists, copies what the
// program shows into the record and computes what FFmpeg does not give directly (overall bit
// rate, the rate of uncompressed audio, the display aspect ratio, the rate of a stream whose
// container does not state one). Meanwhile it writes a report of the stream and format
// sections through the "default" report writer (see video/report/ReportOutput.h).
//
// Only regular files are handed to FFmpeg, by the "file:" protocol, and FFmpeg may open no
// other protocol during a probe: a FIFO, a device or a socket is reported as not opened
// instead of blocking, and a playlist inside a file reaches nothing but local files.
#include "video/Kinoptic.h"

#include <atomic>
#include <string>

namespace s::video {

// What FFmpeg said during one probe. Given to probeMedia, it takes the probe's log messages:
// they are printed nowhere, and the last error-level line is kept here. Probes running at
// the same time on other threads keep theirs apart.
struct ProbeMessages {
    // The last error-level message without its line end ("file:/x/a.mp4: Invalid data found
    // when processing input"); empty when there was none.
    std::string lastError;
};

// Probes the file at `path` (full path, UTF-16). Never null; the caller owns the record and
// gives it back with release(). `exists` and `opened` say how far the probe got; fields it
// could not fill keep their reset values. Without bound FFmpeg libraries only `exists`,
// `filePath` and `fileName` are filled. Probes may run on several threads at once; each has
// state, report writer and messages of its own.
//
// `cancel`, when given, is watched while FFmpeg opens and reads the file: once it is set the
// probe gives up at FFmpeg's next read or packet (a few milliseconds) and the record is that
// of a file that could not be opened (`exists` and the names filled, `opened` false, no
// streams). A flag already set when the call begins opens nothing. The flag is only read.
//
// `messages`, when given, receives FFmpeg's messages of this probe (see ProbeMessages); without
// it they go to FFmpeg's log output.
Kinoptic* probeMedia(const char16_t* path, const std::atomic<bool>* cancel = nullptr,
                     ProbeMessages* messages = nullptr);

} // namespace s::video
