# Bash completion for tabulon: its options, a column letter after --from, and wherever a file is
# named, the data files (*.QX) and the folders that may hold them.
_tabulon() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $prev in
    --from)
      COMPREPLY=($(compgen -W "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z" -- "${cur^^}"))
      return
      ;;
    --width)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--help --version --print --csv --from --width -h -V" -- "$cur"))
    return
  fi
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[Qq][Xx]' -- "$cur"))
}
complete -F _tabulon tabulon
