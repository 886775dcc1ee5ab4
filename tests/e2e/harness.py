"""What the end-to-end tests under Wine share: the tally of PASS/FAIL lines, an
Xvfb of their own, Wine prefixes and their servers, xdotool and screenshots.

No command of a prefix runs with an output pipe: a Wine process that outlives
the command (the desktop, services) would hold the pipe open.
"""

import argparse
import atexit
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

SCREEN_W, SCREEN_H = 1280, 800
# The virtual desktop of every prefix booted here; its task bar always shows the notification area.
DESKTOP = "shell"
HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
# Wine's own fonts as Debian's fonts-wine installs them, in a folder Debian's
# Wine never reads: without them windows draw in DejaVu Sans and title bars
# show Marlett's letters instead of their buttons.
WINE_FONTS = Path("/usr/share/wine/fonts")

results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    line = ("PASS " if ok else "FAIL ") + name
    if detail:
        line += " (" + detail + ")"
    print(line, flush=True)
    return ok


def now_ms():
    return int(time.time() * 1000)


def wait_for(pred, timeout, step=0.1):
    end = time.monotonic() + timeout
    while True:
        value = pred()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


def quiet(*args, **kw):
    return subprocess.run(list(args), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, **kw)


def run(*args, **kw):
    """A host command that must succeed; its output kept for the report when it fails."""
    return subprocess.run(list(args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True, **kw)


def build_exe(out, source, *flags, libs=()):
    """A test program for Windows, built from C, linked statically."""
    subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-Wall", "-Wextra", "-Werror", *flags, "-static",
                    "-o", str(out), str(source), *libs], check=True)
    return out


def date_file():
    """LastDateCheckUpdate.txt holding today: the update check counts as done."""
    return (time.strftime("%m-%d-%Y").encode() + b"\r\nmois - jour - ann\xe9e\r\n"
            b"(Date de Derni\xe8re v\xe9rification de la mise \xe0 jour)\r\n")


def exit_code(p, timeout):
    """The process's exit code once it has ended; None if it still runs after timeout seconds."""
    try:
        return p.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def check_bytes(name, path, expected):
    """The check that the file holds exactly these bytes; whether it does."""
    got = path.read_bytes() if path.exists() else None
    return check(name, got == expected, repr(got))


def save_crop(shot, box, out):
    """The screenshot's box (x, y, w, h) as a picture of its own."""
    x, y, w, h = box
    out.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(out)],
                   stdin=subprocess.DEVNULL)


