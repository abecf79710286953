#!/usr/bin/env python3
"""Serves the tutor's page on 127.0.0.1: the site folder as it is, with the
right types (.wasm, .webmanifest, .data) and gzip for whoever accepts it.

    serve.py --dir build-web/site [--port N] [--log]
"""
import argparse
import email.utils
import functools
import gzip
import http.server
import os
import sys
import threading
import time

TYPES = {
    '.wasm': 'application/wasm',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.html': 'text/html; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.data': 'application/octet-stream',
}


_log_lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    compressed = {}  # path -> (mtime, gzip bytes)

    def end_headers(self):
        # The service worker decides what is kept; the browser's own cache
        # must not hand out an old worker or an old program.
        self.send_header('Cache-Control', 'no-cache')
        if getattr(self, 'etag', None):
            self.send_header('ETag', self.etag)
        super().end_headers()

    def send_head(self):
        self.body_bytes = 0
        self.etag = None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if os.path.isfile(path):
            # A file replaced within the same second as the copy a browser
            # holds is still a new file: the tag tells them apart, where
            # Last-Modified (whole seconds) cannot.
            st = os.stat(path)
            self.etag = f'"{st.st_mtime_ns:x}-{st.st_size:x}"'
            match = self.headers.get('If-None-Match')
            if match is not None:
                if self.etag in [m.strip() for m in match.split(',')]:
                    self.send_response(304)
                    self.end_headers()
                    return None
                # Changed: the whole file, whatever If-Modified-Since says.
                del self.headers['If-Modified-Since']
        if 'gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path):
            # The plain server's own check takes a change within the named
            # second as no change: the whole file instead.
            del self.headers['If-Modified-Since']
            f = super().send_head()
            if f is not None and hasattr(f, 'fileno'):
                self.body_bytes = os.fstat(f.fileno()).st_size
            return f
        mtime = os.path.getmtime(path)
        # A file changed within the current second has no Last-Modified yet:
        # a browser could not tell it from a change later in that second.
        last_modified = email.utils.formatdate(int(mtime), usegmt=True) if time.time() - mtime >= 1 else None
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                if int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        cached = self.compressed.get(path)
        if cached is None or cached[0] != mtime:
            with open(path, 'rb') as f:
                cached = (mtime, gzip.compress(f.read(), 9))
            self.compressed[path] = cached
        body = cached[1]
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        if last_modified:
            self.send_header('Last-Modified', last_modified)
        self.end_headers()
        self.body_bytes = len(body)
        return _Body(body)

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def do_GET(self):
        super().do_GET()
        # With --log: one line a request, "PATH STATUS BODY-BYTES" (the
        # benchmark adds them up).
        if self.server.log_requests:
            sent = self.body_bytes if getattr(self, 'status', 0) == 200 else 0
            # One write a line, under a lock: the server answers in threads.
            with _log_lock:
                sys.stderr.write(f'{self.path} {self.status} {sent}\n')
                sys.stderr.flush()

    def log_request(self, code='-', size='-'):
        pass

    def log_message(self, format, *args):
        pass


class _Body:
    def __init__(self, data):
        self.data = data

    def read(self, n=-1):
        data, self.data = self.data, b''
        return data

    def close(self):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--dir', required=True)
    parser.add_argument('--port', type=int, default=8080)
    parser.add_argument('--log', action='store_true', help='one line a request on standard error')
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=os.path.abspath(args.dir))
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), handler)
    server.log_requests = args.log
    print(f'The tutor: http://127.0.0.1:{server.server_port}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
