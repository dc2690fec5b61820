#include "video/Ffmpeg.h"

#include "platform/loader/Loader.h"
#include "platform/process/Process.h"
#include "platform/text/Text.h"
#include "system/win/DllLocater.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KN_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KN_LEAKS_CHECKED 1
#endif
#endif
#ifdef KN_LEAKS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace s::video::ffmpeg {

#define KN_FFMPEG_DEFINE_CALLED(name) decltype(&::name) name = nullptr;
#define KN_FFMPEG_DEFINE_RESOLVED(name) void* name = nullptr;
KN_FFMPEG_AVCODEC_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
KN_FFMPEG_AVDEVICE_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
KN_FFMPEG_AVFILTER_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
KN_FFMPEG_AVFORMAT_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
KN_FFMPEG_AVUTIL_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
KN_FFMPEG_SWRESAMPLE_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
KN_FFMPEG_SWSCALE_TABLE(KN_FFMPEG_DEFINE_CALLED, KN_FFMPEG_DEFINE_RESOLVED)
#undef KN_FFMPEG_DEFINE_CALLED
#undef KN_FFMPEG_DEFINE_RESOLVED

} // namespace s::video::ffmpeg

namespace s::video {

namespace {

// One name of a table and the pointer variable that receives its address. The address is
// copied into the variable byte for byte: on this platform a function's address and a data
// address have the same size and form (dlsym relies on that too).
struct Slot {
    const char* name;
    void* target;
};

#define KN_FFMPEG_SLOT(name) Slot{#name, static_cast<void*>(&ffmpeg::name)},

const Slot kAvcodecSlots[] = {KN_FFMPEG_AVCODEC_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
const Slot kAvdeviceSlots[] = {KN_FFMPEG_AVDEVICE_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
const Slot kAvfilterSlots[] = {KN_FFMPEG_AVFILTER_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
const Slot kAvformatSlots[] = {KN_FFMPEG_AVFORMAT_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
const Slot kAvutilSlots[] = {KN_FFMPEG_AVUTIL_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
const Slot kSwresampleSlots[] = {KN_FFMPEG_SWRESAMPLE_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
const Slot kSwscaleSlots[] = {KN_FFMPEG_SWSCALE_TABLE(KN_FFMPEG_SLOT, KN_FFMPEG_SLOT)};
#undef KN_FFMPEG_SLOT

#define KN_STRINGIFY2(x) #x
#define KN_STRINGIFY(x) KN_STRINGIFY2(x)

struct Library {
    const char16_t* fileName;
    const Slot* slots;
    int32_t slotCount;
};

template <std::size_t N> constexpr Library library(const char16_t* fileName, const Slot (&slots)[N]) {
    return Library{fileName, slots, static_cast<int32_t>(N)};
}

// File names from the major versions of the headers this code is compiled against.
const Library kLibraries[kFfmpegLibraryCount] = {
    library(u"libavcodec.so." KN_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), kAvcodecSlots),
    library(u"libavdevice.so." KN_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR), kAvdeviceSlots),
    library(u"libavfilter.so." KN_STRINGIFY(LIBAVFILTER_VERSION_MAJOR), kAvfilterSlots),
    library(u"libavformat.so." KN_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), kAvformatSlots),
    library(u"libavutil.so." KN_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), kAvutilSlots),
    library(u"libswresample.so." KN_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), kSwresampleSlots),
    library(u"libswscale.so." KN_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), kSwscaleSlots),
};

void writeToStandardError(const char16_t* text) {
    std::u16string wide(text);
    int32_t needed = plat::text::fromWide(plat::text::kCodePageUtf8, wide.data(),
                                          static_cast<int32_t>(wide.size()), nullptr, 0);
    if (needed < 0) return;
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    plat::text::fromWide(plat::text::kCodePageUtf8, wide.data(), static_cast<int32_t>(wide.size()),
                         narrow.data(), needed);
    narrow.push_back('\n');
    std::fwrite(narrow.data(), 1, narrow.size(), stderr);
    std::fflush(stderr);
}

BindMessageSink gMessageSink = &writeToStandardError;

void showMessage(const std::u16string& text) {
    gMessageSink(text.c_str());
}

std::u16string widen(const char* ascii) {
    std::u16string out;
    for (; *ascii; ++ascii)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii)));
    return out;
}

