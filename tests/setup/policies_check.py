#!/usr/bin/env python3
"""Checks the policy template (setup/policies/): the ADMX and each language's
ADML well-formed, every string and presentation the ADMX names present in
every ADML (and nothing there that nothing names), each presentation's
controls matching the elements of the policies that use it, the categories
and supported-on entries named defined, and every value written under the
key the launcher reads, by a name it reads (launcher/politique/Politique.h).
With --installed, the same files as the setup put them beside the programs.
Prints PASS/FAIL lines, the tally last.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
NS = "{http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions}"
LANGUAGES = ["fr-FR", "en-US"]
KEY = r"SOFTWARE\Policies\Startivella"
# The presentation control for each kind of element.
CONTROLS = {"text": "textBox", "decimal": "decimalTextBox", "boolean": "checkBox", "enum": "dropdownList",
            "list": "listBox", "multiText": "multiTextBox"}

results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(("PASS " if ok else "FAIL ") + name + (f" ({detail})" if detail and not ok else ""), flush=True)
    return ok


def parse(path):
    try:
        return ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        check(f"{path.name} is well-formed XML", False, str(e))
        return None


def reader_names():
    """The value names the launcher's reader knows."""
    text = (ROOT / "launcher/politique/Politique.h").read_text(encoding="utf-8")
    return set(re.findall(r'inline constexpr const char\* k\w+ = "(\w+)";', text))


def refs(root, kind):
    found = set()
    for el in root.iter():
        for value in el.attrib.values():
            found.update(re.findall(r"\$\(" + kind + r"\.(\w+)\)", value))
    return found


def check_folder(folder, label):
    admx = parse(folder / "startivella.admx")
    if admx is None:
        return
    check(f"{label}: the ADMX is well-formed", admx.tag == NS + "policyDefinitions", admx.tag)
    strings, presentations = refs(admx, "string"), refs(admx, "presentation")
    names = reader_names()
    categories = {c.get("name") for c in admx.iter(NS + "category")}
    supported = {d.get("name") for d in admx.iter(NS + "definition")}
    # What each presentation must hold: the elements of the policies using it.
    wanted = {}
    for policy in admx.iter(NS + "policy"):
        name = policy.get("name")
        check(f"{label}: {name} is under the launcher's key", policy.get("key") == KEY, policy.get("key"))
        check(f"{label}: {name} has a class", policy.get("class") in ("Machine", "User", "Both"), policy.get("class"))
        check(f"{label}: {name} writes a value the launcher reads", policy.get("valueName") in names,
              policy.get("valueName"))
        parent = policy.find(NS + "parentCategory")
        check(f"{label}: {name}'s category is defined", parent is not None and parent.get("ref") in categories)
        sup = policy.find(NS + "supportedOn")
        check(f"{label}: {name}'s supported-on is defined", sup is not None and sup.get("ref") in supported)
        elements = policy.find(NS + "elements")
        kinds = {}
        for el in elements if elements is not None else []:
            kind = el.tag.removeprefix(NS)
            kinds[el.get("id")] = kind
            check(f"{label}: {name}'s {el.get('id')} writes a value the launcher reads",
                  el.get("valueName") in names and el.get("key", KEY) == KEY, el.get("valueName"))
        m = re.fullmatch(r"\$\(presentation\.(\w+)\)", policy.get("presentation", ""))
        check(f"{label}: {name} has a presentation exactly when it has elements", bool(m) == bool(kinds))
        if m:
            wanted[m.group(1)] = kinds
    for lang in LANGUAGES:
        adml = parse(folder / lang / "startivella.adml")
        if adml is None:
            continue
        where = f"{label} {lang}"
        check(f"{where}: the ADML is well-formed", adml.tag == NS + "policyDefinitionResources", adml.tag)
        table = {s.get("id"): (s.text or "") for s in adml.iter(NS + "string")}
        check(f"{where}: every string the ADMX names exists", not strings - table.keys(),
              ", ".join(sorted(strings - table.keys())))
        check(f"{where}: every string is named by the ADMX", not table.keys() - strings,
              ", ".join(sorted(table.keys() - strings)))
        check(f"{where}: no string is empty", all(t.strip() for t in table.values()))
        shown = {p.get("id"): p for p in adml.iter(NS + "presentation")}
        check(f"{where}: every presentation the ADMX names exists", not presentations - shown.keys(),
              ", ".join(sorted(presentations - shown.keys())))
        check(f"{where}: every presentation is named by the ADMX", not shown.keys() - presentations,
              ", ".join(sorted(shown.keys() - presentations)))
        for pid, kinds in wanted.items():
            if pid not in shown:
                continue
            controls = {c.get("refId"): c.tag.removeprefix(NS) for c in shown[pid]}
            expected = {eid: CONTROLS.get(kind) for eid, kind in kinds.items()}
            check(f"{where}: presentation {pid} shows each element with its control", controls == expected,
                  f"{controls} != {expected}")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--source", type=Path, default=ROOT / "setup" / "policies")
    ap.add_argument("--installed", type=Path, help="the PolicyDefinitions folder an install left")
    args = ap.parse_args()
    check_folder(args.source, "source")
    if args.installed:
        check_folder(args.installed, "installed")
        for rel in ["startivella.admx"] + [f"{lang}/startivella.adml" for lang in LANGUAGES]:
            a, b = args.source / rel, args.installed / rel
            check(f"installed {rel} is the source's", b.is_file() and a.read_bytes() == b.read_bytes())
    passed = sum(results)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
