#!/bin/bash
# The port's manners in a real window under Xvfb and openbox, driven by real
# key and window events: the pause and its screenshots, a recording across a
# pause, the pause on focus loss and on minimising, the remembered
# fullscreen and window size, the smallest window, a --scale that does not
# fit, and a start
# from a folder the player cannot write.
#   window_port_test.sh BRAXOMEL_BINARY
set -euo pipefail

game=$1
test_name="window port test"
source "$(dirname "$0")/window_support.sh"

# The highest frame of the shots taken so far.
last_shot() { ls "$work" | sed -n 's/^s-\([0-9]*\)\.png$/\1/p' | sort -n | tail -n1; }

geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }

start_x 1280x1024 main
export DISPLAY=$x_display

# --- the pause: frozen frames, identical screenshots, the title ----------
shots=()
for f in $(seq 100 2000); do shots+=(--shot "$f:$work/s-$f.png"); done
mkdir "$work/f12"
"$game" --clock 30000 --record "$work/paused.txt" --shot-dir "$work/f12" "${shots[@]}" \
	>"$work/paused.out" 2>"$work/paused.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/s-101.png") # the selection
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
wait_for "$work/s-130.png"
xdotool key Left Left
wait_for "$work/s-140.png"
xdotool key Pause
wait_title "$window" '^BRAXOMEL \(paused\)$'
frozen=$(last_shot)
xdotool key F12
wait_title "$window" 'saved braxomel-'
# Some time apart, as a player would take them: once the note has gone.
wait_title "$window" '^BRAXOMEL \(paused\)$'
xdotool key F12
pictures_are() { [ "$(ls "$work/f12" | wc -l)" -ge "$1" ]; }
poll pictures_are 2 && [ "$(ls "$work/f12" | wc -l)" -eq 2 ] ||
	fail "two F12 presses while paused did not save two pictures"
