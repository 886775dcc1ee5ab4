#!/usr/bin/env python3
"""Checks the direction of the sources' includes: each file sits on a floor,
and a file includes only from its own floor or the ones below it. The
backends (platform/win32, platform/fake) are reached only by the entry
points, the tests and themselves. Prints one PASS or FAIL line per rule,
then the tally."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])

# Lowest first; a path takes the first floor whose pattern it matches.
FLOORS = [
    ("the portable interfaces", r"platform/[^/]+$"),
    ("the shared window helpers", r"common/"),
    ("the models", r"launcher/(launchlist|startupsources|politique|conditions)/|launcher/(ListeProgramme|EtatLancement)\.|"
                   r"launcher/journal/(Journal|JournalFichier|Enregistreur)[._]"),
    ("what the windows reach of the program", r"launcher/Programme\.h$"),
    ("the windows", r"launcher/(windows|editor)/|launcher/journal/frmJournal\.|updater/(?!updater_main)"),
    ("the run", r"launcher/core/|launcher/Launcher\.|launcher/launcher_main\.cpp$|updater/updater_main\.cpp$"),
]
BACKENDS = (r"platform/win32/", r"platform/fake/")
ENTRY_POINTS = r"launcher/launcher_main\.cpp$|updater/updater_main\.cpp$"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor(path):
    for index, (_, pattern) in enumerate(FLOORS):
        if re.match(pattern, path):
            return index
    return None


def sources():
    for top in ("platform", "common", "launcher", "updater"):
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield path.relative_to(ROOT).as_posix()


def main():
    passed = failed = 0

    def report(ok, what, wrong):
        nonlocal passed, failed
        if ok:
            passed += 1
            print(f"PASS {what}")
        else:
            failed += 1
            print(f"FAIL {what}: " + "; ".join(wrong))

    unplaced, upward, backend = [], [], []
    for path in sources():
        in_backend = any(re.match(b, path) for b in BACKENDS)
        here = floor(path)
        if here is None and not in_backend:
            unplaced.append(path)
            continue
        for target in INCLUDE.findall((ROOT / path).read_text(encoding="utf-8")):
            target_backend = next((b for b in BACKENDS if re.match(b, target)), None)
            if target_backend:
                if not (re.match(target_backend, path) or re.match(ENTRY_POINTS, path)):
                    backend.append(f"{path} -> {target}")
                continue
            if in_backend:
                there = floor(target)
                if there is None or there > 0:
                    backend.append(f"{path} -> {target}")
                continue
            there = floor(target)
            if there is None:
                unplaced.append(target)
            elif there > here:
                upward.append(f"{path} ({FLOORS[here][0]}) -> {target} ({FLOORS[there][0]})")
    report(not unplaced, "every source sits on a floor", sorted(set(unplaced)))
    report(not upward, "no include goes from a lower floor to a higher one", upward)
    report(not backend, "the backends are reached only by the entry points and themselves, "
           "and reach only the portable interfaces", backend)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
