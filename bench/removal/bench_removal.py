#!/usr/bin/env python3
"""The run's own cost next to the work it drives, in one run under Wine, printed as ratios:
  (a) Purvane.exe with nothing to remove against a do-nothing program of the same toolchain;
  (b) the full removal of K installed editions by Purvane.exe against `msiexec /x CODE /qn` run for
      the same K editions;
  (c) discovery over 1,000 and 10,000 uninstall entries (bench_removal_discovery.exe).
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
from purvane_e2e import TABLE_B, Edition, Prefix  # noqa: E402


def timed(pfx, *args):
    # Output to /dev/null: a pipe would also wait for the prefix's background processes to end.
    start = time.perf_counter()
    subprocess.run(["wine"] + list(args), env=pfx.env, cwd=pfx.drive_c, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def editions(k):
    # Purvane finds an edition by its "InstallShield_{CODE}" entry, which Prefix.install writes.
    return [Edition(code, arch="x64" if i % 2 == 0 else "x86", folder="Korvessa %d" % i)
            for i, code in enumerate(TABLE_B[:k])]


def installed(pfx, e):
    view = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" if e.arch == "x64" else \
        "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    return pfx.wine("reg", "query", view + e.code, check=False).returncode == 0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--purvane", required=True)
    p.add_argument("--noop", required=True)
    p.add_argument("--noop-imports", required=True, help="do-nothing program that loads Purvane's DLLs")
    p.add_argument("--discovery", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--rounds", type=int, default=15)
    p.add_argument("--editions", type=int, default=4)
    args = p.parse_args()
    purvane, noop = os.path.abspath(args.purvane), os.path.abspath(args.noop)
    noop_imports = os.path.abspath(args.noop_imports)
    args.work = os.path.abspath(args.work)

    os.makedirs(args.work, exist_ok=True)
    pfx = Prefix(os.path.join(args.work, "prefix"))
    pfx.destroy()
    pfx.create()
    try:
        # One server for the whole run, up before anything is timed.
        subprocess.run(["wineserver", "-p"], env=pfx.env, check=True)
        for exe in (noop, noop_imports, purvane):
            timed(pfx, exe)
        # (a) nothing to remove, alternating so that drift hits all alike
        ours, peer, peer_imports = [], [], []
        for _ in range(args.rounds):
            ours.append(timed(pfx, purvane))
            peer.append(timed(pfx, noop))
            peer_imports.append(timed(pfx, noop_imports))
        a_ours, a_peer, a_imports = (statistics.median(x) for x in (ours, peer, peer_imports))

        # (c) discovery, timed inside its own program, before (b) leaves entries behind
        discovery = pfx.wine(os.path.abspath(args.discovery)).stdout.decode(errors="replace")

        # (b) K editions installed from MSI packages, removed by Purvane.exe or by msiexec /x each
        eds = editions(args.editions)
        ours, peer = [], []
        with tempfile.TemporaryDirectory(dir=args.work) as tmp:
            for _ in range(max(3, args.rounds // 2)):
                pfx.install(eds, tmp)
                ours.append(timed(pfx, purvane))
                if any(installed(pfx, e) for e in eds):
                    raise RuntimeError("Purvane.exe left an edition installed")
                pfx.install(eds, tmp)
                start = time.perf_counter()
                for e in eds:
                    timed(pfx, "msiexec", "/x", e.code, "/qn")
                peer.append(time.perf_counter() - start)
                if any(installed(pfx, e) for e in eds):
                    raise RuntimeError("msiexec left an edition installed")
        b_ours, b_peer = statistics.median(ours), statistics.median(peer)

        print("Removal run under Wine (medians, seconds; ratio = Purvane / peer)")
        print("%-62s %8s %8s %7s" % ("case", "Purvane", "peer", "ratio"))
        print("%-62s %8.3f %8.3f %7.2f" % ("(a) nothing to remove vs do-nothing program", a_ours, a_peer,
                                            a_ours / a_peer))
        print("%-62s %8.3f %8.3f %7.2f" % ("(a') nothing to remove vs do-nothing with Purvane's imports", a_ours,
                                            a_imports, a_ours / a_imports))
        print("%-62s %8.3f %8.3f %7.2f" % ("(b) remove %d editions vs msiexec /x per edition" % len(eds), b_ours,
                                            b_peer, b_ours / b_peer))
        print(discovery, end="")
    finally:
        pfx.destroy()
    return 0


if __name__ == "__main__":
    sys.exit(main())
