#!/usr/bin/env python3
"""velk over two folders against GNU diff on generated trees.

`velk --brief A B` must print byte for byte what `diff -rq A B` prints, with
the same exit status, and `velk -ru A B` (and -ruN) what `diff -ru` (-ruN)
prints where Velk's hunks are diff's: trees with nested folders, entries on
one side only, type clashes, fifos, links to files, links to folders inside
the tree, loops, dangling links, empty folders and names with blanks, and
random trees whose files differ by one changed line each. Where Velk differs
from diff on purpose (a link to a folder outside its tree is not followed; a
loop is never walked), its own output is checked. Trouble goes to standard
error as "velk: NAME: REASON" where diff writes "diff: NAME: REASON".

Usage: folders_vs_diff.py path/to/velk
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

VELK = sys.argv[1]
failures = []


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode() if isinstance(text, str) else text)


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def expect_same(what, cwd, velk_args, diff_args):
    v = run([VELK, *velk_args], cwd)
    d = run(["diff", *diff_args], cwd)
    d_err = d[2].replace(b"diff: ", b"velk: ")
    if v[0] != d[0] or v[1] != d[1] or sorted(v[2].splitlines()) != sorted(d_err.splitlines()):
        failures.append(f"{what}: velk {velk_args} exit {v[0]}, diff exit {d[0]}\n--- velk\n"
                        f"{v[1].decode(errors='replace')}{v[2].decode(errors='replace')}--- diff\n"
                        f"{d[1].decode(errors='replace')}{d[2].decode(errors='replace')}")


def expect(what, cwd, velk_args, status, out, err=b""):
    v = run([VELK, *velk_args], cwd)
    if v[0] != status or v[1] != out or v[2] != err:
        failures.append(f"{what}: exit {v[0]} (expected {status})\n{v[1].decode(errors='replace')}"
                        f"{v[2].decode(errors='replace')}--- expected\n{out.decode()}{err.decode()}")


def fixed_trees(base):
    """Every kind of entry the scan tells apart, in both trees."""
    top = os.path.join(base, "fixed")
    a, b = os.path.join(top, "a"), os.path.join(top, "b")
    for t in (a, b):
        os.makedirs(os.path.join(t, "sub", "deeper"))
        os.makedirs(os.path.join(t, "empty folder"))
        write(os.path.join(t, "same"), "same\n")
        write(os.path.join(t, "sub", "deeper", "kept"), "kept\n")
        os.symlink("sub", os.path.join(t, "link to sub"))
        os.symlink("..", os.path.join(t, "sub", "loop"))
        os.mkfifo(os.path.join(t, "fifo"))
    write(os.path.join(a, "sub", "f"), "one\ntwo\nthree\n")
    write(os.path.join(b, "sub", "f"), "one\n2\nthree\n")
    write(os.path.join(a, "name with blanks"), "a\n")
    write(os.path.join(b, "name with blanks"), "b\n")
    write(os.path.join(a, "only in a"), "x\n")
    write(os.path.join(a, "only folder", "inside", "deep"), "d\n")
    write(os.path.join(b, "only in b"), "y\n")
    os.makedirs(os.path.join(a, "clash"))
    write(os.path.join(b, "clash"), "c\n")
    write(os.path.join(a, "empty clash"), "")
    os.makedirs(os.path.join(b, "empty clash"))
    os.mkfifo(os.path.join(a, "fifo clash"))
    write(os.path.join(b, "fifo clash"), "f\n")
    os.symlink("same", os.path.join(a, "file link"))
    write(os.path.join(b, "file link"), "same\n")
    os.symlink("sub/f", os.path.join(a, "link to changed"))
    os.symlink("sub/f", os.path.join(b, "link to changed"))
    os.symlink("nowhere", os.path.join(a, "dangling"))
    write(os.path.join(b, "dangling"), "d\n")
    os.symlink("nowhere", os.path.join(a, "dangling alone"))
    write(os.path.join(a, "binary"), b"a\0b\n")
    write(os.path.join(b, "binary"), b"a\0c\n")
    write(os.path.join(a, "no newline"), "last")
    write(os.path.join(b, "no newline"), "last\n")
    write(os.path.join(b, "empty only in b"), "")
    for options in (["-rq"], ["-ru"], ["-ruN"], ["-rqN"]):
        velk = ["--brief" if o == "-rq" else o for o in options]
        expect_same(f"fixed trees {options}", top, velk + ["a", "b"], options + ["a", "b"])
    expect_same("fixed trees with slashes", top, ["--brief", "a/", "b//"], ["-rq", "a/", "b//"])
    expect_same("fixed trees reversed", top, ["--brief", "b", "a"], ["-rq", "b", "a"])
    expect_same("fixed trees from outside", base, ["--brief", "fixed/a", "fixed/b"],
                ["-rq", "fixed/a", "fixed/b"])
    # The listing: each differing file's listing after a line naming the pair
    # (sub/loop leads out of the trees a/sub and b/sub: a link, the same in both).
    out = run([VELK, "--listing", "--color=never", "a/sub", "b/sub"], top)
    if out[0] != 1 or b"diff --listing --color=never a/sub/f b/sub/f\n=     1     1 |one\n" not in out[1] or \
            b"-     2     - |two\n+     -     2 |2\n" not in out[1]:
        failures.append(f"listing of folders: exit {out[0]}\n{out[1].decode(errors='replace')}")


def velk_own_rules(base):
    """Where Velk follows its own rules for links and loops."""
    top = os.path.join(base, "links")
    outside = os.path.join(base, "outside")
    write(os.path.join(outside, "one", "x"), "1\n")
    write(os.path.join(outside, "two", "x"), "2\n")
    a, b = os.path.join(top, "a"), os.path.join(top, "b")
    os.makedirs(a)
    os.makedirs(b)
    os.symlink(os.path.join(outside, "one"), os.path.join(a, "out same"))
    os.symlink(os.path.join(outside, "one"), os.path.join(b, "out same"))
    os.symlink(os.path.join(outside, "one"), os.path.join(a, "out differs"))
    os.symlink(os.path.join(outside, "two"), os.path.join(b, "out differs"))
    os.symlink(os.path.join(outside, "one"), os.path.join(a, "out against folder"))
    os.makedirs(os.path.join(b, "out against folder"))
    os.symlink(".", os.path.join(a, "self"))
    os.makedirs(os.path.join(b, "self"))
    expect("links and loops", top, ["--brief", "a", "b"], 2,
           b"File a/out against folder is a symbolic link while file b/out against folder is a directory\n"
           b"Symbolic links a/out differs and b/out differs differ\n",
           b"velk: a/self: recursive directory loop\n")
    expect("equal trees", base, ["--brief", "outside/one", "outside/one"], 0, b"")
    expect("composite of folders", top, ["--composite", "a", "b"], 2, b"",
           b"velk: --composite takes two files, not two folders: use --brief, --listing or -u\n")


def random_tree_pairs(base, count):
    rng = random.Random(27)
    names = ["alpha", "beta", "gamma", "d e l t a", "Epsilon", "zeta.txt", ".hidden", "eta-1", "eta_2", "t h"]
    for n in range(count):
        top = os.path.join(base, f"random{n}")
        a, b = os.path.join(top, "a"), os.path.join(top, "b")
        os.makedirs(a)
        os.makedirs(b)

        def fill(folder_a, folder_b, depth):
            for name in rng.sample(names, rng.randrange(1, 6)):
                choice = rng.randrange(10)
                pa, pb = os.path.join(folder_a, name), os.path.join(folder_b, name)
                if choice < 2 and depth < 3:
                    os.makedirs(pa)
                    os.makedirs(pb)
                    fill(pa, pb, depth + 1)
                    continue
                lines = [f"{name} line {i}\n" for i in range(rng.randrange(0, 12))]
                if choice == 2:
                    write(pa, "".join(lines))
                elif choice == 3:
                    write(pb, "".join(lines))
                elif choice == 4 and depth < 3:
                    os.makedirs(pa)
                    write(pb, "".join(lines))
                else:
                    write(pa, "".join(lines))
                    if lines and choice >= 7:
                        lines[rng.randrange(len(lines))] = "changed line\n"
                    write(pb, "".join(lines))

        fill(a, b, 0)
        for options in (["-rq"], ["-ru"], ["-ruN"]):
            velk = ["--brief" if o == "-rq" else o for o in options]
            expect_same(f"random trees {n} {options}", top, velk + ["a", "b"], options + ["a", "b"])


def main():
    base = tempfile.mkdtemp(prefix="velk-folders-")
    home = os.path.join(base, "home")
    os.makedirs(home)
    os.environ.update({"HOME": home, "XDG_CONFIG_HOME": home, "LC_ALL": "C", "TZ": "UTC"})
    try:
        fixed_trees(base)
        velk_own_rules(base)
        random_tree_pairs(base, 40)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for failure in failures[:10]:
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("velk over folders writes what diff -r writes")
    return 0


sys.exit(main())