// Bind state of one library: each step runs once per process.
struct BindState {
    bool bound = false;
    bool result = false;
    // Closed for want of use after a successful bind: the next use opens and binds it again.
    bool reopen = false;
};

// The outcome of one load (the full set, or the probe's libraries), decided once.
enum class Outcome : uint8_t { kNotRun, kComplete, kIncomplete };

// All load state, guarded by one lock: the loads may be asked for from several threads, and
// each library is bound (and its messages shown) only once.
struct LoadState {
    // Recursive: the message sink runs under it and may ask whether FFmpeg is loaded.
    std::recursive_mutex mutex;
    BindState libraries[kFfmpegLibraryCount];
    Outcome full = Outcome::kNotRun;
    Outcome probe = Outcome::kNotRun;
    bool initialised = false;
    bool unloaded = false;
    // FFmpeg's log is to be silent (setFfmpegLogQuiet); applied once the libraries are bound.
    bool logQuiet = false;
    // Loads started by startFfmpegLoad() that have not finished, the threads running them,
    // and the signal of their end: ffmpegLoaded() waits for them.
    int32_t pendingLoads = 0;
    std::vector<std::thread::id> loaders;
    std::condition_variable_any loadEnded;
    // FfmpegUse objects alive: the libraries are not closed while there is one.
    int32_t users = 0;
    // Close the libraries whenever the last use ends (setFfmpegReleasedWhenIdle), at once or
    // `releaseAfterMs` later; `idleSince` is when the last use ended (none while one is alive),
    // and the thread that closes them later is started on the first such end.
    bool releaseWhenIdle = false;
    uint32_t releaseAfterMs = 0;
    std::optional<std::chrono::steady_clock::time_point> idleSince;
    bool closerStarted = false;
    std::condition_variable_any closerWake;
    // Closed for want of use; the next use or load opens them again.
    bool released = false;
    uint64_t closings = 0;
};

// Lives as long as the process, like the libraries: threads may still ask at exit.
LoadState& loadState() {
    static LoadState& state = *new LoadState;
    return state;
}

using s::system::win::DllLocater;

// Each library's locater is built on the first bind of that library and is never destroyed:
// the library stays mapped until the process is gone, or until releaseIfIdle() closes it
// while nothing uses it (and a later use opens it again). Unloading it from a static destructor
// would pull code and data from under FFmpeg's own exit handlers and from under any static
// that still holds an FFmpeg object, and leak checkers would lose the library's globals.
template <int32_t Index> DllLocater& locaterOf() {
    static DllLocater& locater = *new DllLocater(kLibraries[Index].fileName);
    return locater;
}

DllLocater& (*const kLocaters[kFfmpegLibraryCount])() = {
    &locaterOf<0>, &locaterOf<1>, &locaterOf<2>, &locaterOf<3>, &locaterOf<4>, &locaterOf<5>, &locaterOf<6>};

// What a library allocates while it is opened (its constructors, and those of the dozens of
// libraries it pulls in) only its own globals hold; once it is closed for want of use, a leak
// checker would count that as lost by the program. It is not counted.
class OpeningNotLeakChecked {
  public:
#ifdef KN_LEAKS_CHECKED
    OpeningNotLeakChecked() { __lsan_disable(); }
    ~OpeningNotLeakChecked() { __lsan_enable(); }
#else
    OpeningNotLeakChecked() {}
#endif
    OpeningNotLeakChecked(const OpeningNotLeakChecked&) = delete;
    OpeningNotLeakChecked& operator=(const OpeningNotLeakChecked&) = delete;
};

DllLocater& openedLocater(int32_t index) {
    const OpeningNotLeakChecked opening;
    return kLocaters[index]();
}

