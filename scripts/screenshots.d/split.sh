# The split of a saved program (Tools > Split Files), the merge of several files (File > Merge Several Files
# Into One) and the tool-break restart (Sending To CNC > Restart After Toolbreak, once the restart send is in
# the program). Pictures 70 to 79.
# Every window is left with Cancel or Quit; the opened program's window is closed again.
split_dir="$(mktemp -d)"
printf '%%\nO1000 (FLANGE)\nN10 G90\nN20 G1 X10 F200\nM30\n%%\nO2000\nN10 G91\nM30\n%%\n' >"$split_dir/all.nc"
printf '%%\nO3000\nN10 G0 X0\nM30\n%%\n' >"$split_dir/part3.nc"

xdotool windowfocus --sync "$main" key F9
window "Open CNC File" >/dev/null
sleep 0.5
xdotool type --delay 5 "$split_dir/all.nc"
xdotool key Return
sleep 0.5

xdotool windowfocus --sync "$main" key alt+t f
split="$(window "^Split File$")"
shot 70-split-files
xdotool windowfocus --sync "$split" key Escape
sleep 0.3

xdotool windowfocus --sync "$main" key alt+f m
merge="$(window "^Merge Files$")"
shot 71-merge
xdotool windowfocus --sync "$merge" key Escape
sleep 0.3

xdotool windowfocus --sync "$main" key alt+s k
if send_dialog="$(window "^Send After Toolbreak To")"; then
    sleep 0.5
    xdotool type --delay 5 "$split_dir/all.nc"
    xdotool key Return
    restart="$(window "^Tool Restart")"
    shot 72-tool-restart
    # Cancel Send is the window's only way out.
    control "$lumvo" "^Tool Restart" "push button" "Cancel Send"
    sleep 0.3
fi

# Two File items take "c": the letter only marks "Close File", Return chooses it.
xdotool windowfocus --sync "$main" key alt+f c Return
sleep 0.3
rm -rf "$split_dir"
