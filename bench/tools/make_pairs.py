#!/usr/bin/env python3
# The pairs of files on which the command-line tools and the window are
# timed, written into the folder given as the first argument as
# <pair>.a and <pair>.b. Each file has 32767 lines of about 40 bytes that
# look like program text, or as many as the optional second argument says
# (1000000 for the large pairs); the same seed and count give the same bytes
# on every run. The pairs are described in bench/tools/compare_tools.sh.
#
# Usage: make_pairs.py FOLDER [LINES]
import os, random, sys

work = sys.argv[1]
LINES = int(sys.argv[2]) if len(sys.argv) > 2 else 32767
rng = random.Random(20261222)
WORDS = ["value", "count", "table", "offset", "limit", "index", "result", "buffer",
         "length", "next", "first", "last", "node", "entry", "size", "total"]

# Distinct lines that look like program text, about 40 bytes with the LF.
serial = 0
def fresh():
    global serial
    serial += 1
    a, b = rng.choice(WORDS), rng.choice(WORDS)
    shape = rng.randrange(4)
    if shape == 0:
        line = "    %s%d = %s(%d);" % (a, serial, b, rng.randrange(1000))
    elif shape == 1:
        line = "\tif (%s%d > %s) {" % (a, serial, b)
    elif shape == 2:
        line = "        return %s[%d] + %s;" % (a, serial, b)
    else:
        line = "    %s%d += %s * %d;" % (a, serial, b, rng.randrange(100))
    return line + " // " + rng.choice(WORDS) + "\n"

def write(name, lines):
    with open(os.path.join(work, name), "w") as f:
        f.writelines(lines)

a = [fresh() for _ in range(LINES)]

# typical: about one line in a hundred changed, deleted or inserted (so
# File B keeps the length), and four blocks of 100 to 400 lines moved.
b = list(a)
for _ in range(LINES // 100):
    i = rng.randrange(len(b))
    kind = rng.randrange(3)
    if kind == 0:
        b[i] = fresh()
    elif kind == 1:
        del b[i]
        b.insert(rng.randrange(len(b)), fresh())
    else:
        b.insert(i, fresh())
        del b[rng.randrange(len(b))]
for _ in range(4):
    size = rng.randrange(100, 401)
    start = rng.randrange(len(b) - size)
    block = b[start:start + size]
    del b[start:start + size]
    to = rng.randrange(len(b))
    b[to:to] = block
write("typical.a", a)
write("typical.b", b)

write("identical.a", a)
write("identical.b", list(a))
write("alternating.a", a)
write("alternating.b", [a[i] if i % 2 == 0 else fresh() for i in range(LINES)])
write("reversed.a", a)
write("reversed.b", a[::-1])
same = "    value = compute(value, 1); /* x */\n"
write("allequal.a", [same] * LINES)
write("allequal.b", [same] * LINES)
write("alldifferent.a", a)
write("alldifferent.b", [fresh() for _ in range(LINES)])
