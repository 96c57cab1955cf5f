#!/usr/bin/env python3
"""Drives a real headless Chromium over the DevTools protocol (on a pipe: no port, no
network) through a tournament report, the way a reader would, and checks what the page
shows against the run's own files.

usage: report_browser.py REPORT FOLDER GAMES [--screenshot PNG] [--size W,H] [--timing RUNS]
                         [--expect-reload]

Each of GAMES (1-based, comma-separated; "-" for none) is replayed to its end by the page's own
controls: its link in the cross table, the arrow keys, the next button and the slider. The
final board must be the one MOVES.LOG's columns give, the winning line the one on that board,
the standings' points those of RESULTS.CSV (where there is one); an author line
"</script><img src=x onerror=alert(1)>" must stay text, no dialog may open and no address but
the report itself may be asked for. --expect-reload: the page, of a run going on, must reload
itself. Exit 0 when all hold, 77 (with the reason) when no Chromium is installed, 1 otherwise.
--timing prints the load times.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
BROWSERS = ("chromium", "chromium-browser", "google-chrome")
ROWS = COLS = 6


class Browser:
    """One Chromium with its DevTools protocol on file descriptors 3 and 4."""

    def __init__(self, size="1280,1000"):
        path = next((shutil.which(b) for b in BROWSERS if shutil.which(b)), None)
        if path is None:
            print("no Chromium installed (Debian package 'chromium')")
            sys.exit(SKIP)
        self.profile = tempfile.mkdtemp(prefix="zolva-chromium-")
        args = [path, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self.profile,
                "--remote-debugging-pipe", "--window-size=" + size, "--hide-scrollbars",
                "about:blank"]
        # The sandbox refuses to run as root, and is wanted everywhere else.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        to_child, self.commands = os.pipe()
        self.answers, from_child = os.pipe()

        def connect():
            os.dup2(to_child, 3)
            os.dup2(from_child, 4)

        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=connect,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("Chromium did not answer")
            chunk = os.read(self.answers, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self.read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(method + ": " + json.dumps(answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self.read_message(deadline))

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.send("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        for domain in ("Page", "Runtime", "Network", "Log"):
            self.send(domain + ".enable")

    def navigate(self, url):
        self.events = [e for e in self.events if e.get("method") != "Page.loadEventFired"]
        self.send("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True,
                            "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def key(self, name, code):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent",
                      {"type": kind, "key": name, "code": name,
                       "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code})


def lines(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace").split("\r\n")[:-1]


def board_after(columns):
    """The board after dropping `columns` in turn, player 1 first: cell -> 0, 1 or 2."""
    cells = [0] * (ROWS * COLS)
    for move, c in enumerate(columns):
        col = int(c)
        row = max(r for r in range(ROWS) if cells[r * COLS + col] == 0)
        cells[row * COLS + col] = 1 if move % 2 == 0 else 2
    return cells


def winning_cells(cells):
    """Every cell that belongs to a line of four of one player."""
    found = set()
    for row in range(ROWS):
        for col in range(COLS):
            for dr, dc in ((0, 1), (1, 0), (1, 1), (1, -1)):
                run = [(row + k * dr, col + k * dc) for k in range(4)]
                if all(0 <= r < ROWS and 0 <= c < COLS for r, c in run):
                    owners = {cells[r * COLS + c] for r, c in run}
                    if len(owners) == 1 and owners != {0}:
                        found.update(r * COLS + c for r, c in run)
    return sorted(found)


def results_totals(folder):
    """Author line -> total, from RESULTS.CSV ("i. author", n points or X, total)."""
    rows = lines(os.path.join(folder, "RESULTS.CSV"))
    n = len(rows) - 1
    totals = {}
    for i, row in enumerate(rows[1:], start=1):
        fields = row.split(",")
        header = ",".join(fields[:len(fields) - n - 1])
        totals[header[len(str(i)) + 2:]] = int(fields[-1])
    return totals


def check(condition, what, failures):
    if not condition:
        failures.append(what)


def replay(browser, folder, game, failures):
    """Replays `game` by the page's controls and checks the board against MOVES.LOG."""
    cells_js = ('Array.from(document.querySelectorAll("#board .cell"))'
                '.map(function (c) { return Number(c.dataset.player); })')
    moves_line = lines(os.path.join(folder, "MOVES.LOG"))[game]
    columns = moves_line.rsplit(": ", 1)[1] if ": " in moves_line else ""
    expected = board_after(columns)

    # The game's link in the cross table opens it on the board, at its first move.
    browser.evaluate('document.querySelector(\'#cross a[href="#g%d"]\').click()' % game)
    # The page takes the new address on its next turn.
    deadline = time.monotonic() + 30
    while True:
        caption = browser.evaluate('document.getElementById("replay-caption").textContent')
        if caption.startswith("Game %d: " % game) or time.monotonic() > deadline:
            break
        time.sleep(0.02)
    check(caption.startswith("Game %d: " % game), "caption after the link: " + caption, failures)
    check(browser.evaluate(cells_js) == [0] * 36, "the board is not empty at the start",
          failures)

    # Two moves by the arrow key, one back, then the next button to the end.
    browser.evaluate('document.activeElement && document.activeElement.blur()')
    browser.key("ArrowRight", 39)
    browser.key("ArrowRight", 39)
    browser.key("ArrowLeft", 37)
    check(browser.evaluate(cells_js) == board_after(columns[:1]),
          "arrow keys: the board after one move", failures)
    for _ in range(len(columns) - 1):
        browser.evaluate('document.getElementById("next").click()')
    final = browser.evaluate(cells_js)
    check(final == expected, "final board %s, MOVES.LOG gives %s" % (final, expected),
          failures)
    move_text = browser.evaluate('document.getElementById("replay-move").textContent')
    check(move_text == "Move %d of %d" % (len(columns), len(columns)),
          "move text at the end: " + move_text, failures)
    marked = browser.evaluate('Array.from(document.querySelectorAll("#board .cell.win"))'
                              '.map(function (c) { return Number(c.dataset.cell); })')
    check(sorted(marked) == winning_cells(expected),
          "winning line marked %s, the board has %s" % (marked, winning_cells(expected)),
          failures)
    result = browser.evaluate('document.getElementById("replay-result").textContent')
    games_line = lines(os.path.join(folder, "GAMES.LOG"))[game]
    check(games_line.endswith(" - " + result) and result,
          "result text %r, GAMES.LOG says %r" % (result, games_line), failures)

    # The slider back to the start, and the last button to the end again.
    browser.evaluate('var s = document.getElementById("slider"); s.value = 0;'
                     's.dispatchEvent(new Event("input"))')
    check(browser.evaluate(cells_js) == [0] * 36, "slider to 0: the board is not empty",
          failures)
    browser.evaluate('document.getElementById("last").click()')
    check(browser.evaluate(cells_js) == expected, "last button: not the final board",
          failures)


