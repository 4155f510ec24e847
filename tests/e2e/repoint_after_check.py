#!/usr/bin/env python3
"""Plays the process that re-points a folder link right after a program has checked a file
below it: the attacker's timing, on the Linux side, where Wine's folder links are symlinks.

    repoint_after_check.py WATCHED_FOLDER FILE_NAME LINK NEW_TARGET CONTROL_FOLDER

Watches WATCHED_FOLDER (the link's old target) with inotify. Once FILE_NAME there has been
written and closed and is then read (the check of what was written), LINK is re-pointed to
NEW_TARGET atomically (a new symlink renamed over the old one), as a junction is re-pointed on
Windows, and CONTROL_FOLDER/repointed is made. CONTROL_FOLDER/ready is made once the watch is
in place; making CONTROL_FOLDER/stop ends the watcher, as does the re-point. Nothing is polled.
Its standard streams go to /dev/null and CONTROL_FOLDER/watcher.log: the test that starts it
must not wait for them.
"""
import ctypes
import os
import signal
import struct
import sys

IN_ACCESS = 0x001
IN_CLOSE_WRITE = 0x008
IN_CREATE = 0x100
EVENT_HEADER = struct.Struct("iIII")


def main():
    watched, name, link, new_target, control = sys.argv[1:6]
    quiet = os.open(os.devnull, os.O_RDONLY)
    log = os.open(os.path.join(control, "watcher.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    os.dup2(quiet, 0)
    os.dup2(log, 1)
    os.dup2(log, 2)
    # A test that ended without stopping it leaves it no longer than this.
    signal.alarm(30 * 60)
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    queue = libc.inotify_init1(os.O_CLOEXEC)
    if queue < 0:
        sys.exit("inotify_init1: " + os.strerror(ctypes.get_errno()))
    watch = libc.inotify_add_watch(queue, watched.encode(), IN_CLOSE_WRITE | IN_ACCESS)
    stop = libc.inotify_add_watch(queue, control.encode(), IN_CREATE)
    if watch < 0 or stop < 0:
        sys.exit("inotify_add_watch: " + os.strerror(ctypes.get_errno()))
    open(os.path.join(control, "ready"), "w").close()
    written = False
    while True:
        events = os.read(queue, 64 * 1024)
        at = 0
        while at < len(events):
            descriptor, mask, _, length = EVENT_HEADER.unpack_from(events, at)
            event_name = events[at + EVENT_HEADER.size:at + EVENT_HEADER.size + length].rstrip(b"\0")
            at += EVENT_HEADER.size + length
            if descriptor == stop and event_name == b"stop":
                return
            if descriptor != watch or event_name != os.fsencode(name):
                continue
            if mask & IN_CLOSE_WRITE:
                written = True
            elif written and mask & IN_ACCESS:
                replacement = link + ".repointed"
                os.symlink(new_target, replacement)
                os.rename(replacement, link)
                open(os.path.join(control, "repointed"), "w").close()
                return


if __name__ == "__main__":
    main()
