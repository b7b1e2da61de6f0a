#!/usr/bin/env python3
"""Our saver beside two GL hacks from Debian's xscreensaver-gl, measured in one run.

Starts one Xvfb (1920x1080x24 unless --size says otherwise) and runs, in alternating rounds,
`gltext -root -text '%H:%M:%S'`, then `qrxlogo /s -delay D` paced to the frame rate gltext reached
in that round (a program's cost per frame depends on its rate, so CPU is compared at the same
rate), `qrxlogo /s` at its own rate and `flipscreen3d -root -delay 0`. Each program's frames are
counted at its buffer swap by a preloaded counter (swaplog.c); CPU comes from the process's own
/proc entry (all its threads, Mesa's included), the X server's beside it from the server's, peak
memory from VmHWM. With --cpus every program runs under `taskset -c CPUS`, with --server-cpu the
X server on its own core. Prints the medians and the ratios to the peers' figures, with the load
average when it started. Reports figures only; it never fails on a goal.

With --starts N it only times process start to the first buffer swap, N times each for ours and
gltext in turn.

Usage: bench/peers/peer_bench.py [--qrxlogo PATH] [--rounds N] [--size WxH] [--cpus 0,1]
                                 [--server-cpu 2] [--starts N]
"""

import argparse
import mmap
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
HACKS = "/usr/libexec/xscreensaver"
CLK_TCK = os.sysconf("SC_CLK_TCK")
STAMPS = 1 << 17  # as swaplog.c

# The opening lasts 10 s; the running clock is measured after it, from 11 s to 21 s.
OPENING = (0.0, 10.0)
RUNNING = (11.0, 21.0)


def ensure_peers():
    missing = [h for h in ("gltext", "flipscreen3d") if not os.access(os.path.join(HACKS, h), os.X_OK)]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing xscreensaver-gl for", ", ".join(missing), file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                           "xscreensaver-gl"], check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def build_swaplog(out_dir):
    lib = os.path.join(out_dir, "libswaplog.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", lib, os.path.join(HERE, "swaplog.c"),
                    "-ldl"], check=True)
    return lib


def pinned(argv, cpus):
    return ["taskset", "-c", cpus] + argv if cpus else argv


