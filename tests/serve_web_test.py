#!/usr/bin/env python3
"""tools/serve_web.py asked with raw headers: a file asked for by the build's
own version is kept for good and one asked for by any other is checked
again, and each file goes out in the encoding the Accept-Encoding header
weighs highest (q=0 refuses one).
    serve_web_test.py tools/serve_web.py"""
import gzip
import os
import socket
import subprocess
import sys
import tempfile

OWN, OTHER, NEXT = '0123456789abcdef', 'ffffffffffffffff', 'fedcba9876543210'
KEEP_FOR_GOOD = 'public, max-age=31536000, immutable'
MANIFEST = b'{"name": "BRAXOMEL", "start_url": "./"}\n'
# The brotli form is the build's business; any bytes show which file was sent.
BROTLI = b'brotli form of the manifest'


def page(version):
    return ('<link rel="manifest" href="manifest.webmanifest?v=%s">\n'
            '<script src="braxomel.js?v=%s"></script>\n' % (version, version)).encode()


def ask(port, target, headers=''):
    """The status, the headers (lower-case names) and the body of a GET."""
    with socket.create_connection(('127.0.0.1', port)) as connection:
        connection.sendall(('GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n%s\r\n' % (target, headers)).encode())
        answer = b''
        while chunk := connection.recv(1 << 16):
            answer += chunk
    head, _, body = answer.partition(b'\r\n\r\n')
    lines = head.decode().split('\r\n')
    fields = dict((name.lower(), value.strip()) for name, _, value in (line.partition(':') for line in lines[1:]))
    return int(lines[0].split()[1]), fields, body


def main():
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append('%s: %r, not %r' % (what, got, want))

    with tempfile.TemporaryDirectory() as folder:
        for name, data in [('index.html', page(OWN)), ('manifest.webmanifest', MANIFEST),
                           ('manifest.webmanifest.gz', gzip.compress(MANIFEST, mtime=0)),
                           ('manifest.webmanifest.br', BROTLI)]:
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
        server = subprocess.Popen([sys.executable, sys.argv[1], folder, '--port', '0'], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            # It says where it listens once it does.
            line = server.stdout.readline()
            if not line.startswith('Serving '):
                print('serve_web test: the server did not start: %r' % line, file=sys.stderr)
                return 1
            port = int(line.rstrip().rstrip('/').rsplit(':', 1)[1])

            # The build's own version is kept for good; another version's
            # address gets today's bytes, checked again, never kept for good.
            for target, cache in [('/manifest.webmanifest?v=' + OWN, KEEP_FOR_GOOD),
                                  ('/manifest.webmanifest?v=' + OTHER, 'no-cache'),
                                  ('/manifest.webmanifest?v=', 'no-cache'),
                                  ('/manifest.webmanifest?v=%s&v=%s' % (OTHER, OWN), 'no-cache'),
                                  ('/manifest.webmanifest', 'no-cache')]:
                status, fields, body = ask(port, target)
                expect(target + ' status', status, 200)
                expect(target + ' Cache-Control', fields.get('cache-control'), cache)
                expect(target + ' body', body, MANIFEST)

            # A new build: its version is the one kept for good now.
            with open(os.path.join(folder, 'index.html'), 'wb') as f:
                f.write(page(NEXT))
            for version, cache in [(OWN, 'no-cache'), (NEXT, KEEP_FOR_GOOD)]:
                _, fields, _ = ask(port, '/manifest.webmanifest?v=' + version)
                expect('after the new build, v=%s' % version, fields.get('cache-control'), cache)

            # The encoding weighed highest, brotli first of equals; q=0 in any
            # spelling refuses one, and a weight that cannot be read is none.
            plain, gzipped = (None, MANIFEST), ('gzip', gzip.compress(MANIFEST, mtime=0))
            brotli = ('br', BROTLI)
            for accept, (encoding, data) in [('', plain), ('br, gzip', brotli), ('gzip', gzipped),
                                             ('br;q=0', plain), ('br; q=0.', plain), ('BR;Q=0.000', plain),
                                             ('br;q=0, gzip', gzipped), ('gzip;q=1, br;q=0.5', gzipped),
                                             ('gzip;q=0.5, br;q=0.500', brotli), ('br;q=0.0001, gzip', gzipped),
                                             ('br;q=2, gzip', gzipped), ('*', brotli), ('*;q=0.1, gzip', gzipped),
                                             ('*;q=0, identity', plain), ('identity;q=0, gzip;q=0.1', gzipped),
                                             ('deflate, identity', plain)]:
                header = 'Accept-Encoding: %s\r\n' % accept if accept else ''
                status, fields, body = ask(port, '/manifest.webmanifest?v=' + NEXT, header)
                expect('%r status' % accept, status, 200)
                expect('%r Content-Encoding' % accept, fields.get('content-encoding'), encoding)
                expect('%r body' % accept, body, data)
                expect('%r Vary' % accept, fields.get('vary'), 'Accept-Encoding')
        finally:
            server.terminate()
            server.wait()
    for failure in failures:
        print('serve_web test:', failure, file=sys.stderr)
    if failures:
        return 1
    print('serve_web test: passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
