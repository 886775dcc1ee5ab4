#!/usr/bin/env python3
"""End-to-end tests of _startivella.exe under Wine, on a headless X display.

Each test gets a copy of one freshly booted Wine prefix and a program folder of
its own holding the launcher, its launch list and copies of recorder.exe, a
small program that notes its name and the wall-clock time when it runs. The
checks print PASS/FAIL lines; the last line is the tally.
"""

import functools
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

import harness
from harness import (HERE, ROOT, SCREEN_W, SCREEN_H, Desktop, build_exe, check, date_file, keep_picture, now_ms,
                     run_on_base_prefix, arguments, context, save_crop, wait_for)

# Where the tray icon sits on a 1280x800 desktop.
TRAY_ICON = (1269, 789)
# The tray menu's items, one a row.
MENU_ROWS = 6

# What the launcher places in twips: the notice at width - 2400 / height - 960,
# the About window at width - 2350 / height - 1450 (15 twips per pixel).
NOTICE_BOX = (SCREEN_W - 160, SCREEN_H - 64, 153, 37)
ABOUT_BOX = (SCREEN_W - 157, SCREEN_H - 97, 155, 67)
NOTICE_RGB = "128,255,255"
# The README's pictures of the bottom right corner: a notice or the About
# window with the desktop around it, the tip above the tray icon.
CORNER_BOX = (SCREEN_W - 330, SCREEN_H - 130, 330, 130)
TIP_BOX = (SCREEN_W - 200, SCREEN_H - 60, 200, 60)


