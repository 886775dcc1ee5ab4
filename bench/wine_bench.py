#!/usr/bin/env python3
"""Log-on runs of _startivella.exe under Wine with launch lists of 2, 5000 and
32767 entries (the first due at once, the others 600 s away): the time from
the start to the first opening and to the tray icon, and the launcher's
resident memory once both came (VmRSS of the program's own process, and its
peak, VmHWM), side by side with their ratios to the 2-entry list. Each size
runs several times in turns; the medians are shown. Not a test of the times:
it prints the figures and the aims beside them, and ends non-zero only when a
run measured nothing. `--short`, one run of each size and no warm-up, is what
CI runs to see that the benchmark itself still works."""

import argparse
import shutil
import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import harness  # noqa: E402
import run_e2e as e2e  # noqa: E402

SIZES = (2, 5000, 32767)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--exe", required=True, help="_startivella.exe to measure")
    ap.add_argument("--work", default=str(e2e.ROOT / "build" / "wine-bench"), help="folder for prefixes and logs")
    ap.add_argument("--runs", type=int, default=3, help="runs of each size (default 3)")
    ap.add_argument("--short", action="store_true", help="one run of each size, no warm-up")
    args = ap.parse_args()
    if args.short:
        args.runs = 1

    ctx = harness.context(args)
    ctx.display = harness.Display(ctx.work)
    ctx.recorder = e2e.build_recorder(ctx)
    ctx.base_prefix = harness.boot_base_prefix(ctx)
    try:
        return measure(ctx, args)
    finally:
        # Some 700 MB: only the logs and screenshots stay.
        shutil.rmtree(ctx.base_prefix, ignore_errors=True)


def measure(ctx, args):
    """The runs, their table; 1 when a run measured nothing."""
    # A first run that is not counted: the first start of a prefix copy is slower.
    if not args.short:
        e2e.measure_launch(ctx, "warm-up", 2)
    runs = {n: [] for n in SIZES}
    for r in range(args.runs):
        for n in SIZES:
            m = e2e.measure_launch(ctx, f"list-{n}-{r}", n)
            runs[n].append(m)
            print(f"run {r + 1} of {n:5} entries: first opening {m['first']} ms, icon {m['icon']} ms, "
                  f"{m['rss'] // 1024} MB", flush=True)

    def median(n, key):
        values = [m[key] for m in runs[n]]
        return None if any(v is None for v in values) else statistics.median(values)

    table = {n: {k: median(n, k) for k in ("first", "icon", "rss", "peak")} for n in SIZES}
    base = table[SIZES[0]]
    print()
    print(f"Medians of {args.runs} runs, under Wine ({ctx.exe.name}):")
    print(f"{'entries':>8} {'first opening':>14} {'ratio':>6} {'tray icon':>10} {'ratio':>6} {'memory':>9} "
          f"{'more':>8} {'peak':>9}")
    for n in SIZES:
        t = table[n]

        def ms(v):
            return "never" if v is None else f"{v:.0f} ms"

        def ratio(v, b):
            return "-" if v is None or not b else f"{v / b:.2f}x"

        more = "-" if t["rss"] is None or base["rss"] is None else f"{(t['rss'] - base['rss']) / 1024:+.1f} MB"
        print(f"{n:>8} {ms(t['first']):>14} {ratio(t['first'], base['first']):>6} {ms(t['icon']):>10} "
              f"{ratio(t['icon'], base['icon']):>6} {t['rss'] / 1024 if t['rss'] else 0:>6.1f} MB {more:>8} "
              f"{t['peak'] / 1024 if t['peak'] else 0:>6.1f} MB")
    print("Aims for 32767 entries: times within 1.5x of the 2-entry list's, memory within 20 MB of it.")
    big = table[SIZES[-1]]
    met = (big["first"] is not None and big["icon"] is not None and big["rss"] and base["first"] and base["icon"]
           and big["first"] <= 1.5 * base["first"] and big["icon"] <= 1.5 * base["icon"]
           and big["rss"] - base["rss"] <= 20 * 1024)
    print("Aims met." if met else "Aims NOT met.")
    missing = [f"{n} entries: {k}" for n in SIZES for k in ("first", "icon") if table[n][k] is None] + \
        [f"{n} entries: memory" for n in SIZES if not table[n]["rss"]]
    if missing:
        print("Not measured: " + ", ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
