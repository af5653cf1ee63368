# bash completion for ambrelet. Commands and options are read from the
# tool's own help, so this file never falls behind it.
_ambrelet() {
  local cur prev words cword
  _init_completion || return
  if [ "$cword" -eq 1 ]; then
    local commands
    commands=$("$1" --help 2>/dev/null | awk '/^Commands:/{on=1; next} on && /^  [a-z]/{print $1}')
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local command=${words[1]}
  case "$prev" in
    -t|--template) COMPREPLY=($(compgen -W "browser kiosk panel" -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "text json" -- "$cur")); return ;;
    --level) COMPREPLY=($(compgen -W "none fastest default maximum" -- "$cur")); return ;;
    -o|--output|--runtime) _filedir; return ;;
  esac
  if [[ "$cur" == -* ]]; then
    local options
    options=$("$1" "$command" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _filedir
}
complete -F _ambrelet ambrelet
