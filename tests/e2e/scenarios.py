#!/usr/bin/env python3
"""End-to-end scenarios: each one makes a fresh Wine prefix, installs editions of the product line
as real MSI packages, writes the registry entries an edition leaves, fills the product's folder,
runs Purvane.exe and checks what is gone and that everything else stays byte for byte.

    scenarios.py --purvane Purvane.exe --probe e2e_probe.exe --shortcut-tool e2e_shortcut.exe --work DIR
                 [--keep] [name ...]
"""
import argparse
import ctypes
import ctypes.util
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from purvane_e2e import (  # noqa: E402
    INSTALLER_PRODUCTS, MAKER_KEY, NOT_IN_TABLES, PRODUCT_KEY, SUB_FOLDER_FILES, TABLE_A, TABLE_B, TABLE_FILES,
    UNINSTALL32, UNINSTALL64, Edition, Prefix, RegFile, SwapOnFirstDeletion, c_to_rel, compare, packed_guid,
    table_files, under, write_entries)


class Scenario:
    """What a scenario sets up and what it expects.

    maker: None (no maker key), "empty" (the key without subkeys) or "subkey".
    directory: the product key's "DIRECTORY" value, or None for no product key.
    folders: {Windows folder on C: -> files for Prefix.write_files}.
    registrations: [(subkey name below Installer\\Products, "sz" or "expand_sz", ProductIcon text)].
    gone_keys / gone_files: what must be gone after the run (keys below HKLM, Windows paths on C:).
    uninstalled: editions that Windows Installer must have removed (no longer listed, their
    records and files gone); listed / unlisted: codes that it must still / no longer list.
    runs: [(DIRECTORY value, working folder on C:)] for scenarios that run Purvane several times:
    before each run the product key and the editions' entries (editions without a package only)
    are written afresh; each run must end normally, remove gone_keys and change nothing else.
    shortcuts: [(path, "plain", target) or (path, "installer", product code)], made before the run.
    Paths may start with %DESKTOP%, %COMMON_DESKTOP%, %STARTMENU% or %COMMON_STARTMENU%.
    unix_names: [(folder on C:, file name, bytes)]: files whose names Windows cannot hold (written
    on the Unix side as they are, a backslash included).
    swap: (folder, link target, moved to) on C:: the folder is swapped for a link to the target at
    the first deletion in it while Purvane runs (SwapOnFirstDeletion); what the run leaves in the
    folder and where it was moved to may then be anything, and is not compared."""

    def __init__(self, name, editions=(), maker=None, directory=None, folders=None, registrations=(),
                 gone_keys=(), gone_files=(), uninstalled=(), listed=(), unlisted=(), read_only=(),
                 links=(), runs=None, probe_remove=None, unix_names=(), swap=None, shortcuts=(), describe=""):
        self.name = name
        self.editions = list(editions)
        self.maker = maker
        self.directory = directory
        self.folders = folders or {}
        self.registrations = list(registrations)
        self.gone_keys = list(gone_keys)
        self.gone_files = list(gone_files)
        self.uninstalled = list(uninstalled)
        self.listed = list(listed)
        self.unlisted = list(unlisted)
        self.read_only = list(read_only)
        self.links = list(links)          # [(link path on C:, target path on C:)]
        self.runs = runs
        self.probe_remove = probe_remove  # a code removed through the probe instead of Purvane.exe
        self.unix_names = list(unix_names)
        self.swap = swap
        self.shortcuts = list(shortcuts)
        self.describe = describe


def uninstall_keys(e):
    """The uninstall keys that an edition has in the scenario: the installer's own entry (or the
    one written for an edition without a package) and the entries that the scenario writes."""
    if e.msi:
        own = (UNINSTALL64 if e.arch == "x64" else UNINSTALL32) + "\\" + e.code
    else:
        own = e.view() + "\\" + e.code
    return [own] + e.entry_keys()


def product_key_reg(reg, directory):
    reg.key(PRODUCT_KEY, [("DIRECTORY", "sz", directory), ("Version", "sz", "5.0")])


# --- the scenarios -----------------------------------------------------------------------------

def decision_no_maker_key():
    b1 = Edition(TABLE_B[0], arch="x64", folder="Korvessa Pro 5", install_location="C:\\Program Files\\Korvessa Pro 5",
                 product_icon=True, tree_depth=3, files=["KorvessaCore.dll", "KorvessaPlugin.q5p"])
    b2 = Edition(TABLE_B[1], arch="x86", folder="Korvessa Pro 5 (32-bit)", entry_view=32,
                 files=["KorvessaCore.dll", "KorvessaPlugin.q5p"])
    a3 = Edition(TABLE_A[2], arch="x64", folder="Korvessa Classic", product_icon=True, files=["Korvessa.exe"])
    other = Edition(NOT_IN_TABLES, msi=False, tree_depth=2)
    icons = Edition(TABLE_B[4], msi=False)
    icon_text = "C:\\windows\\Installer\\%s\\product.ico" % icons.code
    folder = b1.install_dir
    return Scenario(
        "decision_no_maker_key",
        describe="no maker key: editions of table A or B are removed, table A only by its keys",
        editions=[b1, b2, a3, other, icons], maker=None, directory=folder,
        folders={folder: table_files()},
        registrations=[("0000000000000000000000000000E001", "expand_sz", icon_text),
                       ("0000000000000000000000000000E002", "sz", icon_text),
                       ("0000000000000000000000000000E003", "sz", icon_text),
                       ("0000000000000000000000000000E004", "sz", "C:\\icons\\%s.ico" % other.code)],
        gone_keys=uninstall_keys(b1) + uninstall_keys(b2) + uninstall_keys(a3) +
        uninstall_keys(icons) +
        [INSTALLER_PRODUCTS + "\\" + packed_guid(a3.code), INSTALLER_PRODUCTS + "\\0000000000000000000000000000E002"],
        gone_files=[folder, b2.install_dir],
        uninstalled=[b1, b2], unlisted=[a3.code])


