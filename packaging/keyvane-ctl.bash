# Bash completion of keyvane-ctl: commands from "keyvane-ctl help", then per command its options,
# actions and files. Plain bash: it needs nothing of the bash-completion package.
_keyvane_ctl() {
    local words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    if [ "$cword" -eq 1 ]; then
        local commands
        commands=$("${words[0]}" help 2>/dev/null | awk '/^  [a-z]/ {print $1}')
        COMPREPLY=($(compgen -W "$commands help --help" -- "$cur"))
        return
    fi
    case "${words[1]}" in
        profile)
            [ "$cword" -eq 2 ] && COMPREPLY=($(compgen -W "1 2 3 --help" -- "$cur"))
            return ;;
        history)
            if [ "$cword" -eq 2 ]; then
                COMPREPLY=($(compgen -W "restore --help" -- "$cur"))
            elif [ "$cword" -eq 3 ] && [ "$prev" = restore ]; then
                COMPREPLY=($(compgen -W "$("${words[0]}" history 2>/dev/null | awk '/^ *[0-9]/ {print $1}')" -- "$cur"))
            fi
            return ;;
        apps)
            if [ "$cword" -eq 2 ]; then
                COMPREPLY=($(compgen -W "list add remove default on off --help" -- "$cur"))
            elif [ "${words[2]}" = default ] && [ "$cword" -eq 3 ]; then
                COMPREPLY=($(compgen -W "1 2 3 none" -- "$cur"))
            elif [ "${words[2]}" = remove ] && [ "$cword" -eq 3 ]; then
                COMPREPLY=($(compgen -W "$("${words[0]}" apps list 2>/dev/null | awk '/^ *[0-9]/ {print $1}')" -- "$cur"))
            elif [ "${words[2]}" = add ]; then
                # The profile follows the application, which follows "--title GLOB" when given.
                local first=3
                [ "${words[3]}" = --title ] && first=5
                if [ "$cword" -eq 3 ] && [[ "$cur" == -* ]]; then
                    COMPREPLY=($(compgen -W "--title" -- "$cur"))
                elif [ "$cword" -eq $((first + 1)) ]; then
                    COMPREPLY=($(compgen -W "1 2 3" -- "$cur"))
                fi
            fi
            return ;;
        help)
            [ "$cword" -eq 2 ] && COMPREPLY=($(compgen -W "$("${words[0]}" help 2>/dev/null | awk '/^  [a-z]/ {print $1}')" -- "$cur"))
            return ;;
        doctor|info)
            COMPREPLY=($(compgen -W "--help" -- "$cur"))
            return ;;
        light)
            if [ "$prev" = --profile ]; then
                COMPREPLY=($(compgen -W "1 2 3" -- "$cur"))
                return
            fi ;;
        set)
            if [ "$prev" = --profile ]; then
                COMPREPLY=($(compgen -W "1 2 3" -- "$cur"))
                return
            fi
            # KEY=ACTION: bash splits the word at "=" (COMP_WORDBREAKS) unless told otherwise.
            local actions="off default stop media: macro: function: mouse:left mouse:right mouse:middle mouse:wheelup mouse:wheeldown"
            if [ "$prev" = "=" ] || [ "$cur" = "=" ]; then
                [ "$cur" = "=" ] && cur=
                COMPREPLY=($(compgen -W "$actions" -- "$cur"))
                compopt -o nospace 2>/dev/null
                return
            fi
            if [[ "$cur" == *=* ]]; then
                COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$actions" -- "${cur#*=}"))
                compopt -o nospace 2>/dev/null
                return
            fi
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--profile --help" -- "$cur"))
                return
            fi ;;
        show)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--json --help" -- "$cur"))
                return
            fi ;;
        write)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--force --help" -- "$cur"))
                return
            fi ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "--help" -- "$cur"))
        return
    fi
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _keyvane_ctl keyvane-ctl
