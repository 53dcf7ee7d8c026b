#!/usr/bin/env python3
"""Serves the browser edition's folder on this machine only, as `make play-web` does:

    python3 tools/serve_web.py build/web [--port 8035] [--bind 127.0.0.1]

Each file goes out as it is, or as the brotli or gzip file the build made
beside it, in the encoding the browser weighs highest (Accept-Encoding's
q-values; q=0 refuses one). A file asked for by the build's own version
(name?v=..., the version its page asks for its files by) never changes, and
may be kept for good; one asked for by any other version gets today's file,
checked again at each visit like the page itself, its worker and the rest.
Python's standard library only.
"""

import argparse
import email.utils
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
    '.svg': 'image/svg+xml',
}
# The encodings the build makes, best first, and the file as it is.
ENCODINGS = [('br', '.br'), ('gzip', '.gz'), ('identity', '')]
KEEP_FOR_GOOD = 'public, max-age=31536000, immutable'
CHECK_EACH_TIME = 'no-cache'
# A weight as HTTP writes one: 0 to 1, three decimals at most.
QVALUE = re.compile(r'(0(\.[0-9]{0,3})?|1(\.0{0,3})?)')
VERSION = re.compile(rb'\?v=([0-9a-f]+)')


def weights(header):
    """Each coding an Accept-Encoding header names, with its weight (1 when
    it gives none); a weight that cannot be read is taken for a refusal."""
    found = {}
    for part in header.split(','):
        fields = [field.strip() for field in part.split(';')]
        name = fields[0].lower()
        if not name:
            continue
        found[name] = 1.0
        for field in fields[1:]:
            key, _, value = field.partition('=')
            if key.strip().lower() == 'q':
                value = value.strip()
                found[name] = float(value) if QVALUE.fullmatch(value) else 0.0
    return found


def encoding_for(header, file):
    """The encoding to send file in, and the file that holds it: the one
    weighed highest of those the build made, the best first of equals. The
    plain bytes rank below every coding the header names unless it weighs
    them itself, and go out when nothing else may."""
    found = weights(header)
    best, best_weight = ('identity', ''), 0.0
    for name, suffix in ENCODINGS:
        if not os.path.isfile(file + suffix):
            continue
        default = found.get('*', 0.001 if name == 'identity' else 0.0)
        weight = found.get(name, default)
        if weight > best_weight:
            best, best_weight = (name, suffix), weight
    return best[0], file + best[1]


def own_version(root):
    """The build's own version: the one its page asks for its files by,
    read at each request, so that a new build counts at once."""
    try:
        with open(os.path.join(root, 'index.html'), 'rb') as f:
            found = VERSION.search(f.read())
    except OSError:
        return None
    return found.group(1).decode() if found else None


class Handler(http.server.BaseHTTPRequestHandler):
    root = '.'
    server_version = 'braxomel-serve'

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def log_message(self, format, *args):
        sys.stderr.write('%s %s\n' % (self.address_string(), format % args))

    def fail(self, status, text):
        data = (text + '\n').encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        self.wfile.write(data)

    def file_for(self, path):
        """The file a path names inside the root, or None: no folder, no
        hidden file, nothing outside."""
        name = urllib.parse.unquote(path)
        if name in ('', '/'):
            name = '/index.html'
        parts = name.split('/')[1:]
        if not parts or any(p in ('', '.', '..') or p.startswith('.') or '\\' in p or '\0' in p for p in parts):
            return None
        file = os.path.join(self.root, *parts)
        return file if os.path.isfile(file) else None

    def send(self, body):
        url = urllib.parse.urlsplit(self.path)
        file = self.file_for(url.path)
        if file is None:
            self.fail(404, 'not found')
            return
        kind = TYPES.get(os.path.splitext(file)[1], 'application/octet-stream')
        # No header: the file as it is, as browsers that send none expect.
        encoding, sent = encoding_for(self.headers.get('Accept-Encoding', 'identity'), file)
        if encoding == 'identity':
            encoding = None
        info = os.stat(sent)
        tag = '"%x-%x%s"' % (info.st_mtime_ns, info.st_size, '-' + encoding if encoding else '')
        # Only the build's own version names these bytes for good: an old
        # version's address gets today's bytes, which must not be kept as its.
        own = own_version(self.root)
        versioned = own is not None and urllib.parse.parse_qs(url.query, keep_blank_values=True).get('v') == [own]
        self.send_response(304 if self.headers.get('If-None-Match') == tag else 200)
        self.send_header('Content-Type', kind)
        self.send_header('Cache-Control', KEEP_FOR_GOOD if versioned else CHECK_EACH_TIME)
        self.send_header('ETag', tag)
        self.send_header('Last-Modified', email.utils.formatdate(info.st_mtime, usegmt=True))
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('X-Content-Type-Options', 'nosniff')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        if self.headers.get('If-None-Match') == tag:
            self.end_headers()
            return
        self.send_header('Content-Length', str(info.st_size))
        self.end_headers()
        if body:
            with open(sent, 'rb') as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


def main():
    parser = argparse.ArgumentParser(description='Serves the browser edition\'s folder.')
    parser.add_argument('folder')
    parser.add_argument('--port', type=int, default=8035)
    parser.add_argument('--bind', default='127.0.0.1')
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, 'index.html')):
        sys.exit('serve_web: %s holds no index.html: build the page first (make web)' % args.folder)
    Handler.root = os.path.abspath(args.folder)
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    except OSError as error:
        sys.exit('serve_web: cannot serve on %s:%d: %s' % (args.bind, args.port, error.strerror))
    host, port = server.server_address[:2]
    # The test reads the address from here when it asks for port 0.
    print('Serving %s on http://%s:%d/' % (args.folder, host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == '__main__':
    main()