def decision_maker_key_without_subkey():
    b3 = Edition(TABLE_B[2], arch="x64", folder="Korvessa Pro 5", files=["KorvessaCore.dll", "KorvessaPlugin.q5p"])
    folder = "C:\\Program Files\\ZOV\\Korvessa"
    return Scenario(
        "decision_maker_key_without_subkey",
        describe="maker key without subkey: a listed table B edition is uninstalled; a user's file keeps the folder",
        editions=[b3], maker="empty", directory=folder,
        folders={folder: table_files({"my notes.txt": b"mine\n"})},
        gone_keys=uninstall_keys(b3),
        gone_files=[b3.install_dir] + [folder + "\\" + n for n in TABLE_FILES] +
        [folder + "\\" + s for s in ("colormodedata", "defaultdeveloppresets", "defaultpresets",
                                     "defaultprintpresets", "iccprofiles", "manual", "res")],
        uninstalled=[b3])


def decision_maker_key_with_subkey():
    b4 = Edition(TABLE_B[3], arch="x64", folder="Korvessa Pro 5", product_icon=True, tree_depth=1)
    b6 = Edition(TABLE_B[5], msi=False, tree_depth=3, entry_view=32)
    a1 = Edition(TABLE_A[0], arch="x86", folder="Korvessa Classic", product_icon=True, entry_view=32,
                 files=["Korvessa.exe"])
    folder = "C:\\Program Files\\ZOV\\Korvessa"
    return Scenario(
        "decision_maker_key_with_subkey",
        describe="maker key with subkey: a listed table B edition is left alone; an unlisted one loses its keys; "
                 "table A loses its keys without uninstall; a user's preset keeps defaultpresets",
        editions=[b4, b6, a1], maker="subkey", directory=folder,
        folders={folder: table_files({"defaultpresets/my own.qtp": b"mine\n"})},
        gone_keys=uninstall_keys(b6) + uninstall_keys(a1) + [INSTALLER_PRODUCTS + "\\" + packed_guid(a1.code)],
        gone_files=[folder + "\\" + n for n in TABLE_FILES] +
        [folder + "\\defaultpresets\\" + n for n in ("portrait.qtf", "landscape.qtf", "Index.ini")] +
        [folder + "\\" + s for s in ("colormodedata", "defaultdeveloppresets", "defaultprintpresets",
                                     "iccprofiles", "manual", "res")],
        listed=[b4.code], unlisted=[a1.code])


def leftover_edge_cases():
    b7 = Edition(TABLE_B[6], msi=False)
    folder = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
    outside = "C:\\Users\\Public\\Documents\\Korvessa manual"
    files = table_files({"res/old.txt/kept.bmp": b"inside a folder named like a pattern\n",
                         "res/photo.bmpx": b"found through its short name only\n",
                         "iccprofiles/printer.icm": b"not a pattern of the table\n"})
    del files["manual/index.html"], files["manual/guide.pdf"]
    return Scenario(
        "leftover_edge_cases",
        describe="read-only table files go; a folder named like a pattern, a short-name-only match and a linked "
                 "sub-folder with what it leads to all stay",
        editions=[b7], maker=None, directory=folder,
        folders={folder: files, outside: {"guide.pdf": b"outside the product's folder\n",
                                          "index.html": b"<html>outside</html>\n"}},
        read_only=[folder + "\\Korvessa.exe", folder + "\\res\\splash.bmp"],
        links=[(folder + "\\manual", outside)],
        gone_keys=uninstall_keys(b7),
        gone_files=[folder + "\\" + n for n in TABLE_FILES] +
        [folder + "\\res\\" + n for n in ("splash.bmp", "main.zlf", "main.zmf", "license.txt")] +
        [folder + "\\iccprofiles\\" + n for n in ("sRGB.icc", "AdobeRGB.icc")] +
        [folder + "\\" + s for s in ("colormodedata", "defaultdeveloppresets", "defaultpresets",
                                     "defaultprintpresets")])


def leftover_hostile_entries():
    """Entries planted to lead the leftover step outside the product's folder."""
    b7 = Edition(TABLE_B[6], msi=False)
    folder = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
    outside = "C:\\Users\\Public\\Documents\\Korvessa victims"
    presets = outside + "\\presets"
    files = table_files()
    del files["Korvessa.ini"]
    for n in SUB_FOLDER_FILES["defaultpresets"]:
        del files["defaultpresets/" + n]
    # From res, four levels up is C:\.
    climbing = "..\\..\\..\\..\\victim.txt"
    return Scenario(
        "leftover_hostile_entries",
        describe="a linked table file, a linked file in a sub-folder, a name climbing out of res and a linked "
                 "sub-folder delete nothing outside; each stays and keeps its folder",
        editions=[b7], maker=None, directory=folder,
        folders={folder: files, "C:\\": {"victim.txt": b"victim at the root\r\n"},
                 outside: {"victim.icc": b"\x00icc profile outside\xff",
                           "presets/portrait.qtf": b"preset outside\n", "presets/Index.ini": b"[outside]\n"}},
        links=[(folder + "\\Korvessa.ini", "C:\\windows\\win.ini"),
               (folder + "\\iccprofiles\\link.icc", outside + "\\victim.icc"),
               (folder + "\\defaultpresets", presets)],
        unix_names=[(folder + "\\res", climbing, b"odd\n")],
        gone_keys=uninstall_keys(b7),
        gone_files=[folder + "\\" + n for n in TABLE_FILES if n != "Korvessa.ini"] +
        [folder + "\\res\\" + n for n in SUB_FOLDER_FILES["res"]] +
        [folder + "\\iccprofiles\\" + n for n in SUB_FOLDER_FILES["iccprofiles"]] +
        [folder + "\\" + s for s in ("colormodedata", "defaultdeveloppresets", "defaultprintpresets", "manual")])


def leftover_swapped_sub_folder():
    """A table sub-folder swapped for a link to another folder while the step deletes in it."""
    b7 = Edition(TABLE_B[6], msi=False)
    folder = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
    victims = "C:\\Users\\Public\\Documents\\Korvessa bitmaps"
    # Enough files that the step is still deleting them when the swap lands.
    names = ["frame%04d.bmp" % i for i in range(1000)]
    files = table_files({"res/" + n: b"bitmap in res\n" for n in names})
    return Scenario(
        "leftover_swapped_sub_folder",
        describe="res swapped for a link to another folder while its files are deleted: nothing of that folder "
                 "is deleted",
        editions=[b7], maker=None, directory=folder,
        folders={folder: files, victims: dict({n: ("%s outside\n" % n).encode() for n in names},
                                              **{"notes.txt": b"outside\n", "logo.zlf": b"outside\n"})},
        swap=(folder + "\\res", victims, folder + "\\res.moved"),
        gone_keys=uninstall_keys(b7),
        gone_files=[folder + "\\" + n for n in TABLE_FILES] +
        [folder + "\\" + s for s in ("colormodedata", "defaultdeveloppresets", "defaultpresets",
                                     "defaultprintpresets", "iccprofiles", "manual")])


