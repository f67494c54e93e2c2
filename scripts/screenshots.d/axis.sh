# The axis transformation window from the Tools menu on each of its three tabs, closed again with Esc.
# Pictures 90 to 92. The main window stays as it was.
ax_keys() {
    local id="$1"
    shift
    xdotool windowfocus --sync "$id" key --delay 80 "$@"
}

ax_keys "$main" alt+t a
ax_win="$(window "^Axis Code Transformation$")"
shot 90-axis-feeds
control "$lumvo" "^Axis Code Transformation$" "page tab" "Speeds"
shot 91-axis-speeds
control "$lumvo" "^Axis Code Transformation$" "page tab" "All-Axes"
shot 92-axis-all-axes
ax_keys "$ax_win" Escape
