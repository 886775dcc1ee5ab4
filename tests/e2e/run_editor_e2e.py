#!/usr/bin/env python3
"""End-to-end tests of the launch-list editor of _startivella.exe under Wine.

The real program, started with an argument, is driven with xdotool on a
headless X display: entries added through the real open dialog, a delay typed
and applied, an entry disabled, the window closed; then the data file beside
the program is read, the program started again and its rows looked at. The
layouts are switched, a save is refused while another program holds the list
open, and both layouts are photographed at 100 % and 150 % scaling (each
scaling in a Wine prefix of its own). A hand-edited list that does not read
whole is told and kept beside the list; a file whose name holds a line feed
is refused. A flood of requests to end while a save is refused leaves one
message and the edits. The keyboard walks only the controls in sight, and at 200 % the
full layout stays inside the screen. The checks print PASS/FAIL lines; the
last line is the tally.
"""

import atexit
import shutil
import subprocess
import sys
import time
from pathlib import Path

import harness
from harness import (HERE, ROOT, SCREEN_W, SCREEN_H, Desktop, Display, arguments, build_exe, check, check_bytes, chosen,
                     context, date_file, keep_picture, quiet, run_tests, summary, wait_for)

TITLE = "^Startivella : Lanceur de programmes$"
SAVE_TITLE = "^Startivella : Enregistrement de la liste$"
WARNING_TITLE = "^Startivella$"
DELETE_TITLE = r"^Startivella : Supprimer \?$"
READ_TITLE = "^Startivella : Lecture de la liste$"
ADD_TITLE = "^Startivella : Ajout à la liste$"
TEST_TITLE = "^Startivella : Test de Lancement$"
# Wine's registry editor in the machine's (English) locale.
REGEDIT_TITLE = "^Registry Editor$"
# Wine's open dialog in the machine's (English) locale.
OPEN_TITLE = "^Open$"

# The editor's client area and controls, in twips (left, top, width, height).
CLIENT_W, SHORT_H, FULL_H = 6390, 3480, 6735
LIST_SIMPLE = (120, 480, 4575, 1530)
CMD_ADD = (4800, 600, 615, 255)
CMD_DESACTIV = (4800, 960, 1455, 255)
CMD_PLUS = (5040, 3060, 1095, 255)


class Prefix(harness.Wine):
    """A freshly booted Wine prefix with the 1280x800 virtual desktop, at a scaling."""

    def __init__(self, path, display, dpi):
        super().__init__(path, display)
        self.path = path
        self.dpi = dpi
        if path.exists():
            shutil.rmtree(path)
        # The server of the prefix, started once it has a folder, serves every command below.
        path.mkdir(parents=True)
        atexit.register(self.remove)
        self.boot(dpi)
        # The settings count from the next start of the prefix's programs.
        self.stop_server()
        self.start_server()


