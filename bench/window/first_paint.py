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
# with the quartiles. Given a second velk (an earlier build, say), the two
# are run by turns (in alternating order), so that both see the same load on
# the machine, and the median of the differences of neighbouring runs is
# printed too.
# Platforms:
#   offscreen  Qt's offscreen platform (no display at all)
#   xcb        a private Xvfb, started here with -displayfd -noreset
#
# Usage: bench/window/first_paint.py [path/to/velk [path/to/other/velk]]
#        (RUNS=n, default 30; LINES=n lines per file, default 32767, for
#        instance LINES=1000000 for the 2 x 1 million-line pair)
import os
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
programs = [os.path.abspath(p) for p in sys.argv[1:3]] or [os.path.join(root, "build/rel/app/velk")]
runs = int(os.environ.get("RUNS", "30"))
lines = int(os.environ.get("LINES", "32767"))
for program in programs:
    if not os.access(program, os.X_OK):
        sys.exit("first_paint: no velk at %s (build it: cmake --build build/rel)" % program)


def first_paint_ms(velk, env, a, b):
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


def measure(name, env, a, b):
    """Times every program by turns and prints a line for each."""
    times = [[] for _ in programs]
    for turn in range(runs + 2):
        order = list(enumerate(programs))
        if turn % 2:
            order.reverse()  # neither program always runs right after the other
        for which, velk in order:
            ms = first_paint_ms(velk, env, a, b)
            if turn >= 2:
                times[which].append(ms)
    for which, velk in enumerate(programs):
        q = statistics.quantiles(times[which], n=4)
        print("%-10s %7.1f  [%.1f .. %.1f]  %s" % (name, statistics.median(times[which]), q[0], q[2], velk))
    if len(programs) == 2:
        difference = statistics.median(x - y for x, y in zip(times[0], times[1]))
        print("%-10s %+7.1f  (first minus second, median of the run-by-run differences)" % (name, difference))


def x_answers(number):
    """Whether a client can connect to the X server of display `number`: the
    connection set-up over its local socket is accepted."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            client.settimeout(2)
            client.connect("/tmp/.X11-unix/X%d" % number)
            # Byte order 'l', protocol 11.0, no authorisation.
            client.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0))
            return client.recv(1) == b"\x01"
    except OSError:
        return False


def start_xvfb():
    """A private X server on the first free display; returns (process, display).

    -displayfd: the server binds the first display no other server holds and
    writes its number to the pipe. -noreset: by default the server resets
    when its last client leaves and drops the clients that connected
    meanwhile, so that a run starting just as the one before ended found no
    display. The server is taken only once a client can connect to it; one
    that died (another server starting at the same moment beat it to its
    display) or that does not serve within 20 s is replaced by a new one
    (three tries), as tests/lib/xsession.sh does."""
    if not shutil.which("Xvfb"):
        return None, None
    for _ in range(3):
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
                                   "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write)
        deadline = time.monotonic() + 20
        number = b""
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read], [], [], 0.1)
            if ready:
                chunk = os.read(read, 16)
                if not chunk:
                    break  # the server ended
                number += chunk
        os.close(read)
        if number.strip().isdigit():
            while server.poll() is None and time.monotonic() < deadline:
                if x_answers(int(number)):
                    return server, ":" + number.decode().strip()
                time.sleep(0.1)
        server.kill()
        server.wait()
    return None, None


def main():
    work = tempfile.mkdtemp(prefix="velk-first-paint-")
    server = None
    try:
        subprocess.run([sys.executable, os.path.join(root, "bench/tools/make_pairs.py"), work, str(lines)],
                       check=True)
        a, b = os.path.join(work, "typical.a"), os.path.join(work, "typical.b")
        base = dict(os.environ)
        base.update({"VELK_BENCH_FIRST_PAINT": "1", "XDG_CONFIG_HOME": os.path.join(work, "config"),
                     "HOME": work, "LC_ALL": "C.UTF-8"})
        os.makedirs(base["XDG_CONFIG_HOME"], exist_ok=True)
        print("start to first painted composite, ms (median [quartiles] of %d runs), typical pair of 2 x %d lines, "
              "%d bytes" % (runs, lines, os.path.getsize(a) + os.path.getsize(b)))
        env = dict(base, QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)
        measure("offscreen", env, a, b)
        server, display = start_xvfb()
        if server:
            env = dict(base, QT_QPA_PLATFORM="xcb", DISPLAY=display)
            measure("xcb", env, a, b)
        else:
            print("xcb        (no Xvfb)")
    finally:
        if server:
            server.kill()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
