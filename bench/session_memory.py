#!/usr/bin/env python3
"""How much a long typing session grows the tutor's memory: the whole tutor
(kltt-replay, in the build's own configuration) registers a student, opens
the English lesson and types wrong keys into its first exercise, which
repeats the line, beeps at every error and flashes every key. Two runs hold
the same script of TOTAL keys; the first leaves the tutor after USED keys
(the rest is never read), the second types them all. The difference of
their peak resident memory is what the session itself grows by.

    session_memory.py BUILD_DIR [USED [TOTAL]]   (default 20000 and 200000)
"""
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile

START = [
    "key Space Esc",
    "key Alt+F Enter", "key Esc", "type ab", "key Enter",
    "key Alt+L Down Enter",
    "key Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter",
]
LEAVE = ["key Esc Esc Esc Esc Esc Esc", "key Alt+X Enter"]


def typed(rng, count):
    lines = []
    while count > 0:
        n = min(50, count)
        lines.append("type " + "".join(rng.choice("asdfjkl;") for _ in range(n)))
        count -= n
    return lines


def script(used, total):
    rng = random.Random(1)
    return "\n".join(START + typed(rng, used) + LEAVE + typed(rng, total - used)) + "\n"


def peak_rss_kib(replay, folder, text):
    path = os.path.join(folder, "session.script")
    with open(path, "w") as f:
        f.write(text)
    for name in ("Student.idx", "Student.dtb", "Student.bak"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    shutil.copy(os.path.join(folder, "..", "empty", "Student.idx"), folder)
    shutil.copy(os.path.join(folder, "..", "empty", "Student.dtb"), folder)
    # A child of its own, so that its peak is the only one counted.
    reader, writer = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(reader)
        result = subprocess.run([replay, "--keys-taken", path], cwd=folder, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        os.write(writer, f"{peak} {result.stdout.decode().strip()}".encode())
        os._exit(0)
    os.close(writer)
    answer = os.read(reader, 4096).decode()
    os.waitpid(pid, 0)
    peak, taken = answer.split(" ", 1)
    return int(peak), taken


def main():
    build = sys.argv[1]
    used = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    total = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
    replay = os.path.abspath(os.path.join(build, "kltt-replay"))
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "data")
        shutil.copytree(os.path.join(build, "data"), folder)
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        tool = os.path.abspath(os.path.join(build, "tools", "kltt-students", "kltt-students"))
        subprocess.run([tool, "--create", "--force", empty], check=True)
        short_peak, short_taken = peak_rss_kib(replay, folder, script(used, total))
        long_peak, long_taken = peak_rss_kib(replay, folder, script(total, total))
    print(f"{used} keys typed: peak {short_peak} KiB ({short_taken})")
    print(f"{total} keys typed: peak {long_peak} KiB ({long_taken})")
    print(f"growth over {total - used} more keys: {long_peak - short_peak} KiB")


if __name__ == "__main__":
    main()
