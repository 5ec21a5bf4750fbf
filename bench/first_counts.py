#!/usr/bin/env python3
"""Whole-process figure of the linter: copies LINTER beside a copy of the
SERVERS folder, starts it RUNS times and prints the median, lowest and highest
time from start to its first counts line, the processor time used by then
(user and system, all threads), its minor page faults and the peak resident memory of the
process (from /proc, sampled until that line).

usage: first_counts.py LINTER SERVERS [RUNS]
The benchmark reader_bench writes generated folders to use as SERVERS
(/tmp/tw-bench-estate/servers, /tmp/tw-bench-large/servers)."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def peak_rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_ms_and_faults(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK"), int(fields[7])
    except OSError:
        return 0, 0


def one_run(folder):
    start = time.perf_counter()
    proc = subprocess.Popen([os.path.join(folder, "linter")], cwd=folder,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = b""
    elapsed = None
    peak = 0
    cpu = 0
    faults = 0
    try:
        while True:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            seen += chunk
            if b"(files: " in seen:
                elapsed = time.perf_counter() - start
                peak = peak_rss_kib(proc.pid)
                cpu, faults = cpu_ms_and_faults(proc.pid)
                break
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if elapsed is None:
        sys.exit("no counts line in: " + seen.decode(errors="replace"))
    return elapsed, peak, cpu, faults


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(sys.argv[1], os.path.join(folder, "linter"))
        shutil.copytree(sys.argv[2], os.path.join(folder, "servers"))
        results = [one_run(folder) for _ in range(runs)]
    times = sorted(r[0] * 1000 for r in results)
    peaks = [r[1] / 1024 for r in results]
    cpus = [r[2] for r in results]
    faults = [r[3] for r in results]
    print(f"first counts line: median {statistics.median(times):.1f} ms, "
          f"lowest {times[0]:.1f} ms, highest {times[-1]:.1f} ms over {runs} runs; "
          f"peak resident {statistics.median(peaks):.1f} MiB; "
          f"processor time by then {statistics.median(cpus):.0f} ms; "
          f"minor page faults {statistics.median(faults):.0f}")


if __name__ == "__main__":
    main()