def start_xvfb(size, cpu):
    for n in range(140, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            break
    else:
        sys.exit("no free X display number")
    proc = subprocess.Popen(pinned(["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-noreset",
                                    "-nolisten", "tcp"], cpu), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{n}"):
            break
        time.sleep(0.05)
    display = f":{n}"
    # A desktop worth capturing, for the openings that start from it.
    subprocess.run(["xsetroot", "-display", display, "-mod", "16", "16", "-fg", "#3465a4",
                    "-bg", "#d3d7cf"], check=False)
    return proc, display


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime, all threads


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class SwapLog:
    def __init__(self, path):
        self.path = path
        self.map = None

    def _open(self):
        if self.map is None and os.path.exists(self.path) and \
                os.path.getsize(self.path) >= 8 + 8 * STAMPS:
            with open(self.path, "rb") as f:
                self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        return self.map

    def count(self):
        m = self._open()
        return struct.unpack_from("<Q", m, 0)[0] if m else 0

    def stamps(self):
        m = self._open()
        if not m:
            return []
        n = min(self.count(), STAMPS)
        return [s / 1e9 for s in struct.unpack_from(f"<{n}q", m, 8)]


def start_counted(argv, env, swaplog_lib, log_path):
    """Starts argv with its swaps counted into log_path; returns (process, its log, start time)."""
    if os.path.exists(log_path):
        os.unlink(log_path)
    # Under taskset the counter is loaded into taskset first and must still reach the program
    # it starts (swaplog.c leaves LD_PRELOAD alone).
    env = dict(env, LD_PRELOAD=swaplog_lib, QRX_SWAPLOG=log_path)
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, SwapLog(log_path), t0


def stop(proc):
    """SIGTERM, as a host ends its saver; killed if it has not gone within 5 s."""
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def run_one(name, argv, env, seconds, windows, swaplog_lib, home, server_pid):
    """Runs argv for `seconds`; returns the figures of each (start, end) window in seconds."""
    proc, log, t0 = start_counted(argv, env, swaplog_lib, os.path.join(home, f"{name}.swaplog"))
    marks = {}  # time offset -> (cpu seconds, frames, X server's cpu seconds)
    wanted = sorted({t for w in windows for t in w})
    for t in wanted:
        delay = t0 + t - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        if proc.poll() is not None:
            break
        marks[t] = (cpu_seconds(proc.pid) if t > 0 else 0.0, log.count() if t > 0 else 0,
                    cpu_seconds(server_pid))
    delay = t0 + seconds - time.monotonic()
    if delay > 0 and proc.poll() is None:
        time.sleep(delay)
    peak = peak_rss_mb(proc.pid) if proc.poll() is None else float("nan")
    stamps = log.stamps()
    stop(proc)
    if not stamps:
        sys.exit(f"{name}: no buffer swap was counted in {seconds:.1f} s; the counter did not "
                 f"reach the program ({' '.join(argv)})")
    first_swap_ms = (stamps[0] - t0) * 1000
    result = {"first_swap_ms": first_swap_ms, "peak_mb": peak}
    for w in windows:
        if w[0] in marks and w[1] in marks:
            cpu = marks[w[1]][0] - marks[w[0]][0]
            frames = marks[w[1]][1] - marks[w[0]][1]
            server = marks[w[1]][2] - marks[w[0]][2]
            span = w[1] - w[0]
            result[w] = {
                "cpu_ms_per_frame": cpu * 1000 / frames if frames else float("nan"),
                "server_ms_per_frame": server * 1000 / frames if frames else float("nan"),
                "both_ms_per_frame": (cpu + server) * 1000 / frames if frames else float("nan"),
                "cpu_percent": cpu * 100 / span,
                "server_percent": server * 100 / span,
                "fps": frames / span,
            }
            inside = [s - t0 for s in stamps]
            gaps = [(b - a) * 1000 for a, b in zip(inside, inside[1:]) if w[0] <= a and b <= w[1]]
            if len(gaps) > 10:
                gaps.sort()
                result[w]["interval_median_ms"] = statistics.median(gaps)
                result[w]["interval_p99_ms"] = gaps[min(len(gaps) - 1, int(len(gaps) * 0.99))]
    return result


def first_swap_ms(argv, env, swaplog_lib, home, timeout=10.0):
    """Process start to the program's first buffer swap, in ms; NaN if none came in time."""
    proc, log, t0 = start_counted(argv, env, swaplog_lib, os.path.join(home, "start.swaplog"))
    while log.count() == 0 and time.monotonic() - t0 < timeout and proc.poll() is None:
        time.sleep(0.001)
    stamps = log.stamps()
    stop(proc)
    return (stamps[0] - t0) * 1000 if stamps else float("nan")


def median(values):
    values = [v for v in values if v == v]  # drop NaN
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qrxlogo", default=os.path.join(ROOT, "build/release/bin/qrxlogo"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--qrxlogo-args", default="/s",
                        help="our program's arguments (default: /s)")
    parser.add_argument("--size", default="1920x1080", help="the screen, WxH (default 1920x1080)")
    parser.add_argument("--cpus", default="", help="run every program under taskset -c CPUS")
    parser.add_argument("--server-cpu", default="", help="run the X server under taskset -c CPU")
    parser.add_argument("--starts", type=int, default=0,
                        help="only time process start to first swap, N times each")
    args = parser.parse_args()
    if not os.access(args.qrxlogo, os.X_OK):
        sys.exit(f"not built: {args.qrxlogo}")
    ensure_peers()

    work = tempfile.mkdtemp(prefix="qrx-peers-")
    xvfb = None
    try:
        swaplog_lib = build_swaplog(work)
        xvfb, display = start_xvfb(args.size, args.server_cpu)
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, ".config"))
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "QRXLOGO_", "WAYLAND", "XDG_SESSION"))}
        env.update(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   QT_QPA_PLATFORM="xcb")
        ours_argv = pinned([args.qrxlogo] + args.qrxlogo_args.split(), args.cpus)
        gltext_argv = pinned([os.path.join(HACKS, "gltext"), "-root", "-text", "%H:%M:%S"],
                             args.cpus)
        flip_argv = pinned([os.path.join(HACKS, "flipscreen3d"), "-root", "-delay", "0"],
                           args.cpus)
        load = os.getloadavg()
        where = (f"Xvfb {args.size}x24" + (f" on CPU {args.server_cpu}" if args.server_cpu else "") +
                 (f", programs on CPUs {args.cpus}" if args.cpus else ""))
        if args.starts:
            firsts = {"ours": [], "gltext": []}
            for i in range(args.starts):
                for name, argv in (("ours", ours_argv), ("gltext", gltext_argv)):
                    firsts[name].append(first_swap_ms(argv, env, swaplog_lib, work))
                    print(f"start {i + 1} {name}: {firsts[name][-1]:.1f} ms", file=sys.stderr)
            o, g = (sorted(v for v in firsts[n] if v == v) for n in ("ours", "gltext"))
            print(f"\nprocess start to first buffer swap, {args.starts} starts each, {where}, "
                  f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} at the start")
            print(f"ours: median {median(o):.1f} ms ({o[0]:.1f}–{o[-1]:.1f}); gltext: median "
                  f"{median(g):.1f} ms ({g[0]:.1f}–{g[-1]:.1f}); ratio {median(o) / median(g):.2f} "
                  f"(goal ≤ 1.5)")
            return
        results = {name: [] for name in ("gltext", "paced", "ours", "flipscreen3d")}

        def one(name, argv, seconds, windows, r):
            res = run_one(name, argv, env, seconds, windows, swaplog_lib, work, xvfb.pid)
            results[name].append(res)
            print(f"round {r + 1} {name}: " + ", ".join(
                f"{k}={v:.1f}" if isinstance(v, float) else
                f"{k[0]:.0f}-{k[1]:.0f}s: " + " ".join(f"{a}={b:.1f}" for a, b in v.items())
                for k, v in res.items()), file=sys.stderr)
            return res

        for r in range(args.rounds):
            gl = one("gltext", gltext_argv, 21.5, [RUNNING], r)
            fps = gl.get(RUNNING, {}).get("fps", 0.0)
            # Our -delay is the frame timer's period, to the millisecond.
            delay = int(round(1e6 / fps, -3)) if fps > 0 else 0
            one("paced", ours_argv + ["-delay", str(delay)], 21.5, [RUNNING], r)
            one("ours", ours_argv, 21.5, [OPENING, RUNNING], r)
            one("flipscreen3d", flip_argv, 10.5, [OPENING], r)

        def fig(name, key, window=None):
            vals = [(r[window].get(key, float("nan")) if window in r else float("nan"))
                    if window else r[key] for r in results[name]]
            return median(vals), min(vals), max(vals)

        def cell(v, digits=1):
            return f"{v[0]:.{digits}f} ({v[1]:.{digits}f}–{v[2]:.{digits}f})"

        gl_run, paced_run = fig("gltext", "cpu_ms_per_frame", RUNNING), fig("paced", "cpu_ms_per_frame", RUNNING)
        gl_use, paced_use = fig("gltext", "cpu_percent", RUNNING), fig("paced", "cpu_percent", RUNNING)
        gl_fps, paced_fps = fig("gltext", "fps", RUNNING), fig("paced", "fps", RUNNING)
        ours_run = fig("ours", "cpu_ms_per_frame", RUNNING)
        ours_open, flip_open = fig("ours", "cpu_ms_per_frame", OPENING), fig("flipscreen3d", "cpu_ms_per_frame", OPENING)
        ours_first, gl_first, flip_first = (fig(n, "first_swap_ms") for n in ("ours", "gltext", "flipscreen3d"))
        ours_mem, gl_mem, flip_mem = (fig(n, "peak_mb") for n in ("ours", "gltext", "flipscreen3d"))
        print(f"\nmedian of {args.rounds} rounds (min–max), {where}, "
              f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} at the start\n")
        print("| figure | ours | gltext | flipscreen3d | ratio | goal |")
        print("|---|---|---|---|---|---|")
        print(f"| frames/s, running at gltext's rate | {cell(paced_fps)} | {cell(gl_fps)} | | | |")
        print(f"| CPU use, running at gltext's rate, % | {cell(paced_use)} | {cell(gl_use)} | | "
              f"{paced_use[0] / gl_use[0]:.2f} × gltext | ≤ 0.3 |")
        print(f"| CPU ms per frame, running at gltext's rate | {cell(paced_run)} | {cell(gl_run)} | | "
              f"{paced_run[0] / gl_run[0]:.2f} × gltext | |")
        gl_srv, paced_srv = fig("gltext", "server_ms_per_frame", RUNNING), fig("paced", "server_ms_per_frame", RUNNING)
        gl_both, paced_both = fig("gltext", "both_ms_per_frame", RUNNING), fig("paced", "both_ms_per_frame", RUNNING)
        print(f"| X server's CPU ms per frame, running at gltext's rate | {cell(paced_srv)} | "
              f"{cell(gl_srv)} | | {paced_srv[0] / gl_srv[0]:.2f} × gltext | |")
        print(f"| program and X server, CPU ms per frame at gltext's rate | {cell(paced_both)} | "
              f"{cell(gl_both)} | | {paced_both[0] / gl_both[0]:.2f} × gltext | ≤ 0.2 |")
        print(f"| CPU ms per frame, running at our own rate | {cell(ours_run)} | | | | |")
        print(f"| CPU ms per frame, opening | {cell(ours_open)} | | {cell(flip_open)} | "
              f"{ours_open[0] / flip_open[0]:.2f} × flipscreen3d | ≤ 0.6 |")
        for label, window, peer in (("running", RUNNING, "gltext"), ("opening", OPENING, "flipscreen3d")):
            o_cpu, o_fps = fig("ours", "cpu_percent", window), fig("ours", "fps", window)
            p_cpu, p_fps = fig(peer, "cpu_percent", window), fig(peer, "fps", window)
            print(f"| CPU use, {label}, each at its own rate | {o_cpu[0]:.0f} % at {o_fps[0]:.0f} frames/s | " +
                  (f"{p_cpu[0]:.0f} % at {p_fps[0]:.0f} frames/s | |" if peer == "gltext" else
                   f" | {p_cpu[0]:.0f} % at {p_fps[0]:.0f} frames/s |") + " | |")
        print(f"| process start to first buffer swap, ms | {cell(ours_first)} | {cell(gl_first)} | "
              f"{cell(flip_first)} | {ours_first[0] / gl_first[0]:.2f} × gltext | ≤ 1.5 |")
        print(f"| peak resident memory, MB | {cell(ours_mem)} | {cell(gl_mem)} | {cell(flip_mem)} | "
              f"{ours_mem[0] / gl_mem[0]:.2f} × gltext | ≤ 1.1 |")
        for name, label in (("ours", "at our own rate"), ("paced", "at gltext's rate")):
            p99, med = fig(name, "interval_p99_ms", RUNNING), fig(name, "interval_median_ms", RUNNING)
            print(f"\nours, running {label}: frame interval median {med[0]:.2f} ms, 99th percentile "
                  f"{p99[0]:.2f} ms ({p99[0] / med[0]:.2f} × median; goal < 1.5)")
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
