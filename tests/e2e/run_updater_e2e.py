#!/usr/bin/env python3
"""End-to-end tests of the update path under Wine, on a headless X display.

A web server of this script's own, on the loopback interface only, serves the
maker's page and setups over TLS at https://localhost, with a test
certificate that the test's own Wine prefix trusts; the setups are a small
program that notes that it ran, signed with osslsigncode by test publishers.
The launcher ends an empty launch run and starts the updater exactly as it
does for users. The checks print PASS/FAIL lines; the last line is the tally.
"""

import atexit
import functools
import hashlib
import http.server
import shutil
import socket
import ssl
import subprocess
import sys
import threading
import time
from pathlib import Path

import os

from harness import (HERE, ROOT, SCREEN_H, Desktop, Wine, arguments, boot_base_prefix, build_exe, changed_share, check,
                     context, date_file, keep_picture, now_ms, project_version, run, run_on_base_prefix, wait_for)

# The notice once it has risen: left 19200 - 2955 - 50, top 9820 twips; 197 x 111 pixels.
NOTICE_BOX = (1079, 654, 197, 111)
# The notification area's icon on a 1280x800 desktop.
TRAY_BOX = (1261, 781, 16, 16)
# The list editor: its title, its client area's width and short height in
# twips, and the question of a removal.
EDITOR_TITLE = "^Startivella : Lanceur de programmes$"
CLIENT_W, SHORT_H = 6390, 3480
DELETE_TITLE = r"^Startivella : Supprimer \?$"
# A launch list of two entries, and what is left once the first is removed.
TWO_ENTRIES = b"2\r\n1C:\\a.exe\r\n3600\r\n1C:\\b.exe\r\n7200\r\n"
SECOND_ONLY = b"1\r\n1C:\\b.exe\r\n7200\r\n"


# --- certificates, setups, server ---

def openssl(*args, cwd):
    run("openssl", *args, cwd=cwd)


def make_certificates(d, crl_port=None):
    """A TLS certificate for localhost; two code-signing roots, one trusted; publishers under them.
    With crl_port, "slow" names a revocation list there, whose look-up answers only when the test lets it,
    and "slow3" three such lists."""
    d.mkdir(parents=True, exist_ok=True)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "tls.key", "-out", "tls.pem", "-days", "3",
            "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
            "-addext", "extendedKeyUsage=serverAuth", cwd=d)
    for root in ("trusted", "rogue"):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{root}-root.key", "-out",
                f"{root}-root.pem", "-days", "3", "-subj", f"/CN=Startivella Test Root {root}",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                cwd=d)
    (d / "leaf.ext").write_text("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                                "extendedKeyUsage=codeSigning\n")
    leaves = [("good", "/CN=Startivella", "trusted", "leaf.ext"), ("other", "/CN=Autre Editeur", "trusted", "leaf.ext"),
              ("rogue", "/CN=Startivella", "rogue", "leaf.ext"),
              ("twocn", "/CN=Startivella/CN=Startivella Bis", "trusted", "leaf.ext")]
    if crl_port:
        (d / "slow.ext").write_text((d / "leaf.ext").read_text() +
                                    f"crlDistributionPoints=URI:http://127.0.0.1:{crl_port}/slow.crl\n")
        leaves.append(("slow", "/CN=Startivella", "trusted", "slow.ext"))
        (d / "slow3.ext").write_text((d / "leaf.ext").read_text() + "crlDistributionPoints=" + ",".join(
            f"URI:http://127.0.0.1:{crl_port}/slow{i}.crl" for i in range(3)) + "\n")
        leaves.append(("slow3", "/CN=Startivella", "trusted", "slow3.ext"))
    for name, subject, root, ext in leaves:
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.csr",
                "-subj", subject, cwd=d)
        openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{root}-root.pem", "-CAkey", f"{root}-root.key",
                "-CAcreateserial", "-out", f"{name}.pem", "-days", "3", "-extfile", ext, cwd=d)
        (d / f"{name}-chain.pem").write_text((d / f"{name}.pem").read_text() + (d / f"{root}-root.pem").read_text())
    for pem in ("tls", "trusted-root"):
        openssl("x509", "-in", f"{pem}.pem", "-outform", "DER", "-out", f"{pem}.der", cwd=d)


def build_setup(work, revision, name="setup"):
    """The stand-in setup: recorder.c notes '<its name> <ms>' in log.txt beside itself; its version
    resource's fourth number is the revision."""
    out = work / f"{name}.exe"
    rc, res = work / f"{name}.rc", work / f"{name}-res.o"
    rc.write_text(f"1 VERSIONINFO\nFILEVERSION 1,0,0,{revision}\nPRODUCTVERSION 1,0,0,{revision}\n"
                  "BEGIN\nEND\n")
    run("x86_64-w64-mingw32-windres", str(rc), "-O", "coff", "-o", str(res))
    run("x86_64-w64-mingw32-gcc", "-O2", "-mwindows", "-static", "-o", str(out), str(HERE / "recorder.c"), str(res))
    return out


