#!/usr/bin/env python3
"""What Purvane.exe's deletions cost, for three builds side by side in one run under Wine:
"old" and "previous" (two fixed commits, named by bench/deletion/run) and "new" (the work tree
as it is). Each timed run is one whole run of Purvane.exe removing one edition (its uninstall
entries only, no package), in one prefix of the benchmark's own:
  (a) start-menu chain: 250 nested folders below the user's start menu Programs folder, each with
      one plain shortcut into the product's folder; the run deletes them all and the emptied folders;
  (b) leftover files: the product's folder filled with 10,010 files that the leftover table names
      (the fixed names and many pattern matches in res, iccprofiles and manual); the run deletes
      them and the folder;
  (c) one large table sub-folder: the product's folder holding only res, with 500, 2,000 and 8,000
      pattern matches, each size a run of its own; the run deletes them and the folders. A file
      that costs the same whatever the folder's size gives the same cost a file between 500 and
      2,000 as between 2,000 and 8,000: the ratio of the two shows a cost that grows with the
      folder (1.00 when there is none, about 4 when every file costs as much as the whole folder).
Every case is set up afresh before every run, and checked afterwards: a run that left its files
proves nothing, and is reported. Builds take turns within a round (each round starts with another
one), so that the machine's drift falls on all of them; the figures are medians over the rounds,
with nothing subtracted.

    bash bench/deletion/run [--rounds N] [--chain-levels N] [--cases abc] [--res-sizes 500,2000,8000]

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
RES_SIZES = (500, 2000, 8000)
CASES = "abc"
BUILDS = ("old", "previous", "new")
# A run that takes longer than this has hung: no figure from it would mean anything.
RUN_BOUND = 1800


def chain_levels(count):
    return ["level %03d" % i for i in range(1, count + 1)]


def res_files(count):
    return {"res/frame%05d.bmp" % i: b"leftover\n" for i in range(count)}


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
        self.shortcut = None  # the template's bytes, once it is made (case (a) only)
        self.leftovers = leftover_files()

    def read_template(self):
        with open(self.pfx.unix(TEMPLATE), "rb") as f:
            self.shortcut = f.read()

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

    def set_up_res(self, count):
        shutil.rmtree(self.chain, ignore_errors=True)
        shutil.rmtree(self.product, ignore_errors=True)
        self.pfx.write_files(PRODUCT_FOLDER, res_files(count))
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


def sizes(text):
    values = [int(v) for v in text.split(",") if v.strip()]
    if len(values) < 2 or any(v <= 0 for v in values) or values != sorted(set(values)):
        raise argparse.ArgumentTypeError("two or more growing counts of files, e.g. 500,2000,8000")
    return values


def case_letters(text):
    letters = text.replace(",", "").lower()
    if not letters or any(c not in CASES for c in letters):
        raise argparse.ArgumentTypeError("letters of the cases to run, of %s" % CASES)
    return "".join(c for c in CASES if c in letters)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in BUILDS:
        p.add_argument("--" + name, required=True, help="Purvane.exe of the %s build" % name)
    p.add_argument("--old-name", default="old", help="what the old build was made from, for the heading")
    p.add_argument("--previous-name", default="previous", help="what the previous build was made from")
    p.add_argument("--shortcut-tool", help="e2e_shortcut.exe, which makes the template shortcut (case (a))")
    p.add_argument("--work", required=True)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--chain-levels", type=int, default=CHAIN_LEVELS, help="folders in the chain of case (a)")
    p.add_argument("--cases", type=case_letters, default=CASES, help="the cases to run, e.g. c or ab (all by default)")
    p.add_argument("--res-sizes", type=sizes, default=list(RES_SIZES),
                   help="files in res for case (c), growing, comma-separated (default %s)"
                   % ",".join(str(n) for n in RES_SIZES))
    args = p.parse_args()
    if "a" in args.cases and not args.shortcut_tool:
        p.error("case (a) needs --shortcut-tool")
    exes = {name: os.path.abspath(getattr(args, name)) for name in BUILDS}
    args.work = os.path.abspath(args.work)

    os.makedirs(args.work, exist_ok=True)
    pfx = Prefix(os.path.join(args.work, "prefix"))
    pfx.destroy()
    pfx.create()
    try:
        # One server for the whole run, up before anything is timed.
        subprocess.run(["wineserver", "-p"], env=pfx.env, check=True)
        bench = Bench(pfx, Edition(TABLE_B[6], msi=False), args.chain_levels)
        if "a" in args.cases:
            pfx.write_files(PRODUCT_FOLDER, {"bin/Korvessa.exe": b"the shortcuts' target\n"})
            pfx.make_shortcuts(os.path.abspath(args.shortcut_tool), [(TEMPLATE, "plain", SHORTCUT_TARGET)])
            bench.read_template()
            long_level = bench.first_long_level()
            if long_level:
                print("note: the chain's shortcuts from level %d down have paths longer than 259 characters"
                      % long_level, flush=True)
        # Each program once with nothing of the cases there, so that none is first to be read from disk.
        for exe in exes.values():
            bench.timed(exe)

        # (case, label, set-up, check); each size of (c) is a case of its own, run in the same turns.
        cases = []
        if "a" in args.cases:
            cases.append(("chain", "(a) start-menu chain, %d folders" % args.chain_levels, bench.set_up_chain,
                          bench.chain_left))
        if "b" in args.cases:
            cases.append(("leftovers", "(b) leftover files, %s files" % format(LEFTOVER_FILES, ","),
                          bench.set_up_leftovers, bench.leftovers_left))
        if "c" in args.cases:
            for n in args.res_sizes:
                cases.append(("res %d" % n, "(c) res alone, %s files" % format(n, ","),
                              lambda n=n: bench.set_up_res(n), bench.leftovers_left))
        times = {(case[0], name): [] for case in cases for name in BUILDS}
        warnings = []
        for r in range(args.rounds):
            order = BUILDS[r % len(BUILDS):] + BUILDS[:r % len(BUILDS)]
            for case, _, set_up, left in cases:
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
        for case, label, _, _ in cases:
            o, pr, n = (med[(case, name)] for name in BUILDS)
            print("%-42s %8.3f %10.3f %8.3f %8.2f %9.2f %9.2f" % (label, o, pr, n, ratio(n, o), ratio(pr, o),
                                                                ratio(n, pr)))
        if "b" in args.cases:
            print("%-42s %8.3f %10.3f %8.3f" % ("(b) ms per file", *(1000 * med[("leftovers", name)] / LEFTOVER_FILES
                                                                    for name in BUILDS)))
        if "c" in args.cases:
            # The cost a file between two sizes: what the larger run costs beyond the smaller one, over
            # the files it has beyond it (the start of the program and the rest of the run fall out).
            steps = list(zip(args.res_sizes, args.res_sizes[1:]))
            per_file = {}
            for small, large in steps:
                per_file[(small, large)] = [1000 * (med[("res %d" % large, name)] - med[("res %d" % small, name)]) /
                                            (large - small) for name in BUILDS]
                print("%-42s %8.3f %10.3f %8.3f" % ("(c) ms per file, %s to %s" % (format(small, ","),
                                                                                format(large, ",")),
                                                     *per_file[(small, large)]))
            for earlier, later in zip(steps, steps[1:]):
                print("%-42s %8.2f %10.2f %8.2f" % ("(c) per-file, %d-%d over %d-%d"
                                                     % (later[0], later[1], earlier[0], earlier[1]),
                                                     *(ratio(b, a) for a, b in zip(per_file[earlier],
                                                                                   per_file[later]))))
        print("every run (s): " + "; ".join("%s %s %s" % (case, name, " ".join("%.3f" % t for t in times[(case, name)]))
                                            for case, _, _, _ in cases for name in BUILDS))
        if "a" in args.cases:
            chain_ratio = ratio(med[("chain", "new")], med[("chain", "old")])
            print("target: the start-menu chain within 2x of old (new/old <= 2.00): %.2f, %s"
                  % (chain_ratio, "met" if chain_ratio <= 2.0 else "NOT met"))
        if "c" in args.cases and len(args.res_sizes) >= 3:
            first, second = steps[0], steps[1]
            growth = ratio(per_file[second][BUILDS.index("new")], per_file[first][BUILDS.index("new")])
            print("target: the new build's cost a file from %s to %s within 1.5x of that from %s to %s: %.2f, %s"
                  % (format(second[0], ","), format(second[1], ","), format(first[0], ","), format(first[1], ","),
                     growth, "met" if growth <= 1.5 else "NOT met"))
        if warnings:
            print("%d run(s) did not delete everything or failed: see the WARNING lines above" % len(warnings))
    finally:
        pfx.destroy()
    return 0


if __name__ == "__main__":
    sys.exit(main())
