# The compare window from the File menu: idle, its file picker with two programs named, and the comparison
# of the two on both tabs; then the file search from the File menu before and after a search. Pictures 40 to
# 49. The main window stays as it was.
cmp_dir="$(mktemp -d)"
printf '%%\nO1000 (BRACKET)\nN10 G0 X0 Y0\nN20 G1 X10 F200\nN30 Y10\nN40 X0\nN50 Y0\nN60 M30\n%%\n' >"$cmp_dir/O1000.NC"
printf '%%\nO1000 (BRACKET)\nN10 G0 X0 Y0\nN20 G1 X12 F250\nN30 Y10\nN35 X5 Y5\nN40 X0\nN60 M30\n%%\n' \
    >"$cmp_dir/O1000.RCV"

cmp_keys() {
    local id="$1"
    shift
    xdotool windowfocus --sync "$id" key --delay 80 "$@"
}

cmp_keys "$main" alt+f r
cmp="$(window "^File Compare$")"
shot 40-compare-idle
cmp_keys "$cmp" alt+c
pick="$(window "^Select Files You Want To Compare")"
# The first button has the focus: its box follows it, then the second button and its box, then OK.
cmp_keys "$pick" Tab ctrl+a
xdotool type --delay 20 "$cmp_dir/O1000.NC"
cmp_keys "$pick" Tab Tab ctrl+a
xdotool type --delay 20 "$cmp_dir/O1000.RCV"
shot 41-compare-picker
cmp_keys "$pick" Tab space
sleep 1
shot 42-compare-result
control "$lumvo" "^File Compare$" "page tab" "File Compare Settings"
shot 43-compare-settings
cmp_keys "$cmp" Escape

cmp_keys "$main" alt+f f
seek="$(window "^Find File$")"
shot 45-find-file
cmp_keys "$seek" ctrl+a
xdotool type --delay 20 "*"
cmp_keys "$seek" Return
sleep 1
shot 46-find-file-found
cmp_keys "$seek" Escape

# The synchroniser with the current machine's folders set to two folders of programs: one received program
# has its namesake among the sent ones.
mkdir -p "$cmp_dir/receive" "$cmp_dir/send"
cp "$cmp_dir/O1000.RCV" "$cmp_dir/receive/O1000.NC"
printf 'G0 X1\n' >"$cmp_dir/receive/O2000.NC"
cp "$cmp_dir/O1000.NC" "$cmp_dir/send/O1000.NC"
printf 'G0 X3\n' >"$cmp_dir/send/O3000.NC"
cmp_ini="$LUMVO_HOME/lumvo-settings.ini"
cp "$cmp_ini" "$cmp_dir/settings-before.ini"
sed -i "/^\[Machine1\]/a ReceiveDirectory=$cmp_dir/receive\nSendDirectory=$cmp_dir/send\nReceiveExtension1=NC\nSendExtension1=NC" \
    "$cmp_ini"
cmp_keys "$main" alt+f y
sync="$(window "^Synchronize Files")"
shot 47-synchronise
cmp_keys "$sync" Escape
cp "$cmp_dir/settings-before.ini" "$cmp_ini"
rm -rf "$cmp_dir"