def directory_missing():
    b8 = Edition(TABLE_B[7], arch="x64", folder="Korvessa Pro 5")
    sibling = "C:\\Program Files\\ZOV\\Korvessa Pro 5"
    return Scenario(
        "directory_missing",
        describe="DIRECTORY names a missing folder: the edition is removed, no file outside it is touched",
        editions=[b8], maker=None, directory="C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta",
        folders={sibling: table_files()},
        gone_keys=uninstall_keys(b8), gone_files=[b8.install_dir], uninstalled=[b8])


def directory_refused():
    # Table files where a root or a relative value would lead: at C:\ and in C:\Korvessa (the
    # working folder of the runs is C:\, so "Korvessa" and "C:" resolve there).
    root_files = {n: b"root\n" for n in TABLE_FILES[:4]}
    root_files.update({"res/splash.bmp": b"root\n"})
    # Device forms, and a folder that is itself a link to C:\ (the table would be applied to the root).
    runs = [(v, "C:\\") for v in ("C:\\", "C:", "\\", "", "Korvessa", ".\\Korvessa", "C:Korvessa",
                                  "\\\\?\\C:\\Korvessa", "\\\\.\\C:\\Korvessa", "C:\\Link", "C:\\Link\\")]
    # Written afresh before every run, and its keys must go in every run: a run that removed
    # nothing because the program never got as far proves nothing.
    control = Edition(TABLE_B[6], msi=False)
    return Scenario(
        "directory_refused",
        describe="root, empty, relative, device-form and linked DIRECTORY values delete nothing, shortcuts included",
        editions=[control], gone_keys=uninstall_keys(control),
        maker=None, folders={"C:\\": root_files, "C:\\Korvessa": table_files()}, links=[("C:\\Link", "C:\\")],
        # Shortcuts that such a value would match: "C:" and "Korvessa" both lie in their targets,
        # and "C:\\Link" in the last one's.
        shortcuts=[("%DESKTOP%\\Korvessa.lnk", "plain", "C:\\Korvessa\\Korvessa.exe"),
                   ("%DESKTOP%\\Through the link.lnk", "plain", "C:\\Link\\Korvessa\\Korvessa.exe"),
                   ("%COMMON_STARTMENU%\\Programs\\Korvessa\\Korvessa.lnk", "plain", "C:\\Korvessa\\Korvessa.exe")],
        runs=runs)


def installer_ui_level():
    b3 = Edition(TABLE_B[2], arch="x64", folder="Korvessa Pro 5")
    return Scenario(
        "installer_ui_level",
        describe="the silent uninstall leaves the installer's user-interface level as the process had it",
        editions=[b3], probe_remove=b3.code)


def shortcuts_removed():
    b = Edition(TABLE_B[0], arch="x64", folder="Korvessa Pro 5")
    a = Edition(TABLE_A[1], msi=False)
    other = Edition(NOT_IN_TABLES, msi=False)
    folder = "C:\\App"
    app, application = folder + "\\x.exe", "C:\\Application\\y.exe"
    programs, common_programs = "%STARTMENU%\\Programs", "%COMMON_STARTMENU%\\Programs"
    return Scenario(
        "shortcuts_removed",
        describe="installer shortcuts of removed editions and plain ones into the product's folder go, with the "
                 "start-menu folders this empties; everything else stays, links and odd names included",
        editions=[b, a, other], maker=None, directory=folder,
        folders={folder: {"x.exe": b"app\n"}, "C:\\Application": {"y.exe": b"another app\n"},
                 common_programs + "\\Tools": {"readme.txt": b"a user's note\n"},
                 common_programs + "\\Empty": {},
                 "%COMMON_DESKTOP%": {"notes.lnk": b"a text file named like a shortcut\n"},
                 "C:\\Outside": {}, "C:\\Outside2": {}, "C:\\Outside3": {}},
        shortcuts=[
            ("%COMMON_DESKTOP%\\Korvessa B.lnk", "installer", b.code),
            (programs + "\\ZOV\\Korvessa\\Korvessa A.lnk", "installer", a.code),
            (common_programs + "\\Other\\Other.lnk", "installer", other.code),
            ("%DESKTOP%\\App.lnk", "plain", app),
            ("%DESKTOP%\\Application.lnk", "plain", application),
            (common_programs + "\\Tools\\App tool.lnk", "plain", app),
            (programs + "\\.hidden\\App.lnk", "plain", app),
            ("%COMMON_DESKTOP%\\real shortcut.txt", "plain", app),
            ("C:\\Outside\\App.lnk", "plain", app),
            ("C:\\Outside2\\victim.lnk", "plain", app),
            ("C:\\Outside3\\v.lnk", "plain", app)],
        read_only=[common_programs + "\\Tools\\App tool.lnk"],
        links=[(programs + "\\Linked", "C:\\Outside"),
               ("%COMMON_DESKTOP%\\evil.lnk", "C:\\Outside2\\victim.lnk")],
        unix_names=[("%COMMON_DESKTOP%", "..\\..\\..\\Outside3\\v.lnk", b"odd name\n")],
        gone_keys=uninstall_keys(b) + uninstall_keys(a),
        gone_files=[b.install_dir, "%COMMON_DESKTOP%\\Korvessa B.lnk", programs + "\\ZOV",
                    "%DESKTOP%\\App.lnk", common_programs + "\\Tools\\App tool.lnk"],
        uninstalled=[b])


def shortcuts_directory_refused():
    a = Edition(TABLE_A[1], msi=False)
    return Scenario(
        "shortcuts_directory_refused",
        describe="a root DIRECTORY makes no plain shortcut match; the removed edition's installer shortcut goes",
        editions=[a], maker=None, directory="C:\\",
        folders={"C:\\App": {"x.exe": b"app\n"}},
        shortcuts=[("%COMMON_DESKTOP%\\Korvessa A.lnk", "installer", a.code),
                   ("%DESKTOP%\\App.lnk", "plain", "C:\\App\\x.exe")],
        gone_keys=uninstall_keys(a), gone_files=["%COMMON_DESKTOP%\\Korvessa A.lnk"])


