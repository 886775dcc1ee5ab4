#!/usr/bin/env python3
"""End-to-end tests of entries that wait on their conditions, in log-on runs
of _startivella.exe under Wine.

Each run has a recorder that opens by its delay alone and one that waits:
for a file that appears some seconds later, for a loopback port that starts
listening some seconds later, or for another entry's program to end. (The
user's input is not among them: under Wine here, a key held down through
XTEST did not keep GetLastInputInfo's time fresh, so the wait ended early.) The waiting one
must open after the moment its condition came true, the other at its delay;
the notice is looked at while the entry waits. The checks print PASS/FAIL
lines; the last line is the tally.
"""

import socket
import sys
import threading
import time

import run_editor_e2e as editor
import run_journal_e2e as journal
from harness import (HERE, ROOT, Display, arguments, build_exe, check, chosen, context, keep_picture, now_ms,
                     run_tests, summary, wait_for)

CONDITIONS = "datakeys_conditions.dat"
LATER = 6  # seconds after the run's start that a condition comes true


def hexa(text):
    return text.encode("utf-8").hex()


class Session(journal.Session):

    def write_conditions(self, lines):
        (self.prog / CONDITIONS).write_bytes(("startivella-conditions 1\r\n" +
                                              "".join(l + "\r\n" for l in lines)).encode("utf-8"))

    def opened(self):
        """{program: ms} from the recorders' log."""
        f = self.prog / "log.txt"
        out = {}
        for line in (f.read_text().splitlines() if f.exists() else []):
            name, _, ms = line.partition(" ")
            out.setdefault(name, int(ms))
        return out


def waiting_run(ctx, label, fields, make_true, during_wait=None, notice=None, extra=(), before_start=None,
                timeline=False):
    """A log-on run: w.exe waits on fields, x.exe opens at its delay; make_true
    is called LATER seconds in (during_wait meanwhile) and may give the moment,
    in ms, that the condition comes true (now, when it gives none)."""
    s = Session(ctx, label, ctx.prefix)
    for name in ("w.exe", "x.exe"):
        (s.prog / name).write_bytes(ctx.recorder.read_bytes())
    w = s.winpath(s.prog / "w.exe")
    # x opens first, so that nothing announced after w's wait covers its notice.
    entries = [(1, w, 3), (1, s.winpath(s.prog / "x.exe"), 0)] + list(extra(s) if extra else [])
    s.write_list(entries)
    s.write_conditions([f"E\t{hexa(w)}\t0\t{fields(s)}\tattente=120"])
    s.set_tempo(1)
    if before_start:
        before_start(s)
    start = now_ms()
    p = s.start()
    try:
        x_open = wait_for(lambda: "x.exe" in s.opened(), 40)
        check(f"{label}: the entry without conditions opens at its delay", x_open)
        if during_wait:
            during_wait(s, start)
        else:
            wait_for(lambda: now_ms() - start > LATER * 1000, LATER + 2)
        shot = s.screenshot(f"{label}-waiting")
        keep_picture(ctx, shot, f"conditions-{label}.png")
        check(f"{label}: the waiting entry has not opened before its condition", "w.exe" not in s.opened(),
              f"{s.opened()}")
        came_true = make_true(s, start) or now_ms()
        opened = wait_for(lambda: "w.exe" in s.opened(), 30)
        check(f"{label}: the waiting entry opens once its condition holds",
              opened and s.opened()["w.exe"] >= came_true, f"{s.opened()}, came true at {came_true}")
        if notice:
            print(f"  ({label}: look at {shot} for the notice '{notice}')")
        if timeline:
            # The run stays (an entry far from due): its journal's timeline shows the wait.
            wid = s.choose(journal.MENU_JOURNAL, lambda: s.find_window(journal.TITLE))
            check(f"{label}: the journal window opens from the tray menu", wid)
            if wid:
                s.wait_drawn(wid)
                s.pointer_away()
                timeline_shot = s.window_shot(wid, f"{label}-timeline")
                print(f"  ({label}: look at {timeline_shot} for the wait on the timeline)")
    finally:
        if p.poll() is None:
            p.kill()
            p.wait(10)


def test_file_appears(ctx):
    def stays(s):
        (s.prog / "z.exe").write_bytes(ctx.recorder.read_bytes())
        return [(1, s.winpath(s.prog / "z.exe"), 40)]

    waiting_run(ctx, "file", lambda s: f"chemin={hexa(s.winpath(s.prog / 'cle.txt'))}",
                lambda s, t: (s.prog / "cle.txt").write_text("ok") and None, notice="En attente du fichier ou du lecteur :",
                extra=stays, timeline=True)


def test_port_listens(ctx):
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    listeners = []

    def listen(s, t):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(8)
        listeners.append(listener)

        def accept_all():
            while True:
                try:
                    conn, _ = listener.accept()
                    conn.close()
                except OSError:
                    return
        threading.Thread(target=accept_all, daemon=True).start()

    try:
        waiting_run(ctx, "port", lambda s: f"hote={hexa('127.0.0.1')}:{port}", listen,
                    notice="En attente du réseau :")
    finally:
        for l in listeners:
            l.close()


def test_program_ends(ctx):
    # w waits for the end of sleeper.exe, which works for LATER + 4 seconds.
    def extra(s):
        (s.prog / "sleeper.exe").write_bytes(ctx.sleeper.read_bytes())
        return [(1, f"{s.winpath(s.prog / 'sleeper.exe')} {(LATER + 4) * 1000}", 0)]

    def fields(s):
        text = f"{s.winpath(s.prog / 'sleeper.exe')} {(LATER + 4) * 1000}"
        return f"apres=terminee:0:{hexa(text)}"

    def until_end(s, start):
        wait_for(lambda: now_ms() - start > LATER * 1000, LATER + 2)

    # It comes true when the sleeper ends, some four seconds after the check.
    waiting_run(ctx, "program", fields, lambda s, start: start + (LATER + 4) * 1000,
                during_wait=until_end, notice="En attente d'un autre programme :", extra=extra)


TESTS = [test_file_appears, test_port_listens, test_program_ends]


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-conditions")
    args = ap.parse_args()
    ctx = context(args)
    ctx.display = Display(ctx.work)
    ctx.recorder = build_exe(ctx.work / "recorder.exe", HERE / "recorder.c", "-mwindows")
    ctx.sleeper = build_exe(ctx.work / "sleeper.exe", HERE / "sleeper.c", "-mwindows")
    ctx.prefix = editor.Prefix(ctx.work / "prefix", ctx.display.name, 96)
    run_tests(ctx, chosen(TESTS, args.tests))
    return summary(ctx.work)


if __name__ == "__main__":
    sys.exit(main())
