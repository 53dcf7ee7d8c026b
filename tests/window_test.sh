#!/bin/bash
# The real window under Xvfb with a window manager, driven by real key
# events (xdotool): a recorded session replayed headless to the same picture,
# a script's end held, SIGTERM and SIGHUP, a window killed from outside and an X
# server that stops, the F12 screenshot during "GAME OVER", and the
# fullscreen toggle.
#   window_test.sh BRAXOMEL_BINARY
set -euo pipefail

game=$1
test_name="window test"
source "$(dirname "$0")/window_support.sh"

start_x 1280x1024 main
export DISPLAY=$x_display

# Red + green + blue of one pixel of a picture, 0 to 765.
brightness() {
	convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)+int(255*g)+int(255*b)]' info:
}

# --- a script's end leaves the window on its last frame; SIGTERM, status 0
printf 'clock 1000\nend 10\n' >"$work/end10.txt"
mkdir "$work/end10"
"$game" --script "$work/end10.txt" --frame-digests "$work/end10.txt.digests" --shot-dir "$work/end10" \
	--shot "1:$work/end10-1.png" &
game_pid=$!
window=$(game_window "$game_pid" "$work/end10-1.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_grep '^10 ' "$work/end10.txt.digests" "the script never reached its end"
xdotool key F12 # taken only by a program still running after its end
for _ in $(seq 400); do [ -n "$(ls "$work/end10")" ] && break; sleep 0.05; done
[ -n "$(ls "$work/end10")" ] || fail "the window did not stay after the script's end"
kill -TERM "$game_pid"
wait "$game_pid" || fail "a script with end 10, held at its end, did not exit 0 on SIGTERM"

# --- a recorded session, driven by real keys, replays headless -----------
# Shots of every frame from the selection on, so that the one at the
# session's last frame is there to compare.
shots=()
for f in $(seq 100 1500); do shots+=(--shot "$f:$work/win-$f.png"); done
"$game" --clock 30000 --record "$work/session.txt" "${shots[@]}" 2>"$work/game.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/win-101.png") # the title is done: the selection shows
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
wait_for "$work/win-120.png"
xdotool key --delay 120 Left Left x Right z Up Down
wait_for "$work/win-160.png"
import -window "$window" "$work/capture.png"
xdotool key Escape
status=0
wait "$game_pid" || status=$?

read -r width height < <(identify -format '%w %h\n' "$work/capture.png")
[ $((width * 3)) -eq $((height * 4)) ] || fail "window picture is ${width}x${height}, not 4:3"
# The 16 x 24 well covers x 120..199, y 40..159 of 320 x 200; its lower part
# is still empty, and the title picture around it is never black.
[ "$(brightness "$work/capture.png" $((width * 125 / 320)) $((height * 150 / 200)))" -eq 0 ] ||
	fail "the well is not where it belongs"
[ "$(brightness "$work/capture.png" $((width * 20 / 320)) $((height * 180 / 200)))" -gt 0 ] ||
	fail "the picture around the well is black"

end=$(sed -n 's/^end //p' "$work/session.txt")
[ -n "$end" ] || fail "the recording has no end line"
last=$((end - 1)) # Esc ends the program inside the frame after the last boundary
# The shots asked for beyond the end were never taken, and say so: status 1.
[ "$status" -eq 1 ] || fail "the window session with shots beyond its end exited $status, not 1"
grep -q "its frame $end was never reached" "$work/game.err" || fail "the first missed shot was not reported"
! grep -q "its frame $last was never reached" "$work/game.err" || fail "the shot of the last frame is reported missed"
[ -f "$work/win-$last.png" ] || fail "no window shot at frame $last"
"$game" --headless --script "$work/session.txt" --shot "$last:$work/replay.png" ||
	fail "the replay did not exit 0"
cmp "$work/win-$last.png" "$work/replay.png" || fail "the replay differs from the window at frame $last"

