#!/bin/bash
# The maths library: the game's values from sin, cos and the rest come out
# the same natively and in the browser build, whose library is not glibc's
# (tools/libm_check.cpp). Covers every plasma term of the title picture for
# every centre, the clock, the seeding, the flash and the fade, whole title
# screens, and the rainbow at every clock reading at the title's and the
# game over's rates.
#   libm_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1
work=$2
mkdir -p "$work"
cd "$source"
sources="tools/libm_check.cpp game/effects/palette_cycle.cpp game/effects/flash_fade.cpp
	game/screens/title_screen.cpp game/rules/game_state.cpp services/screen_services.cpp machine/i_clock.cpp
	machine/i_random.cpp machine/i_video.cpp machine/i_font.cpp machine/i_keyboard.cpp"
includes="-Igame -Iservices -Imachine -Idisplay $(printf -- '-Iport/%s ' frames files pictures links light export input watch run)"
# shellcheck disable=SC2086
g++ -std=c++20 -O2 $includes $sources -o "$work/native"
# .cjs: under this tree's package.json a .js would be read as an ES module.
# shellcheck disable=SC2086
NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3 em++ -std=c++20 -O2 $includes $sources \
	-sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1 -o "$work/wasm.cjs"
# Each command in each build at once: the rainbow takes a minute or so.
commands=(plasma others "title 20" "palette 60" "palette 90")
jobs=()
for i in "${!commands[@]}"; do
	# shellcheck disable=SC2086
	"$work/native" ${commands[$i]} >"$work/native-$i.txt" 2>/dev/null &
	jobs+=($!)
	# shellcheck disable=SC2086
	node "$work/wasm.cjs" ${commands[$i]} >"$work/wasm-$i.txt" 2>/dev/null &
	jobs+=($!)
done
for job in "${jobs[@]}"; do wait "$job" || { echo "libm test: a run failed" >&2; exit 1; }; done
# The raw library results may differ in their last bit; the game's values may not.
game_values() { sed -E 's/ raw[-a-z]* [0-9a-f]+//g' "$1"; }
for i in "${!commands[@]}"; do
	[ -s "$work/native-$i.txt" ] || { echo "libm test: '${commands[$i]}' printed nothing" >&2; exit 1; }
	if ! diff <(game_values "$work/native-$i.txt") <(game_values "$work/wasm-$i.txt") >"$work/diff.txt"; then
		echo "libm test: '${commands[$i]}' differs between the builds:" >&2
		head -20 "$work/diff.txt" >&2
		exit 1
	fi
done
echo "libm test: passed"
