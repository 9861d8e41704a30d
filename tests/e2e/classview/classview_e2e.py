#!/usr/bin/env python3
"""blaxclass in a real browser (headless Chromium driven by Selenium) over a folder whose
journal is being written as the test plays: area A being played (one store committed), area
B played to its end, a manager's name planted as <script>alert(1)</script> with SQL.
Wrong options each get one clear line and exit code 2 (1 for a missing folder or an
address that is not this machine's).

The page shows every area's periods (of the length announced with --periods, or "of ?"), the
stores by net worth with who committed, and the END OF GAME ranking of the finished market;
the charts' lines carry the journal's figures (read back with sqlite3 from the results
table); a period end appears without a reload; the name shows as text and runs nothing; the
decisions page lists the periods; an accessibility pass (axe-core) finds no serious
violation; the page prints on A4. With --listen every request needs the token. The folder
holds the same files after blaxclass has read it.

Usage: classview_e2e.py BLAXCLASS CLASS_JOURNAL BIFACTRS.DAT AXE.JS [SCREENSHOT.png]
Exit code 77 (skipped) when Chromium, its driver, Selenium or the factor file is missing."""

import base64
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77
NAME = "<script>alert(1)</script>"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Journal:
    """The helper that plays markets into the folder's journal, a command at a time."""

    def __init__(self, helper, folder, factors):
        self.p = subprocess.Popen([helper, folder, factors], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)

    def do(self, command):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline().strip()
        check(answer == "ok", "%s: %s" % (command, answer))

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=30)


class Server:
    def __init__(self, program, args):
        self.p = subprocess.Popen([program] + args, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        lines = [self.p.stdout.readline(), self.p.stdout.readline()]
        check(lines[0] == "The class view is served at this address (Ctrl+C ends it):\n" and
              re.fullmatch(r"http://\S+\n", lines[1]) is not None,
              "no address printed: %r %s" % (lines, self.p.stderr.read()
                                             if self.p.poll() else ""))
        check(all(len(line) <= 81 for line in lines), "a line wider than 80 columns: %r" % lines)
        self.url = lines[1].strip()

    def stop(self):
        self.p.terminate()
        check(self.p.wait(timeout=10) == 0, "blaxclass did not end cleanly on SIGTERM")


def http(url, method="GET"):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, method=method,
                                                           data=b"" if method == "POST"
                                                           else None), timeout=10) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


def browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    profile = tempfile.mkdtemp(prefix="blaxclass-chromium-")
    for flag in ("--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--user-data-dir=" + profile,
                 "--window-size=1280,1600"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.set_page_load_timeout(30)
    return driver, profile


def options(blaxclass, folder):
    """Wrong options and places: a clear line each, within 80 columns, and the exit code."""
    taken = socket.socket()
    taken.bind(("127.0.0.1", 0))
    taken.listen(1)
    cases = [
        (["--bogus"], 2, "blaxclass: unknown option: --bogus"),
        (["--port"], 2, "blaxclass: --port needs a value"),
        (["--port", "0"], 2, "blaxclass: --port must be a number 1..65535, not '0'"),
        (["--port", "70000"], 2, "blaxclass: --port must be a number 1..65535, not '70000'"),
        (["--port", "80x"], 2, "blaxclass: --port must be a number 1..65535, not '80x'"),
        (["--periods", "8"], 2, "blaxclass: --periods must be a whole number 9..26, not '8'"),
        (["--dir", os.path.join(folder, "none")], 1, "blaxclass: %s: there is no such folder"
         % os.path.join(folder, "none")),
        (["--dir", folder, "--listen", "192.0.2.1"], 1, "blaxclass: cannot listen on 192.0.2.1"),
        (["--dir", folder, "--port", str(taken.getsockname()[1])], 1,
         "blaxclass: cannot listen on 127.0.0.1 port %d:\n  the port is in use"
         % taken.getsockname()[1]),
    ]
    for args, code, first in cases:
        r = subprocess.run([blaxclass] + args, capture_output=True, text=True, timeout=20)
        lines = r.stderr.splitlines()
        check(r.returncode == code and r.stderr.startswith(first),
              "%s: exit %d, %r" % (args, r.returncode, r.stderr))
        check(all(len(line) <= 80 for line in lines), "%s: a line over 80 columns" % args)
        check(r.stdout == "", "%s: wrote to standard output" % args)
    usage = subprocess.run([blaxclass, "--help"], capture_output=True, text=True, timeout=20)
    check(usage.returncode == 0 and all(o in usage.stdout for o in
                                        ("--dir", "--port", "--listen", "--periods")),
          "--help lists the options")
    check(all(len(line) <= 80 for line in usage.stdout.splitlines()), "--help over 80 columns")
    taken.close()


def journal_figures(folder, area, column):
    """Each store's figures over the market's computations, straight from the results table
    (the latest market of the area, every computation of its sessions in order)."""
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, "BIJOURNL.DB"), uri=True)
    rows = db.execute(
        "SELECT r.store, r.%s FROM store_results r JOIN computations c USING (computation_id)"
        " JOIN sessions s USING (session_id) WHERE s.market_id = (SELECT max(market_id) FROM"
        " markets WHERE area = ?) ORDER BY c.computation, r.store" % column, (area,)).fetchall()
    db.close()
    figures = {}
    for store, value in rows:
        figures.setdefault(store, []).append(value)
    return figures


