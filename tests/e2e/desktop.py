"""A real X desktop for the shipped program: Xvfb with openbox, and a user's hands on it
(xdotool for the mouse and keyboard, xclip for the clipboard).

Nothing here waits for a fixed time. Every step waits, up to a generous limit, for what a user
would see: a window shown and holding the keyboard, a window gone, the clipboard holding
something new, a file with its final bytes, the process ended. The limit only matters when
something is wrong; on a busy machine, or under a sanitizer, the same steps simply take longer."""

import itertools
import os
import pwd
import re
import select
import shutil
import subprocess
import tempfile
import time

# How long any one step may take before the run calls it broken rather than slow.
LIMIT = 45
# How often a wait looks again.
POLL = 0.05

# The main window's content, in its own coordinates: where a user finds each control.
CONTENT_HEIGHT = 493
PLACES = {
    "open": (7 + 355 // 2, 184 + 10),
    "png": (31 + 20, 213 + 10),
    "jpg": (115 + 20, 213 + 10),
    "gif": (208 + 20, 213 + 10),
    "bmp": (293 + 20, 213 + 10),
    "copy": (12 + 135 // 2, 397 + 10),
    "save": (153 + 209 // 2, 397 + 10),
    "tutorial": (7 + 354 // 2, 423 + 10),
    "support": (9 + 354 // 2, 451 + 7),
    "website": (9 + 354 // 2, 470 + 7),
}

# What the sanitizers print when they find a fault; none of it may appear in the program's output.
SANITIZER_REPORTS = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|WARNING: AddressSanitizer|"
                               r"runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer")
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def run(*args, timeout=LIMIT, check=True, **kw):
    return subprocess.run(list(args), timeout=timeout, check=check, capture_output=True, encoding="utf-8",
                          errors="replace", **kw)


# Asked on every look of every wait; each raises when waiting on is pointless (the program
# has ended), so that a step fails at once, saying why, rather than at the end of its limit.
WATCHES = []


def wait_until(what, probe, limit=LIMIT, interval=POLL):
    """Looks at probe() until it gives something true, and returns that. `what` names what was
    awaited in the failure; a callable `what` is asked only then, so it can show the last state."""
    end = time.monotonic() + limit
    while True:
        for watch in WATCHES:
            watch()
        got = probe()
        if got:
            return got
        if time.monotonic() > end:
            raise AssertionError(f"waited {limit} s for {what() if callable(what) else what}")
        time.sleep(interval)


class Desktop:
    """Xvfb on a display it picks itself, with a window manager so that close requests, focus
    and dialogs behave as on a user's desktop."""

    def __init__(self, width=1024, height=768):
        self.procs = []
        self._marks = itertools.count(1)
        self.logs = {}
        try:
            self._start(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height):
        # Xvfb takes the first free display and names it once it accepts connections, so two
        # runs at once never share a server and nothing talks to it before it is up. Without
        # -noreset the server starts afresh whenever its last client leaves, and drops a
        # client that connects meanwhile: one xprop ending as openbox connects would do it.
        ready, told = os.pipe()
        xvfb = self._spawn("Xvfb", ["Xvfb", "-displayfd", str(told), "-noreset", "-screen", "0",
                                    f"{width}x{height}x24", "-ac", "-nolisten", "tcp"], pass_fds=(told,))
        os.close(told)
        number = b""
        end = time.monotonic() + LIMIT
        with os.fdopen(ready, "rb", buffering=0) as reader:
            while not number.endswith(b"\n"):
                if not select.select([reader], [], [], max(0.0, end - time.monotonic()))[0]:
                    raise RuntimeError(f"Xvfb did not start: {self.log('Xvfb')}")
                chunk = reader.read(16)
                if not chunk:
                    raise RuntimeError(f"Xvfb ended before it took a display: {self.log('Xvfb')}")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        wm = self._spawn("openbox", ["openbox"], env=self.env)

        def wm_ready():
            for name, p in (("Xvfb", xvfb), ("openbox", wm)):
                if p.poll() is not None:
                    raise RuntimeError(f"{name} ended with status {p.returncode}: {self.log(name)}")
            return "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout

        # The window manager is in charge once it announces itself on the root window.
        wait_until(lambda: f"the window manager on {self.display}: {self.log('openbox')}", wm_ready)

    def _spawn(self, name, argv, **kw):
        self.logs[name] = tempfile.TemporaryFile()
        p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=self.logs[name], stderr=subprocess.STDOUT, **kw)
        self.procs.append(p)
        return p

    def log(self, name):
        f = self.logs[name]
        f.seek(0)
        return f.read().decode(errors="replace").strip()

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.procs = []
        for f in self.logs.values():
            f.close()

    def x(self, *args, timeout=LIMIT, check=True, **kw):
        return run(*args, timeout=timeout, check=check, env=self.env, **kw)

    # ---- windows ----

    def windows(self, name=None, pid=None):
        """Shown (mapped) windows by title pattern and/or owning process."""
        args = ["xdotool", "search", "--onlyvisible", "--all"]
        if pid is not None:
            args += ["--pid", str(pid)]
        if name is not None or pid is None:
            args += ["--name", name or ""]
        found = [int(w) for w in self.x(*args, check=False).stdout.split()]
        # xdotool ignores case, and a completion popup is titled after the program in lower case.
        return [w for w in found if re.search(name, self.title(w))] if name else found

    def title(self, wid):
        return self.x("xdotool", "getwindowname", str(wid), check=False).stdout.rstrip("\n")

    def focused(self):
        out = self.x("xdotool", "getwindowfocus", check=False).stdout.strip()
        return int(out) if out.isdigit() else None

    def wait_window(self, name, exclude=(), limit=LIMIT):
        """A window whose title matches, shown on the screen."""
        return wait_until(f"a window titled {name!r}",
                          lambda: next((w for w in self.windows(name) if w not in exclude), None), limit)

    def focus(self, wid, limit=LIMIT):
        """Waits until `wid` holds the keyboard focus, asking the window manager for it now and
        then: keys sent before that would reach whichever window had the focus before."""
        end = time.monotonic() + limit
        asked = 0.0
        while True:
            for watch in WATCHES:
                watch()
            if self.focused() == wid:
                return wid
            if wid not in self.windows():
                raise AssertionError(f"window {wid} ({self.title(wid)!r}) went away before it had the focus")
            now = time.monotonic()
            if now > end:
                raise AssertionError(f"window {wid} ({self.title(wid)!r}) never had the keyboard focus; "
                                     f"{self.focused()} has it")
            if now - asked > 2:
                self.x("xdotool", "windowactivate", str(wid), check=False)
                asked = now
            time.sleep(POLL)

    def wait_focused_window(self, name, exclude=(), limit=LIMIT):
        """A window shown and ready for the keyboard."""
        wid = self.wait_window(name, exclude, limit)
        return self.focus(wid, limit)

    def wait_gone(self, wid, limit=LIMIT):
        wait_until(f"window {wid} to go away", lambda: wid not in self.windows(), limit)

    def geometry(self, wid):
        info = self.x("xwininfo", "-id", str(wid)).stdout
        values = {}
        for line in info.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]

    # ---- hands ----

    def pointer(self):
        out = self.x("xdotool", "getmouselocation", "--shell", check=False).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def click_at(self, x, y):
        # The press goes wherever the pointer is when it arrives, so the pointer must be there
        # first. (xdotool's own --sync waits for the pointer to move, which it never does when
        # it already rests on the spot, and then gives up after a while.)
        self.x("xdotool", "mousemove", str(x), str(y))
        wait_until(f"the pointer to reach {x},{y}", lambda: self.pointer() == (x, y))
        self.x("xdotool", "click", "1")

    def type(self, text):
        self.x("xdotool", "type", "--delay", "15", "--", text)

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "30", *keys)

    # ---- clipboard ----

    def clipboard(self):
        """What a paste would give now (None when nobody offers text); the owner, whoever it
        is, has answered when this returns."""
        got = self.x("xclip", "-o", "-selection", "clipboard", check=False)
        return got.stdout if got.returncode == 0 else None

    def set_clipboard(self, text):
        """Puts `text` on the clipboard and waits until it is there: xclip takes the clipboard
        from a background copy of itself, which may happen after the command has returned."""
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text, encoding="utf-8", env=self.env,
                       timeout=LIMIT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        wait_until(f"the clipboard to hold {text!r}", lambda: self.clipboard() == text)

    def mark_clipboard(self):
        """Puts a text on the clipboard that nothing else will put there, and returns it: once
        the clipboard holds something else, someone has copied."""
        mark = f"(nothing copied yet {os.getpid()}.{next(self._marks)})"
        self.set_clipboard(mark)
        return mark

    def clipboard_after(self, mark, limit=LIMIT):
        """Waits until the clipboard no longer holds `mark`, and gives what it holds then."""
        got = {}

        def changed():
            got["text"] = self.clipboard()
            return got["text"] not in (mark, None)

        wait_until("something to be copied", changed, limit)
        return got["text"]

    def screenshot(self, path):
        self.x("import", "-window", "root", path)


class User:
    """Who runs the program: a plain user when the tests run as root, so that file
    permissions mean what they mean for a person at a desktop."""

    def __init__(self):
        self.root = os.geteuid() == 0
        self.name = "nobody" if self.root else pwd.getpwuid(os.geteuid()).pw_name
        entry = pwd.getpwnam(self.name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        self.home = tempfile.mkdtemp(prefix="pictomere-home-")
        os.chmod(self.home, 0o755)
        self.own(self.home)
        # The session's private runtime folder, as a desktop session provides one.
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.own(self.runtime)

    def own(self, path):
        if self.root:
            os.chown(path, self.uid, self.gid)

    def command(self, argv):
        if not self.root:
            return argv
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--"] + argv

    def cleanup(self):
        shutil.rmtree(self.home, ignore_errors=True)


def sanitizer_environment(user):
    """The sanitizer settings of this run, passed on to the program. A suppressions file is
    copied where the program's user can read it: the program would stop at start-up if it
    could not read one it was given."""
    env = {}
    for name in SANITIZER_OPTIONS:
        value = os.environ.get(name)
        if not value:
            continue
        parts = []
        for part in value.split(":"):
            if part.startswith("suppressions="):
                source = part.split("=", 1)[1]
                copy = os.path.join(user.home, f"{name.lower()}.supp")
                shutil.copyfile(source, copy)
                os.chmod(copy, 0o644)
                part = "suppressions=" + copy
            parts.append(part)
        env[name] = ":".join(parts)
    return env


class App:
    """The shipped program in its window."""

    def __init__(self, desktop, binary, user, extra_path):
        self.desktop = desktop
        self.log_path = os.path.join(user.home, "pictomere.log")
        env = {
            "DISPLAY": desktop.display,
            "HOME": user.home,
            "PATH": extra_path + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": user.runtime,
            "LANG": "C.UTF-8",
        }
        env.update(sanitizer_environment(user))
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(user.command([binary]), env=env, stdout=self.log, stderr=subprocess.STDOUT)
        WATCHES.append(self.running)
        try:
            self.window = wait_until(lambda: f"the program's window; it printed: {self.log_text()[-2000:]}",
                                     lambda: next(iter(desktop.windows("^Pictomere$", pid=self.proc.pid)), None))
            desktop.focus(self.window)
        except BaseException:
            self.kill()
            raise

    def running(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"the program ended with status {self.proc.returncode}: {self.log_text()[-3000:]}")

    def unwatch(self):
        if self.running in WATCHES:
            WATCHES.remove(self.running)

    def others(self):
        """The program's windows on the screen besides the main one: dialogs, messages, popups."""
        return [w for w in self.desktop.windows(pid=self.proc.pid) if w != self.window]

    def content_origin(self):
        x, y, w, h = self.desktop.geometry(self.window)
        # The menu bar sits above the content; the content keeps its design size.
        return x, y + h - CONTENT_HEIGHT

    def size(self):
        return self.desktop.geometry(self.window)[2:]

    def click(self, place):
        """Clicks a control of the main window once nothing else of the program is shown over
        it and the window is the active one, as a user clicks what they see."""
        wait_until(lambda: f"the program's other windows to close: {[self.desktop.title(w) for w in self.others()]}",
                   lambda: not self.others())
        self.desktop.focus(self.window)
        ox, oy = self.content_origin()
        px, py = PLACES[place]
        self.desktop.click_at(ox + px, oy + py)

    def memory(self):
        """The program's resident memory now and at its peak, in KiB."""
        with open(f"/proc/{self.proc.pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return {k: int(fields[k].split()[0]) for k in ("VmRSS", "VmHWM")}

    def reset_peak_memory(self):
        """Starts the program's peak resident memory afresh from what it holds now."""
        with open(f"/proc/{self.proc.pid}/clear_refs", "w") as f:
            f.write("5")

    def log_text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def sanitizer_reports(self):
        text = self.log_text()
        found = SANITIZER_REPORTS.search(text)
        return text[max(0, found.start() - 200):] if found else None

    def error_box(self, limit=LIMIT):
        """The runtime's report of an error: a second window titled like the program, ready
        for the keyboard."""
        return self.desktop.wait_focused_window("^Pictomere$", exclude=(self.window,), limit=limit)

    def wait_exit(self, limit=LIMIT):
        self.unwatch()
        try:
            return self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError(f"the program did not end within {limit} s")

    def kill(self):
        self.unwatch()
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if not self.log.closed:
            self.log.close()
