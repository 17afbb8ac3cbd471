#!/usr/bin/env python3
"""The shipped program, end to end, as a user drives it: clicks at the controls' places,
paths typed into the real open and save dialogs, the real clipboard, the saved page's bytes,
the links handed to the desktop, faults met on the way, and the window closed.

Usage: e2e.py <path to Pictomere/bin/pictomere>
Prints one line per check and a closing "N passed, N failed" line."""

import base64
import os
import stat
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import App, Desktop, User, run  # noqa: E402

PAGE_HEAD = b"<html><head><title>My Image</title></head><body>"
PAGE_FOOT = b"</body></html>\n"


def element(kind, data):
    return f'<img src="data:image/{kind};base64,{base64.b64encode(data).decode()}">'


class Session:
    """One run of the program with a folder of files the user owns."""

    def __init__(self, binary):
        self.binary = binary
        self.user = User()
        self.desktop = Desktop()
        self.files = os.path.join(self.user.home, "files")
        os.mkdir(self.files)
        self.user.own(self.files)
        # A stand-in for the desktop's URL opener, first on PATH, that records what it gets.
        self.bin = os.path.join(self.user.home, "bin")
        os.mkdir(self.bin)
        self.opened = os.path.join(self.user.home, "opened.txt")
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened}"\n')
        os.chmod(opener, 0o755)
        for p in (self.bin, self.opened):
            if not os.path.exists(p):
                open(p, "w").close()
            self.user.own(p)
        os.chmod(self.opened, 0o666)
        self.app = App(self.desktop, binary, self.user, self.bin)

    def make(self, name, data, mode=0o644):
        path = os.path.join(self.files, name)
        with open(path, "wb") as f:
            f.write(data)
        self.user.own(path)
        os.chmod(path, mode)
        return path

    def convert(self, path):
        self.app.click("open")
        dialog = self.app.choose_in_dialog("Open", path)
        self.desktop.wait_gone(dialog)

    def copied(self):
        self.desktop.set_clipboard("(nothing copied)")
        self.app.click("copy")
        time.sleep(0.3)
        return self.desktop.clipboard()

    def save(self, path, cancel=False):
        self.app.click("save")
        dialog = self.desktop.wait_window("^Save$")
        offered = None
        # The name the dialog offers is selected in its file name field: copy it out.
        self.desktop.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        offered = self.desktop.clipboard()
        if cancel:
            self.desktop.key("Escape")
            return dialog, offered
        self.desktop.key("ctrl+a")
        self.desktop.enter_text(path)
        self.desktop.key("Return")
        return dialog, offered

    def dismiss_error(self):
        box = self.app.error_box()
        self.desktop.key("Return")
        self.desktop.wait_gone(box)

    def close(self):
        self.app.kill()
        self.desktop.close()
        self.user.cleanup()


