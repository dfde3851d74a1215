#!/usr/bin/env python3
"""What Purvane.exe's deletions cost, for three builds side by side in one run under Wine:
"old" and "previous" (two fixed commits, named by bench/deletion/run) and "new" (the work tree
as it is). Each timed run is one whole run of Purvane.exe removing one edition (its uninstall
entries only, no package), in one prefix of the benchmark's own:
  (a) start-menu chain: 250 nested folders below the user's start menu Programs folder, each with
      one plain shortcut into the product's folder; the run deletes them all and the emptied folders;
  (b) leftover files: the product's folder filled with 10,010 files that the leftover table names
      (the fixed names and many pattern matches in res, iccprofiles and manual); the run deletes
      them and the folder.
Every case is set up afresh before every run, and checked afterwards: a run that left its files
proves nothing, and is reported. Builds take turns within a round (each round starts with another
one), so that the machine's drift falls on all of them; the figures are medians over the rounds,
with nothing subtracted.

    bash bench/deletion/run [--rounds N] [--chain-levels N]

builds the three programs (the two commits in worktrees below build-bench-deletion) and runs this.
Under Wine 8, SHGetFileInfoW gives nothing for a path longer than MAX_PATH, so a shortcut that deep
is never taken for a link and its folders stay: with the user's start menu of a short user name,
that is from level 18 of the chain down. The run says so before it starts when the chain goes that
deep, and every run that leaves some of it is reported.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from purvane_e2e import TABLE_B, Edition, Prefix, RegFile, table_files, write_entries  # noqa: E402
from scenarios import product_key_reg  # noqa: E402

PRODUCT_FOLDER = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
# Below a sub-folder that the leftover table does not name, so that case (a) deletes nothing of
# the product's folder and measures the shortcut pass alone.
SHORTCUT_TARGET = PRODUCT_FOLDER + "\\bin\\Korvessa.exe"
TEMPLATE = "C:\\Templates\\Korvessa.lnk"
CHAIN_LEVELS = 250
LEFTOVER_FILES = 10010
BUILDS = ("old", "previous", "new")
# A run that takes longer than this has hung: no figure from it would mean anything.
RUN_BOUND = 1800


def chain_levels(count):
    return ["level %03d" % i for i in range(1, count + 1)]


def leftover_files():
    files = table_files()
    # The rest as pattern matches, spread over three of the table's sub-folders.
    spread = (("res", "frame%05d.bmp"), ("iccprofiles", "profile%05d.icc"), ("manual", "page%05d.html"))
    for i in range(LEFTOVER_FILES - len(files)):
        sub, pattern = spread[i % len(spread)]
        files[sub + "/" + pattern % i] = b"leftover\n"
    assert len(files) == LEFTOVER_FILES
    return files


class Bench:
    def __init__(self, pfx, edition, levels):
        self.pfx = pfx
        self.edition = edition
        self.levels = chain_levels(levels)
        self.chain = pfx.unix(pfx.shell_path("%STARTMENU%\\Programs\\Chain"))
        self.product = pfx.unix(PRODUCT_FOLDER)
        with open(pfx.unix(TEMPLATE), "rb") as f:
            self.shortcut = f.read()
        self.leftovers = leftover_files()

    def registry(self):
        # The edition that makes the run remove something, and the product key naming the folder.
        reg = RegFile()
        product_key_reg(reg, PRODUCT_FOLDER)
        write_entries(reg, self.edition)
        self.pfx.import_reg(reg)

    def set_up_chain(self):
        shutil.rmtree(self.chain, ignore_errors=True)
        shutil.rmtree(self.product, ignore_errors=True)
        self.pfx.write_files(PRODUCT_FOLDER, {"bin/Korvessa.exe": b"the shortcuts' target\n"})
        folder = self.chain
        for level in self.levels:
            folder = os.path.join(folder, level)
            os.makedirs(folder)
            with open(os.path.join(folder, "Korvessa.lnk"), "wb") as f:
                f.write(self.shortcut)
        self.registry()

    def chain_left(self):
        """None when the chain is gone, else what is left of it."""
        if not os.path.lexists(self.chain):
            return None
        folders = sum(len(dirs) for _, dirs, _ in os.walk(self.chain))
        shortcuts = sum(len(names) for _, _, names in os.walk(self.chain))
        return "%d folders and %d shortcuts left" % (folders, shortcuts)

    def first_long_level(self):
        """The first level whose shortcut's path is longer than MAX_PATH allows, or None."""
        path = self.pfx.shell_path("%STARTMENU%\\Programs\\Chain")
        for i, level in enumerate(self.levels, 1):
            path += "\\" + level
            if len(path + "\\Korvessa.lnk") > 259:
                return i
        return None

    def set_up_leftovers(self):
        shutil.rmtree(self.chain, ignore_errors=True)
        shutil.rmtree(self.product, ignore_errors=True)
        self.pfx.write_files(PRODUCT_FOLDER, self.leftovers)
        self.registry()

    def leftovers_left(self):
        """None when the product's folder is gone, else what is left in it."""
        if not os.path.lexists(self.product):
            return None
        return "%d files left" % sum(len(names) for _, _, names in os.walk(self.product))

    def timed(self, exe):
        # Output to /dev/null and no input: a pipe would also wait for the prefix's server and
        # background processes, which outlive the program.
        start = time.perf_counter()
        code = subprocess.run(["wine", exe], env=self.pfx.env, cwd=self.pfx.drive_c, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RUN_BOUND).returncode
        return time.perf_counter() - start, code


