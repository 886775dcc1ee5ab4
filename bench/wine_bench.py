#!/usr/bin/env python3
"""The programs under Wine against minimal programs that do the same job and
nothing more, run in turns in one session (ours, minimal, ours, minimal...)
on fresh copies of one booted prefix; the medians, their ratios and the aims.

The minimal programs are plain C, built here with mingw (static, GUI):
  bare_tray.exe      a hidden window, one tray icon, a message loop;
  launch_rule.exe    the log-on rule: reads the same list file, waits the
                     start-up delay on the message queue, opens due entries
                     with ShellExecuteW, puts its tray icon up;
  launch_rule_whole.exe  the same built with -DSAMPLE_LOAD -DWITH_ABOUT:
                     the rule, the whole machine's processor load
                     (GetSystemTimes) at the start and at each tick, as the
                     launcher's journal takes it, and the About window a
                     log-on start shows at 3 s (faded in, closed 8 s later):
                     the floor of the launcher's whole job in the tray, which
                     the tray figures are shown against too;
  bare_listbox.exe   a window with an owner-drawn list box of 32767 rows;
  bare_winhttp.exe   one WinHTTP GET of the address the updater reads.

What is measured, and how:
  - sizes: the files as built, against bare_tray.exe and bare_winhttp.exe;
  - log-on runs of a list whose entries are all 600 s away (nothing opens
    while the run is watched), a start-up delay of 1 s: the time from the
    start to the tray icon (its pixels read from the X screen every 5 ms,
    as the end-to-end tests see it) less that second; the CPU of the
    program's process (every thread's run time from /proc/<pid>/task/*/
    schedstat, in ns, threads that ended counted at their last reading)
    from its start to 15 s, then over 60 s in the tray (15 s to 75 s), and
    over 30 s (15 s to 45 s) for the 2- and the 32767-entry lists; its PSS
    (/proc/<pid>/smaps_rollup) at the end. The wineserver's CPU over the
    same windows is shown beside, not judged: it serves every process of
    the prefix and cannot be shared out between them;
  - the editor (`_startivella.exe edit`, 2 and 32767 entries) and the bare
    list box: from the start to their window mapped on the X screen;
  - the updater's daily check against a loopback http server whose page
    offers nothing new, and the bare GET of that page: the peak resident
    memory of the process (ru_maxrss from wait4);
  - what the log-on journal costs a run: 32767-entry log-on runs whose
    first entry is due at once, of the launcher and of the same launcher
    built to record nothing (--silent, STARTIVELLA_JOURNAL_MUET), in turns:
    the time from the start to the first opening and to the tray icon;
    and, with 20 kept runs of 32767 entries each in the journal's folder
    (written here as the recorder writes a run whose every entry opened), a
    log-on run's journal window opened from the tray menu: the time from
    the click on "Journal de démarrage" to the window mapped, against the
    editor's start with the 32767-entry list; the tray process's PSS before
    the opening and once the window is closed again.

`--short`, one run of each and shorter tray windows, is what CI runs to see
that the benchmark itself works: no aim is judged, and it ends non-zero only
when something measured nothing. The full run ends non-zero when an aim is
not held, too."""

import argparse
import ctypes
import functools
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
import harness  # noqa: E402
import run_e2e as e2e  # noqa: E402

KIB = 1024
TEMPO = 1            # the start-up delay of the log-on runs, seconds
BIG = 32767          # the longest list
GROUPS = ("tray", "editor", "updater", "journal")
EDITOR_TITLE = "^Startivella : Lanceur de programmes$"
JOURNAL_TITLE = "^Startivella - Journal de démarrage$"
MENU_JOURNAL = 3     # the tray menu's "Journal de démarrage"
SYNTHETIC = "2026-12-"  # the names of the runs the benchmark writes
BARE_LIST_TITLE = "^Liste nue$"


# --- the minimal programs ---

