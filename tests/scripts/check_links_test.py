"""scripts/check-links over a throwaway build: objects of a few layers compiled from
small sources, and a note whose table and list of seams the cases choose."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-links")
CXX = os.environ.get("CXX", "c++")

TABLE = """# Layers

| # | Folder | What it holds | May include |
|---|---|---|---|
| 1 | `data` | records | |
| 2 | `services` | services | `data` |
| 3 | `net` | links | `data` |
| 4 | `app` | the shell | `data`, `services`, `net` |

## How a lower layer reaches the shell

- **Declared below, defined by the shell.**
{seams}
"""

# Each layer's object: what it defines, and a function that uses what the case plants.
DEFINES = {
    "data": "namespace records { int Count(int n) { return n; } }",
    "services": "int ShowBox(const char* text) { return text != nullptr; }",
    "net": "int SendPacket(int n) { return n; }",
    "app": "struct CShell { static int Refresh(int n); };\n"
           "int CShell::Refresh(int n) { return n; }\n"
           "int ShellShows(const char* text) { return text != nullptr; }",
}


def object_source(layer, uses, defines):
    declaration, call = uses.get(layer, ("", "0"))
    return f"{defines[layer]}\n{declaration}\nint Use_{layer}() {{ return {call}; }}\n"


# The cases' builds: (uses, defines) for each run_check of the cases below. Every object
# of them is compiled in one run of the compiler, which costs less than one run each.
CASES = []
OBJECTS = {}


def compile_objects(folder):
    sources = {}
    for uses, defines in CASES:
        for layer in defines:
            sources.setdefault(object_source(layer, uses, defines), f"o{len(sources)}")
    for source, name in sources.items():
        with open(os.path.join(folder, name + ".cpp"), "w", encoding="utf-8") as out:
            out.write(source)
    subprocess.run([CXX, "-c", "-O0", "-g0", *(name + ".cpp" for name in sources.values())], cwd=folder,
                   check=True)
    for source, name in sources.items():
        OBJECTS[source] = os.path.join(folder, name + ".o")


def case(uses, defines=None):
    CASES.append((uses, defines or DEFINES))
    return uses, defines or DEFINES


def run_check(build_case, seams=""):
    """Lays out the case's objects as a build, one object a layer, each also using what
    the case gives it (a declaration and a call), and runs the check over them with a
    note listing the seams: its exit status and what it printed."""
    uses, defines = build_case
    with tempfile.TemporaryDirectory() as build:
        for layer in defines:
            folder = os.path.join(build, "CMakeFiles", f"zr5_{layer}.dir", "Unity")
            os.makedirs(folder)
            os.symlink(OBJECTS[object_source(layer, uses, defines)], os.path.join(folder, "unity_0_cxx.cxx.o"))
        note = os.path.join(build, "architecture.md")
        with open(note, "w", encoding="utf-8") as out:
            out.write(TABLE.format(seams=seams))
        result = subprocess.run([sys.executable, CHECK, build, "--note", note], capture_output=True, text=True)
        return result.returncode, result.stdout


DOWNWARD = case({
    "services": ("namespace records { int Count(int); }", "records::Count(2)"),
    "app": ("int ShowBox(const char*); int SendPacket(int);", 'ShowBox("x") + SendPacket(1)'),
})
UPWARD = case({"data": ("int ShowBox(const char*);", 'ShowBox("full")')})
BESIDE = case({"net": ("int ShowBox(const char*);", 'ShowBox("x")')})
INTO_SHELL = case({"data": ("struct CShell { static int Refresh(int); };", "CShell::Refresh(3)")})
INTO_NET = case({"data": ("int NetShows(int);", "NetShows(1)")},
                dict(DEFINES, net=DEFINES["net"] + "\nint NetShows(int n) { return n; }"))
NONE = case({})


class CheckLinksTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.objects = tempfile.TemporaryDirectory()
        compile_objects(cls.objects.name)

    @classmethod
    def tearDownClass(cls):
        cls.objects.cleanup()

    def test_uses_of_the_layer_itself_and_of_its_row_pass(self):
        status, output = run_check(DOWNWARD)
        self.assertEqual((status, output), (0, ""))

    def test_a_planted_upward_call_fails_and_is_named(self):
        status, output = run_check(UPWARD)
        self.assertEqual(status, 1)
        self.assertIn("data -> services: ShowBox(char const*)", output)
        self.assertIn("zr5_data.dir/Unity/unity_0_cxx.cxx.o", output)

    def test_a_layer_its_row_does_not_list_fails_though_it_is_below(self):
        status, output = run_check(BESIDE)
        self.assertEqual(status, 1)
        self.assertIn("net -> services: ShowBox(char const*)", output)

    def test_a_call_into_the_shell_passes_only_when_the_note_names_it(self):
        status, output = run_check(INTO_SHELL)
        self.assertEqual(status, 1)
        self.assertIn("data -> app: CShell::Refresh(int)", output)
        named = "  - `data/Shell.h`: `CShell::Refresh`, in app/Shell.cpp"
        self.assertEqual(run_check(INTO_SHELL, named), (0, ""))
        # A name outside the nested list of seams is no seam.
        self.assertEqual(run_check(INTO_SHELL, "- `CShell::Refresh`")[0], 1)

    def test_a_named_seam_that_another_layer_than_the_named_one_defines_fails(self):
        status, output = run_check(INTO_NET, "  - `data/Shows.h`: `NetShows`, in app/Shows.cpp")
        self.assertEqual(status, 1)
        self.assertIn("data -> net: NetShows(int)", output)
        self.assertEqual(run_check(INTO_NET, "  - `data/Shows.h`: `NetShows`, in net/Shows.cpp"), (0, ""))

    def test_a_named_seam_that_nothing_below_uses_fails(self):
        status, output = run_check(NONE, "  - `data/Shell.h`: `ShellShows`, in app/Shell.cpp")
        self.assertEqual(status, 1)
        self.assertIn("`ShellShows` is named as a seam, but no layer below the one defining it uses it", output)


if __name__ == "__main__":
    unittest.main()
