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
	# -noreset: by default the server starts over whenever its last client
	# leaves, and turns away whoever connects meanwhile; a look at it (as
	# the wait for the window manager below) would be that last client.
	Xvfb -displayfd "$x_fd" -screen 0 "$1x24" -nolisten tcp -noreset >"$work/$2.log" 2>&1 &
	x_pid=$!
	pids+=($x_pid)
	poll test -s "$fd_file" || fail "Xvfb did not start: $(cat "$work/$2.log")"
	x_display=":$(head -n1 "$fd_file")"
	[ "${3:-}" = bare ] && return 0
	DISPLAY=$x_display openbox >"$work/$2.openbox.log" 2>&1 &
	local wm=$!
	pids+=($wm)
	poll wm_runs "$x_display" "$wm" "$work/$2.openbox.log" || fail "openbox did not start on $x_display"
}
# Whether the window manager runs; the test fails at once if it ended.
wm_runs() { # DISPLAY PID LOG
	DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
	kill -0 "$2" 2>/dev/null || fail "openbox ended on $1: $(cat "$3")"
	return 1
}

# xdotool, bounded: a window manager that never does what was asked makes
# the test fail with the command, not hang.
xdo() { timeout 20 xdotool "$@" || fail "xdotool $* did not finish"; }

# Runs COMMAND every 50 ms until it succeeds; gives up (status 1) after two
# minutes: a loaded machine is slow, but never that slow.
poll() { # COMMAND...
	local deadline=$((SECONDS + 120))
	until "$@"; do
		[ "$SECONDS" -lt "$deadline" ] || return 1
		sleep 0.05
	done
}

# Whether TEXT has a line matching each extended PATTERN.
has_lines() { # TEXT PATTERN...
	local text=$1
	shift
	for pattern in "$@"; do grep -Eq "$pattern" <<<"$text" || return 1; done
}

# Prints the first window the window manager manages whose properties (as
# xprop prints them) match every PATTERN, if it is mapped. Each window of
# the manager's list is looked at on its own, and one that goes meanwhile is
# passed over. (xdotool search walks the whole tree of windows, and any
# window that goes during the walk, a frame the manager takes down or the
# window a program replaces, ends it with BadWindow.)
shown_window() { # PATTERN...
	local id props
	for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
		props=$(xprop -id "$id" _NET_WM_PID WM_CLASS WM_NAME 2>/dev/null) || continue
		has_lines "$props" "$@" || continue
		xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
		echo $((id))
		return 0
	done
	return 1
}

# The window matching the patterns, once it shows.
window_of() { poll shown_window "${@:2}" || fail "$1 never showed"; } # WHAT PATTERN...

# The window of the game with this process id, once the program has shown
# the frame whose shot is SHOT (the shot is written once the frame is in the
# window). Not before: SDL opens a first window and, setting up OpenGL to
# draw with, replaces it by another; the first one goes soon after it shows.
game_window() { # PID SHOT
	[ -n "${2:-}" ] || fail "game_window: no shot to wait for"
	wait_for "$2"
	window_of "the window of process $1" "^_NET_WM_PID\(CARDINAL\) = $1\$" '^WM_NAME\([A-Z0-9_]+\) = "BRAXOMEL'
}

# Waits until the window's title matches a pattern.
title_is() { xdotool getwindowname "$1" 2>/dev/null | grep -Eq "$2"; }
wait_title() { # WINDOW PATTERN
	poll title_is "$1" "$2" || fail "the title never matched '$2' (it reads '$(xdotool getwindowname "$1" 2>&1)')"
}

# Waits until the program has reached a frame: its shot of that frame exists
# (written right after the frame was shown).
wait_for() { poll test -e "$1" || fail "gave up waiting for $1"; }

# Waits until a line of FILE matches the extended PATTERN (what the program
# wrote: a setting written back, a message); fails with WHY and the file.
file_has() { grep -Eq "$1" "$2" 2>/dev/null; }
wait_grep() { # PATTERN FILE WHY
	poll file_has "$1" "$2" || fail "$3: $(cat "$2" 2>/dev/null)"
}