def build_minimal(folder):
    """The C programs of bench/, built into the folder: {name: path}."""
    folder.mkdir(parents=True, exist_ok=True)
    rule = ["-lshell32", "-lole32", "-ladvapi32"]
    # name: (source, flags and libraries)
    builds = {"bare_tray": ("bare_tray", ["-lshell32"]), "launch_rule": ("launch_rule", rule),
              "launch_rule_whole": ("launch_rule", ["-DSAMPLE_LOAD", "-DWITH_ABOUT", *rule]),
              "bare_listbox": ("bare_listbox", []), "bare_winhttp": ("bare_winhttp", ["-lwinhttp"]),
              "start_raw": ("start_raw", [])}
    out = {}
    for name, (source, extra) in builds.items():
        exe = folder / f"{name}.exe"
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-Wall", "-Wextra", "-Werror", "-municode", "-mwindows",
                        "-static", "-s", "-o", str(exe), str(HERE / f"{source}.c"), *extra], check=True)
        out[name] = exe
    return out


# --- what is read of a process and of the screen ---

class Cpu:
    """The run time of every thread of a process, in ms; a thread that ended
    keeps its last reading."""

    def __init__(self, pid):
        self.pid = pid
        self.seen = {}

    def ms(self):
        try:
            tids = os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            tids = []
        for tid in tids:
            try:
                self.seen[tid] = int(Path(f"/proc/{self.pid}/task/{tid}/schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return sum(self.seen.values()) / 1e6


def pss_kb(pid):
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def wineserver_pid(prefix):
    """The pid of the prefix's wineserver, or None."""
    want = f"WINEPREFIX={prefix}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if not Path(f"/proc/{entry}/comm").read_text().startswith("wineserver"):
                continue
            if want in Path(f"/proc/{entry}/environ").read_bytes().split(b"\0"):
                return int(entry)
        except OSError:
            continue
    return None


class Screen:
    """The X screen read directly (libX11 through ctypes): a 12x12 square in
    a few hundred microseconds, where `import` takes tens of milliseconds."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open the display " + display)
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def tray_icon_up(self):
        """What run_e2e.tray_icon_up judges: a fifth of the square around
        the icon's place coloured (the task bar is white or grey)."""
        x, y = e2e.TRAY_ICON
        img = self.x.XGetImage(self.dpy, self.root, x - 6, y - 6, 12, 12, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            return False
        im = img.contents
        coloured = 0
        for row in range(12):
            line = ctypes.string_at(ctypes.addressof(im.data.contents) + row * im.bytes_per_line, 12 * 4)
            coloured += sum(1 for i in range(0, 48, 4) if max(line[i:i + 3]) - min(line[i:i + 3]) > 40)
        self.x.XFree(im.data)
        self.x.XFree(img)
        return coloured > 144 // 5

    def close(self):
        self.x.XCloseDisplay(self.dpy)


# --- the runs ---

class Run(e2e.Session):
    """One fresh prefix copy, its desktop drawn, a program folder."""

    def place(self, exe, name=None):
        target = self.prog / (name or exe.name)
        shutil.copy(exe, target)
        return target

    def far_list(self, entries):
        """A list whose every entry is 600 s or more away."""
        far = self.winpath(self.prog / "far")
        self.write_list([(1, f"{far}{i}.exe", 600 + i % 60) for i in range(entries)])

    def launch(self, exe, *args):
        t0 = time.monotonic()
        p = subprocess.Popen(["wine", str(exe), *args], env=self.wine.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p, t0


def tray_run(ctx, label, exe, entries, span_long, span_short):
    """A log-on run watched for 15 s + span_long: the time to the icon less
    the delay, the CPU at 15 s and over both tray windows, the PSS at the end."""
    r = Run(ctx, label)
    try:
        target = r.place(exe)
        r.far_list(entries)
        r.set_tempo(TEMPO)
        server = Cpu(wineserver_pid(r.wine.prefix) or 0)
        s0 = server.ms()
        p, t0 = r.launch(target)
        cpu = Cpu(p.pid)
        icon = None
        marks = {}
        at = {"start": 15, "short": 15 + span_short, "long": 15 + span_long}
        while p.poll() is None:
            now = time.monotonic() - t0
            if icon is None and ctx.screen.tray_icon_up():
                icon = (now - TEMPO) * 1000
            for k, t in at.items():
                if k not in marks and now >= t:
                    marks[k] = (cpu.ms(), server.ms())
            if len(marks) == len(at):
                break
            cpu.ms()
            time.sleep(0.005 if icon is None else 0.25)
        pss = pss_kb(p.pid)
        r.screenshot("tray")
        ok = icon is not None and len(marks) == len(at)
        if not ok:
            return {"label": label, "ok": False}
        return {"label": label, "ok": True, "icon": icon, "cpu15": marks["start"][0],
                "tray_short": marks["short"][0] - marks["start"][0], "tray_long": marks["long"][0] - marks["start"][0],
                "srv15": marks["start"][1] - s0, "srv_long": marks["long"][1] - marks["start"][1], "pss": pss}
    finally:
        r.close()


def window_run(ctx, r, label, exe, args, title, entries=None, timeout=30):
    """The ms from the start to the window's mapping, in the run's prefix; the program is then ended."""
    if entries is not None:
        r.far_list(entries)
    p, t0 = r.launch(exe, *args)
    shown = None
    end = t0 + timeout
    while time.monotonic() < end and p.poll() is None:
        if r.find_window(title):
            shown = (time.monotonic() - t0) * 1000
            break
        time.sleep(0.005)
    r.screenshot(label)
    if p.poll() is None:
        os.kill(p.pid, signal.SIGKILL)
    p.wait()
    # The next program starts on a settled desktop.
    harness.wait_for(lambda: not r.find_window(title), 5, 0.05)
    return shown


def wine_process(prefix, exe_name):
    """The pid of the prefix's process of that program (Wine names the process
    after the file, cut to 15 characters), or None."""
    want, comm = f"WINEPREFIX={prefix}".encode(), exe_name[:15]
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if Path(f"/proc/{entry}/comm").read_text().strip() != comm:
                continue
            if want in Path(f"/proc/{entry}/environ").read_bytes().split(b"\0"):
                return int(entry)
        except OSError:
            continue
    return None


_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_CHILD_SUBREAPER = 36


def peak_run(r, starter, exe, fields, timeout=60):
    """The peak resident memory (KiB) of a program that ends by itself,
    started by start_raw.exe with that command line (| for a tab), and its
    exit code. Wine starts a process through a fork whose middle ends at
    once: this process, made the subreaper of its orphans for the while,
    then waits for the program itself and has its ru_maxrss. Should that
    fail, the last reading of its VmHWM stands."""
    _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    try:
        p = subprocess.Popen(["wine", str(starter), r.winpath(exe), fields], env=r.wine.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        peak, pid = None, None
        end = time.monotonic() + timeout
        while p.poll() is None and time.monotonic() < end:
            pid = pid or wine_process(r.wine.prefix, exe.name)
            if pid:
                try:
                    peak = int(Path(f"/proc/{pid}/status").read_text().split("VmHWM:")[1].split()[0])
                except (OSError, IndexError, ValueError):
                    pass
            time.sleep(0.005)
        if p.poll() is None:
            p.kill()
            p.wait()
            return None, None
        if pid:
            try:
                for _ in range(500):
                    done, _status, usage = os.wait4(pid, os.WNOHANG)
                    if done:
                        peak = max(peak or 0, usage.ru_maxrss)
                        break
                    time.sleep(0.01)
            except ChildProcessError:
                pass
        return peak, p.returncode
    finally:
        _libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)


class Page(http.server.SimpleHTTPRequestHandler):
    asked = []

    def do_GET(self):
        Page.asked.append(self.path)
        super().do_GET()

    def log_message(self, *args):
        pass


def serve_page(ctx):
    """The add-ons page on 127.0.0.1, offering the installed revision: nothing new."""
    site = ctx.work / "site" / "zk_addons"
    site.mkdir(parents=True, exist_ok=True)
    rev = harness.project_version()[1]
    (site / "zk_addons.htm").write_text(
        "<HTML><HEAD><TITLE>Modules</TITLE></HEAD><BODY><P>Modules de Startivella</P>\r\n"
        f"<P><A href=\"setup_startivella{rev}.exe\">Startivella, r\u00e9vision {rev}</A></P></BODY></HTML>\r\n",
        encoding="utf-8")
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                            functools.partial(Page, directory=str(ctx.work / "site")))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, rev


def journal_cost(ctx, args):
    """32767-entry log-on runs of ours and of the launcher that records
    nothing, in turns: each run's ms to the first opening and to the icon."""
    if not ctx.silent:
        return None
    runs = {"ours": [], "silent": []}
    exes = {"ours": ctx.exe, "silent": ctx.silent}
    shipped = ctx.exe
    try:
        rounds = [("warm", 0)] * (0 if args.short else 1) + [("count", i) for i in range(args.runs)]
        for kind, i in rounds:
            for key in ("ours", "silent"):
                ctx.exe = exes[key]
                m = e2e.measure_launch(ctx, f"journal-{key}-{kind}-{i}", BIG)
                if kind == "count":
                    print(f"journal cost, {key} run {i + 1}: first opening {m['first']} ms, icon {m['icon']} ms",
                          flush=True)
                    runs[key].append(m)
    finally:
        ctx.exe = shipped
    return runs


def write_runs(r, runs=20):
    """The journal's folder of the prefix's user holding that many runs of a
    BIG-entry list, as the recorder writes a run whose every entry opened,
    one a second: the list's lines once in the list's own file, which each
    run refers to, then the notices, openings and load samples packed a
    minute to a line. The size of one run's file."""
    users = [u for u in (r.wine.prefix / "drive_c" / "users").iterdir() if u.name != "Public"]
    folder = users[0] / "AppData" / "Local" / "Startivella" / "journal"
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("*.csv"):
        old.unlink()
    far = r.winpath(r.prog / "far")
    header = "\ufefftemps (ms);événement;entrée;délai (s);texte;programme;arguments;résultat;raison;charge (%)"
    listed = [header] + [f"0;entree;{i};{600 + i % 60};{far}{i}.exe;;;;;" for i in range(BIG)]
    name = "liste_00000000000000b1.csv"
    names = [f"{SYNTHETIC}{k + 1:02d}_08-00-00.csv" for k in range(runs)]
    listed += [f"0;passage;;;{n};;;;;" for n in names]
    (folder / name).write_bytes(("\r\n".join(listed) + "\r\n").encode("utf-8"))
    lines = [header, "-20000;session;;;;;;;;", "0;debut;;;2026-12-18 08:00:00;;;;;", f"0;liste;;;{name};;;;;"]
    for first in range(0, BIG, 60):
        last = min(first + 60, BIG) - 1
        t = 601000 + 1000 * first
        steps = f" 1000*{last - first}" if last > first else ""
        lines += [f"{t - 1};annonces;;;{first}-{last} :{steps};;;;;", f"{t};ouvertures;;;{first}-{last} :{steps};texte;;42;;",
                  f"{t};processeurs;;;{'1*' + str(last - first) if last > first else ''};;;;;37*{last - first + 1}"]
    body = ("\r\n".join(lines) + "\r\n").encode("utf-8")
    for n in names:
        (folder / n).write_bytes(body)
    return folder, len(body)


def close_window(r, wid):
    """Clicks the journal window's close box (a synthetic Escape does not always
    reach it): the last square button of its caption, at 96 dpi."""
    x, y, w, h = r.geometry(wid)
    side = (w - 8640 // 15) // 2
    caption = h - 5040 // 15 - 2 * side
    r.xdotool("mousemove", "--window", wid, str(w - side - caption // 2 - 1), str(side + caption // 2))
    time.sleep(0.2)
    r.xdotool("click", "1")


def journal_window(ctx, args):
    """The journal window over 20 kept runs of BIG entries, opened from a
    log-on run's tray menu, then closed: the ms from the click to the
    window, and the tray's PSS before and after; the editor's start with the
    same list, in the same prefix, before each."""
    got = {"open": [], "editor": [], "before": [], "after": []}
    r = Run(ctx, "journal-window")
    try:
        exe = r.place(ctx.exe)
        r.set_tempo(TEMPO)
        rounds = [("warm", 0)] * (0 if args.short else 1) + [("count", i) for i in range(args.runs)]
        for kind, i in rounds:
            # The same twenty runs each time: a run's start deletes the oldest.
            folder, size = write_runs(r)
            if kind != "count" or i == 0:
                print(f"journal window: 20 runs of {size:,} bytes each and their list's file in the journal's folder",
                      flush=True)
            editor = window_run(ctx, r, f"journal-editor-{kind}-{i}", exe, ["edit"], EDITOR_TITLE, BIG)
            p, _ = r.launch(exe)
            opened = before = after = None
            try:
                # The run's own file is made a second after the icon: the tray is settled then.
                if harness.wait_for(lambda: any(not f.name.startswith((SYNTHETIC, "liste_"))
                                                for f in folder.glob("*.csv")), 30, 0.05):
                    before = pss_kb(p.pid)
                    wid = None
                    # A second try when the first click came before the menu could take it.
                    for _ in range(2):
                        menu = r.open_tray_menu()
                        if not menu:
                            continue
                        r.click_item(menu, MENU_JOURNAL)
                        t0 = time.monotonic()
                        wid = harness.wait_for(lambda: r.find_window(JOURNAL_TITLE), 10, 0.005)
                        if wid:
                            break
                        r.xdotool("key", "Escape")
                    if wid:
                        opened = (time.monotonic() - t0) * 1000
                        r.wait_drawn(wid)
                        r.screenshot(f"journal-window-{kind}-{i}")
                        close_window(r, wid)
                        if harness.wait_for(lambda: not r.find_window(JOURNAL_TITLE), 10, 0.05):
                            after = pss_kb(p.pid)
            finally:
                if p.poll() is None:
                    os.kill(p.pid, signal.SIGKILL)
                p.wait()
            if kind == "count":
                print(f"journal window run {i + 1}: opened in {opened} ms (editor {editor} ms), tray PSS "
                      f"{before} KiB before, {after} KiB after", flush=True)
                got["open"].append(opened)
                got["editor"].append(editor)
                got["before"].append(before)
                got["after"].append(after)
    finally:
        r.close()
    return got


# --- the table ---

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


class Table:
    def __init__(self):
        self.rows = []

    def row(self, figure, ours, base, unit, aim=None, note=""):
        """aim: the greatest ratio that holds; None for a figure shown but not judged."""
        ratio = ours / base if ours is not None and base else None
        held = None if aim is None or ratio is None else ratio <= aim
        self.rows.append((figure, ours, base, unit, ratio, aim, held, note))

    def show(self):
        def fmt(v, unit):
            if v is None:
                return "-"
            if unit == "B":
                return f"{v:,.0f} B"
            if unit == "KiB":
                return f"{v / 1024:.1f} MB"
            return f"{v:.1f} ms" if v < 100 else f"{v:.0f} ms"

        print(f"{'figure':<48} {'ours':>11} {'minimal':>11} {'ratio':>7} {'aim':>7}  held")
        for figure, ours, base, unit, ratio, aim, held, note in self.rows:
            r = "-" if ratio is None else f"{ratio:.2f}x"
            a = "-" if aim is None else f"{aim:g}x"
            h = "" if aim is None else ("-" if held is None else ("yes" if held else "NO"))
            print(f"{figure:<48} {fmt(ours, unit):>11} {fmt(base, unit):>11} {r:>7} {a:>7}  {h}"
                  + (f"  ({note})" if note else ""))

    def named(self):
        """(name, row): an indented row ("  the same, against ...") named
        after the figure above it."""
        above = ""
        for r in self.rows:
            if r[0].startswith("  "):
                yield f"{above}, {r[0].strip()}", r
            else:
                above = r[0]
                yield r[0], r

    def failed(self):
        return [name for name, r in self.named() if r[6] is False]

    def missing(self):
        return [name for name, r in self.named() if r[1] is None or r[2] is None]


# --- the whole benchmark ---

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", required=True, help="_startivella.exe to measure (updater.exe is taken beside it)")
    ap.add_argument("--work", default=str(e2e.ROOT / "build" / "wine-bench"), help="folder for prefixes and logs")
    ap.add_argument("--runs", type=int, default=5, help="runs of each program (default 5)")
    ap.add_argument("--short", action="store_true", help="one run of each, short tray windows, no aim judged")
    ap.add_argument("--silent", help="the same _startivella.exe built to record no journal (its cost is measured)")
    ap.add_argument("--only", choices=GROUPS, help="measure one group of figures alone; the others show as not measured")
    args = ap.parse_args()
    if args.short:
        args.runs = 1

    ctx = harness.context(args)
    ctx.updater = ctx.exe.parent / "updater.exe"
    ctx.silent = Path(args.silent).resolve() if args.silent else None
    ctx.display = harness.Display(ctx.work)
    ctx.screen = Screen(ctx.display.name)
    ctx.recorder = e2e.build_recorder(ctx)
    ctx.minimal = build_minimal(ctx.work / "minimal")
    ctx.base_prefix = harness.boot_base_prefix(ctx)
    try:
        return measure(ctx, args)
    finally:
        ctx.screen.close()
        # Some 700 MB: only the logs and screenshots stay.
        shutil.rmtree(ctx.base_prefix, ignore_errors=True)


def measure(ctx, args):
    span_long, span_short = (10, 10) if args.short else (60, 30)
    m = ctx.minimal

    def say(run):
        if not run["ok"]:
            print(f"{run['label']}: measured nothing (no icon, or the program ended)", flush=True)
            return
        print(f"{run['label']}: icon {run['icon']:.0f} ms after the delay, CPU {run['cpu15']:.1f} ms to 15 s, "
              f"{run['tray_short']:.1f} ms over {span_short} s and {run['tray_long']:.1f} ms over {span_long} s "
              f"in the tray, PSS {run['pss'] / 1024:.1f} MB; wineserver {run['srv15']:.1f} ms to 15 s, "
              f"{run['srv_long']:.1f} ms over {span_long} s", flush=True)

    wanted = lambda group: args.only in (None, group)
    trays = {"ours": [], "rule": [], "ours-big": [], "whole": []}
    if wanted("tray"):
        if not args.short:
            # Not counted: the first start of each program in the session.
            for name, exe in (("ours", ctx.exe), ("rule", m["launch_rule"]), ("whole", m["launch_rule_whole"])):
                tray_run(ctx, f"warm-up-{name}", exe, 2, 1, 1)
        for i in range(args.runs):
            for key, exe, n in (("ours", ctx.exe, 2), ("rule", m["launch_rule"], 2), ("ours-big", ctx.exe, BIG),
                                ("whole", m["launch_rule_whole"], 2)):
                run = tray_run(ctx, f"tray-{key}-{i}", exe, n, span_long, span_short)
                say(run)
                trays[key].append(run)

    def tray(key, field):
        return median([r[field] for r in trays[key] if r["ok"]])

    # The editor and the bare list box, in turns in one prefix.
    editor = {"2": [], "big": [], "bare": []}
    if wanted("editor"):
        r = Run(ctx, "editor")
        try:
            ours = r.place(ctx.exe)
            bare = r.place(m["bare_listbox"])
            rounds = [("warm", None)] * (0 if args.short else 1) + [("count", i) for i in range(args.runs)]
            for kind, i in rounds:
                got = {"2": window_run(ctx, r, f"editor-2-{i}", ours, ["edit"], EDITOR_TITLE, 2),
                       "bare": window_run(ctx, r, f"bare-list-{i}", bare, [], BARE_LIST_TITLE),
                       "big": window_run(ctx, r, f"editor-big-{i}", ours, ["edit"], EDITOR_TITLE, BIG)}
                if kind == "count":
                    print(f"editor run {i + 1}: " + ", ".join(
                        f"{k} {'never' if v is None else f'{v:.0f} ms'}" for k, v in got.items()), flush=True)
                    for k, v in got.items():
                        editor[k].append(v)
        finally:
            r.close()

    # The updater's check that finds nothing, and the bare GET of the same page.
    peaks = {"ours": [], "bare": []}
    if wanted("updater"):
        httpd, rev = serve_page(ctx)
        r = Run(ctx, "updater")
        try:
            base = f"http://127.0.0.1:{httpd.server_address[1]}/zk_addons/"
            updater = r.place(ctx.updater)
            (r.prog / "updater.ini").write_text(f"[updater]\r\nadresseBase={base}\r\n")
            bare = r.place(m["bare_winhttp"])
            starter = r.place(m["start_raw"])
            line = f"setup_startivella|{rev}|Startivella|_startivella.exe"
            for i in range(args.runs + (0 if args.short else 1)):
                counted = args.short or i > 0
                asked = len(Page.asked)
                ours_kb, ours_rc = peak_run(r, starter, updater, line)
                ours_ok = ours_rc == 0 and len(Page.asked) > asked and not list(r.prog.glob("setup_startivella*"))
                asked = len(Page.asked)
                bare_kb, bare_rc = peak_run(r, starter, bare, base + "zk_addons.htm")
                bare_ok = bare_rc == 0 and len(Page.asked) > asked
                if counted:
                    print(f"updater run {len(peaks['ours']) + 1}: peak {ours_kb} KiB (exit {ours_rc}"
                          f"{', page read' if ours_ok else ', NOT a check that found nothing'}); bare GET peak "
                          f"{bare_kb} KiB (exit {bare_rc})", flush=True)
                    peaks["ours"].append(ours_kb if ours_ok else None)
                    peaks["bare"].append(bare_kb if bare_ok else None)
        finally:
            r.close()
            httpd.shutdown()
            httpd.server_close()

    journal = journal_cost(ctx, args) if wanted("journal") else None
    vue = journal_window(ctx, args) if wanted("journal") else None

    t = Table()
    size = lambda p: p.stat().st_size if p.exists() else None
    t.row("_startivella.exe size", size(ctx.exe), size(m["bare_tray"]), "B", None,
          f"aim {150 * KIB:,} B at most: {'held' if size(ctx.exe) <= 150 * KIB else 'NOT held'}")
    t.row("updater.exe size", size(ctx.updater), size(m["bare_winhttp"]), "B", None,
          f"aim {150 * KIB:,} B at most: {'held' if (size(ctx.updater) or 1 << 30) <= 150 * KIB else 'NOT held'}")
    # Under each tray figure it mirrors, the same against the rule that also
    # samples the load as the journal does and shows the About window: the
    # floor of the launcher's whole job in the tray.
    whole = "  the same, against the rule with the load sample and About"
    t.row("PSS in the tray", tray("ours", "pss"), tray("rule", "pss"), "KiB", 1.15)
    t.row(whole, tray("ours", "pss"), tray("whole", "pss"), "KiB", 1.15)
    t.row("CPU from start to 15 s", tray("ours", "cpu15"), tray("rule", "cpu15"), "ms", 1.3)
    t.row(whole, tray("ours", "cpu15"), tray("whole", "cpu15"), "ms", 1.3)
    t.row("start to tray icon, less the start-up delay", tray("ours", "icon"), tray("rule", "icon"), "ms", 1.3)
    t.row(f"CPU over {span_long} s in the tray (2 entries)", tray("ours", "tray_long"), tray("rule", "tray_long"),
          "ms", 1.1)
    t.row(whole, tray("ours", "tray_long"), tray("whole", "tray_long"), "ms", 1.1)
    t.row(f"CPU over {span_short} s in the tray, {BIG} entries", tray("ours-big", "tray_short"),
          tray("ours", "tray_short"), "ms", 1.2, "minimal: the same launcher with 2 entries")
    t.row(f"  the same, against the launch rule with 2 entries", tray("ours-big", "tray_short"),
          tray("rule", "tray_short"), "ms")
    t.row("editor: start to window visible, 2 entries", median(editor["2"]), median(editor["bare"]), "ms", 2,
          "minimal: the bare 32767-row list box")
    t.row(f"editor: start to window visible, {BIG} entries", median(editor["big"]), median(editor["bare"]), "ms", 2)
    t.row("updater, a check that finds nothing: peak RSS", median(peaks["ours"]), median(peaks["bare"]), "KiB", 1.3)
    if journal:
        for key, what in (("first", "first opening"), ("icon", "tray icon")):
            t.row(f"{BIG} entries, start to {what}: journal kept", median([m[key] for m in journal["ours"]]),
                  median([m[key] for m in journal["silent"]]), "ms", 1.05, "minimal: the launcher recording nothing")
    if vue:
        t.row(f"journal window, 20 runs of {BIG} entries: click to window", median(vue["open"]),
              median(vue["editor"]), "ms", 1.5, f"minimal: the editor's start, {BIG} entries")
        t.row("tray PSS once the journal window is closed", median(vue["after"]), median(vue["before"]), "KiB", 1.1,
              "minimal: the same process before the opening")
    t.row("wineserver CPU to 15 s (not judged)", tray("ours", "srv15"), tray("rule", "srv15"), "ms")
    t.row(f"wineserver CPU over {span_long} s in the tray (not judged)", tray("ours", "srv_long"),
          tray("rule", "srv_long"), "ms")

    print()
    print(f"Medians of {args.runs} run(s) each, under Wine ({ctx.exe}); the minimal programs in {ctx.work / 'minimal'}:")
    t.show()
    missing = t.missing()
    if missing and not args.only:
        print("Not measured: " + "; ".join(missing))
        return 1
    if args.short:
        print("Short form: no aim judged.")
        return 0
    failed = t.failed()
    sizes_held = all((size(p) or 1 << 30) <= 150 * KIB for p in (ctx.exe, ctx.updater))
    if args.only:
        sizes_held = True
        print(f"Only the {args.only} figures measured: the sizes and the others are not judged.")
    if failed or not sizes_held:
        print("Aims NOT held: " + "; ".join(failed + ([] if sizes_held else ["sizes"])))
        return 1
    print("Every aim held.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
