#!/usr/bin/env python3
# Window start-up: the time from starting `velk A B` to the first composite
# on the screen, on the typical pair of bench/tools/make_pairs.py (2 x 32767
# lines, about 2.6 MB).
#
# The program is started with VELK_BENCH_FIRST_PAINT=1, which makes the
# window end right after its first composite paint and write the
# CLOCK_MONOTONIC time of that moment to standard error; the time noted here
# just before starting it, on the same clock, is subtracted. Each platform
# is timed RUNS times (after two warm-up runs) and the median is printed,
# with the quartiles:
#   offscreen  Qt's offscreen platform (no display at all)
#   xcb        a private Xvfb, started here with -displayfd
#
# Usage: bench/window/first_paint.py [path/to/velk]   (RUNS=n, default 30)
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
velk = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/rel/app/velk"))
runs = int(os.environ.get("RUNS", "30"))
if not os.access(velk, os.X_OK):
    sys.exit("first_paint: no velk at %s (build it: cmake --build build/rel)" % velk)


def first_paint_ms(env, a, b):
    """One run: milliseconds from the start to the first composite paint."""
    start = time.monotonic_ns()
    try:
        run = subprocess.run([velk, a, b], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, timeout=20)
    except subprocess.TimeoutExpired:
        sys.exit("first_paint: velk did not end after its first paint (built without the hook?)")
    for line in run.stderr.decode(errors="replace").splitlines():
        if line.startswith("velk-first-paint "):
            return (int(line.split()[1]) - start) / 1e6
    sys.exit("first_paint: velk ended (status %d) without painting a composite:\n%s" %
             (run.returncode, run.stderr.decode(errors="replace")))


def measure(env, a, b):
    for _ in range(2):
        first_paint_ms(env, a, b)
    times = sorted(first_paint_ms(env, a, b) for _ in range(runs))
    q = statistics.quantiles(times, n=4)
    return statistics.median(times), q[0], q[2]


def start_xvfb():
    """A private X server on the first free display; returns (process, display)."""
    if not shutil.which("Xvfb"):
        return None, None
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        return None, None
    return server, ":" + number.decode().strip()


def main():
    work = tempfile.mkdtemp(prefix="velk-first-paint-")
    server = None
    try:
        subprocess.run([sys.executable, os.path.join(root, "bench/tools/make_pairs.py"), work], check=True)
        a, b = os.path.join(work, "typical.a"), os.path.join(work, "typical.b")
        base = dict(os.environ)
        base.update({"VELK_BENCH_FIRST_PAINT": "1", "XDG_CONFIG_HOME": os.path.join(work, "config"),
                     "HOME": work, "LC_ALL": "C.UTF-8"})
        os.makedirs(base["XDG_CONFIG_HOME"], exist_ok=True)
        print("start to first painted composite, ms (median [quartiles] of %d runs), typical pair, %d bytes" %
              (runs, os.path.getsize(a) + os.path.getsize(b)))
        env = dict(base, QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)
        print("%-10s %7.1f  [%.1f .. %.1f]" % (("offscreen",) + measure(env, a, b)))
        server, display = start_xvfb()
        if server:
            env = dict(base, QT_QPA_PLATFORM="xcb", DISPLAY=display)
            print("%-10s %7.1f  [%.1f .. %.1f]" % (("xcb",) + measure(env, a, b)))
        else:
            print("xcb        (no Xvfb)")
    finally:
        if server:
            server.kill()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
