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
# The installed man page's OPTIONS and SETTINGS hold the entries of the
# table of options as --help gives them (another writer of the same table):
# each entry's name, value and words, in the table's order, and no other.
man_page=$(gzip -dc "$prefix/share/man/man6/braxomel.6.gz")
shown=$(groff -man -Tascii -rLL=1000n -P-cbou <<<"$man_page" 2>/dev/null)
help=$("$prefix/bin/braxomel" --help)
# --help's entries of a part ("Options", "Settings"), one a line, its wrapped
# lines joined.
entries() {
	awk -v part="$1" '/^[A-Z]/ { inside = index($0, part) == 1; next }
		/^$/ { inside = 0 } !inside { next }
		/^  [^ ]/ { if (entry != "") print entry; entry = $0; next } { entry = entry " " $0 }
		END { if (entry != "") print entry }' <<<"$help" | tr -s ' ' | sed 's/^ //'
}
for part in OPTIONS:Options SETTINGS:Settings; do
	section=${part%%:*}
	text=$(sed -n "/^$section\$/,/^[A-Z]/p" <<<"$shown" | tr '\n' ' ' | tr -s ' ')
	expected=$(entries "${part#*:}")
	while IFS= read -r entry; do
		rest=${text#*"$entry"}
		[ "$rest" != "$text" ] || { echo "install test: the man page's $section lacks, or misplaces: $entry" >&2; exit 1; }
		text=$rest
	done <<<"$expected"
	count=$(sed -n "/^\.SH $section\$/,/^\.SH /p" <<<"$man_page" | grep -c '^\.TP')
	[ "$count" = "$(wc -l <<<"$expected")" ] ||
		{ echo "install test: the man page's $section has $count entries, the table $(wc -l <<<"$expected")" >&2; exit 1; }
done
# The manual's page of options tells of every option and setting.
readme=$(dirname "$0")/../README.md
options_page=$(dirname "$0")/../docs/options.md
for option in $(grep -o -- '--[a-z-]*' <<<"$help" | sort -u); do
	grep -q -- "\`$option" "$options_page" || { echo "install test: docs/options.md lacks $option" >&2; exit 1; }
done
for setting in $(sed -n 's/^  \([a-z_]*\) = .*/\1/p' <<<"$help"); do
	grep -q -- "$setting = " "$options_page" ||
		{ echo "install test: docs/options.md lacks the setting $setting" >&2; exit 1; }
done
# And the README, the man page and --help the rule for Up that players miss.
for doc in "$help" "$man_page" "$(cat "$readme")"; do
	tr '\n' ' ' <<<"$doc" | grep -Eq 'would also +fit +one +row +higher' ||
		{ echo "install test: a document lacks the rule for Up" >&2; exit 1; }
done
echo "install test: passed"
