#!/usr/bin/env python3
# The pairs of files on which the command-line tools and the window are
# timed, written into the folder given as the first argument as
# <pair>.a and <pair>.b. Each file has LINES lines (the second argument,
# 32767 unless given) of about 40 bytes; most look like program text
# (indented, words between blanks), "prose" like sentences and "data" like
# the rows of a table; the same seed gives the same bytes on every run. The
# pairs are described in bench/tools/compare_tools.sh. A third argument
# names the pairs to write (comma-separated), all of them unless given.
import os, random, sys

work = sys.argv[1]
LINES = int(sys.argv[2]) if len(sys.argv) > 2 else 32767
wanted = set(sys.argv[3].split(",")) if len(sys.argv) > 3 else None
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

PROSE = ("the a of to and in that it was for on are as with his they at be this from have or by one "
         "had not but what all were when we there can an your which their said if do will each about "
         "how up out them then she many some so these would other into has more her two like him see "
         "time could no make than first been its who now people my made over did down only way find use "
         "may water long little very after words called just where most know get through back much "
         "before go good new write our used me man too any day same right look think also around another "
         "came come work three word must because does part even place well such here take why things "
         "help put years different away again off went old number great tell men say small every found").split()
serial_prose = 0
def sentence():
    global serial_prose
    serial_prose += 1
    words = [rng.choice(PROSE) for _ in range(rng.randrange(5, 10))]
    words[rng.randrange(len(words))] += str(serial_prose)
    return " ".join(words).capitalize() + ".\n"

serial_row = 0
def row():
    global serial_row
    serial_row += 1
    return "%d,2026-%02d-%02d,%s,%d,%.3f\n" % (serial_row, rng.randrange(1, 13), rng.randrange(1, 29),
                                            rng.choice(WORDS), rng.randrange(100000), rng.random() * 1000)

def write(name, lines):
    if wanted is not None and name.split(".")[0] not in wanted:
        return
    with open(os.path.join(work, name), "w") as f:
        f.writelines(lines)

# About one line in a hundred changed, deleted or inserted (so File B
# keeps the length), and four blocks of a few hundred lines moved (their
# size grows with the files).
def edited(a, make):
    b = list(a)
    for _ in range(LINES // 100):
        i = rng.randrange(len(b))
        kind = rng.randrange(3)
        if kind == 0:
            b[i] = make()
        elif kind == 1:
            del b[i]
            b.insert(rng.randrange(len(b)), make())
        else:
            b.insert(i, make())
            del b[rng.randrange(len(b))]
    scale = max(1, LINES // 32767)
    for _ in range(4):
        size = rng.randrange(100, 401) * scale
        start = rng.randrange(len(b) - size)
        block = b[start:start + size]
        del b[start:start + size]
        to = rng.randrange(len(b))
        b[to:to] = block
    return b

a = [fresh() for _ in range(LINES)]
write("typical.a", a)
write("typical.b", edited(a, fresh))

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
if wanted is None or "prose" in wanted:
    p = [sentence() for _ in range(LINES)]
    write("prose.a", p)
    write("prose.b", edited(p, sentence))
if wanted is None or "data" in wanted:
    d = [row() for _ in range(LINES)]
    write("data.a", d)
    write("data.b", edited(d, row))
