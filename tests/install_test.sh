#!/bin/bash
# cmake --install lays out the program, its desktop entry, icon, metainfo,
# man page and documents.
#   install_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
for f in bin/braxomel share/applications/braxomel.desktop \
	share/icons/hicolor/scalable/apps/braxomel.svg share/metainfo/org.braxomel.braxomel.metainfo.xml \
	share/man/man6/braxomel.6.gz share/doc/braxomel/copyright share/doc/braxomel/changelog.gz; do
	[ -f "$prefix/$f" ] || { echo "install test: $f missing" >&2; exit 1; }
done
"$prefix/bin/braxomel" --version | grep -q '^braxomel ' || { echo "install test: installed program does not run" >&2; exit 1; }
grep -q '^Exec=braxomel$' "$prefix/share/applications/braxomel.desktop"
# The man page lists every option the program lists.
man_page=$(gzip -dc "$prefix/share/man/man6/braxomel.6.gz")
for option in $("$prefix/bin/braxomel" --help | grep -o -- '--[a-z-]*' | sort -u); do
	grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" <<<"$man_page" ||
		{ echo "install test: man page lacks $option" >&2; exit 1; }
done
echo "install test: passed"
