#!/usr/bin/env python3
"""Checks the winget manifest that the Windows build writes beside its setup
(<build>/winget/): the three files of a multi-file manifest, each with the
fields its schema requires and of the type it names, agreeing with one
another, and naming the setup the build made: its file name at the end of the
installer's address and its SHA-256. Prints PASS/FAIL lines, the tally last.
"""

import argparse
import hashlib
import re
import sys
from pathlib import Path
from urllib.parse import urlparse

import yaml

ROOT = Path(__file__).resolve().parents[2]
ID = "Startivella.Startivella"

# What each file's schema requires at its top level.
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                      "ShortDescription", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
}
# And of each installer of the installer file.
INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
# Patterns and choices of the schema, for the fields written here.
PATTERNS = {
    "PackageIdentifier": r"[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}",
    "PackageVersion": r"[^\\/:*?\"<>|\x01-\x1f]{1,128}",
    "ManifestVersion": r"\d{1,5}\.\d{1,5}\.\d{1,5}",
    "DefaultLocale": r"[a-zA-Z]{2,3}(-[a-zA-Z]{1,8})*",
    "PackageLocale": r"[a-zA-Z]{2,3}(-[a-zA-Z]{1,8})*",
    "InstallerSha256": r"[A-Fa-f0-9]{64}",
    "MinimumOSVersion": r"\d{1,5}(\.\d{1,5}){0,3}",
}
CHOICES = {
    "InstallerType": {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable",
                      "advancedInstaller"},
    "Architecture": {"x86", "x64", "arm", "arm64", "neutral"},
    "Scope": {"user", "machine"},
}
LENGTHS = {"Publisher": (2, 256), "PackageName": (2, 256), "License": (3, 512), "ShortDescription": (3, 256)}

results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(("PASS " if ok else "FAIL ") + name + (f" ({detail})" if detail and not ok else ""), flush=True)
    return ok


def field_faults(fields, required):
    """What the schema refuses in these fields: a required one missing, a
    value out of its pattern, choices or length."""
    faults = [f"{k} missing" for k in required if fields.get(k) in (None, "", [])]
    for k, v in fields.items():
        if k in PATTERNS and not (isinstance(v, str) and re.fullmatch(PATTERNS[k], v)):
            faults.append(f"{k} {v!r} does not match its pattern")
        if k in CHOICES and v not in CHOICES[k]:
            faults.append(f"{k} {v!r} is not one of its values")
        if k in LENGTHS and not (isinstance(v, str) and LENGTHS[k][0] <= len(v) <= LENGTHS[k][1]):
            faults.append(f"{k} {v!r} is not {LENGTHS[k][0]} to {LENGTHS[k][1]} characters")
    return faults


def project_version():
    m = re.search(r"project\(Startivella VERSION (\d+)\.(\d+)\.\d+\.(\d+)", (ROOT / "CMakeLists.txt").read_text())
    return f"{m.group(1)}.{m.group(2)}.0.{m.group(3)}", int(m.group(3))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default=str(ROOT / "build" / "windows"), help="the Windows build folder")
    args = ap.parse_args()
    build = Path(args.build)
    version, revision = project_version()
    setup = build / f"setup_startivella{revision}.exe"
    folder = build / "winget"
    files = {"version": folder / f"{ID}.yaml", "defaultLocale": folder / f"{ID}.locale.fr-FR.yaml",
             "installer": folder / f"{ID}.installer.yaml"}

    manifests = {}
    for kind, path in files.items():
        try:
            data = yaml.safe_load(path.read_text(encoding="utf-8"))
        except (OSError, yaml.YAMLError) as e:
            check(f"winget: {path.name} is there and reads as YAML", False, repr(e))
            continue
        if not check(f"winget: {path.name} is a YAML mapping", isinstance(data, dict), type(data).__name__):
            continue
        manifests[kind] = data
        faults = field_faults(data, REQUIRED[kind])
        check(f"winget: {path.name} holds the fields of its schema", not faults, "; ".join(faults))
        check(f"winget: {path.name} is the {kind} manifest", data.get("ManifestType") == kind,
              repr(data.get("ManifestType")))
    if len(manifests) < len(files):
        return summary()

    for key in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
        seen = {m.get(key) for m in manifests.values()}
        check(f"winget: the three files name the same {key}", len(seen) == 1, repr(seen))
    check("winget: the package version is the programs' version", manifests["version"]["PackageVersion"] == version,
          f"{manifests['version']['PackageVersion']!r}, not {version}")
    check("winget: the default locale has its own file", manifests["version"]["DefaultLocale"] ==
          manifests["defaultLocale"]["PackageLocale"] and files["defaultLocale"].name ==
          f"{ID}.locale.{manifests['defaultLocale']['PackageLocale']}.yaml")

    inst = manifests["installer"]
    installers = inst.get("Installers") or []
    if not check("winget: the installer manifest lists one installer", isinstance(installers, list) and
                 len(installers) == 1, repr(installers)):
        return summary()
    one = installers[0]
    # An installer's own fields override the file's.
    merged = {k: v for k, v in inst.items() if k != "Installers"} | (one if isinstance(one, dict) else {})
    faults = field_faults(merged, INSTALLER_REQUIRED + ["InstallerType"])
    check("winget: the installer holds the fields of its schema", not faults, "; ".join(faults))
    check("winget: a 64-bit NSIS setup for the whole machine", merged.get("InstallerType") == "nullsoft" and
          merged.get("Scope") == "machine" and merged.get("Architecture") == "x64",
          f"{merged.get('InstallerType')}, {merged.get('Scope')}, {merged.get('Architecture')}")
    check("winget: the silent switch is /S", (merged.get("InstallerSwitches") or {}).get("Silent") == "/S",
          repr(merged.get("InstallerSwitches")))
    check("winget: the folder switch is NSIS's /D=",
          (merged.get("InstallerSwitches") or {}).get("InstallLocation") == "/D=<INSTALLPATH>",
          repr(merged.get("InstallerSwitches")))
    codes = {c.get("InstallerReturnCode"): c.get("ReturnResponse") for c in merged.get("ExpectedReturnCodes") or []
             if isinstance(c, dict)}
    check("winget: the setup's exit codes as the README lists them",
          codes == {1: "cancelledByUser", 3: "downgrade"}, repr(codes))
    check("winget: the product code is the setup's uninstall key", merged.get("ProductCode") == "Startivella",
          repr(merged.get("ProductCode")))

    if not check("winget: the build's setup is there", setup.is_file(), str(setup)):
        return summary()
    url = urlparse(str(merged.get("InstallerUrl", "")))
    check("winget: the installer's address is https and ends with the setup's file name",
          url.scheme == "https" and url.netloc and url.path.rsplit("/", 1)[-1] == setup.name,
          str(merged.get("InstallerUrl")))
    sha = hashlib.sha256(setup.read_bytes()).hexdigest()
    check("winget: the installer's SHA-256 is the setup's", str(merged.get("InstallerSha256", "")).lower() == sha,
          f"{merged.get('InstallerSha256')}, the setup's is {sha}")
    return summary()


def summary():
    passed = sum(results)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
