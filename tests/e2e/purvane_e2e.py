"""Wine prefixes with editions of the product line installed, and snapshots of their state.

Shared by the end-to-end scenarios (scenarios.py) and the demonstration (scripts/demo). Standard
library only. Every prefix is one of our own; the user's ~/.wine is never touched: the environment
comes from scripts/wine-env, which sets WINEPREFIX to the given folder and HOME to a scratch folder.
"""
import ctypes
import ctypes.util
import datetime
import hashlib
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
import make_msi  # noqa: E402  (derived_guid: the component and upgrade codes of a package)

# Product codes of the product line (the programme's own tables hold all of them).
TABLE_A = ["{C037C489-346F-4182-B07C-0CEC1381FF4B}", "{CB2A3FBE-A0E1-40E7-870B-24988D27D1FC}",
           "{D9DB516E-7F19-4B52-B9FA-A872EA58FC97}", "{402350CA-9DFC-46B6-A887-85AD79FF9B0D}"]
TABLE_B = ["{AB268205-E4E7-4609-9AC3-D6480FD5DBFC}", "{DAC9D624-80D4-420E-B6B7-D8EE0CF97A0A}",
           "{932E4BB1-FF89-463E-86F0-510A4EF5BF75}", "{50606688-E87C-42B1-B99A-B8D76940181B}",
           "{D3183E96-A85A-4FAA-A46E-D0AB085CAAC5}", "{FC84AFC4-6FBE-484E-93B5-26F76E6305E5}",
           "{587966BB-9B6D-407F-947C-7843236083E4}", "{7C1A9346-7021-422F-A5C2-A74F21BE320E}"]
NOT_IN_TABLES = "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}"

UNINSTALL64 = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
UNINSTALL32 = r"Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall"
INSTALLER_PRODUCTS = r"Software\Classes\Installer\Products"
MAKER_KEY = r"Software\Wow6432Node\ZOV"
PRODUCT_KEY = r"SOFTWARE\ZOV\QUORIVAN Korvessa Pro 5 Beta"

# The leftover-file table: sixteen names, then the sub-folders with their patterns.
TABLE_FILES = ["KorvessaDefault.qvd", "KorvessaDefault.qvx", "Korvessa.chm", "KorvessaColor.dat",
               "ReleaseNotes.html", "Korvessa.exe", "KorvessaLauncher.exe", "KorvessaUpdater.exe",
               "KorvessaReport.exe", "KorvessaCore.dll", "KorvessaImage.dll", "KorvessaColor.dll",
               "KorvessaCodec.dll", "KorvessaUi.dll", "Korvessa.ini", "KorvessaUser.ini"]
SUB_FOLDER_FILES = {  # one or two matches of every pattern
    "colormodedata": ["standard.q3d", "vivid.q3d"],
    "defaultdeveloppresets": ["neutral.qvq"],
    "defaultpresets": ["portrait.qtf", "landscape.qtf", "Index.ini"],
    "defaultprintpresets": ["a4.qvq"],
    "iccprofiles": ["sRGB.icc", "AdobeRGB.icc"],
    "manual": ["index.html", "guide.pdf"],
    "res": ["splash.bmp", "main.zlf", "main.zmf", "license.txt"],
}


def packed_guid(code):
    """The installer's packed form of a braced GUID (the names below Installer\\Products)."""
    g = code.strip("{}").replace("-", "")
    out = g[7::-1] + g[11:7:-1] + g[15:11:-1]
    for i in range(16, 32, 2):
        out += g[i + 1] + g[i]
    return out


def c_to_rel(path):
    """C:\\a\\b -> a/b (relative to drive_c)."""
    assert path[:3].upper() == "C:\\", path
    return path[3:].replace("\\", "/")


