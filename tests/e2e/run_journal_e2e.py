#!/usr/bin/env python3
"""End-to-end tests of the log-on journal of _startivella.exe under Wine.

A log-on run opens two recorders and a program that does not exist, then
ends; its journal file is read. A second log-on run, which stays, opens the
journal window from the tray menu: the finished run is chosen, the failure
looked for in red and its reason as the tip of its row, the timeline's row
moved with the arrow keys, the window closed with Escape. At 100 % and 200 %
scaling, each in a Wine prefix of its own. Then, at 100 %, a run of a
1200-entry list: its list in a file of its own, its openings packed. The checks print PASS/FAIL lines;
the last line is the tally.
"""

import csv
import io
import shutil
import subprocess
import sys
import time

import harness
import run_e2e
import run_editor_e2e as editor
from harness import (HERE, ROOT, Display, arguments, build_exe, check, chosen, context, exit_code, run_tests, summary,
                     wait_for)

TITLE = "^Startivella - Journal de démarrage$"
RED = "210,0,0"   # a failure's bar and name
SHADE = "204,228,247"  # the timeline's current row
MENU_JOURNAL = 3  # "Journal de démarrage", after "Liste de démarrage"
MENU_QUIT = 5
CLIENT_W, CLIENT_H = 8640, 5040  # the window's client area, in twips
# Entries a spreadsheet would run as formulas, were they written as they are.
FORMULAS = ["=HYPERLINK(\"http://127.0.0.1/\")", "+cmd|' /C calc'!A0", "@SUM(1)", "-2+3"]


class Session(editor.Session):
    """A program folder in a prefix; the tray menu as the launcher's own suite picks it."""
    visible_windows = run_e2e.Session.visible_windows
    launcher_windows = run_e2e.Session.launcher_windows
    tray_menu = run_e2e.Session.tray_menu
    open_tray_menu = run_e2e.Session.open_tray_menu
    click_item = run_e2e.Session.click_item
    choose = run_e2e.Session.choose

    def set_tempo(self, seconds):
        self.prefix.reg_add(r"HKLM\SOFTWARE\Microsoft\set.bak", "tempoSv", str(seconds))

    def journal_files(self, pattern="*.csv"):
        """The runs' files (or those the pattern names), oldest first."""
        return sorted(f for f in self.prefix.path.glob(f"drive_c/users/*/AppData/Local/Startivella/journal/{pattern}")
                      if pattern != "*.csv" or not f.name.startswith("liste_"))

    def log(self):
        f = self.prog / "log.txt"
        return f.read_text().split() if f.exists() else []


def colour_box(shot, box, rgb):
    """The box (x, y, w, h) on the screen around the pixels of that colour inside box, or None."""
    x, y, w, h = box
    r = subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-fill", "black", "+opaque",
                        f"rgb({rgb})", "-format", "%@", "info:"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       text=True)
    try:
        size, bx, by = r.stdout.strip().replace("+", " ").split()
        bw, bh = (int(v) for v in size.split("x"))
    except ValueError:
        return None
    if bw >= w and bh >= h:
        return None   # nothing red: the trim keeps the whole picture
    return x + int(bx), y + int(by), bw, bh


def current_row(s, wid, label):
    """The top of the timeline's shaded row, on the screen."""
    s.wait_drawn(wid)
    box = colour_box(s.screenshot(label), s.geometry(wid), SHADE)
    return box[1] if box else None


