#!/usr/bin/env python3
"""Our saver natively on Wayland and through XWayland, beside gltext through XWayland, in one
headless sway session (one output of 1920x1080 unless --size says otherwise).

Times process start to the first buffer swap (--starts N rounds, the three programs in turn, with
XWayland already running), then runs each program --rounds times for 21 s and reports its frames
per second and CPU per frame over 11 s to 21 s, with sway's and XWayland's CPU beside it. Frames
are counted by the peer benchmark's preloaded counter (bench/peers/swaplog.c); CPU comes from
/proc. gltext runs as `gltext -window -text '%H:%M:%S'`, made full screen by sway. Sway refuses to
run as root: run this as an ordinary user (as root, `runuser -u USER -- python3 ...`); it keeps
everything in a private folder of its own, removed at the end. Reports figures only.

Usage: bench/wayland/xwayland_bench.py --qrxlogo PATH [--starts N] [--rounds N] [--cpus 0,1]
                                       [--size WxH]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peers"))
import peer_bench as pb  # noqa: E402

GLTEXT = os.path.join(pb.HACKS, "gltext")


def start_sway(run_dir, size):
    config = os.path.join(run_dir, "sway.config")
    with open(config, "w") as f:
        f.write(f"output HEADLESS-1 mode {size} position 0 0 bg #3465a4 solid_color\n"
                "default_border none\n"
                "for_window [class=\".*\"] fullscreen enable\n"
                "for_window [app_id=\".*\"] fullscreen enable\n"
                f"exec sh -c 'echo $DISPLAY > {run_dir}/display'\n")
    env = dict(os.environ, XDG_RUNTIME_DIR=run_dir, HOME=run_dir, WLR_BACKENDS="headless",
               WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS="1")
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    sway = subprocess.Popen(["sway", "-c", config], env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(run_dir, "sway.log"), "w"))
    socket = display = None
    for _ in range(200):
        socks = [n for n in os.listdir(run_dir) if n.startswith("wayland-") and
                 not n.endswith(".lock")]
        if socks:
            socket = socks[0]
        path = os.path.join(run_dir, "display")
        if os.path.exists(path):
            display = open(path).read().strip() or None
        if socket and display:
            break
        time.sleep(0.05)
    if not (socket and display):
        sway.terminate()
        sway.wait()
        sys.exit("sway did not come up (see its log)")
    return sway, env, socket, display


def xwayland_pid():
    """Our session's XWayland: sway starts it through a child of its own, so it is found by name
    and by user (this user runs only this session's)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/comm") as f:
                comm = f.read().strip()
            owner = os.stat(f"/proc/{pid}").st_uid
        except OSError:
            continue
        if comm == "Xwayland" and owner == os.getuid():
            return int(pid)
    return None


def run_one(argv, env, swaplog_lib, run_dir, servers):
    proc, log, t0 = pb.start_counted(argv, env, swaplog_lib, os.path.join(run_dir, "run.swaplog"))
    marks = {}
    for mark in pb.RUNNING:
        while time.monotonic() - t0 < mark and proc.poll() is None:
            time.sleep(0.01)
        if proc.poll() is not None:
            break
        marks[mark] = (log.count(), pb.cpu_seconds(proc.pid),
                       [pb.cpu_seconds(p) for p in servers])
    pb.stop(proc)
    if len(marks) < 2:
        return None
    (f0, c0, s0), (f1, c1, s1) = marks[pb.RUNNING[0]], marks[pb.RUNNING[1]]
    frames = max(f1 - f0, 1)
    return {"fps": frames / (pb.RUNNING[1] - pb.RUNNING[0]),
            "cpu_ms": (c1 - c0) * 1000 / frames,
            "servers_ms": sum(b - a for a, b in zip(s0, s1)) * 1000 / frames}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qrxlogo", required=True)
    ap.add_argument("--starts", type=int, default=6)
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--cpus", default="0,1")
    ap.add_argument("--size", default="1920x1080")
    args = ap.parse_args()
    if os.geteuid() == 0:
        sys.exit("sway refuses to run as root: run this as an ordinary user")
    if not os.access(GLTEXT, os.X_OK):
        sys.exit(f"{GLTEXT} is missing (Debian package xscreensaver-gl)")
    qrxlogo = os.path.abspath(args.qrxlogo)
    w, h = args.size.split("x")
    load = os.getloadavg()
    run_dir = tempfile.mkdtemp(prefix="qrx-wlbench-")
    os.chmod(run_dir, 0o700)
    sway = None
    try:
        swaplog_lib = pb.build_swaplog(run_dir)
        sway, env, socket, display = start_sway(run_dir, args.size)
        native = dict(env, WAYLAND_DISPLAY=socket)
        xenv = dict(env, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        programs = [
            ("ours natively", pb.pinned([qrxlogo, "/s"], args.cpus), native),
            ("ours through XWayland", pb.pinned([qrxlogo, "/s"], args.cpus), xenv),
            ("gltext through XWayland",
             pb.pinned([GLTEXT, "-window", "-geometry", f"{w}x{h}+0+0", "-text", "%H:%M:%S"],
                       args.cpus), xenv),
        ]
        # XWayland starts on the first X client; start it before anything is timed.
        subprocess.run(["xdpyinfo"], env=xenv, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        xpid = xwayland_pid()
        servers = [sway.pid] + ([xpid] if xpid else [])
        print(f"load average at start: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; "
              f"{args.size}, programs on CPUs {args.cpus}; XWayland pid {xpid}")
        starts = {name: [] for name, _, _ in programs}
        for _ in range(args.starts):
            for name, argv, penv in programs:
                starts[name].append(pb.first_swap_ms(argv, penv, swaplog_lib, run_dir))
        runs = {name: [] for name, _, _ in programs}
        for _ in range(args.rounds):
            for name, argv, penv in programs:
                r = run_one(argv, penv, swaplog_lib, run_dir, servers)
                if r:
                    runs[name].append(r)
        print("| | first frame (median, range) | frames/s running | CPU per running frame, "
              "program | sway and XWayland |")
        print("|---|---|---|---|---|")
        for name, _, _ in programs:
            s = [v for v in starts[name] if v == v]
            first = (f"{statistics.median(s) / 1000:.3f} s ({min(s) / 1000:.3f}-"
                     f"{max(s) / 1000:.3f})") if s else "none"
            rs = runs[name]
            if rs:
                med = {k: statistics.median(r[k] for r in rs) for k in rs[0]}
                print(f"| {name} | {first} | {med['fps']:.0f} | {med['cpu_ms']:.1f} ms | "
                      f"{med['servers_ms']:.1f} ms |")
            else:
                print(f"| {name} | {first} | no frames | | |")
        load = os.getloadavg()
        print(f"load average at end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    finally:
        if sway:
            sway.terminate()
            try:
                sway.wait(timeout=5)
            except subprocess.TimeoutExpired:
                sway.kill()
                sway.wait()
        shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