bool runBindStep(int32_t index) {
    const Library& lib = kLibraries[index];
    DllLocater& locater = openedLocater(index);
    if (locater.module) {
        for (int32_t i = 0; i < lib.slotCount; ++i) {
            void* address = plat::loader::resolve(locater.module, lib.slots[i].name);
            std::memcpy(lib.slots[i].target, &address, sizeof address);
        }
        bool complete = true;
        for (int32_t i = 0; i < lib.slotCount; ++i) {
            void* address = nullptr;
            std::memcpy(&address, lib.slots[i].target, sizeof address);
            if (!address) {
                showMessage(std::u16string(lib.fileName) + u": " + widen(lib.slots[i].name) + u" not found!");
                complete = false;
                break;
            }
        }
        if (complete) return true;
    }
    std::u16string text = u"Failed to Load ";
    text += lib.fileName;
    text += u"!!\nError Code - ";
    text += widen(std::to_string(static_cast<uint32_t>(plat::loader::lastError())).c_str());
    showMessage(text);
    return false;
}

bool bindLibrary(int32_t index) {
    BindState& state = loadState().libraries[index];
    if (!state.bound) {
        state.bound = true;
        state.result = runBindStep(index);
    }
    return state.result;
}

// The libraries whose functions the probe calls (indices into kLibraries), in the order they
// depend on each other: libavutil, libavcodec, libavformat.
constexpr int32_t kProbeLibraries[] = {4, 0, 3};

// Sets FFmpeg's log level from `logQuiet`: nothing at all, or FFmpeg's own default. The
// level setter is bound by address only; its type is FFmpeg's declaration.
void applyLogLevel(const LoadState& state) {
    if (!ffmpeg::av_log_set_level) return;
    auto setLevel = reinterpret_cast<decltype(&::av_log_set_level)>(ffmpeg::av_log_set_level);
    setLevel(state.logQuiet ? AV_LOG_QUIET : AV_LOG_INFO);
}

// FFmpeg's global initialisation that the probe relies on, once per process.
void initialiseOnce(LoadState& state) {
    if (state.initialised) return;
    state.initialised = true;
    // Skip repeated log lines. This release registers its codecs and formats by itself.
    ffmpeg::av_log_set_flags(AV_LOG_SKIP_REPEATED);
    if (state.logQuiet) applyLogLevel(state);
    ffmpeg::avformat_network_init();
}

bool usable(const LoadState& state, Outcome outcome) {
    return outcome == Outcome::kComplete && !state.unloaded && !state.released;
}

bool anyUsable(const LoadState& state) {
    return usable(state, state.full) || usable(state, state.probe);
}

// How many loads the calling thread is inside: their message sink may ask ffmpegLoaded(),
// which must then answer at once instead of waiting for a load that waits for it.
thread_local int32_t tLoadDepth = 0;
struct LoadDepth {
    LoadDepth() { ++tLoadDepth; }
    ~LoadDepth() { --tLoadDepth; }
};

// Runs a load started by startFfmpegLoad() on the calling thread. However it ends, even by
// an exception (which counts as a failed load), the load is no longer under way afterwards,
// so nothing waits for it for ever.
bool runStartedLoad(LoadState& state, bool (*load)()) {
    {
        std::lock_guard lock(state.mutex);
        state.loaders.push_back(std::this_thread::get_id());
    }
    bool loaded = false;
    try {
        loaded = load();
    } catch (...) {
        loaded = false;
    }
    std::lock_guard lock(state.mutex);
    --state.pendingLoads;
    std::erase(state.loaders, std::this_thread::get_id());
    state.loadEnded.notify_all();
    return loaded;
}

// Waits, with the lock held by `lock`, until no load started by startFfmpegLoad() is under
// way. Its own thread, and any thread inside a load (the message sink asks while the load
// reports), do not wait.
void waitForStartedLoads(LoadState& state, std::unique_lock<std::recursive_mutex>& lock) {
    const std::thread::id self = std::this_thread::get_id();
    state.loadEnded.wait(lock, [&] {
        return state.pendingLoads == 0 || tLoadDepth > 0 ||
               std::find(state.loaders.begin(), state.loaders.end(), self) != state.loaders.end();
    });
}