def chart_values(driver, area, measure):
    lines = driver.find_elements("css selector",
                                 "#area-%s svg[data-measure=%s] polyline" % (area, measure))
    return {int(l.get_attribute("data-store")):
            [float(v) for v in l.get_attribute("data-values").split()] for l in lines}


def accessible(driver, axe, what):
    """An accessibility pass by axe-core: no serious or critical violation."""
    with open(axe, encoding="utf-8") as f:
        driver.execute_script(f.read())
    driver.set_script_timeout(60)
    result = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document).then(r => done(r.violations.map("
        "v => [v.id, v.impact, v.nodes.length])), e => done([['error', String(e), 0]]));")
    serious = [v for v in result if v[1] in ("serious", "critical") or v[0] == "error"]
    check(not serious, "accessibility violations of %s: %s" % (what, serious))


def wait_for(driver, condition, seconds, what):
    # The live update replaces a section of the page: an element found a moment before may
    # be gone when it is read, which means "not yet", not a failure.
    end = time.time() + seconds
    while time.time() < end:
        try:
            if condition():
                return
        except Exception as e:  # selenium's own classes, imported only when it is there
            if type(e).__name__ not in ("StaleElementReferenceException",
                                        "NoSuchElementException"):
                raise
        time.sleep(0.1)
    raise AssertionError("%s not within %d s" % (what, seconds))


def main():
    blaxclass, helper, factors, axe = sys.argv[1:5]
    screenshot = sys.argv[5] if len(sys.argv) > 5 else None
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("python3-selenium is missing: skipped")
        return SKIP
    if not (shutil.which("chromium") and shutil.which("chromedriver") and os.path.exists(factors)):
        print("chromium, chromium-driver or the factor file is missing: skipped")
        return SKIP
    folder = tempfile.mkdtemp(prefix="blaxclass-e2e-")
    options(blaxclass, folder)
    journal = Journal(helper, folder, factors)
    journal.do("start B 9 Eve Fay")
    journal.do("play B 9")
    journal.do("save B")
    journal.do("start A 12 Ann Ben Cy Dee")
    journal.do("play A 3")
    journal.do("commit A 1")
    db = sqlite3.connect(os.path.join(folder, "BIJOURNL.DB"), timeout=10)
    db.execute("UPDATE managers SET name = ? WHERE store = 2 AND market_id ="
               " (SELECT market_id FROM markets WHERE area = 'B')", (NAME,))
    db.commit()
    db.close()

    server = Server(blaxclass, ["--dir", folder, "--periods", "12"])
    driver, profile = browser()
    try:
        check(server.url.startswith("http://127.0.0.1:") and "token" not in server.url,
              "the default serves the loopback without a token: " + server.url)
        driver.get(server.url)
        periods = {a: driver.find_element("css selector", "#area-%s .periods" % a).text
                   for a in "AB"}
        check(periods == {"A": "3 of 12", "B": "9 of 9"}, "periods played: %s" % periods)
        written = driver.find_element("id", "written").text
        check(re.fullmatch(r"The journal was last written at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.",
                           written), "when written: %r" % written)
        commits = [driver.find_element(
            "css selector", "#area-A table.stores tr[data-store='%d'] td.commit" % s).text
            for s in (1, 2, 3, 4)]
        check(commits == ["committed"] + ["not committed"] * 3, "commit states: %s" % commits)

        # The ranking, and every chart's lines, against the journal's own figures.
        worth = journal_figures(folder, "B", "netWorth")
        order = sorted(worth, key=lambda s: (-worth[s][-1], s))
        ranking = [int(li.get_attribute("data-store")) for li in
                   driver.find_elements("css selector", "#area-B .final .ranking li")]
        check(ranking == order, "END OF GAME ranking %s, journal %s" % (ranking, order))
        rows = [int(tr.get_attribute("data-store")) for tr in
                driver.find_elements("css selector", "#area-B table.stores tbody tr")]
        check(rows == order, "the stores table is in rank order: %s" % rows)
        for measure, column, scale in (("net-worth", "netWorth", 1), ("sales", "totalSales", 1),
                                       ("net-profit", "netProfit", 1),
                                       ("market-share", "marketShare", 100)):
            for area in "AB":
                want = {s: [round(v * scale, 2) for v in vs]
                        for s, vs in journal_figures(folder, area, column).items()}
                got = chart_values(driver, area, measure)
                check(got.keys() == want.keys() and all(
                    max(abs(a - b) for a, b in zip(got[s], want[s])) < 0.011 and
                    len(got[s]) == len(want[s]) for s in want),
                    "%s of area %s: page %s, journal %s" % (measure, area, got, want))

        # The planted name is text, and ran nothing.
        names = [e.text for e in driver.find_elements("css selector", "#area-B .manager")]
        check(NAME in names, "the planted name shows as text: %s" % names)
        check(driver.execute_script("return document.querySelectorAll('main script').length")
              == 0, "a script element came from the journal")
        from selenium.common.exceptions import NoAlertPresentException
        try:
            text = driver.switch_to.alert.text
            raise AssertionError("the planted name opened an alert: %r" % text)
        except NoAlertPresentException:
            pass

        # Nothing of the page was blocked by its own Content-Security-Policy.
        blocked = [e["message"] for e in driver.get_log("browser")
                   if "Content Security Policy" in e["message"]]
        check(not blocked, "the page breaks its own policy: %s" % blocked)

        # A period end arrives without a reload.
        driver.execute_script("window.blaxMark = 42")
        started = time.time()
        journal.do("period A")
        wait_for(driver, lambda: driver.find_element(
            "css selector", "#area-A .periods").text == "4 of 12", 10, "the period end")
        arrived = time.time() - started
        check(driver.execute_script("return window.blaxMark") == 42, "the page was reloaded")
        # The journal's writes of a period end may reach the page in more than one update.
        wait_for(driver, lambda: driver.find_element(
            "css selector", "#area-A table.stores tr[data-store='1'] td.commit").text
            == "not committed", 5, "store 1 not committed after the period end")
        print("the period end showed after %.2f s" % arrived)

        if screenshot:
            driver.save_screenshot(screenshot)
        png = driver.get_screenshot_as_png()
        check(png[:8] == b"\x89PNG\r\n\x1a\n" and len(png) > 20000, "the screenshot")

        accessible(driver, axe, "the class page")

        # Printed: the links are left out, and the page prints on A4 sheets.
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        shown = [e.is_displayed() for e in driver.find_elements("css selector", ".links")]
        check(shown and not any(shown), "the links are printed")
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        from selenium.webdriver.common.print_page_options import PrintOptions
        print_options = PrintOptions()
        print_options.page_width, print_options.page_height = 21.0, 29.7
        pdf = base64.b64decode(driver.print_page(print_options))
        check(pdf[:5] == b"%PDF-", "printing gives a PDF")
        sizes = set(re.findall(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", pdf))
        check(sizes and all(abs(float(w) - 595.3) < 2 and abs(float(h) - 841.9) < 2
                            for w, h in sizes), "A4 pages: %s" % sizes)

        # The decisions page of area A: a table per store, one row per period played.
        driver.find_element("link text", "Decisions per store and period").click()
        wait_for(driver, lambda: "Decisions of market area A" in driver.title or
                 "decisions of market area A" in driver.title, 10, "the decisions page")
        periods = [th.text for th in driver.find_elements(
            "css selector", "#store-3 tbody th")]
        check(periods == ["1", "2", "3", "4"], "decision periods of store 3: %s" % periods)
        accessible(driver, axe, "the decisions page")

        # Only GET, and nothing that names a file.
        status, _ = http(server.url, "POST")
        check(status == 405, "POST answered %d" % status)
        status, _ = http(server.url + "BIJOURNL.DB")
        check(status == 404, "the journal file by name answered %d" % status)
        status, body = http(server.url + "area/A/debrief.pdf")
        check(status == 200 and body[:5] == b"%PDF-", "the debrief PDF")

        # Read-only: with the games gone, reading leaves the folder as it was.
        journal.close()
        before = sorted(os.listdir(folder))
        driver.get(server.url)
        http(server.url + "area/B/workbook.xlsx")
        check(sorted(os.listdir(folder)) == before, "the folder changed: %s, %s" %
              (before, sorted(os.listdir(folder))))
        server.stop()

        # With --listen, the token of the printed address is needed on every request.
        listening = Server(blaxclass, ["--dir", folder, "--listen", "127.0.0.1"])
        try:
            m = re.match(r"(http://127\.0\.0\.1:\d+/)\?token=([0-9a-f]{32})$", listening.url)
            check(m is not None, "the address holds a token: " + listening.url)
            base, token = m.groups()
            for path in ("", "class.js", "areas", "area/A/decisions", "area/A/debrief.pdf"):
                status, _ = http(base + path)
                check(status == 403, "%s without the token answered %d" % (path, status))
                status, _ = http(base + path + "?token=" + token[::-1])
                check(status == 403, "%s with a wrong token answered %d" % (path, status))
            driver.get(listening.url)
            check(driver.find_element("css selector", "#area-A .periods").text == "4 of ?",
                  "the page with the token, the length hidden without --periods")
            link = driver.find_element("link text", "Debrief (PDF)").get_attribute("href")
            check(link.endswith("?token=" + token), "links carry the token: " + link)
        finally:
            listening.stop()
    finally:
        driver.quit()
        if server.p.poll() is None:
            server.p.kill()
        if journal.p.poll() is None:
            journal.p.kill()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    try:
        sys.exit(main())
    except AssertionError as e:
        print("FAILED:", e)
        sys.exit(1)