class Session(Desktop):
    """One test: a fresh prefix, a program folder, the launcher's process."""

    def __init__(self, ctx, name):
        self.wine = self.init_test(ctx, name)
        self.prefix_dir = self.wine.prefix
        self.prog = self.dir / "prog"
        self.prog.mkdir()
        shutil.copy(ctx.exe, self.prog / "_startivella.exe")
        # The update check counts as done today: no updater is started.
        (self.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        self.procs = []
        self.wine.start_server()
        # The desktop drawn, and a first program run, before anything is timed.
        self.wine.show_desktop()
        shutil.copy(ctx.recorder, self.dir / "warmup.exe")
        self.wine.run("wine", str(self.dir / "warmup.exe"))

    def winpath(self, p):
        return "Z:" + str(p).replace("/", "\\")

    def recorders(self, *names):
        for n in names:
            shutil.copy(self.ctx.recorder, self.prog / n)

    def write_list(self, entries):
        """entries: (active, path or recorder name, delay); 8-bit text, CR-LF."""
        lines = [str(len(entries))]
        for active, path, delay in entries:
            if "\\" not in path:
                path = self.winpath(self.prog / path)
            lines += [f"{active}{path}", str(delay)]
        (self.prog / "datakeys_launch.dat").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))

    def set_tempo(self, seconds):
        self.wine.reg_add(r"HKLM\SOFTWARE\Microsoft\set.bak", "tempoSv", str(seconds))

    def start(self, *args):
        """Starts the launcher; returns (process, wall-clock ms just before)."""
        t0 = now_ms()
        log = open(self.dir / f"wine{len(self.procs)}.log", "wb")
        p = subprocess.Popen(["wine", str(self.prog / "_startivella.exe"), *args], env=self.wine.env,
                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        return p, t0

    def log(self):
        """The recorders' lines as (name, ms), in the order written."""
        f = self.prog / "log.txt"
        if not f.exists():
            return []
        out = []
        for line in f.read_text().splitlines():
            name, _, ms = line.partition(" ")
            if ms.strip().isdigit():
                out.append((name, int(ms)))
        return out

    def opened(self, name):
        return [ms for n, ms in self.log() if n == name]

    def visible_windows(self, program):
        """The program's mapped X windows inside the virtual desktop: (name, x, y, w, h).
        xdotool reports positions inside the desktop doubled; sizes are right."""
        out = []
        for wid in self.xdotool("search", "--onlyvisible", "--class", f"^{re.escape(program)}$").split():
            g = self.geometry(wid)
            if g:
                out.append((self.xdotool("getwindowname", wid).strip(), *g))
        return out

    def launcher_windows(self):
        return self.visible_windows("_startivella.exe")

    def about_shown(self):
        return any(n == "Startivella" and w > 100 for n, x, y, w, h in self.launcher_windows())

    def settle(self, t0):
        """The pointer on the tray icon, which cancels the About window of the
        start if it is still to come; then, past the 3 s of that window, none on
        the screen (it closes by itself when it came first)."""
        self.xdotool("mousemove", str(TRAY_ICON[0] - 40), str(TRAY_ICON[1]))
        time.sleep(0.1)
        self.xdotool("mousemove", str(TRAY_ICON[0]), str(TRAY_ICON[1]))
        time.sleep(max(0.5, 3.6 - (now_ms() - t0) / 1000))
        wait_for(lambda: not self.about_shown(), 10, 0.3)

    def tray_menu(self):
        """The pop-up menu's place, once it is on screen: an unnamed window of MENU_ROWS rows."""
        for name, x, y, w, h in self.launcher_windows():
            if not name and h >= 60 and 0 <= x < SCREEN_W and 0 <= y < SCREEN_H:
                return x, y, w, h
        return None

    def open_tray_menu(self):
        """Right click on the tray icon; returns the menu's place or None."""
        for _ in range(2):
            self.xdotool("mousemove", str(TRAY_ICON[0]), str(TRAY_ICON[1]))
            time.sleep(0.3)
            self.xdotool("click", "3")
            menu = wait_for(self.tray_menu, 3)
            if menu:
                return menu
        return None

    def click_item(self, menu, item):
        """Clicks the menu's item of that index: the pointer, not the keyboard, since
        keys do not reach the menu of a hidden window under Xvfb."""
        x, y, w, h = menu
        row = (h - 6) / MENU_ROWS
        time.sleep(0.3)
        self.xdotool("mousemove", str(x + w // 2), str(int(y + 3 + row * item + row / 2)))
        time.sleep(0.3)
        self.xdotool("click", "1")

    def choose(self, item, expect):
        """Chooses a menu item and waits for what it brings up; a second try when
        the first click came before the menu could take it."""
        for _ in range(2):
            menu = self.open_tray_menu()
            if menu:
                self.click_item(menu, item)
                found = wait_for(expect, 3)
                if found:
                    return found
            self.xdotool("key", "Escape")
        return None

    def close(self):
        self.wine.stop_server()
        for p in self.procs:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        # A prefix is some 700 MB: only the screenshots and logs stay.
        shutil.rmtree(self.prefix_dir, ignore_errors=True)


# Image measures, all with ImageMagick.

def crop_measure(shot, box, fmt, pre=()):
    x, y, w, h = box
    r = subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", *pre, "-format", fmt,
                        "info:"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        return float(r.stdout.strip())
    except ValueError:
        return 0.0


def colour_share(shot, box, rgb):
    """The share of the box's pixels in that exact colour."""
    return crop_measure(shot, box, "%[fx:mean]",
                        ("-fill", "black", "+opaque", f"rgb({rgb})", "-fill", "white", "-opaque", f"rgb({rgb})",
                         "-colorspace", "gray"))


# Screenshots that cannot be compared count as unchanged.
changed_share = functools.partial(harness.changed_share, unreadable=0.0)


def picture_distance(shot, box, picture):
    """Normalised RMSE between a screen area and a picture, best over small shifts."""
    x, y, w, h = box
    best = 1.0
    for dx in (-2, -1, 0, 1, 2):
        for dy in (-2, -1, 0, 1, 2):
            r = subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x + dx}+{y + dy}", "+repage",
                                "(", str(picture), "-crop", f"{w}x{h}+0+0", "+repage", ")",
                                "-compose", "difference", "-composite", "-colorspace", "gray",
                                "-format", "%[fx:sqrt(mean*mean+standard_deviation*standard_deviation)]", "info:"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            try:
                best = min(best, float(r.stdout.strip()))
            except ValueError:
                pass
    return best


# The tests.

def test_backend(ctx):
    """The Win32 backend's own checks (backend_check.exe, built with the
    launcher), in a desktop of their own."""
    if not ctx.backend_check.exists():
        check("backend: backend_check.exe was built", False, str(ctx.backend_check))
        return
    s = Session(ctx, "backend")
    try:
        exe = s.dir / "backend_check.exe"
        shutil.copy(ctx.backend_check, exe)
        out = s.dir / "backend.txt"
        try:
            r = s.wine.run("wine", str(exe), s.winpath(out), timeout=60)
            ended = f"exit code {r.returncode}"
        except subprocess.TimeoutExpired:
            ended = "still running after 60 s"
        lines = out.read_text().splitlines() if out.exists() else []
        for line in lines:
            ok, _, name = line.partition(" ")
            check(name, ok == "PASS")
        check("backend: the checks ran to their end", len(lines) >= 14 and ended == "exit code " + str(
            sum(1 for line in lines if line.startswith("FAIL"))), f"{len(lines)} checks, {ended}")
    finally:
        s.close()


def test_logon_run(ctx):
    s = Session(ctx, "logon")
    try:
        s.recorders("rec1.exe", "rec2.exe", "rec3.exe", "rec4.exe")
        s.write_list([(1, "rec1.exe", 0), (0, "rec4.exe", 0), (1, "rec2.exe", 0), (1, "rec3.exe", 4)])
        p, t0 = s.start()
        wait_for(lambda: s.opened("rec1.exe"), 10)
        notice = {}

        def notice_up():
            notice["shot"] = s.screenshot("notice")
            notice["share"] = colour_share(notice["shot"], NOTICE_BOX, NOTICE_RGB)
            return notice["share"] > 0.3

        wait_for(notice_up, 5, 0.3)
        shot, share = notice["shot"], notice["share"]
        check("log-on run: a light-cyan notice at the bottom right while entries open", share > 0.3,
              f"{share:.0%} of its area")
        save_crop(shot, NOTICE_BOX, s.dir / "notice.png")
        keep_picture(ctx, shot, "notice.png", CORNER_BOX)
        try:
            p.wait(40)
        except subprocess.TimeoutExpired:
            pass
        t_end = now_ms()
        ended = p.poll() is not None
        log = s.log()
        names = [n for n, _ in log if n.startswith("rec")]
        check("log-on run: active entries open once each, in list order", names == ["rec1.exe", "rec2.exe", "rec3.exe"],
              " ".join(names))
        check("log-on run: an inactive entry does not open", "rec4.exe" not in names)
        t = {n: ms for n, ms in log}
        if len(t) >= 3 and all(k in t for k in ("rec1.exe", "rec2.exe", "rec3.exe")):
            first = t["rec1.exe"] - t0
            check("log-on run: the first entry opens at the first tick", 600 <= first <= 3000, f"{first} ms")
            gap = t["rec2.exe"] - t["rec1.exe"]
            check("log-on run: entries due together open one tick apart", 600 <= gap <= 1400, f"{gap} ms")
            late = t["rec3.exe"] - t0
            check("log-on run: a delay counts from the start", late >= 4000, f"{late} ms after the start")
            span = t["rec3.exe"] - t["rec1.exe"]
            check("log-on run: a 4 s entry opens at the first tick after 4 s", 3600 <= span <= 4400,
                  f"{span} ms after the first")
            if ended:
                tail = t_end - t["rec3.exe"]
                check("log-on run: the launcher ends a tick and 5 s after the last opening", 5000 <= tail <= 7500,
                      f"{tail} ms")
        if not ended:
            check("log-on run: the launcher ends by itself", False, "still running after 40 s")
    finally:
        s.close()


def test_empty_list(ctx):
    s = Session(ctx, "empty")
    try:
        s.write_list([])
        p, t0 = s.start()
        try:
            p.wait(30)
        except subprocess.TimeoutExpired:
            pass
        if p.poll() is None:
            check("empty list: the launcher ends by itself", False, "still running after 30 s")
        else:
            took = now_ms() - t0
            check("empty list: the launcher ends 5 s after its first tick", 5500 <= took <= 9000, f"{took} ms")
            check("empty list: the exit code is 0", p.returncode == 0, f"{p.returncode}")
    finally:
        s.close()


def test_second_copy(ctx):
    s = Session(ctx, "second")
    try:
        s.recorders("rec1.exe", "rec2.exe")
        s.write_list([(1, "rec1.exe", 0), (1, "rec2.exe", 8)])
        first, _ = s.start()
        wait_for(lambda: s.opened("rec1.exe"), 10)
        second, _ = s.start()
        box = wait_for(lambda: s.find_window("^Startivella : Lancements multiples$"), 10)
        check("second copy: the box \"Startivella : Lancements multiples\" comes up", box)
        if box:
            s.screenshot("second-copy")
            s.key("Return", window=box)
        try:
            second.wait(10)
        except subprocess.TimeoutExpired:
            pass
        check("second copy: it ends once the box is answered", second.poll() is not None)
        check("second copy: the first copy runs on", first.poll() is None)
        rec2 = wait_for(lambda: s.opened("rec2.exe"), 15)
        check("second copy: the first copy's later entry still opens", rec2)
        try:
            first.wait(15)
        except subprocess.TimeoutExpired:
            pass
        check("second copy: the first copy ends its run normally", first.poll() == 0, f"{first.poll()}")
    finally:
        s.close()


def start_waiting(ctx, name, tempo=1):
    """A log-on run that stays: one entry far away, the tray icon after tempo seconds."""
    s = Session(ctx, name)
    s.recorders("rec1.exe")
    s.write_list([(1, "rec1.exe", 600)])
    s.set_tempo(tempo)
    p, t0 = s.start()
    return s, p, t0


def tray_icon_shown(s, base):
    shot = s.screenshot("icon")
    x, y = TRAY_ICON
    return changed_share(base, shot, (x - 10, y - 10, 20, 20)) > 0.1


def test_tray_quit(ctx):
    s, p, t0 = start_waiting(ctx, "tray")
    try:
        base = s.screenshot("no-icon")
        shown = wait_for(lambda: tray_icon_shown(s, base), 20, 0.5)
        check("tray: the icon appears in the notification area", shown)
        s.settle(t0)
        # The tip comes up above the icon once the pointer rests on it.
        x, y = TRAY_ICON
        s.xdotool("mousemove", str(x - 40), str(y - 40))
        time.sleep(0.3)
        before = s.screenshot("before-tip")
        s.xdotool("mousemove", str(x), str(y))
        time.sleep(0.2)
        s.xdotool("mousemove", str(x + 1), str(y))
        above = (x - 80, y - 29, 88, 10)
        tip = wait_for(lambda: (shot := s.screenshot("tip")) and changed_share(before, shot, above) > 0.5 and shot,
                       5, 0.5)
        check("tray: its tip shows when the pointer rests on the icon", tip)
        if tip:
            keep_picture(ctx, tip, "tray-tip.png", TIP_BOX)
        menu = s.open_tray_menu()
        check("tray: a right click opens the menu", menu)
        if not menu:
            return
        x, y, w, h = menu
        check("tray: the menu has its six rows", 60 <= h <= 160, f"{w}x{h}")
        shot = s.screenshot("menu")
        save_crop(shot, (x - 20, y - 20, SCREEN_W - x + 20, SCREEN_H - y + 20), s.dir / "menu.png")
        keep_picture(ctx, s.dir / "menu.png", "tray-menu.png")
        s.click_item(menu, 5)   # "Quitter"
        box = wait_for(lambda: s.find_window("^Startivella : Fin du programme$"), 5)
        check("tray: \"Quitter\" asks \"Startivella : Fin du programme\"", box)
        if box:
            s.screenshot("quit-box")
            s.key("Return", window=box)
            t_yes = now_ms()
            try:
                p.wait(15)
            except subprocess.TimeoutExpired:
                pass
            took = now_ms() - t_yes
            check("tray: Yes ends the program 5 s later", p.poll() is not None and 4000 <= took <= 7000,
                  f"{took} ms" if p.poll() is not None else "still running")
    finally:
        s.close()


def test_tempo_window(ctx):
    s, p, t0 = start_waiting(ctx, "tempo")
    try:
        base = s.screenshot("no-icon")
        wait_for(lambda: tray_icon_shown(s, base), 20, 0.5)
        s.settle(t0)
        win = s.choose(1, lambda: s.find_window("^Startivella - Temporisation$"))   # "Tempo de démarrage"
        check("tempo: \"Tempo de démarrage\" shows \"Startivella - Temporisation\"", win)
        if not win:
            return
        s.wait_drawn(win)
        shot = s.screenshot("tempo")
        geo = s.xdotool("getwindowgeometry", "--shell", win)
        g = dict(line.split("=", 1) for line in geo.split() if "=" in line)
        w, h = int(g.get("WIDTH", 0)), int(g.get("HEIGHT", 0))
        # Slider1 sits at 1080,660 twips (72,44 px) in a 480x228 px client area;
        # the frame adds a few pixels at the sides and the title bar at the top.
        frame = (w - 480) // 2
        top = h - 228 - frame
        s.xdotool("mousemove", "--window", win, str(frame + 72 + 10), str(top + 44 + 14), "click", "1")
        time.sleep(0.3)
        s.key("Home", window=win)
        s.xdotool("key", "--window", win, "--delay", "15", *(["Right"] * 59))
        s.wait_drawn(win)
        keep_picture(ctx, s.screenshot("tempo-60"), "tempo.png", s.geometry(win))
        s.xdotool("mousemove", "--window", win, str(frame + 383 + 40), str(top + 188 + 12), "click", "1")
        gone = wait_for(lambda: not s.find_window("^Startivella - Temporisation$"), 5)
        check("tempo: OK closes the window", gone)
        exported = s.wine.reg_export_text(r"HKLM\SOFTWARE\Microsoft\set.bak") or ""
        check("tempo: the stored delay is \"60\", as REG_SZ", '"tempoSv"="60"' in exported,
              exported.strip().splitlines()[-1] if exported.strip() else "no key")
    finally:
        s.close()


def open_tempo(s):
    """The start-up delay window through the tray menu, or None."""
    return s.choose(1, lambda: s.find_window("^Startivella - Temporisation$"))   # "Tempo de démarrage"


def stored_tempo(s):
    exported = s.wine.reg_export_text(r"HKLM\SOFTWARE\Microsoft\set.bak") or ""
    m = re.search(r'"tempoSv"="([^"]*)"', exported)
    return m.group(1) if m else None


def test_tempo_keyboard(ctx):
    s, p, t0 = start_waiting(ctx, "tempo-keys", tempo=2)
    try:
        base = s.screenshot("no-icon")
        wait_for(lambda: tray_icon_shown(s, base), 20, 0.5)
        s.settle(t0)
        win = open_tempo(s)
        check("tempo keys: the window comes up", win)
        if not win:
            return
        s.wait_drawn(win)
        # No click first: the slider has the focus as soon as the window shows.
        s.key("Right", "Right", window=win)
        s.wait_drawn(win)
        s.screenshot("tempo-4")
        s.key("Return", window=win)
        gone = wait_for(lambda: not s.find_window("^Startivella - Temporisation$"), 5)
        check("tempo keys: Enter presses OK and closes the window", gone)
        value = stored_tempo(s)
        check("tempo keys: the arrows moved the slider at once, Enter stored its value", value == "4", f"{value}")

        win = open_tempo(s)
        if not win:
            check("tempo keys: the window comes up again", False)
            return
        s.wait_drawn(win)
        s.key("Left", "Left", "Left", window=win)
        time.sleep(0.3)
        s.key("Escape", window=win)
        gone = wait_for(lambda: not s.find_window("^Startivella - Temporisation$"), 5)
        check("tempo keys: Escape closes the window", gone)
        value = stored_tempo(s)
        check("tempo keys: Escape keeps the stored value", value == "4", f"{value}")
    finally:
        s.close()


def tray_icon_up(s):
    """Whether the program's (blue) icon sits in the notification area. Only
    the icon's square is read, quick enough to poll; the task bar around it is
    white or grey, and the screen is black before the desktop comes up."""
    x, y = TRAY_ICON
    raw = subprocess.run(["import", "-display", s.ctx.display.name, "-window", "root", "-crop",
                          f"12x12+{x - 6}+{y - 6}", "+repage", "rgb:-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    pixels = [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]
    coloured = sum(1 for p in pixels if max(p) - min(p) > 40)
    return len(pixels) > 0 and coloured > len(pixels) // 5


def memory_kb(pid):
    """VmRSS and VmHWM of a process, in KiB; (0, 0) once it has gone."""
    try:
        status = Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return 0, 0
    fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
    kb = lambda name: int(fields.get(name, "0 kB").split()[0])
    return kb("VmRSS"), kb("VmHWM")


def measure_launch(ctx, name, entries, tempo=1, timeout=90):
    """A log-on run of a list of that many entries, the first due at once and
    the others 600 s away. Returns the ms from the start to the first opening
    and to the tray icon (None when they did not come), and the launcher's
    resident memory in KiB once both came (the wine process is the program's
    own process)."""
    s = Session(ctx, name)
    try:
        s.recorders("rec1.exe")
        far = s.winpath(s.prog / "far")
        s.write_list([(1, "rec1.exe", 0)] + [(1, f"{far}{i}.exe", 600) for i in range(1, entries)])
        s.set_tempo(tempo)
        p, t0 = s.start()
        first = icon = None
        end = time.monotonic() + timeout
        while (first is None or icon is None) and time.monotonic() < end and p.poll() is None:
            if first is None and s.opened("rec1.exe"):
                first = s.opened("rec1.exe")[0] - t0
            if icon is None and tray_icon_up(s):
                icon = now_ms() - t0
            time.sleep(0.02)
        rss, peak = memory_kb(p.pid)
        s.screenshot("up")
        return {"first": first, "icon": icon, "rss": rss, "peak": peak}
    finally:
        s.close()


def test_long_list(ctx):
    small = measure_launch(ctx, "list-2", 2)
    big = measure_launch(ctx, "list-32767", 32767)
    detail = lambda m: f"first opening {m['first']} ms, icon {m['icon']} ms, {m['rss'] // 1024} MB"
    print(f"   2 entries: {detail(small)}; 32767 entries: {detail(big)}", flush=True)
    check("long list: a 2-entry list opens its first entry and puts its icon up", small["first"] and small["icon"])
    check("long list: with 32767 entries the first entry opens at the first tick", big["first"] is not None and
          small["first"] is not None and big["first"] <= 2 * small["first"] + 2000, f"{big['first']} ms")
    check("long list: with 32767 entries the tray icon comes up after the start-up delay", big["icon"] is not None and
          small["icon"] is not None and big["icon"] <= 2 * small["icon"] + 2000, f"{big['icon']} ms")
    check("long list: 32767 entries take little more memory than 2", big["rss"] and small["rss"] and
          big["rss"] - small["rss"] <= 60 * 1024, f"{(big['rss'] - small['rss']) // 1024} MB more")


def test_about(ctx):
    s, p, t0 = start_waiting(ctx, "about", tempo=10)
    picture = ROOT / "launcher" / "res" / "splash.bmp"
    try:
        # The About window of a log-on start comes 3 s after the start; on a
        # busy machine Wine may take a moment more to draw it.
        time.sleep(max(0, 3.5 - (now_ms() - t0) / 1000))
        found = {}

        def about_up():
            found["shot"] = s.screenshot("about-start")
            found["d"] = picture_distance(found["shot"], ABOUT_BOX, picture)
            return found["d"] < 0.15

        wait_for(about_up, 10, 0.5)
        shot, d = found["shot"], found["d"]
        check("about: the About picture shows at the bottom right 3 s after a log-on start", d < 0.15, f"{d:.3f}")
        save_crop(shot, ABOUT_BOX, s.dir / "about.png")
        keep_picture(ctx, shot, "about.png", CORNER_BOX)
        gone = wait_for(lambda: picture_distance(s.screenshot("about-gone"), ABOUT_BOX, picture) > 0.15, 10, 1)
        check("about: it closes by itself", gone)
        wait_for(lambda: tray_icon_shown(s, shot), 20, 0.5)
        # Every log-on pays for what the tray holds: its windows make no common control.
        maps = Path(f"/proc/{p.pid}/maps").read_text().lower() if p.poll() is None else ""
        check("about: the tray, the notice and the About window hold no common controls",
              "_startivella.exe" in maps and "comctl32" not in maps)
        s.settle(t0)
        s.choose(0, s.about_shown)   # "A propos"
        found.clear()

        def about_again():
            found["shot"] = s.screenshot("about-menu")
            found["d"] = picture_distance(found["shot"], ABOUT_BOX, picture)
            return found["d"] < 0.15

        wait_for(about_again, 10, 0.5)
        d = found["d"]
        check("about: \"A propos\" shows the About picture at the bottom right", d < 0.15, f"{d:.3f}")
    finally:
        s.close()


def command_rest(line):
    """What a command line passes its program: the text after the program,
    quoted or not, and the one blank that follows it."""
    if line.startswith('"'):
        end = line.find('"', 1)
        rest = line[end + 1:] if end >= 0 else ""
    else:
        rest = line[len(line.split(" ", 1)[0]):]
    return rest[1:] if rest.startswith(" ") else rest


def test_commands_found(ctx):
    """Entries whose program has no folder start as Windows starts them: the
    program is found in the system folder or on PATH, ".exe" added or not,
    and gets exactly its arguments, once."""
    s = Session(ctx, "commands")
    try:
        system32 = s.prefix_dir / "drive_c" / "windows" / "system32"
        shutil.copy(ctx.recorder, system32 / "enreg.exe")
        bin_dir = s.dir / "bin"
        bin_dir.mkdir()
        shutil.copy(ctx.recorder, bin_dir / "enchemin.exe")
        s.wine.env["WINEPATH"] = s.winpath(bin_dir)
        tools = s.dir / "My Tools"
        tools.mkdir()
        (tools / "read me.txt").write_text("Startivella\r\n")
        out = s.dir / "cmd out.txt"
        commands = [
            "enreg.exe shell32.dll,Control_RunDLL",
            'enchemin -a "b c"',
            "rundll32.exe shell32.dll,Control_RunDLL",
            f'notepad "{s.winpath(tools / "read me.txt")}"',
            f'cmd.exe /c echo ok>>"{s.winpath(out)}"',
        ]
        text = f"{len(commands)}\r\n" + "".join(f"1{c}\r\n0\r\n" for c in commands)
        (s.prog / "datakeys_launch.dat").write_bytes(text.encode("cp1252"))
        s.set_tempo(1)
        p, t0 = s.start()

        def started():
            """Each recorder's starts: (name, command line)."""
            out_lines = []
            for log in (system32 / "args.txt", bin_dir / "args.txt"):
                if log.exists():
                    for line in log.read_text("utf-8").splitlines():
                        name, _, rest = line.partition("\t")
                        out_lines.append((name, rest.partition("\t")[2]))
            return out_lines

        def windows(title):
            return s.xdotool("search", "--onlyvisible", "--name", title).split()

        notepad = "^read me.txt - Notepad$"
        panel = "^(Wine )?Control Panel$"
        wait_for(lambda: len(started()) >= 2 and out.exists() and windows(notepad) and windows(panel), 30, 0.5)
        try:
            p.wait(30)
        except subprocess.TimeoutExpired:
            pass
        shot = s.screenshot("commands")
        runs = started()
        names = sorted(n for n, _ in runs)
        check("commands: a program in the system folder and one on PATH each start once",
              names == ["enchemin.exe", "enreg.exe"], f"{runs}")
        rests = {n: command_rest(c) for n, c in runs}
        check("commands: the system folder's program, named with .exe, gets exactly its arguments",
              rests.get("enreg.exe") == "shell32.dll,Control_RunDLL", f"{rests}")
        check("commands: the program on PATH, named without .exe, gets exactly its arguments",
              rests.get("enchemin.exe") == '-a "b c"', f"{rests}")
        written = out.read_bytes() if out.exists() else b""
        check("commands: cmd.exe /c ran its command once", written == b"ok\r\n", repr(written))
        check("commands: notepad opened the quoted document, once", len(windows(notepad)) == 1,
              f"{len(windows(notepad))} windows")
        check("commands: rundll32.exe shell32.dll,Control_RunDLL opened the Control Panel, once",
              len(windows(panel)) == 1, f"{len(windows(panel))} windows, {shot}")
        check("commands: the run ends by itself", p.poll() is not None)
    finally:
        s.close()


def test_about_and_notice(ctx):
    """The About window of a log-on start and the notice of an entry due at
    7 s show together: the notice sits just above the About window."""
    s = Session(ctx, "about-notice")
    picture = ROOT / "launcher" / "res" / "splash.bmp"
    # The notice moved above the About window: its bottom on the About window's top.
    above = (NOTICE_BOX[0], ABOUT_BOX[1] - NOTICE_BOX[3], NOTICE_BOX[2], NOTICE_BOX[3])
    try:
        s.recorders("rec1.exe", "rec2.exe")
        s.write_list([(1, "rec1.exe", 7), (1, "rec2.exe", 600)])
        s.set_tempo(10)
        p, t0 = s.start()
        time.sleep(max(0, 3.5 - (now_ms() - t0) / 1000))
        found = {}

        def both_up():
            found["shot"] = shot = s.screenshot("about-notice")
            found["about"] = picture_distance(shot, ABOUT_BOX, picture)
            found["notice"] = colour_share(shot, above, NOTICE_RGB)
            return found["about"] < 0.15 and found["notice"] > 0.3

        wait_for(both_up, 4, 0.3)
        shot = found["shot"]
        check("about and notice: the About picture shows whole at the bottom right", found["about"] < 0.15,
              f"{found['about']:.3f}")
        check("about and notice: the notice shows whole just above it", found["notice"] > 0.3,
              f"{found['notice']:.0%} of its area")
        save_crop(shot, CORNER_BOX, s.dir / "corner.png")
    finally:
        s.close()


TESTS = [test_backend, test_logon_run, test_empty_list, test_second_copy, test_tray_quit, test_tempo_window, test_tempo_keyboard,
         test_long_list, test_about, test_about_and_notice, test_commands_found]


def build_recorder(ctx):
    return build_exe(ctx.work / "recorder.exe", HERE / "recorder.c", "-mwindows")


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e")
    ap.add_argument("--backend-check", help="backend_check.exe (default: beside the launcher's build)")
    args = ap.parse_args()

    ctx = context(args)
    # The launcher is <build>/launcher/res/_startivella.exe; the checks are <build>/platform/win32/.
    ctx.backend_check = Path(args.backend_check).resolve() if args.backend_check else \
        ctx.exe.parents[2] / "platform" / "win32" / "backend_check.exe"
    ctx.keep = {}

    ctx.recorder = build_recorder(ctx)
    return run_on_base_prefix(ctx, TESTS, args.tests)


if __name__ == "__main__":
    sys.exit(main())
