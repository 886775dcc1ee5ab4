#!/usr/bin/env python3
"""End-to-end tests of what a screen reader reads of the programs' windows
under Wine.

a11y_walk.exe, from a process of its own, reads each window's accessible
objects as a screen reader does (AccessibleObjectFromWindow): for every
control its role and its name, and the items of lists and of the journal's
timeline. A log-on run that stays shows the notice and the About window; the
tray menu opens the delay window, the journal (its timeline holding the
entry this run opened) and the editor, in its short layout then its full one.
The updater, given a newer setup on a local site, shows its notice. Every
control shown must answer with the role of its kind and a name, the one the
user sees beside it. Under the colours of a high-contrast scheme, white on
black, the editor's labels take the system's text colour. The checks print
PASS/FAIL lines; the last line is the tally.
"""

import re
import shutil
import sys

import harness
import run_e2e
import run_editor_e2e as editor
import run_journal_e2e as journal
import run_updater_e2e as updater
from harness import (HERE, ROOT, Display, arguments, boot_base_prefix, build_exe, check, chosen, context,
                     project_version, run_tests, summary, wait_for)

# The roles Windows gives each kind of control (oleacc.h).
STATICTEXT, GRAPHIC, PUSHBUTTON, CHECKBUTTON, RADIOBUTTON, TEXT, LIST, LISTITEM, SLIDER = \
    41, 40, 43, 44, 45, 42, 33, 34, 51
ROLES = {
    "Startivella.Static": {STATICTEXT, GRAPHIC},
    "Button": {PUSHBUTTON, CHECKBUTTON, RADIOBUTTON},
    "Edit": {TEXT},
    "ListBox": {LIST},
    "msctls_trackbar32": {SLIDER},
    "Startivella.Canvas": {LIST},
}

TEMPO_TITLE = "Startivella - Temporisation"
JOURNAL_TITLE = "Startivella - Journal de démarrage"
EDITOR_TITLE = "Startivella : Lanceur de programmes"
MENU_TEMPO, MENU_EDITOR, MENU_JOURNAL = 1, 2, journal.MENU_JOURNAL


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class Control:
    def __init__(self, fields):
        self.cls, visible, role, self.name, count, self.text = (unescape(f) for f in fields)
        self.visible = visible == "1"
        self.role = int(role) if role.isdigit() else None
        self.count = int(count) if count.isdigit() else 0
        self.items = []  # (role, name)

    def __repr__(self):
        return f"{self.cls} role {self.role} {self.name!r}"


def parse(text):
    """{window title: [Control]} from the walker's report (the last window of a title wins)."""
    windows, controls = {}, None
    for line in text.splitlines():
        fields = line.split("\t")
        if fields[0] == "window" and len(fields) >= 4:
            controls = windows[unescape(fields[1])] = []
        elif fields[0] == "control" and len(fields) >= 7 and controls is not None:
            controls.append(Control(fields[1:7]))
        elif fields[0] == "item" and len(fields) >= 4 and controls:
            role = int(fields[2]) if fields[2].isdigit() else None
            controls[-1].items.append((role, unescape(fields[3])))
    return windows


class Session(journal.Session):
    """The walker's runs, in the session's prefix."""

    def walk(self):
        """{title: [Control]} of every window of the program's class on the screen."""
        report = self.dir / "walk.txt"
        report.unlink(missing_ok=True)
        self.prefix.run("wine", str(self.ctx.walker), self.winpath(report), timeout=60)
        return parse(report.read_text(encoding="utf-8")) if report.exists() else {}

    def walk_until(self, ready, timeout=20):
        """{title: [Control]} of the windows for which ready(title, controls)
        held, walked again until it held for every title ready names."""
        seen = {}

        def walked():
            for title, controls in self.walk().items():
                if ready(title, controls):
                    seen[title] = controls
            return ready.every(seen)

        wait_for(walked, timeout, 0.3)
        return seen


class Ready:
    """What each window awaited must show before it is judged: {title: test(controls)}."""

    def __init__(self, tests):
        self.tests = tests

    def __call__(self, title, controls):
        test = self.tests.get(title)
        return bool(test and test(controls))

    def every(self, seen):
        return all(t in seen for t in self.tests)


def named(controls, name, role=None):
    """The control of that name (and role, when given), or None."""
    return next((c for c in controls if c.name == name and role in (None, c.role)), None)


def check_window(label, controls, names=()):
    """Every control shown answers with its kind's role and a name (a label
    without text excepted, as it has none to give); the names given are there."""
    if not check(f"{label}: the walk reaches the window's controls", controls, "" if controls else "no window"):
        return
    shown = [c for c in controls if c.visible]
    wrong = [c for c in shown if c.role not in ROLES.get(c.cls, set())]
    check(f"{label}: every control shown answers with its kind's role", shown and not wrong, f"{wrong}")
    nameless = [c for c in shown if not c.name and not (c.role == STATICTEXT and not c.text)]
    check(f"{label}: every control shown has a name", not nameless, f"{nameless}")
    for name, role in names:
        check(f"{label}: a control of role {role} reads as {name!r}", named(controls, name, role),
              f"{[c for c in controls if c.name == name]}")


