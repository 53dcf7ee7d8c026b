#!/bin/bash
# `make deb` from scratch gives a package Debian's tools accept, with the
# files a player needs and nothing else, whose program runs. The set-up
# step (make deps) is not the test's to run: it comes before the tests, and
# `make package` is `make deb` without it.
#   package_test.sh SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
src=$1 work=$2 version=$3
arch=$(dpkg --print-architecture)
fail() { echo "package test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
# Whatever the umask, the package's modes are Debian's.
umask 0002
# The outer make's job server does not reach this far.
if ! env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$src" --no-print-directory package \
	DEB_DIR="$work/build" >"$work/build.log" 2>&1; then
	tail -n 40 "$work/build.log" >&2
	fail "make package failed (log: $work/build.log)"
fi
deb=$work/build/braxomel_${version}_${arch}.deb
[ -f "$deb" ] || fail "make package made no $(basename "$deb")"
grep -qF "Debian package: $deb" "$work/build.log" || fail "make package does not say where $deb is"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = braxomel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
for lib in libsdl2 libavcodec libc6; do
	grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib (shlibdeps?): $depends"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description has no long text"

# The files, with Debian's owners and modes: the program 0755, the rest 0644,
# directories 0755, all root's; no directory but those leading to them.
expected="usr/games/braxomel
usr/share/applications/braxomel.desktop
usr/share/icons/hicolor/scalable/apps/braxomel.svg
usr/share/man/man6/braxomel.6.gz
usr/share/metainfo/org.braxomel.braxomel.metainfo.xml
usr/share/doc/braxomel/copyright
usr/share/doc/braxomel/changelog.gz
usr/share/lintian/overrides/braxomel"
dpkg-deb -c "$deb" >"$work/contents"
while read -r mode owner _ _ _ path _; do
	path=${path#./}
	[ -n "$path" ] || continue
	[ "$owner" = root/root ] || fail "$path is owned by $owner"
	case $path in
	*/)
		grep -q "^${path}" <<<"$expected" || fail "unexpected directory $path"
		[ "$mode" = drwxr-xr-x ] || fail "$path has mode $mode" ;;
	usr/games/braxomel)
		[ "$mode" = -rwxr-xr-x ] || fail "$path has mode $mode" ;;
	*)
		grep -qxF "$path" <<<"$expected" || fail "unexpected file $path"
		[ "$mode" = -rw-r--r-- ] || fail "$path has mode $mode" ;;
	esac
done <"$work/contents"
while read -r path; do
	grep -q " \./$path\$" "$work/contents" || fail "$path missing from the package"
done <<<"$expected"

# Lintian: no error, no warning, and no hardening flag missing even where it
# only says so as an info; the rest of its infos are printed for the log.
if ! lintian --fail-on error,warning --info --display-info --show-overrides "$deb" \
	>"$work/lintian.log" 2>&1; then
	cat "$work/lintian.log" >&2
	fail "lintian finds errors or warnings in $deb"
fi
cat "$work/lintian.log"
if grep -E '^[EWIO]: .*hardening-' "$work/lintian.log" >&2; then
	fail "the program lacks hardening (PIE, relro, bindnow or fortify)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
# Lintian has no check for the stack protector.
symbols=$(readelf --dyn-syms -W "$root/usr/games/braxomel")
grep -q __stack_chk_fail <<<"$symbols" || fail "the program is built without the stack protector"
appstreamcli validate --no-net "$root"/usr/share/metainfo/org.braxomel.braxomel.metainfo.xml ||
	fail "appstreamcli refuses the metainfo"
# The tree as installed: the metainfo's launchable is the packaged desktop entry.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli refuses the installed tree"

# The program as packaged: the right version, and a short game headless.
[ "$("$root/usr/games/braxomel" --version)" = "braxomel $version" ] ||
	fail "the packaged program does not say it is version $version"
printf 'clock 1000\n0 Enter\nend 200\n' >"$work/script.txt"
status=0
XDG_CONFIG_HOME="$work/config" "$root/usr/games/braxomel" --headless --script "$work/script.txt" || status=$?
[ "$status" = 0 ] || fail "the packaged program exits with status $status on a short script"
echo "package test: passed"
