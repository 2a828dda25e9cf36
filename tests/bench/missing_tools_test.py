#!/usr/bin/env python3
"""Every benchmark without one of its outside tools ends within 10 s, before
it builds or starts anything, naming the tool and how to install it.

Each case runs a benchmark with a PATH of links to every program of the
current PATH but the one taken away."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BASH = shutil.which("bash")
MISSING = re.compile(r"^bench: (.+) (?:is|are) missing; `make bench` installs (?:it|them)$", re.M)

# (benchmark and its arguments, a tool it runs)
CASES = [
    (["run"], "python3"),
    (["cloud_accounts.sh"], "curl"),
    (["cloud_list.sh"], "python3"),
    (["cloud_upload.sh"], "curl"),
    (["copy.sh"], "cp"),
    (["disk_usage.sh"], "gdu"),
    (["duplicates.sh"], "jdupes"),
    (["folder_sizes.sh"], "python3"),
    (["hash.sh"], "b3sum"),
    (["home.sh"], "find"),
    (["index.sh"], "fdfind"),
    (["listing.sh"], "find"),
    (["load.sh"], "curl"),
    (["mcp-http.sh"], "wrk"),
    (["mcp-tools.sh"], "node"),
    (["phone_link.sh"], "openssl"),
    (["phone_thumb.sh"], "vipsthumbnail"),
    (["phone_transfers.sh"], "curl"),
    (["query.sh"], "plocate"),
    (["rename.sh"], "rename"),
    (["share-list.sh"], "wrk"),
    (["share-ping.sh"], "wrk"),
    (["share-transfer.sh"], "openssl"),
    (["startup.sh"], "xvfb-run"),
    (["thumb.sh"], "vips"),
    (["zip.sh"], "unzip"),
    (["ui.sh", "listing"], "chromium"),
    (["ui.sh", "panels"], "node"),
    (["ui.sh", "search"], "python3"),
    (["ui.sh", "shell"], "chromium"),
]


def path_without(tool, folder):
    """Fills FOLDER with links to the programs of the PATH but TOOL."""
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            target = os.path.join(directory, name)
            link = os.path.join(folder, name)
            if name != tool and not os.path.lexists(link) and os.access(target, os.X_OK):
                os.symlink(target, link)


def run_for_at_most(seconds, command, **options):
    """The exit status and error output of COMMAND; whatever it started is
    ended after SECONDS (the status is then None)."""
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, start_new_session=True, **options) as process:
        try:
            stderr = process.communicate(timeout=seconds)[1]
            return process.returncode, stderr
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            return None, f"still running after {seconds} s: {process.communicate()[1]}"


class MissingTools(unittest.TestCase):
    def test_each_benchmark_names_its_missing_tool(self):
        for args, tool in CASES:
            with self.subTest(benchmark=" ".join(args), tool=tool), tempfile.TemporaryDirectory() as work:
                bin_dir = os.path.join(work, "bin")
                os.mkdir(bin_dir)
                path_without(tool, bin_dir)
                env = dict(os.environ, PATH=bin_dir, BUILD=os.path.join(work, "build"))
                returncode, stderr = run_for_at_most(10, [BASH, os.path.join(REPO, "bench", args[0]), *args[1:]],
                                                     env=env, cwd=work)
                self.assertNotEqual(returncode, 0, stderr)
                named = MISSING.search(stderr)
                self.assertIsNotNone(named, stderr)
                self.assertIn(tool, re.split(r", | and ", named.group(1)), stderr)
                self.assertFalse(os.path.exists(os.path.join(work, "build")), "built before the check")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