def changed_share(a, b, box, unreadable=1.0):
    """The share of the box's pixels that differ between two screenshots;
    `unreadable` when they cannot be compared."""
    x, y, w, h = box
    r = subprocess.run(["compare", "-metric", "AE", "-extract", f"{w}x{h}+{x}+{y}", str(a), str(b), "null:"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        return float(r.stderr.split()[0]) / (w * h)
    except (ValueError, IndexError):
        return unreadable


def desktop_shown(display):
    """Whether a prefix's desktop window is mapped on the display."""
    return bool(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{DESKTOP} - Wine desktop$"],
                               env=dict(os.environ, DISPLAY=display), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split())


def desktop_drawn(display):
    """Whether the prefix's desktop is on the screen, its background and its
    task bar drawn: the screen stays black until then, for more than 10 s on
    a busy machine."""
    def lit(x, y, w, h):
        raw = subprocess.run(["import", "-display", display, "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                              "+repage", "-depth", "8", "rgb:-"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        pixels = [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]
        return len(pixels) == w * h and sum(1 for p in pixels if max(p) > 24) >= 0.9 * len(pixels)

    return (desktop_shown(display) and lit(SCREEN_W // 2 - 20, SCREEN_H // 2 - 20, 40, 40)
            and lit(0, SCREEN_H - 6, SCREEN_W, 2))


_holder = None
# The prefixes whose desktop was brought up, in turn.
_showing = []


def desktop_holder(folder):
    """holddesktop.exe, built once per run into that folder (again if it has gone)."""
    global _holder
    if _holder is None or not _holder.exists():
        _holder = build_exe(folder / "holddesktop.exe", HERE / "holddesktop.c", "-mwindows")
    return _holder


class Display:
    """An Xvfb of our own, its pid noted in xvfb.pid where CI's cleanup looks,
    stopped by pid at exit. Xvfb picks a free display number itself
    (`-displayfd`), so runs side by side never share one."""

    def __init__(self, work):
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(wfd,))
        os.close(wfd)
        self.pidfile = work / "xvfb.pid"
        self.pidfile.write_text(str(self.proc.pid))
        atexit.register(self.stop)
        # Xvfb writes the number once it listens; the pipe closes if it dies.
        with os.fdopen(rfd) as f:
            number = f.readline().strip()
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        if not wait_for(lambda: quiet("xdpyinfo", "-display", self.name).returncode == 0, 10):
            raise RuntimeError("Xvfb does not answer on " + self.name)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.pidfile.unlink(missing_ok=True)


class Wine:
    """One prefix: its environment, its commands, its server, stopped at exit
    while the prefix is there. `extra_env` adds to the environment."""

    def __init__(self, prefix, display, timeout=120, **extra_env):
        self.prefix = prefix
        self.timeout = timeout
        self.env = dict(os.environ, WINEPREFIX=str(prefix), WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="winemenubuilder.exe=d", DISPLAY=display, **extra_env)
        self.procs = []
        self.holder = None
        atexit.register(self.stop_server)

    def run(self, *args, timeout=None, capture=False):
        """Runs a command to its end. Its output, when captured, goes through a
        file beside the prefix (never a pipe) and comes back as bytes in stdout."""
        timeout = self.timeout if timeout is None else timeout
        if not capture:
            return subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
        out = self.prefix.parent / "command.out"
        with open(out, "wb") as f:
            r = subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=f,
                               stderr=subprocess.DEVNULL, timeout=timeout)
        r.stdout = out.read_bytes()
        return r

    def start(self, args, log):
        """Starts a command, its output into the log; waited for when the server stops."""
        with open(log, "wb") as f:
            p = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.STDOUT)
        self.procs.append(p)
        return p

    def show_desktop(self, timeout=90, tries=3):
        """The prefix's desktop brought up and kept up while the server runs,
        then waited for until it is drawn: every test calls this before it
        starts the program under test, whose windows and tray icon would
        otherwise come on a black screen. A desktop still undrawn after its
        share of the time is brought up again (a rare Wine start leaves it
        mapped and black); RuntimeError, with what was seen, when none is
        drawn in time."""
        seen = []
        for attempt in range(tries):
            if attempt:
                self.holder.kill()
                self.holder.wait()
                self.kill_desktop()
                wait_for(lambda: not desktop_shown(self.env["DISPLAY"]), 10)
            self._hold_desktop()
            if wait_for(lambda: desktop_drawn(self.env["DISPLAY"]), timeout / tries, 0.25):
                if seen:
                    print(f"note: the Wine desktop was drawn on try {attempt + 1} ({'; '.join(seen)})", flush=True)
                return
            shot = self.prefix.parent / f"desktop-undrawn-{attempt + 1}.png"
            quiet("import", "-display", self.env["DISPLAY"], "-window", "root", str(shot))
            seen.append(f"try {attempt + 1}: holder {'running' if self.holder.poll() is None else 'ended'}, "
                        f"window {'mapped' if desktop_shown(self.env['DISPLAY']) else 'absent'}, screen in {shot.name}")
        raise RuntimeError(f"the Wine desktop is still not drawn {timeout} s after its start ({'; '.join(seen)})")

    def kill_desktop(self):
        """The prefix's explorer.exe, which draws its desktop, killed on the host."""
        for env in Path("/proc").glob("[0-9]*/environ"):
            try:
                if f"WINEPREFIX={self.prefix}".encode() not in env.read_bytes().split(b"\0"):
                    continue
                if b"explorer.exe" in (env.parent / "cmdline").read_bytes().lower():
                    os.kill(int(env.parent.name), 9)
            except (OSError, ValueError):
                pass

    def _hold_desktop(self):
        if self.holder is not None and self.holder.poll() is None:
            return
        # One desktop on the screen at a time: another prefix's goes once
        # nothing of that prefix runs any more, as it would without its holder.
        for other in _showing:
            if other is not self and other.holder.poll() is None:
                other.holder.kill()
                other.holder.wait()
                wait_for(lambda: not desktop_shown(self.env["DISPLAY"]), 10)
        self.holder = self.start(["wine", str(desktop_holder(self.prefix.parent))],
                                 self.prefix.parent / "holddesktop.log")
        if self not in _showing:
            _showing.append(self)

    def reg_export(self, key, timeout=None):
        """The bytes `wine reg export` writes of the key (UTF-16 text), or
        None when the export fails (a missing key)."""
        out = self.prefix.parent / "export.reg"
        # Wine's `reg export` was seen, once in a loaded run, to end without
        # writing a key that existed: a second try tells that from a missing key.
        for _ in range(2):
            out.unlink(missing_ok=True)
            r = self.run("wine", "reg", "export", key, str(out), "/y", timeout=timeout)
            if r.returncode == 0 and out.exists():
                return out.read_bytes()
        return None

    def reg_export_text(self, key, timeout=None):
        """The key as exported text, without its byte order mark; None as reg_export."""
        data = self.reg_export(key, timeout)
        return None if data is None else data.decode("utf-16").lstrip("\ufeff")

    def reg_add(self, key, name, data, kind="REG_SZ"):
        self.run("wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")

    def start_server(self):
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def stop_server(self):
        """The server stopped and waited for (a prefix already removed has none),
        then the commands started here."""
        if self.prefix.exists():
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            try:
                subprocess.run(["wineserver", "-w"], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            except subprocess.TimeoutExpired:
                pass
        for p in self.procs:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def remove(self):
        """The server stopped, then the prefix (hundreds of megabytes) deleted."""
        self.stop_server()
        shutil.rmtree(self.prefix, ignore_errors=True)

    def install_fonts(self):
        """Wine's own fonts (Tahoma, Marlett, MS Sans Serif...) copied into the
        prefix's windows\\Fonts, where every program of the prefix finds them."""
        fonts = sorted(f for f in WINE_FONTS.glob("*") if f.suffix in (".ttf", ".fon"))
        if not any(f.name == "marlett.ttf" for f in fonts):
            raise RuntimeError(f"no Wine fonts in {WINE_FONTS} (Debian package fonts-wine)")
        folder = self.prefix / "drive_c" / "windows" / "Fonts"
        folder.mkdir(parents=True, exist_ok=True)
        for f in fonts:
            shutil.copy(f, folder / f.name)

    def boot(self, dpi=96):
        """A new prefix booted with the virtual desktop "shell" of the screen's size,
        Wine's own fonts, at that scaling; its server left running."""
        self.start_server()
        self.run("wineboot", "-i", timeout=180)
        self.install_fonts()
        self.reg_add(r"HKCU\Software\Wine\Explorer", "Desktop", DESKTOP)
        self.reg_add(r"HKCU\Software\Wine\Explorer\Desktops", DESKTOP, f"{SCREEN_W}x{SCREEN_H}")
        if dpi != 96:
            # What Wine's own settings dialog writes; read by every program started afterwards.
            self.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", str(dpi), "REG_DWORD")

    def copy_of(self, base):
        """The prefix made a copy of a booted one."""
        subprocess.run(["cp", "-a", str(base), str(self.prefix)], check=True)
        return self

    def trust_roots(self, der_files):
        """Certificates put into the prefix's trusted roots, as the system store keeps them."""
        lines = ["REGEDIT4", ""]
        for der in der_files:
            data = der.read_bytes()
            blob = bytes([0x20, 0, 0, 0, 1, 0, 0, 0]) + len(data).to_bytes(4, "little") + data
            sha1 = hashlib.sha1(data).hexdigest().upper()
            lines += [f"[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\{sha1}]",
                      '"Blob"=hex:' + ",".join(f"{b:02x}" for b in blob), ""]
        reg = self.prefix.parent / "roots.reg"
        reg.write_text("\r\n".join(lines) + "\r\n")
        self.run("wine", "regedit", "/s", str(reg))


def base_prefix(path, display, timeout=120):
    """The Wine of the prefix to boot once, whatever was at its place removed;
    the tests work on copies of it."""
    if path.exists():
        shutil.rmtree(path)
    return Wine(path, display, timeout)


def boot_base_prefix(ctx, timeout=120, roots=()):
    """The prefix work/base booted once on the run's display, trusting the
    certificates `roots` (DER files); each test works on a copy of it."""
    prefix = ctx.work / "base"
    wine = base_prefix(prefix, ctx.display.name, timeout)
    try:
        wine.boot()
        if roots:
            wine.trust_roots(roots)
    finally:
        wine.stop_server()
    return prefix


class Desktop:
    """xdotool and screenshots on our display; numbered screenshots in `shot_dir`."""

    def init_test(self, ctx, name, wine=Wine):
        """A fresh folder work/name for one test, holding a copy of the booted
        prefix (its Wine, of class `wine`, returned); screenshots go there too."""
        self.ctx = ctx
        self.dir = ctx.work / name
        if self.dir.exists():
            shutil.rmtree(self.dir)
        self.dir.mkdir(parents=True)
        copy = wine(self.dir / "prefix", ctx.display.name).copy_of(ctx.base_prefix)
        self.init_desktop(ctx.display.name, copy.env, self.dir)
        return copy

    def init_desktop(self, display, env, shot_dir):
        self.display = display
        self.x_env = env
        self.shot_dir = shot_dir
        self.shots = 0

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.x_env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout

    def find_window(self, title):
        ids = self.xdotool("search", "--onlyvisible", "--name", title).split()
        return ids[0] if ids else None

    def wait_window(self, title, timeout=15):
        return wait_for(lambda: self.find_window(title), timeout)

    def wait_gone(self, title, timeout=15):
        return wait_for(lambda: not self.find_window(title), timeout)

    def wait_drawn(self, wid, timeout=10):
        """Waits until the window is drawn and holds still: the same place and
        the same picture in three screenshots in a row. A window is drawn a
        while after it is mapped, and a notice slides into place: longer on a
        busy machine. Whether it did within the timeout."""
        frames = [self.shot_dir / f"drawn-{i}.png" for i in range(3)]
        seen = []

        def still():
            g = self.geometry(wid)
            if not g:
                return False
            frames.append(frames.pop(0))
            self.grab(frames[-1])
            seen.append(g)
            x, y, w, h = g
            box = (max(x, 0), max(y, 0), min(x + w, SCREEN_W) - max(x, 0), min(y + h, SCREEN_H) - max(y, 0))
            if len(seen) < 3 or box[2] <= 0 or box[3] <= 0 or len(set(seen[-3:])) > 1:
                return False
            return all(changed_share(a, b, box) < 0.001 for a, b in zip(frames, frames[1:]))

        done = wait_for(still, timeout, 0.15)
        for f in frames:
            f.unlink(missing_ok=True)
        return done

    def geometry(self, wid):
        """(x, y, w, h) of a top-level window on the screen; xdotool reports
        positions inside the virtual desktop doubled, sizes right."""
        g = dict(kv.split("=", 1) for kv in self.xdotool("getwindowgeometry", "--shell", wid).split() if "=" in kv)
        try:
            return int(g["X"]) // 2, int(g["Y"]) // 2, int(g["WIDTH"]), int(g["HEIGHT"])
        except (KeyError, ValueError):
            return None

    def key(self, *keys, window=None):
        args = ["key", "--delay", "60"]
        if window:
            args += ["--window", window]
        self.xdotool(*args, *keys)

    def answer(self, title, key):
        """Answers the message box with that key; again if it is still there
        long after (a key sent as the box comes up can be lost)."""
        for _ in range(3):
            time.sleep(0.3)
            self.key(key)
            if self.wait_gone(title, 10):
                return True
        return False

    def closed(self, p, title, hides, ends, timeout=10):
        """After a close asked of the window: it goes (check `hides`) and its
        program ends with exit code 0 (check `ends`). The exit code, None
        when the program still runs 30 s later."""
        check(hides, self.wait_gone(title, timeout))
        rc = exit_code(p, 30)
        check(ends, rc == 0, f"exit code {rc}")
        return rc

    def grab(self, path):
        quiet("import", "-display", self.display, "-window", "root", str(path))
        return path

    def screenshot(self, label):
        self.shots += 1
        return self.grab(self.shot_dir / f"{self.shots:02d}-{label}.png")


# The run: its options, the tests chosen by name, each one's failure its own, the tally last.

def arguments(doc, work, exe_help="_startivella.exe to test", work_help="folder for prefixes and screenshots",
              tests=True):
    """The options of every run: the program under test, the work folder and,
    with `tests`, the names of the tests to run."""
    ap = argparse.ArgumentParser(description=doc)
    ap.add_argument("--exe", required=True, help=exe_help)
    ap.add_argument("--work", default=str(work), help=work_help)
    ap.add_argument("--docs", default="", help="folder that receives the README's pictures (docs/screenshots)")
    if tests:
        ap.add_argument("tests", nargs="*", help="names of the tests to run (default: all)")
    return ap


def end_on_sigterm():
    """SIGTERM ends the run through the exit handlers."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))


class Context:
    """What the tests of a run share."""


def context(args):
    """The run's context: the program under test, the work folder (made)."""
    ctx = Context()
    ctx.exe = Path(args.exe).resolve()
    ctx.work = Path(args.work).resolve()
    ctx.work.mkdir(parents=True, exist_ok=True)
    docs = getattr(args, "docs", "")
    ctx.docs = Path(docs).resolve() if docs else None
    end_on_sigterm()
    return ctx


def keep_picture(ctx, shot, name, box=None):
    """The screenshot (cropped to the box: x, y, w, h) kept as the README's
    picture `name` when the run was asked for them (--docs)."""
    if not ctx.docs or not Path(shot).exists():
        return
    ctx.docs.mkdir(parents=True, exist_ok=True)
    if box is None:
        shutil.copy(shot, ctx.docs / name)
    else:
        save_crop(shot, box, ctx.docs / name)


def chosen(tests, names):
    """The tests whose name holds one of the names; all of them without names."""
    return [t for t in tests if not names or any(n in t.__name__ for n in names)]


_test_end = []


def at_test_end(fn):
    """Runs fn when the test under way ends, however it ends: a program it
    left running (its check failed) must not stand in the next test's way."""
    _test_end.append(fn)


def run_tests(ctx, tests):
    for test in tests:
        print(f"-- {test.__name__[5:]}", flush=True)
        try:
            test(ctx)
        except Exception as e:  # a broken test counts as failed, the others still run
            check(f"{test.__name__[5:]}: runs to its end", False, repr(e))
        while _test_end:
            try:
                _test_end.pop()()
            except Exception as e:
                print(f"   (clean-up after the test: {e!r})", flush=True)


def run_on_base_prefix(ctx, tests, names, prepare=boot_base_prefix):
    """The display, the prefix every test copies (made by `prepare`), the
    tests chosen by `names`, then the tally; the exit code."""
    ctx.display = Display(ctx.work)
    ctx.base_prefix = prepare(ctx)
    run_tests(ctx, chosen(tests, names))
    shutil.rmtree(ctx.base_prefix, ignore_errors=True)
    return summary(ctx.work)


def project_version():
    """The project's major.minor and revision (the fourth number), from the top CMakeLists."""
    m = re.search(r"project\(Startivella VERSION (\d+)\.(\d+)\.\d+\.(\d+)", (ROOT / "CMakeLists.txt").read_text())
    return (f"{m.group(1)}.{m.group(2)}", int(m.group(3))) if m else ("1.0", 0)


def summary(work):
    """The tally's line, last; the exit code: 0 when something passed and nothing failed."""
    passed = sum(results)
    failed = len(results) - passed
    print(f"Screenshots and logs: {work}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1
