#!/usr/bin/env python3
"""Where a log-on run's memory and CPU go: launcher builds (or one build
with environment switches) and the launch rule (bench/launch_rule.c), in
turns, each in the tray run of the Wine benchmark (2 entries 600 s away, a
start-up delay of 1 s). At each of the given times the process's
/proc/<pid>/smaps is summed by mapping name (PSS, RSS, private pages) and
its threads' CPU read; the end prints, for each mapping, the median PSS at
the last time of each variant, then the CPU of each interval. Figures of
one run only: compare variants of the same run, as wine_bench.py does.

  python3 bench/tray_profile.py --work build/tp \\
      --variant ours=build/windows/launcher/res/_startivella.exe \\
      --variant other=path/to/_startivella.exe:NAME=VALUE,NAME2=VALUE2 --runs 3

A variant is label=exe[:environment]; the launch rule is always added."""

import argparse
import collections
import json
import os
import shutil
import statistics
import sys
import time
from pathlib import Path

import wine_bench as wb

harness = wb.harness
e2e = wb.e2e


def smaps(pid):
    """{mapping name: PSS KiB}, with RSS: and PRIV: entries beside; [anon] for unnamed ones."""
    out = collections.Counter()
    name = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        parts = line.split()
        if not parts:
            continue
        if "-" in parts[0] and not parts[0].endswith(":") and len(parts) >= 5:
            name = (parts[5] if len(parts) > 5 else "[anon]").split("/")[-1]
        elif parts[0] == "Pss:":
            out[name] += int(parts[1])
        elif parts[0] == "Rss:":
            out["RSS:" + name] += int(parts[1])
        elif parts[0] in ("Private_Clean:", "Private_Dirty:"):
            out["PRIV:" + name] += int(parts[1])
    return out


def cpu_ms(pid):
    total = 0.0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0]) / 1e6
        except (OSError, ValueError, IndexError):
            pass
    return total


def run_once(ctx, label, exe, env, times):
    r = wb.Run(ctx, label)
    try:
        target = r.place(exe, "_startivella.exe" if label != "rule" else None)
        r.far_list(2)
        r.set_tempo(wb.TEMPO)
        saved = dict(r.wine.env)
        r.wine.env.update(env)
        p, t0 = r.launch(target)
        r.wine.env.clear()
        r.wine.env.update(saved)
        samples = []
        for at in times:
            time.sleep(max(0.0, t0 + at - time.monotonic()))
            if p.poll() is not None:
                return None
            samples.append({"t": at, "cpu": cpu_ms(p.pid), "maps": smaps(p.pid)})
        r.screenshot("tray")
        return samples
    finally:
        r.close()


def report(results, times):
    labels = list(results)
    last = {k: [s[-1]["maps"] for s in v] for k, v in results.items()}
    names = {n for runs in last.values() for m in runs for n in m if ":" not in n}

    def med(label, name):
        return statistics.median(m.get(name, 0) for m in last[label]) if last[label] else 0

    first = labels[0]
    print(f"PSS KiB at {times[-1]} s, medians")
    print(f"{'mapping':28}" + "".join(f"{k[:11]:>12}" for k in labels))
    for n in sorted(names, key=lambda n: -abs(med(first, n) - med("rule", n)))[:20]:
        print(f"{n[:28]:28}" + "".join(f"{med(k, n):12.0f}" for k in labels))
    print(f"{'total':28}" + "".join(f"{sum(med(k, n) for n in names):12.0f}" for k in labels))
    print("\nCPU ms of each interval, medians (to " + ", ".join(f"{t:g}" for t in times) + " s)")
    for k in labels:
        if not results[k]:
            continue
        cum = [statistics.median(s[i]["cpu"] for s in results[k]) for i in range(len(times))]
        steps = [cum[0]] + [b - a for a, b in zip(cum, cum[1:])]
        print(f"{k[:14]:14}" + "".join(f"{v:7.1f}" for v in steps) + f"   total {cum[-1]:.1f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--work", default=str(e2e.ROOT / "build" / "tray-profile"), help="folder for prefixes and logs")
    ap.add_argument("--variant", action="append", required=True, help="label=exe[:NAME=VALUE,...]")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--times", default="0.5,1,2,3,4,6,10,12,15,20", help="seconds from the start")
    ap.add_argument("--json", help="also write every sample there")
    args = ap.parse_args()
    times = [float(t) for t in args.times.split(",")]
    variants = []
    for v in args.variant:
        label, rest = v.split("=", 1)
        exe, _, envs = rest.partition(":")
        variants.append((label, Path(exe).resolve(), dict(kv.split("=", 1) for kv in envs.split(",") if kv)))
    args.exe = str(variants[0][1])
    ctx = harness.context(args)
    ctx.display = harness.Display(ctx.work)
    ctx.recorder = e2e.build_recorder(ctx)
    ctx.minimal = wb.build_minimal(ctx.work / "minimal")
    ctx.base_prefix = harness.boot_base_prefix(ctx)
    variants.append(("rule", ctx.minimal["launch_rule"], {}))
    results = {label: [] for label, _, _ in variants}
    try:
        for i in range(args.runs):
            for label, exe, env in variants:
                samples = run_once(ctx, f"{label}-{i}", exe, env, times)
                if samples is None:
                    print(f"{label}-{i}: the process ended early", flush=True)
                    continue
                results[label].append(samples)
                print(f"{label}-{i}: CPU {samples[-1]['cpu']:.1f} ms, PSS "
                      f"{sum(v for n, v in samples[-1]['maps'].items() if ':' not in n)} KiB", flush=True)
    finally:
        shutil.rmtree(ctx.base_prefix, ignore_errors=True)
    if args.json:
        Path(args.json).write_text(json.dumps(results))
    report(results, times)
    return 0


if __name__ == "__main__":
    sys.exit(main())
