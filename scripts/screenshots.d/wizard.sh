# The set-up wizard: opened from the main window's DNC Wizard item (picture 94, then Esc), and its five
# steps on a fake port that a machine punches a program into (pictures 95 to 99), shown by
# lumvo-wizard-pages with a program folder of its own. The main window stays as it was.
xdotool windowfocus --sync "$main" key --delay 80 alt+z
for _ in $(seq 1 100); do
    if login="$(xdotool search --onlyvisible --name "^Password Protected$" 2>/dev/null | head -n 1)" &&
        [ -n "$login" ]; then
        xdotool windowfocus --sync "$login" type --delay 20 lumvo
        xdotool windowfocus --sync "$login" key Return
        break
    fi
    if xdotool search --onlyvisible --name "^DNC Setup Wizard" >/dev/null 2>&1; then break; fi
    sleep 0.1
done
wz="$(window "^DNC Setup Wizard \(Step 1 of 5\)$")"
shot 94-wizard-from-menu
xdotool windowfocus --sync "$wz" key Escape
sleep 0.5

wz_dir="$(mktemp -d)"
coproc wz_pages {
    LUMVO_HOME="$wz_dir/home" LUMVO_SYSTEM_DIR="$wz_dir/system" exec build/bin/lumvo-wizard-pages 2>/dev/null
}
for step in 1 2 3 4 5; do
    read -r _ _ <&"${wz_pages[0]}"
    window "^DNC Setup Wizard \(Step $step of 5\)$" >/dev/null
    shot "9$((step + 4))-wizard-step-$step"
    echo next >&"${wz_pages[1]}"
done
wait "$wz_pages_PID" 2>/dev/null || true
rm -rf "$wz_dir"
