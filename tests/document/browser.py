#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Headless Chromium driven over its DevTools pipe, so that one browser
loads many pages in turn, runs a script in each and prints them to PDF,
with nothing but the standard library.

    with Browser(chromium, profile_dir) as b:
        b.load("file:///.../letter.html")
        lines = b.evaluate("...")          # the script's value, as JSON gives it
        pdf = b.print_pdf()                # bytes, the sheet from the page's @page
"""
import base64
import fcntl
import json
import os
import select
import subprocess


class BrowserError(RuntimeError):
    pass


class Browser:
    def __init__(self, chromium, profile, timeout=120):
        self.timeout = timeout
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        cmd = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--remote-debugging-pipe",
               "--user-data-dir=" + profile, "about:blank"]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")

        def pipes():
            # The browser reads its commands on descriptor 3 and answers on 4;
            # both ends are first moved out of the way of those numbers.
            r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        # The other descriptors are not inheritable and close at exec.
        self._proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, preexec_fn=pipes, close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buf = b""
        self._id = 0
        self._events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self._session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self._proc.poll() is None:
            try:
                self.call("Browser.close")
            except (BrowserError, OSError):
                pass
            try:
                self._proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass

    def _message(self):
        while b"\0" not in self._buf:
            ready, _, _ = select.select([self._from_browser], [], [], self.timeout)
            if not ready:
                raise BrowserError("no answer from chromium within %d s" % self.timeout)
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise BrowserError("chromium ended (exit %s)" % self._proc.poll())
            self._buf += chunk
        message, self._buf = self._buf.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        self._id += 1
        request = {"id": self._id, "method": method, "params": params}
        if session:
            request["sessionId"] = self._session
        os.write(self._to_browser, json.dumps(request).encode() + b"\0")
        while True:
            m = self._message()
            if m.get("id") == self._id:
                if "error" in m:
                    raise BrowserError(f"{method}: {m['error']}")
                return m.get("result", {})
            if "method" in m:
                self._events.append(m)

    def _wait_event(self, method):
        while True:
            for i, e in enumerate(self._events):
                if e["method"] == method:
                    del self._events[i]
                    return e
            self._events.append(self._message())

    def load(self, url):
        self._events.clear()
        self.call("Page.navigate", session=True, url=url)
        self._wait_event("Page.loadEventFired")
        # The fonts the page uses, before anything is measured.
        self.evaluate("document.fonts.ready.then(() => true)", wait=True)

    def evaluate(self, expression, wait=False):
        r = self.call("Runtime.evaluate", session=True, expression=expression, returnByValue=True,
                      awaitPromise=wait)
        if "exceptionDetails" in r:
            raise BrowserError("script failed: " + json.dumps(r["exceptionDetails"])[:2000])
        return r["result"].get("value")

    def print_pdf(self):
        r = self.call("Page.printToPDF", session=True, preferCSSPageSize=True, printBackground=True)
        return base64.b64decode(r["data"])
