#!/usr/bin/env python3
"""The probes of the launcher's waits on the real system, under Wine: a file
that appears, a loopback port that starts listening, a program that ends,
each some seconds after the probes began asking, and the asking itself never
holding the thread that asks.

    run_readiness_e2e.py --exe build/windows/platform/win32/readiness_check.exe
"""

import socket
import sys
import threading
import time

from harness import (ROOT, Display, Wine, arguments, at_test_end, check, chosen, context, run_tests, summary,
                     wait_for)


def lines(out):
    return out.read_text().splitlines() if out.exists() else []


def accept_all(listener):
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        conn.close()


def test_probes(ctx):
    wine = Wine(ctx.work / "prefix", ctx.display.name)
    wine.boot()
    at_test_end(wine.stop_server)
    # The launcher's desktop is up before any of its probes run.
    wine.show_desktop()
    out = ctx.work / "probes.txt"
    out.unlink(missing_ok=True)
    target = ctx.work / "appears.txt"
    target.unlink(missing_ok=True)
    # A port that nothing listens on yet: bound and closed, then bound again later.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()

    p = wine.start(["wine", str(ctx.exe), "Z:" + str(out).replace("/", "\\"), "Z:" + str(target).replace("/", "\\"),
                    str(port)], ctx.work / "readiness_check.log")
    seen_absent = wait_for(lambda: {"path 0", "tcp 0"} <= set(lines(out)), 60)
    check("probes: a missing file and a closed port answer no", seen_absent, "; ".join(lines(out)))
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    at_test_end(listener.close)
    threading.Thread(target=accept_all, args=(listener,), daemon=True).start()
    target.write_text("ici\n")
    made = time.monotonic()
    done = wait_for(lambda: "done" in lines(out), 60)
    seen = lines(out)
    check("probes: the file that appeared and the port that listens answer yes",
          done and "path 1" in seen and "tcp 1" in seen, "; ".join(seen))
    check("probes: the answers came within seconds", done and time.monotonic() - made < 15)
    check("probes: the program watched from its start was seen running, then ended",
          "process starting" in seen and seen.index("process starting") < seen.index("process ended")
          if "process ended" in seen else False, "; ".join(seen))
    check("probes: no call held the asking thread", not any(s.startswith("slow") for s in seen), "; ".join(seen))
    check("probes: the idle time is read", any(s.startswith("idle ") and s != "idle -1" for s in seen))
    p.wait(30)


TESTS = [test_probes]


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-readiness", exe_help="readiness_check.exe")
    args = ap.parse_args()
    ctx = context(args)
    ctx.display = Display(ctx.work)
    run_tests(ctx, chosen(TESTS, args.tests))
    return summary(ctx.work)


if __name__ == "__main__":
    sys.exit(main())
