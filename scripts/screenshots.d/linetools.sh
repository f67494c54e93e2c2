# The resequencing and reformat options from the Tools menu, each closed again with Esc. Pictures 70 and 71.
# The main window stays as it was.
lt_keys() {
    local id="$1"
    shift
    xdotool windowfocus --sync "$id" key --delay 80 "$@"
}

lt_keys "$main" alt+t s
lt_win="$(window "^Resequence NC File$")"
shot 70-resequence-options
lt_keys "$lt_win" Escape

# "Reformat Options" has no access key: from the menu's first item, Up wraps round to IntelliCode, the last item,
# and a second Up passes over Database (no database program here) to it.
lt_keys "$main" alt+t Up Up Return
lt_win="$(window "^Reformat Parameters$")"
shot 71-reformat-options
lt_keys "$lt_win" Escape
