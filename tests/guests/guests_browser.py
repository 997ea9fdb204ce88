#!/usr/bin/python3
"""The guests' page in a real browser against the program and the simulated
device: a guest searches, requests a song with a key, the request shows in
the host's Requests section, the host accepts it, and the device receives
the song with the guest's key.  Headless Chromium through chromium-driver;
the program runs offscreen with a probe that reads and presses its scene.
Everything listens on 127.0.0.x only.

Usage: guests_browser.py MANAGER DEVSIM PROBE [SCREENSHOT_DIR]
With a screenshot folder it also saves the pictures of the README (the
host's section needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb).
"""
import json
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
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select, WebDriverWait

DEVICE = "127.0.0.41"
GUESTS = "127.0.0.42"
PORT = 18090
CODE = "TESTCODE"
BASE = "http://%s:%d" % (GUESTS, PORT)
SINGER = "<b>Anna</b>"  # must be shown as these very characters


def fail(message):
    print("FAIL:", message, flush=True)
    sys.exit(1)


def wait_for(what, check, timeout=60.0):
    end = time.time() + timeout
    while time.time() < end:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def api(path):
    # The room code guards every call of the API.
    path += ("&" if "?" in path else "?") + "code=" + CODE
    try:
        with urllib.request.urlopen(BASE + path, timeout=5) as reply:
            return reply.status, json.loads(reply.read().decode("utf-8"))
    except urllib.error.HTTPError as error:
        return error.code, {}
    except (urllib.error.URLError, ConnectionError, socket.timeout):
        return 0, {}


