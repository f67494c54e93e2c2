# The editor's find window in both faces, the pattern replace, the IntelliCode list chooser and the completion
# list at the caret: pictures 50 to 54. The window typed into is closed again without saving.

xdotool windowfocus --sync "$main" key ctrl+n
xdotool type --delay 5 "N10 G01 X10. Z120.500 F100"
xdotool key Return
xdotool type --delay 5 "N20 G01 X12. Z-4.250 F100"
xdotool key shift+Home

# Find (Ctrl+F) with the selected block as the search text, then Replace (Ctrl+H).
xdotool windowfocus --sync "$main" key ctrl+f
find="$(window "^find\.\.\.$")"
shot 50-find
xdotool windowfocus --sync "$find" key Escape
sleep 0.3
xdotool windowfocus --sync "$main" key ctrl+h
find="$(window "^find and replace")"
shot 51-find-and-replace
xdotool windowfocus --sync "$find" key Escape
sleep 0.3

# Pattern Match (Ctrl+W) with a pattern typed in.
xdotool windowfocus --sync "$main" key ctrl+w
pattern="$(window "^Replace Using Pattern")"
xdotool windowfocus --sync "$pattern" type --delay 5 "Z???.???"
xdotool key Tab
xdotool type --delay 5 "Z1.000"
shot 52-pattern-replace
xdotool windowfocus --sync "$pattern" key Escape
sleep 0.3

# Tools > IntelliCode, the last item of the menu.
xdotool windowfocus --sync "$main" key alt+t Up Return
intelli="$(window "intelliCode File")"
shot 53-intellicode-files
xdotool windowfocus --sync "$intelli" key alt+c
sleep 0.3

# The completion list of the G group, opened by typing "?" after a G at the end of a block.
xdotool windowfocus --sync "$main" key End Return
xdotool type --delay 5 "N30 G"
xdotool key question
sleep 0.5
shot 54-intellicode-list
xdotool key Escape
sleep 0.3

# The window is closed without saving.
xdotool windowfocus --sync "$main" key alt+f Down Down Down Down Return
sleep 0.5
xdotool key alt+n
sleep 0.3
