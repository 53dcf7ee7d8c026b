#!/bin/bash
# The browser edition built afresh with Debian's Emscripten into BUILD_DIR
# (its page in BUILD_DIR/web): what every browser test drives. Checks too
# that npm's packages are there: the tests' puppeteer-core, the clips' muxer.
#   build_page.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source=$1
build=$2
for package in puppeteer-core mediabunny; do
	[ -d "$source/node_modules/$package" ] ||
		{ echo "page build: $package is missing: run 'npm ci' (make deps does)" >&2; exit 1; }
done
# Debian's emcc finds its JavaScript helpers there whichever node comes first
# on PATH, and runs under Debian's python.
export EMSDK_PYTHON=/usr/bin/python3
mkdir -p "$build"
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
	-DBRAXOMEL_TESTS=OFF >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
NODE_PATH=/usr/share/nodejs cmake --build "$build" -j"$(nproc)"
echo "page build: $build/web"
