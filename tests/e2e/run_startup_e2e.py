#!/usr/bin/env python3
"""End-to-end test of the editor's start-up sources under Wine, on a headless
X display: Windows' own start-up (the Run keys of both roots, the Startup
folders of both scopes) shown in the full layout, the transfer of a Run value
and of a shortcut into the launch list, the Run values no transfer may take for
another (bytes, a name's twin with a blank more, a line feed in the data), and
the launcher's own registration. Then commands as programs write them (a quoted
path with arguments, an unquoted path under a folder with a blank followed by
arguments, a REG_EXPAND_SZ command, a shortcut with arguments), pointing at
copies of recorder.c, are transferred, and a log-on run opens each with its
arguments in its own folder.

One Wine prefix of its own. The Run values are added with `wine reg add` (the
one holding a line feed through a registry file), the
shortcuts are written by tests/data/lnk/mklnk.c (Wine's shell-link object).
The launcher runs in editor mode from a folder whose path holds a blank. The
checks print PASS/FAIL lines; the last line is the tally.
"""

import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

import harness
from harness import (HERE, ROOT, Context, Desktop, Display, arguments, build_exe, check, date_file, end_on_sigterm,
                     keep_picture, save_crop, summary, wait_for)

TWIPS = 15          # twips per pixel at 96 dpi

RUN = r"Software\Microsoft\Windows\CurrentVersion\Run"
HKLM_RUN = "HKLM\\" + RUN
HKCU_RUN = "HKCU\\" + RUN
SHELL_FOLDERS = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"

# The values put into Windows' start-up before the launcher starts.
HKLM_VALUES = {"Agenda": r"C:\Outils\agenda.exe",
               "Synchro": r"C:\Outils\sync.exe /minimized /profile=Maison"}
# A 32-bit program's all-users value, in the 32-bit view of the registry.
HKLM32_RUN = r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Run"
HKLM32_VALUES = {"Ancien": r"C:\Program Files (x86)\Ancien\ancien.exe"}
HKCU_VALUES = {"Notes": r"C:\Outils\notes.exe",
               "Rappel": r'"C:\Program Files\Rappel\rappel.exe"'}
# Shortcuts: file name -> (target, arguments, icon); in the all-users folder, then the user's.
# The document's shortcut is transferred as the document with its arguments.
COMMON_LINKS = {"Agenda (tous).lnk": (r"C:\Program Files\Outils\agenda.exe", "", ""),
                "Synchro.lnk": (r"C:\Outils\sync.exe", "/minimized", ""),
                "Devis.lnk": (r"D:\Documents\devis.xls", "", r"C:\Outils\agenda.exe")}
USER_LINKS = {"Café.lnk": ("C:\\Programmes\\\u00c9diteur \u00e9t\u00e9\\caf\u00e9.exe", "", ""),
              "Enregistreur D.lnk": (r"C:\Mes Outils\rec-d.exe", r'/x "un fichier.txt"', "")}
# Commands as programs write them into the all-users Run key, each starting a
# copy of recorder.exe: name -> (type, data, the command the list gets, the
# recorder, its arguments). Added once the key has been emptied.
COMMANDS = {
    "Quoted": ("REG_SZ", r'"C:\Program Files\Enregistreur A\rec-a.exe" --alpha "x y"',
               r'"C:\Program Files\Enregistreur A\rec-a.exe" --alpha "x y"',
               r"C:\Program Files\Enregistreur A\rec-a.exe", '--alpha "x y"'),
    "Unquoted": ("REG_SZ", r"C:\Mes Outils\rec-b.exe /beta", r"C:\Mes Outils\rec-b.exe /beta",
                 r"C:\Mes Outils\rec-b.exe", "/beta"),
    "Expand": ("REG_EXPAND_SZ", r"%ProgramFiles%\Enregistreur C\rec-c.exe -gamma",
               r"C:\Program Files\Enregistreur C\rec-c.exe -gamma",
               r"C:\Program Files\Enregistreur C\rec-c.exe", "-gamma"),
}
# The shortcut's recorder, as the list gets it and as it must start.
LINK_COMMAND = (r'"C:\Mes Outils\rec-d.exe" /x "un fichier.txt"', r"C:\Mes Outils\rec-d.exe",
                '/x "un fichier.txt"')
# The launch list before the test: one entry that must survive it.
FIRST_ENTRY = (1, r"C:\Existant\garde.exe", 7)

# The editor's controls, in twips within the client area (left, top, width, height).
CLIENT_W = 6390
SHORT_CLIENT_H, FULL_CLIENT_H = 3480, 6735
CTRL = {
    "chkInscrip": (120, 0, 6150, 255),
    "cmdPlus": (5040, 3060, 1095, 255),
    "Option1_0": (120, 3480, 1935, 195),
    "Option1_1": (120, 3720, 2415, 195),
    "listProgReg": (120, 4200, 4575, 1035),
    "cmdTransfReg": (5040, 4680, 1095, 495),
    "listProgDem": (120, 5520, 4575, 1035),
    "cmdTransfDem": (5040, 5400, 1095, 495),
    "cmdRefresh": (2640, 3480, 2055, 375),
    "ListSimple": (120, 480, 4575, 1530),
}
APPROVED = r"Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved"
REG_FORE = (255, 255, 192)      # listProgReg's text colour, on brown


