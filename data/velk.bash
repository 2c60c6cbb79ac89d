# Bash completion for velk: its options, the --color words, and file names.
_velk()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}

    # A label is free text: nothing to offer.
    case $prev in
        -L | --label) return ;;
    esac

    # Options come only before the first file name and stop at "--".
    local i optionsOver=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -L | --label) ((i++)) ;;
            -- | - | [!-]*)
                optionsOver=1
                break
                ;;
        esac
    done

    if [[ -z $optionsOver && ($cur == --color=* || $cur == --colour=*) ]]; then
        local words="always never auto"
        COMPREPLY=($(compgen -W "$words" -- "${cur#*=}"))
        return
    fi
    if [[ -z $optionsOver && $cur == -* && $cur != - ]]; then
        local options="--composite --listing --color --colour --label -L
            --ignore-leading-blanks --no-ignore-leading-blanks
            --ignore-trailing-blanks --no-ignore-trailing-blanks
            --ignore-all-blanks --no-ignore-all-blanks
            --ignore-case --case-sensitive --interleave --no-interleave
            --help --version --"
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
    compopt -o filenames 2>/dev/null
}
complete -F _velk velk