def test_launcher_windows(ctx):
    s = Session(ctx, "launcher", ctx.prefix)
    shutil.copy(ctx.recorder, s.prog / "un.exe")
    # Announced a second after the start, opened at 6 s; the second entry keeps the run going.
    s.write_list([(1, s.winpath(s.prog / "un.exe"), 6), (1, s.winpath(s.prog / "un.exe"), 900)])
    s.set_tempo(1)
    s.start()

    # The notice (a window without a title) and the About window, both up in the first seconds.
    first = s.walk_until(Ready({"": lambda cs: any(c.role == STATICTEXT and "un.exe" in c.name for c in cs),
                                  "Startivella": lambda cs: any(c.role == STATICTEXT and c.name for c in cs)}))
    notice = first.get("")
    check_window("notice", notice, [("Cliquez pour stopper le démarrage", GRAPHIC)])
    check("notice: its text reads as the notice shows it",
          notice and any(c.role == STATICTEXT and c.name.startswith("Lancement automatique") for c in notice),
          f"{notice}")
    check_window("About window", first.get("Startivella"))

    base = s.screenshot("no-icon")
    wait_for(lambda: harness.changed_share(base, s.screenshot("icon"), (run_e2e.TRAY_ICON[0] - 10,
                                                                      run_e2e.TRAY_ICON[1] - 10, 20, 20)) > 0.1,
             20, 0.5)
    wait_for(lambda: "un.exe" in s.log(), 20)

    wid = s.choose(MENU_TEMPO, lambda: s.find_window(f"^{TEMPO_TITLE}$"))
    check("delay window: the tray menu opens it", wid)
    tempo = s.walk_until(Ready({TEMPO_TITLE: lambda cs: named(cs, "OK")})).get(TEMPO_TITLE)
    check_window("delay window", tempo, [("Valeur de la tempo au démarrage :", SLIDER), ("OK", PUSHBUTTON),
                                         (TEMPO_TITLE, GRAPHIC)])
    if wid:
        s.key("Escape", window=wid)
        s.wait_gone(f"^{TEMPO_TITLE}$", 10)

    wid = s.choose(MENU_JOURNAL, lambda: s.find_window(f"^{JOURNAL_TITLE}$"))
    check("journal: the tray menu opens it", wid)
    timeline = lambda cs: next((c for c in cs if c.cls == "Startivella.Canvas"), None)
    journal_controls = s.walk_until(Ready({JOURNAL_TITLE: lambda cs: timeline(cs) and timeline(cs).items})) \
        .get(JOURNAL_TITLE)
    check_window("journal", journal_controls, [("Démarrages :", LIST)])
    rows = timeline(journal_controls).items if journal_controls and timeline(journal_controls) else []
    check("journal: the timeline's rows read as list items, the entry opened with its delay and time",
          rows and all(r == LISTITEM for r, _ in rows) and
          any(re.search(r"\\un\.exe : délai 6 s, ouvert à ", n) for _, n in rows), f"{rows}")
    runs = named(journal_controls or [], "Démarrages :", LIST)
    check("journal: the runs' list reads its rows as list items", runs and runs.items and
          all(r == LISTITEM and n for r, n in runs.items),
          f"{runs and runs.items}")
    if wid:
        s.key("Escape", window=wid)
        s.wait_gone(f"^{JOURNAL_TITLE}$", 10)

    wid = s.choose(MENU_EDITOR, lambda: s.find_window(f"^{EDITOR_TITLE}$"))
    check("editor: the tray menu opens it", wid)
    short = s.walk_until(Ready({EDITOR_TITLE: lambda cs: named(cs, "Avancé")})).get(EDITOR_TITLE)
    check_window("editor, short layout", short, [
        ("Liste des programmes ou documents à lancer au démarrage", LIST),
        ("Chemin de l'élément sélectionné", TEXT),
        ("Programmes ou documents restant à lancer", LIST),
        ("teporisation de lancement de la sélection", TEXT),
    ])
    entries = named(short or [], "Liste des programmes ou documents à lancer au démarrage", LIST)
    check("editor: the list drawn from the model reads its rows",
          entries and len(entries.items) == 2 and all(r == LISTITEM and "un.exe" in n for r, n in entries.items),
          f"{entries and entries.items}")
    if not wid:
        return
    s.wait_drawn(wid)
    s.click_control(wid, editor.CMD_PLUS)
    if s.wait_window(editor.WARNING_TITLE, 10):
        s.answer(editor.WARNING_TITLE, "Return")
    full = s.walk_until(Ready({EDITOR_TITLE: lambda cs: (c := named(cs, "Actualiser les listes")) and c.visible})) \
        .get(EDITOR_TITLE)
    check_window("editor, full layout", full, [
        ("Liste des programmes au démarrage dans la base de registre", LIST),
        ("Liste des programmes dans menu démarrage", LIST),
        ("Tous les utilisateurs", RADIOBUTTON),
    ])


