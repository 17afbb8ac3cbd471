"""A real X desktop for the shipped program: Xvfb with openbox, and a user's hands on it
(xdotool for the mouse and keyboard, xclip for the clipboard)."""

import os
import pwd
import shutil
import subprocess
import tempfile
import time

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


def run(*args, timeout=20, check=True, **kw):
    return subprocess.run(list(args), timeout=timeout, check=check, capture_output=True, text=True, **kw)


class Desktop:
    """Xvfb on a free display, with a window manager so that close requests and dialogs
    behave as on a user's desktop."""

    def __init__(self, width=1024, height=768):
        self.display = None
        self.procs = []
        for n in range(71, 99):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{width}x{height}x24", "-ac", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    break
                if xvfb.poll() is not None:
                    break
                time.sleep(0.05)
            if xvfb.poll() is None:
                self.display = f":{n}"
                self.procs.append(xvfb)
                break
        if not self.display:
            raise RuntimeError("no free X display for Xvfb")
        self.env = dict(os.environ, DISPLAY=self.display)
        wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(wm)
        time.sleep(0.5)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def x(self, *args, timeout=20, check=True):
        return run(*args, timeout=timeout, check=check, env=self.env)

    def windows(self, name):
        out = self.x("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout.split()
        return [int(w) for w in out]

    def wait_window(self, name, exclude=(), timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            found = [w for w in self.windows(name) if w not in exclude]
            if found:
                time.sleep(0.2)  # let it map and take the focus
                return found[0]
            time.sleep(0.05)
        raise AssertionError(f"no window named {name!r} appeared")

    def wait_gone(self, wid, timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            if wid not in self.windows(".*"):
                return
            time.sleep(0.05)
        raise AssertionError(f"window {wid} did not go away")

    def geometry(self, wid):
        info = self.x("xwininfo", "-id", str(wid)).stdout
        values = {}
        for line in info.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]

    def click_at(self, x, y):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def type(self, text):
        self.x("xdotool", "type", "--delay", "15", "--", text, timeout=60)

    def enter_text(self, text):
        """Types the text; letters beyond ASCII, which a keyboard map may lack, are pasted."""
        if text.isascii():
            self.type(text)
        else:
            self.set_clipboard(text)
            time.sleep(0.2)
            self.key("ctrl+v")

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "30", *keys)

    def clipboard(self):
        return self.x("xclip", "-o", "-selection", "clipboard", timeout=60, check=False).stdout

    def set_clipboard(self, text):
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text, text=True, env=self.env, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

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

    def own(self, path):
        if self.root:
            os.chown(path, self.uid, self.gid)

    def command(self, argv):
        if not self.root:
            return argv
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--"] + argv

    def cleanup(self):
        shutil.rmtree(self.home, ignore_errors=True)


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
            "XDG_RUNTIME_DIR": user.home,
            "LANG": "C.UTF-8",
        }
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(user.command([binary]), env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = desktop.wait_window("^Pictomere$")
        x, y, w, h = desktop.geometry(self.window)
        # The menu bar sits above the content; the content keeps its design size.
        self.origin = (x, y + h - CONTENT_HEIGHT)
        self.size = (w, h)

    def click(self, place):
        px, py = PLACES[place]
        self.desktop.click_at(self.origin[0] + px, self.origin[1] + py)

    def log_text(self):
        self.log.flush()
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def choose_in_dialog(self, title, path, replace_name=False):
        dialog = self.desktop.wait_window(f"^{title}$")
        if replace_name:
            self.desktop.key("ctrl+a")
        self.desktop.enter_text(path)
        self.desktop.key("Return")
        return dialog

    def error_box(self, timeout=15):
        """The runtime's report of an error: a second window titled like the program."""
        return self.desktop.wait_window("^Pictomere$", exclude=(self.window,), timeout=timeout)

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("the program did not end")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
