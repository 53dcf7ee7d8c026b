# Shared by the window tests (sourced): a work folder that goes at the end,
# private X servers with a window manager, and waits on what the program
# produced. Set test_name before sourcing it.
work=$(mktemp -d)
pids=()
keep=${KEEP_WINDOW_TEST:-} # set it to keep the pictures for a look
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; [ -n "$keep" ] || rm -rf "$work"' EXIT
# The settings file of these runs, never the user's own.
export XDG_CONFIG_HOME=$work/config

fail() {
	echo "$test_name: $*" >&2
	exit 1
}

# A private X server of the given size on a free display, with openbox on
# it unless told otherwise; sets x_display (":N") and x_pid.
start_x() { # WIDTHxHEIGHT NAME [bare]
	local fd_file="$work/$2.display"
	exec {x_fd}>"$fd_file"
	Xvfb -displayfd "$x_fd" -screen 0 "$1x24" -nolisten tcp >"$work/$2.log" 2>&1 &
	x_pid=$!
	pids+=($x_pid)
	for _ in $(seq 100); do
		[ -s "$fd_file" ] && break
		sleep 0.1
	done
	[ -s "$fd_file" ] || fail "Xvfb did not start"
	x_display=":$(head -n1 "$fd_file")"
	[ "${3:-}" = bare ] && return 0
	DISPLAY=$x_display openbox >"$work/$2.openbox.log" 2>&1 &
	pids+=($!)
	for _ in $(seq 100); do
		DISPLAY=$x_display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
		sleep 0.1
	done
}

# xdotool, bounded: a window manager that never does what was asked makes
# the test fail with the command, not hang.
xdo() { timeout 20 xdotool "$@" || fail "xdotool $* did not finish"; }

# The window of the game with this process id, once it shows.
game_window() {
	timeout 60 xdotool search --sync --onlyvisible --pid "$1" --name '^BRAXOMEL' | head -n1 ||
		fail "the window of process $1 never showed"
}

# Waits until the window's title matches a pattern.
wait_title() { # WINDOW PATTERN
	for _ in $(seq 400); do
		xdotool getwindowname "$1" 2>/dev/null | grep -Eq "$2" && return 0
		sleep 0.05
	done
	fail "the title never matched '$2' (it reads '$(xdotool getwindowname "$1")')"
}

# Waits until the program has reached a frame: its shot of that frame exists
# (written right after the frame was shown). Gives up after a minute.
wait_for() {
	for _ in $(seq 1200); do
		[ -e "$1" ] && return 0
		sleep 0.05
	done
	fail "gave up waiting for $1"
}

# Waits until a line of FILE matches the extended PATTERN (what the program
# wrote: a setting written back, a message); after 20 s fails with WHY and
# the file.
wait_grep() { # PATTERN FILE WHY
	for _ in $(seq 400); do
		grep -Eq "$1" "$2" 2>/dev/null && return 0
		sleep 0.05
	done
	fail "$3: $(cat "$2" 2>/dev/null)"
}
