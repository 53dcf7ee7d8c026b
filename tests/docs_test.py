#!/usr/bin/env python3
"""The README is a front door, short enough to read at once, and every
relative link in it and in the manual (docs/*.md) leads somewhere: to a file
that exists and, for #anchor, to a heading of that file with that anchor as
GitHub makes it.
    docs_test.py SOURCE_DIR"""
import pathlib
import re
import sys
import tempfile

MAX_README_LINES = 250

LINK = re.compile(r'\]\(([^)\s]+)\)|<(?:img|a)\b[^>]*?\b(?:src|href)="([^"]+)"', re.S)
SCHEME = re.compile(r'^[a-zA-Z][a-zA-Z0-9+.-]*:')


def prose(text):
    """The text without code: fences, indented blocks and code spans."""
    text = re.sub(r'^```.*?^```[^\n]*$', '', text, flags=re.S | re.M)
    text = re.sub(r'^(    |\t).*$', '', text, flags=re.M)
    return re.sub(r'`[^`]+`', '', text)


def anchors(text):
    """The anchors of a page's headings, as GitHub makes them: lower case,
    the text of links and code kept, punctuation dropped, blanks made
    hyphens, and a repeated one numbered."""
    made, seen = set(), {}
    for heading in re.findall(r'^#{1,6}[ \t]+(.*?)[ \t#]*$', re.sub(r'^```.*?^```[^\n]*$', '', text, flags=re.S | re.M), re.M):
        heading = re.sub(r'\[([^\]]*)\]\([^)]*\)', r'\1', heading)
        slug = re.sub(r'[^\w\- ]', '', heading.lower()).replace(' ', '-')
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        made.add(slug if count == 0 else f'{slug}-{count}')
    return made


def problems(root):
    root = pathlib.Path(root)
    found = []
    readme = root / 'README.md'
    lines = readme.read_text(encoding='utf-8').count('\n')
    if lines > MAX_README_LINES:
        found.append(f'README.md has {lines} lines, over {MAX_README_LINES}')
    for page in [readme, *sorted((root / 'docs').glob('*.md'))]:
        name = page.relative_to(root)
        for match in LINK.finditer(prose(page.read_text(encoding='utf-8'))):
            target = match.group(1) or match.group(2)
            if SCHEME.match(target):
                continue
            path, _, anchor = target.partition('#')
            file = (page.parent / path).resolve() if path else page
            if not file.exists():
                found.append(f'{name}: {target}: no such file')
            elif anchor and file.suffix == '.md' and anchor not in anchors(file.read_text(encoding='utf-8')):
                found.append(f'{name}: {target}: no heading with that anchor')
    return found


def fixture_is_caught():
    """The checker itself finds a long README, a missing file and a missing
    anchor, and takes a good link to a file, a heading and a picture."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / 'docs').mkdir()
        (root / 'docs' / 'a.png').write_bytes(b'')
        (root / 'docs' / 'page.md').write_text(
            '# The page\n## Flashing: the report, and `calm`\n## Again\n## Again\n'
            '[up](../README.md#top) [next](#again-1) [gone](#nowhere)\n    [code](nothere.md)\n')
        (root / 'README.md').write_text(
            '# Top\n<img src="docs/a.png"> [page](docs/page.md#flashing-the-report-and-calm)\n'
            '[web](https://example.org/x) [missing](docs/missing.md) `[span](nothere.md)`\n' + '\n' * MAX_README_LINES)
        expected = [f'README.md has {MAX_README_LINES + 3} lines, over {MAX_README_LINES}',
                    'README.md: docs/missing.md: no such file',
                    'docs/page.md: #nowhere: no heading with that anchor']
        got = problems(root)
        if got != expected:
            print('docs test: the checker found', got, 'in its fixture, not', expected, file=sys.stderr)
            return False
    return True


def main():
    if not fixture_is_caught():
        return 1
    found = problems(sys.argv[1])
    for problem in found:
        print('docs test:', problem, file=sys.stderr)
    if found:
        return 1
    print('docs test: passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
