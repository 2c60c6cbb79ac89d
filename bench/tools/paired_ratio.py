#!/usr/bin/env python3
# The time of one command over another's, measured in pairs: each round
# runs both, right after each other and in alternating order, and the
# median of the rounds' ratios is printed. On a shared machine whose speed
# drifts from one second to the next, two medians taken a minute apart can
# differ by more than the programs do; the two runs of a round see the
# same machine.
#
# Usage: paired_ratio.py RUNS COMMAND... -- OTHER_COMMAND...
# Standard output and error of both go to /dev/null (with OUTPUT=pipe,
# standard output goes into a pipe that this program reads as it fills, as
# a pager or git reads it); the first three rounds are warm-up.
import os
import statistics
import sys
import time


def run_once(argv, devnull):
    if os.environ.get("OUTPUT") == "pipe":
        return run_into_pipe(argv, devnull)
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - start


# The command's standard output into a pipe read here to its end; the time
# runs to the command's exit.
def run_into_pipe(argv, devnull):
    reading, writing = os.pipe()
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, writing, 1), (os.POSIX_SPAWN_DUP2, devnull, 2),
        (os.POSIX_SPAWN_CLOSE, reading)])
    os.close(writing)
    while os.read(reading, 1 << 16):
        pass
    os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    os.close(reading)
    return elapsed


def main():
    runs = int(sys.argv[1])
    words = sys.argv[2:]
    cut = words.index("--")
    first, second = words[:cut], words[cut + 1:]
    devnull = os.open(os.devnull, os.O_WRONLY)
    ratios = []
    for round_number in range(runs + 3):
        if round_number % 2:
            b = run_once(second, devnull)
            a = run_once(first, devnull)
        else:
            a = run_once(first, devnull)
            b = run_once(second, devnull)
        if round_number >= 3:
            ratios.append(a / b)
    print("%.2f" % statistics.median(ratios))


main()
