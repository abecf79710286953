#!/usr/bin/env python3
"""Time from starting the desktop kltt to its title screen's first frame
under Xvfb: the screen is read (XGetImage) until the title's cyan panel
shows at the window's centre. Run by bench/web.

    desktop_first_frame.py KLTT DATA_DIR DISPLAY RUNS
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

CYAN = 0x00AAAA
BLOCK = 32


def main():
    kltt, data, display, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        sys.exit(f'cannot open display {display}')
    root = x11.XDefaultRootWindow(dpy)
    cx = x11.XDisplayWidth(dpy, 0) // 2 - BLOCK // 2
    cy = x11.XDisplayHeight(dpy, 0) // 2 - BLOCK // 2

    def title_shown():
        image = x11.XGetImage(dpy, root, cx, cy, BLOCK, BLOCK, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return False
        data_ptr = ctypes.c_void_p.from_address(image + 16).value
        pixels = (ctypes.c_uint32 * (BLOCK * BLOCK)).from_address(data_ptr)
        cyan = sum(1 for p in pixels if p & 0xFFFFFF == CYAN)
        x11.XFree(data_ptr)
        x11.XFree(image)
        return cyan > BLOCK * BLOCK // 4

    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER='dummy')
    times = []
    for _ in range(runs):
        work = tempfile.mkdtemp(prefix='kltt-bench-')
        for f in os.listdir(data):
            shutil.copy(os.path.join(data, f), work)
        start = time.monotonic()
        tutor = subprocess.Popen([kltt], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not title_shown():
            if time.monotonic() - start > 20:
                sys.exit('the title screen did not show')
        times.append((time.monotonic() - start) * 1000)
        tutor.terminate()
        tutor.wait()
        shutil.rmtree(work)
        time.sleep(0.2)
    times_text = ' '.join(f'{t:.0f}' for t in times)
    print(f'desktop kltt first frame: median {sorted(times)[len(times) // 2]:.0f} ms ({times_text})')


if __name__ == '__main__':
    main()
