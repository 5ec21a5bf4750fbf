#!/usr/bin/env python3
"""Whole-process figures of the linter on the two shared workloads.

usage: whole_process.py [--against OTHER] [LINTER] [RUNS] [GEN]
  LINTER  the linter binary (default build/cmd/linter/linter); hclfmt is
          taken from beside its folder (LINTER/../../hclfmt/hclfmt) when there
  RUNS    measured runs per figure after one warm-up run (default 10, at least 5)
  GEN     the workload generator (default ../shared/bench/gen.py)
  OTHER   a second linter (say, a build from before a change), run in turn
          with LINTER on the same files, one run of each after the other, so
          that both meet the same moments of a busy machine; each figure is
          then printed for both, with the median of the differences of the
          paired runs

Writes the 1,000-file estate and the one 10 MB file with GEN into a temporary
folder, copies LINTER beside each `servers` folder and prints one line per
load and figure: the median, lowest and highest wall time, the median
processor time (user and system, all threads) and the median peak resident
memory. `once` is start to exit of `linter -once`; `first counts` is start
to the first counts line of the watch mode (the process is then stopped);
`hclfmt -check` is start to exit of the formatter's check of the same
servers folder."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_counts  # noqa: E402  (beside this script)


def once_run(folder):
    """Start to exit of `linter -once`: wall seconds, processor seconds, peak KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen([os.path.join(folder, "linter"), "-once"], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode not in (0, 1):
        sys.exit(f"linter -once ended with status {proc.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def check_run(folder):
    """Start to exit of `hclfmt -check servers`: wall seconds, processor seconds, peak KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen([os.path.join(folder, "hclfmt"), "-check", "servers"], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"hclfmt -check ended with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def first_counts_run(folder):
    """Start to the watch mode's first counts line (first_counts.py's run)."""
    wall, peak_kib, cpu_ms, _ = first_counts.one_run(folder)
    return wall, cpu_ms / 1000, peak_kib


def figure(name, run, folders, runs):
    """One line per folder (a linter beside its workload); with two, their
    runs alternate and a third line gives the median paired difference."""
    for folder in folders:
        run(folder)  # warm-up: the files are in the page cache for every measured run
    results = [[] for _ in folders]
    for _ in range(runs):
        for i, folder in enumerate(folders):
            results[i].append(run(folder))
    for i, folder in enumerate(folders):
        walls = sorted(r[0] * 1000 for r in results[i])
        cpu = statistics.median(r[1] * 1000 for r in results[i])
        peak = statistics.median(r[2] / 1024 for r in results[i])
        label = name if len(folders) == 1 else f"{name} [{'LINTER' if i == 0 else 'OTHER'}]"
        print(f"{label}: median {statistics.median(walls):.1f} ms (lowest {walls[0]:.1f}, highest {walls[-1]:.1f}) "
              f"over {runs} runs; processor {cpu:.0f} ms; peak resident {peak:.1f} MiB", flush=True)
    if len(folders) == 2:
        diffs = [(a[0] - b[0]) * 1000 for a, b in zip(results[0], results[1])]
        print(f"{name}: LINTER - OTHER, median of paired runs {statistics.median(diffs):+.1f} ms", flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    other = None
    if args[:1] == ["--against"]:
        if len(args) < 2:
            sys.exit(__doc__)
        other, args = args[1], args[2:]
    linter = args[0] if len(args) > 0 else "build/cmd/linter/linter"
    runs = int(args[1]) if len(args) > 1 else 10
    gen = args[2] if len(args) > 2 else os.path.join(here, "..", "..", "shared", "bench", "gen.py")
    linters = [linter] + ([other] if other else [])
    if runs < 5:
        sys.exit("at least 5 runs make a median")
    if not all(os.path.isfile(p) for p in linters) or not os.path.isfile(gen):
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as root:
        loads = [("estate (1,000 files, 20,000 servers)", "estate", []),
                 ("one 10 MB file", "single", ["--mb", "10"])]
        for title, kind, extra in loads:
            workload = os.path.join(root, kind, "servers")
            os.makedirs(workload)
            target = workload if kind == "estate" else os.path.join(workload, "big.hcl")
            subprocess.run([sys.executable, gen, kind, target] + extra, check=True, stdout=subprocess.DEVNULL)
            # Each linter in a folder of its own beside a copy of the same files.
            folders = []
            for i, path in enumerate(linters):
                folder = os.path.join(root, kind, f"linter{i}")
                shutil.copytree(workload, os.path.join(folder, "servers"))
                shutil.copy(path, os.path.join(folder, "linter"))
                folders.append(folder)
            figure(f"{title}, linter -once", once_run, folders, runs)
            figure(f"{title}, first counts line", first_counts_run, folders, runs)
            formatters = [os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(p))), "hclfmt", "hclfmt")
                          for p in linters]
            if all(os.path.isfile(f) for f in formatters):
                for folder, formatter in zip(folders, formatters):
                    shutil.copy(formatter, os.path.join(folder, "hclfmt"))
                figure(f"{title}, hclfmt -check", check_run, folders, runs)


if __name__ == "__main__":
    main()
