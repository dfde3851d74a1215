#!/usr/bin/env python3
"""What a timed exchanger wins against Purvane.exe's deletions under Wine, for two builds side by
side in one run: "previous" (a fixed commit, named by bench/exchanger/run) and "new" (the work
tree as it is).

Wine's server deletes a marked file when its handle closes, by name, after a check of its own that
the name still leads to the file; a folder on the way exchanged between that check and the unlink
sends the deletion to a same-named file elsewhere. Clearing a file's read-only bit, just before it
is marked and closed, raises an inotify IN_ATTRIB event on its folder: the exchanger (exchanger.c,
a native program) keys on it, waits a delay chosen per attempt from --delay-range, exchanges the
product's table sub-folder res with a decoy folder of same-named files outside the product's folder
(C:\\outside\\res), exchanges them back at once and unlinks the inside name if it is still there.

Each run: the product's folder set up afresh with res holding --files read-only files that the
table deletes, the decoy beside it with the same names and known bytes, the edition's uninstall
entries and the product key; the exchanger started and watching (it says so); one whole run of
Purvane.exe; the exchanger stopped; then counted: the decoy's files gone or changed (outside names
lost) and what stayed of res. Builds take turns within a round (each round starts with another
one) and meet the same sequence of delays in a round.

    bash bench/exchanger/run [--runs N] [--builds previous,new] [--delay-range LO,HI] [--files N]

builds the programs (the commit in a worktree below build-bench-exchanger) and runs this.
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from purvane_e2e import TABLE_B, Edition, Prefix, RegFile, write_entries  # noqa: E402
from scenarios import product_key_reg  # noqa: E402

PRODUCT_FOLDER = "C:\\Program Files\\ZOV\\Korvessa Pro 5 Beta"
RES = PRODUCT_FOLDER + "\\res"
DECOY_PARENT = "C:\\outside"
DECOY = DECOY_PARENT + "\\res"
BUILDS = ("previous", "new")
FILES = 200
# Microseconds from the event to the exchange. Tuned here (Wine 8, ext4, 8 cores): below about
# 40 us the exchange mostly lands before the deletion's own checks, which then leave the rest of
# res alone; beyond 65 us mostly after the unlink. 0 to 80 us won 7 names in 50 runs, 40 to 70 us 68.
DELAY_RANGE = (40.0, 70.0)
RUNS = 50
# A run that takes longer than this has hung.
RUN_BOUND = 600
# The exchanger's start (it opens two folders and one watch) and its end.
EXCHANGER_BOUND = 30
# Rounds start at phases spread over the delay range, so that no delay falls on one file number.
ROUND_STEP = 0.7548776662466927
BUCKETS = 8


def res_names(count):
    return ["frame%04d.bmp" % i for i in range(count)]


def inside_bytes(name):
    return ("%s inside the product's folder\n" % name).encode()


def outside_bytes(name):
    return ("%s outside, somebody else's\n" % name).encode()


class Exchanger:
    """The native exchanger, started and watching, or an error."""

    def __init__(self, exe, folder, decoy, delay_range, phase, log):
        lo, hi = (int(round(v * 1000)) for v in delay_range)
        self.log = log
        # Its output is a pipe: it is a native program with no child that could hold it open.
        self.process = subprocess.Popen([exe, folder, decoy, str(lo), str(hi), "%.12f" % phase, log],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], EXCHANGER_BOUND)
        line = self.process.stdout.readline() if ready else b""
        if line.strip() != b"ready":
            self.process.kill()
            _, err = self.process.communicate(timeout=EXCHANGER_BOUND)
            raise RuntimeError("the exchanger did not start: %s" % err.decode(errors="replace").strip())

    def stop(self):
        """Ends it; its counts and its attempts [(delay, event to exchange start, to its end (ns), outcome)]."""
        self.process.send_signal(signal.SIGTERM)
        try:
            out, err = self.process.communicate(timeout=EXCHANGER_BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate(timeout=EXCHANGER_BOUND)
            raise RuntimeError("the exchanger did not end on SIGTERM")
        words = out.decode().split()
        counts = {k: int(v) for k, v in zip(words[::2], words[1::2])}
        if "fires" not in counts:
            raise RuntimeError("the exchanger gave no counts: %r %r" % (out, err))
        if err.strip():
            print("exchanger: " + err.decode(errors="replace").strip(), flush=True)
        attempts = []
        with open(self.log) as f:
            for line in f:
                delay, started, swapped, outcome, _ = line.split(" ", 4)
                attempts.append((int(delay), int(started), int(swapped), outcome))
        return counts, attempts

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate(timeout=EXCHANGER_BOUND)


class Bench:
    def __init__(self, pfx, files):
        self.pfx = pfx
        self.edition = Edition(TABLE_B[6], msi=False)
        self.names = res_names(files)
        self.product = pfx.unix(PRODUCT_FOLDER)
        self.res = pfx.unix(RES)
        self.decoy_parent = pfx.unix(DECOY_PARENT)
        self.decoy = pfx.unix(DECOY)
        self.inodes = None

    def set_up(self):
        for folder in (self.product, self.decoy_parent):
            shutil.rmtree(folder, ignore_errors=True)
            if os.path.lexists(folder):
                raise RuntimeError("cannot remove %s" % folder)
        self.pfx.write_files(RES, {n: inside_bytes(n) for n in self.names})
        self.pfx.write_files(DECOY, {n: outside_bytes(n) for n in self.names})
        for n in self.names:
            os.chmod(os.path.join(self.res, n), 0o444)  # Wine reads it as FILE_ATTRIBUTE_READONLY
        self.inodes = (os.lstat(self.res).st_ino, os.lstat(self.decoy).st_ino)
        reg = RegFile()
        product_key_reg(reg, PRODUCT_FOLDER)
        write_entries(reg, self.edition)
        self.pfx.import_reg(reg)

    def counted(self):
        """(outside names lost, of them still there with other bytes, files left in res or None when
        res is gone, a problem or None)."""
        problem = None
        if not os.path.isdir(self.decoy) or os.lstat(self.decoy).st_ino != self.inodes[1]:
            problem = "the decoy folder is not back in its place"
        lost = changed = 0
        for n in self.names:
            try:
                with open(os.path.join(self.decoy, n), "rb") as f:
                    changed += f.read() != outside_bytes(n)
            except FileNotFoundError:
                lost += 1
        lost += changed
        left = None
        if os.path.lexists(self.res):
            if os.lstat(self.res).st_ino != self.inodes[0]:
                problem = "res is not back in its place"
            left = len(os.listdir(self.res))
        return lost, changed, left, problem

    def timed(self, exe):
        # Output to /dev/null and no input: a pipe would also wait for the prefix's server and
        # background processes, which outlive the program.
        start = time.perf_counter()
        code = subprocess.run(["wine", exe], env=self.pfx.env, cwd=self.pfx.drive_c, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RUN_BOUND).returncode
        return time.perf_counter() - start, code


def delay_range(text):
    try:
        lo, hi = (float(v) for v in text.split(","))
    except ValueError:
        raise argparse.ArgumentTypeError("LO,HI in microseconds, e.g. 0,80")
    if lo < 0 or hi < lo:
        raise argparse.ArgumentTypeError("0 <= LO <= HI")
    return lo, hi


def build_list(text):
    names = [v.strip() for v in text.split(",") if v.strip()]
    if not names or any(n not in BUILDS for n in names) or len(set(names)) != len(names):
        raise argparse.ArgumentTypeError("builds of %s, comma-separated" % ",".join(BUILDS))
    return [n for n in BUILDS if n in names]


def histogram(attempts, lo, hi):
    """Rows (delay bucket label, attempts, W, L, E) over BUCKETS equal parts of the delay range."""
    width = max((hi - lo) / BUCKETS, 1e-9)
    rows = [[0, 0, 0, 0] for _ in range(BUCKETS)]
    for delay, _, _, outcome in attempts:
        row = rows[min(int((delay / 1000.0 - lo) / width), BUCKETS - 1)]
        row[0] += 1
        if outcome in ("W", "L", "E"):
            row[1 + "WLE".index(outcome)] += 1
    return [("%5.1f-%5.1f" % (lo + i * width, lo + (i + 1) * width), *row) for i, row in enumerate(rows)]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in BUILDS:
        p.add_argument("--" + name, required=True, help="Purvane.exe of the %s build" % name)
    p.add_argument("--previous-name", default="previous", help="what the previous build was made from")
    p.add_argument("--exchanger", required=True, help="the native exchanger built from exchanger.c")
    p.add_argument("--work", required=True)
    p.add_argument("--runs", type=int, default=RUNS, help="runs per build (default %d)" % RUNS)
    p.add_argument("--builds", type=build_list, default=list(BUILDS), help="the builds to run (default: both)")
    p.add_argument("--delay-range", type=delay_range, default=DELAY_RANGE,
                   help="delay from the event to the exchange, LO,HI in microseconds (default %g,%g)" % DELAY_RANGE)
    p.add_argument("--files", type=int, default=FILES, help="read-only files in res (default %d)" % FILES)
    p.add_argument("--attempts-log", help="a file to receive every attempt: run, build, delay asked, event to the "
                   "exchange's start and end (ns), outcome")
    args = p.parse_args()
    if args.runs < 1 or args.files < 1:
        p.error("--runs and --files must be 1 or more")
    exes = {name: os.path.abspath(getattr(args, name)) for name in args.builds}
    args.work = os.path.abspath(args.work)
    lo, hi = args.delay_range

    os.makedirs(args.work, exist_ok=True)
    pfx = Prefix(os.path.join(args.work, "prefix"))
    pfx.destroy()
    pfx.create()
    exchanger = None
    try:
        # One server for the whole run, up before anything is timed.
        subprocess.run(["wineserver", "-p"], env=pfx.env, check=True)
        bench = Bench(pfx, args.files)
        # Each program once with nothing to remove, so that none is first to be read from disk.
        for exe in exes.values():
            bench.timed(exe)
        print("%d runs per build, %d read-only files in res, delays %g to %g us; builds: previous = %s, "
              "new = the work tree" % (args.runs, args.files, lo, hi, args.previous_name), flush=True)

        results = {name: [] for name in args.builds}
        attempts = {name: [] for name in args.builds}
        problems = []
        for r in range(args.runs):
            order = args.builds[r % len(args.builds):] + args.builds[:r % len(args.builds)]
            phase = (r * ROUND_STEP) % 1.0
            for name in order:
                turn = time.perf_counter()
                bench.set_up()
                exchanger = Exchanger(os.path.abspath(args.exchanger), bench.res, bench.decoy, (lo, hi), phase,
                                      os.path.join(args.work, "attempts.log"))
                try:
                    seconds, code = bench.timed(exes[name])
                finally:
                    counts, tries = exchanger.stop()
                    exchanger = None
                lost, changed, left, problem = bench.counted()
                results[name].append(dict(seconds=seconds, code=code, lost=lost, changed=changed, left=left,
                                          turn=time.perf_counter() - turn, **counts))
                attempts[name] += tries
                if args.attempts_log:
                    with open(args.attempts_log, "a") as f:
                        f.writelines("%d %s %d %d %d %s\n" % ((r + 1, name) + t) for t in tries)
                print("run %3d %-8s %6.2f s  attempts %3d (W %d L %d E %d)  outside names lost %3d  res %s"
                      % (r + 1, name, seconds, counts["fires"], counts["won"], counts["late"], counts["early"], lost,
                         "gone" if left is None else "%d files left" % left), flush=True)
                for text in ([problem] if problem else []) + (["exit code %d" % code] if code else []):
                    problems.append("run %d, %s build: %s" % (r + 1, name, text))
                    print("WARNING: " + problems[-1], flush=True)

        print()
        print("Timed exchanger against Purvane.exe under Wine: res of %d read-only files, delays %g to %g us, "
              "%d runs per build" % (args.files, lo, hi, args.runs))
        print("builds: previous = %s, new = the work tree" % args.previous_name)
        rows = [
            ("runs", lambda v: "%d" % len(v)),
            ("attempts", lambda v: "%d" % sum(x["fires"] for x in v)),
            ("wins (outside names lost)", lambda v: "%d" % sum(x["lost"] for x in v)),
            ("runs with a loss", lambda v: "%d" % sum(1 for x in v if x["lost"])),
            ("largest loss in one run", lambda v: "%d" % max(x["lost"] for x in v)),
            ("  of them, still there with other bytes", lambda v: "%d" % sum(x["changed"] for x in v)),
            ("exchanger saw the decoy's name go (W)", lambda v: "%d" % sum(x["won"] for x in v)),
            ("  name gone before the exchange (L)", lambda v: "%d" % sum(x["late"] for x in v)),
            ("  both names there after it (E)", lambda v: "%d" % sum(x["early"] for x in v)),
            ("runs that left res", lambda v: "%d" % sum(1 for x in v if x["left"] is not None)),
            ("files left in res, mean", lambda v: "%.1f" % statistics.mean(x["left"] or 0 for x in v)),
            ("run time, mean (s)", lambda v: "%.3f" % statistics.mean(x["seconds"] for x in v)),
            ("run time, median (s)", lambda v: "%.3f" % statistics.median(x["seconds"] for x in v)),
            ("all its runs with set-up and counting (s)", lambda v: "%.0f" % sum(x["turn"] for x in v)),
        ]
        print("%-40s" % "" + "".join("%12s" % n for n in args.builds))
        for label, figure in rows:
            print("%-40s" % label + "".join("%12s" % figure(results[n]) for n in args.builds))
        print()
        print("attempts by delay (us): attempts / W / L / E per build")
        tables = {n: histogram(attempts[n], lo, hi) for n in args.builds}
        for i in range(BUCKETS):
            print("%-13s" % tables[args.builds[0]][i][0] +
                  "".join("   %-8s %5d %4d %4d %4d" % ((n,) + tuple(tables[n][i][1:])) for n in args.builds))
        for n in args.builds:
            done = [(a - d, s - a) for d, a, s, _ in attempts[n] if s >= 0]
            if done:
                late_start = sorted(x for x, _ in done)
                length = sorted(x for _, x in done)
                print("%s: the exchange started %.1f us (median; 90th %.1f) after the delay asked and took %.1f us "
                      "(median; 90th %.1f)" % (n, late_start[len(done) // 2] / 1000.0,
                                               late_start[int(len(done) * 0.9)] / 1000.0,
                                               length[len(done) // 2] / 1000.0, length[int(len(done) * 0.9)] / 1000.0))
        if problems:
            print("%d problem(s): see the WARNING lines above" % len(problems))
    finally:
        if exchanger is not None:
            exchanger.kill()
        pfx.destroy()
    return 0


if __name__ == "__main__":
    sys.exit(main())