class Probe:
    def __init__(self, path):
        self.path = path

    def ask(self, line):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(self.path)
            s.sendall((line + "\n").encode("utf-8"))
            data = b""
            while not data.endswith(b"\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
            return data.decode("utf-8").strip()


def main():
    manager, devsim, probe_module = sys.argv[1:4]
    shots = sys.argv[4] if len(sys.argv) > 4 else ""
    work = tempfile.mkdtemp(prefix="guests-browser-")
    processes = []
    driver = None
    try:
        device_log = os.path.join(work, "device.log")
        processes.append(subprocess.Popen(
            [devsim, "--bind", DEVICE, "--data", os.path.join(work, "device"),
             "--songs", "3000", "--log", device_log],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        home = os.path.join(work, "home")
        data = os.path.join(home, "VYN Manager")
        os.makedirs(data)
        with open(os.path.join(data, "ip.ini"), "w") as ini:
            ini.write("[main]\nlanguage=31\n[net]\nip=%s\n"
                      "[guests]\nenabled=true\nlisten=%s:%d\ncode=%s\n"
                      "[requests]\nsectionVisible=true\n" % (DEVICE, GUESTS, PORT, CODE))
            if shots:
                # Room for the host's section in its picture.
                ini.write("[top100]\nsectionVisible=false\n[favourite]\nsectionVisible=false\n"
                          "[multicast]\nsectionVisible=false\n")
        env = dict(os.environ)
        env.update({"XDG_DATA_HOME": home, "XDG_RUNTIME_DIR": work, "TMPDIR": work,
                    "QT_QPA_PLATFORM": os.environ.get("QT_QPA_PLATFORM", "offscreen"),
                    "QT_QUICK_BACKEND": "software",
                    "LD_PRELOAD": probe_module,
                    "VYN_GUESTS_PROBE": os.path.join(work, "probe")})
        program = subprocess.Popen([manager], env=env, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(work, "program.log"), "w"))
        processes.append(program)
        probe = Probe(os.path.join(work, "probe"))

        # A song of the device's catalogue, looked for by the longest word of
        # its title once the program has downloaded and indexed it.
        catalogue = os.path.join(work, "device", "content.db")
        wait_for("the device's catalogue", lambda: os.path.exists(catalogue))
        time.sleep(0.5)
        with sqlite3.connect(catalogue) as db:
            number, title = db.execute(
                "SELECT num, title FROM media_info WHERE title GLOB '[A-Z]*' "
                "ORDER BY num LIMIT 1").fetchone()
        word = max(title.split(), key=len)

        def found():
            if program.poll() is not None:
                return True
            status, body = api("/api/search?q=" + urllib.parse.quote(word))
            return status == 200 and any(r["number"] == number for r in body["results"])
        wait_for("the catalogue", found, timeout=120)
        if program.poll() is not None:
            fail("the program ended: " + open(os.path.join(work, "program.log")).read()[-2000:])
        song = {"number": number, "title": title}
        time.sleep(1.0)  # the controller takes the device's lists after the index

        def phone(language):
            options = webdriver.ChromeOptions()
            options.binary_location = "/usr/bin/chromium"
            for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                             "--disable-dev-shm-usage", "--lang=" + language,
                             "--window-size=390,844",
                             "--user-data-dir=" + os.path.join(work, "chromium-" + language)):
                options.add_argument(argument)
            options.add_experimental_option("prefs", {"intl.accept_languages": language})
            browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
            # The page redraws its lists as answers come in; an element found
            # just before a redraw is looked for again.
            return browser, WebDriverWait(browser, 20,
                                          ignored_exceptions=(StaleElementReferenceException,))

        driver, wait = phone("en-US")

        driver.get(BASE + "/?code=" + CODE)
        box = wait.until(EC.element_to_be_clickable((By.ID, "search")))
        box.send_keys(word)
        row_path = "//ul[@id='results']/li[contains(., '%d')]" % song["number"]
        row = wait.until(EC.element_to_be_clickable((By.XPATH, row_path)))
        if shots:
            driver.save_screenshot(os.path.join(shots, "guests-search.png"))
        row.click()
        wait.until(EC.visibility_of_element_located((By.ID, "song-view")))
        if driver.find_element(By.ID, "song-title").text != song["title"]:
            fail("details show another song")
        driver.find_element(By.ID, "singer").send_keys(SINGER)
        Select(driver.find_element(By.ID, "key")).select_by_value("2")
        driver.find_element(By.ID, "send").click()

        # The page redraws the list as its states come in: the text is read
        # in one go in the page, never through an element that may be gone.
        def mine_text(d):
            return d.execute_script(
                "var li = document.querySelector('#mine li'); return li ? li.textContent : ''")
        mine = wait.until(lambda d: mine_text(d) or None)
        if SINGER not in mine:
            fail("the guest's name is not shown as text: " + mine)
        if driver.find_elements(By.CSS_SELECTOR, "#mine b"):
            fail("the guest's name became markup")
        if "waiting for the host" not in mine:
            fail("a new request is not pending: " + mine)

        # The host's section lists it; nothing has reached the device yet.
        wait_for("the request in the host's section", lambda: probe.ask("count requestRow") == "1")
        if probe.ask("prop requestRow 0 requestSinger") != SINGER:
            fail("the host's section shows another singer")
        if probe.ask("prop requestRow 0 requestNumber") != str(song["number"]):
            fail("the host's section shows another song")
        log = open(device_log).read()
        if re.search(r"reserve-add %d\b" % song["number"], log):
            fail("the song reached the device before the host accepted it")
        if shots:
            probe.ask("grab requests " + os.path.join(shots, "guests-host.png"))

        if probe.ask("click acceptRequest 0") != "ok":
            fail("no accept button")
        line = wait_for("the reserve command in the device's log", lambda: next(
            (l for l in open(device_log).read().splitlines()
             if re.search(r"reserve-add %d\b" % song["number"], l)), None), timeout=20)
        print("device received:", line, flush=True)
        if not re.search(r"\bkey[ =:]?2\b|\b%d 2\b" % song["number"], line):
            fail("the device got the song without the guest's key: " + line)

        # The guest sees the decision, and the queue shows the singer.
        wait.until(EC.text_to_be_present_in_element((By.CSS_SELECTOR, "#mine li"), "accepted"))
        driver.find_element(By.ID, "tab-queue").click()
        wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, "#queue li")))
        def queue_with_singer(d):
            text = d.execute_script("return document.querySelector('#queue').innerText")
            return text if SINGER in text else None
        queued = wait.until(queue_with_singer)
        if shots:
            driver.save_screenshot(os.path.join(shots, "guests-queue.png"))
        print("queue:", queued.replace("\n", " | "), flush=True)

        # A phone in Russian with a room code that is no longer valid: the
        # page speaks Russian, and the refusal of its first search is told
        # in the page's own words, not in the server's English.
        driver.quit()
        driver, wait = phone("ru-RU")
        driver.get(BASE + "/?code=OLDCODE")
        tab = wait.until(EC.visibility_of_element_located((By.ID, "tab-search")))
        if tab.text != "Песни":
            fail("the page is not in Russian: " + tab.text)
        box = wait.until(EC.element_to_be_clickable((By.ID, "search")))
        box.send_keys(word)
        refusal = wait.until(lambda d: (lambda t: t if "QR" in t else None)(
            d.find_element(By.ID, "summary").text))
        if driver.find_elements(By.CSS_SELECTOR, "#results li"):
            fail("a search with an old code was answered")
        print("refusal:", refusal, flush=True)
        if "QR" not in refusal or re.search(r"[A-Za-z]{4,}", refusal):
            fail("the refusal of an old code is not the page's Russian text: " + refusal)

        if program.poll() is not None:
            fail("the program ended")
        print("PASS", flush=True)
    finally:
        if driver:
            driver.quit()
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
