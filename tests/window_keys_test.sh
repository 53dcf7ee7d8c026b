#!/bin/bash
# Keys in a real window under Xvfb and openbox, driven by real key events:
# the first start's note on flashing, which waits for its answer (C for the
# calm presentation, N without), the choice remembered, and a run not the
# player's own that asks nothing; a key bound in the settings file (key_left
# = J) recorded as the game's Left, P pausing, C on the pause switching
# calm, a bad binding warned, and Esc, after which the process is gone as
# soon as its window with the recording whole.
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

# Whether the pause overlay says how to go on, under "PAUSED": white letters
# where the paused picture is dimmed to at most 96 of 255.
hint_shows() { # WINDOW
	import -window "$1" "$work/paused.png"
	local height brightest
	height=$(identify -format '%h' "$work/paused.png")
	brightest=$(convert "$work/paused.png" -crop "x$((height * 22 / 200))+0+$((height * 122 / 200))" +repage \
		-colorspace gray -format '%[fx:int(255*maxima)]' info:)
	[ "$brightest" -ge 200 ]
}

# --- the first start offers calm until it is answered; C takes it ---------
# Frame 1050 at 35 frames a second is 30 s on: the title has long ended and
# the size selection waits.
[ ! -e "$settings" ] || fail "the settings file is there before the first start"
"$game" --shot "5:$work/first-5.png" --shot "1050:$work/first-1050.png" 2>"$work/first.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/first-5.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
note_shows "$window" || fail "the first start shows no note on the flashing"
wait_for "$work/first-1050.png"
! grep -q '^calm = ' "$settings" 2>/dev/null || fail "the note's choice was made for the player: $(grep '^calm' "$settings")"
xdotool key c
wait_grep '^calm = true$' "$settings" "C 30 s on did not choose the calm presentation"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the first start did not exit 0"

"$game" --shot "5:$work/second-5.png" 2>"$work/second.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/second-5.png")
! note_shows "$window" || fail "the note on the flashing shows again after the choice"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the second start did not exit 0"
[ "$(grep -c '^calm = ' "$settings")" -eq 1 ] || fail "the choice was written more than once"

# Another key reaches the game as always and leaves the question open; N
# answers it, calm off, and is no key of the game's.
printf '# mine\n' >"$settings"
"$game" --record "$work/other.txt" --shot "5:$work/other-5.png" 2>"$work/other.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/other-5.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key q
wait_grep '^[0-9]+ q$' "$work/other.txt" "another key did not reach the game"
! grep -q '^calm = ' "$settings" || fail "another key answered the note"
xdotool key n
wait_grep '^calm = false$' "$settings" "N did not leave calm off"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the other-key start did not exit 0"
! grep -Eq '^[0-9]+ n$' "$work/other.txt" || fail "the key that answered the note reached the game"

# A run that is not the player's own neither asks nor writes: a script
# watched in the window, a headless run.
printf '# mine\n' >"$settings"
printf 'clock 1000\nend 20\n' >"$work/twenty.txt"
"$game" --script "$work/twenty.txt" --frame-digests "$work/twenty.digests" --shot "1:$work/twenty-1.png" \
	2>"$work/twenty.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/twenty-1.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_grep '^20 ' "$work/twenty.digests" "the watched script never reached its end"
xdotool key n c
kill -TERM "$game_pid"
wait "$game_pid" || fail "the watched script did not exit 0"
"$game" --headless --max-frames 200 || [ $? -eq 3 ] || fail "the headless run did not stop at its frame limit"
! grep -q '^calm = ' "$settings" || fail "a run not the player's own wrote the calm choice"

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
hint_shows "$window" || fail "the pause overlay does not say how to go on"
# C on the pause switches calm, and writes it; the game never sees it.
xdotool key c
wait_grep '^calm = true$' "$settings" "C on the pause did not switch calm on"
xdotool key c
wait_grep '^calm = false$' "$settings" "C on the pause did not switch calm off"
xdotool key p
wait_title "$window" '^BRAXOMEL$'
# Esc: the process is gone as soon as its window (by the program's own
# exit), and the recording is whole.
xdotool key Escape
for _ in $(seq 1000); do
	xdotool getwindowname "$window" >/dev/null 2>&1 || break
	sleep 0.01
done
closed=$(date +%s%N)
wait "$game_pid" || fail "the bound session did not exit 0"
lingered=$((($(date +%s%N) - closed) / 1000000))
# Quiet, it ends within 50 ms; a process that waited for something after
# its window went was seen to linger 1.2 s and more. The bound lies between,
# wide enough for a machine busy with other work to be slow to end it.
[ "$lingered" -le 1000 ] || fail "the process ended $lingered ms after its window closed"
echo "the process ended $lingered ms after its window closed"
tail -n1 "$work/bound.txt" | grep -Eq '^end [0-9]+$' || fail "the recording ended by Esc has no end line"
"$game" --headless --no-config --script "$work/bound.txt" || fail "the recording ended by Esc does not replay"
[ "$(grep -Ec '^[0-9]+ Left$' "$work/bound.txt")" -eq 2 ] ||
	fail "J bound to left was not recorded as Left twice: $(cat "$work/bound.txt")"
! grep -Eq '^[0-9]+ (j|p|c)$' "$work/bound.txt" || fail "a bound key or a pause key also reached the game as its letter"
grep -q "braxomel.conf:3: unknown setting \"key_rightx\"" "$work/bound.err" ||
	fail "the bad binding was not warned with the file and its line: $(cat "$work/bound.err")"

echo "window keys test: passed${keep:+; pictures in $work}"
