# SPDX-License-Identifier: MIT
# Bash completion for velk: its options, the --color words, and file names.
#
# Each candidate becomes one element of COMPREPLY (read line by line, never
# split at blanks), and -o filenames has readline quote what it inserts, so
# that "with space.txt" is completed as one word.

# The word being completed as velk will receive it, in REPLY: without the
# quotes and backslashes typed around its characters ('with sp, "with sp
# and with\ sp all stand for "with sp").
_velk_unquote()
{
    local word=$1 quote= c i
    REPLY=
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else REPLY+=$c; fi
        elif [[ $c == '\' ]] && ((i + 1 < ${#word})); then
            ((i++))
            # Inside double quotes a backslash escapes only $ ` " and itself.
            [[ $quote == '"' && ${word:i:1} != [\$\`\"\\] ]] && REPLY+='\'
            REPLY+=${word:i:1}
        elif [[ $c == '"' ]]; then
            if [[ $quote ]]; then quote=; else quote='"'; fi
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        else
            REPLY+=$c
        fi
    done
}

_velk()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local before=
    ((COMP_CWORD >= 2)) && before=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()

    # A label is free text, a count of context lines a number: nothing to
    # offer. Bash splits "--label=x" at the "=" into three words.
    case $prev in
        -L | --label | -U) return ;;
        =) [[ $before == --label ]] && return ;;
    esac

    # velk takes options anywhere up to "--" (with POSIXLY_CORRECT set, only
    # up to the first file name).
    local i optionsOver=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -L | --label | -U | =) ((i++)) ;;
            --)
                optionsOver=1
                break
                ;;
            - | [!-]*)
                if [[ -n ${POSIXLY_CORRECT+set} ]]; then
                    optionsOver=1
                    break
                fi
                ;;
        esac
    done

    local colorWords="always never auto"
    if [[ -z $optionsOver ]]; then
        # --color=WORD, whether bash splits it at the "=" or not.
        if [[ $cur == = && ($prev == --color || $prev == --colour) ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$colorWords")
            return
        fi
        if [[ $prev == = && ($before == --color || $before == --colour) ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$colorWords" -- "$cur")
            return
        fi
        if [[ $cur == --color=* || $cur == --colour=* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$colorWords" -- "${cur#*=}")
            return
        fi
        if [[ $cur == -* && $cur != - ]]; then
            local options="--composite --listing --unified -u -U --color --colour --label -L
                --ignore-leading-blanks --no-ignore-leading-blanks
                --ignore-trailing-blanks --no-ignore-trailing-blanks
                --ignore-all-blanks --no-ignore-all-blanks
                --ignore-case --case-sensitive --interleave --no-interleave
                --match-repeated --no-match-repeated
                --ignore-all-space --ignore-trailing-space --brief --text
                --word-diff --new-file -N --recursive -r
                --help --version --"
            mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
            return
        fi
    fi

    _velk_unquote "$cur"
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$REPLY")
}
complete -F _velk velk