// The order libraries are opened again in, each after those it depends on (avutil,
// swresample, swscale, avcodec, avformat, avfilter, avdevice), and the order they are closed
// in, each before those it depends on.
constexpr int32_t kOpenOrder[] = {4, 5, 6, 0, 3, 2, 1};
constexpr int32_t kCloseOrder[] = {1, 2, 3, 0, 6, 5, 4};

void clearSlots(int32_t index) {
    const Library& lib = kLibraries[index];
    void* const none = nullptr;
    for (int32_t i = 0; i < lib.slotCount; ++i) std::memcpy(lib.slots[i].target, &none, sizeof none);
}

// Opens and binds again what releaseIfIdle() closed, with the messages of a first bind when
// a library cannot be opened or lacks a name now; a load that was complete and is no longer
// answers false from then on. Called with the lock held.
void reopenIfReleased(LoadState& state) {
    if (!state.released || state.unloaded) return;
    LoadDepth inLoad;
    state.released = false;
    for (int32_t index : kOpenOrder) {
        BindState& lib = state.libraries[index];
        if (!lib.reopen) continue;
        lib.reopen = false;
        {
            const OpeningNotLeakChecked opening;
            (void)kLocaters[index]().load(kLibraries[index].fileName);
        }
        lib.result = runBindStep(index);
    }
    for (int32_t index = 0; index < kFfmpegLibraryCount; ++index) {
        if (state.libraries[index].result) continue;
        state.full = state.full == Outcome::kNotRun ? Outcome::kNotRun : Outcome::kIncomplete;
        if (std::find(std::begin(kProbeLibraries), std::end(kProbeLibraries), index) != std::end(kProbeLibraries))
            state.probe = state.probe == Outcome::kNotRun ? Outcome::kNotRun : Outcome::kIncomplete;
    }
    if (!anyUsable(state)) return;
    initialiseOnce(state);
    if (usable(state, state.full)) ffmpeg::avdevice_register_all();
}

// See releaseFfmpegIfIdle(). Called with the lock held.
bool releaseIfIdle(LoadState& state) {
    if (state.users > 0 || state.pendingLoads > 0 || !anyUsable(state)) return false;
    if (state.initialised) {
        ffmpeg::avformat_network_deinit();
        state.initialised = false;
    }
#ifdef KN_LEAKS_CHECKED
    // The leak checker reads each thread's thread-local blocks at the end and faults on those
    // of a library closed meanwhile: under it, what FFmpeg pulled in with such blocks stays.
    (void)plat::loader::keepLibrariesWithThreadLocals();
#endif
    for (int32_t index : kCloseOrder) {
        BindState& lib = state.libraries[index];
        if (!lib.bound || !lib.result) continue;
        clearSlots(index);
        kLocaters[index]().unload();
        lib.reopen = true;
    }
    state.released = true;
    ++state.closings;
    return true;
}

// The thread that closes the libraries `releaseAfterMs` after the last use ended, unless a use
// came meanwhile; what they held then goes back to the system. It waits for the rest of the
// process's life.
void closeAfterIdle(LoadState& state) {
    std::unique_lock lock(state.mutex);
    for (;;) {
        if (!state.idleSince || !state.releaseWhenIdle) {
            state.closerWake.wait(lock);
            continue;
        }
        const auto due = *state.idleSince + std::chrono::milliseconds(state.releaseAfterMs);
        if (std::chrono::steady_clock::now() < due) {
            state.closerWake.wait_until(lock, due);
            continue;
        }
        state.idleSince.reset();
        if (state.users == 0 && releaseIfIdle(state)) {
            lock.unlock();
            (void)plat::process::trimWorkingSet(); // how much it gave back is not needed here
            lock.lock();
        }
    }
}

