#!/bin/bash
# Watching a recording in a real window under Xvfb and openbox, driven by
# real keys: paused, a seek to half the game by its digit, then F12, whose
# picture is the headless --shot of that frame; a step back, a step on and
# five seconds back, each as exact; then taking the game over, playing and
# quitting, which leaves a recording that replays headless to the pictures
# the window showed. End then Space: the run ends by itself and the window
# stays on its last frame; --seek past the end opens there and says so.
#   window_viewer_test.sh BRAXOMEL_BINARY
set -euo pipefail

game=$1
test_name="window viewer test"
source "$(dirname "$0")/window_support.sh"

golden=$(cd "$(dirname "$0")/golden" && pwd)/size2.txt
end=$(sed -n 's/^end //p' "$golden")
fps=$(sed -n 's/^fps //p' "$golden")
half=$((5 * end / 10))
last=$((end - 1)) # the game ends by itself in this frame's work
back=$((half - 1))
left=$((half - 5 * fps))
taken=$((half + 100)) # a frame after the take-over, and never reached before it

# The pictures the headless run shows at those frames.
"$game" --headless --no-config --script "$golden" --shot "$half:$work/h-half.png" \
	--shot "$back:$work/h-back.png" --shot "$left:$work/h-left.png" --shot "$last:$work/h-last.png" ||
	fail "the headless run of $golden failed"

# F12's Nth picture of this session (in the folder f12, or the one named),
# once it is there.
f12() { # N [FOLDER]
	local folder=${2:-$work/f12}
	for _ in $(seq 600); do
		local found
		found=$(ls "$folder" 2>/dev/null | grep -E -- "-$1\.png$" || true)
		[ -n "$found" ] && { echo "$folder/$found"; return 0; }
		sleep 0.05
	done
	fail "F12's picture $1 never came"
}
same() { # PICTURE EXPECTED WHAT
	cmp -s "$1" "$2" || fail "$3: the window's F12 picture is not the headless picture of that frame"
}

start_x 1280x1024 main
export DISPLAY=$x_display
mkdir "$work/f12"
"$game" --no-config --script "$golden" --shot-dir "$work/f12" --record "$work/taken.txt" \
	--frame-digests "$work/window-digests.txt" --shot "1:$work/shown.png" --shot "$taken:$work/taken-on.png" \
	>"$work/viewer.out" 2>"$work/viewer.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/shown.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true

xdotool key space 5 F12
same "$(f12 1)" "$work/h-half.png" "paused, then 5 (frame $half)"
xdotool key comma F12
same "$(f12 2)" "$work/h-back.png" "a step back (frame $back)"
xdotool key period F12
same "$(f12 3)" "$work/h-half.png" "a step on (frame $half)"
xdotool key Left F12
same "$(f12 4)" "$work/h-left.png" "five seconds back (frame $left)"

# Taken over at frame $left: the player plays on, then quits.
xdotool key t
xdotool key --delay 80 Left Left x Down Down space
wait_for "$work/taken-on.png"
xdotool key Escape
wait "$game_pid" || fail "the session taken over did not exit 0: $(cat "$work/viewer.err")"

# The recording holds the script's keys up to the frame taken over, then
# the player's; it replays, headless, to the pictures the window showed.
awk -v t="$left" '$1 ~ /^[0-9]+$/ && $1 < t' "$golden" >"$work/golden-before.txt"
awk -v t="$left" '$1 ~ /^[0-9]+$/ && $1 < t' "$work/taken.txt" >"$work/taken-before.txt"
cmp -s "$work/golden-before.txt" "$work/taken-before.txt" ||
	fail "the recording's keys before the take-over are not the script's"
[ "$(awk -v t="$left" '$1 ~ /^[0-9]+$/ && $1 >= t' "$work/taken.txt" | wc -l)" -ge 6 ] ||
	fail "the player's keys after the take-over are not in the recording"
"$game" --headless --no-config --script "$work/taken.txt" --frame-digests "$work/replay-digests.txt" ||
	fail "the recording made across the take-over does not replay"
cmp -s "$work/window-digests.txt" "$work/replay-digests.txt" ||
	fail "the recording made across the take-over replays to other pictures than the window showed"

# --- End, then Space: the run ends by itself, the window stays on its last
# frame, paused, until it is closed; the recording ends where the run did.
mkdir "$work/f12-end"
"$game" --no-config --script "$golden" --shot-dir "$work/f12-end" --record "$work/end.txt" \
	--shot "1:$work/end-1.png" >"$work/end.out" 2>"$work/end.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/end-1.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key End F12
same "$(f12 1 "$work/f12-end")" "$work/h-last.png" "End (frame $last)"
xdotool key space
xdotool key F12 # taken only by a program still there after the run's end
same "$(f12 2 "$work/f12-end")" "$work/h-last.png" "after the end (frame $last)"
kill -TERM "$game_pid" || fail "the window closed at the end"
wait "$game_pid" || fail "the session held at its end did not exit 0: $(cat "$work/end.err")"
[ "$(tail -n1 "$work/end.txt")" = "end $end" ] ||
	fail "the run did not play on to its own end (the recording ends '$(tail -n1 "$work/end.txt")')"

# --- --seek past the end opens at the last frame, and says so --------------
mkdir "$work/f12-past"
"$game" --no-config --script "$golden" --seek $((end + 100)) --shot-dir "$work/f12-past" \
	--shot "1:$work/past-1.png" >"$work/past.out" 2>"$work/past.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/past-1.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_grep "^braxomel: frame $((end + 100)) is past the recording's last frame, $last: watching from there\$" \
	"$work/past.err" "--seek past the end said nothing"
xdotool key F12
same "$(f12 1 "$work/f12-past")" "$work/h-last.png" "--seek past the end (frame $last)"
kill -TERM "$game_pid" || fail "--seek past the end did not keep the window"
wait "$game_pid" || fail "the session opened past the end did not exit 0: $(cat "$work/past.err")"

echo "window viewer test: passed${keep:+; pictures in $work}"
