#!/usr/bin/env python3
"""End-to-end tests of Startivella's setup under Wine, on a headless X display.

The setups under test are built here by setup/build-setup.cmake, the script
the Windows build runs, from the build's two programs, and signed with a
code-signing certificate made for the run: one of the build's revision and
one of the next. They install into Wine's 64-bit Program Files, silently and
through their pages (driven with xdotool), over a running launcher, and are
uninstalled. The checks print PASS/FAIL lines; the last line is the tally.
"""

import atexit
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from harness import (HERE, ROOT, SCREEN_H, Desktop, arguments, boot_base_prefix, changed_share, check,
                     context, date_file, keep_picture, project_version, run, run_on_base_prefix, wait_for)

# The notification area's icon on a 1280x800 desktop.
TRAY_BOX = (1261, 781, 16, 16)
# The options page's check box: where a click hits it, and the box around it,
# from the setup window's top left corner (the window's size follows its font).
OPTION_BOX = (35, 104)
OPTION_MARK = (23, 97, 16, 16)
# The pages' "Suivant >" button, from the same corner; the Yes and No buttons
# of the folder page's question about a shared folder, from the box's corner.
NEXT_BUTTON = (364, 360)
YES_BUTTON, NO_BUTTON = (134, 192), (204, 192)

RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
UNINST_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Startivella"
INSTALL_WIN = r"C:\Program Files\Startivella"
MENU_REL = "ProgramData/Microsoft/Windows/Start Menu/Programs/Startivella"
EDITOR_LNK = "Startivella - Liste de démarrage.lnk"
UNINSTALL_LNK = "Désinstaller Startivella.lnk"
EDITOR_TITLE = "^Startivella : Lanceur de programmes$"
SETUP_TITLE = "^Installation de Startivella$"
# NSIS's French caption ends with a blank.
UNINSTALL_TITLE = "^Désinstallation de Startivella ?$"


class Machine(Desktop):
    """A Wine prefix of its own (a copy of the booted one) on the shared display."""

    def __init__(self, ctx, name):
        self.w = self.init_test(ctx, name)
        self.prefix = self.w.prefix
        self.env = self.w.env
        self.procs = []
        atexit.register(self.close)
        self.w.start_server()
        self.w.show_desktop()

    def wine(self, *args, timeout=120):
        return self.w.run(*args, timeout=timeout)

    def start(self, *args):
        p = subprocess.Popen(list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def path(self, windows_path):
        """The Linux path of a C: path of the prefix."""
        assert windows_path[:3].upper() == "C:\\"
        return self.prefix / "drive_c" / windows_path[3:].replace("\\", "/")

    def record_icacls(self, stub):
        """icacls.exe of the prefix replaced by a stub that notes each command line in C:\\icacls.log
        (Wine's own changes nothing, and says so by nothing)."""
        shutil.copy(stub, self.prefix / "drive_c" / "windows" / "system32" / "icacls.exe")
        self.env["WINEDLLOVERRIDES"] += ";icacls.exe=n"

    def icacls_commands(self):
        """The stub's command lines, without the program's own path."""
        log = self.prefix / "drive_c" / "icacls.log"
        if not log.exists():
            return []
        return [re.sub(r'^("[^"]*"|\S+)\s*', "", line) for line in log.read_text(encoding="utf-8").splitlines()]

    @property
    def install(self):
        return self.path(INSTALL_WIN)

    def user_folder(self):
        """The user's %LOCALAPPDATA% in the prefix."""
        users = [u for u in (self.prefix / "drive_c" / "users").iterdir() if u.name.lower() != "public"]
        return users[0] / "AppData" / "Local"

    @property
    def menu(self):
        return self.prefix / "drive_c" / MENU_REL

    def setup(self, exe, *args, timeout=120):
        """Runs a setup to its end; its exit code."""
        return self.wine("wine", str(exe), *args, timeout=timeout).returncode

    def reg_values(self, key):
        """The values of a key as {name: text}, or None when the key is missing."""
        out = self.dir / "export.reg"
        out.unlink(missing_ok=True)
        if self.wine("wine", "reg", "export", key, str(out), timeout=60).returncode != 0 or not out.exists():
            return None
        text = subprocess.run(["iconv", "-f", "UTF-16LE", "-t", "UTF-8", str(out)], stdout=subprocess.PIPE,
                              check=True).stdout.decode("utf-8").lstrip("\ufeff")
        values = {}
        for line in text.splitlines():
            m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
            if not m:
                continue
            name, data = m.group(1), m.group(2)
            if data.startswith('"'):
                data = data[1:-1].replace('\\"', '"').replace("\\\\", "\\")
            values[name] = data
        return values

    def run_value(self):
        values = self.reg_values(RUN_KEY) or {}
        return values.get("startivella")

    def set_run_value(self, data):
        self.wine("wine", "reg", "add", RUN_KEY, "/v", "startivella", "/t", "REG_SZ", "/d", data, "/f")

    def delete_run_value(self):
        self.wine("wine", "reg", "delete", RUN_KEY, "/v", "startivella", "/f")

    def next_page(self, win, label):
        """Return on a setup window (its default button), then its next page once it has settled."""
        box = self.geometry(win)
        before = self.grab(self.dir / "page-before.png")
        self.xdotool("key", "--window", win, "Return")
        now = self.dir / "page-now.png"
        wait_for(lambda: changed_share(before, self.grab(now), box) > 0.02, 15, 0.2)
        last = self.dir / "page-last.png"

        def settled():
            shutil.copy(now, last)
            self.grab(now)
            return changed_share(last, now, box) == 0
        wait_for(settled, 5, 0.3)
        return self.screenshot(label)

    def question_box(self, title):
        """The smallest visible window of that title: a message box over its owner."""
        found = []
        for wid in self.xdotool("search", "--onlyvisible", "--name", title).split():
            g = self.geometry(wid)
            if g:
                found.append((g[2] * g[3], wid))
        return min(found)[1] if len(found) > 1 else None

    def close(self):
        if not self.prefix.exists():
            return
        self.w.stop_server()
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                pass
        self.procs = []
        # Hundreds of megabytes each: only the screenshots are kept.
        shutil.rmtree(self.prefix, ignore_errors=True)


def launcher_command(folder):
    """The Run value as the list editor writes it: the full path, quoted when it holds a blank."""
    path = folder + "\\_startivella.exe"
    return f'"{path}"' if " " in path else path


def lnk_flags(path):
    return int.from_bytes(path.read_bytes()[0x14:0x18], "little")


def lnk_strings(path):
    """The UTF-16 strings of a shell link (its paths and arguments), for checks by substring."""
    data = path.read_bytes()
    return data.decode("utf-16-le", errors="ignore") + data[1:].decode("utf-16-le", errors="ignore")


# --- the setups under test ---

def make_certificate(d):
    """A self-signed code-signing certificate whose subject is the publisher."""
    d.mkdir(parents=True, exist_ok=True)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "sign.key", "-out", "sign.pem",
        "-days", "3", "-subj", "/CN=Startivella", "-addext", "basicConstraints=CA:FALSE",
        "-addext", "keyUsage=critical,digitalSignature", "-addext", "extendedKeyUsage=codeSigning", cwd=d)
    return d / "sign.pem", d / "sign.key"


