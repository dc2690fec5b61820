#!/usr/bin/env python3
"""Start-up and resident memory of the window program against mediainfo-gui, side by side.

    bench/app/startup_vs_peer.py [BUILD_DIR]

BUILD_DIR holds a built tree (default: build-rel; build it with -DCMAKE_BUILD_TYPE=Release).
Both programs are started the same way, on one Xvfb screen managed by openbox, with the same
file on the command line and settings of their own that persist from run to run (the first,
uncounted round makes them); the runs alternate between them
(RUNS, default 9, runs each). A run's start-up time goes from exec to the program's first top-
level window being viewable; its resident memory is read 2 s later (SETTLE seconds), then the
program is ended. Prints the medians and the ratios kinoptic / peer, and the goals: start-up
at most 0.8 times the peer's, resident memory at most 1.0 times.

mediainfo-gui is a peer for this measurement only: install it for the benchmark
(apt-get install mediainfo-gui), never as a dependency. FILE=path picks another media file
than the generated one.
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build-rel")
KINOPTIC = os.path.join(BUILD, "app", "kinoptic")
PEER = "mediainfo-gui"
RUNS = int(os.environ.get("RUNS", "9"))
SETTLE = float(os.environ.get("SETTLE", "2"))
START_GOAL = 0.8
MEMORY_GOAL = 1.0


def die(message):
    print(f"startup_vs_peer: {message}", file=sys.stderr)
    sys.exit(2)


for tool in ("Xvfb", "openbox", PEER, "ffmpeg"):
    if not shutil.which(tool):
        die(f"{tool} is not installed")
if not os.access(KINOPTIC, os.X_OK):
    die(f"{KINOPTIC} not found; build the tree first")

# --- a little Xlib through ctypes: find a process's viewable top-level window --------------
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
Window = ctypes.c_ulong
Atom = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class XWindowAttributes(ctypes.Structure):
    # Only map_state is read; the fields before it fix its offset.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
IS_VIEWABLE = 2
# The server's errors for windows that went away between two requests are expected here.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = ERROR_HANDLER(lambda display, event: 0)
x11.XSetErrorHandler(_ignore_errors)


class Screen:
    def __init__(self, name):
        self.display = x11.XOpenDisplay(name.encode())
        if not self.display:
            die(f"cannot open display {name}")
        self.root = x11.XDefaultRootWindow(self.display)
        self.client_list = x11.XInternAtom(self.display, b"_NET_CLIENT_LIST", 0)
        self.pid_atom = x11.XInternAtom(self.display, b"_NET_WM_PID", 0)

    def _longs(self, window, atom):
        kind, fmt, count, after = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if x11.XGetWindowProperty(self.display, window, atom, 0, 4096, 0, 0, ctypes.byref(kind),
                                  ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                  ctypes.byref(data)) != 0 or not data:
            return []
        values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]) \
            if fmt.value == 32 else []
        x11.XFree(data)
        return values

    def viewable_window_of(self, pid):
        """A viewable managed window whose _NET_WM_PID is pid, or None."""
        for window in self._longs(self.root, self.client_list):
            if pid not in self._longs(window, self.pid_atom):
                continue
            attributes = XWindowAttributes()
            if x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) and \
                    attributes.map_state == IS_VIEWABLE:
                return window
        return None


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run_once(command, env, screen):
    """Seconds from exec to a viewable window, and the resident KiB SETTLE s later."""
    begin = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = begin + 20
        while screen.viewable_window_of(process.pid) is None:
            if process.poll() is not None:
                die(f"{command[0]} ended before showing a window")
            if time.perf_counter() > deadline:
                die(f"{command[0]} showed no window within 20 s")
            time.sleep(0.001)
        elapsed = time.perf_counter() - begin
        time.sleep(SETTLE)
        return elapsed, resident_kib(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    work = tempfile.mkdtemp(prefix="kn_startup_")
    xvfb = openbox = None
    try:
        media = os.environ.get("FILE")
        if not media:
            media = os.path.join(work, "clip.mp4")
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-c:a", "aac",
                            "-shortest", media], check=True)
        display = ":%d" % (90 + os.getpid() % 500)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                break
            time.sleep(0.05)
        env = {k: v for k, v in os.environ.items() if k in ("PATH", "LANG", "LC_ALL", "USER")}
        env["DISPLAY"] = display
        openbox = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        screen = Screen(display)
        net_check = x11.XInternAtom(screen.display, b"_NET_SUPPORTING_WM_CHECK", 0)
        for _ in range(200):
            if screen._longs(screen.root, net_check):
                break
            time.sleep(0.05)

        programs = {"kinoptic": [KINOPTIC, media], PEER: [PEER, media]}
        results = {name: ([], []) for name in programs}
        # Each program keeps its settings from run to run, as on a user's desktop; the first
        # round makes them and warms the file cache, and is not counted.
        homes = {}
        for name in programs:
            homes[name] = tempfile.mkdtemp(dir=work)
            os.mkdir(os.path.join(homes[name], "run"), 0o700)
        for run in range(RUNS + 1):
            for name, command in programs.items():
                home = homes[name]
                run_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                               XDG_RUNTIME_DIR=os.path.join(home, "run"),
                               XDG_CACHE_HOME=os.path.join(home, "cache"))
                elapsed, rss = run_once(command, run_env, screen)
                if run > 0:
                    results[name][0].append(elapsed)
                    results[name][1].append(rss)

        print(f"{RUNS} interleaved runs each, exec to first viewable window; resident memory "
              f"{SETTLE:g} s later (Xvfb + openbox, {os.path.basename(media)})")
        print(f"{'program':<16} {'start median':>13} {'min':>9} {'max':>9} {'resident median':>16}")
        medians = {}
        for name, (times, memory) in results.items():
            medians[name] = (statistics.median(times), statistics.median(memory))
            print(f"{name:<16} {medians[name][0] * 1000:10.1f} ms {min(times) * 1000:6.1f} ms "
                  f"{max(times) * 1000:6.1f} ms {medians[name][1] / 1024:12.1f} MiB")
        start_ratio = medians["kinoptic"][0] / medians[PEER][0]
        memory_ratio = medians["kinoptic"][1] / medians[PEER][1]
        print(f"start-up ratio kinoptic/{PEER}: {start_ratio:.2f} (goal <= {START_GOAL}) "
              f"{'met' if start_ratio <= START_GOAL else 'NOT met'}")
        print(f"resident memory ratio kinoptic/{PEER}: {memory_ratio:.2f} (goal <= {MEMORY_GOAL}) "
              f"{'met' if memory_ratio <= MEMORY_GOAL else 'NOT met'}")
        return 0 if start_ratio <= START_GOAL and memory_ratio <= MEMORY_GOAL else 1
    finally:
        for process in (openbox, xvfb):
            if process:
                process.terminate()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
