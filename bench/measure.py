#!/usr/bin/env python3
"""Measures the real scroller side by side with the bare loop and prints one table.

Usage: measure.py SCROLLER BARE_LOOP LIBFAKETIME

It reports; it does not judge. The targets are printed beside the figures for the reader.
"""
import os
import pty
import re
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCROLLER, BARE_LOOP, LIBFAKETIME = sys.argv[1:4]
# The figures the tests pin (name=value lines), among them the speed-up of the sped-up runs.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "figures")) as figures:
    FIGURES = dict(line.split("=", 1) for line in figures.read().splitlines() if re.match(r"[a-z0-9_]+=", line))
SPED_UP = {"LD_PRELOAD": LIBFAKETIME, "FAKETIME": f"+0 x{FIGURES['speedup']}"}


def on_terminal(argv, env=None):
    """Starts argv with standard output on a new pseudo-terminal, in a process group of its own so
    that it can be ended whole; returns (pid, terminal side)."""
    primary, secondary = pty.openpty()
    child = subprocess.Popen(argv, stdout=secondary, env=dict(os.environ, **(env or {})), start_new_session=True)
    os.close(secondary)
    return child.pid, primary


def cpu_ns(pid):
    """CPU time the process has used so far, in nanoseconds."""
    with open(f"/proc/{pid}/schedstat") as schedstat:
        return int(schedstat.read().split()[0])


def peak_memory_kib(pid):
    """The most resident memory the program has had since it started."""
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmHWM:\s+(\d+) kB", status.read()).group(1))


def drain(primary):
    """Reads whatever is waiting on the terminal side, or nothing once the other side has gone."""
    try:
        return os.read(primary, 65536)
    except OSError:
        return b""


def paced_runs(seconds):
    """Both programs at their real pace, side by side: when each step reached the terminal, the
    CPU time each used from its first step on, and its peak memory."""
    runs = {}
    for name, path in (("scroller", SCROLLER), ("bare", BARE_LOOP)):
        pid, primary = on_terminal([path])
        runs[primary] = {"name": name, "pid": pid, "arrivals": []}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select(list(runs), [], [], 0.05)
        now = time.monotonic()
        for primary in ready:
            run = runs[primary]
            run["arrivals"] += [now] * drain(primary).count(b"\r")
            run.setdefault("cpu_at_first", cpu_ns(run["pid"]))
    results = {}
    for primary, run in runs.items():
        steps = len(run["arrivals"]) - 1
        cpu = cpu_ns(run["pid"]) - run["cpu_at_first"]
        memory = peak_memory_kib(run["pid"])
        os.kill(run["pid"], signal.SIGKILL)
        os.waitpid(run["pid"], 0)
        os.close(primary)
        results[run["name"]] = {
            "period_ms": statistics.median(b - a for a, b in zip(run["arrivals"], run["arrivals"][1:])) * 1000,
            "cpu_us": cpu / steps / 1000,
            "rss_kib": memory,
        }
    return results


def first_frame_ms(path, starts=20):
    """Median time from starting the program to its first byte on a terminal."""
    times = []
    for _ in range(starts):
        start = time.monotonic()
        pid, primary = on_terminal([path])
        select.select([primary], [], [], 5)
        times.append((time.monotonic() - start) * 1000)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(primary)
    return statistics.median(times)


def system_calls_per_step(path, seconds=3):
    """Under strace on a terminal at the real pace: the calls made between the second and the
    last write, per step, and which they were."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as trace:
        pid, primary = on_terminal(["/usr/bin/strace", "-qq", "-o", trace.name, path])
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if select.select([primary], [], [], 0.05)[0]:
                drain(primary)
        os.killpg(pid, signal.SIGKILL)  # strace and the program under it
        os.waitpid(pid, 0)
        os.close(primary)
        calls = [re.match(r"\w+", line).group() for line in open(trace.name) if re.match(r"\w+\(", line)]
    writes = [i for i, call in enumerate(calls) if call == "write"]
    steady = calls[writes[1]:writes[-1]]
    steps = len(writes) - 2
    kinds = sorted(set(steady))
    return len(steady) / steps, ", ".join(f"{kind} {steady.count(kind) / steps:g}" for kind in kinds)


def writes_into_a_file(path):
    """The write calls of a whole sped-up run into a file."""
    with tempfile.NamedTemporaryFile() as out, tempfile.NamedTemporaryFile(suffix=".strace") as trace:
        subprocess.run(["strace", "-qq", "-e", "trace=write", "-o", trace.name, path], stdout=out,
                       env=dict(os.environ, **SPED_UP), check=True)
        return sum(1 for line in open(trace.name) if line.startswith("write(1,"))


def instructions_per_step(path):
    """User-space instructions of a whole sped-up run on a terminal, counted by callgrind, per
    step it showed."""
    with tempfile.NamedTemporaryFile(suffix=".callgrind") as profile:
        pid, primary = on_terminal(["/usr/bin/valgrind", "--tool=callgrind", "-q",
                                    f"--callgrind-out-file={profile.name}", path], SPED_UP)
        steps = 0
        while select.select([primary], [], [], 60)[0] and (output := drain(primary)):
            steps += output.count(b"\r")
        os.waitpid(pid, 0)
        os.close(primary)
        totals = [line for line in open(profile.name) if line.startswith("totals:")]
        return int(totals[0].split()[1]) / steps


def main():
    paced = paced_runs(5)
    scroller, bare = paced["scroller"], paced["bare"]
    first = {name: first_frame_ms(path) for name, path in (("scroller", SCROLLER), ("bare", BARE_LOOP))}
    calls, call_kinds = system_calls_per_step(SCROLLER)
    bare_calls, _ = system_calls_per_step(BARE_LOOP)
    file_writes = writes_into_a_file(SCROLLER)
    ir_scroller, ir_bare = instructions_per_step(SCROLLER), instructions_per_step(BARE_LOOP)

    rows = [
        ("Median step period on a terminal", f"{scroller['period_ms']:.3f} ms", f"{bare['period_ms']:.3f} ms",
         f"{(scroller['period_ms'] / bare['period_ms'] - 1) * 100:+.3f} %", "within 0.1 %"),
        ("CPU time per step", f"{scroller['cpu_us']:.1f} us", f"{bare['cpu_us']:.1f} us",
         f"x {scroller['cpu_us'] / bare['cpu_us']:.2f}", ""),
        ("System calls per step on a terminal", f"{calls:g} ({call_kinds})", f"{bare_calls:g}", "", "2"),
        ("Writes of a whole run into a file", f"{file_writes}", "", "", "110"),
        ("User-space instructions per step", f"{ir_scroller:,.0f}", f"{ir_bare:,.0f}",
         f"{ir_scroller - ir_bare:+,.0f}", "at most +1,000"),
        ("Peak resident memory", f"{scroller['rss_kib']:,} KiB", f"{bare['rss_kib']:,} KiB", "",
         "at most 2,048 KiB"),
        ("Start to first frame (median of 20)", f"{first['scroller']:.2f} ms", f"{first['bare']:.2f} ms", "",
         "at most 5 ms"),
    ]
    header = ("Measure", "scroller", "bare loop", "difference", "target")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