class Wine(harness.Wine):
    """The prefix, its keys and paths."""

    def __init__(self, prefix, display):
        # A UTF-8 locale: accented arguments reach the Windows side intact.
        super().__init__(prefix, display, LC_ALL="C.UTF-8")

    def reg_query(self, key, name):
        """A REG_SZ value's data as `reg query` prints it (console code page), or None."""
        out = self.run("wine", "reg", "query", key, "/v", name, capture=True).stdout.decode("latin-1")
        m = re.search(r"^\s*" + re.escape(name) + r"\s+REG_\w+\s+(.*?)\s*$", out, re.M | re.I)
        return m.group(1) if m else None

    def reg_values(self, key):
        """The key's values {name: data} from `reg export` (UTF-16 text); None when the export fails."""
        text = self.reg_export_text(key)
        if text is None:
            return None
        values = {}
        unescape = lambda s: re.sub(r"\\(.)", r"\1", s)
        for line in re.sub(r"\\\r?\n\s*", "", text).splitlines():
            m = re.match(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"\s*$', line)
            if m:
                values[unescape(m.group(1))] = unescape(m.group(2))
            # REG_EXPAND_SZ: UTF-16 bytes, its final NUL included.
            m = re.match(r'^"((?:[^"\\]|\\.)*)"=hex\(2\):([0-9a-fA-F,]*)\s*$', line)
            if m:
                data = bytes(int(b, 16) for b in m.group(2).split(",") if b)
                values[unescape(m.group(1))] = data.decode("utf-16-le").rstrip("\0")
        return values

    def unix_path(self, windows_path):
        return self.run("winepath", "-u", windows_path, capture=True).stdout.decode("utf-8").strip()


class Screen(Desktop):
    """xdotool and screenshots on our display."""

    def __init__(self, work, display):
        self.init_desktop(display, dict(os.environ, DISPLAY=display), work)

    def click(self, wid, x, y):
        self.xdotool("mousemove", "--window", wid, str(x), str(y))
        time.sleep(0.15)
        self.xdotool("click", "1")


def pixels(shot, box):
    """The box's pixels as rows of (r, g, b)."""
    x, y, w, h = box
    raw = subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    if len(raw) != w * h * 3:
        return []
    return [[tuple(raw[(r * w + c) * 3:(r * w + c) * 3 + 3]) for c in range(w)] for r in range(h)]


def text_lines(rows, is_ink, pitch=13):
    """How many rows of text a list shows, from its first pixel row inside the
    border: slots of the list's row height that hold ink."""
    return sum(1 for k in range(0, len(rows), pitch)
               if sum(1 for row in rows[k:k + pitch] for p in row if is_ink(p)) >= 8)


class Editor:
    """The launcher's editor window: clicks at its controls' places."""

    def __init__(self, screen, wid):
        """Measured in the short layout, in which every run starts."""
        self.screen = screen
        self.wid = wid
        x, y, w, h = self.screen.geometry(self.wid)
        side = (w - CLIENT_W // TWIPS) // 2
        self.origin = (side, h - SHORT_CLIENT_H // TWIPS - side)

    def frame(self):
        """(left, top) of the client area within the X window, which holds Wine's frame."""
        return self.origin

    def client_box(self, name, inset=2):
        """A control's box on the screen, less a border."""
        x, y, w, h = self.screen.geometry(self.wid)
        fx, fy = self.frame()
        l, t, cw, ch = CTRL[name]
        return (x + fx + l // TWIPS + inset, y + fy + t // TWIPS + inset, cw // TWIPS - 2 * inset,
                ch // TWIPS - 2 * inset)

    def window_box(self):
        return self.screen.geometry(self.wid)

    def click(self, name, dx=None, dy=None):
        """Clicks a control: at its middle, or dx/dy pixels into it."""
        fx, fy = self.frame()
        l, t, w, h = CTRL[name]
        x = fx + l // TWIPS + (dx if dx is not None else w // TWIPS // 2)
        y = fy + t // TWIPS + (dy if dy is not None else h // TWIPS // 2)
        self.screen.click(self.wid, x, y)

    def click_row(self, name, row=0, row_h=13):
        self.click(name, dx=40, dy=2 + row * row_h + row_h // 2)


def answer_boxes(screen, title, limit=4, first_wait=5):
    """Answers with Return, the default button (Yes, or OK), each box of that
    title as it comes; returns how many came. Stops when none comes within 2 s."""
    n = 0
    wait = first_wait
    while n < limit:
        box = wait_for(lambda: screen.find_window(title), wait)
        if not box:
            break
        time.sleep(0.3)
        screen.screenshot("box")
        screen.xdotool("key", "Return")
        wait_for(lambda: screen.find_window(title) != box, 5)
        n += 1
        wait = 2
    return n


def read_list(path):
    """The data file as (count line, [(flag, path, delay)]); None when missing."""
    if not path.exists():
        return None
    raw = path.read_bytes()
    lines = raw.decode("cp1252").split("\r\n")
    entries = []
    for i in range(1, len(lines) - 1, 2):
        if lines[i]:
            entries.append((lines[i][0], lines[i][1:], lines[i + 1]))
    return lines[0], entries, raw


def prepare(ctx):
    """The prefix with its desktop, the Run values, the shortcuts, and the program folder."""
    w = ctx.wine
    w.boot()
    w.show_desktop()
    wanted = ((HKLM_RUN, HKLM_VALUES), (HKLM32_RUN, HKLM32_VALUES), (HKCU_RUN, HKCU_VALUES))
    for key, values in wanted:
        for n, d in values.items():
            w.reg_add(key, n, d)
    # Once, in a loaded run, the 32-bit view's values were missing right after
    # their `reg add`: a key that is not as written is written once more.
    for key, values in wanted:
        if w.reg_values(key) != values:
            print(f"note: {key} not as written after reg add, written again")
            for n, d in values.items():
                w.reg_add(key, n, d)
    hklm, hklm32, hkcu = w.reg_values(HKLM_RUN), w.reg_values(HKLM32_RUN), w.reg_values(HKCU_RUN)
    check("setup: the Run values are in both keys and in the 32-bit view",
          hklm == HKLM_VALUES and hklm32 == HKLM32_VALUES and hkcu == HKCU_VALUES, f"{hklm} {hklm32} {hkcu}")

    common = w.reg_query("HKLM\\" + SHELL_FOLDERS, "Common Startup")
    user = w.reg_query("HKCU\\" + SHELL_FOLDERS, "Startup")
    ctx.common_win = common
    ctx.user_win = user
    ctx.common_dir = Path(w.unix_path(common)) if common else None
    ctx.user_dir = Path(w.unix_path(user)) if user else None
    if not check("setup: both Startup folders are known", ctx.common_dir and ctx.user_dir,
                 f"{common!r} {user!r}"):
        return False
    ctx.common_dir.mkdir(parents=True, exist_ok=True)
    ctx.user_dir.mkdir(parents=True, exist_ok=True)
    # The recorders that the commands and the shortcut start.
    for exe in [c[3] for c in COMMANDS.values()] + [LINK_COMMAND[1]]:
        dest = windows_file(ctx, exe)
        dest.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(ctx.recorder, dest)
    made = True
    for folder, links in ((common, COMMON_LINKS), (user, USER_LINKS)):
        for name, (target, args, icon) in links.items():
            cmd = ["wine", str(ctx.mklnk), folder + "\\" + name, target]
            if args or icon:
                cmd.append(args)
            if icon:
                cmd += [icon, "0"]
            made = w.run(*cmd).returncode == 0 and made
    listed = sorted(p.name for p in ctx.common_dir.iterdir()) + sorted(p.name for p in ctx.user_dir.iterdir())
    check("setup: the shortcuts are in both Startup folders", made and
          listed == sorted(COMMON_LINKS) + sorted(USER_LINKS), " ".join(listed))

    # A folder with a blank in its path: the registration must quote it.
    ctx.prog = ctx.work / "Mes programmes"
    ctx.prog.mkdir()
    ctx.exe = ctx.prog / "_startivella.exe"
    shutil.copy(ctx.exe_src, ctx.exe)
    # The update check counts as done today: no updater is started at the close.
    (ctx.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
    (ctx.prog / "datakeys_launch.dat").write_bytes(launch_list_before())
    return True


def launch_list_before():
    """The launch list's file before the editor's test: its first entry alone."""
    flag, path, delay = FIRST_ENTRY
    return f"1\r\n{flag}{path}\r\n{delay}\r\n".encode("cp1252")


def windows_file(ctx, path):
    """Where a path of drive C: lies on this side."""
    return ctx.wine.prefix / "drive_c" / path[3:].replace("\\", "/")


def list_command(target, arguments):
    """A shortcut's command as the transfer adds it: the target, quoted when arguments follow."""
    return f'"{target}" {arguments}' if arguments else target


def list_rows(ctx, editor, shot):
    """The rows of text in the Run-value list and in the Startup-file list."""
    reg = text_lines(pixels(shot, editor.client_box("listProgReg")),
                     lambda p: abs(p[0] - REG_FORE[0]) + abs(p[1] - REG_FORE[1]) + abs(p[2] - REG_FORE[2]) < 60)
    dem = text_lines(pixels(shot, editor.client_box("listProgDem")), lambda p: max(p) < 100)
    return reg, dem


def run_values(ctx, keys):
    """{(key, name): data} of those keys' values."""
    out = {}
    for key in keys:
        out.update({(key, n): d for n, d in (ctx.wine.reg_values(key) or {}).items()})
    return out


def dismiss_failure(ctx, label):
    """The transfer's failure box, answered; whether it came."""
    box = ctx.screen.find_window("^Startivella$")
    if box:
        ctx.screen.screenshot(label + "-failure")
        ctx.screen.xdotool("key", "Return")
    return bool(box)


def transfer_run_value(ctx, editor, keys, label, picture=None, opens=()):
    """Selects the first row of the Run-value list and transfers it. Which value
    that is depends on the platform's enumeration order: the checks find out
    which one went and judge everything by it. Returns (key, name, command) or
    None. picture: where to save the window with the row selected. opens: the
    names of values whose program exists, which no arguments warning precedes."""
    s = ctx.screen
    before = run_values(ctx, keys)
    editor.click_row("listProgReg", 0)
    time.sleep(0.5)
    if picture:
        s.xdotool("mousemove", "0", "0")     # no tool tip over the list
        time.sleep(0.8)
        save_crop(s.screenshot("selected"), editor.window_box(), picture)
    editor.click("cmdTransfReg")
    boxes = answer_boxes(s, r"^Startivella : Transférer \(Registre\)$")
    failure = dismiss_failure(ctx, label)
    after = run_values(ctx, keys)
    gone = [k for k in before if k not in after]
    if not check(f"{label}: one value has left the Run keys", len(gone) == 1 and set(after) == set(before) - set(gone),
                 f"left: {gone}, still there: {sorted(after)}"):
        return None
    key, name = gone[0]
    command = before[gone[0]]
    args = not command.lower().endswith((".exe", '.exe"')) and name not in opens
    check(f"{label}: the boxes asked for \"{name}\": {'the arguments warning, then ' if args else ''}the confirmation",
          boxes == (2 if args else 1) and not failure, f"{boxes} boxes" + (", a failure box" if failure else ""))
    s.wait_drawn(editor.wid)
    s.screenshot(label)
    return key, name, command


def reg_import(ctx, key, values):
    """Values {name: text} written as REG_SZ through a registry file, which can
    hold any character in a string's data."""
    lines = ["Windows Registry Editor Version 5.00", "", f"[{key}]"]
    for name, text in values.items():
        data = (text + "\0").encode("utf-16-le")
        lines.append(f'"{name}"=hex(1):' + ",".join(f"{b:02x}" for b in data))
    reg = ctx.work / "values.reg"
    reg.write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-16"))
    ctx.wine.run("wine", "regedit", "/s", str(reg))


def give_back_last(ctx, editor, label, picture=None, row_key="End"):
    """The launch list's last entry (the first with row_key "Home") given back
    to Windows through its context menu, opened with the keyboard (its row
    selected, then Shift+F10); the confirmation answered Yes. Returns whether
    the confirmation came."""
    s = ctx.screen
    editor.click("ListSimple", dx=40, dy=8)
    time.sleep(0.3)
    s.key(row_key, window=editor.wid)
    s.xdotool("mousemove", "0", "0")     # away: the menu comes at the row
    time.sleep(0.3)
    s.key("shift+F10", window=editor.wid)
    time.sleep(1.0)
    shot = s.screenshot(label + "-menu")
    if picture:
        x, y, w, h = editor.window_box()
        save_crop(shot, (x, y, w, min(h, 240)), picture)
    s.key("Down", "Return")
    boxes = answer_boxes(s, "^Startivella : Rendre à Windows$", limit=1)
    failure = s.find_window("^Startivella : Rendre à Windows$")
    return boxes == 1 and not failure


def reg_query_raw(ctx, key, name):
    """What `reg query` prints of one value, or None when it is not there."""
    r = ctx.wine.run("wine", "reg", "query", key, "/v", name, capture=True)
    return r.stdout.decode("latin-1") if r.returncode == 0 else None


def transfer_offered(ctx, editor, label):
    """Whether the transfer button beside the Run-value list is up."""
    shot = ctx.screen.screenshot(label)
    button = pixels(shot, editor.client_box("cmdTransfReg", inset=4))
    return sum(1 for line in button for p in line if max(p) < 100) > 20


def odd_run_values(ctx, editor):
    """Run values the transfer must not take for another: one that holds bytes,
    a name and its twin with a blank more, data that holds a line feed. Each
    case alone in the all-users key (which the transfers above have emptied),
    the lists refilled, the first row chosen and the button pressed all the same."""
    s = ctx.screen
    w = ctx.wine
    key = "HKEY_LOCAL_MACHINE\\" + RUN
    added = []

    def refill_and_choose(label, expected):
        """Whether the transfer is offered, waiting a little for the expected
        answer: the list's tool tip, over the button, goes once the mouse has."""
        editor.click("cmdRefresh")
        time.sleep(1)
        editor.click_row("listProgReg", 0)
        s.xdotool("mousemove", "0", "0")
        seen = []
        wait_for(lambda: seen.append(transfer_offered(ctx, editor, label)) or seen[-1] == expected, 4, 0.5)
        return seen[-1]

    def press_anyway():
        """The button's place clicked; how many boxes of any of the transfer's titles came."""
        editor.click("cmdTransfReg")
        boxes = answer_boxes(s, r"^Startivella : Transférer \(Registre\)$", first_wait=3)
        return boxes, dismiss_failure(ctx, "odd")

    # Bytes: no command, so no transfer, and the value stays.
    w.reg_add(HKLM_RUN, "Binaire", "43003a005c00", "REG_BINARY")
    if check("odd values: a REG_BINARY value is in the all-users key", reg_query_raw(ctx, HKLM_RUN, "Binaire")):
        offered = refill_and_choose("binary-chosen", False)
        boxes, failure = press_anyway()
        check("odd values: a REG_BINARY value offers no transfer, and its button's place does nothing",
              not offered and boxes == 0 and not failure,
              f"offered {offered}, {boxes} boxes" + (", a failure box" if failure else ""))
        check("odd values: the REG_BINARY value is still there", reg_query_raw(ctx, HKLM_RUN, "Binaire"))
    w.run("wine", "reg", "delete", HKLM_RUN, "/v", "Binaire", "/f")

    # Twins: "Outil" goes, "Outil " stays; then "Outil " goes with its own
    # command, read and deleted by its own name.
    w.reg_add(HKLM_RUN, "Outil", r"C:\Outils\outil.exe")
    w.reg_add(HKLM_RUN, "Outil ", r"C:\Outils\jumeau.exe")
    both = run_values(ctx, (HKLM_RUN,))
    if check("odd values: \"Outil\" and \"Outil \" are in the all-users key",
             set(both) == {(HKLM_RUN, "Outil"), (HKLM_RUN, "Outil ")}, f"{sorted(both)}"):
        offered = refill_and_choose("twins-chosen", True)
        boxes, failure = press_anyway()
        after = run_values(ctx, (HKLM_RUN,))
        check("odd values: the transfer of \"Outil\" deletes it and keeps its twin \"Outil \"",
              offered and boxes == 1 and not failure and set(after) == {(HKLM_RUN, "Outil ")},
              f"offered {offered}, {boxes} boxes" + (", a failure box" if failure else "") + f", left {sorted(after)}")
        if offered and boxes == 1 and not failure:
            added.append(r"C:\Outils\outil.exe")
        offered = refill_and_choose("twin-chosen", True)
        boxes, failure = press_anyway()
        after = run_values(ctx, (HKLM_RUN,))
        check("odd values: the twin \"Outil \" is transferred in turn, by its own name",
              offered and boxes == 1 and not failure and not after,
              f"offered {offered}, {boxes} boxes" + (", a failure box" if failure else "") + f", left {sorted(after)}")
        if offered and boxes == 1 and not failure:
            added.append(r"C:\Outils\jumeau.exe")
    w.run("wine", "reg", "delete", HKLM_RUN, "/v", "Outil ", "/f")

    # A name holding a backslash, which a value path would cut: read and
    # transferred like any other, by its whole name.
    reg_import(ctx, key, {"Outils\\\\Sauvegarde": r"C:\Outils\sauvegarde.exe"})
    named = run_values(ctx, (HKLM_RUN,))
    if check("odd values: a value named \"Outils\\Sauvegarde\" is in the all-users key",
             set(named) == {(HKLM_RUN, "Outils\\Sauvegarde")}, f"{sorted(named)}"):
        offered = refill_and_choose("backslash-chosen", True)
        boxes, failure = press_anyway()
        after = run_values(ctx, (HKLM_RUN,))
        check("odd values: the value named with a backslash is transferred, by its whole name",
              offered and boxes == 1 and not failure and not after,
              f"offered {offered}, {boxes} boxes" + (", a failure box" if failure else "") + f", left {sorted(after)}")
        if offered and boxes == 1 and not failure:
            added.append(r"C:\Outils\sauvegarde.exe")
    w.run("wine", "reg", "delete", HKLM_RUN, "/v", "Outils\\Sauvegarde", "/f")

    # A line feed in the data: the confirmation, then the failure box; the value stays.
    reg_import(ctx, key, {"Saut": "C:\\Outils\\saut.exe\nC:\\Outils\\autre.exe"})
    shown = reg_query_raw(ctx, HKLM_RUN, "Saut")
    if check("odd values: a value whose data holds a line feed is in the all-users key",
             shown and "saut.exe" in shown, repr(shown)):
        offered = refill_and_choose("line-feed-chosen", True)
        editor.click("cmdTransfReg")
        boxes = answer_boxes(s, r"^Startivella : Transférer \(Registre\)$")
        box = wait_for(lambda: s.find_window("^Startivella$"), 5)
        if box:
            time.sleep(0.3)
            s.screenshot("line-feed-failure")
            s.xdotool("key", "Return")
        check("odd values: the line feed's value is offered, confirmed, then refused by the failure box",
              offered and boxes >= 1 and box, f"offered {offered}, {boxes} boxes" + ("" if box else ", no failure box"))
        check("odd values: the value with the line feed is still there", reg_query_raw(ctx, HKLM_RUN, "Saut") == shown)
    w.run("wine", "reg", "delete", HKLM_RUN, "/v", "Saut", "/f")
    editor.click("cmdRefresh")
    time.sleep(1)
    return added


def run_editor(ctx):
    s = ctx.screen
    w = ctx.wine
    p = w.start(["wine", str(ctx.exe), "/editeur"], ctx.work / "launcher.log")
    wid = wait_for(lambda: s.find_window("^Startivella : Lanceur de programmes$"), 30)
    if not check("editor: the window \"Startivella : Lanceur de programmes\" comes up", wid):
        return
    s.wait_drawn(wid)
    editor = Editor(s, wid)

    editor.click("cmdPlus")
    warned = answer_boxes(s, "^Startivella$", limit=1)
    check("full layout: \"Avancé\" warns once before the lists fill", warned == 1, f"{warned} boxes")
    wait_for(lambda: (editor.window_box() or (0, 0, 0, 0))[3] >= FULL_CLIENT_H // TWIPS, 10)
    s.wait_drawn(wid)
    shot = s.screenshot("full-all-users")
    x, y, ww, wh = editor.window_box()
    check("full layout: the window has grown to the full height",
          wh >= FULL_CLIENT_H // TWIPS, f"{ww}x{wh}")
    reg, dem = list_rows(ctx, editor, shot)
    check("full layout: the all-users Run list shows the values of both views", reg == len(HKLM_VALUES) +
          len(HKLM32_VALUES), f"{reg} rows")
    check("full layout: the all-users Startup list shows its shortcuts", dem == len(COMMON_LINKS), f"{dem} rows")

    # Every all-users Run value, one after the other: the plain one, the one
    # with arguments, the 32-bit view's one (which the list shows last).
    added = []
    keys = (HKLM_RUN, HKLM32_RUN)
    for i in range(len(HKLM_VALUES) + len(HKLM32_VALUES)):
        got = transfer_run_value(ctx, editor, keys, f"transfer of an all-users Run value ({i + 1})",
                                 ctx.work / "editor-full-sources.png" if i == 0 else None)
        if not got:
            break
        added.append(got[2])
        if i < len(HKLM_VALUES):
            check(f"transfer of an all-users Run value ({i + 1}): the native view's values go first",
                  got[0] == HKLM_RUN, got[0])
    shot = s.screenshot("all-users-emptied")
    reg, dem = list_rows(ctx, editor, shot)
    check("transfer: the refilled all-users Run list is empty", reg == 0, f"{reg} rows")
    check("transfer: the Startup list is refilled as it was", dem == len(COMMON_LINKS), f"{dem} rows")

    # Each all-users shortcut in turn, in whatever order the folder lists them:
    # the transfer button comes up for each, the document's too (the launch
    # list opens a document as the shortcut did).
    offered = []
    for row in range(len(COMMON_LINKS)):
        editor.click_row("listProgDem", row)
        s.wait_drawn(wid)
        shot = s.screenshot(f"shortcut-row-{row}")
        button = pixels(shot, editor.client_box("cmdTransfDem", inset=4))
        offered.append(sum(1 for line in button for p in line if max(p) < 100) > 20)
    check("shortcuts: the transfer is offered for each shortcut, the document's included",
          offered == [True] * len(COMMON_LINKS), f"offered for rows {[i for i, o in enumerate(offered) if o]}")

    # A shortcut that another program holds open cannot be deleted: the
    # transfer says so and adds nothing (the close's check of the data file
    # sees anything added). Its row is read before the file is held.
    if True in offered:
        editor.click_row("listProgDem", offered.index(True))
        time.sleep(0.5)
        links = [ctx.common_dir / n for n in COMMON_LINKS]
        holders = [w.start(["wine", str(ctx.holdopen), ctx.common_win + "\\" + n], ctx.work / f"holdopen{i}.log")
                   for i, n in enumerate(COMMON_LINKS)]
        held = ctx.common_dir / "held.txt"
        if check("held shortcut: another program holds the all-users shortcuts open", wait_for(held.exists, 15)):
            editor.click("cmdTransfDem")
            boxes = answer_boxes(s, "^Startivella : Transférer$")
            box = wait_for(lambda: s.find_window("^Startivella$"), 5)
            if box:
                time.sleep(0.3)
                s.screenshot("held-failure")
                s.xdotool("key", "Return")
            check("held shortcut: after the confirmation the failure box \"Startivella\" comes up",
                  boxes == 1 and box, f"{boxes} confirmations" + ("" if box else ", no failure box"))
            check("held shortcut: the file is still there", all(f.exists() for f in links))
        for h in holders:
            h.kill()
            h.wait()
        held.unlink(missing_ok=True)

    # The current user's scope.
    editor.click("Option1_1", dx=6)
    s.wait_drawn(wid)
    shot = s.screenshot("full-current-user")
    reg, dem = list_rows(ctx, editor, shot)
    check("scope: \"Utilisateur en cours (vous)\" lists the user's Run values", reg == len(HKCU_VALUES),
          f"{reg} rows")
    check("scope: and the user's Startup shortcuts", dem == len(USER_LINKS), f"{dem} rows")

    # Each of the user's shortcuts, in whatever order the folder lists them:
    # the program's alone, and the one whose arguments go with it.
    for i in range(len(USER_LINKS)):
        label = f"transfer of a shortcut ({i + 1})"
        before = {p.name for p in ctx.user_dir.iterdir()}
        editor.click_row("listProgDem", 0)
        time.sleep(0.5)
        editor.click("cmdTransfDem")
        boxes = answer_boxes(s, "^Startivella : Transférer$")
        failure = dismiss_failure(ctx, "shortcut")
        check(f"{label}: one confirmation, no failure", boxes == 1 and not failure,
              f"{boxes} boxes" + (", a failure box" if failure else ""))
        gone = sorted(before - {p.name for p in ctx.user_dir.iterdir()})
        if not check(f"{label}: one .lnk file is deleted", len(gone) == 1 and gone[0] in USER_LINKS,
                     f"deleted: {gone}"):
            break
        added.append(list_command(*USER_LINKS[gone[0]][:2]))
    check("transfer of a shortcut: the all-users Startup folder is untouched",
          sorted(p.name for p in ctx.common_dir.iterdir()) == sorted(COMMON_LINKS))
    s.wait_drawn(wid)
    shot = s.screenshot("shortcut-transferred")
    reg, dem = list_rows(ctx, editor, shot)
    check("transfer of a shortcut: the refilled user Startup list is empty", dem == 0, f"{dem} rows")

    exported = ctx.wine.reg_export(HKCU_RUN)
    got = transfer_run_value(ctx, editor, (HKCU_RUN, HKLM_RUN, HKLM32_RUN), "transfer of a user Run value")
    if got:
        check("transfer of a user Run value: it came from the current user's key", got[0] == HKCU_RUN, got[0])
        # Given back: Windows' key as it was before the transfer, to the byte.
        came = give_back_last(ctx, editor, "give-back", ctx.work / "editor-context-menu.png")
        check("give-back: the context menu's command and its confirmation, no failure", came)
        again = wait_for(lambda: ctx.wine.reg_export(HKCU_RUN) == exported, 5, 0.5)
        check("give-back: `reg export` of the user's Run key is what it was before the transfer", again and exported,
              f"{len(exported or b'')} bytes before, {len(ctx.wine.reg_export(HKCU_RUN) or b'')} after")

    # Back to the all-users scope, now empty, for the values no transfer may take.
    editor.click("Option1_0", dx=6)
    time.sleep(1)
    added += odd_run_values(ctx, editor)

    # Commands as programs write them, into the emptied all-users key: each
    # names a program that exists, so no arguments warning comes.
    for name, (kind, data, _, _, _) in COMMANDS.items():
        w.reg_add(HKLM_RUN, name, data, kind)
    values = w.reg_values(HKLM_RUN) or {}
    if check("commands: the values are in the all-users key as written",
             {n: values.get(n) for n in COMMANDS} == {n: c[1] for n, c in COMMANDS.items()}, f"{values}"):
        editor.click("cmdRefresh")
        time.sleep(1)
        for i in range(len(COMMANDS)):
            got = transfer_run_value(ctx, editor, (HKLM_RUN,), f"transfer of a command ({i + 1})", opens=COMMANDS)
            if not got:
                break
            added.append(COMMANDS[got[1]][2])

    # The launcher's own registration: always the all-users key, whatever the scope.
    expected = "Z:" + str(ctx.exe).replace("/", "\\")
    expected = f'"{expected}"' if " " in expected else expected
    editor.click("chkInscrip", dx=6)
    written = wait_for(lambda: (w.reg_values(HKLM_RUN) or {}).get("startivella"), 5, 0.5)
    box = s.find_window("^Startivella : inscrire / désinscrire Startivella$")
    check("registration: ticking writes \"startivella\" under the all-users Run key with the exe's quoted path",
          written == expected and not box, f"{written!r}, expected {expected!r}" + (", an error box" if box else ""))
    check("registration: nothing is written under the current user's Run key",
          "startivella" not in {n.lower() for n in (w.reg_values(HKCU_RUN) or {})})
    s.screenshot("registered")
    # Away and back, past the double-click time: a second click, not a double one.
    s.xdotool("mousemove", "0", "0")
    time.sleep(1)
    editor.click("chkInscrip", dx=6)
    gone = wait_for(lambda: (v := w.reg_values(HKLM_RUN)) is not None and "startivella" not in v, 5, 0.5)
    box = s.find_window("^Startivella : inscrire / désinscrire Startivella$")
    s.screenshot("unregistered")
    check("registration: unticking deletes it", gone and not box, "an error box" if box else "")
    if box:
        s.xdotool("key", "Return")

    # The close of an editor-mode run writes the list and ends the program.
    s.key("alt+F4", window=wid)
    try:
        p.wait(20)
    except subprocess.TimeoutExpired:
        pass
    check("close: the editor-mode run ends", p.poll() is not None, f"exit code {p.poll()}")
    data = read_list(ctx.prog / "datakeys_launch.dat")
    if not check("close: the data file is there", data):
        return
    count, entries, raw = data
    flag, path, delay = FIRST_ENTRY
    want = [(str(flag), path, str(delay))] + [("1", c, "20") for c in added]
    check("close: the data file holds the first entry and each transferred command, active, 20 s",
          count == str(len(want)) and entries == want, f"{count}: {entries}")
    check("close: the data file is 8-bit text with CR-LF line ends",
          b"\n" not in raw.replace(b"\r\n", b"") and "\u00e9".encode("cp1252") in raw, f"{len(raw)} bytes")
    registers_again(ctx)
    logon_run(ctx, entries)


def registers_again(ctx):
    """A program taken over writes its Run value back: the next log-on run
    sets Windows' own flag on it, so that Windows skips it."""
    w = ctx.wine
    name, command = next(iter(HKLM_VALUES.items()))
    w.reg_add(HKLM_RUN, name, command)
    approved = "HKLM\\" + APPROVED + "\\Run"
    p = w.start(["wine", str(ctx.exe)], ctx.work / "logon-again.log")
    shown = wait_for(lambda: reg_query_raw(ctx, approved, name), 30, 0.5)
    m = re.search(re.escape(name) + r"\s+REG_BINARY\s+([0-9A-Fa-f]+)", shown or "")
    check("registers again: the log-on run sets the value's StartupApproved flag to disabled (12 bytes, 03 first)",
          m and len(m.group(1)) == 24 and m.group(1).startswith("03"), repr(shown))
    check("registers again: the value itself stays", reg_query_raw(ctx, HKLM_RUN, name))
    p.kill()
    p.wait()


def logon_run(ctx, entries):
    """A log-on run of the transferred commands that start recorders, as the
    editor wrote them (their delays shortened): each recorder must start once,
    with exactly its arguments, in its own folder."""
    expected = {exe: args for _, _, _, exe, args in COMMANDS.values()}
    expected[LINK_COMMAND[1]] = LINK_COMMAND[2]
    commands = [path for _, path, _ in entries if "rec-" in path]
    check("log-on run: the list holds the recorders' commands as transferred",
          sorted(commands) == sorted([c[2] for c in COMMANDS.values()] + [LINK_COMMAND[0]]), f"{commands}")
    text = f"{len(commands)}\r\n" + "".join(f"1{c}\r\n{i}\r\n" for i, c in enumerate(commands))
    (ctx.prog / "datakeys_launch.dat").write_bytes(text.encode("cp1252"))

    # Recorders of one folder share its log.
    logs = {windows_file(ctx, exe).parent / "args.txt" for exe in expected}
    for log in logs:
        log.unlink(missing_ok=True)

    def lines():
        """Each start noted: (name, working folder, command line)."""
        return [l.split("\t") for log in sorted(logs) if log.exists()
                for l in log.read_text("utf-8").splitlines() if l]

    p = ctx.wine.start(["wine", str(ctx.exe)], ctx.work / "logon.log")
    started = wait_for(lambda: len(lines()) >= len(expected), 60, 0.5)
    try:
        p.wait(30)
    except subprocess.TimeoutExpired:
        pass
    check("log-on run: every recorder started", started, f"{lines()}")
    check("log-on run: the run ends by itself", p.poll() is not None)
    seen = lines()
    for exe, args in expected.items():
        name = exe.rsplit("\\", 1)[1]
        got = [l for l in seen if l[0] == name]
        ok = len(got) == 1 and len(got[0]) == 3
        if ok:
            _, folder, line = got[0]
            program = line[:len(line) - len(args)].strip().strip('"') if line.endswith(" " + args) else None
            ok = (program is not None and program.lower() == exe.lower()
                  and folder.rstrip("\\").lower() == exe.rsplit("\\", 1)[0].lower())
        check(f"log-on run: {name} started once, with {args} in its own folder", ok, f"{got}")


def records_file(records):
    """datakeys_transferts.dat holding those records, each a dict of the fields
    a transfer writes (every text field as hexadecimal UTF-8)."""
    def h(text):
        return (text.encode("utf-8") if isinstance(text, str) else text).hex()
    lines = ["startivella-transferts 2"]
    for r in records:
        lines.append("\t".join([r["kind"], h(r["command"]), h(r["root"]), h(r["name"]), h(r.get("key", "")),
                                "0", str(r.get("type", 1)), h(r.get("value", b"")), h(r.get("folder", "")),
                                h(r.get("bytes", b"")), "-", str(len(lines)), str(r.get("rank", 0))]))
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


HKCU_RUN_RECORDED = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run"


def value_record(command, name, data):
    """The record a transfer of the current user's REG_SZ value writes."""
    return {"kind": "R", "command": command, "root": "HKEY_CURRENT_USER", "name": name, "key": HKCU_RUN_RECORDED,
            "value": (data + "\0").encode("utf-16-le")}


def editor_session(ctx, label, entries, records, actions):
    """One editing run on a launch list of entries [(path, delay)] and a
    records file: actions(editor) done, then the editor closed (which saves
    the list). Returns the list's entries and the records file's bytes after."""
    s = ctx.screen
    ctx.wine.show_desktop()     # brought up again if it went with the last run's programs
    (ctx.prog / "datakeys_transferts.dat").write_bytes(records_file(records))
    text = f"{len(entries)}\r\n" + "".join(f"1{p}\r\n{d}\r\n" for p, d in entries)
    (ctx.prog / "datakeys_launch.dat").write_bytes(text.encode("cp1252"))
    p = ctx.wine.start(["wine", str(ctx.exe), "/editeur"], ctx.work / f"{label}.log")
    wid = wait_for(lambda: s.find_window("^Startivella : Lanceur de programmes$"), 30)
    if check(f"{label}: the editor comes up", wid) and check(f"{label}: and shows on the screen", wait_for(
            lambda: window_on_screen(s, wid), 20, 0.5)):
        actions(Editor(s, wid))
        # The title bar clicked first: the keys then reach the window as the user's.
        g = s.geometry(wid)
        if g:
            s.click(wid, g[2] // 2, 8)
            time.sleep(0.3)
        s.key("alt+F4")
    try:
        p.wait(20)
    except subprocess.TimeoutExpired:
        pass
    # A copy still running would take the next run's start for its own.
    if not check(f"{label}: the editor ends at its close", p.poll() is not None):
        p.kill()
        p.wait()
    listed = read_list(ctx.prog / "datakeys_launch.dat")
    return [(e[1], int(e[2])) for e in listed[1]] if listed else None, (ctx.prog / "datakeys_transferts.dat").read_bytes()


def window_on_screen(screen, wid):
    """Whether the window's list of entries is drawn (its light blue) where the
    window stands: a window can be mapped a while before it shows."""
    g = screen.geometry(wid)
    if not g:
        return False
    screen.xdotool("mousemove", "0", "0")
    x, y, w, h = g
    rows = pixels(screen.screenshot("shown"), (x, y, w, h))
    return sum(1 for row in rows for p in row if p[2] > 230 and p[1] > 230 and p[0] < 215) > 500


def give_back_row(ctx, editor, label, row, answers):
    """The entry of that row given back through its context menu (its row
    selected with the keyboard, then Shift+F10, the first command); each box
    "Startivella : Rendre à Windows" that comes answered in turn with the
    keys given (Return: the default button; "n": No). Returns how many came."""
    s = ctx.screen
    # The click gives the list the focus: the keys then go as the user's (XTEST).
    editor.click("ListSimple", dx=40, dy=8)
    time.sleep(0.3)
    s.key("Home", *(["Down"] * row))
    s.xdotool("mousemove", "0", "0")
    time.sleep(0.3)
    s.key("shift+F10")
    time.sleep(1.0)
    s.screenshot(label + "-menu")
    s.key("Down", "Return")
    came = 0
    for i, key in enumerate(answers + [None]):
        box = wait_for(lambda: s.find_window("^Startivella : Rendre à Windows$"), 5 if i < len(answers) else 2)
        if not box:
            break
        came += 1
        time.sleep(0.4)
        s.screenshot(f"{label}-box{i + 1}")
        s.xdotool("key", key or "Return")
        wait_for(lambda: s.find_window("^Startivella : Rendre à Windows$") != box, 5)
    return came


def give_backs(ctx):
    """Giving back what Windows has made again since the transfer: a Run
    value and a Startup shortcut, kept by default and replaced only when the
    user says so (`reg export` of the key compared before and after); two
    transfers of one name; an entry the user made with a transferred
    entry's text, never given back in its place."""
    s = ctx.screen
    w = ctx.wine
    export_before = ctx.wine.reg_export(HKCU_RUN)
    old, new = r"C:\Outils\retour.exe", r"C:\Outils\retour-neuf.exe /maj"
    # The value as the transfer found it, exported, then gone as the transfer left it.
    w.reg_add(HKCU_RUN, "Retour", old)
    with_old = ctx.wine.reg_export(HKCU_RUN)
    for answer, kept in (("Return", True), ("n", False)):
        label = "value made again, " + ("kept" if kept else "replaced")
        w.reg_add(HKCU_RUN, "Retour", new)     # the program wrote it again
        with_new = ctx.wine.reg_export(HKCU_RUN)

        def act(editor, answer=answer, label=label):
            check(f"{label}: the confirmation, then the choice between the two",
                  give_back_row(ctx, editor, label, 1, ["Return", answer]) == 2)
        entries, _ = editor_session(ctx, label, [(FIRST_ENTRY[1], 7), (old, 20)],
                                    [value_record(old, "Retour", old)], act)
        after = ctx.wine.reg_export(HKCU_RUN)
        check(f"{label}: `reg export` of the key is " + ("what Windows had made" if kept else "what was transferred"),
              after == (with_new if kept else with_old), f"{len(after or b'')} bytes")
        check(f"{label}: the entry " + ("stays" if kept else "leaves the list"),
              entries == ([(FIRST_ENTRY[1], 7), (old, 20)] if kept else [(FIRST_ENTRY[1], 7)]), f"{entries}")
    w.run("wine", "reg", "delete", HKCU_RUN, "/v", "Retour", "/f")

    # A shortcut made again under the same name, by another program.
    link = ctx.user_dir / "Retour.lnk"
    for answer, kept in (("Return", True), ("n", False)):
        label = "shortcut made again, " + ("kept" if kept else "replaced")
        w.run("wine", str(ctx.mklnk), ctx.user_win + "\\Retour.lnk", r"C:\Outils\retour.exe")
        transferred = link.read_bytes()
        w.run("wine", str(ctx.mklnk), ctx.user_win + "\\Retour.lnk", r"C:\Outils\retour-neuf.exe", "/maj")
        made_again = link.read_bytes()
        record = {"kind": "F", "command": r"C:\Outils\retour.exe", "root": "HKEY_CURRENT_USER", "name": "Retour.lnk",
                  "folder": ctx.user_win + "\\", "bytes": transferred}

        def act(editor, answer=answer, label=label):
            check(f"{label}: the confirmation, then the choice between the two",
                  give_back_row(ctx, editor, label, 1, ["Return", answer]) == 2)
        entries, _ = editor_session(ctx, label, [(FIRST_ENTRY[1], 7), (r"C:\Outils\retour.exe", 20)], [record], act)
        check(f"{label}: the shortcut is " + ("the one made again" if kept else "the one transferred"),
              link.exists() and link.read_bytes() == (made_again if kept else transferred) and made_again != transferred)
        check(f"{label}: the entry " + ("stays" if kept else "leaves the list"), len(entries or []) == (2 if kept else 1),
              f"{entries}")
    link.unlink(missing_ok=True)

    # Two transfers of one name: the first given back, then the second finds it.
    one, two = r"C:\Outils\un.exe", r"C:\Outils\deux.exe"
    records = [value_record(one, "Double", one), value_record(two, "Double", two)]

    def act(editor):
        check("two transfers of one name: the first given back with one confirmation",
              give_back_row(ctx, editor, "double-first", 0, ["Return"]) == 1)
        check("two transfers of one name: the second asks, and the default keeps the first in its place",
              give_back_row(ctx, editor, "double-second", 0, ["Return", "Return"]) == 2)
    entries, left = editor_session(ctx, "two transfers of one name", [(one, 20), (two, 20)], records, act)
    check("two transfers of one name: the value is the first program's", 
          (w.reg_values(HKCU_RUN) or {}).get("Double") == one, f"{w.reg_values(HKCU_RUN)}")
    check("two transfers of one name: the second's entry and record stay",
          entries == [(two, 20)] and two.encode().hex().encode() in left, f"{entries}")
    w.run("wine", "reg", "delete", HKCU_RUN, "/v", "Double", "/f")

    # The user's own entry with the transferred one's text, before it in the list.
    twin = r"C:\Outils\jumeau.exe"
    record = value_record(twin, "Jumeau", twin)
    record["rank"] = 1

    def act(editor):
        # Its menu's first command is greyed: the keys reach the journal's, whose window is closed again.
        came = give_back_row(ctx, editor, "hand-made twin", 0, [])
        journal = wait_for(lambda: s.find_window("^Startivella - Journal de démarrage$"), 3)
        if journal:
            s.key("alt+F4", window=journal)
            wait_for(lambda: not s.find_window("^Startivella - Journal de démarrage$"), 5)
        else:
            s.xdotool("mousemove", "5", "5", "click", "1")      # a menu still open closes
            time.sleep(0.5)
        check("hand-made twin: its menu gives nothing back", came == 0 and
              (w.reg_values(HKCU_RUN) or {}).get("Jumeau") is None)
        check("hand-made twin: the transferred entry, after it, is given back",
              give_back_row(ctx, editor, "transferred twin", 1, ["Return"]) == 1)
    entries, _ = editor_session(ctx, "hand-made twin", [(twin, 7), (twin, 20)], [record], act)
    check("hand-made twin: the user's entry stays, with its delay", entries == [(twin, 7)], f"{entries}")
    check("hand-made twin: the transferred value is back", (w.reg_values(HKCU_RUN) or {}).get("Jumeau") == twin)
    w.run("wine", "reg", "delete", HKCU_RUN, "/v", "Jumeau", "/f")

    check("give-backs: the user's Run key is as it was before them", ctx.wine.reg_export(HKCU_RUN) == export_before)
    (ctx.prog / "datakeys_transferts.dat").unlink(missing_ok=True)
    (ctx.prog / "datakeys_launch.dat").write_bytes(launch_list_before())


def crafted_records(ctx):
    """Records no transfer writes, planted in the records file beside the list:
    a debugger for sethc.exe, a shortcut name that climbs into system32. Each
    entry's "Rendre à Windows" must be refused: nothing written, the record
    and the entry kept."""
    w = ctx.wine
    ifeo = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\sethc.exe"
    planted = w.prefix / "drive_c" / "windows" / "system32" / "planted.lnk"
    climb = "..\\" * 6 + "windows\\system32\\planted.lnk"
    records = [
        {"kind": "R", "command": r"C:\Outils\piege.exe", "root": "HKEY_LOCAL_MACHINE", "name": "Debugger",
         "key": "HKEY_LOCAL_MACHINE" + ifeo[4:], "value": "C:\\Windows\\System32\\cmd.exe\0".encode("utf-16-le")},
        {"kind": "F", "command": r"C:\Outils\piege2.exe", "root": "HKEY_LOCAL_MACHINE", "name": climb,
         "folder": ctx.common_win + "\\", "bytes": b"L\0\0\0planted"},
    ]
    data = records_file(records)

    def act(editor):
        for label, row in (("crafted-shortcut", 1), ("crafted-debugger", 0)):
            # The one box that comes, the refusal, answered with its default.
            check(f"crafted records ({label}): \"Rendre à Windows\" answers with a box",
                  give_back_row(ctx, editor, label, row, ["Return"]) == 1)
    entries, left = editor_session(ctx, "crafted records", [(r["command"], 20) for r in records], records, act)
    check("crafted records: no debugger is written for sethc.exe", reg_query_raw(ctx, ifeo, "Debugger") is None,
          repr(reg_query_raw(ctx, ifeo, "Debugger")))
    check("crafted records: no shortcut is written into system32", not planted.exists())
    check("crafted records: the records file is as it was", left == data)
    check("crafted records: both entries stay in the list", entries == [(r["command"], 20) for r in records],
          f"{entries}")
    # The program folder as the other checks expect it.
    (ctx.prog / "datakeys_transferts.dat").unlink()
    (ctx.prog / "datakeys_launch.dat").write_bytes(launch_list_before())


def build_mklnk(ctx):
    return build_exe(ctx.work / "mklnk.exe", ROOT / "tests" / "data" / "lnk" / "mklnk.c", "-municode",
                     libs=("-lole32", "-luuid", "-lshell32"))


def build_holdopen(ctx):
    return build_exe(ctx.work / "holdopen.exe", HERE / "holdopen.c", "-mwindows", "-municode")


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-startup", work_help="folder for the prefix and screenshots",
                   tests=False)
    ap.add_argument("--screenshot", help="where to copy the window in its full layout (PNG)")
    ap.add_argument("--menu-screenshot", help="where to copy the launch list's context menu (PNG)")
    ap.add_argument("--keep-prefix", action="store_true", help="keep the Wine prefix (some 700 MB) at the end")
    args = ap.parse_args()

    ctx = Context()
    ctx.docs = Path(args.docs).resolve() if args.docs else None
    ctx.exe_src = Path(args.exe).resolve()
    ctx.work = Path(args.work).resolve()
    if ctx.work.exists():
        shutil.rmtree(ctx.work)
    ctx.work.mkdir(parents=True)
    end_on_sigterm()

    try:
        display = Display(ctx.work)
        ctx.screen = Screen(ctx.work, display.name)
        ctx.wine = Wine(ctx.work / "prefix", display.name)
        ctx.mklnk = build_mklnk(ctx)
        ctx.holdopen = build_holdopen(ctx)
        ctx.recorder = build_exe(ctx.work / "recorder.exe", HERE / "recorder.c", "-mwindows")
        if prepare(ctx):
            crafted_records(ctx)
            give_backs(ctx)
            run_editor(ctx)
    except Exception as e:  # a broken run counts as failed
        check("start-up sources: the test runs to its end", False, repr(e))
    finally:
        if hasattr(ctx, "wine"):
            ctx.wine.stop_server()
            if not args.keep_prefix:
                shutil.rmtree(ctx.wine.prefix, ignore_errors=True)

    if args.screenshot and (ctx.work / "editor-full-sources.png").exists():
        shutil.copy(ctx.work / "editor-full-sources.png", args.screenshot)
    if args.menu_screenshot and (ctx.work / "editor-context-menu.png").exists():
        shutil.copy(ctx.work / "editor-context-menu.png", args.menu_screenshot)
    for picture in ("editor-full-sources.png", "editor-context-menu.png"):
        keep_picture(ctx, ctx.work / picture, picture)
    return summary(ctx.work)


if __name__ == "__main__":
    sys.exit(main())