def journal_at(ctx, prefix, label):
    s = Session(ctx, label, prefix)
    shutil.copy(ctx.recorder, s.prog / "un.exe")
    shutil.copy(ctx.recorder, s.prog / "deux.exe")
    missing = s.winpath(s.prog / "absent.exe")
    s.write_list([(1, s.winpath(s.prog / "un.exe"), 1), (1, missing, 2), (1, s.winpath(s.prog / "deux.exe"), 3)] +
                 [(1, text, 3) for text in FORMULAS])
    s.set_tempo(1)
    p = s.start()
    rc = exit_code(p, 60)
    check(f"{label}: the log-on run opens both recorders and ends", rc == 0 and
          sum(n in ("un.exe", "deux.exe") for n in s.log()) == 2, f"exit {rc}, log {s.log()}")
    files = s.journal_files()
    text = files[-1].read_text(encoding="utf-8-sig", errors="replace") if files else ""
    check(f"{label}: the journal file holds the run", len(files) == 1 and all(
        n in text for n in ("un.exe", "absent.exe", "deux.exe")), f"{[f.name for f in files]}")
    # As a spreadsheet reads it: no cell is a formula, the entries' texts behind their apostrophe.
    cells = [c for row in csv.reader(io.StringIO(text, newline=""), delimiter=";") for c in row]
    formulas = [c for c in cells if c[:1] in ("=", "+", "-", "@", "\t", "\r")]
    check(f"{label}: no cell of the journal's file is a formula", not formulas and
          all("'" + t in cells for t in FORMULAS), f"formulas {formulas}")

    # A run of 200 entries that stays, for the tray menu: three copies of one
    # program open before the run's file is made, the others wait.
    un = s.winpath(s.prog / "un.exe")
    s.write_list([(1, f"{un} -{c}", 0) for c in "abc"] + [(1, f"{un} -P{i}", 600) for i in range(197)])
    stays = s.start()
    base = s.screenshot("no-icon")
    wait_for(lambda: harness.changed_share(base, s.screenshot("icon"), (run_e2e.TRAY_ICON[0] - 10,
                                                                          run_e2e.TRAY_ICON[1] - 10, 20, 20)) > 0.1,
             20, 0.5)
    wid = s.choose(MENU_JOURNAL, lambda: s.find_window(TITLE))
    check(f"{label}: \"Journal de démarrage\" in the tray menu opens the journal", wid)
    if not wid:
        return
    s.wait_drawn(wid)
    # The run under way, chosen first: its file has a line for each of its 200 entries.
    s.pointer_away()
    s.window_shot(wid, "journal-200-entries")
    rows = entry_rows(s.journal_files()[-1])
    check(f"{label}: every entry of a 200-entry run has its line in the file", rows == list(range(200)),
          f"{len(rows)} rows")
    # The list has the focus: the run before this one is the second row.
    s.key("Down", window=wid)
    time.sleep(1)
    s.wait_drawn(wid)
    s.pointer_away()
    shot = s.window_shot(wid, "journal", keep_as="journal.png" if prefix.dpi == 96 else None)
    x, y, w, h = s.geometry(wid)
    red = colour_box(shot, (x, y, w, h), RED)
    check(f"{label}: the failed entry is drawn in red", red is not None and red[2] >= s.px(300), f"{red}")
    if not red:
        return
    # The About window of the log-on start and the notices of its first
    # entries go by themselves: once only the journal is left, a new window
    # is the tip.
    wait_for(lambda: len(s.launcher_windows()) <= 1, 30, 0.3)
    windows = len(s.launcher_windows())
    # The first failed row (the entries that read as formulas fail too, below
    # it); on a busy machine the tip may miss the first rest: the pointer
    # leaves the row and rests on it once more.
    tip = None
    for away in (0, s.px(600)):
        s.xdotool("mousemove", str(red[0] + red[2] - 2), str(red[1] + s.px(90) - away))
        time.sleep(0.3)
        s.xdotool("mousemove", str(red[0] + red[2] - 1), str(red[1] + s.px(90)))
        tip = wait_for(lambda: len(s.launcher_windows()) > windows, 5)
        if tip:
            break
    time.sleep(0.5)
    s.screenshot("tip")
    check(f"{label}: the failed row's reason shows as its tip", tip, f"{windows} windows before, now {s.launcher_windows()}")

    # Tab to the timeline, whose arrows move the current row (the one hovered last).
    s.pointer_away()
    s.key("Tab", window=wid)
    s.key("Down", window=wid)
    below = current_row(s, wid, "down")
    s.key("Up", "Up", window=wid)
    above = current_row(s, wid, "up")
    check(f"{label}: the arrows move the timeline's row", below is not None and above is not None and
          above < red[1] < below, f"{above} < {red[1]} < {below}")
    s.key("Escape", window=wid)
    check(f"{label}: Escape closes the journal", s.wait_gone(TITLE, 10))
    # "Quitter" ends it, its tray icon gone with it.
    box = s.choose(MENU_QUIT, lambda: s.find_window("^Startivella : Fin du programme$"))
    if box:
        s.key("Return", window=box)
    try:
        stays.wait(20)
    except subprocess.TimeoutExpired:
        stays.kill()
        stays.wait(10)

    # A run that ends while the journal is open: the window stays until it is
    # closed, and the program ends then.
    s.write_list([(1, un, 8)])
    runs = len(s.journal_files())
    p = s.start()
    # Its file is made a second after its tray icon.
    wait_for(lambda: len(s.journal_files()) > runs, 30, 0.2)
    wid = s.choose(MENU_JOURNAL, lambda: s.find_window(TITLE))
    ended = wait_for(lambda: ";fin;" in s.journal_files()[-1].read_text(encoding="utf-8-sig", errors="replace"), 30)
    # The end came 5 s after the last line; the process is watched for 10 s more.
    gone = wait_for(lambda: p.poll() is not None, 10)
    check(f"{label}: the journal window stays open when the run ends", wid and ended and not gone and
          s.find_window(TITLE), f"window {wid}, fin {ended}, exit {p.poll()}")
    if wid:
        s.wait_drawn(wid)
        s.window_shot(wid, "journal-run-ended")
        close_box(s, wid)
    rc = exit_code(p, 15)
    check(f"{label}: the program ends once the journal is closed", rc == 0, f"exit {rc}")