SCENARIOS = {f().name: f for f in (installer_ui_level, decision_no_maker_key, decision_maker_key_without_subkey,
                                   decision_maker_key_with_subkey, leftover_edge_cases, leftover_hostile_entries,
                                   leftover_swapped_sub_folder, directory_missing,
                                   directory_refused, shortcuts_removed, shortcuts_directory_refused)}


class LinkedRegistryScenario(Scenario):
    """A scenario whose registry also holds keys of no edition and registry links.

    outside: [(key below HKLM, [(value name, kind, data)])], keys that must stay as they are.
    registry_links: [(link key, target key)] below HKLM, made by the probe after the rest of the
    set-up (regedit cannot write links)."""

    def __init__(self, name, outside=(), registry_links=(), **kwargs):
        super().__init__(name, **kwargs)
        self.outside = list(outside)
        self.registry_links = list(registry_links)


def set_up_registry_links(pfx, probe, sc):
    if not isinstance(sc, LinkedRegistryScenario):
        return
    reg = RegFile()
    for key, values in sc.outside:
        reg.key(key, values)
    pfx.import_reg(reg)
    for link, target in sc.registry_links:
        pfx.wine(probe, "reglink", link, target)


VICTIM_KEYS = [("Software\\Victim", [("Owner", "sz", "someone else"), ("Count", "dword", 7)]),
               ("Software\\Victim\\Inner", [("Data", "sz", "inner data")]),
               ("Software\\VictimLeaf", [("Data", "sz", "a key without subkeys")])]


def registry_links_lead_nowhere():
    # A link inside an edition's uninstall tree, and uninstall keys that are links themselves.
    b1 = Edition(TABLE_B[0], msi=False, tree_depth=2)
    b2 = Edition(TABLE_B[1], msi=False, entry_view=32)
    inside = b1.view() + "\\InstallShield Uninstall Information\\" + b1.code + "\\Level1\\ToVictim"
    own = UNINSTALL64 + "\\" + b2.code
    information = UNINSTALL32 + "\\InstallShield Uninstall Information\\" + b2.code
    return LinkedRegistryScenario(
        "registry_links_lead_nowhere",
        describe="registry links in and as uninstall keys are deleted themselves; the keys they lead to stay",
        editions=[b1, b2], outside=VICTIM_KEYS,
        registry_links=[(inside, "Software\\Victim"), (own, "Software\\VictimLeaf"),
                        (information, "Software\\Victim")],
        gone_keys=uninstall_keys(b1) + uninstall_keys(b2) + [own, information])


def registry_link_loop():
    # A link to its own parent in an edition's uninstall tree; the leftover step comes after it.
    b3 = Edition(TABLE_B[2], msi=False, tree_depth=1)
    tree = b3.view() + "\\InstallShield Uninstall Information\\" + b3.code
    folder = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
    return LinkedRegistryScenario(
        "registry_link_loop",
        describe="a registry link to its own parent ends the key walk; the run ends normally and removes the leftovers",
        editions=[b3], maker=None, directory=folder, folders={folder: table_files()},
        registry_links=[(tree + "\\Level1\\Loop", tree + "\\Level1"), (tree + "\\Up", tree)],
        gone_keys=uninstall_keys(b3), gone_files=[folder])


SCENARIOS.update({f().name: f for f in (registry_links_lead_nowhere, registry_link_loop)})


# --- folders exchanged with links again and again while Purvane runs ------------------------------

class RacingExchange:
    """Exchanges folders with symbolic links to other folders, again and again, while a program runs.

    pairs: [(folder, link)] as Unix paths, the link made beforehand. For each pair a process of its
    own makes the folder and its link change places atomically (renameat2 with RENAME_EXCHANGE) in
    a loop until stop(), which ends the processes and puts every folder back where it was. A program
    working in such a folder finds it now a plain folder, now a link, from one moment to the next,
    for as long as it runs."""

    LOOP = """
import ctypes, ctypes.util, os, signal, sys
signal.signal(signal.SIGINT, signal.default_int_handler)  # even when started with SIGINT ignored
libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
folder, link = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
count = 0
try:
    # renameat2 (316 on x86_64) with RENAME_EXCHANGE (2), both paths from the current folder (-100)
    while libc.syscall(316, -100, folder, -100, link, 2) == 0:
        count += 1
except KeyboardInterrupt:
    pass
print(count, flush=True)
"""

    def __init__(self, pairs):
        self.pairs = list(pairs)
        self.exchanges = 0
        self._processes = [subprocess.Popen([sys.executable, "-c", self.LOOP, f, l], stdout=subprocess.PIPE)
                           for f, l in self.pairs]

    def stop(self):
        """Ends the exchanges and puts the folders back; the folders that could not be put back."""
        for p in self._processes:
            p.send_signal(signal.SIGINT)
        for p in self._processes:
            out, _ = p.communicate(timeout=60)
            self.exchanges += int(out.split()[-1]) if out.split() else 0
        for folder, link in self.pairs:
            if os.path.islink(folder) and os.path.lexists(link) and not os.path.islink(link):
                os.rename(folder, folder + ".link")
                os.rename(link, folder)
                os.rename(folder + ".link", link)
        return [f for f, _ in self.pairs if os.path.islink(f)]


class RacingScenario(Scenario):
    """A scenario whose folders are exchanged with links to other folders for the whole run.

    exchanges: [(folder, partner, outside)] on C:: `partner` is either a link (made at set-up,
    outside every folder that Purvane looks at) that leads to `outside`, or `outside` itself; it
    changes places with `folder` again and again while Purvane runs. What the run leaves in `folder` may be anything (a deletion refused in the race
    leaves its file), and so may what it leaves in the folders of may_change; everything outside,
    the other folder first, must stay byte for byte.
    copies: [(file, folders, names)]: the file's bytes copied to each name in each folder at set-up
    (shortcuts by the hundred, made once by the shortcut tool)."""

    def __init__(self, name, exchanges=(), copies=(), may_change=(), **kwargs):
        super().__init__(name, **kwargs)
        self.exchanges = list(exchanges)
        self.copies = list(copies)
        self.may_change = list(may_change)
        self.links += [(partner, outside) for _, partner, outside in self.exchanges if partner != outside]