class Session(Desktop):
    """A program folder of its own in a prefix, and the programs started there."""

    def __init__(self, ctx, name, prefix):
        self.ctx = ctx
        self.prefix = prefix
        self.dir = ctx.work / name
        if self.dir.exists():
            shutil.rmtree(self.dir)
        self.init_desktop(ctx.display.name, prefix.env, self.dir)
        prefix.show_desktop()
        self.prog = self.dir / "prog"
        self.prog.mkdir(parents=True)
        shutil.copy(ctx.exe, self.prog / "_startivella.exe")
        # The update check counts as done today: no updater is started at the end.
        (self.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        self.procs = []
        atexit.register(self.end)
        harness.at_test_end(self.end)

    @property
    def data_file(self):
        return self.prog / "datakeys_launch.dat"

    def winpath(self, p):
        return "Z:" + str(p).replace("/", "\\")

    def write_list(self, entries):
        """entries: (flag, path, delay); 8-bit text, CR-LF."""
        lines = [str(len(entries))]
        for flag, path, delay in entries:
            lines += [f"{flag}{path}", str(delay)]
        self.data_file.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))

    def start(self, *args, exe=None):
        log = open(self.dir / f"wine{len(self.procs)}.log", "wb")
        p = subprocess.Popen(["wine", str(exe or self.prog / "_startivella.exe"), *args], env=self.prefix.env,
                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        return p

    def end(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    pass

    def px(self, twips):
        return twips * self.prefix.dpi // 1440

    def client_origin(self, wid, client_h):
        """The client area's offset in the window: equal side borders, the caption above."""
        x, y, w, h = self.geometry(wid)
        side = (w - self.px(CLIENT_W)) // 2
        return side, h - self.px(client_h) - side

    def click_control(self, wid, box, client_h=SHORT_H):
        left, top, width, height = box
        ox, oy = self.client_origin(wid, client_h)
        self.xdotool("mousemove", "--window", wid, str(ox + self.px(left + width // 2)),
                     str(oy + self.px(top + height // 2)))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.3)

    def open_in_dialog(self, dialog, path):
        """Types the path into the open dialog's name box and presses Return.
        Keys sent while the dialog is still coming up are lost under Wine:
        the box is clicked first, and the whole is done again, the box emptied,
        while the dialog stays."""
        for _ in range(3):
            g = self.geometry(dialog)
            if not g:
                return False
            # The name box: left-aligned, 59 pixels above the dialog's bottom edge.
            self.xdotool("mousemove", "--window", dialog, str(min(375, g[2] // 2)), str(g[3] - 59))
            time.sleep(0.3)
            self.xdotool("click", "1")
            time.sleep(0.3)
            self.key("End", "shift+Home", "BackSpace")
            if path.isascii():
                self.xdotool("type", "--delay", "20", path)
            else:
                # xdotool types a letter missing from the keymap by mapping it
                # for the key; Wine, told of the change, loses what the box
                # held. The folder is typed, and the file taken from its
                # list, where it stands alone.
                self.xdotool("type", "--delay", "20", path.rsplit("\\", 1)[0] + "\\")
                self.key("Return")
                time.sleep(0.5)
                self.key("shift+Tab")
                time.sleep(0.3)
                self.key("Home", "space")
                time.sleep(0.3)
            self.key("Return")
            if self.wait_gone(OPEN_TITLE, 10):
                return True
        return False

    def drag(self, wid, at, button):
        """Presses the button over that point of the client area (twips), moves
        the pointer by 50 x 30 pixels in steps, and lets go."""
        ox, oy = self.client_origin(wid, SHORT_H)
        self.xdotool("mousemove", "--window", wid, str(ox + self.px(at[0])), str(oy + self.px(at[1])))
        time.sleep(0.3)
        self.xdotool("mousedown", button)
        time.sleep(0.3)
        for _ in range(5):
            self.xdotool("mousemove_relative", "--", "10", "6")
            time.sleep(0.1)
        time.sleep(0.3)
        self.xdotool("mouseup", button)
        time.sleep(0.5)

    def click_row(self, wid, row):
        """A click on the row of ListSimple, counted from the top."""
        ox, oy = self.client_origin(wid, SHORT_H)
        left, top, _, _ = LIST_SIMPLE
        self.xdotool("mousemove", "--window", wid, str(ox + self.px(left) + 40),
                     str(oy + self.px(top) + 2 + self.row_height() * row + self.row_height() // 2))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.3)

    def row_height(self):
        # Courier New's stand-in at 8.25 points: 13 pixels at 96 dots per inch.
        return round(13 * self.prefix.dpi / 96)

    def activate(self, wid):
        """A click on the caption: the window takes the keys again (another
        program's start can leave it inactive under Wine)."""
        if not self.geometry(wid):
            return
        ox, oy = self.client_origin(wid, SHORT_H)
        self.xdotool("mousemove", "--window", wid, "60", str(max(2, oy // 2)))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.3)

    def click_close_box(self, wid):
        """The close box: the last of the caption's square buttons."""
        x, y, w, h = self.geometry(wid)
        side, top = self.client_origin(wid, SHORT_H)
        caption = top - side
        self.xdotool("mousemove", "--window", wid, str(w - side - caption // 2 - 1), str(side + caption // 2))
        time.sleep(0.2)
        self.xdotool("click", "1")

    def pointer_away(self):
        self.xdotool("mousemove", "20", "20")
        time.sleep(0.6)

    def window_shot(self, wid, label, keep_as=None):
        """The screen, and the window cut out of it; that one also goes to the
        screenshots of the documentation when named."""
        shot = self.screenshot(label)
        x, y, w, h = self.geometry(wid)
        out = self.dir / f"{self.shots:02d}-{label}-window.png"
        quiet("convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(out))
        if keep_as:
            keep_picture(self.ctx, out, keep_as)
        return shot


def text_rows(shot, box):
    """Rows of the box (x, y, w, h on the screen) that hold dark pixels, as
    runs (first, last) of pixel rows: one run per line of text."""
    x, y, w, h = box
    r = subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray",
                        "-threshold", "50%", "-negate", "-scale", f"1x{h}!", "-depth", "8", "gray:-"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    runs, start = [], None
    for i, v in enumerate(r.stdout):
        if v > 0 and start is None:
            start = i
        elif v == 0 and start is not None:
            runs.append((start, i - 1))
            start = None
    if start is not None:
        runs.append((start, len(r.stdout) - 1))
    return runs


def highlighted_rows(shot, box, back=(192, 255, 255)):
    """Runs of pixel rows whose first column, inside the list's edge and left of
    any text, is not the list's background: the selected row's band."""
    x, y, w, h = box
    r = subprocess.run(["convert", str(shot), "-crop", f"1x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    px = [tuple(r.stdout[i:i + 3]) for i in range(0, len(r.stdout) - 2, 3)]
    runs, start = [], None
    for i, p in enumerate(px + [back]):
        if p != back and start is None:
            start = i
        elif p == back and start is not None:
            runs.append((start, i - 1))
            start = None
    return runs


def rows_with_text(s, wid, shot_label):
    """The rows of ListSimple that hold text, by index, with nothing selected;
    the row height is measured on the band of row 0 once selected."""
    s.pointer_away()
    plain = s.screenshot(shot_label)
    box = list_box_on_screen(s, wid)
    s.click_row(wid, 0)
    s.pointer_away()
    band = highlighted_rows(s.screenshot(shot_label + "-row0"), box)
    if len(band) != 1 or band[0][0] != 0:
        return None, None, f"selection band {band}"
    height = band[0][1] + 1
    text = sorted({a // height for a, b in text_rows(plain, box)})
    mark = (box[0], box[1], 2 + s.px(100), box[3])
    marks = sorted({a // height for a, b in text_rows(plain, mark)})
    return text, marks, f"rows {text}, '*' in {marks}, row height {height}"


def list_box_on_screen(s, wid):
    """The inside of ListSimple on the screen: within its 2-pixel edge."""
    x, y, _, _ = s.geometry(wid)
    ox, oy = s.client_origin(wid, SHORT_H)
    left, top, width, height = LIST_SIMPLE
    return x + ox + s.px(left) + 2, y + oy + s.px(top) + 2, s.px(width) - 4, s.px(height) - 4


def crlf_list(entries):
    lines = [str(len(entries))]
    for flag, path, delay in entries:
        lines += [f"{flag}{path}", str(delay)]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


# The tests.

def test_edit_and_reload(ctx):
    """Add, delay, disable, close; the file; the rows at the next start; both
    layouts; a refused save that keeps the window and the edits."""
    s = Session(ctx, "edit", ctx.prefix100)
    s.write_list([(1, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5)])
    # A document of the user's, its name in the 8-bit code page.
    chosen = r"C:\users\Public\Documents\Devis été.txt"
    (ctx.prefix100.path / "drive_c/users/Public/Documents/Devis été.txt").write_bytes(b"devis\r\n")

    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("an argument shows the editor", wid):
        return
    x, y, w, h = s.geometry(wid)
    check("the editor opens centred on the screen",
          abs(x - (SCREEN_W - w) // 2) <= 2 and abs(y - (SCREEN_H - h) // 2) <= 2, f"at {x},{y}, {w}x{h}")
    check("the editor opens in the short layout, its client area the table's",
          0 <= w - s.px(CLIENT_W) <= 20 and 0 < h - s.px(SHORT_H) < 60, f"{w}x{h}")

    # The first entry disabled.
    s.click_row(wid, 0)
    s.click_control(wid, CMD_DESACTIV)
    # A new entry through the open dialog; its delay typed over the selected
    # "20" and applied with Enter, then the window closed at once: the close
    # writes only a delay that was applied.
    s.click_control(wid, CMD_ADD)
    dialog = s.wait_window(OPEN_TITLE)
    if not check("'+' opens the open dialog", dialog):
        return
    check("the dialog closes on the chosen file", s.open_in_dialog(dialog, chosen))
    s.wait_drawn(wid)
    s.xdotool("type", "--delay", "40", "45")
    s.key("Return")
    time.sleep(0.3)
    s.screenshot("edited")
    s.key("alt+F4")
    s.closed(p, TITLE, "the close hides the window", "in editor mode the close ends the program")
    expected = crlf_list([(0, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5),
                          (1, chosen, 45)])
    check_bytes("the data file holds exactly the edited entries", s.data_file, expected)

    # The next start shows them.
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("the editor comes up again", wid):
        return
    text, marks, detail = rows_with_text(s, wid, "reloaded")
    check("ListSimple draws the three rows of the file", text == [0, 1, 2], detail)
    check("only the disabled entry's row, the first, has the '*' mark", marks == [0], detail)

    # The Delete key on the list asks, as "Del" does; "No" keeps the entry.
    s.click_row(wid, 1)
    s.key("Delete")
    asked = check("the Delete key on the list asks to remove the entry", s.wait_window(DELETE_TITLE, 10))
    check("'No' closes the question", asked and s.answer(DELETE_TITLE, "n"))

    s.click_row(wid, 2)
    s.pointer_away()
    s.window_shot(wid, "short", "editor-short.png")

    # The full layout, with its warning, and back.
    s.click_control(wid, CMD_PLUS)
    box_w = s.wait_window(WARNING_TITLE, 10)
    check("'Avancé' shows the warning", box_w)
    full = s.geometry(wid)
    check("'Avancé' opens the full layout", full and full[3] - h == s.px(FULL_H) - s.px(SHORT_H),
          f"height {full and full[3]}, short {h}")
    check("Return answers the warning", s.answer(WARNING_TITLE, "Return"))
    s.pointer_away()
    s.window_shot(wid, "full", "editor-full.png")
    s.click_control(wid, CMD_PLUS, FULL_H)
    wait_for(lambda: (s.geometry(wid) or (0, 0, 0, 0))[3] == h, 5)
    s.wait_drawn(wid)
    back = s.geometry(wid)
    check("'Basic' goes back to the short layout, with no message",
          back and back[3] == h and not s.find_window(WARNING_TITLE), f"height {back and back[3]}")

    # A drag on the window's own surface, right of Label2: the left button moves the window, the right one not.
    moved = []
    for button in ("1", "3"):
        before = s.geometry(wid)
        s.drag(wid, (5700, 2500), button)
        after = s.geometry(wid)
        moved.append((after[0] - before[0], after[1] - before[1]) if before and after else None)
    check("a left-button drag on the window moves it, a right-button one does not",
          moved[0] and moved[0][0] >= 20 and moved[0][1] >= 12 and moved[1] == (0, 0), f"moved by {moved}")

    # An edit, then a close while another program holds the list open.
    s.click_row(wid, 0)
    s.click_control(wid, CMD_DESACTIV)
    held = s.prog / "held.txt"
    holder = s.start(s.winpath(s.data_file), exe=ctx.holdopen)
    if not check("another program holds the list open", wait_for(held.exists, 15)):
        return
    before = s.data_file.read_bytes()
    s.activate(wid)
    s.key("alt+F4")
    refused = s.wait_window(SAVE_TITLE, 10)
    check("a refused save shows 'Startivella : Enregistrement de la liste'", refused)
    s.screenshot("refused")
    s.answer(SAVE_TITLE, "Return")
    time.sleep(1)
    check("after a refused save the window stays and the program runs",
          s.find_window(TITLE) and p.poll() is None)
    check("a refused save leaves the file as it was", s.data_file.read_bytes() == before)

    holder.terminate()
    try:
        holder.wait(10)
    except subprocess.TimeoutExpired:
        holder.kill()
    s.activate(wid)
    s.key("alt+F4")
    s.closed(p, TITLE, "the next close, the file free, hides the window", "and ends the program")
    expected = crlf_list([(1, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5),
                          (1, chosen, 45)])
    check_bytes("the file holds the edit made before the refused save", s.data_file, expected)


def test_list_not_read_whole(ctx):
    """A hand-edited list whose count is no count: the editor says so, and
    its close keeps the file as it was beside the list; the new file left by
    a save that never got to its rename goes at the next save."""
    s = Session(ctx, "partial", ctx.prefix100)
    old = b"2 entries\r\n1C:\\windows\\notepad.exe\r\n20\r\n1C:\\windows\\regedit.exe\r\n5\r\n"
    s.data_file.write_bytes(old)
    leftover = s.prog / "datakeys_launch.dat.~1f2c-5e7a1b.tmp"
    leftover.write_bytes(b"1\r\n1C:\\half")
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("partial: an argument shows the editor", wid):
        return
    box = s.wait_window(READ_TITLE, 10)
    check("partial: the editor says the list was not read whole", box)
    s.screenshot("not-read-whole")
    check("partial: nothing is written while the editor is open",
          s.data_file.read_bytes() == old and not (s.prog / "datakeys_launch.dat.bak").exists())
    check("partial: Return answers it", box and s.answer(READ_TITLE, "Return"))
    s.activate(wid)
    s.key("alt+F4")
    s.closed(p, TITLE, "partial: the close hides the window", "partial: the close ends the program")
    bak = s.prog / "datakeys_launch.dat.bak"
    check("partial: the old file is kept byte for byte as datakeys_launch.dat.bak",
          bak.exists() and bak.read_bytes() == old, repr(bak.exists() and bak.read_bytes()))
    check_bytes("partial: the list is saved as it was shown", s.data_file, b"0\r\n")
    check("partial: the save removed the new file an earlier save left behind", not leftover.exists(),
          str(sorted(x.name for x in s.prog.iterdir())))


def test_line_feed_in_a_path(ctx):
    """A file whose name holds a line feed (Wine shows Unix names as they
    are), chosen in the open dialog from its list: it is not added, the user
    is told, and the file saved by the close holds the list as it was."""
    s = Session(ctx, "linefeed", ctx.prefix100)
    entries = [(1, r"C:\windows\notepad.exe", 20)]
    s.write_list(entries)
    folder = ctx.prefix100.path / "drive_c/users/Public/Saut"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "Devis\nmars.txt").write_bytes(b"devis\r\n")
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("line feed: an argument shows the editor", wid):
        return
    s.click_control(wid, CMD_ADD)
    dialog = s.wait_window(OPEN_TITLE)
    if not check("line feed: '+' opens the open dialog", dialog):
        return
    # The folder typed into the name box opens it; the file is then taken
    # from the list. Keys sent while the dialog is busy are lost under Wine:
    # the whole is done again while no answer comes.
    refused = None
    for _ in range(3):
        g = s.geometry(dialog)
        if not g:
            break
        s.xdotool("mousemove", "--window", dialog, str(min(375, g[2] // 2)), str(g[3] - 59))
        time.sleep(0.3)
        s.xdotool("click", "1")
        time.sleep(0.3)
        s.key("End", "shift+Home", "BackSpace")
        s.xdotool("type", "--delay", "20", r"C:\users\Public\Saut" + "\\")
        s.key("Return")
        time.sleep(0.5)
        s.key("shift+Tab")
        time.sleep(0.3)
        s.key("Home", "space")
        time.sleep(0.3)
        s.key("Return")
        refused = s.wait_window(ADD_TITLE, 10)
        if refused:
            break
    s.screenshot("refused")
    check("line feed: the path is refused aloud", refused)
    check("line feed: OK closes the box", refused and s.answer(ADD_TITLE, "Return"))
    s.wait_gone(OPEN_TITLE, 5)
    # The dialog belongs to the hidden main window: after the refusal the
    # editor must have the keys again, or this Alt+F4 is lost.
    s.key("alt+F4")
    s.closed(p, TITLE, "line feed: after the refusal the editor takes the keys: Alt+F4 closes it", "line feed: the close ends the program")
    check_bytes("line feed: the file holds the list as it was", s.data_file, crlf_list(entries))


def test_scaled(ctx):
    """At 150 %: the window keeps the table's proportions; both layouts photographed."""
    s = Session(ctx, "scaled", ctx.prefix150)
    s.write_list([(0, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5),
                  (1, r"C:\users\Public\Documents\Devis été.txt", 45)])
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("150 %: an argument shows the editor", wid):
        return
    x, y, w, h = s.geometry(wid)
    check("150 %: the window is the table's width at 144 dots per inch",
          0 <= w - s.px(CLIENT_W) <= 20, f"{w}x{h}")
    check("150 %: the editor opens centred on the screen",
          abs(x - (SCREEN_W - w) // 2) <= 2 and abs(y - (SCREEN_H - h) // 2) <= 2, f"at {x},{y}")
    text, marks, detail = rows_with_text(s, wid, "rows")
    check("150 %: ListSimple draws the three rows, the '*' in the first", text == [0, 1, 2] and marks == [0],
          detail)
    s.click_row(wid, 2)
    s.pointer_away()
    s.window_shot(wid, "short", "editor-short-150.png")
    s.click_control(wid, CMD_PLUS)
    check("150 %: 'Avancé' shows the warning", s.wait_window(WARNING_TITLE, 10))
    s.answer(WARNING_TITLE, "Return")
    x, y, w, h = s.geometry(wid)
    check("150 %: the full layout stays on the screen", y >= 0 and y + h <= SCREEN_H, f"at {x},{y}, {w}x{h}")
    s.pointer_away()
    s.window_shot(wid, "full", "editor-full-150.png")
    s.click_control(wid, CMD_PLUS, FULL_H)
    s.click_close_box(wid)
    s.closed(p, TITLE, "150 %: the close box closes the window", "150 %: the close ends the program")


def test_keyboard(ctx):
    """Tab walks only what the window shows: in the short layout fifteen Tabs
    from the first control come round to "Tester", not to the unseen
    "Reg Edit"; the full layout gives the start-up sources their stops back."""
    s = Session(ctx, "keyboard", ctx.prefix100)
    s.write_list([(1, r"C:\windows\notepad.exe", 20)])
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("keyboard: an argument shows the editor", wid):
        return
    # The caption clicked: the window holds the keys, its first control the focus.
    s.activate(wid)
    s.key(*["Tab"] * 15, "space")
    asked = s.wait_window(TEST_TITLE, 10)
    check("short layout: fifteen Tabs and Space press 'Tester', the 12 stops in sight gone round",
          asked and not s.find_window(REGEDIT_TITLE), f"test box {asked}, registry editor {s.find_window(REGEDIT_TITLE)}")
    if asked:
        s.answer(TEST_TITLE, "n")

    # 'Avancé' pressed keeps the focus; four Tabs on, past the options, the
    # refresh and the Run-key list, reach "Reg Edit".
    s.click_control(wid, CMD_PLUS)
    check("keyboard: 'Avancé' shows the warning", s.wait_window(WARNING_TITLE, 10))
    s.answer(WARNING_TITLE, "Return")
    s.key(*["Tab"] * 4, "space")
    regedit = s.wait_window(REGEDIT_TITLE, 20)
    check("full layout: four Tabs from 'Basic' and Space open the registry editor", regedit)
    if regedit:
        s.xdotool("windowclose", regedit)
        s.wait_gone(REGEDIT_TITLE, 10)
    s.activate(wid)
    s.key("alt+F4")
    s.closed(p, TITLE, "keyboard: the close hides the window", "keyboard: the close ends the program")


def test_scaled_200(ctx):
    """At 200 % the full layout is taller than the 800-pixel screen: it stays
    inside the screen, cut at its bottom, and the short layout comes back whole."""
    s = Session(ctx, "scaled200", ctx.prefix200)
    s.write_list([(0, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5)])
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("200 %: an argument shows the editor", wid):
        return
    x, y, w, h = s.geometry(wid)
    check("200 %: the short layout is whole, on the screen",
          0 <= w - s.px(CLIENT_W) <= 40 and 0 < h - s.px(SHORT_H) < 120 and y >= 0 and y + h <= SCREEN_H,
          f"at {x},{y}, {w}x{h}")
    frame = h - s.px(SHORT_H)
    s.click_control(wid, CMD_PLUS)
    check("200 %: 'Avancé' shows the warning", s.wait_window(WARNING_TITLE, 10))
    s.answer(WARNING_TITLE, "Return")
    full = s.geometry(wid)
    fx, fy, fw, fh = full
    check("200 %: the full layout stays inside the screen, its title bar at the top",
          fy == 0 and fy + fh <= SCREEN_H and fh > h, f"at {fx},{fy}, {fw}x{fh}")
    s.pointer_away()
    s.window_shot(wid, "full-200")
    s.click_control(wid, CMD_PLUS, (fh - frame) * 1440 // ctx.prefix200.dpi)
    back = wait_for(lambda: (g := s.geometry(wid)) and g[3] == h and g, 10)
    check("200 %: 'Basic' gives the short layout its height back", back, f"{back}")
    s.activate(wid)
    s.key("alt+F4")
    s.closed(p, TITLE, "200 %: the close hides the window", "200 %: the close ends the program")


def test_end_request_flood(ctx):
    """Requests to end, 20,000 of them, sent while the end's save is refused
    (another program holds the list open): one message says so, the program
    lives on with the edit, and the next close saves it."""
    s = Session(ctx, "flood", ctx.prefix100)
    s.write_list([(1, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5)])
    p = s.start("edit")
    wid = s.wait_window(TITLE)
    if not check("flood: an argument shows the editor", wid):
        return
    s.click_row(wid, 0)
    s.click_control(wid, CMD_DESACTIV)
    held = s.prog / "held.txt"
    holder = s.start(s.winpath(s.data_file), exe=ctx.holdopen)
    if not check("flood: another program holds the list open", wait_for(held.exists, 15)):
        return
    before = s.data_file.read_bytes()

    report = s.dir / "flood.txt"
    s.start("20000", s.winpath(report), exe=ctx.endflood)
    sent = wait_for(report.exists, 150)
    answered = report.read_text().strip() if sent else "no answer"
    check("flood: every request to end is answered", answered == "sent=20000 accepted=20000", answered)
    boxes = s.xdotool("search", "--onlyvisible", "--name", SAVE_TITLE).split()
    s.screenshot("flood")
    check("flood: the refused save is said once, in one message", len(boxes) == 1, f"{len(boxes)} messages")
    check("flood: the program lives on with the editor", p.poll() is None and s.find_window(TITLE))
    check("flood: the file is as it was", s.data_file.read_bytes() == before)
    if len(boxes) != 1:
        return  # the messages stacked: the test's end stops the programs

    s.answer(SAVE_TITLE, "Return")
    holder.terminate()
    try:
        holder.wait(10)
    except subprocess.TimeoutExpired:
        holder.kill()
    s.activate(wid)
    s.key("alt+F4")
    s.closed(p, TITLE, "flood: the next close, the file free, hides the window", "flood: and ends the program")
    expected = crlf_list([(0, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5)])
    check_bytes("flood: the file holds the edit made before the requests", s.data_file, expected)


POLICY_KEY = r"HKLM\SOFTWARE\Policies\Startivella"
RUN_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
LIST_PROG_REG = (120, 4200, 4575, 1035)


def test_managed(ctx):
    """With the policies written as Group Policy writes them: the list shown
    read-only (Delete asks nothing, the close writes nothing), the transfer
    greyed, and both marked as managed by the organisation."""
    s = Session(ctx, "managed", ctx.prefix100)
    entries = [(1, r"C:\windows\notepad.exe", 20), (1, r"C:\windows\regedit.exe", 5)]
    s.write_list(entries)
    prefix = ctx.prefix100
    prefix.reg_add(POLICY_KEY, "EditeurLectureSeule", "1", "REG_DWORD")
    prefix.reg_add(POLICY_KEY, "TransfertDemarrage", "0", "REG_DWORD")
    prefix.reg_add(RUN_KEY, "Agenda", r"C:\windows\notepad.exe")
    try:
        p = s.start("edit")
        wid = s.wait_window(TITLE)
        if not check("managed: an argument shows the editor", wid):
            return
        s.wait_drawn(wid)
        s.click_row(wid, 0)
        s.key("Delete")
        check("managed: Delete on a read-only list asks nothing", not s.wait_window(DELETE_TITLE, 3))
        s.pointer_away()
        s.window_shot(wid, "read-only")
        s.click_control(wid, CMD_PLUS)
        check("managed: 'Avancé' shows its warning", s.wait_window(WARNING_TITLE, 10))
        s.answer(WARNING_TITLE, "Return")
        ox, oy = s.client_origin(wid, FULL_H)
        left, top, _, _ = LIST_PROG_REG
        s.xdotool("mousemove", "--window", wid, str(ox + s.px(left) + 40),
                  str(oy + s.px(top) + 2 + s.row_height() // 2))
        s.xdotool("click", "1")
        s.pointer_away()
        s.window_shot(wid, "transfer-refused")
        s.activate(wid)
        s.key("alt+F4")
        s.closed(p, TITLE, "managed: the close hides the window", "managed: and ends the program")
        check_bytes("managed: the close wrote nothing", s.data_file, crlf_list(entries))
        check("managed: nor kept an old file", not (s.prog / "datakeys_launch.dat.bak").exists())
    finally:
        prefix.run("wine", "reg", "delete", POLICY_KEY, "/f")
        prefix.run("wine", "reg", "delete", RUN_KEY, "/v", "Agenda", "/f")


TESTS = [test_edit_and_reload, test_list_not_read_whole, test_line_feed_in_a_path, test_scaled, test_keyboard,
         test_scaled_200, test_end_request_flood, test_managed]


def build_holdopen(work):
    return build_exe(work / "holdopen.exe", HERE / "holdopen.c", "-mwindows", "-municode")


def build_endflood(work):
    return build_exe(work / "endflood.exe", HERE / "endflood.c", "-mwindows", "-municode", libs=("-lshell32",))


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-editor")
    args = ap.parse_args()

    ctx = context(args)

    ctx.display = Display(ctx.work)
    ctx.holdopen = build_holdopen(ctx.work)
    ctx.endflood = build_endflood(ctx.work)
    selected = chosen(TESTS, args.tests)
    ctx.prefix100 = Prefix(ctx.work / "prefix", ctx.display.name, 96)
    ctx.prefix150 = Prefix(ctx.work / "prefix150", ctx.display.name, 144) if test_scaled in selected else None
    ctx.prefix200 = Prefix(ctx.work / "prefix200", ctx.display.name, 192) if test_scaled_200 in selected else None

    run_tests(ctx, selected)

    return summary(ctx.work)


if __name__ == "__main__":
    sys.exit(main())