def close_box(s, wid):
    """Clicks the window's close box, the last of its caption's square buttons."""
    x, y, w, h = s.geometry(wid)
    side = (w - s.px(CLIENT_W)) // 2
    caption = h - s.px(CLIENT_H) - 2 * side
    s.xdotool("mousemove", "--window", wid, str(w - side - caption // 2 - 1), str(side + caption // 2))
    time.sleep(0.2)
    s.xdotool("click", "1")


def entry_rows(path):
    """The rows of a journal file's entree lines, in the file's order."""
    text = path.read_text(encoding="utf-8-sig", errors="replace")
    return [int(r[2]) for r in csv.reader(io.StringIO(text, newline=""), delimiter=";")
            if len(r) == 10 and r[1] == "entree"]


def big_list_at(ctx, prefix, label):
    """A log-on run of 1200 entries, three of which open: the list goes once
    into its own file, the run's file refers to it, and the window opened
    from the tray shows the three openings, packed into one line."""
    s = Session(ctx, label, prefix)
    shutil.copy(ctx.recorder, s.prog / "un.exe")
    un = s.winpath(s.prog / "un.exe")
    far = s.winpath(s.prog / "loin")
    s.write_list([(1, f"{un} -{c}", 1) for c in "abc"] + [(1, f"{far}{i}.exe", 600) for i in range(1197)])
    s.set_tempo(1)
    runs = len(s.journal_files())
    p = s.start()
    try:
        opened = wait_for(lambda: s.log().count("un.exe") == 3 and len(s.journal_files()) > runs, 60, 0.2)
        check(f"{label}: a 1200-entry run opens its three entries", opened, f"log {s.log()}")
        wid = s.choose(MENU_JOURNAL, lambda: s.find_window(TITLE))
        check(f"{label}: the journal opens over a 1200-entry run", wid)
        if wid:
            s.wait_drawn(wid)
            s.pointer_away()
            s.window_shot(wid, "journal-1200-entries")
            close_box(s, wid)
        run = s.journal_files()[-1]
        lists = s.journal_files("liste_*.csv")
        text = run.read_text(encoding="utf-8-sig", errors="replace")
        rows = [r for r in csv.reader(io.StringIO(text, newline=""), delimiter=";") if len(r) == 10]
        refers = [r[4] for r in rows if r[1] == "liste"]
        packed = [r[4] for r in rows if r[1] == "ouvertures"]
        check(f"{label}: the run's file refers to the list's own file, which holds every entry",
              len(lists) == 1 and refers == [lists[0].name] and entry_rows(lists[0]) == list(range(1200)) and
              not entry_rows(run), f"lists {[f.name for f in lists]}, refers {refers}, {len(text)} bytes")
        check(f"{label}: the three openings are one packed line once the window has read the run",
              [x.split(" :")[0] for x in packed] == ["0-2"], f"{packed}")
    finally:
        if p.poll() is None:
            p.kill()
            p.wait(10)


def test_journal_100(ctx):
    journal_at(ctx, ctx.prefix100, "100")


def test_journal_200(ctx):
    journal_at(ctx, ctx.prefix200, "200")


def test_journal_big(ctx):
    big_list_at(ctx, ctx.prefix100, "big")


TESTS = [test_journal_100, test_journal_200, test_journal_big]


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-journal")
    args = ap.parse_args()

    ctx = context(args)
    ctx.display = Display(ctx.work)
    ctx.recorder = build_exe(ctx.work / "recorder.exe", HERE / "recorder.c", "-mwindows")
    selected = chosen(TESTS, args.tests)
    ctx.prefix100 = editor.Prefix(ctx.work / "prefix", ctx.display.name, 96) \
        if test_journal_100 in selected or test_journal_big in selected else None
    ctx.prefix200 = editor.Prefix(ctx.work / "prefix200", ctx.display.name, 192) if test_journal_200 in selected \
        else None

    run_tests(ctx, selected)
    return summary(ctx.work)


if __name__ == "__main__":
    sys.exit(main())