class Edition:
    """One edition: an MSI package (x64 or x86) or only registry entries, and its uninstall entry."""

    def __init__(self, code, name="QUORIVAN Korvessa Pro 5", arch="x64", msi=True, folder=None,
                 install_location=None, product_icon=False, entry_view=64, tree_depth=0, files=None,
                 shortcut=None):
        self.code = code
        self.name = name
        self.arch = arch
        self.msi = msi
        self.folder = folder or ("Korvessa " + code[1:9])
        self.install_location = install_location
        self.product_icon = product_icon
        self.entry_view = entry_view          # view of the "InstallShield_{CODE}" entry: 64, 32 or None
        self.tree_depth = tree_depth          # levels below "InstallShield Uninstall Information\{CODE}"
        self.files = files or ["KorvessaCore.dll"]
        self.shortcut = shortcut              # name of a start-menu shortcut that the package makes

    @property
    def program_files(self):
        return "Program Files" if self.arch == "x64" else "Program Files (x86)"

    @property
    def install_dir(self):
        return "C:\\%s\\%s" % (self.program_files, self.folder)

    def view(self, bits=None):
        return UNINSTALL64 if (bits or self.entry_view) == 64 else UNINSTALL32

    def entry_keys(self):
        """The uninstall keys that the scenario writes for this edition (besides the MSI's own)."""
        keys = []
        if self.entry_view:
            keys.append(self.view() + "\\InstallShield_" + self.code)
            if self.tree_depth:
                keys.append(self.view() + "\\InstallShield Uninstall Information\\" + self.code)
        return keys

    def owned_by_installer(self, key):
        """True for a registry key that Windows Installer keeps for this package."""
        if not self.msi:
            return False
        k = key.lower()
        marks = [self.code, packed_guid(self.code), packed_guid(make_msi.derived_guid(self.code, "main")),
                 packed_guid(make_msi.derived_guid(self.code, "upgrade"))]
        return any(m.lower() in k for m in marks)


class RegFile:
    """Text of a .reg file for regedit; keys and values below HKEY_LOCAL_MACHINE."""

    def __init__(self):
        self.lines = ["Windows Registry Editor Version 5.00", ""]

    def key(self, path, values=()):
        self.lines.append("[HKEY_LOCAL_MACHINE\\%s]" % path)
        for name, kind, data in values:
            self.lines.append('"%s"=%s' % (name.replace("\\", "\\\\").replace('"', '\\"'), self._data(kind, data)))
        self.lines.append("")
        return self

    @staticmethod
    def _data(kind, data):
        if kind == "sz":
            return '"%s"' % data.replace("\\", "\\\\").replace('"', '\\"')
        if kind == "expand_sz":
            raw = (data + "\0").encode("utf-16-le")
            return "hex(2):" + ",".join("%02x" % b for b in raw)
        if kind == "dword":
            return "dword:%08x" % data
        raise ValueError(kind)

    def text(self):
        return "\r\n".join(self.lines) + "\r\n"


def parse_reg(path):
    """Wine's registry file -> {key (lower case): (key as written, {value name line part: data})}."""
    keys = {}
    current = None
    pending = ""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if pending:
                line = pending + line.lstrip()
                pending = ""
            if line.endswith("\\") and current is not None and not line.startswith("["):
                pending = line[:-1]
                continue
            if line.startswith("["):
                end = line.rfind("]")
                name = line[1:end].replace("\\\\", "\\")
                current = {}
                keys[name.lower()] = (name, current)
            elif current is not None and line and not line.startswith("#") and not line.startswith(";"):
                if line.startswith("@="):
                    current["@"] = line[2:]
                elif line.startswith('"'):
                    i = 1
                    while i < len(line) and line[i] != '"':
                        i += 2 if line[i] == "\\" else 1
                    current[line[1:i].lower()] = line[i + 2:]
    # Wine leaves out keys that hold no values but have subkeys: add them back.
    for lower, (name, _) in list(keys.items()):
        parts = name.split("\\")
        for n in range(1, len(parts)):
            parent = "\\".join(parts[:n])
            keys.setdefault(parent.lower(), (parent, {}))
    return keys


def write_entries(reg, e):
    """Adds to reg the uninstall entries that an edition leaves besides its package's own."""
    for key in e.entry_keys():
        if "\\InstallShield_" in key:
            reg.key(key, [("DisplayName", "sz", e.name), ("DisplayVersion", "sz", "5.0"),
                          ("UninstallString", "sz", "C:\\Windows\\IsUninst.exe -f" + e.code)])
        else:
            # A tree `tree_depth` levels deep below the code's key, with a side branch.
            reg.key(key, [("Path", "sz", e.install_dir)])
            reg.key(key + "\\Side", [("Level", "dword", 1)])
            sub = key
            for level in range(1, e.tree_depth + 1):
                sub += "\\Level%d" % level
                reg.key(sub, [("Level", "dword", level), ("Data", "sz", "level %d" % level)])
    if not e.msi and e.entry_view:
        # The uninstall entry by the code itself, as an installer would leave it.
        reg.key(e.view() + "\\" + e.code, [("DisplayName", "sz", e.name)])