# --- SIGTERM leaves a complete recording ---------------------------------
"$game" --clock 30000 --record "$work/cut.txt" --shot "20:$work/cut-20.png" --shot "40:$work/cut-40.png" &
game_pid=$!
window=$(game_window "$game_pid" "$work/cut-20.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key a b Left
wait_for "$work/cut-40.png"
kill -TERM "$game_pid"
wait "$game_pid" || fail "SIGTERM did not end the program with status 0"
tail -n1 "$work/cut.txt" | grep -q '^end [0-9]*$' || fail "the recording cut by SIGTERM has no end line"
grep -q ' Left$' "$work/cut.txt" || fail "the recording cut by SIGTERM lost its keys"
"$game" --headless --script "$work/cut.txt" || fail "the recording cut by SIGTERM does not replay"

# --- SIGHUP ends the program as SIGTERM does ------------------------------
"$game" --clock 30000 --record "$work/hup.txt" --shot "20:$work/hup-20.png" &
game_pid=$!
wait_for "$work/hup-20.png"
kill -HUP "$game_pid"
wait "$game_pid" || fail "SIGHUP did not end the program with status 0"
tail -n1 "$work/hup.txt" | grep -q '^end [0-9]*$' || fail "the recording cut by SIGHUP has no end line"

# --- the display going away ends the program with status 1 ---------------
# Reports the end and checks that the recording got its end line at the
# frame reached (at or after the shot that was waited for).
check_display_lost() { # what recording errors status
	local what=$1 recording=$2 errors=$3 status=$4 end
	[ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
	grep -q 'the display went away' "$errors" || fail "$what: no message ($(cat "$errors"))"
	end=$(tail -n1 "$recording" | sed -n 's/^end \([0-9]*\)$/\1/p')
	[ -n "$end" ] || fail "$what: the recording has no end line"
	[ "$end" -ge 20 ] || fail "$what: the recording ends at frame $end, before the frame reached"
	"$game" --headless --script "$recording" || fail "$what: the recording does not replay"
}

# The window killed from outside: its connection to the X server is closed.
"$game" --clock 30000 --record "$work/killed.txt" --shot "20:$work/killed-20.png" 2>"$work/killed.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/killed-20.png")
xdotool windowkill "$window"
status=0
wait "$game_pid" || status=$?
check_display_lost "a killed window" "$work/killed.txt" "$work/killed.err" "$status"

# The X server itself stops.
start_x 800x600 second bare
server=$x_pid
DISPLAY=$x_display "$game" --clock 30000 --record "$work/gone.txt" \
	--shot "20:$work/gone-20.png" 2>"$work/gone.err" &
game_pid=$!
wait_for "$work/gone-20.png"
kill -TERM "$server"
status=0
wait "$game_pid" || status=$?
check_display_lost "a stopped X server" "$work/gone.txt" "$work/gone.err" "$status"

# --- F12 during "GAME OVER": a picture, and the wait goes on --------------
# Enter takes the first size, Space locks the first piece in row 0.
# The fade ends near frame 200; the script's Enter at 600 would end the wait.
# Standard output is a pipe whose reader has gone: the path cannot be
# printed, which is said, and the game goes on.
printf 'clock 2000\nfps 70\n0 Enter\n0 Space\n600 Enter\n' >"$work/over.txt"
mkdir "$work/f12"
"$game" --script "$work/over.txt" --shot-dir "$work/f12" --shot "300:$work/over-300.png" \
	--record "$work/over-rec.txt" > >(exit 0) 2>"$work/over.err" &
game_pid=$!
window=$(game_window "$game_pid" "$work/over-300.png") # "GAME OVER" is up
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key F12
f12_saved() { f12=$(ls "$work"/f12/braxomel-*-*-1.png 2>/dev/null | head -n1) && [ -n "$f12" ]; }
poll f12_saved || fail "F12 wrote no picture"
kill -0 "$game_pid" 2>/dev/null || fail "F12 ended the game-over wait"
kill -TERM "$game_pid" # watched, the run stays on its last frame after its end
wait "$game_pid" || fail "the game-over session did not exit 0 ($(cat "$work/over.err"))"
grep -q "^braxomel: saved $f12, but cannot print its path: Broken pipe\$" "$work/over.err" ||
	fail "F12 into a closed pipe said: $(cat "$work/over.err")"
tail -n1 "$work/over-rec.txt" | grep -q '^end [0-9]*$' || fail "the recording of the F12 session has no end line"
[[ "$(basename "$f12")" =~ ^braxomel-[0-9]{8}-[0-9]{6}-1\.png$ ]] || fail "F12 picture named $(basename "$f12")"
[ "$(identify -format '%w %h %[type]' "$f12")" = "$(identify -format '%w %h %[type]' "$work/over-300.png")" ] ||
	fail "the F12 picture is not the shot's kind of picture"
# The same indices as the game showed: "GAME OVER" in colour 128 on black.
convert "$f12" -format '%c' histogram:info: >"$work/f12.hist"
convert "$work/over-300.png" -format '%c' histogram:info: >"$work/over.hist"
[ "$(awk '{print $1}' "$work/f12.hist" | sort)" = "$(awk '{print $1}' "$work/over.hist" | sort)" ] ||
	fail "the F12 picture does not show the game-over screen"

# --- the fullscreen toggle keeps the 4:3 picture -------------------------
printf 'clock 3000\n0 Enter\nend 2000\n' >"$work/full.txt"
"$game" --script "$work/full.txt" --shot "110:$work/full-110.png" --shot "200:$work/full-200.png" &
game_pid=$!
window=$(game_window "$game_pid" "$work/full-110.png")
timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key F11
wait_for "$work/full-200.png" # the window has had frames to settle at its new size
import -window root "$work/full.png"
read -r width height < <(identify -format '%w %h\n' "$work/full.png")
# 1280 x 1024 shows a 1280 x 960 picture between black bars of 32 rows.
[ "$(brightness "$work/full.png" 640 10)" -eq 0 ] || fail "no black bar above the fullscreen picture"
[ "$(brightness "$work/full.png" 640 1013)" -eq 0 ] || fail "no black bar below the fullscreen picture"
[ "$(brightness "$work/full.png" 20 40)" -gt 0 ] || fail "the fullscreen picture does not reach row 32"
[ "$(brightness "$work/full.png" 20 980)" -gt 0 ] || fail "the fullscreen picture does not reach row 991"
[ "$(brightness "$work/full.png" 640 $((32 + 960 * 150 / 200)))" -eq 0 ] || fail "the well is not where it belongs in fullscreen"
xdotool key alt+Return
windowed() { xdotool getwindowgeometry "$window" | grep -q 'Geometry: 960x720'; }
poll windowed || true # (said below, with the size it has)
read -r width height < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
[ "$width" -eq 960 ] && [ "$height" -eq 720 ] || fail "Alt+Enter did not return to the 960 x 720 window (${width}x${height})"
kill -0 "$game_pid" 2>/dev/null || fail "the fullscreen keys ended the program"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the fullscreen session did not exit 0"

echo "window test: passed (recorded session of $end frames)${keep:+; pictures in $work}"
