#!/usr/bin/env python3
"""The demonstration: a Wine prefix of its own with several editions of the product line installed,
what is there before, the run of Purvane.exe, and what was removed and what stays.

    demo.py --purvane Purvane.exe --probe e2e_probe.exe --shortcut-tool e2e_shortcut.exe --prefix DIR [--keep]
"""
import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from purvane_e2e import (  # noqa: E402
    INSTALLER_PRODUCTS, NOT_IN_TABLES, PRODUCT_KEY, SUB_FOLDER_FILES, TABLE_A, TABLE_B, TABLE_FILES, UNINSTALL32,
    UNINSTALL64, Edition, Prefix, c_to_rel, table_files)
from scenarios import Scenario, expand_shell_folders, set_up  # noqa: E402


def demo_scenario():
    pro = Edition(TABLE_B[0], name="QUORIVAN Korvessa Pro 5", arch="x64", folder="Korvessa Pro 5",
                  install_location="C:\\Program Files\\Korvessa Pro 5", product_icon=True, tree_depth=3,
                  files=["Korvessa.exe", "KorvessaCore.dll"], shortcut="Korvessa Pro 5")
    pro32 = Edition(TABLE_B[1], name="QUORIVAN Korvessa Pro 5 (32-bit)", arch="x86", folder="Korvessa Pro 5 (32-bit)",
                    entry_view=32, files=["Korvessa.exe", "KorvessaCore.dll"], shortcut="Korvessa Pro 5 (32-bit)")
    classic = Edition(TABLE_A[2], name="QUORIVAN Korvessa Classic", arch="x64", folder="Korvessa Classic",
                      product_icon=True, files=["Korvessa.exe"])
    viewer = Edition(NOT_IN_TABLES, name="QUORIVAN Korvessa Viewer", msi=False, folder="Korvessa Viewer")
    folder = pro.install_dir
    programs = "%COMMON_STARTMENU%\\Programs"
    return Scenario("demo", editions=[pro, pro32, classic, viewer], maker=None, directory=folder,
                    folders={folder: table_files({"My notes.txt": b"the user's own file\n"}),
                             "C:\\Tools": {"tool.exe": b"another program\n"}},
                    shortcuts=[
                        # Known to Windows Installer as the editions' own (the classic edition is not
                        # uninstalled, so only Purvane removes its shortcuts).
                        ("%COMMON_DESKTOP%\\Korvessa Classic.lnk", "installer", classic.code),
                        (programs + "\\ZOV\\Korvessa Classic\\Korvessa Classic.lnk", "installer", classic.code),
                        (programs + "\\ZOV\\Korvessa Viewer\\Korvessa Viewer.lnk", "installer", viewer.code),
                        # Plain shortcuts: into the product's folder, and to another program.
                        ("%DESKTOP%\\Korvessa Pro 5 notes.lnk", "plain", folder + "\\My notes.txt"),
                        ("%STARTMENU%\\Programs\\Korvessa\\Korvessa.lnk", "plain", folder + "\\Korvessa.exe"),
                        ("%DESKTOP%\\Tool.lnk", "plain", "C:\\Tools\\tool.exe")])


