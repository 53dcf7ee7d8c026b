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
# The man page and the manual's page of options list every option and
# setting the program lists (--help is written from the table of options),
# and the README, the man page and --help the rule for Up that players miss.
man_page=$(gzip -dc "$prefix/share/man/man6/braxomel.6.gz")
readme=$(dirname "$0")/../README.md
options_page=$(dirname "$0")/../docs/options.md
help=$("$prefix/bin/braxomel" --help)
for option in $(grep -o -- '--[a-z-]*' <<<"$help" | sort -u); do
	grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" <<<"$man_page" ||
		{ echo "install test: man page lacks $option" >&2; exit 1; }
	grep -q -- "\`$option" "$options_page" || { echo "install test: docs/options.md lacks $option" >&2; exit 1; }
done
# And every setting, which --help lists after the options.
for setting in $(sed -n 's/^  \([a-z_]*\) = .*/\1/p' <<<"$help"); do
	grep -q -- "$setting" <<<"$man_page" || { echo "install test: man page lacks the setting $setting" >&2; exit 1; }
	grep -q -- "$setting = " "$options_page" ||
		{ echo "install test: docs/options.md lacks the setting $setting" >&2; exit 1; }
done
for doc in "$help" "$man_page" "$(cat "$readme")"; do
	tr '\n' ' ' <<<"$doc" | grep -Eq 'would also +fit +one +row +higher' ||
		{ echo "install test: a document lacks the rule for Up" >&2; exit 1; }
done
echo "install test: passed"
