#!/bin/bash
# Keys in a real window under Xvfb and openbox, driven by real key events:
# the first start's note on flashing, C choosing the calm presentation and
# the choice remembered; a key bound in the settings file (key_left = J)
# recorded as the game's Left, P pausing, and a bad binding warned.
#   window_keys_test.sh BRAXOMEL_BINARY
set -euo pipefail

game=$1
test_name="window keys test"
source "$(dirname "$0")/window_support.sh"

settings=$XDG_CONFIG_HOME/braxomel/braxomel.conf

# Whether the bottom of the window shows the note's white letters: the
# title's own picture is black there.
note_shows() { # WINDOW
	import -window "$1" "$work/bottom.png"
	local brightest
	brightest=$(convert "$work/bottom.png" -gravity south -crop 100%x8%+0+0 -colorspace gray \
		-format '%[fx:int(255*maxima)]' info:)
	[ "$brightest" -ge 200 ]
}

start_x 1280x1024 main
export DISPLAY=$x_display

# --- the first start offers calm; C takes it, and it is kept --------------
[ ! -e "$settings" ] || fail "the settings file is there before the first start"
"$game" --shot "5:$work/first-5.png" 2>"$work/first.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/first-5.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
note_shows "$window" || fail "the first start shows no note on the flashing"
xdotool key c
wait_grep '^calm = true$' "$settings" "C did not choose the calm presentation"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the first start did not exit 0"

"$game" --shot "5:$work/second-5.png" 2>"$work/second.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/second-5.png")
! note_shows "$window" || fail "the note on the flashing shows again after the choice"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the second start did not exit 0"
[ "$(grep -c '^calm = ' "$settings")" -eq 1 ] || fail "the choice was written more than once"

# Any other key leaves calm off, and reaches the game as always.
printf '# mine\n' >"$settings"
"$game" --record "$work/other.txt" --shot "5:$work/other-5.png" 2>"$work/other.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/other-5.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key q
wait_grep '^calm = false$' "$settings" "another key did not leave calm off"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the other-key start did not exit 0"
grep -Eq '^[0-9]+ q$' "$work/other.txt" || fail "the key that answered the note did not reach the game"

# --- a bound key is recorded as the game's; P pauses; a bad line warns ---
printf 'calm = false\nkey_left = J\nkey_rightx = K\n' >"$settings"
"$game" --record "$work/bound.txt" --shot "101:$work/bound-101.png" 2>"$work/bound.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/bound-101.png") # the selection
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
wait_grep '^[0-9]+ Enter$' "$work/bound.txt" "Return did not reach the game"
xdotool key j j
xdotool key p
wait_title "$window" '^BRAXOMEL \(paused\)$'
xdotool key p
wait_title "$window" '^BRAXOMEL$'
xdotool key Escape
wait "$game_pid" || fail "the bound session did not exit 0"
[ "$(grep -Ec '^[0-9]+ Left$' "$work/bound.txt")" -eq 2 ] ||
	fail "J bound to left was not recorded as Left twice: $(cat "$work/bound.txt")"
! grep -Eq '^[0-9]+ (j|p)$' "$work/bound.txt" || fail "a bound key also reached the game as its letter"
grep -q "braxomel.conf:3: unknown setting \"key_rightx\"" "$work/bound.err" ||
	fail "the bad binding was not warned with the file and its line: $(cat "$work/bound.err")"

echo "window keys test: passed${keep:+; pictures in $work}"
