#!/usr/bin/env python3
# Real pairs of consecutive versions for the matching-quality benchmark
# (bench/engine/gapmatch_bench.cpp): every text file that a commit of the
# given git repositories changed, as it was before (<k>.a) and after (<k>.b)
# the commit, taken along the first parent. Written into the folder given
# as the first argument, with a manifest, "pairs.txt", of one line a pair:
#
#   <k> <git-minimal> <diff-d> <repository>:<commit>:<path>
#
# where the two numbers are the changed lines (deleted plus added) that
# `git diff --minimal --no-index` and `diff -d` find, blanks and case
# compared exactly. Binary files, files over MAX_BYTES, pairs of equal
# texts and pairs seen before (the same two texts) are left out; at most
# MAX_PAIRS pairs come from one repository.
#
# A source given as versions:DIR1,DIR2,... names folders that hold
# consecutive versions of the same tree (such as the standard libraries of
# successive Python releases): each .py, .c and .h file that two
# neighbouring folders both hold, under the same relative name, is a pair.
#
# Usage: history_pairs.py FOLDER SOURCE...
import os
import subprocess
import sys

MAX_BYTES = 1 << 20
MAX_PAIRS = int(os.environ.get("VELK_BENCH_MAX_PAIRS", "4000"))


def changed_files(repo):
    """(parent, commit, path) of every file a commit changed, newest first."""
    log = subprocess.run(["git", "-C", repo, "log", "--first-parent", "-m", "--no-renames",
                          "--diff-filter=M", "--name-only", "--format=@%H %P"],
                         capture_output=True, check=True).stdout.decode("utf-8", "replace")
    commit = parent = None
    for line in log.splitlines():
        if line.startswith("@"):
            words = line[1:].split()
            commit, parent = words[0], words[1] if len(words) > 1 else None
        elif line and parent:
            yield parent, commit, line


class Blobs:
    """The texts of REV:PATH, read through one `git cat-file --batch`."""

    def __init__(self, repo):
        self.process = subprocess.Popen(["git", "-C", repo, "cat-file", "--batch"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def read(self, name):
        self.process.stdin.write(name.encode() + b"\n")
        self.process.stdin.flush()
        header = self.process.stdout.readline().split()
        if len(header) < 3 or header[1] != b"blob":
            return None
        size = int(header[2])
        data = self.process.stdout.read(size)
        self.process.stdout.read(1)  # the LF after the contents
        return data

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def version_pairs(folders):
    """(name, before, after) of each source file two neighbouring folders both hold."""
    for older, newer in zip(folders, folders[1:]):
        for root, dirs, files in os.walk(older):
            dirs[:] = sorted(d for d in dirs if d not in ("site-packages", "__pycache__"))
            for name in sorted(files):
                if not name.endswith((".py", ".c", ".h")):
                    continue
                before = os.path.join(root, name)
                relative = os.path.relpath(before, older)
                after = os.path.join(newer, relative)
                if os.path.isfile(after) and not os.path.islink(before):
                    yield "%s..%s/%s" % (os.path.basename(older), os.path.basename(newer), relative), before, after


def read_file(name):
    with open(name, "rb") as f:
        return f.read()


def changed_lines(a, b):
    git = subprocess.run(["git", "diff", "--no-index", "--minimal", "--numstat", a, b],
                         capture_output=True).stdout.split()
    if len(git) < 2 or git[0] == b"-":
        return None
    plain = subprocess.run(["diff", "-d", a, b], capture_output=True).stdout
    counted = sum(1 for line in plain.split(b"\n") if line.startswith((b"<", b">")))
    return int(git[0]) + int(git[1]), counted


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    seen = set()
    k = 0
    with open(os.path.join(folder, "pairs.txt"), "w") as manifest:
        for source in sys.argv[2:]:
            if source.startswith("versions:"):
                texts = ((name, lambda a=a: read_file(a), lambda b=b: read_file(b))
                         for name, a, b in version_pairs(source[len("versions:"):].split(",")))
                blobs = None
            else:
                blobs = Blobs(source)
                texts = (("%s:%s:%s" % (os.path.basename(source), commit[:10], path),
                          lambda parent=parent, path=path: blobs.read(parent + ":" + path),
                          lambda commit=commit, path=path: blobs.read(commit + ":" + path))
                         for parent, commit, path in changed_files(source))
            taken = 0
            for name, read_before, read_after in texts:
                if taken >= MAX_PAIRS:
                    break
                before, after = read_before(), read_after()
                if before is None or after is None or before == after:
                    continue
                if len(before) > MAX_BYTES or len(after) > MAX_BYTES or b"\0" in before or b"\0" in after:
                    continue
                key = (hash(before), hash(after))
                if key in seen:
                    continue
                seen.add(key)
                a, b = os.path.join(folder, "%d.a" % k), os.path.join(folder, "%d.b" % k)
                with open(a, "wb") as f:
                    f.write(before)
                with open(b, "wb") as f:
                    f.write(after)
                counts = changed_lines(a, b)
                if counts is None:
                    os.remove(a)
                    os.remove(b)
                    continue
                manifest.write("%d %d %d %s\n" % (k, counts[0], counts[1], name))
                k += 1
                taken += 1
            if blobs:
                blobs.close()


if __name__ == "__main__":
    main()