// Starts the closing thread once; false when no thread could be had (the caller closes at once).
bool startCloser(LoadState& state) {
    if (state.closerStarted) return true;
    try {
        std::thread(&closeAfterIdle, std::ref(state)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    state.closerStarted = true;
    return true;
}

} // namespace

bool loadFfmpegLibraries() {
    LoadDepth inLoad;
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    reopenIfReleased(state);
    if (state.full == Outcome::kNotRun) {
        bool all = true;
        for (int32_t i = 0; i < kFfmpegLibraryCount; ++i) {
            if (!bindLibrary(i)) all = false;
        }
        if (all) {
            initialiseOnce(state);
            // Only the devices still ask to be registered.
            ffmpeg::avdevice_register_all();
        }
        state.full = all ? Outcome::kComplete : Outcome::kIncomplete;
    }
    return usable(state, state.full);
}

bool loadFfmpegForProbe() {
    LoadDepth inLoad;
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    reopenIfReleased(state);
    if (state.probe == Outcome::kNotRun) {
        // After a full load the probe's libraries are bound already: this only reads their
        // outcome, whatever became of the others.
        bool all = true;
        for (int32_t index : kProbeLibraries) {
            if (!bindLibrary(index)) all = false;
        }
        if (all) initialiseOnce(state);
        state.probe = all ? Outcome::kComplete : Outcome::kIncomplete;
    }
    return usable(state, state.probe);
}

void unloadFfmpegLibraries() {
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    // Closed for want of use, the initialisation is undone already.
    if ((state.initialised || state.released) && !state.unloaded) {
        if (state.initialised) ffmpeg::avformat_network_deinit();
        state.unloaded = true;
    }
}

bool ffmpegLoaded() {
    LoadState& state = loadState();
    std::unique_lock lock(state.mutex);
    // A load under way decides the answer.
    waitForStartedLoads(state, lock);
    return anyUsable(state);
}

FfmpegUse::FfmpegUse() {
    LoadState& state = loadState();
    std::unique_lock lock(state.mutex);
    waitForStartedLoads(state, lock);
    reopenIfReleased(state);
    ++state.users;
    state.idleSince.reset();
    loaded_ = anyUsable(state);
}

FfmpegUse::~FfmpegUse() {
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    if (--state.users > 0 || !state.releaseWhenIdle) return;
    if (state.releaseAfterMs == 0 || !startCloser(state)) {
        (void)releaseIfIdle(state);
        return;
    }
    state.idleSince = std::chrono::steady_clock::now();
    state.closerWake.notify_all();
}

void setFfmpegReleasedWhenIdle(bool released, uint32_t afterMs) {
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    state.releaseWhenIdle = released;
    state.releaseAfterMs = released ? afterMs : 0;
    state.closerWake.notify_all();
}

bool releaseFfmpegIfIdle() {
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    return releaseIfIdle(state);
}

uint64_t ffmpegClosings() {
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    return state.closings;
}

std::future<bool> startFfmpegLoad(bool (*load)()) {
    LoadState& state = loadState();
    {
        std::lock_guard lock(state.mutex);
        ++state.pendingLoads;
    }
    try {
        return std::async(std::launch::async, [&state, load] { return runStartedLoad(state, load); });
    } catch (const std::system_error&) {
        // No thread to be had: the load runs here, before anything can wait for it.
        std::promise<bool> done;
        done.set_value(runStartedLoad(state, load));
        return done.get_future();
    }
}

void setFfmpegLogQuiet(bool quiet) {
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    state.logQuiet = quiet;
    if (state.initialised && !state.unloaded) applyLogLevel(state);
}

void setBindMessageSink(BindMessageSink sink) {
    gMessageSink = sink ? sink : &writeToStandardError;
}

void* ffmpegLookup(int32_t index, const char* name) {
    if (index < 0 || index >= kFfmpegLibraryCount || !name) return nullptr;
    LoadState& state = loadState();
    std::lock_guard lock(state.mutex);
    if (state.released || !state.libraries[index].bound || !state.libraries[index].result) return nullptr;
    return plat::loader::resolve(kLocaters[index]().module, name);
}

const char16_t* ffmpegLibraryFileName(int32_t index) {
    if (index < 0 || index >= kFfmpegLibraryCount) return nullptr;
    return kLibraries[index].fileName;
}

int32_t ffmpegTableSize(int32_t index) {
    if (index < 0 || index >= kFfmpegLibraryCount) return 0;
    return kLibraries[index].slotCount;
}

} // namespace s::video
