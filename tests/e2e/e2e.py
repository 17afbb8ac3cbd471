#!/usr/bin/env python3
"""The shipped program, end to end, as a user drives it: clicks at the controls' places,
paths typed into the real open and save dialogs, the real clipboard, the saved page's bytes,
the links handed to the desktop, faults met on the way, and the window closed.

Usage: e2e.py <path to Pictomere/bin/pictomere>
Prints one line per check and a closing "N passed, N failed" line. Under a sanitizer build,
pass ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS: they reach the program, and any report it
prints fails the run."""

import base64
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import LIMIT, App, Desktop, User, run, wait_until  # noqa: E402

PAGE_HEAD = b"<html><head><title>My Image</title></head><body>"
PAGE_FOOT = b"</body></html>\n"


def element(kind, data):
    return f'<img src="data:image/{kind};base64,{base64.b64encode(data).decode()}">'


def page(element_text):
    return PAGE_HEAD + element_text.encode() + PAGE_FOOT


def note(text):
    print(f"        ({text})", flush=True)


class Session:
    """One run of the program with a folder of files the user owns."""

    def __init__(self, binary):
        self.binary = binary
        self.user = User()
        self.desktop = self.app = None
        try:
            self._start(binary)
        except BaseException:
            self.close()
            raise

    def _start(self, binary):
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

    # ---- the dialogs' file name field ----

    def field_text(self):
        """What the focused dialog's file name field holds, copied out of it."""
        mark = self.desktop.mark_clipboard()
        self.desktop.key("ctrl+a", "ctrl+c")
        return self.desktop.clipboard_after(mark)

    def fill_field(self, text):
        """Replaces what the focused dialog's file name field holds with `text`, as the user
        types it (letters beyond ASCII, which a keyboard map may lack, are pasted), and reads it
        back: a key lost on the way would otherwise send the dialog somewhere else."""
        for attempt in range(3):
            self.desktop.key("ctrl+a")
            if text.isascii():
                self.desktop.type(text)
            else:
                self.desktop.set_clipboard(text)
                self.desktop.key("ctrl+v")
            got = self.field_text()
            if got == text:
                return
            note(f"the field held {got!r} after typing {text!r}; typing it again")
        raise AssertionError(f"could not type {text!r} into the dialog")

    # ---- what the user does ----

    def convert(self, path):
        self.app.click("open")
        dialog = self.desktop.wait_focused_window("^Open$")
        self.fill_field(path)
        self.desktop.key("Return")
        self.desktop.wait_gone(dialog)

    def copied(self, expected):
        """Clicks Copy and gives what the clipboard then holds, once it holds `expected`.

        The program reads a click that comes right after a dialog closes before it has finished
        the work the dialog asked for, so that click may copy the element from before, or find
        Copy still disabled before the first conversion. A user would see the old preview and
        click again; so does this, now and then, until the clipboard holds what is expected or
        the limit has passed."""
        end = time.monotonic() + LIMIT
        between = 0.25
        noted = False
        while True:
            mark = self.desktop.mark_clipboard()
            self.app.click("copy")
            try:
                got = self.desktop.clipboard_after(mark, limit=max(1.0, min(10.0, end - time.monotonic())))
            except AssertionError:
                got = None
            if got == expected:
                return got
            shown = "nothing" if got is None else repr(got[:80])
            if time.monotonic() > end:
                raise AssertionError(f"Copy gave {shown}, not {expected[:80]!r}")
            if not noted:
                note(f"Copy gave {shown}; clicking it again")
                noted = True
            time.sleep(between)
            between = min(2 * between, 4.0)

    def save(self, path, replace=False):
        """Saves through the Save dialog; `replace` answers the dialog's question whether to
        replace an existing file. Gives the name the dialog offered."""
        self.app.click("save")
        dialog = self.desktop.wait_focused_window("^Save$")
        # The name the dialog offers is in its file name field.
        offered = self.field_text()
        self.fill_field(path)
        self.desktop.key("Return")
        if replace:
            confirm = self.desktop.wait_focused_window("^Save$", exclude=(dialog,))
            self.desktop.key("alt+y")
            self.desktop.wait_gone(confirm)
        self.desktop.wait_gone(dialog)
        return offered

    def dismiss_error(self):
        box = self.app.error_box()
        self.desktop.key("Return")
        self.desktop.wait_gone(box)

    def wait_file(self, path, expected):
        """Waits until the file at `path` holds exactly `expected`, written and in its place."""
        seen = {}

        def holds():
            try:
                with open(path, "rb") as f:
                    seen["bytes"] = f.read()
            except FileNotFoundError:
                seen["bytes"] = None
            return seen["bytes"] == expected

        wait_until(lambda: f"{path} to hold the page; it holds "
                           f"{'nothing' if seen['bytes'] is None else seen['bytes'][:100]!r}", holds)

    def close_leftovers(self):
        """Leaves no dialog or message of the program open for the next check."""
        for _ in range(5):
            others = self.app.others()
            if not others or self.app.proc.poll() is not None:
                return
            try:
                self.desktop.focus(others[-1], limit=10)
                self.desktop.key("Escape")
                self.desktop.wait_gone(others[-1], limit=10)
            except (AssertionError, subprocess.SubprocessError):
                pass

    def close(self):
        if self.app:
            self.app.kill()
        if self.desktop:
            self.desktop.close()
        self.user.cleanup()