def main():
    binary = os.path.abspath(sys.argv[1])
    results = []

    def check(name, fn):
        try:
            fn()
            results.append(True)
            print(f"ok      {name}", flush=True)
        except Exception:  # noqa: BLE001 - every failure is reported, then the next check runs
            results.append(False)
            print(f"FAILED  {name}\n{traceback.format_exc()}", flush=True)
            # Leave no dialog or message open for the next check.
            for _ in range(3):
                if not [w for w in s.desktop.windows(".+") if w != s.app.window and s.desktop.x(
                        "xdotool", "getwindowname", str(w), check=False).stdout.strip() in ("Open", "Save", "Pictomere")]:
                    break
                s.desktop.key("Escape")
                time.sleep(0.3)

    s = Session(binary)
    photo = bytes(range(256)) * 1200 + b"tail"  # 307,204 bytes: a photo-sized file
    second = os.urandom(5000)
    state = {}
    try:
        def window_as_designed():
            w, h = s.app.size
            assert w == 371, f"width {w}"
            assert h >= 493, f"height {h}"
            hints = s.desktop.x("xprop", "-id", str(s.app.window), "WM_NORMAL_HINTS").stdout
            assert "minimum size: 371 by" in hints and "maximum size: 371 by" in hints, hints

        def default_kind_png():
            path = s.make("first photo.png", photo)
            s.convert(path)
            got = s.copied()
            assert got == element("png", photo), got[:80]
            state["element"] = got

        def chosen_kind_blank_name():
            s.app.click("jpg")
            path = s.make("my holiday photo.jpg", photo)
            s.convert(path)
            got = s.copied()
            assert got == element("jpg", photo), got[:80]
            state["element"] = got

        def non_ascii_name():
            path = s.make("Grüße café.gif", second)
            s.app.click("gif")
            s.convert(path)
            got = s.copied()
            assert got == element("gif", second), got[:80]
            state["element"] = got

        def second_conversion_replaces_first():
            s.app.click("bmp")
            path = s.make("next.bmp", b"BM" + os.urandom(600))
            with open(path, "rb") as f:
                data = f.read()
            s.convert(path)
            got = s.copied()
            assert got == element("bmp", data), got[:80]
            assert got.count("<img") == 1
            state["element"] = got

        def empty_file():
            s.app.click("png")
            path = s.make("empty.png", b"")
            s.convert(path)
            got = s.copied()
            assert got == '<img src="data:image/png;base64,">', got
            state["element"] = got

        def cancel_open_keeps_element():
            s.convert(s.make("again.png", photo))
            state["element"] = s.copied()
            s.app.click("open")
            dialog = s.desktop.wait_window("^Open$")
            s.desktop.key("Escape")
            s.desktop.wait_gone(dialog)
            assert s.copied() == state["element"]

        def save_page():
            target = os.path.join(s.files, "page one.html")
            dialog, offered = s.save(target)
            s.desktop.wait_gone(dialog)
            time.sleep(0.3)
            assert offered == "imagehtmlfile.html", offered
            with open(target, "rb") as f:
                page = f.read()
            assert page == PAGE_HEAD + state["element"].encode() + PAGE_FOOT, page[:100]

        def save_offers_default_again_and_cancel():
            dialog, offered = s.save(None, cancel=True)
            assert offered == "imagehtmlfile.html", offered
            s.desktop.wait_gone(dialog)
            assert not os.path.exists(os.path.join(s.files, "imagehtmlfile.html"))

        def replace_existing_page():
            target = os.path.join(s.files, "page one.html")
            s.app.click("jpg")
            s.convert(s.make("replacement.jpg", second))
            state["element"] = s.copied()
            dialog, _ = s.save(target)
            confirm = s.desktop.wait_window("^Save$", exclude=(dialog,))
            s.desktop.key("alt+y")
            s.desktop.wait_gone(confirm)
            s.desktop.wait_gone(dialog)
            time.sleep(0.3)
            with open(target, "rb") as f:
                assert f.read() == PAGE_HEAD + element("jpg", second).encode() + PAGE_FOOT
            strays = [n for n in os.listdir(s.files) if ".saving-" in n]
            assert not strays, strays

        def links():
            open(s.opened, "w").close()
            for place in ("support", "website", "tutorial"):
                s.app.click(place)
                time.sleep(0.8)
            deadline = time.time() + 10
            while time.time() < deadline:
                with open(s.opened) as f:
                    lines = f.read().split()
                if len(lines) >= 3:
                    break
                time.sleep(0.1)
            assert lines == ["mailto:support@pictomere.example", "https://www.pictomere.example",
                             "https://tutorials.pictomere-learning.example/embedding-images/"], lines

        # ---- faults: a message in words, the program alive, nothing lost ----

        def still_whole():
            assert s.app.proc.poll() is None, "the program ended"
            assert s.copied() == state["element"], "the earlier element no longer copies"

        def unreadable_file():
            path = s.make("secret.png", photo, mode=0)
            if os.geteuid() != 0 and os.access(path, os.R_OK):
                return  # a user who can read everything cannot meet this fault
            s.convert(path)
            s.dismiss_error()
            log = s.app.log_text()
            assert "IOException" in log and "Permission denied" in log and "secret.png" in log, log[-400:]
            still_whole()

        def over_two_gibibytes():
            path = os.path.join(s.files, "huge.png")
            with open(path, "wb") as f:
                f.truncate(3 * 1024**3)  # sparse: nothing is written
            s.user.own(path)
            s.convert(path)
            s.dismiss_error()
            log = s.app.log_text()
            assert "IOException" in log and "File too large" in log, log[-400:]
            with open(f"/proc/{s.app.proc.pid}/status") as f:
                peak = [l for l in f if l.startswith("VmHWM")][0]
            assert int(peak.split()[1]) < 400 * 1024, peak  # no gigabytes were read
            still_whole()
            os.remove(path)

        def save_into_read_only_folder():
            locked = os.path.join(s.files, "locked")
            os.mkdir(locked)
            os.chmod(locked, 0o555)
            s.user.own(locked)
            if os.geteuid() != 0 and os.access(locked, os.W_OK):
                return
            dialog, _ = s.save(os.path.join(locked, "page.html"))
            s.dismiss_error()
            s.desktop.wait_gone(dialog)
            assert os.listdir(locked) == [], os.listdir(locked)
            assert "Permission denied" in s.app.log_text()
            still_whole()

        def replace_writable_page_in_read_only_folder():
            locked = os.path.join(s.files, "shared pages")
            os.mkdir(locked)
            target = os.path.join(locked, "page.html")
            with open(target, "wb") as f:
                f.write(b"an older page")
            s.user.own(target)
            os.chmod(locked, 0o555)  # the user may change the page, not the folder
            if os.geteuid() != 0 and os.access(locked, os.W_OK):
                return
            dialog, _ = s.save(target)
            confirm = s.desktop.wait_window("^Save$", exclude=(dialog,))
            s.desktop.key("alt+y")
            s.desktop.wait_gone(confirm)
            s.desktop.wait_gone(dialog)
            time.sleep(0.3)
            with open(target, "rb") as f:
                assert f.read() == PAGE_HEAD + state["element"].encode() + PAGE_FOOT
            assert os.listdir(locked) == ["page.html"], os.listdir(locked)

        def save_to_full_device():
            dialog, _ = s.save("/dev/full")
            confirm = s.desktop.wait_window("^Save$", exclude=(dialog,))
            s.desktop.key("alt+y")
            s.desktop.wait_gone(confirm)
            s.dismiss_error()
            assert "No space left on device" in s.app.log_text()
            still_whole()

        def save_runs_out_of_room_over_existing_page():
            if os.geteuid() != 0:
                print("        (skipped: mounting a small file system needs root)")
                return
            room = tempfile.mkdtemp(prefix="pictomere-tmpfs-")
            mounted = run("mount", "-t", "tmpfs", "-o", "size=256k,mode=0777", "tmpfs", room, check=False)
            if mounted.returncode != 0:
                print(f"        (skipped: this machine does not allow mounting: {mounted.stderr.strip()})")
                os.rmdir(room)
                return
            try:
                old = PAGE_HEAD + b"the page the user had" + PAGE_FOOT
                target = os.path.join(room, "page.html")
                with open(target, "wb") as f:
                    f.write(old)
                s.user.own(target)
                s.app.click("png")
                s.convert(s.make("large.png", os.urandom(300_000)))
                state["element"] = s.copied()
                dialog, _ = s.save(target)
                confirm = s.desktop.wait_window("^Save$", exclude=(dialog,))
                s.desktop.key("alt+y")
                s.desktop.wait_gone(confirm)
                s.dismiss_error()
                with open(target, "rb") as f:
                    assert f.read() == old, "the old page changed"
                assert os.listdir(room) == ["page.html"], os.listdir(room)
                assert "No space left on device" in s.app.log_text()
                still_whole()
            finally:
                run("umount", room, check=False)
                os.rmdir(room)

        for name, fn in [
            ("the window has its design size and cannot be resized", window_as_designed),
            ("PNG is the kind before any click", default_kind_png),
            ("a chosen kind and a file name with blanks", chosen_kind_blank_name),
            ("a file name with letters beyond ASCII", non_ascii_name),
            ("a second conversion replaces the first", second_conversion_replaces_first),
            ("an empty file gives an empty data URI", empty_file),
            ("cancelling the open dialog keeps the element", cancel_open_keeps_element),
            ("saving writes the stand-alone page", save_page),
            ("the save dialog offers imagehtmlfile.html again; cancel writes nothing", save_offers_default_again_and_cancel),
            ("replacing an existing page after confirming", replace_existing_page),
            ("the three links reach the desktop's URL opener", links),
            ("a file without read permission: a message, nothing lost", unreadable_file),
            ("a file over 2 GiB is refused at once", over_two_gibibytes),
            ("saving into a folder without write permission", save_into_read_only_folder),
            ("replacing a page the user may change in a folder they may not", replace_writable_page_in_read_only_folder),
            ("saving to a full device", save_to_full_device),
            ("running out of room over an existing page keeps it", save_runs_out_of_room_over_existing_page),
        ]:
            check(name, fn)

        def close_button_quits_with_status_0():
            s.desktop.x("xdotool", "windowactivate", "--sync", str(s.app.window), check=False)
            s.desktop.key("alt+F4")
            status = s.app.wait_exit()
            assert status == 0, status

        check("closing the window ends the program with status 0", close_button_quits_with_status_0)
    finally:
        s.close()

    s = Session(binary)
    try:
        def quit_shortcut():
            s.desktop.x("xdotool", "windowactivate", "--sync", str(s.app.window), check=False)
            s.desktop.key("ctrl+q")
            assert s.app.wait_exit() == 0

        check("Ctrl+Q ends the program with status 0", quit_shortcut)
    finally:
        s.close()

    passed = sum(results)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
