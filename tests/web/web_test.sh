#!/bin/bash
# The browser edition: built afresh with Debian's Emscripten into BUILD_DIR,
# then driven in Debian's Chromium and compared with the native program
# (web_test.mjs; link_test.mjs: the links; pocket_test.mjs: touch, pads,
# offline, what it keeps; input_test.mjs: keys, touch and pads as the
# window takes them; layout_test.mjs: the page on phones and tablets;
# store_test.mjs: what it keeps, as it comes back; watch_test.mjs: watching
# a recording, the calm presentation).
#   web_test.sh SOURCE_DIR BUILD_DIR NATIVE_BRAXOMEL
set -euo pipefail

source=$1
build=$2
native=$3
# Debian's emcc finds its JavaScript helpers there whichever node comes first
# on PATH, and runs under Debian's python.
export EMSDK_PYTHON=/usr/bin/python3
mkdir -p "$build"
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
	-DBRAXOMEL_TESTS=OFF >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
NODE_PATH=/usr/share/nodejs cmake --build "$build" -j"$(nproc)"
[ -d "$source/node_modules/puppeteer-core" ] || { echo "web test: puppeteer-core is missing: run 'npm ci' (make deps does)" >&2; exit 1; }
node "$source/tests/web/web_test.mjs" "$build/web" "$native" "$source/tests/golden"
node "$source/tests/web/link_test.mjs" "$build/web" "$native" "$source/tests/golden"
node "$source/tests/web/pocket_test.mjs" "$build/web" "$native" "$source/tests/golden"
node "$source/tests/web/input_test.mjs" "$build/web" "$native" "$source/tests/golden"
node "$source/tests/web/layout_test.mjs" "$build/web" "$native" "$source/tests/golden"
node "$source/tests/web/store_test.mjs" "$build/web" "$native" "$source/tests/golden"
exec node "$source/tests/web/watch_test.mjs" "$build/web" "$native" "$source/tests/golden"