def main():
    binary = os.path.abspath(sys.argv[1])
    results = []
    session = {}

    def check(name, fn):
        started = time.monotonic()
        try:
            fn()
            results.append(True)
            print(f"ok      {name}  [{time.monotonic() - started:.1f} s]", flush=True)
        except Exception:  # noqa: BLE001 - every failure is reported, then the next check runs
            results.append(False)
            print(f"FAILED  {name}  [{time.monotonic() - started:.1f} s]\n{traceback.format_exc()}", flush=True)
            session["failed"] = True
            session["s"].close_leftovers()

    def no_sanitizer_report(s):
        def fn():
            report = s.app.sanitizer_reports()
            assert report is None, report

        return fn

    def end_session(s):
        if session.pop("failed", False):
            print("        the program's output:\n" + s.app.log_text()[-4000:], flush=True)
        s.close()

    s = session["s"] = Session(binary)
    photo = bytes(range(256)) * 1200 + b"tail"  # 307,204 bytes: a photo-sized file
    second = os.urandom(5000)
    state = {}
    try:
        def window_as_designed():
            w, h = s.app.size()
            assert w == 371, f"width {w}"
            assert h >= 493, f"height {h}"
            hints = s.desktop.x("xprop", "-id", str(s.app.window), "WM_NORMAL_HINTS").stdout
            assert "minimum size: 371 by" in hints and "maximum size: 371 by" in hints, hints

        def default_kind_png():
            path = s.make("first photo.png", photo)
            s.convert(path)
            state["element"] = s.copied(element("png", photo))

        def chosen_kind_blank_name():
            s.app.click("jpg")
            path = s.make("my holiday photo.jpg", photo)
            s.convert(path)
            state["element"] = s.copied(element("jpg", photo))

        def non_ascii_name():
            path = s.make("Grüße café.gif", second)
            s.app.click("gif")
            s.convert(path)
            state["element"] = s.copied(element("gif", second))

        def second_conversion_replaces_first():
            s.app.click("bmp")
            path = s.make("next.bmp", b"BM" + os.urandom(600))
            with open(path, "rb") as f:
                data = f.read()
            s.convert(path)
            got = s.copied(element("bmp", data))
            assert got.count("<img") == 1
            state["element"] = got

        def empty_file():
            s.app.click("png")
            path = s.make("empty.png", b"")
            s.convert(path)
            state["element"] = s.copied('<img src="data:image/png;base64,">')

        def cancel_open_keeps_element():
            s.convert(s.make("again.png", photo))
            state["element"] = s.copied(element("png", photo))
            s.app.click("open")
            dialog = s.desktop.wait_focused_window("^Open$")
            s.desktop.key("Escape")
            s.desktop.wait_gone(dialog)
            s.copied(state["element"])

        def save_page():
            target = os.path.join(s.files, "page one.html")
            offered = s.save(target)
            assert offered == "imagehtmlfile.html", offered
            s.wait_file(target, page(state["element"]))

        def save_offers_default_again_and_cancel():
            s.app.click("save")
            dialog = s.desktop.wait_focused_window("^Save$")
            offered = s.field_text()
            s.desktop.key("Escape")
            s.desktop.wait_gone(dialog)
            assert offered == "imagehtmlfile.html", offered
            # The program has taken the cancel in once it answers the next click.
            s.copied(state["element"])
            assert not os.path.exists(os.path.join(s.files, "imagehtmlfile.html"))

        def replace_existing_page():
            target = os.path.join(s.files, "page one.html")
            s.app.click("jpg")
            s.convert(s.make("replacement.jpg", second))
            state["element"] = s.copied(element("jpg", second))
            s.save(target, replace=True)
            s.wait_file(target, page(state["element"]))
            wait_until(lambda: f"the temporary file to go: {os.listdir(s.files)}",
                       lambda: not [n for n in os.listdir(s.files) if ".saving-" in n])

        def links():
            open(s.opened, "w").close()
            expected = [("support", "mailto:support@pictomere.example"),
                        ("website", "https://www.pictomere.example"),
                        ("tutorial", "https://tutorials.pictomere-learning.example/embedding-images/")]
            got = {}

            def opened(count):
                with open(s.opened) as f:
                    got["lines"] = f.read().split()
                return len(got["lines"]) >= count

            # One at a time: each click starts its own opener, and two started together may
            # finish in either order.
            for count, (place, _) in enumerate(expected, 1):
                s.app.click(place)
                wait_until(lambda: f"the opener to be run; it got {got['lines']}", lambda: opened(count))
            assert got["lines"] == [url for _, url in expected], got["lines"]

        # ---- faults: a message in words, the program alive, nothing lost ----

        def still_whole():
            assert s.app.proc.poll() is None, "the program ended"
            s.copied(state["element"])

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
            # What the program holds before is its own business (a sanitizer's bookkeeping
            # alone takes hundreds of MiB); reading the file would add gigabytes to it.
            s.app.reset_peak_memory()
            before = s.app.memory()["VmRSS"]
            s.convert(path)
            s.dismiss_error()
            log = s.app.log_text()
            assert "IOException" in log and "File too large" in log, log[-400:]
            peak = s.app.memory()["VmHWM"]
            assert peak - before < 256 * 1024, f"{before} KiB before, a peak of {peak} KiB after"
            still_whole()
            os.remove(path)

        def save_into_read_only_folder():
            locked = os.path.join(s.files, "locked")
            os.mkdir(locked)
            os.chmod(locked, 0o555)
            s.user.own(locked)
            if os.geteuid() != 0 and os.access(locked, os.W_OK):
                return
            s.save(os.path.join(locked, "page.html"))
            s.dismiss_error()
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
            s.save(target, replace=True)
            s.wait_file(target, page(state["element"]))
            assert os.listdir(locked) == ["page.html"], os.listdir(locked)

        def save_to_full_device():
            s.save("/dev/full", replace=True)
            s.dismiss_error()
            assert "No space left on device" in s.app.log_text()
            still_whole()

        def save_runs_out_of_room_over_existing_page():
            if os.geteuid() != 0:
                note("skipped: mounting a small file system needs root")
                return
            room = tempfile.mkdtemp(prefix="pictomere-tmpfs-")
            mounted = run("mount", "-t", "tmpfs", "-o", "size=256k,mode=0777", "tmpfs", room, check=False)
            if mounted.returncode != 0:
                note(f"skipped: this machine does not allow mounting: {mounted.stderr.strip()}")
                os.rmdir(room)
                return
            try:
                old = PAGE_HEAD + b"the page the user had" + PAGE_FOOT
                target = os.path.join(room, "page.html")
                with open(target, "wb") as f:
                    f.write(old)
                s.user.own(target)
                s.app.click("png")
                large = os.urandom(300_000)
                s.convert(s.make("large.png", large))
                state["element"] = s.copied(element("png", large))
                s.save(target, replace=True)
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
            wait_until("the program's other windows to close", lambda: not s.app.others())
            s.desktop.focus(s.app.window)
            s.desktop.key("alt+F4")
            status = s.app.wait_exit()
            assert status == 0, status

        check("closing the window ends the program with status 0", close_button_quits_with_status_0)
        check("the program reported no fault to a sanitizer", no_sanitizer_report(s))
    finally:
        end_session(s)

    s = session["s"] = Session(binary)
    try:
        def quit_shortcut():
            s.desktop.key("ctrl+q")
            status = s.app.wait_exit()
            assert status == 0, status

        check("Ctrl+Q ends the program with status 0", quit_shortcut)
        check("the program reported no fault to a sanitizer after Ctrl+Q", no_sanitizer_report(s))
    finally:
        end_session(s)

    passed = sum(results)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