def test_updater_notice(ctx):
    base = f"https://localhost:{ctx.server.port}/good/zk_addons/"
    s = updater.Scenario(ctx, "updater", base)
    try:
        s.end_run()
        notice = wait_for(s.notice_window, 40)
        check("updater: the notice comes up", notice)
        report = s.dir / "walk.txt"

        def walked():
            report.unlink(missing_ok=True)
            s.wine.run("wine", str(ctx.walker), "Z:" + str(report).replace("/", "\\"), timeout=60)
            windows = parse(report.read_text(encoding="utf-8")) if report.exists() else {}
            return next((cs for cs in windows.values() if any(c.name for c in cs)), None)

        controls = wait_for(walked, 20, 0.5) if notice else None
        wrong = [c for c in controls or [] if c.visible and (c.role not in ROLES.get(c.cls, set()) or not c.name)]
        check("updater: its notice's controls read with their role and a name", controls and not wrong,
              f"{controls}")
    finally:
        s.close()


# The colours of a high-contrast scheme, white on black (Wine has no
# high-contrast switch: its system colours are the part it shows).
CONTRAST_COLOURS = {"ButtonFace": "0 0 0", "ButtonText": "255 255 255", "Window": "0 0 0", "WindowText": "255 255 255"}
LABEL3 = (120, 240, 6150, 255)  # the editor's first label, in twips


def test_system_colours(ctx):
    prefix = ctx.contrast_prefix
    for name, value in CONTRAST_COLOURS.items():
        prefix.reg_add(r"HKCU\Control Panel\Colors", name, value)
    # The colours count from the next start of the prefix's programs.
    prefix.stop_server()
    prefix.start_server()
    s = Session(ctx, "colours", prefix)
    s.write_list([(1, r"C:\windows\notepad.exe", 20)])
    s.start("/edit")
    wid = s.wait_window(f"^{EDITOR_TITLE}$", 30)
    if not check("system colours: the editor comes up", wid):
        return
    s.pointer_away()
    s.wait_drawn(wid)
    shot = s.window_shot(wid, "colours")
    x, y, _, _ = s.geometry(wid)
    ox, oy = s.client_origin(wid, editor.SHORT_H)
    left, top, width, height = LABEL3
    box = (x + ox + s.px(left), y + oy + s.px(top), s.px(width), s.px(height))
    text = run_e2e.colour_share(shot, box, "255,255,255")
    check("system colours: a label's text is drawn in the system's text colour", text > 0.01, f"{text:.3f} white")


TESTS = [test_launcher_windows, test_updater_notice, test_system_colours]


def find_walker(exe):
    """a11y_walk.exe of the build that made the launcher (<build>/launcher/res/_startivella.exe)."""
    for d in exe.parents:
        w = d / "platform" / "win32" / "a11y_walk.exe"
        if w.exists():
            return w
    return None


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-a11y",
                   exe_help="_startivella.exe; updater.exe is taken from its folder")
    args = ap.parse_args()
    ctx = context(args)
    ctx.walker = find_walker(ctx.exe)
    if not check("a11y_walk.exe is built beside the launcher", ctx.walker):
        return summary(ctx.work)
    ctx.display = Display(ctx.work)
    ctx.recorder = build_exe(ctx.work / "recorder.exe", HERE / "recorder.c", "-mwindows")
    selected = chosen(TESTS, args.tests)
    if test_launcher_windows in selected:
        ctx.prefix = editor.Prefix(ctx.work / "prefix", ctx.display.name, 96)
    if test_system_colours in selected:
        ctx.contrast_prefix = editor.Prefix(ctx.work / "prefix-colours", ctx.display.name, 96)
    if test_updater_notice in selected:
        ctx.updater = ctx.exe.parent / "updater.exe"
        revision = project_version()[1]
        ctx.certs = ctx.work / "certs"
        updater.make_certificates(ctx.certs)
        site = ctx.work / "site"
        shutil.rmtree(site, ignore_errors=True)
        name = f"setup_startivella{revision + 1}.exe"
        d = site / "good" / "zk_addons"
        d.mkdir(parents=True)
        (d / "zk_addons.htm").write_text("<HTML><BODY><P>Modules de Startivella</P>\r\n"
                                         f"<P><A href=\"{name}\">Startivella</A></P></BODY></HTML>\r\n",
                                         encoding="utf-8")
        updater.sign(ctx.certs, "good", updater.build_setup(ctx.work, revision + 1), d / name)
        ctx.server = updater.Server(site, ctx.certs)
        ctx.base_prefix = boot_base_prefix(ctx, timeout=180,
                                           roots=[ctx.certs / "tls.der", ctx.certs / "trusted-root.der"])
    run_tests(ctx, selected)
    return summary(ctx.work)


if __name__ == "__main__":
    sys.exit(main())