def shell_folders(pfx):
    """The desktop, common desktop, start menu and common start menu of the prefix (Unix paths)."""
    user = pfx.user_name()
    users = os.path.join(pfx.drive_c, "users")
    return [("desktop", os.path.realpath(os.path.join(users, user, "Desktop"))),
            ("common desktop", os.path.join(users, "Public", "Desktop")),
            ("start menu", os.path.join(users, user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu")),
            ("common start menu", os.path.join(pfx.drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu"))]


def plural(n, what):
    return "none" if n == 0 else "%d %s%s" % (n, what, "" if n == 1 else "s")


def inventory(pfx, probe, snap, folder, editions, shortcut_folders):
    """What there is, as {label: state}, in display order. shortcut_folders: the sub-folders of the
    shell folders that held a shortcut, added to here and shown while they exist."""
    items = {}
    for code, name, location in pfx.products(probe):
        items["installer product   %s  %s" % (code, name)] = "listed"
    for e in editions:
        if e.msi and e.install_dir != folder:
            base = c_to_rel(e.install_dir) + "/"
            n = sum(1 for f, h in snap.files.items() if f.startswith(base) and h != "<dir>")
            items["installed files     %s" % e.install_dir] = plural(n, "file")
    for bits, view in ((64, UNINSTALL64), (32, UNINSTALL32)):
        prefix = view.lower() + "\\"
        for key, (name, values) in sorted(snap.machine.items()):
            if not key.startswith(prefix):
                continue
            rest = name[len(view) + 1:]
            depth = rest.count("\\")
            if depth == 0 and rest != "InstallShield Uninstall Information":
                items["uninstall entry     %d-bit  %s" % (bits, rest)] = "present"
            elif depth == 1 and rest.startswith("InstallShield Uninstall Information\\"):
                below = sum(1 for k in snap.machine if k.startswith(key + "\\"))
                items["uninstall info      %d-bit  %s (+%d subkeys)" % (bits, rest.split("\\")[1], below)] = "present"
    for key, (name, values) in sorted(snap.machine.items()):
        if key.startswith(INSTALLER_PRODUCTS.lower() + "\\") and name.count("\\") == 4:
            product = values.get("productname", "").strip('"')
            items["installer record    %s  %s" % (name.split("\\")[-1], product)] = "present"
    if PRODUCT_KEY.lower() in snap.machine:
        directory = snap.machine[PRODUCT_KEY.lower()][1].get("directory", "").strip('"').replace("\\\\", "\\")
        items["product key         DIRECTORY=%s" % directory] = "present"
    for where, path in shell_folders(pfx):
        for d, _, names in os.walk(path):
            for n in sorted(names):
                if n.lower().endswith(".lnk"):
                    rel = os.path.relpath(os.path.join(d, n), path)
                    items["shortcut            %s: %s" % (where, rel)] = "present"
                    # The sub-folders that hold it, as far as a shell folder: the pass removes
                    # the ones it empties.
                    while os.path.dirname(rel):
                        rel = os.path.dirname(rel)
                        shortcut_folders.add((where, path, rel))
    for where, path, rel in sorted(shortcut_folders):
        if os.path.isdir(os.path.join(path, rel)):
            items["shortcut folder     %s: %s" % (where, rel)] = "present"
    base = c_to_rel(folder)
    table = set(TABLE_FILES) | {"%s/%s" % (s, n) for s, names in SUB_FOLDER_FILES.items() for n in names}
    in_table = [f for f in snap.files if f.startswith(base + "/") and f[len(base) + 1:] in table]
    others = [f for f in snap.files if f.startswith(base + "/") and f[len(base) + 1:] not in table
              and snap.files[f] != "<dir>"]
    subs = [f for f in snap.files if f.startswith(base + "/") and f[len(base) + 1:] in SUB_FOLDER_FILES]
    if base in snap.files:
        items["product's folder    %s" % folder] = "present"
        items["  files of the leftover table"] = plural(len(in_table), "file")
        items["  sub-folders of the leftover table"] = plural(len(subs), "folder")
        for f in sorted(others):
            items["  other file          %s" % f[len(base) + 1:]] = "present"
    return items


def show(title, items):
    print("\n== %s" % title)
    width = max(len(x) for x in items)
    for label, state in items.items():
        print("  %-*s  %s" % (width, label, state))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--purvane", required=True)
    p.add_argument("--probe", required=True)
    p.add_argument("--shortcut-tool", required=True)
    p.add_argument("--prefix", required=True, help="the demonstration's own Wine prefix (made afresh)")
    p.add_argument("--keep", action="store_true", help="keep the prefix afterwards for inspection")
    args = p.parse_args()

    sc = demo_scenario()
    folder = sc.directory
    pfx = Prefix(args.prefix)
    pfx.destroy()
    print("Making a Wine prefix of its own at %s (your ~/.wine is not used) ..." % pfx.path)
    pfx.create()
    try:
        print("Installing %d editions (MSI packages built with wixl) and writing their registry entries ..."
              % len(sc.editions))
        with tempfile.TemporaryDirectory(dir=os.path.dirname(pfx.path)) as work:
            expand_shell_folders(pfx, sc)
            set_up(pfx, sc, work, os.path.abspath(args.shortcut_tool))
        shortcut_folders = set()
        before = inventory(pfx, os.path.abspath(args.probe), pfx.snapshot(), folder, sc.editions, shortcut_folders)
        show("Before the run", before)

        print("\n== Running Purvane.exe")
        start = time.time()
        pfx.wine(os.path.abspath(args.purvane), cwd=pfx.drive_c, check=False)
        pfx.wait()
        print("  done in %.1f s" % (time.time() - start))
        after = inventory(pfx, os.path.abspath(args.probe), pfx.snapshot(), folder, sc.editions, shortcut_folders)

        print("\n== What was removed and what stays")
        labels = list(before) + [x for x in after if x not in before]
        width = max(len(x) for x in labels)
        print("  %-*s  %-10s %-10s" % (width, "", "before", "after"))
        for label in labels:
            b, a = before.get(label, "-"), after.get(label, "-")
            verdict = "REMOVED" if a in ("-", "none") and b not in ("-", "none") else (
                "stays" if a == b else ("new" if b == "-" else "changed"))
            print("  %-*s  %-10s %-10s %s" % (width, label, b, a, verdict))
        print("\nKorvessa Classic's code is in table A: its uninstall and installer keys go (so the installer no"
              "\nlonger lists it) but it is not uninstalled, and its files stay. The viewer's code is in neither"
              "\ntable: it is left alone, its shortcut too. The user's own file keeps the product's folder."
              "\nShortcuts: the installer removed those of the editions it uninstalled; Purvane removed the ones"
              "\nWindows Installer attributes to a removed edition (Korvessa Classic's), the plain ones that"
              "\npoint into the product's folder, and the start-menu folders this left empty. A folder that"
              "\nthe installer emptied stays: the pass removes only what it empties itself.")
    finally:
        if args.keep:
            pfx.run(["wineserver", "-k"], check=False)
            print("\nThe prefix stays at %s" % pfx.path)
        else:
            pfx.destroy()
    return 0


if __name__ == "__main__":
    sys.exit(main())
