"""End-to-end cases. What a menu author downloads, and the menu check."""
from driver import *  # noqa: F401,F403


# --- What a menu author downloads

@case("linux", "wine")
def the_archive_holds_its_files_and_its_sample_menu_opens_the_launcher(t):
    version = ARGS.version
    if t.b.name == "linux":
        top = f"kivora-{version}-linux"
        with tarfile.open(os.path.join(ARGS.dist, f"{top}.tar.gz")) as archive:
            names = sorted(archive.getnames())
            archive.extractall(t.folder.path)
        expected = [top] + [f"{top}/{name}" for name in
                            ("Kivora.ini", "LICENSE", "README.txt", "THIRD-PARTY.md", "autorun.sh", "kivora",
                             "kivora-aarch64")]
        unpacked, crlf = os.path.join(t.folder.path, top), ("Kivora.ini",)
        exe = os.path.join(unpacked, "kivora")
    else:
        with zipfile.ZipFile(os.path.join(ARGS.dist, f"kivora-{version}-windows-x86.zip")) as archive:
            names = sorted(archive.namelist())
            archive.extractall(os.path.join(t.folder.path, "disc"))
        expected = ["Kivora.exe", "Kivora.ini", "LICENSE", "README.txt", "THIRD-PARTY.md", "authors/Kivora.com",
                    "autorun.inf"]
        unpacked, crlf = os.path.join(t.folder.path, "disc"), ("Kivora.ini", "README.txt", "autorun.inf")
        exe = os.path.join(unpacked, "Kivora.exe")
        with open(os.path.join(unpacked, "autorun.inf"), "rb") as f:
            autorun = f.read()
        t.assertIn(b"open=Kivora.exe\r\n", autorun)
        t.assertIn(b"\r\naction=", autorun)  # what the AutoPlay box offers
        t.assertNotIn(b"label=", autorun, "the author's volume label is replaced")
    t.assertEqual(names, sorted(expected))
    for name in crlf:
        with open(os.path.join(unpacked, name), "rb") as f:
            data = f.read()
        t.assertEqual(data.count(b"\n"), data.count(b"\r\n"), f"{name} has a line end that is not CR LF")
    os.chmod(exe, 0o755)  # the zip keeps no Unix mode for extractall
    t.start(exe=exe)
    t.main_window()


@case("aarch64")
def autorun_sh_starts_the_launcher_for_the_machine_uname_names(t):
    # The Linux archive as it is shipped; uname is a stand-in that names the machine.
    top = f"kivora-{ARGS.version}-linux"
    with tarfile.open(os.path.join(ARGS.dist, f"{top}.tar.gz")) as archive:
        archive.extractall(t.folder.path)
    unpacked = os.path.join(t.folder.path, top)
    for machine, launcher in (("x86_64", "kivora"), ("aarch64", "kivora-aarch64"), ("armv7l", None)):
        with t.subTest(machine):
            uname = t.folder.write(f"{machine}/uname", f"#!/bin/sh\necho {machine}\n".encode())
            os.chmod(uname, 0o755)
            env = {"PATH": os.path.dirname(uname) + os.pathsep + os.environ["PATH"]}
            proc = t.start(env=env, prefix=("sh",), exe=os.path.join(unpacked, "autorun.sh"))
            if launcher is None:
                t.assertEqual(t.ended(proc), 1)
                t.assertIn(f"this is a {machine} machine; the disc has Kivora for x86-64 Linux (kivora), "
                           "64-bit ARM Linux (kivora-aarch64)", proc.stderr.read())
                continue
            window, _, _ = t.main_window()
            pid = t.x.run("xdotool", "getwindowpid", window).strip()
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                t.assertIn(os.path.join(unpacked, launcher).encode(), f.read().split(b"\0"))
            t.x.key(window, "Escape")
            t.assertEqual(t.ended(proc), 0)


@case("wine")
def the_discs_folder_holds_both_launchers_and_is_made_the_same_twice(t):
    name = f"kivora-{ARGS.version}-disc.zip"
    with zipfile.ZipFile(os.path.join(ARGS.dist, name)) as archive:
        members = {info.filename: (archive.read(info), info.external_attr >> 16 & 0o777) for info in archive.infolist()}
    t.assertEqual(sorted(members), ["Kivora.exe", "Kivora.ini", "LICENSE", "README.txt", "THIRD-PARTY.md",
                                    "autorun.inf", "autorun.sh", "kivora", "kivora-aarch64"])
    t.assertEqual({n for n, (_, mode) in members.items() if mode & 0o111},
                  {"Kivora.exe", "kivora", "kivora-aarch64", "autorun.sh"})
    t.assertNotIn(b"\r", members["autorun.sh"][0], "a CR in autorun.sh is part of a command to the shell")
    t.assertIn(b"\r\n", members["Kivora.ini"][0])
    again = os.path.join(t.folder.path, "again")
    subprocess.run([os.path.join(ROOT, "tools", "dist"), "disc", "--out", again], check=True, capture_output=True)
    with open(os.path.join(ARGS.dist, name), "rb") as first, open(os.path.join(again, name), "rb") as second:
        t.assertEqual(first.read(), second.read(), "two runs of tools/dist disc gave other bytes")


# --- The menu check

