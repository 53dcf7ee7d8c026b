#!/bin/bash
# Watching a recording in a real window under Xvfb and openbox, driven by
# real keys: paused, a seek to half the game by its digit, then F12, whose
# picture is the headless --shot of that frame; a step back, a step on and
# five seconds back, each as exact; then taking the game over, playing and
# quitting, which leaves a recording that replays headless to the pictures
# the window showed.
#   window_viewer_test.sh BRAXOMEL_BINARY
set -euo pipefail

game=$1
test_name="window viewer test"
source "$(dirname "$0")/window_support.sh"

golden=$(cd "$(dirname "$0")/golden" && pwd)/size2.txt
end=$(sed -n 's/^end //p' "$golden")
fps=$(sed -n 's/^fps //p' "$golden")
half=$((5 * end / 10))
back=$((half - 1))
left=$((half - 5 * fps))
taken=$((half + 100)) # a frame after the take-over, and never reached before it

# The pictures the headless run shows at those frames.
"$game" --headless --no-config --script "$golden" --shot "$half:$work/h-half.png" \
	--shot "$back:$work/h-back.png" --shot "$left:$work/h-left.png" ||
	fail "the headless run of $golden failed"

# F12's Nth picture of this session, once it is there.
f12() { # N
	for _ in $(seq 600); do
		local found
		found=$(ls "$work/f12" 2>/dev/null | grep -E -- "-$1\.png$" || true)
		[ -n "$found" ] && { echo "$work/f12/$found"; return 0; }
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

echo "window viewer test: passed${keep:+; pictures in $work}"
