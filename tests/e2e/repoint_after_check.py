#!/usr/bin/env python3
"""Plays the process that re-points a folder link right after a program has checked a file
below it: the attacker's timing, on the Linux side, where Wine's folder links are symlinks.

    repoint_after_check.py WATCHED_FOLDER FILE_NAME LINK NEW_TARGET CONTROL_FOLDER

Watches WATCHED_FOLDER (the link's old target). Once FILE_NAME there has been written and
closed and is then read (the check of what was written), LINK is re-pointed to NEW_TARGET
atomically (a new symlink renamed over the old one), as a junction is re-pointed on Windows
while a file below its old target is open, and CONTROL_FOLDER/repointed is made.

The watch is a fanotify permission watch where the system allows one (root, as the tests
run): the program's first read is held until the link has been re-pointed, so the swap lands
between its check and whatever it does next, however fast that comes. Elsewhere an inotify
watch re-points right after that read, which a fast program may outrun.

CONTROL_FOLDER/ready is made once the watch is in place; making CONTROL_FOLDER/stop ends the
watcher, as does the re-point. Nothing is polled. Its standard streams go to /dev/null and
CONTROL_FOLDER/watcher.log: the test that starts it must not wait for them.
"""
import ctypes
import os
import select
import signal
import struct
import sys

LIBC = ctypes.CDLL("libc.so.6", use_errno=True)
LIBC.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]

IN_ACCESS = 0x001
IN_CLOSE_WRITE = 0x008
IN_CREATE = 0x100
INOTIFY_EVENT = struct.Struct("iIII")

FAN_CLASS_CONTENT = 0x04
FAN_CLOEXEC = 0x01
FAN_MARK_ADD = 0x01
FAN_CLOSE_WRITE = 0x08
FAN_ACCESS_PERM = 0x20000
FAN_EVENT_ON_CHILD = 0x08000000
FAN_ALLOW = 0x01
AT_FDCWD = -100
FANOTIFY_EVENT = struct.Struct("IBBHQii")
FANOTIFY_RESPONSE = struct.Struct("iI")


def fail(call):
    sys.exit(call + ": " + os.strerror(ctypes.get_errno()))


def repoint(link, new_target, control):
    replacement = link + ".repointed"
    os.symlink(new_target, replacement)
    os.rename(replacement, link)
    open(os.path.join(control, "repointed"), "w").close()
    print("re-pointed", link, "to", new_target, flush=True)


def fanotify_watch(watched):
    group = LIBC.fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, os.O_RDONLY)
    if group < 0:
        return None
    if LIBC.fanotify_mark(group, FAN_MARK_ADD, FAN_ACCESS_PERM | FAN_CLOSE_WRITE | FAN_EVENT_ON_CHILD,
                          AT_FDCWD, watched.encode()) < 0:
        os.close(group)
        return None
    return group


def handle_fanotify(group, name, link, new_target, control, state):
    """Answers every event; True once re-pointed."""
    events = os.read(group, 64 * 1024)
    at = 0
    done = False
    while at + FANOTIFY_EVENT.size <= len(events):
        length, _, _, _, mask, descriptor, _ = FANOTIFY_EVENT.unpack_from(events, at)
        at += length
        if descriptor < 0:
            continue
        try:
            ours = os.path.basename(os.readlink("/proc/self/fd/%d" % descriptor)) == name
            if ours and mask & FAN_CLOSE_WRITE:
                state["written"] = True
            elif ours and mask & FAN_ACCESS_PERM and state["written"] and not done:
                repoint(link, new_target, control)
                done = True
            if mask & FAN_ACCESS_PERM:
                os.write(group, FANOTIFY_RESPONSE.pack(descriptor, FAN_ALLOW))
        finally:
            os.close(descriptor)
    return done


def handle_queue(queue, stop, watch, name, link, new_target, control, state):
    """The inotify queue: a stop request, and the watch when there is no fanotify one. True
    when the watcher is done."""
    events = os.read(queue, 64 * 1024)
    at = 0
    while at < len(events):
        descriptor, mask, _, length = INOTIFY_EVENT.unpack_from(events, at)
        event_name = events[at + INOTIFY_EVENT.size:at + INOTIFY_EVENT.size + length].rstrip(b"\0")
        at += INOTIFY_EVENT.size + length
        if descriptor == stop and event_name == b"stop":
            return True
        if descriptor != watch or event_name != os.fsencode(name):
            continue
        if mask & IN_CLOSE_WRITE:
            state["written"] = True
        elif state["written"] and mask & IN_ACCESS:
            repoint(link, new_target, control)
            return True
    return False


def main():
    watched, name, link, new_target, control = sys.argv[1:6]
    quiet = os.open(os.devnull, os.O_RDONLY)
    log = os.open(os.path.join(control, "watcher.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    os.dup2(quiet, 0)
    os.dup2(log, 1)
    os.dup2(log, 2)
    # A test that ended without stopping it leaves it no longer than this.
    signal.alarm(30 * 60)

    queue = LIBC.inotify_init1(os.O_CLOEXEC)
    if queue < 0:
        fail("inotify_init1")
    stop = LIBC.inotify_add_watch(queue, control.encode(), IN_CREATE)
    if stop < 0:
        fail("inotify_add_watch")
    group = fanotify_watch(watched)
    watch = -1
    if group is None:
        print("no fanotify permission watch here; watching with inotify", flush=True)
        watch = LIBC.inotify_add_watch(queue, watched.encode(), IN_CLOSE_WRITE | IN_ACCESS)
        if watch < 0:
            fail("inotify_add_watch")
    open(os.path.join(control, "ready"), "w").close()

    state = {"written": False}
    sources = [queue] + ([group] if group is not None else [])
    while True:
        for ready in select.select(sources, [], [])[0]:
            if ready == group:
                done = handle_fanotify(group, name, link, new_target, control, state)
            else:
                done = handle_queue(queue, stop, watch, name, link, new_target, control, state)
            if done:
                return


if __name__ == "__main__":
    main()