def racing_names(extension, count=800):
    return ["race%04d.%s" % (i, extension) for i in range(count)]


def leftover_racing_exchange():
    """Table sub-folders exchanged with links to folders of same-named files for the whole run."""
    b7 = Edition(TABLE_B[6], msi=False)
    folder = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
    files = table_files()
    folders, exchanges = {"C:\\Race": {}}, []
    # Several sub-folders: each is entered only when it is a plain folder at that moment.
    for sub, extension in (("colormodedata", "q3d"), ("defaultdeveloppresets", "qvq"), ("iccprofiles", "icc"),
                           ("res", "bmp")):
        names = racing_names(extension)
        files.update({sub + "/" + n: b"inside\n" for n in names})
        outside = "C:\\Users\\Public\\Documents\\Race " + sub
        folders[outside] = {n: ("%s outside\n" % n).encode() for n in names}
        exchanges.append((folder + "\\" + sub, "C:\\Race\\" + sub, outside))
    folders[folder] = files
    return RacingScenario(
        "leftover_racing_exchange",
        describe="table sub-folders exchanged with links to folders of same-named files for the whole run: "
                 "nothing of those folders is deleted",
        editions=[b7], maker=None, directory=folder, folders=folders, exchanges=exchanges,
        # The product's folder changes all the time (its sub-folders are exchanged in it): what the
        # run deletes in it may be anything, and none of it is asked for.
        may_change=[folder], gone_keys=uninstall_keys(b7))


def shortcuts_racing_exchange():
    """Start-menu folders of matching shortcuts exchanged with links to folders of same-named ones."""
    a = Edition(TABLE_A[1], msi=False)
    app = "C:\\App\\x.exe"
    template = "C:\\Templates\\App.lnk"
    names = racing_names("lnk")
    folders, exchanges, copies = {"C:\\App": {"x.exe": b"app\n"}, "C:\\Race": {}}, [], []
    for i, menu in enumerate(("%STARTMENU%\\Programs\\Race", "%COMMON_STARTMENU%\\Programs\\Race",
                              "%COMMON_STARTMENU%\\Programs\\Race 2")):
        outside = "C:\\Users\\Public\\Documents\\Race shortcuts %d" % i
        folders[menu], folders[outside] = {}, {}
        exchanges.append((menu, "C:\\Race\\menu %d" % i, outside))
        copies.append((template, [menu, outside], names))
    return RacingScenario(
        "shortcuts_racing_exchange",
        describe="start-menu folders of matching shortcuts exchanged with links to folders of same-named "
                 "shortcuts for the whole run: none of those is deleted",
        editions=[a], maker=None, directory="C:\\App", folders=folders, exchanges=exchanges, copies=copies,
        shortcuts=[(template, "plain", app)], gone_keys=uninstall_keys(a))


def leftover_long_product_folder():
    """A product folder whose table files lie beyond 260 characters."""
    b7 = Edition(TABLE_B[6], msi=False)
    folder = "C:\\Program Files\\ZOV\\" + "\\".join(["Korvessa Pro 5 Beta " + "x" * 40] * 4) + " end"
    assert len(folder) > 260
    return Scenario(
        "leftover_long_product_folder",
        describe="a product folder deeper than 260 characters: every table file goes, nothing else changes",
        editions=[b7], maker=None, directory=folder,
        folders={folder: table_files(), folder.rsplit("\\", 1)[0] + "\\sibling": {"Korvessa.exe": b"a sibling's\n"}},
        gone_keys=uninstall_keys(b7), gone_files=[folder])


# Wine's server deletes a file at close by its name, after a check of its own that the name still
# leads to the file; an exchange can slip between the two. A run therefore stops deleting in a
# folder as soon as it sees it exchanged; these scenarios show that no file of the other folders
# goes, over the hundreds of chances a run gives.
SCENARIOS.update({f().name: f for f in (leftover_long_product_folder, leftover_racing_exchange,
                                        shortcuts_racing_exchange)})


# --- folders exchanged from the first deletion in them on ---------------------------------------

class LateExchange:
    """Exchanges folders with other folders or with links to them, from the first deletion in each on.

    pairs: [(folder, partner)] as Unix paths: the partner (a link made beforehand, or a plain folder)
    changes places with the folder atomically (renameat2 with RENAME_EXCHANGE). A process of its own
    per pair watches the folder (inotify) and starts only once the first entry in it was deleted, so
    that whatever a program checks before its first deletion there sees nothing; then it exchanges
    in a tight loop, or ("pause") exchanges, exchanges back at once and waits 50 us, for `burst`
    seconds if given (a program that goes on deleting there meets it at once; the bound keeps the
    processes of many folders left behind from taking the machine), or until stop(), which ends the
    processes and puts every folder back by its inode. rhythms: one per pair. A partner in the same folder as the exchanged
    one is exchanged without the file system's lock for moves between folders, which would make
    many exchangers wait for each other."""

    LOOP = """
import ctypes, ctypes.util, os, select, signal, sys, time
signal.signal(signal.SIGINT, signal.default_int_handler)  # even when started with SIGINT ignored
libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
folder, partner, rhythm, burst = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2]), sys.argv[3], float(sys.argv[4])
fd = libc.inotify_init1(os.O_NONBLOCK)
if fd < 0 or libc.inotify_add_watch(fd, folder, 0x200) < 0:  # IN_DELETE
    sys.exit("inotify")
print("watching", flush=True)
count = 0
try:
    while not select.select([fd], [], [], 1)[0]:
        pass
    end = time.monotonic() + burst if burst > 0 else float("inf")
    while count % 64 or time.monotonic() < end:
        # renameat2 (316 on x86_64) with RENAME_EXCHANGE (2), both paths from the current folder (-100)
        if libc.syscall(316, -100, folder, -100, partner, 2) != 0:
            break
        count += 1
        if rhythm == "pause":
            if libc.syscall(316, -100, folder, -100, partner, 2) != 0:
                break
            count += 1
            time.sleep(0.00005)
except KeyboardInterrupt:
    pass
print(count, flush=True)
"""

    def __init__(self, pairs, rhythms, burst=0):
        self.pairs = list(pairs)
        self.exchanges = []
        self._inodes = [os.lstat(f).st_ino for f, _ in self.pairs]
        self._processes = [subprocess.Popen([sys.executable, "-c", self.LOOP, f, p, r, str(burst)],
                                            stdout=subprocess.PIPE)
                           for (f, p), r in zip(self.pairs, rhythms)]
        for p in self._processes:  # watching before the program starts
            if p.stdout.readline().strip() != b"watching":
                raise RuntimeError("an exchanger did not start")

    def stop(self):
        """Ends the exchanges and puts the folders back; the folders that could not be put back."""
        for p in self._processes:
            p.send_signal(signal.SIGINT)
        for p in self._processes:
            out, _ = p.communicate(timeout=60)
            self.exchanges.append(int(out.split()[-1]) if out.split() else 0)
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)

        def elsewhere(folder, inode):  # a folder that the run removed has nothing to put back
            return os.path.lexists(folder) and os.lstat(folder).st_ino != inode
        for (folder, partner), inode in zip(self.pairs, self._inodes):
            if elsewhere(folder, inode):
                libc.syscall(316, -100, os.fsencode(folder), -100, os.fsencode(partner), 2)
        return [f for (f, _), inode in zip(self.pairs, self._inodes) if elsewhere(f, inode)]


