"""End-to-end tests of both launchers, driven and read back as a user would:
the Linux one (GTK) on Xvfb, Kivora.exe under Wine on Xvfb. One case table;
each case names the launchers it runs on, and every coordinate comes from the
core's own layout (tests/helpers/print_layout).

    e2e.py --on linux|wine --layout TOOL --version V --linux KIVORA
           --recorder RECORD_ARGS --remover REMOVE_AFTER_STAT --monitor FAKE_MONITOR
           --windows BUILD

The cases marked "both" start the two launchers on one menu and compare what
each shows; they run with the Wine cases."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from winerig import WinePrefix  # noqa: E402
from xrig import Folder, Xvfb, read_bmp24, wait_for  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NORMAL = read_bmp24(os.path.join(ROOT, "resources", "close-normal.bmp"))
PRESSED = read_bmp24(os.path.join(ROOT, "resources", "close-pressed.bmp"))
ARGS = None
LAYOUTS = {}


def layout(dpi=96):
    if dpi not in LAYOUTS:
        LAYOUTS[dpi] = json.loads(subprocess.run([ARGS.layout, str(dpi)], capture_output=True, text=True,
                                                 check=True).stdout)
    return LAYOUTS[dpi]


def centre(control, dpi=96):
    left, top, width, height = layout(dpi)[control]
    return left + width // 2, top + height // 2


def split_windows(line):
    """The arguments of a Windows command line, by the C run time's rules."""
    args, i = [], 0
    while True:
        while i < len(line) and line[i] in " \t":
            i += 1
        if i == len(line):
            return args
        arg, quoted = "", False
        while i < len(line) and (quoted or line[i] not in " \t"):
            if line[i] == "\\":
                n = len(line[i:]) - len(line[i:].lstrip("\\"))
                i += n
                if i < len(line) and line[i] == '"':
                    arg += "\\" * (n // 2)
                    if n % 2:
                        arg, i = arg + '"', i + 1
                else:
                    arg += "\\" * n
            elif line[i] == '"':
                if quoted and line[i + 1:i + 2] == '"':
                    arg, i = arg + '"', i + 2
                else:
                    quoted, i = not quoted, i + 1
            else:
                arg, i = arg + line[i], i + 1
        args.append(arg)


class Linux:
    """The Linux launcher, and the recorder it starts in the tests."""
    name = "linux"

    def __init__(self, x):
        self.x, self.exe = x, ARGS.linux

    def program(self, name):
        return name

    def install_recorder(self, folder, name):
        folder.install(ARGS.recorder, name)

    def command(self, exe):
        return [exe]

    def env(self):
        return self.x.env

    def record(self, folder, name):
        """The arguments the recorder named name was started with, and its record, or None."""
        path = os.path.join(folder.path, name + ".out")
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            text = f.read()
        return [line[4:] for line in text.splitlines() if line.startswith("arg:")], text

    def starts(self, folder, name):
        log = os.path.join(folder.path, name + ".log")
        if not os.path.exists(log):
            return 0
        with open(log) as f:
            return len(f.read().split())

    def settle(self):
        pass


class Wine:
    """Kivora.exe in a Wine prefix made for the run."""
    name = "wine"

    def __init__(self, x):
        self.x, self.exe = x, os.path.join(ARGS.windows, "Kivora.exe")
        self.prefix = WinePrefix(x.env)

    def program(self, name):
        return name + ".exe"

    def install_recorder(self, folder, name):
        folder.install(os.path.join(ARGS.windows, "win_record_args.exe"), name + ".exe")

    def command(self, exe):
        return ["wine", exe]

    def env(self):
        return self.prefix.env

    def record(self, folder, name):
        path = os.path.join(folder.path, name + ".exe.out")
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            return None
        with open(path, encoding="utf-8") as f:
            line = f.read()
        return split_windows(line)[1:], line

    def starts(self, folder, name):
        inst = os.path.join(folder.path, os.path.dirname(name))
        stem = os.path.basename(name) + ".exe."
        return sum(1 for f in os.listdir(inst) if f.startswith(stem) and f.endswith(".start"))

    def settle(self):
        self.prefix.wait_server()

    def dos_path(self, path):
        return "Z:" + path.replace("/", "\\")


CASES = []


def case(*on):
    """Adds the function below to the case table, for the launchers named."""
    def add(function):
        CASES.append((function, on))
        return function
    return add


class E2E(unittest.TestCase):
    """One case on one launcher; self.b is the launcher, self.x the display."""
    x = backend = linux = None

    def __init__(self, function, backend):
        super().__init__()
        self.function, self.b = function, backend

    def id(self):
        return f"{self.b.name}: {self.function.__name__}"

    __str__ = id

    def runTest(self):
        self.function(self)

    def setUp(self):
        self.folder = Folder(self.b.exe)
        self.procs = []

    def tearDown(self):
        self.x.run("xdotool", "mouseup", "1", "mouseup", "2", "mouseup", "3")  # never leave a button held
        subprocess.run(["pkill", "-f", self.folder.path], check=False)
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait(timeout=10)
            p.stderr.close()
        self.b.settle()
        self.folder.remove()

    # --- driving the launcher
    def start(self, env=None, prefix=(), exe=None, cwd=None, backend=None, folder=None):
        b = backend or self.b
        exe = exe or (folder.exe if folder else self.folder.exe)
        proc = subprocess.Popen([*prefix, *b.command(exe)], env=dict(b.env(), **(env or {})), cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.procs.append(proc)
        return proc

    def windows(self, size=None):
        found = self.x.run("xdotool", "search", "--onlyvisible", "--name", "^Kivora$").split()
        return [w for w in found if size is None or self.x.geometry(w)[2:] == size]

    def main_window(self, dpi=96, timeout=15):
        """Waits for the launcher's window and its close picture; moves the pointer off every control."""
        size = tuple(layout(dpi)["client"])
        window = wait_for(lambda: self.windows(size), timeout=timeout)
        self.assertTrue(window, "the launcher's window did not appear")
        x, y, _, _ = self.x.geometry(window[0])
        self.x.run("xdotool", "mousemove", str(x + size[0] * 7 // 10), str(y + size[1] - 7))
        if dpi == 96:
            left, top, _, _ = layout()["close"]
            drawn = wait_for(lambda: self.x.screenshot().crop(x + left, y + top, 21, 21) == NORMAL, timeout=timeout)
            self.assertTrue(drawn, "the close picture was never drawn")
        return window[0], x, y

    def click(self, at, control, button=1):
        window_x, window_y = at
        cx, cy = centre(control)
        self.x.click(window_x + cx, window_y + cy, button)

    def only_box(self):
        """Waits for the one window the launcher shows and checks it is a box."""
        box = wait_for(lambda: self.windows(), timeout=15)
        self.assertTrue(box, "no box appeared")
        self.assertEqual(len(box), 1, "more than one window")
        self.assertNotEqual(self.x.geometry(box[0])[2:], tuple(layout()["client"]), "the main window was shown")
        time.sleep(0.3)
        return box[0]

    def ok_and_wait(self, proc, box):
        self.x.key(box, "Return")
        return self.ended(proc)

    def ended(self, proc, timeout=10):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("the launcher did not end")

    def record(self, name, timeout=10):
        found = wait_for(lambda: self.b.record(self.folder, name), timeout=timeout)
        return found or (None, None)

    def launch_menu(self):
        """A launcher on LAUNCH_MENU, with its three recorders, up and waiting."""
        for name in ("inst/one", "inst/two prog", "inst/three"):
            self.b.install_recorder(self.folder, name)
        self.folder.write("Kivora.ini", LAUNCH_MENU)
        self.proc = self.start()
        self.window, wx, wy = self.main_window()
        self.at = (wx, wy)


MENU = b"Choose one\r\nFirst\r\nSecond\r\nThird\r\none\r\ntwo\r\nthree\r\n"
# Without ".exe": Kivora.exe adds it as Windows does, so one menu serves both.
LAUNCH_MENU = (b"Choose\r\nFirst\r\nSecond\r\nThird\r\ninst\\one\r\n"
               b"inst\\two prog -x \"a b\" c; touch pwned\r\ninst\\three --linger 30\r\n")


# --- The window

@case("linux", "wine")
def window_opens_centred_with_the_first_choice_and_the_close_picture(t):
    t.folder.write("Kivora.ini", MENU)
    os.chmod(os.path.join(t.folder.path, "Kivora.ini"), 0o444)  # read-only, as on a CD
    t.start()
    _, x, y = t.main_window()
    w, h = layout()["client"]
    t.assertLessEqual(abs(x - (1024 - w) / 2), 1)
    t.assertLessEqual(abs(y - (768 - h) / 2), 1)
    t.assertEqual(len(t.windows()), 1, "only the main window is shown")
    shot = t.x.stable_screenshot()
    left, top, _, _ = layout()["close"]
    t.assertEqual(shot.crop(x + left, y + top, 21, 21), NORMAL, "the close picture shows the normal image")
    background = shot.pixel(x + w - 3, y + 100)
    t.assertEqual(set(shot.crop(x + w - 4, y + 30, 4, h - 30)), {background}, "an image store is visible")

    def indicator(shot, choice):
        left, top, _, _ = layout()[choice]
        return shot.crop(x + left, y + top + 6, 14, 16)
    first, second = indicator(shot, "choice1"), indicator(shot, "choice2")
    t.assertNotEqual(first, second, "the first and second choices are drawn alike")
    t.click((x, y), "choice2")
    t.x.run("xdotool", "mousemove", str(x + w * 7 // 10), str(y + h - 7))
    time.sleep(0.3)
    shot = t.x.stable_screenshot()
    t.assertNotEqual(indicator(shot, "choice1"), first, "the first choice is still drawn as selected")
    t.assertNotEqual(indicator(shot, "choice2"), second, "the second choice is not drawn as selected")


@case("linux")
def window_is_centred_on_a_larger_screen(t):
    x = Xvfb(1280, 1024)
    try:
        t.folder.write("Kivora.ini", MENU)
        proc = subprocess.Popen([t.folder.exe], env=x.env, stderr=subprocess.PIPE, text=True)
        t.procs.append(proc)
        w, h = layout()["client"]
        window = wait_for(lambda: [v for v in x.visible_windows(proc.pid) if x.geometry(v)[2:] == (w, h)])
        t.assertTrue(window, "the launcher's window did not appear")
        wx, wy, _, _ = x.geometry(window[0])
        t.assertLessEqual(abs(wx - (1280 - w) / 2), 1)
        t.assertLessEqual(abs(wy - (1024 - h) / 2), 1)
    finally:
        x.close()


@case("linux")
def window_is_centred_on_the_primary_monitor_where_it_lies(t):
    # A desktop 2048 pixels wide whose primary monitor is its right half.
    x = Xvfb(2048, 768)
    try:
        t.folder.write("Kivora.ini", MENU)
        env = dict(x.env, LD_PRELOAD=ARGS.monitor, KIVORA_TEST_MONITOR="1024,0,1024,768")
        proc = subprocess.Popen([t.folder.exe], env=env, stderr=subprocess.PIPE, text=True)
        t.procs.append(proc)
        w, h = layout()["client"]
        window = wait_for(lambda: [v for v in x.visible_windows(proc.pid) if x.geometry(v)[2:] == (w, h)])
        t.assertTrue(window, "the launcher's window did not appear")
        wx, wy, _, _ = x.geometry(window[0])
        t.assertLessEqual(abs(wx - (1024 + (1024 - w) / 2)), 1, "not centred on the right-hand monitor")
        t.assertLessEqual(abs(wy - (768 - h) / 2), 1)
    finally:
        x.close()


@case("wine")
def at_144_dpi_everything_scales_by_one_and_a_half(t):
    t.folder.write("Kivora.ini", MENU)
    t.b.prefix.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", 144)
    try:
        t.start()
        _, x, y = t.main_window(dpi=144)
        check_drawn_at_144_dpi(t, x, y)
    finally:
        for p in t.procs:
            p.kill()
            p.wait(timeout=10)
        t.b.prefix.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", 96)


@case("wine")
def moved_to_a_144_dpi_screen_the_window_lays_out_again(t):
    t.folder.write("Kivora.ini", MENU)
    t.start()
    _, x, y = t.main_window()
    w, h = layout(144)["client"]
    sent = subprocess.run(["wine", os.path.join(ARGS.windows, "win_send_dpi.exe"), "144", str(x), str(y), str(w),
                           str(h)], env=t.b.env(), capture_output=True, timeout=60)
    t.assertEqual(sent.returncode, 0, "WM_DPICHANGED was not delivered")
    t.assertTrue(wait_for(lambda: t.windows((w, h)), timeout=10), "the window kept its size")
    t.x.run("xdotool", "mousemove", str(x + w * 7 // 10), str(y + h - 7))
    check_drawn_at_144_dpi(t, x, y)


def check_drawn_at_144_dpi(t, x, y):
    shot = t.x.stable_screenshot()
    left, top, width, height = layout(144)["close"]
    # The close picture, stretched: a white cross in the middle, red above it.
    t.assertEqual(shot.pixel(x + left + width // 2, y + top + height // 2), (255, 255, 255))
    r, g, _ = shot.pixel(x + left + width // 2, y + top + 5)
    t.assertGreater(r, 150)
    t.assertLess(g, 150)
    # "Next": its face differs from the window's background just outside it.
    left, top, width, height = layout(144)["next"]
    t.assertNotEqual(shot.pixel(x + left + 3, y + top + height // 2), shot.pixel(x + left - 4, y + top + height // 2))


# --- The menu file

@case("linux")
def the_built_in_theme_draws_as_gtks_own_adwaita_at_scale_1_and_2(t):
    def drawn(menu, env):
        t.folder.write("Kivora.ini", menu)
        t.x.run("xdotool", "mousemove", "0", "0")
        proc = t.start(env=env)
        t.assertTrue(wait_for(lambda: t.windows(), timeout=15), "no window appeared")
        time.sleep(0.3)
        shot = t.x.stable_screenshot()
        proc.kill()
        proc.wait(timeout=10)
        wait_for(lambda: not t.windows())
        return shot.rgb
    for scale in ("1", "2"):
        for name, menu in (("the window", MENU), ("the report", b"one line\n")):
            with t.subTest(f"{name} at GDK_SCALE={scale}"):
                # GTK_THEME=Adwaita: GTK's own copy of the theme, not the launcher's.
                own = drawn(menu, {"GDK_SCALE": scale, "GTK_THEME": "Adwaita"})
                t.assertTrue(drawn(menu, {"GDK_SCALE": scale}) == own, "drawn otherwise than by GTK's own theme")


@case("linux", "wine")
def no_usable_menu_file_gives_only_the_error_box(t):
    ini = os.path.join(t.folder.path, "Kivora.ini")

    def hidden():
        t.folder.write("Kivora.ini", MENU)
        subprocess.run(["wine", "attrib", "+h", t.b.dos_path(ini)], env=t.b.env(), capture_output=True, timeout=60)
        t.b.settle()
        attrib = subprocess.run(["wine", "attrib", t.b.dos_path(ini)], env=t.b.env(), capture_output=True,
                                text=True, timeout=60).stdout
        return "H" in attrib.split("Z:")[0]  # some file systems keep no hidden attribute for Wine

    cases = [("missing", lambda: True), ("a folder", lambda: os.mkdir(ini) or True)]
    if t.b.name == "linux":
        cases += [("a FIFO", lambda: os.mkfifo(ini) or True), ("a device", lambda: os.symlink("/dev/zero", ini) or True)]
    else:
        cases += [("hidden", hidden)]
    for name, make in cases:
        with t.subTest(name):
            if not make():
                continue
            proc = t.start()
            t.assertEqual(t.ok_and_wait(proc, t.only_box()), 1)
            if os.path.isdir(ini) and not os.path.islink(ini):
                os.rmdir(ini)
            elif os.path.lexists(ini):
                os.remove(ini)


@case("linux", "wine")
def a_menu_file_that_cannot_be_read_whole_gives_the_report(t):
    ini = os.path.join(t.folder.path, "Kivora.ini")
    # Root reads any file; without these two capabilities it is refused as anyone else is.
    unprivileged = ("setpriv", "--bounding-set", "-dac_override,-dac_read_search") if os.geteuid() == 0 else ()

    def unreadable():
        t.folder.write("Kivora.ini", MENU)
        os.chmod(ini, 0)

    def one_huge_line():
        with open(ini, "wb") as f:
            f.truncate(1 << 30)  # 1 GiB of NUL bytes and no line end

    def write(data):
        return lambda: t.folder.write("Kivora.ini", data)

    sep = "/" if t.b.name == "linux" else "\\"
    cases = [
        ("empty", write(b""), {}, (), "Run-time error '62': Input past end of file", "Kivora.ini, line 1"),
        ("six lines", write(b"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"), {}, (),
         "Run-time error '62': Input past end of file", sep + "Kivora.ini, line 7"),
    ]
    if t.b.name == "wine":
        cases += [("LF alone is no line end on Windows", write(b"1\n2\n3\n4\n5\n6\n7\n"), {}, (),
                   "Run-time error '62': Input past end of file", "Kivora.ini, line 2")]
    else:
        cases += [
            ("no read permission", unreadable, {}, unprivileged, "Run-time error '70': Permission denied",
             "/Kivora.ini: Permission denied"),
            ("removed between the presence check and the open", write(MENU), {"LD_PRELOAD": ARGS.remover}, (),
             "Run-time error '53': File not found", "/Kivora.ini: No such file"),
            ("a single line of 1 GiB", one_huge_line, {}, (), "Run-time error '7': Out of memory",
             "Kivora.ini, line 1 is longer than 32768 bytes"),
        ]
    for name, make, env, prefix, error, concerns in cases:
        with t.subTest(name):
            make()
            proc = t.start(env, prefix)
            box = t.only_box()
            if t.b.name == "linux":
                with open(f"/proc/{proc.pid}/status") as f:
                    peak = int(next(line for line in f if line.startswith("VmHWM:")).split()[1])
                t.assertLess(peak, 200 * 1024, "peak resident KiB")
            t.assertEqual(t.ok_and_wait(proc, box), 2)
            err = proc.stderr.read()
            t.assertIn(error, err)
            t.assertIn(concerns, err)
            if os.path.exists(ini):
                os.remove(ini)


@case("wine")
def the_menu_file_can_be_mended_while_its_report_is_up(t):
    ini = t.folder.write("Kivora.ini", b"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n")
    proc = t.start()
    box = t.only_box()
    t.folder.write("mend.cmd", b"@echo seven>>Kivora.ini\r\n")  # a Windows program, with Windows's sharing rules
    subprocess.run(["wine", "cmd", "/c", "mend.cmd"], env=t.b.env(), cwd=t.folder.path, capture_output=True, timeout=60)
    with open(ini, "rb") as f:
        t.assertTrue(f.read().endswith(b"6\r\nseven\r\n"), "the launcher holds the menu file open")
    t.assertEqual(t.ok_and_wait(proc, box), 2)


@case("linux")
def a_big5_caption_renders_as_its_characters(t):
    def caption(menu, env):
        t.folder.write("Kivora.ini", menu)
        proc = t.start(env)
        _, x, y = t.main_window()
        shot = t.x.stable_screenshot()
        proc.kill()
        proc.wait(timeout=5)
        left, top, _, height = layout()["choice2"]
        return shot.crop(x + left + 28, y + top, 200, height)
    utf8 = caption("P\nA\n安裝程式\nC\na\nb\nc\n".encode("utf-8"), {"LC_ALL": "C.UTF-8"})
    big5 = caption("P\nA\n安裝程式\nC\na\nb\nc\n".encode("big5"), {"LC_ALL": "zh_TW.BIG5"})
    marks = caption(b"P\nA\n????\nC\na\nb\nc\n", {"LC_ALL": "C.UTF-8"})
    t.assertEqual(big5, utf8, "Big5 text is not drawn as the same characters")
    t.assertNotEqual(big5, marks, "drawn as question marks")
    t.assertGreater(sum(1 for p in big5 if p[0] < 150), 30, "nothing drawn")


@case("wine")
def a_big5_caption_in_code_page_950_renders(t):
    def caption(text):
        t.folder.write("Kivora.ini", b"P\r\nA\r\n" + text.encode("big5") + b"\r\nC\r\na\r\nb\r\nc\r\n")
        proc = t.start({"LANG": "zh_TW.BIG5", "LC_ALL": "zh_TW.BIG5"})
        _, x, y = t.main_window()
        shot = t.x.stable_screenshot()
        proc.kill()
        proc.wait(timeout=10)
        t.b.settle()
        left, top, _, height = layout()["choice2"]
        return shot.crop(x + left + 18, y + top, 200, height)
    one, other = caption("安裝程式"), caption("說明文件")
    t.assertGreater(sum(1 for p in one if p[0] < 150), 30, "nothing drawn")
    # Missing glyphs are drawn as the same box whatever the character.
    t.assertNotEqual(one, other, "the characters are drawn as boxes")


@case("linux", "wine")
def a_utf16_menu_file_is_read_in_full_whatever_the_code_page(t):
    t.b.install_recorder(t.folder, "inst/one")
    menu = LAUNCH_MENU.decode("ascii").replace("inst\\one", "inst\\one \u5b89\u88dd \u00e9")
    t.folder.write("Kivora.ini", b"\xff\xfe" + menu.encode("utf-16-le"))
    t.start()
    _, x, y = t.main_window()
    t.click((x, y), "next")
    args, _ = t.record("inst/one")
    t.assertEqual(args, ["\u5b89\u88dd", "\u00e9"])


@case("wine")
def version_information_and_icon(t):
    out = subprocess.run(["wine", os.path.join(ARGS.windows, "win_probe.exe"), t.b.exe], env=t.b.env(),
                         capture_output=True, text=True, timeout=60).stdout
    values = dict(line.strip().split("=", 1) for line in out.splitlines() if "=" in line)
    major, minor, patch = ARGS.version.split(".")
    number = f"{major}.{minor}.{patch}.0"
    expected = {"FileVersionNumber": number, "ProductVersionNumber": number, "Translation": "0404 1200",
                "FileVersion": f"{major}.{int(minor):02d}", "ProductVersion": f"{major}.{int(minor):02d}",
                "ProductName": "Kivora", "InternalName": "Kivora", "OriginalFilename": "Kivora.exe",
                "IconImages": "3"}
    for key, value in expected.items():
        t.assertEqual(values.get(key), value, key)
    icons = [line.split("=")[1].strip() for line in out.splitlines() if line.startswith("Icon=")]
    t.assertEqual(sorted(icons), ["16x16@4", "32x32@1", "32x32@4"])


# --- "Next"

@case("linux", "wine")
def next_starts_exactly_the_second_target_with_its_arguments(t):
    t.launch_menu()
    t.click(t.at, "choice2")
    t.click(t.at, "next")
    args, raw = t.record("inst/two prog")
    t.assertIsNotNone(args, "the second target did not run")
    t.assertEqual(args, ["-x", "a b", "c;", "touch", "pwned"])
    if t.b.name == "wine":
        folder = t.b.dos_path(t.folder.path)
        t.assertEqual(raw, f"\"{folder}\\inst\\two prog.exe\" -x \"a b\" c; touch pwned", "the program is quoted")
    t.assertIsNone(t.record("inst/one", timeout=0.5)[0], "the first target ran too")
    t.assertFalse(os.path.exists(os.path.join(t.folder.path, "pwned")), "a shell ran the line")
    t.assertIsNone(t.proc.poll(), "the launcher ended")


@case("linux", "wine")
def down_arrow_then_enter_starts_the_second_target_and_escape_ends(t):
    t.launch_menu()
    t.x.key(t.window, "Down", "Return")
    t.assertIsNotNone(t.record("inst/two prog")[0])
    t.assertIsNone(t.record("inst/one", timeout=0.5)[0])
    t.x.key(t.window, "Escape")
    t.assertEqual(t.ended(t.proc), 0)


@case("linux", "wine")
def tab_goes_between_the_chosen_choice_and_next(t):
    """Tab and Shift+Tab stop at the chosen choice and at "Next" alone, so
    Space presses "Next" only when Tab has brought the focus there."""
    cases = ((("Tab",), "inst/one"), (("Tab", "Tab"), None), (("shift+Tab",), "inst/one"),
             (("Down", "Down", "Tab", "Tab"), None), (("Down", "Down", "shift+Tab"), "inst/three"))
    for keys, started in cases:
        with t.subTest(keys=keys):
            t.launch_menu()
            t.x.key(t.window, *keys, "space")
            for name in ("inst/one", "inst/two prog", "inst/three"):
                ran = t.record(name, timeout=5 if name == started else 0.5)[0] is not None
                t.assertEqual(ran, name == started, name)
            t.proc.kill()
            t.proc.wait(timeout=10)
            subprocess.run(["pkill", "-f", t.folder.path], check=False)  # the third target lingers
            t.b.settle()
            t.folder.remove()
            t.folder = Folder(t.b.exe)


@case("linux", "wine")
def fifty_fast_clicks_start_fifty_programs_and_the_launcher_runs_on(t):
    t.launch_menu()
    cx, cy = centre("next")
    t.x.run("xdotool", "mousemove", str(t.at[0] + cx), str(t.at[1] + cy), "sleep", "0.2",
            "click", "--repeat", "50", "--delay", "0", "1")
    starts = lambda: t.b.starts(t.folder, "inst/one")  # noqa: E731
    t.assertTrue(wait_for(lambda: starts() == 50, timeout=60), f"{starts()} starts")
    time.sleep(1)
    t.assertEqual(starts(), 50, "more starts than clicks")
    t.assertIsNone(t.proc.poll(), "the launcher ended")
    t.x.key(t.window, "Escape")
    t.assertEqual(t.ended(t.proc), 0)


@case("linux", "wine")
def a_missing_target_gives_the_report_and_ends(t):
    t.launch_menu()
    os.remove(os.path.join(t.folder.path, t.b.program("inst/one")))
    t.click(t.at, "next")
    box = wait_for(lambda: [w for w in t.windows() if w != t.window], timeout=10)
    t.assertTrue(box, "no report shown")
    time.sleep(0.3)
    t.x.key(box[0], "Return")
    t.assertEqual(t.ended(t.proc), 2)
    sep = "/" if t.b.name == "linux" else "\\"
    err = t.proc.stderr.read()
    t.assertIn("Run-time error '53': File not found", err)
    t.assertIn(f"{sep}inst{sep}one", err, "the report names the program as the system does")


@case("linux", "wine")
def a_target_climbing_out_with_dotdot_is_found_from_the_launchers_folder(t):
    # <folder>/menu/<launcher> starts ..\tools\one, which is <folder>/tools/one, even when
    # it is started from a folder that has a ../tools/one of its own.
    exe = os.path.join(t.folder.path, "menu", os.path.basename(t.b.exe))
    os.makedirs(os.path.dirname(exe))
    os.rename(t.folder.exe, exe)
    t.folder.write("menu/Kivora.ini", b"P\r\nA\r\nB\r\nC\r\n..\\tools\\one -a\r\nb\r\nc\r\n")
    for where in ("tools/one", "decoy/tools/one"):
        t.b.install_recorder(t.folder, where)
    os.makedirs(os.path.join(t.folder.path, "decoy", "cwd"))
    t.start(exe=exe, cwd=os.path.join(t.folder.path, "decoy", "cwd"))
    _, x, y = t.main_window()
    t.click((x, y), "next")
    args, _ = t.record("tools/one")
    t.assertEqual(args, ["-a"], "..\\tools\\one did not run")
    t.assertIsNone(t.record("decoy/tools/one", timeout=0.5)[0])


@case("linux", "wine")
def an_overlong_target_gives_a_report_that_fits_the_screen(t):
    for target, report, shortened in (
            (b"n" * 30000 + b" -q", "Run-time error '52': Bad file name or number",
             "nnnn\u2026: a name in it is longer than 255 characters"),
            (b"missing" + b" arg" * 2000, "Run-time error '53': File not found", "missing arg arg")):
        t.folder.write("Kivora.ini", b"P\r\nA\r\nB\r\nC\r\n" + target + b"\r\nb\r\nc\r\n")
        proc = t.start()
        _, x, y = t.main_window()
        t.click((x, y), "next")
        box = wait_for(lambda: [w for w in t.windows() if t.x.geometry(w)[2:] != tuple(layout()["client"])],
                       timeout=10)
        t.assertTrue(box, "no report shown")
        time.sleep(0.3)
        _, _, width, height = t.x.geometry(box[0])
        t.assertLessEqual(width, t.x.width, "the report is wider than the screen")
        t.assertLessEqual(height, t.x.height, "the report is taller than the screen")
        t.x.key(box[0], "Return")
        t.assertEqual(t.ended(proc), 2)
        err = proc.stderr.read()
        t.assertIn(report, err)
        t.assertIn(shortened, err, "the report names the target")
        t.assertIn("\u2026: ", err, "the target is shortened")
        t.assertLess(len(err), 500, "the target is shortened")


@case("linux")
def in_a_big5_locale_a_big5_target_starts_with_the_files_own_bytes(t):
    folder = "功能".encode("big5")  # 功 is A5 5C: its second byte is "\"
    t.assertEqual(folder[1:2], b"\\")
    inst = os.path.join(t.folder.path.encode(), folder)
    os.makedirs(inst)
    shutil.copy(ARGS.recorder, os.path.join(inst, b"t2"))
    arguments = "許功蓋 安裝類型".encode("big5")
    t.folder.write("Kivora.ini", "P\r\nA\r\nB\r\nC\r\n".encode("big5") + folder + b"\\t2 " + arguments +
                   b"\r\nb\r\nc\r\n")
    t.start({"LC_ALL": "zh_TW.BIG5"})
    _, x, y = t.main_window()
    t.click((x, y), "next")
    record = os.path.join(inst, b"t2.out")
    t.assertTrue(wait_for(lambda: os.path.exists(record), timeout=10), "the Big5-named folder's program did not run")
    with open(record, "rb") as f:
        args = [line[4:] for line in f.read().split(b"\n") if line.startswith(b"arg:")]
    t.assertEqual(args, arguments.split(b" "), "the arguments are not the menu file's bytes")


@case("linux")
def in_a_folder_named_in_another_code_page_the_names_keep_their_bytes(t):
    # A stick written on a Latin-1 system, used under C.UTF-8: the folder, the
    # program and its argument are bytes that are not UTF-8.
    folder = os.path.join(t.folder.path.encode(), b"caf\xe9")
    os.makedirs(folder)
    exe = os.path.join(folder, b"kivora")
    os.rename(t.folder.exe, exe)
    shutil.copy(ARGS.recorder, os.path.join(folder, b"t\xe9"))
    with open(os.path.join(folder, b"Kivora.ini"), "wb") as f:
        f.write(b"P\nA\nB\nC\nt\xe9 \xff\nb\nc\n")
    t.start({"LC_ALL": "C.UTF-8"}, exe=exe)
    _, x, y = t.main_window()
    t.click((x, y), "next")
    record = os.path.join(folder, b"t\xe9.out")
    t.assertTrue(wait_for(lambda: os.path.exists(record), timeout=10), "the program did not run")
    with open(record, "rb") as f:
        args = [line[4:] for line in f.read().split(b"\n") if line.startswith(b"arg:")]
    t.assertEqual(args, [b"\xff"], "the argument is not the menu file's byte")


@case("linux", "wine")
def names_are_found_whatever_their_case_as_on_a_disc_mounted_in_lower_case(t):
    # The author wrote KIVORA.INI and Programs\Tool; the disc shows other cases.
    t.b.install_recorder(t.folder, "programs/tool")
    t.folder.write("KIVORA.INI", b"P\r\nA\r\nB\r\nC\r\nPrograms\\Tool --x\r\nb\r\nc\r\n")
    t.start()
    _, x, y = t.main_window()
    t.click((x, y), "next")
    args, _ = t.record("programs/tool")
    t.assertEqual(args, ["--x"])


def set_default_applications(t, handlers):
    """Makes a recorder the user's application for each type or scheme in handlers
    ({"application/pdf": "pdf-handler", ...}): on Linux through a .desktop file and
    mimeapps.list in private XDG folders, under Wine through the prefix's registry."""
    if t.b.name == "linux":
        data, config = os.path.join(t.folder.path, "xdg-data"), os.path.join(t.folder.path, "xdg-config")
        os.makedirs(os.path.join(data, "applications"))
        os.makedirs(config)
        defaults = ["[Default Applications]"]
        for kind, name in handlers.items():
            program = t.folder.install(ARGS.recorder, name)
            with open(os.path.join(data, "applications", f"kivora-{name}.desktop"), "w") as f:
                f.write(f'[Desktop Entry]\nType=Application\nName={name}\nExec="{program}" %u\n')
            defaults.append(f"{kind}=kivora-{name}.desktop")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("\n".join(defaults) + "\n")
        return {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config}
    for kind, name in handlers.items():
        t.b.install_recorder(t.folder, name)
        command = f'"{t.b.dos_path(os.path.join(t.folder.path, name))}.exe" "%1"'
        key = kind.split("/")[-1].replace("x-scheme-handler", "")
        if kind == "application/pdf":
            t.b.prefix.reg_add(r"HKCR\.pdf", None, "REG_SZ", "KivoraTest.Document")
            key = "KivoraTest.Document"
        t.b.prefix.reg_add(rf"HKCR\{key}\shell\open\command", None, "REG_SZ", command)
    return {}


@case("linux", "wine")
def a_document_and_addresses_open_with_the_users_applications(t):
    env = set_default_applications(t, {"application/pdf": "pdf-handler", "x-scheme-handler/https": "web-handler",
                                       "x-scheme-handler/mailto": "mail-handler"})
    t.folder.write("manual.pdf", b"%PDF-1.4\n%%EOF\n")
    t.folder.write("Kivora.ini", b"P\r\nManual\r\nWeb site\r\nMail\r\nmanual.pdf\r\n"
                                 b"https://example.com/kivora?a=1\r\nmailto:help@example.com\r\n")
    proc = t.start(env)
    _, x, y = t.main_window()
    manual = os.path.join(t.folder.path, "manual.pdf")
    opened = {"pdf-handler": manual if t.b.name == "linux" else t.b.dos_path(manual),
              "web-handler": "https://example.com/kivora?a=1", "mail-handler": "mailto:help@example.com"}
    for choice, (handler, what) in zip(("choice1", "choice2", "choice3"), opened.items()):
        with t.subTest(handler):
            t.click((x, y), choice)
            t.click((x, y), "next")
            args, _ = t.record(handler)
            t.assertEqual(args, [what])
    t.assertIsNone(proc.poll(), "the launcher ended")


@case("wine")
def a_dll_planted_beside_the_launcher_is_not_loaded(t):
    # uxtheme.dll is loaded by name after the launcher starts; with the override Wine
    # would take a native copy from the launcher's folder if the search looked there.
    planted = t.folder.install(os.path.join(ARGS.windows, "win_planted.dll"), "uxtheme.dll")
    t.folder.write("Kivora.ini", MENU)
    overrides = "uxtheme=n,b;" + t.b.env()["WINEDLLOVERRIDES"]
    t.start({"WINEDLLOVERRIDES": overrides})
    t.main_window()
    t.assertFalse(os.path.exists(planted + ".loaded"), "the planted DLL was loaded")


# --- The close picture

@case("linux", "wine")
def every_button_shows_the_pressed_look_and_ends_on_release_even_off_the_picture(t):
    t.launch_menu()
    left, top, _, _ = layout()["close"]
    cx, cy = centre("close")
    for button in ("1", "2", "3"):
        with t.subTest(button=button):
            if button != "1":
                t.proc = t.start()
                _, *t.at = t.main_window()
            wx, wy = t.at
            t.x.run("xdotool", "mousemove", str(wx + cx), str(wy + cy), "sleep", "0.2", "mousedown", button)
            time.sleep(0.3)
            shot = t.x.stable_screenshot()
            t.assertEqual(shot.crop(wx + left, wy + top, 21, 21), PRESSED)
            t.assertIsNone(t.proc.poll(), "ended before the release")
            if button == "3":  # released off the picture: it still ends
                nx, ny = centre("next")
                t.x.run("xdotool", "mousemove", str(wx + nx), str(wy + ny), "sleep", "0.2")
            t.x.run("xdotool", "mouseup", button)
            t.assertEqual(t.ended(t.proc), 0)
            t.b.settle()


@case("linux", "wine")
def a_press_elsewhere_released_over_the_picture_does_not_end(t):
    t.launch_menu()
    wx, wy = t.at
    w, h = layout()["client"]
    left, top, _, _ = layout()["close"]
    cx, cy = centre("close")
    for button in ("1", "3"):
        with t.subTest(button=button):
            t.x.run("xdotool", "mousemove", str(wx + w * 7 // 10), str(wy + h - 7), "sleep", "0.2",
                    "mousedown", button, "sleep", "0.2", "mousemove", str(wx + cx), str(wy + cy), "sleep", "0.2",
                    "mouseup", button)
            time.sleep(0.5)
            t.assertIsNone(t.proc.poll(), "the launcher ended")
            t.x.run("xdotool", "mousemove", str(wx + w * 7 // 10), str(wy + h - 7))
            shot = t.x.stable_screenshot()
            t.assertEqual(shot.crop(wx + left, wy + top, 21, 21), NORMAL, "the close picture is not drawn normal")
    t.click(t.at, "close")  # and a press on the picture still ends it
    t.assertEqual(t.ended(t.proc), 0)


@case("linux")
def started_programs_run_on_after_the_launcher_ends(t):
    t.launch_menu()
    t.click(t.at, "choice3")  # the third target lingers
    t.click(t.at, "next")
    _, record = t.record("inst/three")
    t.assertIsNotNone(record)
    child = int(record.split("pid:")[1].split()[0])
    t.click(t.at, "close")
    t.assertEqual(t.ended(t.proc), 0)
    os.kill(child, 0)  # raises if the started program died with the launcher


# --- What a screen reader is told

@case("wine")
def a_screen_reader_reads_the_window_in_the_order_it_is_seen(t):
    """Through the accessibility API: the prompt, the three choices, "Next"
    and the close picture, a push button named "Close" that a screen reader
    can press. Wine 8's oleacc tells the standard controls as client areas
    with their text, without their roles or the check that Windows's own
    gives them, so only their order, names and focus are read here; the close
    picture's object is the launcher's own."""
    t.folder.write("Kivora.ini", MENU)
    proc = t.start()
    t.main_window()
    helper = os.path.join(ARGS.windows, "win_accessible.exe")

    def read(*args):
        out = subprocess.run(["wine", helper, *args], env=t.b.env(), capture_output=True, timeout=60)
        rows = [line.split("\t") for line in out.stdout.decode("utf-8").splitlines()]
        return out.returncode, [(int(role), int(state, 16), name, action) for role, state, name, action in rows]

    status, children = read()
    t.assertEqual(status, 0)
    t.assertEqual([name for _, _, name, _ in children], ["Choose one", "First", "Second", "Third", "Next", "Close"])
    focused = [name for _, state, name, _ in children if state & 0x4]  # STATE_SYSTEM_FOCUSED
    t.assertEqual(focused, ["First"])
    role, _, _, action = children[-1]
    t.assertEqual((role, action), (0x2B, "Press"), "the close picture is no push button")  # ROLE_SYSTEM_PUSHBUTTON
    t.assertEqual(read("press", "Close")[0], 0, "the close picture could not be pressed")
    t.assertEqual(t.ended(proc), 0)


# --- What a menu author downloads

@case("linux", "wine")
def the_archive_holds_its_files_and_its_sample_menu_opens_the_launcher(t):
    version = ARGS.version
    if t.b.name == "linux":
        top = f"kivora-{version}-linux-x86_64"
        with tarfile.open(os.path.join(ARGS.dist, f"{top}.tar.gz")) as archive:
            names = sorted(archive.getnames())
            archive.extractall(t.folder.path)
        expected = [top] + [f"{top}/{name}" for name in
                            ("Kivora.ini", "LICENSE", "README.txt", "THIRD-PARTY.md", "kivora")]
        unpacked, crlf = os.path.join(t.folder.path, top), ("Kivora.ini",)
        exe = os.path.join(unpacked, "kivora")
    else:
        with zipfile.ZipFile(os.path.join(ARGS.dist, f"kivora-{version}-windows-x86.zip")) as archive:
            names = sorted(archive.namelist())
            archive.extractall(os.path.join(t.folder.path, "disc"))
        expected = ["Kivora.exe", "Kivora.ini", "LICENSE", "README.txt", "THIRD-PARTY.md", "autorun.inf"]
        unpacked, crlf = os.path.join(t.folder.path, "disc"), ("Kivora.ini", "README.txt", "autorun.inf")
        exe = os.path.join(unpacked, "Kivora.exe")
        with open(os.path.join(unpacked, "autorun.inf"), "rb") as f:
            t.assertIn(b"open=Kivora.exe\r\n", f.read())
    t.assertEqual(names, sorted(expected))
    for name in crlf:
        with open(os.path.join(unpacked, name), "rb") as f:
            data = f.read()
        t.assertEqual(data.count(b"\n"), data.count(b"\r\n"), f"{name} has a line end that is not CR LF")
    os.chmod(exe, 0o755)  # the zip keeps no Unix mode for extractall
    t.start(exe=exe)
    t.main_window()


# --- The menu check

def run_check(t, folder):
    """The lines kivora --check (Kivora.exe --check) prints for folder, and its exit status."""
    where = folder if t.b.name == "linux" else t.b.dos_path(folder)
    done = subprocess.run([*t.b.command(t.folder.exe), "--check", where], env=t.b.env(), capture_output=True,
                          timeout=60)
    return done.stdout.decode("utf-8").replace("\r\n", "\n").splitlines(), done.returncode


@case("linux", "wine")
def the_check_tells_what_each_entry_does_on_both_systems(t):
    # The same lines for Windows whichever launcher checks: both follow the core's rules.
    t.folder.write("setup/setup.exe", b"MZ")
    cases = [
        ("problems", b"P\r\nA\r\nB\r\nC\r\nsetup\\setup.exe /s\r\nhttps://example.com\r\nmissing.exe\r\n", 3,
         ["  Windows: starts setup\\setup.exe with the command line /s",
          "  Windows: opens https://example.com in the user's web browser",
          "  line 7, both: missing.exe is not found: the launcher reports Run-time error '53': File not found"]),
        ("clean", b"P\r\nA\r\nB\r\nC\r\nhttps://example.com\r\nmailto:help@example.com\r\nhttps://example.org\r\n",
         0, ["  Linux:   opens mailto:help@example.com in the user's mail program", "No problem found."]),
        ("no menu", None, 1, ["No Kivora.ini in "]),
    ]
    for name, menu, status, lines in cases:
        with t.subTest(name):
            ini = os.path.join(t.folder.path, "Kivora.ini")
            if menu is None:
                os.remove(ini)
            else:
                t.folder.write("Kivora.ini", menu)
            out, code = run_check(t, t.folder.path)
            t.assertEqual(code, status, "\n".join(out))
            for line in lines:
                t.assertTrue(any(o.startswith(line) for o in out), f"{line!r} not in:\n" + "\n".join(out))
    t.assertEqual(t.windows(), [], "the check showed a window")


# --- Both launchers on one menu

LONG_MENU = ("Choose what to start from this disc, then press Next to begin the installation\r\n"
             "Custom\r\n"
             "Standard installation, with every component that most users will need and want\r\n"
             "Tools\r\na\r\nb\r\nc\r\n").encode("ascii")
WHOLE_MENU = b"Choose what to start:\r\nFirst\r\nSecond\r\nThird\r\na\r\nb\r\nc\r\n"


def last_ink(shot, x, y, rect):
    """The last column, in the window at (x, y) and within rect, that holds text (dark pixels)."""
    left, top, width, height = rect
    columns = [left + i for i in range(width)
               if any(sum(shot.pixel(x + left + i, y + top + j)) < 300 for j in range(height))]
    return columns[-1] if columns else None


@case("both")
def both_launchers_show_the_same_prompt_and_captions(t):
    """The same menu on both back ends: the prompt widens to show itself whole, or is cut
    with an ellipsis at the same place; a long choice is cut within its control."""
    w, _ = layout()["client"]
    prompt, choice = layout()["prompt"], layout()["choice2"]
    linux_folder = Folder(ARGS.linux)
    try:
        for menu in (WHOLE_MENU, LONG_MENU):
            shown = {}
            for backend, folder in ((t.linux, linux_folder), (t.b, t.folder)):
                folder.write("Kivora.ini", menu)
                proc = t.start(backend=backend, folder=folder)
                _, x, y = t.main_window()
                shot = t.x.stable_screenshot()
                choice_right = choice[0] + choice[2]
                shown[backend.name] = (last_ink(shot, x, y, (0, prompt[1], w, prompt[3])),
                                       last_ink(shot, x, y, choice),
                                       last_ink(shot, x, y, (choice_right, choice[1], w - choice_right, choice[3])))
                proc.kill()
                proc.wait(timeout=10)
                t.b.settle()
            (linux_prompt, linux_choice, _), (wine_prompt, wine_choice, _) = shown["linux"], shown["wine"]
            # The two draw the same font with other rasterisers: a cut may fall one character apart.
            t.assertLessEqual(abs(linux_prompt - wine_prompt), 12, f"the prompt ends apart: {shown}")
            t.assertLessEqual(abs(linux_choice - wine_choice), 12, f"the second choice ends apart: {shown}")
            for name, (prompt_end, choice_end, overflow) in shown.items():
                if menu == WHOLE_MENU:
                    t.assertGreater(prompt_end, prompt[0] + prompt[2], f"{name}: the prompt is cut at its stored width")
                else:
                    t.assertIn(prompt_end, range(w - prompt[0] - 30, w - prompt[0]), f"{name}: the prompt's end")
                    t.assertGreater(choice_end, choice[0] + choice[2] - 40, f"{name}: the choice is cut short")
                    t.assertIsNone(overflow, f"{name}: the choice runs over its control")
    finally:
        linux_folder.remove()


ACCESS_KEY_MENU = (b"&Pick one\r\nR&D Tools\r\nTom && Jerry && Spike && Tyke && Butch && Nibbles\r\n&Custom\r\n"
                   b"inst\\one\r\ninst\\two prog\r\ninst\\three\r\n")


@case("both")
def both_launchers_take_ampersands_as_access_keys(t):
    """"&" marks an access key and "&&" shows one "&", on both back ends: the
    captions end at the same place, and Alt with a choice's key chooses it."""
    linux_folder = Folder(ARGS.linux)
    try:
        ends = {}
        for backend, folder in ((t.linux, linux_folder), (t.b, t.folder)):
            for name in ("inst/one", "inst/two prog", "inst/three"):
                backend.install_recorder(folder, name)
            folder.write("Kivora.ini", ACCESS_KEY_MENU)
            proc = t.start(backend=backend, folder=folder)
            window, x, y = t.main_window()
            shot = t.x.stable_screenshot()
            ends[backend.name] = [last_ink(shot, x, y, layout()[c]) for c in ("choice1", "choice2", "choice3")]
            t.x.key(window, "alt+c", "Return")
            found = wait_for(lambda: backend.record(folder, "inst/three"), timeout=10)
            t.assertIsNotNone(found, f"{backend.name}: Alt+C then Enter did not start the third choice")
            t.assertIsNone(backend.record(folder, "inst/one"), f"{backend.name}: the first choice started")
            proc.kill()
            proc.wait(timeout=10)
            t.b.settle()
        # Five "&" more or fewer would put them some 45 pixels apart.
        for linux_end, wine_end in zip(ends["linux"], ends["wine"]):
            t.assertLessEqual(abs(linux_end - wine_end), 12, f"the captions end apart: {ends}")
    finally:
        linux_folder.remove()


# --- Valgrind over the Linux launcher

def faults_of_our_own(log, exe):
    """The memory errors and the definitely lost blocks in a valgrind log that
    are the launcher's own: an error whose first three frames reach into the
    launcher's executable, a block whose first frame past the allocators is
    in it. Those of the libraries (fontconfig keeps blocks it no longer points
    to; ld.so's strncmp reads past a short string) are theirs, whoever called
    them."""
    allocators = ("vgpreload_memcheck", "libstdc++", "g_malloc", "g_malloc0", "g_realloc", "g_strdup",
                  "g_strndup", "g_memdup", "g_slice_alloc", "g_try_malloc")
    errors = ("Invalid read", "Invalid write", "Invalid free", "Conditional jump", "uninitialised",
              "Mismatched free", "Source and destination overlap")
    ours = []
    for record in re.split(r"==\d+== \n", log):
        lines = [line.split("== ", 1)[-1] for line in record.splitlines()]
        frames = [line for line in lines if line.lstrip().startswith(("at 0x", "by 0x"))]
        mine = [f"(in {exe})" in f or "kivora::" in f for f in frames]
        if any(e in record for e in errors) and any(mine[:3]):
            ours.append("\n".join(lines[:8]))
        if "are definitely lost" in record:
            first = next((i for i, f in enumerate(frames) if not any(a in f for a in allocators)), None)
            if first is not None and mine[first]:
                ours.append("\n".join(lines[:8]))
    return ours


def under_valgrind(t, menu, act):
    t.b.install_recorder(t.folder, "inst/one")
    t.folder.write("Kivora.ini", menu)
    log = os.path.join(t.folder.path, "valgrind.log")
    proc = t.start(prefix=("valgrind", "--leak-check=full", "--show-leak-kinds=definite", "--num-callers=30",
                           f"--log-file={log}"))
    status = act(proc)
    with open(log) as f:
        text = f.read()
    t.assertIn("LEAK SUMMARY", text, "valgrind did not finish")
    t.assertEqual(faults_of_our_own(text, t.folder.exe), [])
    return status


@case("linux")
def the_launcher_leaks_nothing_it_allocates(t):
    def launch_then_escape(proc):
        window, x, y = t.main_window(timeout=60)
        t.click((x, y), "next")
        t.assertIsNotNone(t.record("inst/one", timeout=20)[0], "nothing started")
        t.x.key(window, "Escape")
        return proc.wait(timeout=60)
    t.assertEqual(under_valgrind(t, b"P\r\nA\r\nB\r\nC\r\ninst\\one\r\nb\r\nc\r\n", launch_then_escape), 0)


@case("linux")
def the_error_report_leaks_nothing_either(t):
    def dismiss(proc):
        box = wait_for(lambda: t.windows(), timeout=60)
        t.assertTrue(box, "no report under valgrind")
        time.sleep(1)
        t.x.key(box[0], "Return")
        return proc.wait(timeout=60)
    t.assertEqual(under_valgrind(t, b"1\r\n2\r\n3\r\n", dismiss), 2)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--on", "--layout", "--version", "--linux", "--recorder", "--remover", "--monitor", "--windows",
                   "--dist"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    x = Xvfb(1024, 768)
    try:
        E2E.x = x
        E2E.linux = Linux(x)
        backend = E2E.linux if ARGS.on == "linux" else Wine(x)
        wanted = ("linux",) if ARGS.on == "linux" else ("wine", "both")
        suite = unittest.TestSuite(E2E(f, backend) for f, on in CASES if set(on) & set(wanted))
        if rest:
            suite = unittest.TestSuite(c for c in suite if any(r in c.id() for r in rest))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        if backend is not E2E.linux:
            backend.prefix.close()
    finally:
        x.close()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
