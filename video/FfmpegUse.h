#pragma once
// Holding FFmpeg's libraries open while they are used, and closing them when nothing uses
// them. Apart from video/Ffmpeg.h, which brings FFmpeg's own headers, for code that only
// marks where it uses FFmpeg.
#include <cstdint>

namespace s::video {

// Keeps FFmpeg's libraries open while it lives: whatever calls FFmpeg (a probe, a walk that
// reads the first bytes of files, a run of several files) holds one for as long as it does.
// Made while a load started by startFfmpegLoad() runs, it waits for the load, as
// ffmpegLoaded() does. When the libraries were closed for want of use, it opens and binds
// them again, with the messages of a first load if that fails now (through the same sink),
// and runs FFmpeg's global initialisation again. loaded() is true when FFmpeg may be called.
// Uses nest, on one thread and across threads.
class FfmpegUse {
  public:
    FfmpegUse();
    ~FfmpegUse();
    FfmpegUse(const FfmpegUse&) = delete;
    FfmpegUse& operator=(const FfmpegUse&) = delete;
    bool loaded() const { return loaded_; }

  private:
    bool loaded_ = false;
};

// Whether the libraries close each time the last FfmpegUse ends (off by default), at once or
// `afterMs` later unless a use came meanwhile (then they close that long after its end). For a
// program that probes now and then and is idle in between: closing gives back the memory of
// FFmpeg and the dozens of libraries it pulls in, and the next use opens them again; with a
// delay, uses that follow each other closely do not open them again each time. A delayed close
// also gives what the libraries held back to the system.
void setFfmpegReleasedWhenIdle(bool released, uint32_t afterMs = 0);

// How long the window program keeps the libraries open after a run: drops and runs that come
// one after another find them open.
constexpr uint32_t kFfmpegIdleCloseMs = 1000;

// Closes the libraries now when they are open, no FfmpegUse holds them and no load started by
// startFfmpegLoad() is under way: FFmpeg's global initialisation is undone (network), the
// libraries are closed (each one's dependants first) and every bound name is cleared. True
// when they were closed. Nothing outside the libraries may keep an address inside them past
// its use; addresses found with ffmpegLookup() are looked up again after ffmpegClosings()
// changed.
bool releaseFfmpegIfIdle();

// How many times the libraries were closed for want of use: an address found with
// ffmpegLookup(), or a setting given to FFmpeg once (its log callback), belongs to the opening
// it was made in.
uint64_t ffmpegClosings();

} // namespace s::video