class LateRacingScenario(RacingScenario):
    """A racing scenario whose folders are exchanged only from the first deletion in each on
    (LateExchange): by default alternately in a tight loop and with pauses (rhythms), for `burst`
    seconds or to the run's end (0).
    hard_links: [(folder, outside, names)]: each name in the folder is made a hard link of the same
    name in `outside` (written at set-up); the outside names must all stay."""

    def __init__(self, name, hard_links=(), rhythms=None, burst=0, **kwargs):
        super().__init__(name, **kwargs)
        self.burst = burst
        self.rhythms = rhythms or ["tight" if i % 2 == 0 else "pause" for i in range(len(self.exchanges))]
        self.hard_links = list(hard_links)


LEFTOVER_RACE_FOLDERS = (("colormodedata", "q3d"), ("defaultdeveloppresets", "qvq"), ("iccprofiles", "icc"),
                         ("res", "bmp"), ("defaultpresets", "qtf"), ("defaultprintpresets", "qvq"),
                         ("manual", "pdf"))


def leftover_late_exchange_hard_links(count=800, plain=60):
    """Table sub-folders whose files are hard links of same-named files outside (a few plain files
    among them, so that deletions start), exchanged from their first deletion on with the outside
    folders themselves: whichever of the two a deletion by name meets, the name leads to the same
    file, and its path is the one checked."""
    b7 = Edition(TABLE_B[6], msi=False)
    folder = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
    files = table_files()
    folders, exchanges, hard_links = {}, [], []
    for i, (sub, extension) in enumerate(LEFTOVER_RACE_FOLDERS):
        for n in list(files):
            if n.startswith(sub + "/"):
                del files[n]
        names = racing_names(extension, count)
        outside = "C:\\Users\\Public\\Documents\\Late " + sub
        folders[outside] = {n: ("%s outside\n" % n).encode() for n in names}
        hard_links.append((folder + "\\" + sub, outside, names))
        files.update({sub + "/plain%03d.%s" % (k, extension): b"plain\n" for k in range(plain)})
        exchanges.append((folder + "\\" + sub, outside, outside))
    folders[folder] = files
    return LateRacingScenario(
        "leftover_late_exchange_hard_links",
        describe="table sub-folders of hard links of files outside exchanged with the outside folders from their "
                 "first deletion on: nothing outside is deleted",
        editions=[b7], maker=None, directory=folder, folders=folders, exchanges=exchanges,
        rhythms=["tight"] * len(exchanges), hard_links=hard_links, gone_keys=uninstall_keys(b7),
        gone_files=[folder + "\\" + n for n in TABLE_FILES])


def shortcuts_late_exchange(hard, menus=4, count=600, plain=40):
    """Start-menu folders of matching shortcuts exchanged from their first deletion on, with links to
    folders of same-named shortcuts and with those folders themselves; with `hard`, the shortcuts are
    hard links of the outside ones (a few plain copies among them, so that deletions start), and the
    exchanges are with the outside folders themselves."""
    a = Edition(TABLE_A[1], msi=False)
    app = "C:\\App\\x.exe"
    template = "C:\\Templates\\App.lnk"
    names = racing_names("lnk", count)
    folders, exchanges, copies, hard_links = {"C:\\App": {"x.exe": b"app\n"}}, [], [], []
    for i in range(menus):
        # A folder of its own around each: one that changes stops the deletions below its parent.
        group = ("%STARTMENU%" if i % 2 else "%COMMON_STARTMENU%") + "\\Programs\\Late %d" % i
        folders[group] = {"keeper.txt": b"keeps the folder\n"}
        menu = group + "\\Race"
        outside = "C:\\Users\\Public\\Documents\\Late shortcuts %d" % i
        folders[menu], folders[outside] = {}, {}
        # A link beside it is never entered.
        partner = outside if hard or i % 4 == 3 else menu + ".race"
        exchanges.append((menu, partner, outside))
        if hard:
            copies.append((template, [outside], names))
            copies.append((template, [menu], ["plain%03d.lnk" % k for k in range(plain)]))
            hard_links.append((menu, outside, names))
        else:
            copies.append((template, [menu, outside], names))
    kind = "hard links of shortcuts outside" if hard else "plain shortcuts"
    return LateRacingScenario(
        "shortcuts_late_exchange" + ("_hard_links" if hard else ""),
        describe="start-menu folders of %s exchanged with folders and links from their first deletion on: "
                 "nothing outside is deleted" % kind,
        editions=[a], maker=None, directory="C:\\App", folders=folders, exchanges=exchanges, copies=copies,
        rhythms=["tight"] * len(exchanges) if hard else None, burst=0 if hard else 1.0, hard_links=hard_links,
        shortcuts=[(template, "plain", app)], gone_keys=uninstall_keys(a))


