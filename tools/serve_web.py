#!/usr/bin/env python3
"""Serves the browser edition's folder on this machine only, as `make play-web` does:

    python3 tools/serve_web.py build/web [--port 8035] [--bind 127.0.0.1]

Each file goes out as it is, or as the brotli or gzip file the build made
beside it when the browser takes that encoding. A file asked for by the
build's version (name?v=...) never changes, and may be kept for good; the
page itself, its worker and anything else are checked again at each visit.
Python's standard library only.
"""

import argparse
import email.utils
import http.server
import os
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
# The encodings the build makes, best first.
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]
KEEP_FOR_GOOD = 'public, max-age=31536000, immutable'
CHECK_EACH_TIME = 'no-cache'


def accepted(header):
    """The encodings an Accept-Encoding header takes (q=0 refuses one)."""
    taken = set()
    for part in header.split(','):
        fields = part.strip().split(';')
        name = fields[0].strip().lower()
        refused = any(f.strip().replace(' ', '') in ('q=0', 'q=0.0', 'q=0.00', 'q=0.000') for f in fields[1:])
        if name and not refused:
            taken.add(name)
    return taken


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
        sent, encoding = file, None
        taken = accepted(self.headers.get('Accept-Encoding', ''))
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(file + suffix):
                sent, encoding = file + suffix, name
                break
        info = os.stat(sent)
        tag = '"%x-%x%s"' % (info.st_mtime_ns, info.st_size, '-' + encoding if encoding else '')
        versioned = 'v' in urllib.parse.parse_qs(url.query)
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