def ratio(a, b):
    return a / b if b > 0 else float("nan")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in BUILDS:
        p.add_argument("--" + name, required=True, help="Purvane.exe of the %s build" % name)
    p.add_argument("--old-name", default="old", help="what the old build was made from, for the heading")
    p.add_argument("--previous-name", default="previous", help="what the previous build was made from")
    p.add_argument("--shortcut-tool", required=True, help="e2e_shortcut.exe, which makes the template shortcut")
    p.add_argument("--work", required=True)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--chain-levels", type=int, default=CHAIN_LEVELS, help="folders in the chain of case (a)")
    args = p.parse_args()
    exes = {name: os.path.abspath(getattr(args, name)) for name in BUILDS}
    args.work = os.path.abspath(args.work)

    os.makedirs(args.work, exist_ok=True)
    pfx = Prefix(os.path.join(args.work, "prefix"))
    pfx.destroy()
    pfx.create()
    try:
        # One server for the whole run, up before anything is timed.
        subprocess.run(["wineserver", "-p"], env=pfx.env, check=True)
        pfx.write_files(PRODUCT_FOLDER, {"bin/Korvessa.exe": b"the shortcuts' target\n"})
        pfx.make_shortcuts(os.path.abspath(args.shortcut_tool), [(TEMPLATE, "plain", SHORTCUT_TARGET)])
        bench = Bench(pfx, Edition(TABLE_B[6], msi=False), args.chain_levels)
        long_level = bench.first_long_level()
        if long_level:
            print("note: the chain's shortcuts from level %d down have paths longer than 259 characters"
                  % long_level, flush=True)
        # Each program once with nothing of the cases there, so that none is first to be read from disk.
        for exe in exes.values():
            bench.timed(exe)

        cases = (("chain", bench.set_up_chain, bench.chain_left),
                 ("leftovers", bench.set_up_leftovers, bench.leftovers_left))
        times = {(case[0], name): [] for case in cases for name in BUILDS}
        warnings = []
        for r in range(args.rounds):
            order = BUILDS[r % len(BUILDS):] + BUILDS[:r % len(BUILDS)]
            for case, set_up, left in cases:
                for name in order:
                    set_up()
                    seconds, code = bench.timed(exes[name])
                    times[(case, name)].append(seconds)
                    remaining = left()
                    if remaining is not None:
                        warnings.append("WARNING: round %d, %s, %s build: not all deleted (%s); its time is not "
                                        "comparable" % (r + 1, case, name, remaining))
                        print(warnings[-1], flush=True)
                    if code != 0:
                        warnings.append("WARNING: round %d, %s, %s build: exit code %d" % (r + 1, case, name, code))
                        print(warnings[-1], flush=True)

        med = {key: statistics.median(v) for key, v in times.items()}
        print()
        print("Deletions of Purvane.exe under Wine, one whole run each (median of %d, seconds, nothing subtracted)"
              % args.rounds)
        print("builds: old = %s, previous = %s, new = the work tree" % (args.old_name, args.previous_name))
        print("%-42s %8s %10s %8s %8s %9s %9s" % ("case", "old s", "previous s", "new s", "new/old", "prev/old",
                                               "new/prev"))
        labels = {"chain": "(a) start-menu chain, %d folders" % args.chain_levels,
                  "leftovers": "(b) leftover files, %s files" % format(LEFTOVER_FILES, ",")}
        for case, _, _ in cases:
            o, pr, n = (med[(case, name)] for name in BUILDS)
            print("%-42s %8.3f %10.3f %8.3f %8.2f %9.2f %9.2f" % (labels[case], o, pr, n, ratio(n, o), ratio(pr, o),
                                                                ratio(n, pr)))
        print("%-42s %8.3f %10.3f %8.3f" % ("(b) ms per file", *(1000 * med[("leftovers", name)] / LEFTOVER_FILES
                                                                for name in BUILDS)))
        print("every run (s): " + "; ".join("%s %s %s" % (case, name, " ".join("%.3f" % t for t in times[(case, name)]))
                                            for case, _, _ in cases for name in BUILDS))
        chain_ratio = ratio(med[("chain", "new")], med[("chain", "old")])
        print("target: the start-menu chain within 2x of old (new/old <= 2.00): %.2f, %s"
              % (chain_ratio, "met" if chain_ratio <= 2.0 else "NOT met"))
        if warnings:
            print("%d run(s) did not delete everything or failed: see the WARNING lines above" % len(warnings))
    finally:
        pfx.destroy()
    return 0


if __name__ == "__main__":
    sys.exit(main())