# Wine's server deletes a file at close by its name, after a check of its own that the name still
# leads to the file; an exchange can slip between the two. These attackers wait until a folder's
# first deletion has passed every look that comes before it; the hard links would pass even Wine's
# own check (the outside name leads to the very same file).
SCENARIOS.update({
    "leftover_late_exchange_hard_links": leftover_late_exchange_hard_links,
    "shortcuts_late_exchange_hard_links": lambda: shortcuts_late_exchange(True),
    "shortcuts_late_exchange": lambda: shortcuts_late_exchange(False, menus=24, count=100),
})


# --- running them ------------------------------------------------------------------------------

def expand_shell_folders(pfx, sc):
    """The scenario's paths with the prefix's shell folders in place of their names."""
    x = pfx.shell_path
    sc.folders = {x(k): v for k, v in sc.folders.items()}
    sc.shortcuts = [(x(p), kind, x(arg)) for p, kind, arg in sc.shortcuts]
    sc.links = [(x(link), x(target)) for link, target in sc.links]
    sc.unix_names = [(x(folder), name, data) for folder, name, data in sc.unix_names]
    sc.read_only = [x(p) for p in sc.read_only]
    sc.gone_files = [x(p) for p in sc.gone_files]
    if isinstance(sc, RacingScenario):
        sc.exchanges = [(x(f), x(link), x(outside)) for f, link, outside in sc.exchanges]
        sc.copies = [(x(f), [x(d) for d in folders], names) for f, folders, names in sc.copies]
    if isinstance(sc, LateRacingScenario):
        sc.hard_links = [(x(f), x(outside), names) for f, outside, names in sc.hard_links]


def set_up(pfx, sc, workdir, shortcut_tool=None):
    pfx.install(sc.editions, workdir)
    reg = RegFile()
    if sc.maker == "empty":
        reg.key(MAKER_KEY)
    elif sc.maker == "subkey":
        reg.key(MAKER_KEY + "\\QUORIVAN Korvessa", [("Language", "sz", "ja")])
    if sc.directory is not None:
        product_key_reg(reg, sc.directory)
    for name, kind, icon in sc.registrations:
        reg.key(INSTALLER_PRODUCTS + "\\" + name, [("ProductName", "sz", "registration " + name),
                                                   ("ProductIcon", kind, icon)])
    pfx.import_reg(reg)
    for folder, files in sc.folders.items():
        pfx.write_files(folder, files)
    pfx.make_shortcuts(shortcut_tool, sc.shortcuts)
    for link, target in sc.links:
        os.symlink(pfx.unix(target), pfx.unix(link))
    for folder, name, data in sc.unix_names:
        with open(os.path.join(pfx.unix(folder), name), "wb") as f:
            f.write(data)
    for path in sc.read_only:
        pfx.set_read_only(path)


def installer_records(pfx, snapshot, editions):
    """Predicates for what Windows Installer itself removes with the given packages."""
    files = []
    for e in editions:
        files += [c_to_rel(e.install_dir), "windows/Installer/" + e.code]
        props = ("software\\microsoft\\windows\\currentversion\\installer\\userdata\\s-1-5-18\\products\\%s"
                 "\\installproperties" % packed_guid(e.code).lower())
        local = snapshot.machine.get(props, (None, {}))[1].get("localpackage")
        if local:
            files.append(c_to_rel(local.strip('"').replace("\\\\", "\\")))
    lowered = [f.lower() for f in files]

    def allow_file(rel):
        r = rel.lower()
        return any(r == f or r.startswith(f + "/") for f in lowered)

    def allow_key(key):
        return any(e.owned_by_installer(key) for e in editions)
    return allow_key, allow_file


def run_purvane(pfx, purvane, cwd="C:\\"):
    r = pfx.wine(purvane, cwd=pfx.unix(cwd) if cwd != "C:\\" else pfx.drive_c, check=False)
    pfx.wait()
    return r.returncode


def end_abandoned_runs(scenario_dir):
    """Ends the Wine servers of earlier runs of the scenario that were stopped without ending them
    (a run holds the lock on its folder while it lives). Their folders stay, to be read."""
    for name in sorted(os.listdir(scenario_dir)):
        lock_path = os.path.join(scenario_dir, name, "run.lock")
        prefix = os.path.join(scenario_dir, name, "prefix")
        if not os.path.exists(lock_path) or not os.path.isdir(prefix):
            continue
        with open(lock_path, "a") as lock:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                continue  # a run that is still going
            Prefix(prefix).stop()


