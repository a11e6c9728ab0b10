"""Measures how long a page of ours takes, in headless Chromium, from the start of its navigation
to its program's first frame (the time of its first trace line), with the browser's cache off.

    python3 tests/e2e/web/startup_time.py FOLDER PAGE [RUNS]
    python3 tests/e2e/web/startup_time.py build-web-probe probe.html 10

Prints the browser's own start, then the median, lowest and highest of the runs, in milliseconds.
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import Browser, PageServer  # noqa: E402


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder, page_name = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 10
    with PageServer(folder) as server:
        started = time.monotonic()
        with Browser() as browser:
            print("browser ready after %.0f ms (%s)" % ((time.monotonic() - started) * 1000,
                                                       browser.version.get("product")))
            loads, first_frames = [], []
            for _ in range(runs):
                page = browser.open("about:blank")
                page.call("Network.enable")
                page.call("Network.setCacheDisabled", {"cacheDisabled": True})
                page.navigate(server.url(page_name + "?seed=1&frames=1&trace=1"))
                run = page.wait_for_run_end(timeout=30)
                if run["exitCode"] != 0:
                    print("the run failed: %s" % run, file=sys.stderr)
                    return 1
                timing = page.evaluate("performance.getEntriesByType('navigation')[0].toJSON()")
                loads.append(timing["loadEventEnd"])
                first_frames.append(next(entry["at"] for entry in run["lines"] if entry["stream"] == "stdout"))
                page.call("Page.close")
    for name, values in (("load event", loads), ("first frame", first_frames)):
        print("%-12s median %6.0f ms  (lowest %.0f, highest %.0f, %d runs)"
              % (name, statistics.median(values), min(values), max(values), len(values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