def run_check(t, folder, command=None):
    """The lines kivora --check prints for folder, and its exit status; under Wine, as an author
    types "Kivora --check" at a command prompt in a folder that holds Kivora.exe and Kivora.com."""
    where = folder if t.b.name == "linux" else t.b.dos_path(folder)
    if command is None and t.b.name == "wine":
        shutil.copy(os.path.join(ARGS.windows, "Kivora.com"), os.path.dirname(t.folder.exe))
        command = ["wine", "cmd", "/c", "Kivora"]
    done = subprocess.run([*(command or t.b.command(t.folder.exe)), "--check", where], env=t.b.env(),
                          cwd=os.path.dirname(t.folder.exe), capture_output=True, timeout=60)
    return done.stdout.decode("utf-8").replace("\r\n", "\n").splitlines(), done.returncode


@case("linux", "wine")
def the_check_tells_what_each_entry_does_on_both_systems(t):
    # The same lines for Windows whichever launcher checks: both follow the core's rules.
    t.folder.write("setup/setup.exe", b"MZ" + bytes(58) + b"\x40\0\0\0PE\0\0\x4c\x01" + bytes(64))  # a PE header
    cases = [
        ("problems", b"P\r\nA\r\nB\r\nC\r\nsetup\\setup.exe /s\r\nhttps://example.com\r\nmissing.exe\r\n", 3,
         ["  Windows: starts setup\\setup.exe with the command line /s",
          "  Windows: opens https://example.com in the user's web browser",
          "  Windows: reports Run-time error '53': File not found (D:\\Kivora.ini, line 7: D:\\missing.exe: no such file)",
          "  line 7, both: Next reports Run-time error '53': File not found"]),
        ("clean", b"P\r\nA\r\nB\r\nC\r\nhttps://example.com\r\nmailto:help@example.com\r\nhttps://example.org\r\n",
         0, ["  Linux:   opens mailto:help@example.com in the user's mail program", "No problem found."]),
        ("UTF-8 without a mark", "P\r\nÉ\r\nB\r\nC\r\nhttps://example.com\r\nb\r\nc\r\n".encode(), 3,
         ["Read as UTF-8 (every line is UTF-8), on both systems.", "  caption: É"]),
        ("no menu", None, 1, ["No Kivora.ini in "]),
    ]
    if t.b.name == "wine":
        cases.append(("hidden", "hidden", 1, ["Z:" + t.folder.path.replace("/", "\\") + "\\Kivora.ini is there, but it "
                                              "is a hidden or a system file"]))
    for name, menu, status, lines in cases:
        with t.subTest(name):
            ini = os.path.join(t.folder.path, "Kivora.ini")
            if menu is None:
                os.remove(ini)
            elif menu == "hidden":
                t.folder.write("Kivora.ini", MENU)
                subprocess.run(["wine", "attrib", "+h", t.b.dos_path(ini)], env=t.b.env(), capture_output=True,
                               timeout=60)
                t.b.settle()
            else:
                t.folder.write("Kivora.ini", menu)
            out, code = run_check(t, t.folder.path)
            t.assertEqual(code, status, "\n".join(out))
            for line in lines:
                t.assertTrue(any(o.startswith(line) for o in out), f"{line!r} not in:\n" + "\n".join(out))
    if t.b.name == "wine":
        usage = subprocess.run(["wine", "cmd", "/c", "Kivora", "/?"], env=t.b.env(), cwd=os.path.dirname(t.folder.exe),
                               capture_output=True, timeout=60).stdout
        t.assertIn(b"Usage: Kivora.com", usage, "cmd did not take Kivora.com for \"Kivora\"")
        # Kivora.exe, which goes on the disc, leaves the check to Kivora.com.
        done = subprocess.run([*t.b.command(t.folder.exe), "--check"], env=t.b.env(), capture_output=True, timeout=60)
        t.assertEqual(done.returncode, 4)
        t.assertIn(b"The menu check is Kivora.com", done.stderr)
    t.assertEqual(t.windows(), [], "the check showed a window")


@case("linux", "wine")
def a_mistyped_option_is_a_usage_error_never_a_pass(t):
    # Under Wine as an author types it at a command prompt, %errorlevel% read after each line.
    t.folder.write("Kivora.ini", MENU)
    tries = [["--chek"], ["--Check"], ["/check", "X:\\"], ["--check", ".", "extra"]]
    if t.b.name == "linux":
        results = []
        for arguments in tries:
            done = subprocess.run([t.folder.exe, *arguments], env=t.b.env(), capture_output=True, timeout=60)
            results.append((done.returncode, done.stdout.decode(), done.stderr.decode()))
    else:
        shutil.copy(os.path.join(ARGS.windows, "Kivora.com"), os.path.dirname(t.folder.exe))
        script = "".join(f"@Kivora {' '.join(a)}\r\n@echo errorlevel=%errorlevel%\r\n" for a in tries)
        t.folder.write("try.cmd", script.encode())
        done = subprocess.run(["wine", "cmd", "/c", t.b.dos_path(os.path.join(t.folder.path, "try.cmd"))],
                              env=t.b.env(), cwd=os.path.dirname(t.folder.exe), capture_output=True, timeout=120)
        levels = re.findall(r"errorlevel=(\d+)", done.stdout.decode())
        t.assertEqual(len(levels), len(tries), done.stdout.decode())
        results = [(int(level), "", done.stderr.decode()) for level in levels]
    for arguments, (status, out, err) in zip(tries, results):
        with t.subTest(" ".join(arguments)):
            t.assertEqual(status, 4)
            t.assertNotIn("Checking", out)
            t.assertIn(f'unknown argument "{arguments[-1] if arguments[0] == "--check" else arguments[0]}"', err)
    t.assertEqual(t.windows(), [], "a window was shown")