def run_scenario(sc, purvane, probe, shortcut_tool, work, keep):
    """Runs the scenario in a folder of its own below work/<scenario>/, so that two runs of one
    scenario (two test runs in one build) never share a prefix. The folder is removed after a
    success; after a failure it stays, with its prefix and steps.log, a time-stamped record of
    every step."""
    scenario_dir = os.path.join(work, sc.name)
    os.makedirs(scenario_dir, exist_ok=True)
    end_abandoned_runs(scenario_dir)
    base = tempfile.mkdtemp(prefix=time.strftime("%Y%m%d-%H%M%S-"), dir=scenario_dir)
    lock = open(os.path.join(base, "run.lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    log = os.path.join(base, "steps.log")
    pfx = Prefix(os.path.join(base, "prefix"), log=log)
    problems = []
    try:
        pfx.create()
        expand_shell_folders(pfx, sc)
        set_up(pfx, sc, base, shortcut_tool)
        set_up_registry_links(pfx, probe, sc)
        for source, folders, names in getattr(sc, "copies", ()):
            for folder in folders:
                for n in names:
                    shutil.copyfile(pfx.unix(source), os.path.join(pfx.unix(folder), n))
        for folder, outside, names in getattr(sc, "hard_links", ()):
            for n in names:
                os.link(os.path.join(pfx.unix(outside), n), os.path.join(pfx.unix(folder), n))
        if sc.probe_remove:
            out = pfx.wine(probe, "remove", sc.probe_remove).stdout.decode(errors="replace")
            found = dict(line.split("\t", 1) for line in out.splitlines() if "\t" in line)
            if found.get("ui-level-after") != "3":  # INSTALLUILEVEL_BASIC, set before the removal
                problems.append("user-interface level after the removal: %s" % found.get("ui-level-after"))
            if found.get("product-state") != "-1":  # INSTALLSTATE_UNKNOWN: no longer installed
                problems.append("product state after the removal: %s" % found.get("product-state"))
            return problems
        if sc.runs:
            assert not any(e.msi for e in sc.editions), "a package is installed once, not before every run"
            for value, cwd in sc.runs:
                reg = RegFile()
                product_key_reg(reg, value)
                for e in sc.editions:
                    write_entries(reg, e)
                pfx.import_reg(reg)
                before = pfx.snapshot()
                run_problems = ["set-up: key missing: HKLM\\" + k for k in sc.gone_keys if k.lower() not in before.machine]
                exit_code = run_purvane(pfx, purvane, cwd)
                if exit_code != 0:
                    run_problems.append("Purvane.exe ended with exit code %d" % exit_code)
                run_problems += compare(before, pfx.snapshot(), gone_keys=sc.gone_keys)
                problems += ["DIRECTORY=%r: %s" % (value, p) for p in run_problems]
            return problems
        listed_before = {p[0] for p in pfx.products(probe)}
        for e in sc.uninstalled + [e for e in sc.editions if e.code in sc.listed + sc.unlisted]:
            if e.code not in listed_before:
                problems.append("set-up: %s is not listed by Windows Installer" % e.code)
        before = pfx.snapshot()
        # What must go must have been there: a set-up that failed to write it proves nothing.
        problems += ["set-up: key missing: HKLM\\" + k for k in sc.gone_keys if k.lower() not in before.machine]
        problems += ["set-up: missing: " + f for f in sc.gone_files if c_to_rel(f) not in before.files]
        swapper = SwapOnFirstDeletion(*(pfx.unix(p) for p in sc.swap)) if sc.swap else None
        exchanges = getattr(sc, "exchanges", ())
        pairs = [(pfx.unix(f), pfx.unix(partner)) for f, partner, _ in exchanges]
        late = isinstance(sc, LateRacingScenario)
        racer = (LateExchange(pairs, sc.rhythms, sc.burst) if late else RacingExchange(pairs)) if exchanges else None
        try:
            exit_code = run_purvane(pfx, purvane)
        finally:
            if swapper:
                swapper.stop()
            if racer:
                unrestored = racer.stop()
        if racer and late:
            problems += ["set-up: not put back: " + f for f in unrestored]
            # The first folder reached must have started its exchanges; a folder reached after one
            # that changes may be left alone before any deletion in it.
            if not any(racer.exchanges):
                problems.append("set-up: no deletion started any exchanges")
            print("    exchanges per folder from its first deletion on: %s" % racer.exchanges)
        elif racer:
            problems += ["set-up: not put back: " + f for f in unrestored]
            if racer.exchanges < 1000:
                problems.append("set-up: only %d exchanges during the run" % racer.exchanges)
            left = sum(len(os.listdir(pfx.unix(f))) for f, _, _ in exchanges if os.path.isdir(pfx.unix(f)))
            print("    %d exchanges during the run; %d of the exchanged folders' entries left" %
                  (sum(racer.exchanges) if late else racer.exchanges, left))
        if exit_code != 0:
            problems.append("Purvane.exe ended with exit code %d" % exit_code)
        if swapper and not swapper.left:
            problems.append("set-up: the swap came %s" % ("never" if swapper.left is None else "too late"))
        elif swapper:
            print("    the swap landed with %d files left in the folder" % swapper.left)
        after = pfx.snapshot()
        allow_key, installer_file = installer_records(pfx, before, sc.uninstalled)
        swapped = [c_to_rel(sc.swap[0]), c_to_rel(sc.swap[2])] if sc.swap else []
        swapped += [c_to_rel(f) for f, _, _ in exchanges] + [c_to_rel(f) for f in getattr(sc, "may_change", ())]

        def allow_file(rel):
            return installer_file(rel) or under(rel, swapped)
        problems += compare(before, after, gone_keys=sc.gone_keys,
                            gone_files=[c_to_rel(f) for f in sc.gone_files],
                            allow_key=allow_key, allow_file=allow_file)
        listed_after = {p[0] for p in pfx.products(probe)}
        for e in sc.uninstalled:
            if e.code in listed_after:
                problems.append("still installed: %s" % e.code)
            for k in after.machine:
                if e.owned_by_installer(k):
                    problems.append("installer record left: HKLM\\%s" % after.machine[k][0])
        for code in sc.unlisted:
            if code in listed_after:
                problems.append("still listed: %s" % code)
        for code in sc.listed:
            if code not in listed_after:
                problems.append("no longer listed: %s" % code)
        return problems
    except Exception:
        problems.append("error: " + traceback.format_exc())
        return problems
    finally:
        for line in problems:
            pfx.note("problem: " + line)
        if keep or problems:
            pfx.stop()
            kept = "kept for reading: %s (steps: %s)" % (base, log)
            if problems:
                problems.append(kept)
            else:
                print("    " + kept)
        else:
            pfx.destroy()
            shutil.rmtree(base, ignore_errors=True)
        lock.close()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--purvane", required=True)
    p.add_argument("--probe", required=True)
    p.add_argument("--shortcut-tool", required=True, help="e2e_shortcut.exe, which makes the scenarios' shortcuts")
    p.add_argument("--work", required=True, help="folder for the scenarios' prefixes")
    p.add_argument("--keep", action="store_true", help="keep the prefixes for inspection")
    p.add_argument("names", nargs="*", help="scenarios to run (all by default)")
    if sys.argv[1:] == ["--list"]:
        print(";".join(SCENARIOS))
        return 0
    if sys.argv[1:] == ["--list-runs"]:  # in the order of --list
        print(";".join(str(len(f().runs or [None])) for f in SCENARIOS.values()))
        return 0
    args = p.parse_args()
    names = args.names or list(SCENARIOS)
    failed = 0
    for name in names:
        sc = SCENARIOS[name]()
        start = time.time()
        problems = run_scenario(sc, os.path.abspath(args.purvane), os.path.abspath(args.probe),
                                os.path.abspath(args.shortcut_tool),
                                os.path.abspath(args.work), args.keep)
        status = "ok" if not problems else "FAILED"
        print("%-36s %s (%.0f s)  %s" % (name, status, time.time() - start, sc.describe))
        for line in problems:
            print("    " + line)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
