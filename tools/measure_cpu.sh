#!/bin/bash
# CPU use of the game's window against a bare SDL2 presenter, under Xvfb
# (1280 x 1024, no graphics card) with openbox, the window at 960 x 720 and
# 35 frames a second: each program's user and system time over SECONDS
# seconds, after the title, the median of three runs.
#   tools/measure_cpu.sh BUILD_DIR [RENDER_DRIVER] [SECONDS]
# BUILD_DIR holds braxomel and bare_sdl (cmake --build BUILD_DIR --target
# braxomel bare_sdl). RENDER_DRIVER (opengl, software, ...) is passed to both
# as SDL_RENDER_DRIVER; without it each program makes its own choice.
# Also measures the game paused (the Pause key, through xdotool).
set -euo pipefail
build=$1
driver=${2:-}
seconds=${3:-20}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
[ -n "$driver" ] && export SDL_RENDER_DRIVER=$driver

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# Percent of one core used by process $1 over the measured seconds.
measure() {
	local pid=$1 before after
	before=$(ticks "$pid")
	sleep "$seconds"
	after=$(ticks "$pid")
	awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f\n", 100 * (a - b) / (hz * s) }'
}

median() { sort -n | sed -n 2p; }

# Play: the first size, then the piece falls on its own for the whole time.
printf 'clock 30000\n0 Enter\n' >"$work/play.txt"
game_run() { # pause?
	"$build/braxomel" --scale 3 --script "$work/play.txt" --shot "110:$work/started.png" &
	local pid=$!
	for _ in $(seq 200); do [ -e "$work/started.png" ] && break; sleep 0.05; done
	if [ "$1" = pause ]; then
		xdotool search --sync --onlyvisible --name '^BRAXOMEL' windowfocus --sync key Pause
		sleep 1
	fi
	measure "$pid"
	kill "$pid"
	wait "$pid" 2>/dev/null || true
	rm -f "$work/started.png"
}
bare_run() {
	"$build/bare_sdl" 960 720 35 $((seconds + 4)) >/dev/null &
	local pid=$!
	sleep 3
	measure "$pid"
	wait "$pid" 2>/dev/null || true
}

game=$(for _ in 1 2 3; do game_run play; done | median)
bare=$(for _ in 1 2 3; do bare_run; done | median)
paused=$(for _ in 1 2 3; do game_run pause; done | median)
echo "renderer ${driver:-default}: braxomel ${game} %, bare SDL2 ${bare} %, braxomel paused ${paused} %"
awk -v g="$game" -v b="$bare" 'BEGIN { printf "ratio: %.2f\n", g / b }'