def build_setup(ctx, revision, signed=True, cert=None, key=None, label="", launcher=None):
    """setup_startivella<revision>.exe by the build's own script, signed with the run's certificate."""
    out_dir = ctx.work / f"setup-{revision}{'' if signed else '-unsigned'}{label}"
    shutil.rmtree(out_dir, ignore_errors=True)
    out_dir.mkdir(parents=True)
    out = out_dir / f"setup_startivella{revision}.exe"
    args = ["cmake", "-DMAKENSIS=makensis", f"-DNSI={ROOT / 'setup' / 'startivella.nsi'}",
            f"-DVERSION={ctx.major_minor}.0.{revision}", f"-DLAUNCHER={launcher or ctx.exe}",
            f"-DUPDATER={ctx.updater}",
            f"-DICON={ROOT / 'launcher' / 'res' / 'startivella.ico'}", f"-DWORK={out_dir}", f"-DOUT={out}"]
    if signed:
        args += [f"-DSIGN_CERT={cert or ctx.cert}", f"-DSIGN_KEY={key or ctx.key}"]
    run(*args, "-P", str(ROOT / "setup" / "build-setup.cmake"))
    return out


def signature(ctx, exe):
    """(verified under the run's certificate, signer's subject) of an Authenticode signature."""
    r = subprocess.run(["osslsigncode", "verify", "-CAfile", str(ctx.cert), "-in", str(exe)],
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    m = re.search(r"Subject:\s*(.*)", r.stdout)
    return r.returncode == 0 and "Signature verification: ok" in r.stdout, (m.group(1).strip() if m else "")


# --- the tests ---

def test_build(ctx):
    built = ctx.build_setup
    check("build: the Windows build makes setup_startivella<revision>.exe beside its programs",
          built.exists(), str(built))
    ok, subject = signature(ctx, ctx.setup)
    check("build: the setup is signed by the publisher", ok and "CN=Startivella" in subject, subject)
    for name in ("_startivella.exe", "updater.exe"):
        ok, subject = signature(ctx, ctx.setup.parent / "payload" / name)
        check(f"build: the packed {name} is signed", ok and "CN=Startivella" in subject, subject)
    unsigned = build_setup(ctx, ctx.revision, signed=False)
    ok, _ = signature(ctx, unsigned)
    check("build: without a certificate the setup is not signed", not ok)


def test_install_upgrade_uninstall(ctx):
    m = Machine(ctx, "machine")
    try:
        rc = m.setup(ctx.setup, "/S")
        check("silent install: exit code 0", rc == 0, str(rc))
        for name in ("_startivella.exe", "updater.exe", "uninstall.exe"):
            check(f"silent install: {name} in Program Files\\Startivella", (m.install / name).is_file())
        check("silent install: the programs are the signed ones",
              (m.install / "_startivella.exe").read_bytes() == (ctx.setup.parent / "payload" / "_startivella.exe")
              .read_bytes() if (m.install / "_startivella.exe").exists() else False)
        ok, subject = signature(ctx, m.install / "uninstall.exe")
        check("silent install: the uninstaller is signed", ok and "CN=Startivella" in subject, subject)
        check("silent install: no launch list is made up", not (m.install / "datakeys_launch.dat").exists())
        run_value = m.run_value()
        check("silent install: the Run value holds the launcher's path, quoted",
              run_value == launcher_command(INSTALL_WIN), repr(run_value))
        u = m.reg_values(UNINST_KEY) or {}
        expected = {
            "DisplayName": "Startivella", "DisplayVersion": f"{ctx.major_minor}.0.{ctx.revision}",
            "Publisher": "Startivella", "DisplayIcon": INSTALL_WIN + "\\_startivella.exe,0",
            "UninstallString": f'"{INSTALL_WIN}\\uninstall.exe"',
            "QuietUninstallString": f'"{INSTALL_WIN}\\uninstall.exe" /S', "InstallLocation": INSTALL_WIN,
            "NoModify": "dword:00000001", "NoRepair": "dword:00000001"}
        for name, value in expected.items():
            check(f"silent install: Add/Remove Programs {name}", u.get(name) == value, repr(u.get(name)))
        size = int(u.get("EstimatedSize", "dword:0").split(":")[1], 16)
        check("silent install: Add/Remove Programs EstimatedSize in KiB", 300 < size < 10000, str(size))
        editor = m.menu / EDITOR_LNK
        check("silent install: Start menu entry for the list editor", editor.is_file())
        check("silent install: Start menu entry for the uninstaller", (m.menu / UNINSTALL_LNK).is_file())
        if editor.is_file():
            s = lnk_strings(editor)
            check("silent install: the editor's entry starts the launcher with 'edit'",
                  "_startivella.exe" in s and "edit" in s)
            check("silent install: the editor's entry runs as administrator", lnk_flags(editor) & 0x2000,
                  hex(lnk_flags(editor)))

        # The Start menu entry opens the editor, on a list (which the setup
        # must keep: the editor's save at the end writes it as it is).
        (m.install / "LastDateCheckUpdate.txt").write_bytes(date_file())  # no update check when it ends
        listing = b"2\r\n1C:\\windows\\notepad.exe\r\n20\r\n0C:\\Outils\\devis \xe9t\xe9.xls\r\n45\r\n"
        (m.install / "datakeys_launch.dat").write_bytes(listing)
        written = (m.install / "datakeys_launch.dat").stat().st_mtime_ns
        before = m.screenshot("desktop")
        m.start("wine", "start", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startivella\\"
                + EDITOR_LNK)
        win = wait_for(lambda: m.find_window(EDITOR_TITLE), 20)
        check("menu entry: the list editor opens", win)
        now = m.dir / "now.png"
        icon = wait_for(lambda: changed_share(before, m.grab(now), TRAY_BOX) > 0.2, 15, 0.3)
        check("menu entry: the launcher's icon is in the notification area", icon)
        m.screenshot("editor")

        # An upgrade over the running launcher, unregistered by its user, with a list and settings.
        m.delete_run_value()
        ini = b"[updater]\r\nadresseBase=https://localhost:9/zk_addons/\r\neditrice=?\r\n"
        (m.install / "updater.ini").write_bytes(ini)
        date = date_file()[:-2] + b" \r\n"
        (m.install / "LastDateCheckUpdate.txt").write_bytes(date)
        (m.install / "updater.exe").write_bytes(b"an older updater")
        rc = m.setup(ctx.next_setup, "/S")
        check("upgrade: exit code 0", rc == 0, str(rc))
        check("upgrade: the running launcher is ended", wait_for(lambda: not m.find_window(EDITOR_TITLE), 10))
        gone = wait_for(lambda: changed_share(before, m.grab(now), TRAY_BOX) < 0.05, 10, 0.3)
        check("upgrade: no dead icon is left in the notification area", gone)
        check("upgrade: the launch list is kept byte for byte",
              (m.install / "datakeys_launch.dat").read_bytes() == listing)
        check("upgrade: the running launcher, asked to end, first saves its editor's list",
              (m.install / "datakeys_launch.dat").stat().st_mtime_ns > written)
        check("upgrade: updater.ini is kept byte for byte", (m.install / "updater.ini").read_bytes() == ini)
        check("upgrade: LastDateCheckUpdate.txt is kept byte for byte",
              (m.install / "LastDateCheckUpdate.txt").read_bytes() == date)
        check("upgrade: the programs are replaced",
              (m.install / "updater.exe").read_bytes() == (ctx.next_setup.parent / "payload" / "updater.exe")
              .read_bytes())
        check("upgrade: an unregistered launcher stays unregistered", m.run_value() is None, repr(m.run_value()))
        u = m.reg_values(UNINST_KEY) or {}
        check("upgrade: Add/Remove Programs shows the new version",
              u.get("DisplayVersion") == f"{ctx.major_minor}.0.{ctx.next_revision}", repr(u.get("DisplayVersion")))

        # A registration the user wrote another way is left as it is.
        own = INSTALL_WIN + "\\_startivella.exe"
        m.set_run_value(own)
        rc = m.setup(ctx.setup, "/S")
        check("upgrade again: exit code 0", rc == 0, str(rc))
        check("upgrade again: the user's registration is not touched", m.run_value() == own, repr(m.run_value()))
        check("upgrade again: the launch list is kept byte for byte",
              (m.install / "datakeys_launch.dat").read_bytes() == listing)

        # The silent uninstall, as Add/Remove Programs runs it; it works on from a copy of itself.
        own = m.user_folder() / "Startivella"
        own.mkdir(parents=True, exist_ok=True)
        (own / "LastDateCheckUpdate.txt").write_bytes(date_file())
        (own / f"setup_startivella{ctx.next_revision}.exe").write_bytes(b"downloaded")
        rc = m.wine("wine", "cmd", "/c", INSTALL_WIN + "\\uninstall.exe", "/S").returncode
        check("uninstall: exit code 0", rc == 0, str(rc))
        done = wait_for(lambda: not (m.install / "uninstall.exe").exists(), 30, 0.25)
        check("uninstall: the uninstaller removes itself", done)
        for name in ("_startivella.exe", "updater.exe", "LastDateCheckUpdate.txt"):
            check(f"uninstall: {name} is removed", not (m.install / name).exists())
        check("uninstall: the launch list is kept byte for byte",
              (m.install / "datakeys_launch.dat").exists()
              and (m.install / "datakeys_launch.dat").read_bytes() == listing)
        check("uninstall: the user's own folder of update files is removed", not own.exists())
        check("uninstall: the Run value is removed", m.run_value() is None, repr(m.run_value()))
        check("uninstall: the Start menu entries are removed", not m.menu.exists())
        check("uninstall: the Add/Remove Programs entry is removed", m.reg_values(UNINST_KEY) is None)
    finally:
        m.close()


def test_pages_unticked(ctx):
    """Through the pages: the option unticked registers nothing; the finish page opens the editor."""
    m = Machine(ctx, "pages")
    try:
        p = m.start("wine", str(ctx.setup))
        win = wait_for(lambda: m.find_window(SETUP_TITLE), 20)
        if not check("pages: the setup's window opens", win):
            return
        m.wait_drawn(win)
        ctx.shots["welcome"] = m.screenshot("welcome")
        m.next_page(win, "folder")
        ctx.shots["options"] = m.next_page(win, "options")
        x, y, w, h = m.geometry(win)
        subprocess.run(["convert", str(ctx.shots["options"]), "-crop", f"{w}x{h}+{x}+{y}",
                        "+repage", str(m.dir / "options-crop.png")])
        keep_picture(ctx, m.dir / "options-crop.png", "setup-options.png")
        m.xdotool("mousemove", "--window", win, str(OPTION_BOX[0]), str(OPTION_BOX[1]), "click", "1")
        m.wait_drawn(win)
        unticked = m.screenshot("options-unticked")
        mark = (x + OPTION_MARK[0], y + OPTION_MARK[1], *OPTION_MARK[2:])
        check("pages: a click unticks the option", changed_share(ctx.shots["options"], unticked, mark) > 0.05)
        m.xdotool("key", "--window", win, "Return")
        finish = wait_for(lambda: (m.install / "uninstall.exe").exists(), 20)
        check("pages: the install runs", finish)
        m.wait_drawn(win)
        ctx.shots["finish"] = m.screenshot("finish")
        check("pages: the option unticked registers nothing", m.run_value() is None, repr(m.run_value()))
        check("pages: the Add/Remove Programs entry is written", m.reg_values(UNINST_KEY) is not None)
        (m.install / "LastDateCheckUpdate.txt").write_bytes(date_file())
        # The list the editor opens on, which its save at the uninstaller's end writes as it is.
        listing = b"1\r\n1C:\\windows\\notepad.exe\r\n20\r\n"
        (m.install / "datakeys_launch.dat").write_bytes(listing)
        m.xdotool("key", "--window", win, "Return")
        try:
            p.wait(20)
        except subprocess.TimeoutExpired:
            pass
        check("pages: the setup ends with exit code 0", p.poll() == 0, str(p.poll()))
        check("pages: the finish page opens the list editor", wait_for(lambda: m.find_window(EDITOR_TITLE), 20))

        # The uninstaller through its pages, over the running editor: its question keeps the list by default.
        m.start("wine", INSTALL_WIN + "\\uninstall.exe")
        win = wait_for(lambda: m.find_window(UNINSTALL_TITLE), 20)
        if not check("pages: the uninstaller's window opens", win):
            m.screenshot("no-uninstaller")
            return
        m.wait_drawn(win)
        m.screenshot("uninstall-confirm")
        m.xdotool("key", "--window", win, "Return")
        box = wait_for(lambda: m.question_box(UNINSTALL_TITLE), 20)
        check("pages: the uninstaller asks whether to delete the launch list", box)
        if box:
            m.wait_drawn(box)
            m.screenshot("uninstall-question")
            m.xdotool("key", "--window", box, "Return")
        check("pages: the uninstaller ends the running launcher",
              wait_for(lambda: not m.find_window(EDITOR_TITLE), 15))
        gone = wait_for(lambda: not (m.install / "_startivella.exe").exists(), 15)
        check("pages: the uninstaller removes the programs", gone)
        m.wait_drawn(win)
        m.screenshot("uninstall-finish")
        check("pages: the list is kept by default",
              (m.install / "datakeys_launch.dat").exists()
              and (m.install / "datakeys_launch.dat").read_bytes() == listing)
        m.xdotool("key", "--window", win, "Return")
    finally:
        m.close()


def test_noreg_and_folder(ctx):
    m = Machine(ctx, "noreg")
    try:
        folder = "C:\\Outils\\Startivella"
        rc = m.setup(ctx.setup, "/S", "/NOREG", "/D=" + folder)
        check("/NOREG /D=: exit code 0", rc == 0, str(rc))
        check("/D=: the programs go into the folder given", (m.path(folder) / "_startivella.exe").is_file())
        check("/D=: not into Program Files", not m.install.exists())
        u = m.reg_values(UNINST_KEY) or {}
        check("/D=: Add/Remove Programs knows the folder", u.get("InstallLocation") == folder,
              repr(u.get("InstallLocation")))
        check("/NOREG: nothing is registered at log-on", m.run_value() is None, repr(m.run_value()))
        # A later silent upgrade, with no /D=, goes where the first install went and keeps it unregistered.
        rc = m.setup(ctx.next_setup, "/S")
        check("upgrade without /D=: exit code 0", rc == 0, str(rc))
        check("upgrade without /D=: into the installed folder", not m.install.exists())
        check("upgrade without /D=: still unregistered", m.run_value() is None, repr(m.run_value()))
    finally:
        m.close()


def test_failure(ctx):
    m = Machine(ctx, "failure")
    try:
        # A folder where the launcher's file should be, in a folder the setup protected (elsewhere it
        # would be put aside): it cannot be written.
        check("failure: the first install succeeds", m.setup(ctx.setup, "/S") == 0)
        m.wine("wine", "reg", "delete", UNINST_KEY, "/f")
        (m.install / "_startivella.exe").unlink()
        (m.install / "_startivella.exe").mkdir()
        rc = m.setup(ctx.setup, "/S")
        check("failure: a program that cannot be written gives a non-zero exit code", rc != 0, str(rc))
        check("failure: no Add/Remove Programs entry is written", m.reg_values(UNINST_KEY) is None)
    finally:
        m.close()


def protection(folder):
    """What the setup has icacls do to its folder: the owner, the rights set by hand dropped, then
    Administrators and SYSTEM full control, Users read and run, nothing inherited."""
    return [f'"{folder}" /setowner *S-1-5-32-544 /T /C /Q', f'"{folder}" /reset /T /C /Q',
            f'"{folder}" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F '
            '*S-1-5-32-545:(OI)(CI)RX /C /Q']


def test_protected_folder(ctx):
    """Rights are not enforced under Wine: what is checked is the command the setup runs, for /D= as for
    Program Files, and that a folder it could not protect fails the install."""
    for name, folder, fails in (("acl-program-files", INSTALL_WIN, False), ("acl-folder", "C:\\Outils\\Start", False),
                                ("acl-refused", "C:\\Partage\\Startivella", True)):
        m = Machine(ctx, name)
        try:
            m.record_icacls(ctx.icacls_stub)
            if fails:
                (m.prefix / "drive_c" / "icacls.fail").write_text("")
            rc = m.setup(ctx.setup, "/S", *([] if folder == INSTALL_WIN else ["/D=" + folder]))
            commands = m.icacls_commands()
            if fails:
                check(f"{name}: a folder that cannot be protected fails the install", rc == 2, str(rc))
                check(f"{name}: no program is written there", not (m.path(folder) / "_startivella.exe").exists())
                check(f"{name}: no Add/Remove Programs entry is written", m.reg_values(UNINST_KEY) is None)
            else:
                check(f"{name}: exit code 0", rc == 0, str(rc))
                check(f"{name}: the folder is given to administrators, users may read and run it",
                      commands == protection(folder), repr(commands))
        finally:
            m.close()


def transfer_records(records):
    """datakeys_transferts.dat holding these Run values of the all-users Run key, as a transfer writes
    them: (the list entry's text, the value's name, its REG_SZ data)."""
    def hex_(text):
        return text.encode("utf-8").hex()
    lines = ["startivella-transferts 1"]
    for command, name, data in records:
        fields = ["R", hex_(command), hex_("HKEY_LOCAL_MACHINE"), hex_(name),
                  hex_("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run"), "0", "1",
                  (data + "\0").encode("utf-16-le").hex(), "", "", "-"]
        lines.append("\t".join(fields))
    return ("\r\n".join(lines) + "\r\n").encode()


def test_uninstall_gives_back(ctx):
    """The uninstaller offers to give Windows back what the launch list took from its start-up (yes by
    default, done by the installed launcher); silent, it keeps the records and the list as they are."""
    command = "C:\\windows\\notepad.exe"
    listing = b"2\r\n1C:\\windows\\notepad.exe\r\n20\r\n1C:\\windows\\regedit.exe\r\n30\r\n"
    records = transfer_records([(command, "Bloc-notes", command)])
    for name, silent in (("give-back-pages", False), ("give-back-silent", True)):
        m = Machine(ctx, name)
        try:
            check(f"{name}: the install succeeds", m.setup(ctx.setup, "/S") == 0)
            (m.install / "LastDateCheckUpdate.txt").write_bytes(date_file())
            (m.install / "datakeys_launch.dat").write_bytes(listing)
            (m.install / "datakeys_transferts.dat").write_bytes(records)
            if silent:
                m.wine("wine", "cmd", "/c", INSTALL_WIN + "\\uninstall.exe", "/S")
            else:
                m.start("wine", INSTALL_WIN + "\\uninstall.exe")
                win = wait_for(lambda: m.find_window(UNINSTALL_TITLE), 20)
                if not check(f"{name}: the uninstaller's window opens", win):
                    continue
                m.wait_drawn(win)
                m.xdotool("key", "--window", win, "Return")
                box = wait_for(lambda: m.question_box(UNINSTALL_TITLE), 20)
                if not check(f"{name}: the uninstaller asks whether to give the transfers back", box):
                    m.screenshot("no-give-back-question")
                    continue
                m.wait_drawn(box)
                m.screenshot("give-back-question")
                m.xdotool("key", "--window", box, "Return")  # Yes, the default
                # Then the question whether to delete the list: No, the default.
                second = wait_for(lambda: (m.question_box(UNINSTALL_TITLE) or box) != box and
                                  m.question_box(UNINSTALL_TITLE), 30)
                check(f"{name}: then it asks whether to delete the list", second)
                if second:
                    m.wait_drawn(second)
                    m.xdotool("key", "--window", second, "Return")
            check(f"{name}: the programs are removed",
                  wait_for(lambda: not (m.install / "uninstall.exe").exists(), 30, 0.25))
            value = (m.reg_values(RUN_KEY) or {}).get("Bloc-notes")
            left = (m.install / "datakeys_transferts.dat").read_bytes() \
                if (m.install / "datakeys_transferts.dat").exists() else None
            kept = (m.install / "datakeys_launch.dat").read_bytes() \
                if (m.install / "datakeys_launch.dat").exists() else None
            if silent:
                check(f"{name}: nothing is given back", value is None, repr(value))
                check(f"{name}: the records are kept byte for byte", left == records, repr(left))
                check(f"{name}: the list is kept byte for byte", kept == listing, repr(kept))
            else:
                check(f"{name}: the Run value is back in Windows' start-up", value == command, repr(value))
                check(f"{name}: no record is left", left == transfer_records([]), repr(left))
                check(f"{name}: the list keeps only what was not given back",
                      kept == b"1\r\n1C:\\windows\\regedit.exe\r\n30\r\n", repr(kept))
        finally:
            m.close()


def set_aside(m, folder):
    """The folders into which the setup put what it found in the folder, by name."""
    return sorted(d for d in m.path(folder).iterdir() if d.is_dir() and d.name.startswith("ecartes-"))


def setup_log(m, folder):
    log = m.path(folder) / "installation.log"
    return log.read_text(encoding="utf-16") if log.exists() else ""


def aside_protection(aside):
    """The rights of the folder of files put aside: administrators and the system only."""
    return f'"{aside}" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F /C /Q'


def test_untrusted_folder(ctx):
    """The files in the target folder decide what runs in every session and which server the updater
    trusts: they are used only in a folder the setup itself made and protected, and protected still.
    Otherwise they are put aside into a dated folder only administrators may open, never used. (Rights
    under Wine come from the Unix mode: a folder every user may write is one whose mode lets others
    write.)"""
    folder = "C:\\Outils\\Startivella"
    planted = {"datakeys_launch.dat": b"1\r\n1C:\\Users\\Public\\mien.exe\r\n0\r\n",
               "updater.ini": b"[updater]\r\nadresseBase=https://localhost:9/zk_addons/\r\neditrice=Moi\r\n",
               "datakeys_transferts.dat": b"record of mine"}
    # (name, how the folder comes to hold the files: made by a user beforehand, or an install of the
    # setup's whose rights were loosened since)
    for name, loosened in (("planted", False), ("loosened", True)):
        m = Machine(ctx, name)
        try:
            if loosened:
                check(f"{name}: the first install succeeds", m.setup(ctx.setup, "/S", "/D=" + folder) == 0)
                m.path(folder).chmod(0o777)
            m.path(folder).mkdir(parents=True, exist_ok=True)
            for file, data in planted.items():
                (m.path(folder) / file).write_bytes(data)
            m.record_icacls(ctx.icacls_stub)
            rc = m.setup(ctx.setup, "/S", "/D=" + folder)
            check(f"{name}: exit code 0", rc == 0, str(rc))
            check(f"{name}: the programs are installed", (m.path(folder) / "_startivella.exe").is_file())
            kept = [f for f in planted if (m.path(folder) / f).exists()]
            check(f"{name}: none of the files found is left where the programs read it", not kept, repr(kept))
            asides = set_aside(m, folder)
            aside = asides[-1] if asides else None
            check(f"{name}: they are in one dated folder put aside, byte for byte",
                  aside is not None and all((aside / f).exists() and (aside / f).read_bytes() == data
                                            for f, data in planted.items()), repr(asides))
            if aside is None:
                continue
            aside_win = folder + "\\" + aside.name
            commands = m.icacls_commands()
            check(f"{name}: the folder is protected, then the one put aside is for administrators only",
                  commands == protection(folder) + [aside_protection(aside_win)], repr(commands))
            check(f"{name}: installation.log says where the files went", aside_win in setup_log(m, folder),
                  repr(setup_log(m, folder)))
            # The next upgrade finds a folder it protected: what is there now is the administrators'.
            m.path(folder).chmod(0o755)
            listing = b"0\r\n"
            (m.path(folder) / "datakeys_launch.dat").write_bytes(listing)
            rc = m.setup(ctx.next_setup, "/S")
            check(f"{name}: the next upgrade keeps the list of the protected folder",
                  rc == 0 and (m.path(folder) / "datakeys_launch.dat").read_bytes() == listing
                  and set_aside(m, folder) == asides, str(rc))
        finally:
            m.close()


def test_unsafe_parent(ctx):
    """A folder above the target that other users may write or delete in lets them rename the program
    folder away and put their own program where the Run value points: the install is refused (exit
    code 2, nothing written) unless /UNSAFEPARENT says the administrator accepts it."""
    # (name, the folder whose mode lets others write, the target, the switch)
    for name, shared, folder, accept in (
            ("parent", "C:\\Partage", "C:\\Partage\\Startivella", False),
            ("grandparent", "C:\\Partage", "C:\\Partage\\Nouveau\\Startivella", False),
            ("accepted", "C:\\Partage", "C:\\Partage\\Startivella", True)):
        m = Machine(ctx, "unsafe-" + name)
        try:
            m.path(shared).mkdir(parents=True)
            m.path(shared).chmod(0o777)
            if accept:
                m.path(folder).mkdir()
                (m.path(folder) / "datakeys_launch.dat").write_bytes(b"1\r\n1C:\\Partage\\mien.exe\r\n0\r\n")
            rc = m.setup(ctx.setup, "/S", *(["/UNSAFEPARENT"] if accept else []), "/D=" + folder)
            if not accept:
                check(f"unsafe {name}: the install is refused with exit code 2", rc == 2, str(rc))
                made = [str(p.relative_to(m.path(shared))) for p in m.path(shared).rglob("*")]
                check(f"unsafe {name}: nothing is left in the shared folder", not made, repr(made))
                check(f"unsafe {name}: nothing is registered at log-on", m.run_value() is None, repr(m.run_value()))
                check(f"unsafe {name}: no Add/Remove Programs entry", m.reg_values(UNINST_KEY) is None)
            else:
                check(f"unsafe {name}: /UNSAFEPARENT installs", rc == 0, str(rc))
                check(f"unsafe {name}: the programs are there", (m.path(folder) / "_startivella.exe").is_file())
                check(f"unsafe {name}: the folder's files are still put aside",
                      not (m.path(folder) / "datakeys_launch.dat").exists() and len(set_aside(m, folder)) == 1)
                check(f"unsafe {name}: installation.log names the shared folder",
                      shared in setup_log(m, folder) and "/UNSAFEPARENT" in setup_log(m, folder),
                      repr(setup_log(m, folder)))
        finally:
            m.close()


def test_unsafe_parent_pages(ctx):
    """On the folder page, a folder above that others may write is told, and the administrator chooses:
    No (the default) stays on the page, Yes installs there."""
    m = Machine(ctx, "unsafe-pages")
    try:
        shared, folder = "C:\\Partage", "C:\\Partage\\Startivella"
        m.path(shared).mkdir(parents=True)
        m.path(shared).chmod(0o777)
        p = m.start("wine", str(ctx.setup), "/D=" + folder)
        win = wait_for(lambda: m.find_window(SETUP_TITLE), 30)
        if not check("unsafe pages: the setup's pages come up", win):
            return
        m.wait_drawn(win)
        m.next_page(win, "unsafe-folder")

        def message():
            return next((w for w in m.xdotool("search", "--onlyvisible", "--name", "^Installation de Startivella ?$")
                         .split() if w != win), None)
        # Answered with the pointer: a key sent to the first box would close the second one too.
        for answer in ("No", "Yes"):
            m.xdotool("mousemove", "--window", win, str(NEXT_BUTTON[0]), str(NEXT_BUTTON[1]), "click", "1")
            box = wait_for(message, 15)
            if not check(f"unsafe pages: leaving the folder page asks about the shared folder ({answer})", box):
                m.screenshot("unsafe-no-message")
                return
            m.wait_drawn(box)
            m.screenshot("unsafe-message")
            x, y = YES_BUTTON if answer == "Yes" else NO_BUTTON
            m.xdotool("mousemove", "--window", box, str(x), str(y), "click", "1")
            check(f"unsafe pages: the message closes ({answer})", wait_for(lambda: not message(), 10))
            if answer == "No":
                stays = m.xdotool("search", "--onlyvisible", "--name", "^Installation de Startivella ?$").split()
                check("unsafe pages: No stays on the folder page and installs nothing",
                      stays == [win] and not (m.path(folder) / "_startivella.exe").exists(), repr(stays))
                m.wait_drawn(win)
        m.wait_drawn(win)
        m.screenshot("unsafe-options")
        m.xdotool("key", "--window", win, "Return")
        check("unsafe pages: Yes installs there",
              wait_for(lambda: (m.path(folder) / "uninstall.exe").exists(), 20))
        check("unsafe pages: installation.log names the shared folder",
              wait_for(lambda: shared in setup_log(m, folder), 10), repr(setup_log(m, folder)))
        m.wait_drawn(win)
        m.xdotool("key", "--window", win, "Return")
        try:
            p.wait(20)
        except subprocess.TimeoutExpired:
            pass
        check("unsafe pages: the setup ends with exit code 0", p.poll() == 0, str(p.poll()))
    finally:
        m.close()


def versioned_program(ctx, version):
    """A stand-in program whose version resource holds the four numbers of `version`."""
    d = ctx.work / f"version-{version}"
    d.mkdir(parents=True, exist_ok=True)
    rc, res, out = d / "version.rc", d / "version-res.o", d / "_startivella.exe"
    numbers = version.replace(".", ",")
    rc.write_text(f"1 VERSIONINFO\nFILEVERSION {numbers}\nPRODUCTVERSION {numbers}\nBEGIN\nEND\n")
    run("x86_64-w64-mingw32-windres", str(rc), "-O", "coff", "-o", str(res))
    run("x86_64-w64-mingw32-gcc", "-O2", "-mwindows", "-static", "-o", str(out), str(HERE / "recorder.c"), str(res))
    return out


def test_newer_installed(ctx):
    """An older setup never replaces a newer installed version: silently an exit code, with its pages a
    message on the folder page."""
    m = Machine(ctx, "newer")
    try:
        rc = m.setup(ctx.newer_setup, "/S")
        check("newer installed: the newer version installs", rc == 0, str(rc))
        installed = (m.install / "_startivella.exe").read_bytes()
        rc = m.setup(ctx.setup, "/S")
        check("newer installed: the older setup ends with exit code 3", rc == 3, str(rc))
        check("newer installed: the newer programs stay", (m.install / "_startivella.exe").read_bytes() == installed)
        check("newer installed: Add/Remove Programs keeps the newer version",
              (m.reg_values(UNINST_KEY) or {}).get("DisplayVersion") == f"{ctx.major_minor}.0.{ctx.revision + 2}")
        # Every number counts, the first one first: a newer major or minor version with a lower
        # revision is newer, an older major version with a higher revision is not.
        major, minor = (int(n) for n in ctx.major_minor.split("."))
        newer = m.install / "_startivella.exe"
        for label, version, expected in (("a newer minor version", f"{major}.{minor + 1}.0.0", 3),
                                         ("a newer major version", f"{major + 1}.0.0.0", 3),
                                         ("an older major version", f"{major - 1}.99.0.{ctx.revision + 9}", 0)):
            program = versioned_program(ctx, version).read_bytes()
            newer.write_bytes(program)
            rc = m.setup(ctx.setup, "/S")
            check(f"newer installed: over {label} ({version}) the exit code is {expected}", rc == expected, str(rc))
            check(f"newer installed: {label} is " + ("kept" if expected else "replaced"),
                  (newer.read_bytes() == program) == (expected == 3))
        newer.write_bytes(installed)
        m.start("wine", str(ctx.setup))
        win = wait_for(lambda: m.find_window(SETUP_TITLE), 30)
        if not check("newer installed: the older setup's pages come up", win):
            return
        time.sleep(1)
        m.next_page(win, "newer-folder")
        m.xdotool("key", "--window", win, "Return")
        # The message's caption is the setup's, and may end with a blank.
        box = wait_for(lambda: next((w for w in m.xdotool("search", "--onlyvisible", "--name",
                                                          "^Installation de Startivella ?$").split() if w != win),
                                    None), 15)
        if not check("newer installed: on the folder page, a message says a newer version is there", box):
            m.screenshot("newer-no-message")
        if box:
            time.sleep(0.5)
            m.screenshot("newer-message")
            m.xdotool("key", "--window", box, "Return")
            time.sleep(1)
            check("newer installed: the setup stays on the folder page",
                  wait_for(lambda: m.xdotool("search", "--onlyvisible", "--name",
                                             "^Installation de Startivella ?$").split() == [win], 10)
                  and (m.install / "_startivella.exe").read_bytes() == installed)
    finally:
        m.close()


def build_icacls_stub(work):
    """Notes its command line, as UTF-8, in C:\\icacls.log; fails when C:\\icacls.fail exists."""
    src = work / "icacls.c"
    src.write_text(r"""#include <windows.h>
int WINAPI WinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {
    (void)a; (void)b; (void)c; (void)d;
    char line[8192];
    int n = WideCharToMultiByte(CP_UTF8, 0, GetCommandLineW(), -1, line, sizeof line - 2, NULL, NULL);
    if (n <= 0) return 1;
    lstrcpyA(line + n - 1, "\r\n");
    HANDLE f = CreateFileA("C:\\icacls.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD w;
    WriteFile(f, line, (DWORD)lstrlenA(line), &w, NULL);
    CloseHandle(f);
    return GetFileAttributesA("C:\\icacls.fail") == INVALID_FILE_ATTRIBUTES ? 0 : 5;
}
""")
    out = work / "icacls.exe"
    run("x86_64-w64-mingw32-gcc", "-O2", "-mwindows", "-static", "-o", str(out), str(src))
    return out


def notice_window(m):
    """The updater's notice once on screen: (id, w, h); positions are doubled by xdotool."""
    for wid in m.xdotool("search", "--onlyvisible", "--class", "^updater.exe$").split():
        g = dict(kv.split("=", 1) for kv in m.xdotool("getwindowgeometry", "--shell", wid).split() if "=" in kv)
        try:
            y, w, h = int(g["Y"]) // 2, int(g["WIDTH"]), int(g["HEIGHT"])
        except (KeyError, ValueError):
            continue
        if w > 150 and h > 80 and 0 <= y < SCREEN_H - h:
            return wid, w, h
    return None


def test_update_through_updater(ctx):
    """The update path to its end: the updater, served the real signed setup of the next revision over
    the loopback HTTPS server of the update path's tests, ends the running launcher and the setup it
    starts installs over the old version through its pages."""
    sys.path.insert(0, str(HERE))
    import run_updater_e2e as update  # its certificates and its web server
    certs = ctx.work / "update-certs"
    update.make_certificates(certs)
    newer = build_setup(ctx, ctx.next_revision, cert=certs / "good-chain.pem", key=certs / "good.key",
                        label="-publisher")
    site = ctx.work / "site"
    shutil.rmtree(site, ignore_errors=True)
    (site / "zk_addons").mkdir(parents=True)
    shutil.copy(newer, site / "zk_addons" / newer.name)
    (site / "zk_addons" / "zk_addons.htm").write_text(
        f'<HTML><BODY><P><A href="{newer.name}">Startivella</A></P></BODY></HTML>\r\n', encoding="utf-8")
    server = update.Server(site, certs)
    m = Machine(ctx, "update")
    try:
        m.w.trust_roots([certs / "tls.der", certs / "trusted-root.der"])
        rc = m.setup(ctx.setup, "/S")
        check("update: the old version installs", rc == 0, str(rc))
        listing = b"0\r\n"
        ini = f"[updater]\r\nadresseBase=https://localhost:{server.port}/zk_addons/\r\n".encode()
        (m.install / "updater.ini").write_bytes(ini)
        # The launcher ends its empty run and starts the updater, which downloads the newer setup.
        first = m.start("wine", INSTALL_WIN + "\\_startivella.exe")
        try:
            first.wait(30)
        except subprocess.TimeoutExpired:
            pass
        check("update: the launcher ends its empty run", first.poll() == 0, str(first.poll()))
        check("update: the updater downloads the newer setup into the program folder",
              wait_for(lambda: (m.install / newer.name).exists(), 30))
        notice = wait_for(lambda: notice_window(m), 30)
        if not check("update: the notice comes up", notice):
            return
        date = (m.install / "LastDateCheckUpdate.txt").read_bytes()
        running = m.start("wine", INSTALL_WIN + "\\_startivella.exe", "edit")
        check("update: a launcher runs before the click", wait_for(lambda: m.find_window(EDITOR_TITLE), 20))
        # Clicked once it has risen into place.
        m.wait_drawn(notice[0])
        wid, w, h = notice_window(m) or notice
        m.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
        win = wait_for(lambda: m.find_window(SETUP_TITLE), 30)
        check("update: the click ends the running launcher", wait_for(lambda: running.poll() is not None, 15))
        if not check("update: the signed setup starts", win):
            m.screenshot("no-setup")
            return
        m.wait_drawn(win)
        m.screenshot("setup-welcome")
        for page in ("folder", "options", "install"):
            m.next_page(win, page)
        check("update: the setup installs", wait_for(
            lambda: (m.reg_values(UNINST_KEY) or {}).get("DisplayVersion") == f"{ctx.major_minor}.0.{ctx.next_revision}",
            30, 0.5))
        m.screenshot("setup-finish")
        m.xdotool("key", "--window", win, "Return")
        check("update: the setup window closes", wait_for(lambda: not m.find_window(SETUP_TITLE), 15))
        check("update: no editor is opened on an upgrade", not m.find_window(EDITOR_TITLE))
        check("update: the launch list is kept", (m.install / "datakeys_launch.dat").read_bytes() == listing)
        check("update: updater.ini is kept", (m.install / "updater.ini").read_bytes() == ini)
        check("update: LastDateCheckUpdate.txt is kept", (m.install / "LastDateCheckUpdate.txt").read_bytes() == date)
        check("update: the registration is kept", m.run_value() == launcher_command(INSTALL_WIN), repr(m.run_value()))
    finally:
        m.close()
        server.stop()


EVENT_KEY = r"HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Startivella"
POLICY_KEY = r"HKLM\SOFTWARE\Policies\Startivella"
POLICY_FILES = ["startivella.admx", "fr-FR/startivella.adml", "en-US/startivella.adml"]


def reg_query(m, key, name):
    """A value's data as `reg query` prints it (an expandable string unexpanded, as text), or None."""
    r = m.w.run("wine", "reg", "query", key, "/v", name, timeout=60, capture=True)
    out = r.stdout.decode("utf-8", errors="replace") if isinstance(r.stdout, bytes) else (r.stdout or "")
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
            return parts[2]
    return None


def test_deployment(ctx):
    """What deployment relies on: the policy template beside the programs, the event source, the
    detection value, all gone with the uninstall; and the update-check policy honoured by a run."""
    m = Machine(ctx, "deployment")
    try:
        rc = m.setup(ctx.setup, "/S")
        check("deployment: the install succeeds", rc == 0, str(rc))
        for rel in POLICY_FILES:
            installed = m.install / "PolicyDefinitions" / rel
            check(f"deployment: {rel} is installed as the source's", installed.is_file() and
                  installed.read_bytes() == (ROOT / "setup" / "policies" / rel).read_bytes())
        events = m.reg_values(EVENT_KEY)
        check("deployment: the event source is registered", events is not None)
        events = events or {}
        check("deployment: its messages are the launcher's",
              reg_query(m, EVENT_KEY, "EventMessageFile") == INSTALL_WIN + "\\_startivella.exe",
              repr(reg_query(m, EVENT_KEY, "EventMessageFile")))
        check("deployment: information, warnings and errors", events.get("TypesSupported") == "dword:00000007",
              repr(events.get("TypesSupported")))
        record = m.reg_values(r"HKLM\Software\Startivella") or {}
        check("deployment: the detection value holds the version",
              record.get("Version") == f"{ctx.major_minor}.0.{ctx.revision}", repr(record.get("Version")))

        # The updater replaced by a stub that notes each start; the update check turned off by policy.
        shutil.copy(ctx.icacls_stub, m.install / "updater.exe")
        log = m.prefix / "drive_c" / "icacls.log"
        m.wine("wine", "reg", "add", POLICY_KEY, "/v", "VerificationMiseAJour", "/t", "REG_DWORD", "/d", "0", "/f")

        def run_launcher():
            p = m.start("wine", INSTALL_WIN + "\\_startivella.exe")
            try:
                p.wait(30)
            except subprocess.TimeoutExpired:
                pass
            return p.poll()

        rc = run_launcher()
        check("deployment: with the update check off, the run ends", rc == 0, str(rc))
        check("deployment: ... without noting the day", not (m.install / "LastDateCheckUpdate.txt").exists())
        # The same run without the policy starts it: the stub's note is that run's alone. The day is
        # forgotten first, so that this run checks whatever the first one did.
        m.wine("wine", "reg", "delete", POLICY_KEY, "/f")
        for folder in (m.install, m.user_folder() / "Startivella"):
            (folder / "LastDateCheckUpdate.txt").unlink(missing_ok=True)
        rc = run_launcher()
        check("deployment: without the policy, the run ends", rc == 0, str(rc))
        started = wait_for(lambda: log.exists() and log.read_text(encoding="utf-8").count("\n") >= 1, 20)
        check("deployment: without the policy the updater starts, with it never",
              started and log.read_text(encoding="utf-8").count("\n") == 1,
              log.read_text(encoding="utf-8") if log.exists() else "no start")

        rc = m.wine("wine", "cmd", "/c", INSTALL_WIN + "\\uninstall.exe", "/S").returncode
        check("deployment: the uninstall succeeds", rc == 0 and
              wait_for(lambda: not (m.install / "uninstall.exe").exists(), 30, 0.25), str(rc))
        check("deployment: the uninstall removes the event source", m.reg_values(EVENT_KEY) is None)
        check("deployment: ... the detection value",
              "Version" not in (m.reg_values(r"HKLM\Software\Startivella") or {}))
        check("deployment: ... and the policy template", not (m.install / "PolicyDefinitions").exists())
    finally:
        m.close()


TESTS = [test_build, test_install_upgrade_uninstall, test_pages_unticked, test_noreg_and_folder, test_failure,
         test_uninstall_gives_back, test_protected_folder, test_untrusted_folder, test_unsafe_parent,
         test_unsafe_parent_pages, test_newer_installed, test_update_through_updater, test_deployment]


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-setup",
                   exe_help="_startivella.exe; updater.exe is taken from its folder")
    ap.add_argument("--setup", help="the build's setup (default: setup_startivella<revision>.exe in the build folder)")
    args = ap.parse_args()

    ctx = context(args)
    ctx.updater = ctx.exe.parent / "updater.exe"
    ctx.major_minor, ctx.revision = project_version()
    ctx.next_revision = ctx.revision + 1
    # The launcher is <build>/launcher/res/_startivella.exe.
    ctx.build_setup = Path(args.setup).resolve() if args.setup else \
        ctx.exe.parents[2] / f"setup_startivella{ctx.revision}.exe"
    ctx.shots = {}

    ctx.cert, ctx.key = make_certificate(ctx.work / "certs")
    try:
        ctx.setup = build_setup(ctx, ctx.revision)
        ctx.next_setup = build_setup(ctx, ctx.next_revision)
        # Two revisions on, with a launcher that carries that version, as a real release's does.
        sys.path.insert(0, str(HERE))
        import run_updater_e2e as update
        newer_launcher = update.build_setup(ctx.work, ctx.revision + 2, "newer-launcher")
        ctx.newer_setup = build_setup(ctx, ctx.revision + 2, label="-newer", launcher=newer_launcher)
        ctx.icacls_stub = build_icacls_stub(ctx.work)
    except subprocess.CalledProcessError as e:
        sys.stdout.write(e.stdout.decode(errors="replace") + e.stderr.decode(errors="replace"))
        check("the setups under test are built and signed", False)
        print("0 passed, 1 failed")
        return 1
    return run_on_base_prefix(ctx, TESTS, args.tests, lambda ctx: boot_base_prefix(ctx, timeout=180))


if __name__ == "__main__":
    sys.exit(main())