def build_planted(work, revision=None, name="planted"):
    """What an attacker puts in the setup's place: it notes 'planted' in log.txt beside itself. With a
    revision, it carries the version resource the check expects of the setup (nothing signs that)."""
    src = work / "planted.c"
    src.write_text('#include <windows.h>\n'
                   'int WINAPI WinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {\n'
                   '    (void)a; (void)b; (void)c; (void)d;\n'
                   '    char path[MAX_PATH]; DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);\n'
                   '    while (n > 0 && path[n - 1] != 0x5c) --n;\n'
                   '    lstrcpyA(path + n, "log.txt");\n'
                   '    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,\n'
                   '                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);\n'
                   '    DWORD w; WriteFile(f, "planted\\r\\n", 9, &w, NULL); CloseHandle(f); return 0;\n'
                   '}\n')
    out = work / f"{name}.exe"
    res = []
    if revision is not None:
        rc = work / f"{name}.rc"
        rc.write_text(f"1 VERSIONINFO\nFILEVERSION 1,0,0,{revision}\nPRODUCTVERSION 1,0,0,{revision}\nBEGIN\nEND\n")
        run("x86_64-w64-mingw32-windres", str(rc), "-O", "coff", "-o", str(work / f"{name}-res.o"))
        res = [str(work / f"{name}-res.o")]
    run("x86_64-w64-mingw32-gcc", "-O2", "-mwindows", "-static", "-o", str(out), str(src), *res)
    return out


def key_pin(certs, name):
    """The SHA-256 of a certificate's public key, as a release computes its pin."""
    pub = run("openssl", "x509", "-in", str(certs / f"{name}.pem"), "-pubkey", "-noout").stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=pub, stdout=subprocess.PIPE,
                         check=True).stdout
    return hashlib.sha256(der).hexdigest()


def sign(certs, name, unsigned, out):
    run("osslsigncode", "sign", "-certs", str(certs / f"{name}-chain.pem"), "-key", str(certs / f"{name}.key"),
        "-n", "Startivella", "-h", "sha256", "-in", str(unsigned), "-out", str(out))


def foreign(unsigned, out):
    """The program made for another processor (IA-64), signed afterwards: it
    passes the check, but Windows cannot start it."""
    data = bytearray(unsigned.read_bytes())
    pe = int.from_bytes(data[0x3C:0x40], "little")
    data[pe + 4:pe + 6] = (0x0200).to_bytes(2, "little")
    out.write_bytes(bytes(data))


def tamper(signed, out):
    """One byte of the program changed after signing: the signature no longer matches."""
    data = bytearray(signed.read_bytes())
    pe = int.from_bytes(data[0x3C:0x40], "little")
    data[pe + 0x400] ^= 0xFF  # inside the first section, well past the headers
    out.write_bytes(bytes(data))


class Server:
    """The maker's site over TLS on 127.0.0.1, the same site in plain http on 127.0.0.1 and on 127.0.0.2
    (another address of this computer, but not one the updater takes plain http from), and a port that
    takes connections and never answers."""

    def __init__(self, root, certs):
        handler = functools.partial(Quiet, directory=str(root))
        self.plain = []
        for host in ("127.0.0.1", "127.0.0.2"):
            httpd = http.server.ThreadingHTTPServer((host, 0), handler)
            threading.Thread(target=httpd.serve_forever, daemon=True).start()
            self.plain.append(httpd)
        self.plain_port = self.plain[0].server_address[1]
        Quiet.elsewhere = f"http://127.0.0.2:{self.plain[1].server_address[1]}"
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(str(certs / "tls.pem"), str(certs / "tls.key"))
        self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.mute = socket.socket()
        self.mute.bind(("127.0.0.1", 0))
        self.mute.listen(8)
        self.mute_port = self.mute.getsockname()[1]
        self.held = []
        threading.Thread(target=self._hold, daemon=True).start()
        atexit.register(self.stop)

    def _hold(self):
        while True:
            try:
                conn, _ = self.mute.accept()
            except OSError:
                return
            self.held.append(conn)

    def stop(self):
        for httpd in [self.httpd, *self.plain]:
            httpd.shutdown()
            httpd.server_close()
        self.mute.close()
        for c in self.held:
            c.close()