def main():
    args = sys.argv[1:]
    screenshot = timing = None
    if "--screenshot" in args:
        i = args.index("--screenshot")
        screenshot = args[i + 1]
        del args[i:i + 2]
    size = "1280,1000"
    if "--size" in args:
        i = args.index("--size")
        size = args[i + 1]
        del args[i:i + 2]
    expect_reload = "--expect-reload" in args
    if expect_reload:
        args.remove("--expect-reload")
    if "--timing" in args:
        i = args.index("--timing")
        timing = int(args[i + 1])
        del args[i:i + 2]
    report, folder = os.path.abspath(args[0]), args[1]
    games = [int(g) for g in args[2].split(",")] if args[2] != "-" else []
    url = "file://" + report

    browser = Browser(size)
    failures = []
    try:
        browser.open_page()
        # Counts what a script injected by an author line would do.
        browser.send("Page.addScriptToEvaluateOnNewDocument",
                     {"source": "window.__alerts = 0; window.alert = function () { window.__alerts++; };"})
        if timing:
            times = []
            for _ in range(timing):
                browser.navigate("about:blank")
                start = time.monotonic()
                browser.navigate(url)
                times.append((time.monotonic() - start) * 1000)
            print("load ms: " + " ".join("%.0f" % t for t in times))
        browser.navigate(url)
        if expect_reload:
            # A page of a run going on reloads itself while nobody touches it.
            state = browser.evaluate('document.getElementById("state").dataset.state')
            check(state == "live", "the state is %r, not live" % state, failures)
            try:
                browser.wait_event("Page.loadEventFired", timeout=60)
            except TimeoutError:
                failures.append("the live page did not reload itself")

        for game in games:
            replay(browser, folder, game, failures)

        standings = browser.evaluate(
            'Array.from(document.querySelectorAll("#standings tbody tr")).map(function (r) {'
            ' return [r.cells[2].textContent, Number(r.cells[3].textContent)]; })')
        if os.path.exists(os.path.join(folder, "RESULTS.CSV")):
            check(dict(standings) == results_totals(folder),
                  "standings %s, RESULTS.CSV %s" % (standings, results_totals(folder)), failures)

        hostile = "</script><img src=x onerror=alert(1)>"
        authors = [a for a, _ in standings]
        with open(os.path.join(folder, "COMPETITORS.CSV"), "rb") as f:
            if hostile.encode() in f.read():
                check(hostile in authors,
                      "the hostile author line is not shown as text: %s" % authors, failures)
        check(browser.evaluate('document.querySelectorAll("img[src=\'x\'], [onerror]").length') == 0,
              "an author line became markup", failures)
        check(browser.evaluate("window.__alerts") == 0, "a script of an author line ran",
              failures)
        dialogs = [e for e in browser.events if e.get("method") == "Page.javascriptDialogOpening"]
        check(not dialogs, "a dialog opened", failures)
        requests = [e["params"]["request"]["url"] for e in browser.events
                    if e.get("method") == "Network.requestWillBeSent"]
        outside = [u for u in requests if not u.startswith(("data:", url.split("#")[0]))]
        check(not outside, "the page asked for %s" % outside, failures)
        problems = [e["params"]["entry"]["text"] for e in browser.events
                    if e.get("method") == "Log.entryAdded"
                    and e["params"]["entry"]["level"] == "error"]
        check(not problems, "the browser reported: %s" % problems, failures)

        if screenshot:
            # The page's top where the replay stands beside the standings, else the replay.
            browser.evaluate('var r = document.getElementById("replay");'
                             'if (r.getBoundingClientRect().left > 100) window.scrollTo(0, 0);'
                             'else r.scrollIntoView();')
            shot = browser.send("Page.captureScreenshot", {"format": "png"})
            import base64
            with open(screenshot, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
    finally:
        browser.close()
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