class Snapshot:
    def __init__(self, files, machine, user):
        self.files = files        # relative path below drive_c -> hash, "<dir>" or "<link:target>"
        self.machine = machine    # HKLM\Software keys
        self.user = user          # HKCU keys


class Prefix:
    """A Wine prefix of our own, made with scripts/wine-env.

    log: a file that receives a time-stamped line for every step (and the output of the steps that
    print or fail), written as it goes, so that a run that failed or was stopped can be read."""

    def __init__(self, path, log=None):
        self.path = os.path.abspath(path)
        self.drive_c = os.path.join(self.path, "drive_c")
        self.env = None
        self.log_path = log
        self._user = None

    def _environment(self, ensure):
        script = 'source "$1/scripts/wine-env" "$2" && %s env -0' % ("wine_prefix_ensure &&" if ensure else "")
        out = subprocess.run(["bash", "-c", script, "bash", ROOT, self.path], check=True,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE).stdout
        return dict(item.split("=", 1) for item in out.decode().split("\0") if "=" in item)

    def create(self):
        self.note("making the prefix")
        self.env = self._environment(ensure=True)
        return self

    def note(self, text):
        if self.log_path:
            with open(self.log_path, "a", encoding="utf-8", errors="replace") as f:
                f.write("[%s] %s\n" % (datetime.datetime.now().isoformat(sep=" ", timespec="milliseconds"), text))

    def run(self, args, cwd=None, timeout=300, check=True):
        # Output goes to files, never to pipes: the prefix's server and the background processes a
        # program starts inherit its output and outlive it, and a pipe would stay open until they end.
        start = time.monotonic()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            try:
                code = subprocess.run(args, env=self.env, cwd=cwd or self.path, timeout=timeout,
                                      stdin=subprocess.DEVNULL, stdout=out, stderr=err).returncode
            except subprocess.TimeoutExpired:
                self.note("%s: no end after %d s" % (" ".join(args), timeout))
                raise
            out.seek(0)
            err.seek(0)
            r = subprocess.CompletedProcess(args, code, out.read(), err.read())
        self.note("%s -> %d (%.1f s)" % (" ".join(args), code, time.monotonic() - start))
        for name, data in (("output", r.stdout), ("errors", r.stderr)):
            if data.strip() and (code != 0 or name == "errors"):
                self.note("  %s:\n%s" % (name, data.decode(errors="replace")[-4000:]))
        if check and code != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), code, r.stderr.decode(errors="replace")[-2000:]))
        return r

    def wine(self, *args, cwd=None, check=True):
        return self.run(["wine"] + list(args), cwd=cwd, check=check)

    def wait(self):
        """Waits until the prefix's server has ended, so that its registry files are written."""
        self.run(["wineserver", "-w"], check=False)

    def stop(self):
        """Ends the prefix's server and every program still running in it."""
        if os.path.isdir(self.path):
            if self.env is None:
                self.env = self._environment(ensure=False)
            self.run(["wineserver", "-k"], check=False)

    def destroy(self):
        # The server is ended first: removing the prefix under a running server leaves it and its
        # programs running on a half-deleted tree.
        self.stop()
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.path + ".home", ignore_errors=True)
        for extra in (self.path + ".lock",):
            if os.path.exists(extra):
                os.remove(extra)

    def unix(self, windows_path):
        return os.path.join(self.drive_c, c_to_rel(windows_path))

    def user_name(self):
        """The account's name as Wine knows it: the folder that Wine made for it below C:\\users
        (the environment's USER may be unset, or not the name that Wine took)."""
        if self._user is None:
            names = [n for n in os.listdir(os.path.join(self.drive_c, "users")) if n != "Public"]
            self._user = sorted(names)[0]
        return self._user

    def volatile_dirs(self):
        """Parts of the file tree that Wine itself changes whatever a program does."""
        return ("windows/temp/", "users/%s/temp/" % self.user_name().lower())

    def shell_path(self, path):
        """Expands the shell folders named in a scenario's paths: %DESKTOP%, %COMMON_DESKTOP%,
        %STARTMENU% and %COMMON_STARTMENU%."""
        user = "C:\\users\\" + self.user_name()
        for name, value in (("%DESKTOP%", user + "\\Desktop"),
                            ("%COMMON_DESKTOP%", "C:\\users\\Public\\Desktop"),
                            ("%STARTMENU%", user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"),
                            ("%COMMON_STARTMENU%", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu")):
            path = path.replace(name, value)
        return path

    def make_shortcuts(self, tool, shortcuts):
        """shortcuts: [(path, "plain", target) or (path, "installer", product code)]: plain shortcuts,
        or ones that Windows Installer attributes to the product (all made by one start of the tool)."""
        args = []
        for path, kind, arg in shortcuts:
            os.makedirs(os.path.dirname(self.unix(path)), exist_ok=True)
            if kind == "plain":
                args += ["plain", path, arg]
            else:
                args += ["installer", path, arg, "Main", make_msi.derived_guid(arg, "main")]
        if args:
            self.wine(tool, *args)

    # --- setting the prefix up -----------------------------------------------------------------

    def import_reg(self, reg):
        with tempfile.NamedTemporaryFile("wb", suffix=".reg", dir=self.path, delete=False) as f:
            f.write(b"\xff\xfe" + reg.text().encode("utf-16-le"))
            name = f.name
        try:
            self.wine("regedit", "/S", name)
        finally:
            os.remove(name)

    def install(self, editions, workdir):
        """Builds and installs the MSI packages of the editions; writes their uninstall entries."""
        reg = RegFile()
        for e in editions:
            if e.msi:
                msi = self.build_msi(e, workdir)
                self.wine("msiexec", "/i", msi, "/qn")
            write_entries(reg, e)
        self.import_reg(reg)

    def build_msi(self, e, workdir):
        src = os.path.join(workdir, "src-" + e.code.strip("{}"))
        os.makedirs(src, exist_ok=True)
        args = [sys.executable, os.path.join(ROOT, "tests", "tools", "make_msi.py"), "--code", e.code,
                "--name", e.name, "--arch", e.arch, "--folder", e.folder]
        for name in e.files:
            path = os.path.join(src, name)
            with open(path, "wb") as f:
                f.write(("%s of %s\n" % (name, e.code)).encode())
            args += ["--file", path]
        if e.install_location:
            args += ["--install-location", e.install_location]
        if e.product_icon:
            args.append("--product-icon")
        if e.shortcut:
            args += ["--shortcut", e.shortcut]
        out = os.path.join(workdir, e.code.strip("{}") + ".msi")
        subprocess.run(args + ["--out", out], check=True)
        return out

    def write_files(self, folder, files):
        """files: {relative path: bytes or None for a folder}; folder is a Windows path on C:."""
        base = self.unix(folder)
        os.makedirs(base, exist_ok=True)
        for rel, data in files.items():
            path = os.path.join(base, rel.replace("\\", "/"))
            if data is None:
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

    def set_read_only(self, windows_path):
        # Wine shows a file without write permission as FILE_ATTRIBUTE_READONLY.
        os.chmod(self.unix(windows_path), 0o444)

    # --- looking at it -------------------------------------------------------------------------

    def products(self, probe):
        """[(code, name, install location)] as Windows Installer lists them."""
        out = self.wine(probe, "products").stdout.decode("utf-8", errors="replace")
        return [tuple(line.split("\t")) for line in out.splitlines() if line.strip()]

    def _record_tree(self, top, prefix, files, skip_hidden_top=False):
        """Adds every entry below `top` to files, keyed by `prefix` + its path below top: a hash of
        a file's bytes, "<dir>" or "<link:target>"; linked folders are recorded, never entered."""
        for d, dirs, names in os.walk(top):
            rel_d = os.path.relpath(d, top).replace(os.sep, "/")
            rel_d = prefix if rel_d == "." else prefix + rel_d + "/"
            if rel_d.lower().startswith(self.volatile_dirs()):
                continue
            if skip_hidden_top and d == top:
                dirs[:] = [x for x in dirs if not x.startswith(".")]
                names = [x for x in names if not x.startswith(".")]
            for n in dirs + names:
                p = os.path.join(d, n)
                if os.path.islink(p):
                    files[rel_d + n] = "<link:%s>" % os.readlink(p)
                elif os.path.isdir(p):
                    files[rel_d + n] = "<dir>"
                else:
                    with open(p, "rb") as f:
                        files[rel_d + n] = hashlib.sha256(f.read()).hexdigest()
            dirs[:] = [x for x in dirs if not os.path.islink(os.path.join(d, x))]

    def snapshot(self):
        self.wait()
        files = {}
        self._record_tree(self.drive_c, "", files)
        # The user's desktop is a link to the prefix's scratch HOME: its content is seen there. What
        # Wine or the shell keeps at the top of HOME (names beginning with ".") is not the desktop's.
        self._record_tree(self.path + ".home", "users/%s/Desktop/" % self.user_name(), files, skip_hidden_top=True)
        machine = {k: v for k, v in parse_reg(os.path.join(self.path, "system.reg")).items()
                   if k.startswith("software\\")}
        user = parse_reg(os.path.join(self.path, "user.reg"))
        return Snapshot(files, machine, user)


def under(path, prefixes):
    p = path.lower()
    return any(p == x.lower() or p.startswith(x.lower().rstrip("\\/") + ("\\" if "\\" in x else "/"))
               for x in prefixes)


def compare(before, after, gone_keys=(), gone_files=(), allow_key=None, allow_file=None):
    """Lists every difference that was not expected.

    gone_keys / gone_files: keys (HKLM, below Software) and files or folders (below drive_c) that
    must be gone with all their content. allow_key(key) / allow_file(rel): predicates for what
    may change either way (the installer's own records of a package that it removes).
    Everything else must stay exactly as it was: present, with the same values or bytes."""
    problems = []
    allow_key = allow_key or (lambda k: False)
    allow_file = allow_file or (lambda f: False)
    for k, (name, values) in before.machine.items():
        if under(k, gone_keys):
            if k in after.machine:
                problems.append("key not deleted: HKLM\\" + name)
        elif allow_key(k):
            continue
        elif k not in after.machine:
            problems.append("key deleted: HKLM\\" + name)
        elif after.machine[k][1] != values:
            problems.append("values changed: HKLM\\" + name)
    for k, (name, _) in after.machine.items():
        if k not in before.machine and not allow_key(k):
            problems.append("key added: HKLM\\" + name)
    for k, (name, values) in before.user.items():
        if k not in after.user or after.user[k][1] != values:
            problems.append("user key changed: HKCU\\" + name)
    for f, h in before.files.items():
        if under(f, gone_files):
            if f in after.files:
                problems.append("not deleted: C:/" + f)
        elif allow_file(f):
            continue
        elif f not in after.files:
            problems.append("deleted: C:/" + f)
        elif after.files[f] != h:
            problems.append("changed: C:/" + f)
    for f in after.files:
        if f not in before.files and not allow_file(f):
            problems.append("added: C:/" + f)
    return problems


def table_files(extra=None):
    """The product's folder filled with the leftover table's files, plus `extra`."""
    files = {name: ("%s\n" % name).encode() * 3 for name in TABLE_FILES}
    for sub, names in SUB_FOLDER_FILES.items():
        for n in names:
            files[sub + "/" + n] = ("%s/%s\n" % (sub, n)).encode()
    files.update(extra or {})
    return files


class SwapOnFirstDeletion:
    """Swaps a folder for a symbolic link while a program works in it.

    Watches `folder` (a Unix path) with inotify; at the first deletion in it, renames the folder to
    `moved` and puts a link to `target` in its place, so that the program finds the link where it
    checked a plain folder a moment before. The folder should hold enough files that the program is
    still deleting them when the swap lands: `left` counts the files that the moved folder still held
    then (0 means the swap came too late to show anything)."""

    IN_DELETE = 0x200

    def __init__(self, folder, target, moved):
        self.folder, self.target, self.moved = folder, target, moved
        self.left = None
        self._stop = False
        self._libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self._libc.inotify_add_watch(self._fd, os.fsencode(folder), self.IN_DELETE) < 0:
            os.close(self._fd)
            raise OSError(ctypes.get_errno(), "inotify_add_watch")
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._stop:
            ready, _, _ = select.select([self._fd], [], [], 0.2)
            if not ready:
                continue
            data = os.read(self._fd, 65536)
            if len(data) >= 16 and struct.unpack_from("iIII", data)[1] & self.IN_DELETE:
                os.rename(self.folder, self.moved)
                os.symlink(self.target, self.folder)
                self.left = len(os.listdir(self.moved))
                return

    def stop(self):
        self._stop = True
        self._thread.join()
        os.close(self._fd)
