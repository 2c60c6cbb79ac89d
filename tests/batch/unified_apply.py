#!/usr/bin/env python3
"""velk -u writes patches that patch and git apply take: for a table of
generated pairs (CR LF, no final newline, empty files, /dev/null, NUL bytes
with --text, moved blocks, a closing 0x1A, and lines that the comparison
options match though their bytes differ) and a few hundred random pairs,
applying velk's patch to FILE_A with GNU patch and with git apply gives
FILE_B byte for byte, and velk's exit status says whether the files differ.

Usage: unified_apply.py path/to/velk
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

VELK = sys.argv[1]

# The option sets each pair is compared under: matching changes, the patch
# must not.
OPTION_SETS = [
    ["--no-ignore-all-blanks", "--no-ignore-leading-blanks", "--no-ignore-trailing-blanks", "--case-sensitive"],
    ["-w"],
    ["-i", "--ignore-leading-blanks", "-Z", "--no-ignore-all-blanks"],
    ["-w", "-i", "--interleave", "-U", "0"],
    ["--unified=8", "--no-ignore-all-blanks"],
]

LINES = [f"line {n}\n".encode() for n in range(1, 41)]


def joined(lines):
    return b"".join(lines)


TABLE = [
    ("one change", joined(LINES), joined(LINES[:9] + [b"changed\n"] + LINES[10:])),
    ("changes far apart", joined(LINES), joined([b"top\n"] + LINES[1:20] + LINES[21:] + [b"end\n"])),
    ("crlf", joined(l.replace(b"\n", b"\r\n") for l in LINES[:8]),
     joined(l.replace(b"\n", b"\r\n") for l in LINES[:3] + [b"x\n"] + LINES[4:8])),
    ("crlf against lf", joined(LINES[:6]), joined(l.replace(b"\n", b"\r\n") for l in LINES[:6])),
    ("no final newline in a", joined(LINES[:5])[:-1], joined(LINES[:5])),
    ("no final newline in b", joined(LINES[:5]), joined(LINES[:5])[:-1]),
    ("no final newline in both", b"a\nb\nc", b"a\nB\nc"),
    ("last lines differ without newline", b"a\nb", b"a\nc"),
    ("empty a", b"", joined(LINES[:4])),
    ("empty b", joined(LINES[:4]), b""),
    ("moved block", joined(LINES[:30]), joined(LINES[20:30] + LINES[:20])),
    ("blanks and case only", b"a b\nC\n  d\ne \n", b"ab\nc\nd\ne\n"),
    ("closing end byte", b"a\nb\n\x1a", b"a\nb\n"),
    ("end byte on the last line", b"a\nb", b"a\nb\x1a"),
    ("nul bytes", b"a\0b\nc\n\0\n", b"a\0b\nC\n\0\n\0"),
    ("repeated lines", b"x\n" * 10, b"x\n" * 7 + b"y\n" + b"x\n" * 3),
]


def random_pairs(count):
    rng = random.Random(27)
    pool = [b"alpha\n", b"alpha \n", b"ALPHA\n", b"\tbeta\n", b"beta\n", b"\n", b"gamma\r\n", b"delta\n",
            b"x\0y\n", b"epsilon\n"]
    pairs = []
    for n in range(count):
        a = [rng.choice(pool) for _ in range(rng.randrange(0, 30))]
        b = list(a)
        for _ in range(rng.randrange(0, 6)):
            at = rng.randrange(0, len(b) + 1)
            action = rng.randrange(3)
            if action == 0:
                b.insert(at, rng.choice(pool))
            elif b and at < len(b):
                if action == 1:
                    del b[at]
                else:
                    b[at] = rng.choice(pool)
        ta, tb = joined(a), joined(b)
        if rng.randrange(4) == 0 and ta:
            ta = ta[:-1]
        if rng.randrange(4) == 0 and tb:
            tb = tb[:-1]
        pairs.append((f"random {n}", ta, tb))
    return pairs


def run(args, cwd, stdin=None):
    return subprocess.run(args, cwd=cwd, stdin=stdin, capture_output=True)


def check(work, name, a, b, options, failures):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "a.txt"), "wb") as f:
        f.write(a)
    with open(os.path.join(work, "b.txt"), "wb") as f:
        f.write(b)
    velk = run([VELK, "-u", "--text", *options, "-L", "a/f", "-L", "b/f", "a.txt", "b.txt"], work)
    expected_status = 0 if a == b else 1
    if velk.returncode != expected_status:
        failures.append(f"{name} {options}: velk exit {velk.returncode}: {velk.stderr.decode(errors='replace')}")
        return
    if (velk.stdout == b"") != (a == b):
        failures.append(f"{name} {options}: patch of {len(velk.stdout)} bytes")
        return
    patch_file = os.path.join(work, "p.diff")
    with open(patch_file, "wb") as f:
        f.write(velk.stdout)
    # GNU patch, writing the result beside the original.
    with open(patch_file, "rb") as f:
        applied = run(["patch", "-s", "--binary", "-o", "out.txt", "a.txt"], work, stdin=f)
    out = os.path.join(work, "out.txt")
    got = open(out, "rb").read() if os.path.exists(out) else None
    if applied.returncode != 0 or got != b:
        failures.append(f"{name} {options}: patch exit {applied.returncode}, "
                        f"{applied.stdout.decode(errors='replace')}{applied.stderr.decode(errors='replace')}"
                        f" result {got!r}, expected {b!r}")
    # git apply, on the file it names (a/f with its first component taken off).
    if a == b:
        return
    with open(os.path.join(work, "f"), "wb") as f:
        f.write(a)
    applied = run(["git", "apply", "--unidiff-zero", "p.diff"], work)
    got = open(os.path.join(work, "f"), "rb").read() if os.path.exists(os.path.join(work, "f")) else b""
    if applied.returncode != 0 or got != b:
        failures.append(f"{name} {options}: git apply exit {applied.returncode}, "
                        f"{applied.stderr.decode(errors='replace')} result {got!r}, expected {b!r}")


def main():
    failures = []
    base = tempfile.mkdtemp(prefix="velk-unified-")
    home = os.path.join(base, "home")
    os.makedirs(home)
    # No profile of the user's: the comparison options are the ones given.
    os.environ.update({"HOME": home, "XDG_CONFIG_HOME": home, "LC_ALL": "C", "GIT_CONFIG_NOSYSTEM": "1"})
    try:
        pairs = TABLE + random_pairs(300)
        for index, (name, a, b) in enumerate(pairs):
            option_sets = OPTION_SETS if index < len(TABLE) else [OPTION_SETS[index % len(OPTION_SETS)]]
            for options in option_sets:
                check(os.path.join(base, "work"), name, a, b, options, failures)
        # /dev/null as FILE_A: the patch creates the file.
        work = os.path.join(base, "null")
        os.makedirs(work)
        with open(os.path.join(work, "b.txt"), "wb") as f:
            f.write(b"new\nfile")
        velk = run([VELK, "-u", "/dev/null", "b.txt"], work)
        lines = velk.stdout.split(b"\n")
        if velk.returncode != 1 or not lines[0].startswith(b"--- /dev/null\t") or \
                not lines[1].startswith(b"+++ b.txt\t") or lines[2] != b"@@ -0,0 +1,2 @@":
            failures.append(f"/dev/null: exit {velk.returncode}, {velk.stdout!r}")
        else:
            open(os.path.join(work, "empty"), "wb").close()
            with subprocess.Popen(["patch", "-s", "-o", "out", "empty"], cwd=work, stdin=subprocess.PIPE) as p:
                p.communicate(velk.stdout)
            if open(os.path.join(work, "out"), "rb").read() != b"new\nfile":
                failures.append("/dev/null: patch did not create the file")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for failure in failures[:20]:
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print(f"{len(TABLE) * len(OPTION_SETS) + 300} patches applied by patch and git apply")
    return 0


sys.exit(main())
