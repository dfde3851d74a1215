#!/usr/bin/env python3
"""The shortcut pass over start menus full of other software's shortcuts, in one run under Wine:
  (a) the pass itself over 100 and 2,000 shortcuts, timed inside bench_shortcuts_pass.exe
      (growth 20 is linear);
  (b) the whole run of Purvane.exe removing one installed edition (an x64 MSI package, its product
      key naming its folder) with 100 and with 2,000 foreign shortcuts in the start menu.
Every measurement runs in one prefix of its own, made afresh and removed at the end.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from purvane_e2e import TABLE_B, Edition, Prefix, RegFile  # noqa: E402
from scenarios import product_key_reg  # noqa: E402


def timed(pfx, *args):
    # Output to /dev/null: a pipe would also wait for the prefix's background processes to end.
    start = time.perf_counter()
    subprocess.run(["wine"] + list(args), env=pfx.env, cwd=pfx.drive_c, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--purvane", required=True)
    p.add_argument("--pass-timer", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--rounds", type=int, default=3)
    args = p.parse_args()
    purvane, timer = os.path.abspath(args.purvane), os.path.abspath(args.pass_timer)
    args.work = os.path.abspath(args.work)

    os.makedirs(args.work, exist_ok=True)
    pfx = Prefix(os.path.join(args.work, "prefix"))
    pfx.destroy()
    pfx.create()
    try:
        subprocess.run(["wineserver", "-p"], env=pfx.env, check=True)
        # (a) the pass alone
        # Output to a file: a pipe would also wait for the prefix's background processes to end.
        out = os.path.join(args.work, "passes.txt")
        with open(out, "wb") as f:
            subprocess.run(["wine", timer], env=pfx.env, cwd=pfx.drive_c, stdout=f, stderr=subprocess.DEVNULL,
                           check=True)
        with open(out, "rb") as f:
            passes = f.read().decode(errors="replace")

        # (b) whole runs, the same edition removed each round
        edition = Edition(TABLE_B[0], arch="x64", folder="Korvessa Pro 5")
        reg = RegFile()
        product_key_reg(reg, edition.install_dir)
        pfx.import_reg(reg)
        medians = {}
        with tempfile.TemporaryDirectory(dir=args.work) as tmp:
            for n in (100, 2000):
                pfx.wine(timer, "seed", str(n))
                runs = []
                for _ in range(args.rounds):
                    pfx.install([edition], tmp)
                    runs.append(timed(pfx, purvane))
                medians[n] = statistics.median(runs)

        print(passes, end="")
        print("whole run of Purvane.exe removing one edition (median of %d, seconds)" % args.rounds)
        print("%-40s %10s %10s %8s" % ("", "N=100", "N=2000", "ratio"))
        print("%-40s %10.3f %10.3f %8.2f" % ("foreign shortcuts in the start menu", medians[100], medians[2000],
                                             medians[2000] / medians[100]))
    finally:
        pfx.destroy()
    return 0


if __name__ == "__main__":
    sys.exit(main())
