#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Velk's shell completion in a folder whose file names hold blanks and
# quotes: the bash completion function asked directly (COMP_WORDS in,
# COMPREPLY out) for a table of cases, then an interactive bash on a
# terminal, where a Tab completes `velk with` and the command receives
# "with space.txt" as one argument; and the zsh completion, where zsh is
# installed, loaded by compinit and completing the same name in zsh on a
# terminal. Both completions offer every long option that `velk --help`
# lists, so that an option added to velk cannot be left out of them.
#
#   bash tests/linux/completion_test.sh DATA_FOLDER VELK
set -u
data=$(cd "$1" && pwd)
velk=${2:?the velk program}
work=$(mktemp -d /tmp/velk-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=$work/files
mkdir -p "$files/a dir"
touch "$files/with space.txt" "$files/it's here.txt" "$files/plain.txt" "$files/--odd.txt"

# Each case: the words typed so far, separated by "|" and each as typed
# (quotes and backslashes included; bash splits "--color=ne" into
# --color, = and ne), the last one being completed; then "=>" and the
# candidates, sorted.
cases=$(
    cat <<'EOF'
velk|with                     => with space.txt
velk|with\ sp                 => with space.txt
velk|"with sp                 => with space.txt
velk|'with sp                 => with space.txt
velk|it\'                     => it's here.txt
velk|a\ d                     => a dir
velk|plain.txt|with           => with space.txt
velk|--lis                    => --listing
velk|plain.txt|--lis          => --listing
velk|-L|x|--color|=|ne        => never
velk|--colour|=               => always auto never
velk|--label|=|w              =>
velk|-L|w                     =>
velk|--|--                    => --odd.txt
velk|--|plain.txt|--lis       =>
EOF
)
result=$(cd "$files" && bash --norc --noprofile -c '
    source "$1"
    complete -p velk >/dev/null || { echo "no completion for velk"; exit 1; }
    while IFS= read -r line; do
        typed=${line%%=>*}
        typed=${typed%"${typed##*[! ]}"}
        IFS="|" read -r -a COMP_WORDS <<<"$typed"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _velk
        printf "%s=> %s\n" "${line%%=>*}" "$(printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd" " -)"
    done <<<"$2"
' _ "$data/velk.bash" "$cases") || fail "completion does not load: $result"
expected=$(sed 's/ *$//' <<<"$cases")
actual=$(sed 's/ *$//' <<<"$result")
[ "$actual" = "$expected" ] || fail "bash completion gave
$(diff <(echo "$expected") <(echo "$actual"))"

# The long options --help lists: on a line of their own, indented, after an
# optional short option ("-L, "), with an optional argument ("=TEXT",
# "[=WHEN]"), followed by two blanks, a second option (the comparison
# options stand in pairs) or the end of the line. Options named in running
# text are not definitions.
helpOptions=$("$velk" --help | sed -nE 's/^ +(-[[:alnum:]], )?(--[a-z][a-z-]*)(\[?=[A-Z_]+\]?)?( {2,}(-[[:alnum:]], )?(--[a-z][a-z-]*))?( {2,}.*)?$/\2 \6/p' |
    tr ' ' '\n' | sed '/^$/d' | sort -u) || fail "velk --help failed"
for option in --help --version --listing --label; do
    grep -qx -- "$option" <<<"$helpOptions" || fail "the options read from --help lack $option: $helpOptions"
done
bashOptions=$(bash --norc --noprofile -c '
    source "$1"
    COMP_WORDS=(velk --)
    COMP_CWORD=1
    COMPREPLY=()
    _velk
    printf "%s\n" "${COMPREPLY[@]}"
' _ "$data/velk.bash")
# An option entry of _arguments: the option followed by its description
# ("["), its argument ("=", "+") or the next name of a brace list; names in
# an exclusion list "(...)" do not count.
zshOptions=$(grep -oE -- '--[a-z][a-z-]*[]=+,}[]' "$data/_velk" | sed 's/.$//')
missing=
while IFS= read -r option; do
    grep -qx -- "$option" <<<"$bashOptions" || missing+=" bash:$option"
    grep -qx -- "$option" <<<"$zshOptions" || missing+=" zsh:$option"
done <<<"$helpOptions"
[ -z "$missing" ] || fail "options --help lists that the completion does not offer:$missing"

# The real thing: an interactive bash on a pseudo-terminal, the user typing
# `velk with` and Tab. velk is a function here that prints its arguments.
# The same program types into zsh below.
read -r -d '' typeIntoShell <<'PY'
import os, pty, select, sys, time
completion, folder, shell = sys.argv[1:]
if shell == 'bash':
    argv = ['bash', '--norc', '--noprofile', '-i']
    setup = ("PS1='$ '; source '%s'; velk() { printf '<%%s>' \"$@\"; echo; }; cd '%s'; echo READY\n"
             % (completion, folder))
else:
    argv = ['zsh', '-f', '-i']
    setup = ("PS1='$ '; fpath=('%s' $fpath); autoload -Uz compinit; compinit -u -D; "
             "velk() { printf '<%%s>' \"$@\"; echo; }; cd '%s'; echo READY\n" % (completion, folder))
pid, fd = pty.fork()
if pid == 0:
    os.environ['TERM'] = 'dumb'
    os.execvp(argv[0], argv)
out = b''
def read_until(marker, seconds=20):
    global out
    end = time.time() + seconds
    while marker not in out and time.time() < end:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                out += os.read(fd, 4096)
            except OSError:
                break
    return marker in out
os.write(fd, setup.encode())
if not read_until(b'READY\r\n'):
    sys.exit('the shell did not start: %r' % out)
out = b''
# The line editor reads the keys in order: the Tab completes before the
# Return runs the line.
os.write(fd, b'velk with\t\r')
read_until(b'>\r\n')
os.write(fd, b'exit\r')
os.close(fd)
os.waitpid(pid, 0)
# The line velk printed: its arguments, each in <>.
for line in out.decode(errors='replace').split('\r\n'):
    if line.startswith('<'):
        print(line)
        break
else:
    sys.exit('no velk output: %r' % out)
PY
typed=$(python3 -c "$typeIntoShell" "$data/velk.bash" "$files" bash) || fail "bash on a terminal: $typed"
[ "$typed" = "<with space.txt>" ] || fail "bash: Tab after 'velk with' gave the arguments $typed"

if command -v zsh >/dev/null; then
    zsh -n "$data/_velk" || fail "_velk: zsh reports a syntax error"
    typed=$(python3 -c "$typeIntoShell" "$data" "$files" zsh) || fail "zsh on a terminal: $typed"
    [ "$typed" = "<with space.txt>" ] || fail "zsh: Tab after 'velk with' gave the arguments $typed"
fi
echo "completion: passed"
