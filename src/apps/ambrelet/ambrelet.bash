# bash completion for ambrelet. Commands and options are read from the
# tool's own help, so this file never falls behind it. Works with or
# without the bash-completion package.
_ambrelet_files() {
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

_ambrelet() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local tool=${COMP_WORDS[0]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    local commands
    commands=$("$tool" --help 2>/dev/null | awk '/^Commands:/{on=1; next} on && /^  [a-z]/{print $1}')
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  case "$prev" in
    -t|--template) COMPREPLY=($(compgen -W "browser kiosk panel" -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "text json" -- "$cur")); return ;;
    --level) COMPREPLY=($(compgen -W "none fastest default maximum" -- "$cur")); return ;;
    --language) COMPREPLY=($(compgen -W "English German" -- "$cur")); return ;;
    -o|--output|--runtime|--licence|--license|--readme|--setup-ini|--skin|--write-skin|--setup-program|--uninstall)
      _ambrelet_files; return ;;
    --title|--target|--destination|--group|--forget) COMPREPLY=(); return ;;
    --categories) COMPREPLY=($(compgen -W "Utility; Network; Education; Game; Office; Graphics; AudioVideo; Development;" -- "$cur")); return ;;
  esac
  if [[ "$cur" == -* ]]; then
    local options
    # The options are the words that begin a line of the help's option list.
    options=$("$tool" "${COMP_WORDS[1]}" --help 2>/dev/null | grep -oE -- '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' |
      grep -o -- '--[a-z-]*' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _ambrelet_files
}
complete -F _ambrelet ambrelet