[ "$(last_shot)" = "$frozen" ] || fail "frames went on while paused ($frozen, then $(last_shot))"
first=$(ls "$work"/f12/*.png | head -n1)
second=$(ls "$work"/f12/*.png | tail -n1)
cmp -s "$first" "$second" || fail "two screenshots while paused differ"
grep -q "^$first\$" "$work/paused.out" || fail "F12 did not print the path it saved to"
# Keys typed while paused are dropped. The F12 after them is handled once
# they have been (in the same look at the keyboard, or a later one), and
# before the Pause.
xdotool key x x x F12
poll pictures_are 3 && [ "$(ls "$work/f12" | wc -l)" -eq 3 ] ||
	fail "F12 after the keys typed while paused did not save one picture"
xdotool key Pause
wait_title "$window" '^BRAXOMEL$'
wait_for "$work/s-$((frozen + 20)).png"
# The pause came in the boundary after the last shot, whose own shot is
# taken once it is over. The screenshots are that picture, the game's own,
# not the darkened overlay.
frozen=$((frozen + 1))
cmp -s "$first" "$work/s-$frozen.png" || fail "a screenshot while paused is not the game's picture"
xdotool key Escape
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 1 ] || fail "the paused session exited $status (1 for its shots beyond the end)"
! grep -q ' x$' "$work/paused.txt" || fail "keys typed during the pause were recorded"
# The recording is the same as one made without the pause: replayed, it
# shows the same pictures at the same frames.
end=$(sed -n 's/^end //p' "$work/paused.txt")
last=$((end - 1))
"$game" --headless --script "$work/paused.txt" --shot "$frozen:$work/r-frozen.png" --shot "$last:$work/r-last.png" ||
	fail "the recording across a pause does not replay"
cmp -s "$work/r-frozen.png" "$work/s-$frozen.png" || fail "the replay differs at the paused frame"
cmp -s "$work/r-last.png" "$work/s-$last.png" || fail "the replay differs at the last frame"

# --- focus: another window takes it, the game pauses; back, it resumes ---
printf 'clock 4000\n0 Enter\n' >"$work/play.txt"
"$game" --script "$work/play.txt" --shot "110:$work/focus-110.png" &
game_pid=$!
window=$(game_window "$game_pid" "$work/focus-110.png")
timeout 20 xdotool windowactivate --sync "$window" 2>/dev/null || true
xmessage -name other -geometry 300x100+0+0 'another window' &
other_pid=$!
pids+=($other_pid)
other=$(window_of "the other window" '^WM_CLASS\(STRING\) = "other"')
xdo windowactivate "$other"
wait_title "$window" '^BRAXOMEL \(paused\)$'
xdo windowactivate "$window"
wait_title "$window" '^BRAXOMEL$'

# --- minimising pauses; restoring resumes ---------------------------------
xdo windowminimize "$window"
wait_title "$window" '^BRAXOMEL \(paused\)$'
xdo windowactivate "$window"
wait_title "$window" '^BRAXOMEL$'

# --- the window never gets smaller than 320 x 240 -------------------------
# Asked for less, the window manager gives the least the game allows.
before=$(geometry "$window")
timeout 20 xdotool windowsize "$window" 100 80 2>/dev/null || true
resized_within() { # WIDTH HEIGHT
	local now
	now=$(geometry "$window")
	read -r width height <<<"$now"
	[ "$now" != "$before" ] && [ "$width" -ge "$1" ] && [ "$height" -ge "$2" ]
}
poll resized_within 320 240 || fail "the window went from $before to ${width}x${height}, not to at least 320 x 240"

# --- fullscreen is remembered, with the settings file's other lines -------
mkdir -p "$XDG_CONFIG_HOME/braxomel"
printf '# my settings\nauto_pause = true\n' >"$XDG_CONFIG_HOME/braxomel/braxomel.conf"
xdotool key F11
wait_grep '^fullscreen = true$' "$XDG_CONFIG_HOME/braxomel/braxomel.conf" "fullscreen was not written back"
head -n2 "$XDG_CONFIG_HOME/braxomel/braxomel.conf" | cmp -s - <(printf '# my settings\nauto_pause = true\n') ||
	fail "writing fullscreen back lost the file's own lines"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the focus session did not exit 0"
rm -f "$XDG_CONFIG_HOME/braxomel/braxomel.conf"

# --- the window's size, when the player changes it, is remembered --------
# (The default here would be 3, the largest that fits 1280 x 1024.)
"$game" --scale 1 --shot "20:$work/size-20.png" --shot "100:$work/size-100.png" 2>"$work/size.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/size-20.png")
xdo windowsize "$window" 700 520
wait_for "$work/size-100.png" # the game has seen it
kill -TERM "$game_pid"
wait "$game_pid" || fail "the resized session did not exit 0"
grep -q '^scale = 2$' "$XDG_CONFIG_HOME/braxomel/braxomel.conf" ||
	fail "the window's new size was not written back: $(cat "$XDG_CONFIG_HOME/braxomel/braxomel.conf")"
grep -q '^# fps = 35 ' "$XDG_CONFIG_HOME/braxomel/braxomel.conf" || fail "the new settings file does not list the settings"
"$game" --shot "20:$work/sized-20.png" 2>"$work/sized.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/sized-20.png")
read -r width height < <(geometry "$window")
[ "$width" -eq 640 ] && [ "$height" -eq 480 ] || fail "the remembered scale opened ${width}x${height}, not 640x480"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the remembered-size session did not exit 0"
rm -f "$XDG_CONFIG_HOME/braxomel/braxomel.conf"

# --- a --scale that does not fit falls back to the largest that does -----
start_x 1024x768 small
export DISPLAY=$x_display
"$game" --scale 4 --script "$work/play.txt" --shot "20:$work/small-20.png" 2>"$work/small.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/small-20.png")
read -r width height < <(geometry "$window")
[ "$width" -eq 960 ] && [ "$height" -eq 720 ] || fail "--scale 4 on 1024 x 768 opened ${width}x${height}, not 960x720"
[ "$(wc -l <"$work/small.err")" -eq 1 ] && grep -q 'does not fit' "$work/small.err" ||
	fail "the fallback did not say so in one line: $(cat "$work/small.err")"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the fallback session did not exit 0"

# --- started anywhere: a folder it cannot write never stops the game -----
# A launcher may start the game in a folder the player cannot write (here
# the root, as a normal user). The game starts; F12, with no folder of its
# own to go to, says why it cannot save, and the game goes on.
unwritable=$work/unwritable
as_player=()
if [ "$(id -u)" = 0 ]; then
	unwritable=/
	as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent)
else
	mkdir -m 555 "$unwritable"
fi
# What it says, and its first frame's shot, where the player may write.
out=$(mktemp -d -p /tmp braxomel-anywhere.XXXXXX)
chmod 777 "$out"
(cd "$unwritable" && exec "${as_player[@]}" "$game" --no-config --shot "1:$out/1.png" 2>"$out/err") &
game_pid=$!
window=$(game_window "$game_pid" "$out/1.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key F12
wait_grep 'cannot write' "$out/err" "F12 in a folder it cannot write said nothing"
grep -Eq "^braxomel: cannot write ${unwritable%/}/braxomel-[0-9]{8}-[0-9]{6}-1\.png: Permission denied$" "$out/err" ||
	fail "F12 in a folder it cannot write did not say why: $(cat "$out/err")"
wait_title "$window" '^BRAXOMEL$'
kill -TERM "$game_pid"
wait "$game_pid" || fail "the game started in an unwritable folder did not go on and exit 0"
rm -rf "$out"

echo "window port test: passed${keep:+; pictures in $work}"