class SlowCrl:
    """A plain http server on 127.0.0.1 whose revocation list comes only once the test releases it
    (then as 404: no list, which the check takes as a look-up that could not be made)."""

    def __init__(self):
        self.asked = threading.Event()
        self.release = threading.Event()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.asked.set()
                outer.release.wait(60)
                self.send_error(404)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        atexit.register(self.stop)

    def stop(self):
        self.release.set()
        self.httpd.shutdown()
        self.httpd.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    """The site's files, and under some folders a server that misbehaves:
    /moved/ redirects every address to /good/, /tohttp/ to the same site in plain http elsewhere,
    /loop/ to itself; the setups of /huge/ announce 2 GB, those of /padded/ too with a length written in
    40 digits, those of /endless/ come without a length
    and never end, those of /trickle/ come a byte every half second."""

    requests = []       # (time, server's address, path) of every request, in order
    elsewhere = ""      # the plain http site that is not this computer's loopback address
    streamed = {}       # path: the bytes sent before the client gave up

    def do_GET(self):
        Quiet.requests.append((time.monotonic(), self.server.server_address[0], self.path))
        variant = self.path.split("/")[1]
        if variant in ("moved", "tohttp", "loop"):
            rest = self.path[len(variant) + 2:]
            target = {"moved": "/good/" + rest, "tohttp": f"{Quiet.elsewhere}/good/{rest}", "loop": self.path}
            self.send_response(302)
            self.send_header("Location", target[variant])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if variant in ("huge", "padded", "endless", "trickle") and self.path.endswith(".exe"):
            self.stream(variant)
            return
        super().do_GET()

    def stream(self, variant):
        """Zeros until the client gives up (or 64 MB, twice the updater's cap)."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if variant != "endless":
            length = str(2 << 30 if variant in ("huge", "padded") else 1 << 20)
            self.send_header("Content-Length", length.zfill(40) if variant == "padded" else length)
        self.end_headers()
        chunk = b"\0" * (1 if variant == "trickle" else 65536)
        sent = 0
        try:
            while sent < 64 << 20:
                self.wfile.write(chunk)
                self.wfile.flush()
                sent += len(chunk)
                if variant == "trickle":
                    time.sleep(0.5)
        except OSError:
            pass
        Quiet.streamed[self.path] = sent
        self.close_connection = True

    def log_message(self, *args):
        pass


# --- one scenario: a program folder and the launcher that starts the updater ---

class Scenario(Desktop):
    def __init__(self, ctx, name, base_address, settings=""):
        self.ctx, self.name = ctx, name
        self.dir = ctx.work / name
        if self.dir.exists():
            shutil.rmtree(self.dir)
        self.dir.mkdir(parents=True)
        # A prefix of its own: whatever a scenario leaves running ends with its server.
        self.wine = Wine(self.dir / "prefix", ctx.display.name, timeout=180).copy_of(ctx.base_prefix)
        self.wine.start_server()
        self.wine.show_desktop()
        self.init_desktop(ctx.display.name, self.wine.env, self.dir)
        self.prog = self.dir / "prog"
        self.prog.mkdir()
        shutil.copy(ctx.exe, self.prog / "_startivella.exe")
        shutil.copy(ctx.updater, self.prog / "updater.exe")
        if base_address is not None:
            (self.prog / "updater.ini").write_text(f"[updater]\r\nadresseBase={base_address}\r\n{settings}")
        (self.prog / "datakeys_launch.dat").write_bytes(b"0\r\n")
        self.procs = []

    def start_launcher(self, *args):
        p = subprocess.Popen(["wine", str(self.prog / "_startivella.exe"), *args], env=self.wine.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def notice_window(self):
        """The updater's visible window inside the screen: (id, x, y, w, h); positions are doubled by xdotool."""
        for wid in self.xdotool("search", "--onlyvisible", "--class", "^updater.exe$").split():
            g = self.geometry(wid)
            if not g:
                continue
            x, y, w, h = g
            if w > 150 and h > 80 and 0 <= y < SCREEN_H:
                return wid, x, y, w, h
        return None

    def updater_running(self):
        """An updater of this scenario's prefix is running."""
        marker = f"\0WINEPREFIX={self.wine.prefix}\0".encode()
        for d in Path("/proc").iterdir():
            if not d.name.isdigit():
                continue
            try:
                if b"updater.exe" in (d / "cmdline").read_bytes().lower() and \
                        marker in b"\0" + (d / "environ").read_bytes():
                    return True
            except OSError:
                continue
        return False

    def temporary_files(self):
        """What a download may leave behind in the program folder or the user's own folder."""
        users = self.wine.prefix / "drive_c" / "users"
        return [f for f in [*self.prog.iterdir(), *users.glob("*/AppData/Local/Startivella/*")]
                if f.suffix.lower() == ".tmp"]

    def delete_first_row(self):
        """In the shown editor: a click on the first row of its list, the Delete
        key, and Yes to the question. False when a step did not come."""
        wid = self.wait_window(EDITOR_TITLE, 20)
        g = wid and self.geometry(wid)
        if not g:
            return False
        side = (g[2] - CLIENT_W * 96 // 1440) // 2
        top = g[3] - SHORT_H * 96 // 1440 - side
        self.xdotool("mousemove", "--window", wid, str(side + 120 * 96 // 1440 + 40), str(top + 480 * 96 // 1440 + 8))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.3)
        self.key("Delete")
        return bool(self.wait_window(DELETE_TITLE, 10)) and self.answer(DELETE_TITLE, "Return")

    def setup_ran(self):
        log = self.prog / "log.txt"
        return log.exists() and "setup_startivella" in log.read_text()

    def end_run(self):
        """The launcher ends an empty run and starts the updater; True when it ended by itself."""
        p = self.start_launcher()
        try:
            p.wait(30)
        except subprocess.TimeoutExpired:
            return False
        return p.returncode == 0

    def close(self):
        self.wine.stop_server()
        for p in self.procs:
            if p.poll() is None:
                p.kill()
        for p in self.procs:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                pass
        # A prefix is some 800 MB: only the screenshots and the program folder are kept.
        shutil.rmtree(self.dir / "prefix", ignore_errors=True)


# --- the tests ---

def test_update_path(ctx):
    s = Scenario(ctx, "update", f"https://localhost:{ctx.server.port}/good/zk_addons/")
    try:
        ended = s.end_run()
        check("update: the launcher ends its empty run by itself", ended)
        date = s.prog / "LastDateCheckUpdate.txt"
        check("update: the date file holds today's date in the 8-bit code page",
              date.exists() and date.read_bytes() == date_file(), repr(date.read_bytes()[:40]) if date.exists() else "none")
        setup = s.prog / f"setup_startivella{ctx.next_rev}.exe"
        got = wait_for(setup.exists, 20)
        check("update: the updater downloads the newer setup beside itself", got)
        if got:
            check("update: the download is the served setup, byte for byte",
                  setup.read_bytes() == (ctx.site / "good" / "zk_addons" / setup.name).read_bytes())
        check("update: no partial download is left beside it",
              not [f for f in s.prog.iterdir() if f.suffix.lower() == ".tmp"])
        # A launcher still running when the user clicks (the first one has
        # ended), its editor holding a removal not saved yet.
        (s.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        (s.prog / "datakeys_launch.dat").write_bytes(TWO_ENTRIES)
        # The notice rises across the icon's place: the picture of the
        # notification area without the icon is taken once it has risen.
        wait_for(lambda: (n := s.notice_window()) and n[2] <= NOTICE_BOX[1] + 2, 20)
        before = s.screenshot("before-launcher")
        running = s.start_launcher("/editer")
        now = s.dir / "now.png"
        icon = wait_for(lambda: changed_share(before, s.grab(now), TRAY_BOX) > 0.2, 15, 0.3)
        check("update: the running launcher's icon is in the notification area", icon)
        check("update: the editor removes an entry, not saved yet",
              s.delete_first_row() and (s.prog / "datakeys_launch.dat").read_bytes() == TWO_ENTRIES)
        notice = wait_for(s.notice_window, 20)
        check("update: the notice comes up at the bottom right", notice, str(notice))
        if not notice:
            return
        wait_for(lambda: (s.notice_window() or (0, 0, 0))[2] <= NOTICE_BOX[1] + 2, 5)
        s.wait_drawn(notice[0])
        shot = s.screenshot("notice")
        subprocess.run(["convert", str(shot), "-crop", "{2}x{3}+{0}+{1}".format(*NOTICE_BOX), "+repage",
                        str(s.dir / "notice-crop.png")])
        keep_picture(ctx, s.dir / "notice-crop.png", "update-notice.png")
        wid, x, y, w, h = s.notice_window()
        check("update: the notice has risen to its place", abs(x - NOTICE_BOX[0]) <= 2 and abs(y - NOTICE_BOX[1]) <= 2,
              f"{x},{y} {w}x{h}")
        check("update: the launcher is running before the click", running.poll() is None)
        s.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
        # Looked for at once and often: the sinking notice passes over the
        # icon's place, and the desktop goes about a second after it, with the
        # updater, the prefix's last program.
        seen = []
        def icon_gone():
            seen.append(round(changed_share(before, s.grab(now), TRAY_BOX), 2))
            return seen[-1] < 0.05
        gone = wait_for(icon_gone, 15, 0.1)
        wait_for(lambda: running.poll() is not None, 15)
        check("update: the click ends the running launcher", running.poll() is not None)
        check("update: the ended launcher's exit code is 0", running.poll() == 0, str(running.poll()))
        check("update: no dead icon is left in the notification area", gone, f"changed shares {seen}")
        check("update: the launcher, asked to end, first saves its editor's removal",
              (s.prog / "datakeys_launch.dat").read_bytes() == SECOND_ONLY,
              repr((s.prog / "datakeys_launch.dat").read_bytes()))
        check("update: the setup runs", wait_for(s.setup_ran, 15))
        gone = wait_for(lambda: not s.notice_window(), 15)
        check("update: the notice slides out and the updater ends", gone)
    finally:
        s.close()


def test_refused_setups(ctx):
    other_pin = f"empreinte={key_pin(ctx.certs, 'other')}\r\n"
    for variant, why, site, settings, rev in (
            ("unsigned", "an unsigned setup", "unsigned", "", ctx.next_rev),
            ("tampered", "a setup changed after signing", "tampered", "", ctx.next_rev),
            ("rogue", "a setup signed under an untrusted root", "rogue", "", ctx.next_rev),
            ("other", "a setup signed by another publisher", "other", "", ctx.next_rev),
            ("twocn", "a setup whose signer's subject has two common names", "twocn", "", ctx.next_rev),
            ("pinned", "a setup of the publisher's name signed with another key than the pinned one", "good",
             other_pin, ctx.next_rev),
            ("older", "a signed setup of the installed version offered under a newer name", "older", "", 65535)):
        s = Scenario(ctx, variant, f"https://localhost:{ctx.server.port}/{site}/zk_addons/", settings)
        try:
            s.end_run()
            setup = s.prog / f"setup_startivella{rev}.exe"
            got = wait_for(setup.exists, 20)
            check(f"{variant}: {why} is downloaded", got)
            (s.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
            running = s.start_launcher("/editer")
            notice = wait_for(s.notice_window, 20)
            if not check(f"{variant}: the notice comes up", notice):
                continue
            # Clicked once it has risen into place.
            s.wait_drawn(notice[0])
            wid, x, y, w, h = s.notice_window() or notice
            s.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
            box = wait_for(lambda: s.find_window("^Mise à jour de Startivella$"), 20)
            check(f"{variant}: the user is told the setup is not authentic", box)
            if box and variant == "unsigned":
                s.wait_drawn(box)
                s.screenshot("refused")
            check(f"{variant}: the setup is deleted", wait_for(lambda: not setup.exists(), 5))
            check(f"{variant}: the running launcher is left alone", running.poll() is None)
            if box:
                s.xdotool("key", "--window", box, "Return")
            check(f"{variant}: the notice slides out and the updater ends", wait_for(lambda: not s.notice_window(), 15))
            time.sleep(1)
            check(f"{variant}: the setup never ran", not s.setup_ran())
            check(f"{variant}: the launcher still runs", running.poll() is None)
        finally:
            s.close()


def test_swap_during_check(ctx):
    """The setup passes a check that waits on its revocation look-up; meanwhile another program tries to put
    its own file in the setup's place. Signed by the pinned publisher's key, so the pin passes too."""
    pin = f"empreinte={key_pin(ctx.certs, 'slow').upper()}\r\n"
    s = Scenario(ctx, "swap", f"https://localhost:{ctx.server.port}/slow/zk_addons/", pin)
    try:
        ctx.crl.asked.clear()
        ctx.crl.release.clear()
        s.end_run()
        setup = s.prog / f"setup_startivella{ctx.next_rev}.exe"
        check("swap: the setup is downloaded", wait_for(setup.exists, 20))
        (s.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        notice = wait_for(s.notice_window, 20)
        if not check("swap: the notice comes up", notice):
            return
        time.sleep(2.5)
        wid, x, y, w, h = s.notice_window()
        s.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
        asked = ctx.crl.asked.wait(20)
        check("swap: the check waits on the revocation look-up", asked)
        shutil.copy(ctx.planted, s.prog / "planted.exe")
        win = lambda p: "Z:" + str(p).replace("/", "\\")
        copied = s.wine.run("wine", "cmd", "/c", "copy", "/y", win(s.prog / "planted.exe"), win(setup), timeout=60)
        moved = s.wine.run("wine", "cmd", "/c", "move", "/y", win(setup), win(s.prog / "moved.exe"), timeout=60)
        check("swap: the setup cannot be replaced or moved while it is checked",
              setup.exists() and setup.read_bytes() == ctx.slow_setup.read_bytes()
              and not (s.prog / "moved.exe").exists(),
              f"copy {copied.returncode}, move {moved.returncode}")
        ctx.crl.release.set()
        check("swap: the checked setup runs", wait_for(s.setup_ran, 30))
        time.sleep(1)
        check("swap: the planted file never ran", "planted" not in (s.prog / "log.txt").read_text()
              if (s.prog / "log.txt").exists() else True)
        check("swap: the notice slides out and the updater ends", wait_for(lambda: not s.notice_window(), 15))
    finally:
        ctx.crl.release.set()
        s.close()


def win(p):
    return "Z:" + str(p).replace("/", "\\")


def swap_on_the_way(ctx, name, place, swap):
    """The setup passes a check that waits on its revocation look-up; meanwhile a folder on the way to it
    is swapped for one that holds another program of the setup's name and version. place(s) prepares the
    scenario and gives the setup's path and the folders whose log.txt tells what ran; swap(s) swaps, or
    tries to, and checks what it must."""
    pin = f"empreinte={key_pin(ctx.certs, 'slow')}\r\n"
    s = Scenario(ctx, name, f"https://localhost:{ctx.server.port}/slow/zk_addons/", pin)
    try:
        ctx.crl.asked.clear()
        ctx.crl.release.clear()
        setup, folders = place(s)
        s.end_run()
        check(f"{name}: the setup is downloaded where expected", wait_for(lambda: setup().exists(), 20), str(setup()))
        (s.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        notice = wait_for(s.notice_window, 20)
        if not check(f"{name}: the notice comes up", notice):
            return
        s.wait_drawn(notice[0])
        wid, x, y, w, h = s.notice_window() or notice
        s.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
        check(f"{name}: the check waits on the revocation look-up", ctx.crl.asked.wait(20))
        swap(s)
        ctx.crl.release.set()
        wait_for(lambda: not s.updater_running(), 40)
        time.sleep(1)
        logs = {str(f): f.read_text(errors="replace") for f in (d / "log.txt" for d in folders()) if f.exists()}
        check(f"{name}: the planted program never ran", not any("planted" in t for t in logs.values()), repr(logs))
        check(f"{name}: the checked setup ran", any("setup_startivella" in t for t in logs.values()), repr(logs))
        check(f"{name}: the updater ends", not s.updater_running())
    finally:
        ctx.crl.release.set()
        # What the updater noted, kept beside the screenshots once the prefix is gone.
        for i, d in enumerate(folders() if "folders" in locals() else []):
            if (d / "trace.log").exists():
                shutil.copy(d / "trace.log", s.dir / f"trace-{i}-{d.name}.log")
        s.screenshot("end")
        s.close()


def test_folder_moved_during_check(ctx):
    """The user's own folder, where the setup goes when the program folder may not be written, is moved
    away during the check and made again with another program inside: the setup that runs is the one
    checked, where its folder went. A Wine program makes the move, so that Wine's sharing rules apply."""
    local = lambda s: next((s.wine.prefix / "drive_c" / "users").glob("*/AppData/Local"))
    setup = f"setup_startivella{ctx.next_rev}.exe"

    def place(s):
        # The program folder refuses the updater's write test: another program holds its test file.
        (s.prog / "~startivella-essai.tmp").write_bytes(b"")
        s.wine.start(["wine", str(ctx.holdopen), win(s.prog / "~startivella-essai.tmp")], s.dir / "holdopen.log")
        wait_for((s.prog / "held.txt").exists, 20)
        return (lambda: local(s) / "Startivella" / setup,
                lambda: [local(s) / "Startivella", local(s) / "Startivella-aside", s.prog])

    def swap(s):
        r = s.wine.run("wine", str(ctx.swap_folder), "move", r"%LOCALAPPDATA%\Startivella",
                       r"%LOCALAPPDATA%\Startivella-aside", win(ctx.planted_versioned), setup, timeout=60)
        check("folder moved: the folder cannot be moved while its setup is held", r.returncode == 1,
              f"exit code {r.returncode} (0 moved, 1 the move refused)")
    swap_on_the_way(ctx, "folder moved", place, swap)


def test_folder_link_retargeted(ctx):
    """The program folder is reached through a folder link, which is made to lead elsewhere during the
    check, to a folder that holds another program of the setup's name. Wine makes no links of its own
    (its CreateSymbolicLinkW makes none), so the link is a symbolic link of the host, as Wine sees them."""
    real, other = ctx.work / "folder link" / "real", ctx.work / "folder link" / "other"

    def place(s):
        s.prog.rename(real)
        s.prog.symlink_to(real, target_is_directory=True)
        other.mkdir()
        shutil.copy(ctx.planted_versioned, other / f"setup_startivella{ctx.next_rev}.exe")
        return lambda: real / f"setup_startivella{ctx.next_rev}.exe", lambda: [real, other]

    def swap(s):
        new = s.dir / "prog.new"
        new.symlink_to(other, target_is_directory=True)
        os.replace(new, s.prog)
        check("folder link: the link leads elsewhere during the check", os.readlink(s.prog) == str(other),
              os.readlink(s.prog))
    swap_on_the_way(ctx, "folder link", place, swap)


def test_revocation_bounded(ctx):
    """A signer whose certificate names three revocation addresses, none of which answers: the look-ups
    together take no more than the 15 s the check allows them, and the setup then runs."""
    pin = f"empreinte={key_pin(ctx.certs, 'slow3')}\r\n"
    s = Scenario(ctx, "revocation", f"https://localhost:{ctx.server.port}/slow3/zk_addons/", pin)
    try:
        ctx.crl.asked.clear()
        ctx.crl.release.clear()
        s.end_run()
        setup = s.prog / f"setup_startivella{ctx.next_rev}.exe"
        check("revocation: the setup is downloaded", wait_for(setup.exists, 20))
        (s.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        notice = wait_for(s.notice_window, 20)
        if not check("revocation: the notice comes up", notice):
            return
        s.wait_drawn(notice[0])
        wid, x, y, w, h = s.notice_window() or notice
        clicked = now_ms()
        s.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
        check("revocation: the check waits on the revocation look-up", ctx.crl.asked.wait(20))
        ran = wait_for(s.setup_ran, 90, 0.25)
        took = now_ms() - clicked
        check("revocation: the setup runs once the look-ups have had their 15 s together",
              ran and took <= 24000, f"{took} ms after the click" if ran else "never ran")
    finally:
        ctx.crl.release.set()
        s.close()


def test_setup_not_started(ctx):
    """A setup that passes the check but does not start (a declined elevation
    prompt ends the same way): the launcher is never asked to end."""
    s = Scenario(ctx, "notstarted", f"https://localhost:{ctx.server.port}/foreign/zk_addons/")
    try:
        s.end_run()
        setup = s.prog / f"setup_startivella{ctx.next_rev}.exe"
        check("not started: the setup is downloaded", wait_for(setup.exists, 20))
        (s.prog / "LastDateCheckUpdate.txt").write_bytes(date_file())
        running = s.start_launcher("/editer")
        notice = wait_for(s.notice_window, 20)
        if not check("not started: the notice comes up", notice):
            return
        check("not started: the editor is up", s.wait_window(EDITOR_TITLE, 20))
        wid, x, y, w, h = s.notice_window()
        s.xdotool("mousemove", "--window", wid, str(w // 2 + 20), str(h // 2), "click", "1")
        # The notice sinks only once the click's work is done.
        updater = lambda: s.xdotool("search", "--class", "^updater.exe$").split()
        check("not started: the notice slides out and the updater ends",
              wait_for(lambda: not s.notice_window(), 15) and wait_for(lambda: not updater(), 20))
        check("not started: the setup never ran", not s.setup_ran())
        check("not started: the launcher still runs, its editor up",
              running.poll() is None and s.find_window(EDITOR_TITLE))
    finally:
        s.close()


def test_silent_server(ctx):
    s = Scenario(ctx, "silent", f"https://localhost:{ctx.server.mute_port}/zk_addons/")
    try:
        t0 = now_ms()
        s.end_run()
        box = wait_for(lambda: s.find_window("^Mise à jour de Startivella$"), 60, 0.25)
        took = now_ms() - t0
        # The launcher starts the updater at its first tick, about 1 s in; the page may take 20 s.
        check("silent server: the page-not-found message after the time-out", box and 20000 <= took <= 32000,
              f"{took} ms after the launcher's start")
        if box:
            s.wait_drawn(box)
            s.screenshot("page-not-found")
            s.xdotool("key", "--window", box, "Return")
            # The box is an updater window of a notice's size: gone first.
            wait_for(lambda: not s.find_window("^Mise à jour de Startivella$"), 10, 0.25)
        check("silent server: no notice came", not s.notice_window())
    finally:
        s.close()


def test_redirect(ctx):
    s = Scenario(ctx, "moved", f"https://localhost:{ctx.server.port}/moved/zk_addons/")
    try:
        s.end_run()
        setup = s.prog / f"setup_startivella{ctx.next_rev}.exe"
        check("redirect: the page and the setup are followed to where they moved", wait_for(setup.exists, 20))
        check("redirect: the notice comes up", wait_for(s.notice_window, 20))
    finally:
        s.close()


def page_not_found(s, label):
    """The page-not-found message has come (then answered); no notice."""
    box = wait_for(lambda: s.find_window("^Mise à jour de Startivella$"), 30, 0.25)
    check(f"{label}: the page-not-found message", box)
    if box:
        s.xdotool("key", "--window", box, "Return")
        # The box is an updater window of a notice's size: gone first.
        wait_for(lambda: not s.find_window("^Mise à jour de Startivella$"), 10, 0.25)
    check(f"{label}: no notice came", not s.notice_window())


def test_redirect_refused(ctx):
    """Every hop is held to the first address's rule; a server that keeps redirecting gives no page."""
    cases = (("tohttp", "https redirected to plain http elsewhere",
              f"https://localhost:{ctx.server.port}/tohttp/zk_addons/"),
             ("fromloopback", "plain http on this computer redirected to plain http elsewhere",
              f"http://localhost:{ctx.server.plain_port}/tohttp/zk_addons/"),
             ("loop", "a redirect to itself", f"https://localhost:{ctx.server.port}/loop/zk_addons/"))
    for name, why, base in cases:
        s = Scenario(ctx, f"redirect-{name}", base)
        try:
            first = len(Quiet.requests)
            s.end_run()
            page_not_found(s, f"redirect, {why}")
            seen = Quiet.requests[first:]
            check(f"redirect, {why}: nothing is asked of the address it leads to",
                  not [r for r in seen if r[1] == "127.0.0.2"], repr(seen))
            if name == "loop":
                check(f"redirect, {why}: five redirects are followed, no more",
                      len([r for r in seen if r[2].startswith("/loop/")]) == 6, repr(seen))
            check(f"redirect, {why}: nothing is downloaded", not list(s.prog.glob("setup_startivella*")))
        finally:
            s.close()


def test_download_limits(ctx):
    """A download past the cap or the deadline ends the updater, hidden, and leaves no file behind."""
    cases = (("huge", "a setup announced at 2 GB", ""),
             ("padded", "a setup announced at 2 GB in a 40-digit length", ""),
             ("endless", "a setup without a length that never ends", ""),
             ("trickle", "a setup that trickles", "delaiTelechargement=5\r\n"))
    for name, why, extra in cases:
        s = Scenario(ctx, name, f"https://localhost:{ctx.server.port}/{name}/zk_addons/", extra)
        try:
            first = len(Quiet.requests)
            s.end_run()
            started = wait_for(lambda: [r for r in Quiet.requests[first:] if r[2].endswith(".exe")], 30)
            check(f"{why}: the download starts", started)
            if not started:
                continue
            asked = [r for r in Quiet.requests[first:] if r[2].endswith(".exe")][0][0]
            if name == "trickle":
                check(f"{why}: the updater is seen at work meanwhile", s.updater_running())
            ended = wait_for(lambda: not s.updater_running(), 60, 0.2)
            took = time.monotonic() - asked
            if name == "trickle":
                check(f"{why}: the updater ends at the deadline set in updater.ini", ended and 4.5 <= took <= 12,
                      f"{took:.1f} s after the request")
            else:
                check(f"{why}: the updater ends", ended, f"{took:.1f} s after the request")
            # The cap is 32 MiB; the sockets' buffers hold a few more.
            path = [r for r in Quiet.requests[first:] if r[2].endswith(".exe")][0][2]
            wait_for(lambda: path in Quiet.streamed, 10)
            sent = Quiet.streamed.get(path, 0)
            if name in ("huge", "padded"):
                check(f"{why}: refused on its announced length, before its bytes", sent < 8 << 20, f"{sent} bytes")
            elif name == "endless":
                check(f"{why}: cut at the cap", (32 << 20) <= sent < (40 << 20), f"{sent} bytes")
            check(f"{why}: no setup is left", not list(s.prog.glob("setup_startivella*")))
            check(f"{why}: no temporary file is left", not s.temporary_files(), repr(s.temporary_files()))
            check(f"{why}: nothing was said, no notice came",
                  not s.find_window("^Mise à jour de Startivella$") and not s.notice_window())
        finally:
            s.close()


def test_no_address(ctx):
    """No address built in and no updater.ini: the daily check ends at once, silent, off the network."""
    s = Scenario(ctx, "no-address", None)
    try:
        first = len(Quiet.requests)
        check("no address: the launcher ends its empty run by itself", s.end_run())
        check("no address: the launcher still made its daily check", (s.prog / "LastDateCheckUpdate.txt").exists())
        ended = wait_for(lambda: not s.updater_running(), 10, 0.1)
        check("no address: the updater ends at once", ended)
        time.sleep(1)
        check("no address: nothing is said", not s.find_window("^(Mise à jour de Startivella|Updater.*)$"))
        check("no address: no request is made", len(Quiet.requests) == first, repr(Quiet.requests[first:]))
    finally:
        s.close()


def test_one_updater(ctx):
    """A second updater of the session ends at once while the first one waits for its page."""
    s = Scenario(ctx, "two-updaters", f"https://localhost:{ctx.server.mute_port}/zk_addons/")
    try:
        line = "setup_startivella\t1\tStartivella\t_startivella.exe"
        start = lambda: subprocess.Popen(["wine", str(s.prog / "updater.exe"), line], env=s.wine.env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        first = start()
        s.procs.append(first)
        check("two updaters: the first one waits for its page", wait_for(s.updater_running, 20) and
              first.poll() is None)
        time.sleep(1)
        second = start()
        s.procs.append(second)
        try:
            second.wait(10)
        except subprocess.TimeoutExpired:
            pass
        check("two updaters: the second one ends at once, silently", second.poll() == 0 and
              not s.find_window("^Mise à jour de Startivella$"), str(second.poll()))
        check("two updaters: the first one still works", first.poll() is None)
    finally:
        s.close()


def test_manual_start(ctx):
    s = Scenario(ctx, "manual", f"https://localhost:{ctx.server.port}/good/zk_addons/")
    try:
        p = subprocess.Popen(["wine", str(s.prog / "updater.exe")], env=s.wine.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.procs.append(p)
        box = wait_for(lambda: s.find_window("^Updater : lancement manuel$"), 20)
        check("manual start: the updater explains itself", box)
        if box:
            s.wait_drawn(box)
            s.screenshot("manual")
            s.xdotool("key", "--window", box, "n")
        try:
            p.wait(15)
        except subprocess.TimeoutExpired:
            pass
        check("manual start: No ends the updater", p.poll() == 0, str(p.poll()))
        check("manual start: nothing is downloaded", not list(s.prog.glob("setup_startivella*")))
    finally:
        s.close()


TESTS = [test_update_path, test_refused_setups, test_swap_during_check, test_folder_moved_during_check,
         test_folder_link_retargeted, test_revocation_bounded, test_setup_not_started,
         test_silent_server, test_redirect, test_redirect_refused, test_download_limits, test_no_address,
         test_one_updater, test_manual_start]


def prepare_site(ctx, setup, installed):
    """/<variant>/zk_addons/: the page and the setup of the next revision, as each variant signs it;
    "older" offers revision 65535 and serves the installed version's setup, signed, under that name."""
    site = ctx.work / "site"
    if site.exists():
        shutil.rmtree(site)
    for variant in ("good", "unsigned", "tampered", "rogue", "other", "twocn", "slow", "slow3", "older",
                    "huge", "padded", "endless", "trickle", "foreign"):
        rev = 65535 if variant == "older" else ctx.next_rev
        name = f"setup_startivella{rev}.exe"
        page = ("<HTML><HEAD><TITLE>Modules</TITLE></HEAD><BODY><P>Modules de Startivella</P>\r\n"
                f"<P><A href=\"{name}\">Startivella, r\u00e9vision {rev}</A></P></BODY></HTML>\r\n")
        d = site / variant / "zk_addons"
        d.mkdir(parents=True)
        (d / "zk_addons.htm").write_text(page, encoding="utf-8")
        if variant in ("huge", "padded", "endless", "trickle"):
            continue    # their setups are streamed
        target = d / name
        if variant == "older":
            sign(ctx.certs, "good", installed, target)
        elif variant == "unsigned":
            shutil.copy(setup, target)
        elif variant == "foreign":
            foreign(setup, site / "foreign.exe")
            sign(ctx.certs, "good", site / "foreign.exe", target)
        elif variant == "tampered":
            sign(ctx.certs, "good", setup, site / "signed.exe")
            tamper(site / "signed.exe", target)
        else:
            sign(ctx.certs, "good" if variant == "good" else variant, setup, target)
    return site


def main():
    ap = arguments(__doc__, ROOT / "build" / "e2e-updater",
                   exe_help="_startivella.exe; updater.exe is taken from its folder")
    ap.add_argument("--revision", type=int, default=project_version()[1],
                    help="the programs' revision (default: the fourth number of the project's version)")
    args = ap.parse_args()

    ctx = context(args)
    ctx.updater = ctx.exe.parent / "updater.exe"
    ctx.next_rev = args.revision + 1

    ctx.certs = ctx.work / "certs"
    ctx.crl = SlowCrl()
    make_certificates(ctx.certs, ctx.crl.port)
    ctx.site = prepare_site(ctx, build_setup(ctx.work, ctx.next_rev),
                            build_setup(ctx.work, args.revision, "installed"))
    ctx.slow_setup = ctx.site / "slow" / "zk_addons" / f"setup_startivella{ctx.next_rev}.exe"
    ctx.planted = build_planted(ctx.work)
    ctx.planted_versioned = build_planted(ctx.work, ctx.next_rev, "planted-versioned")
    ctx.holdopen = build_exe(ctx.work / "holdopen.exe", HERE / "holdopen.c", "-mwindows", "-municode")
    # The helpers built with the programs: <build>/launcher/res/_startivella.exe, <build>/platform/win32/.
    ctx.swap_folder = ctx.exe.parents[2] / "platform" / "win32" / "swap_folder.exe"
    ctx.server = Server(ctx.site, ctx.certs)
    # The scenarios' copies trust the test roots: the site's TLS and the setups' signing root.
    roots = [ctx.certs / "tls.der", ctx.certs / "trusted-root.der"]
    return run_on_base_prefix(ctx, TESTS, args.tests, lambda ctx: boot_base_prefix(ctx, timeout=180, roots=roots))


if __name__ == "__main__":
    sys.exit(main())
