#!/usr/bin/env python3
"""scripts/check-layers on small trees of its own: each planted include that the compiler
resolves upward, or across the screens' subfolders against their order, fails the check at its
file and line, and each one that stays in its layer (however it is spelled) passes."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                       "scripts", "check-layers")

NOTE = textwrap.dedent("""\
    # Layers

    | # | Folder | What it holds | May include |
    |---|---|---|---|
    | 1 | `platform` | the system | |
    | 2 | `engine` | the widgets | `platform` |
    | 3 | `screens` | the screens | `platform`, `engine` |
    | 4 | `app` | the shell | `platform`, `engine`, `screens` |

    | Subfolder | What it holds | May include |
    |---|---|---|
    | `screens/common` | what both use | |
    | `screens/character` | the character's screens | `screens/common` |
    | `screens/activity` | the activities | `screens/common` |

    ## Exceptions

    - `src/engine/Legacy.cpp` includes `app/MainProc.h`: the one allowed.
    - `src/screens/activity/Legacy.cpp` includes `screens/character/Deck.h`: the one allowed.
    """)

CMAKE = "target_include_directories(zr5core PUBLIC ${CMAKE_SOURCE_DIR}/src)\n"

# Every tree holds these; each case adds its own files.
BASE = {
    "src/platform/File.h": "#pragma once\n",
    "src/engine/Widget.h": '#pragma once\n#include "platform/File.h"\n',
    "src/app/MainProc.h": '#pragma once\n#include "engine/Widget.h"\n',
    "src/screens/common/Counter.h": "#pragma once\n",
    "src/screens/character/Deck.h": '#pragma once\n#include "../common/Counter.h"\n',
    "src/screens/activity/Shop.h": '#pragma once\n#include "screens/common/Counter.h"\n',
}

# (what is planted, its files, where the fault is reported or None when the tree passes)
CASES = [
    ("a path up out of the folder",
     {"src/engine/Board.cpp": '#include <string>\n#include "../app/MainProc.h"\n'},
     "src/engine/Board.cpp:2:"),
    ("a path through a lower folder",
     {"src/engine/Board.cpp": '#include "engine/../app/MainProc.h"\n'},
     "src/engine/Board.cpp:1:"),
    ("an angled include",
     {"src/engine/Board.cpp": "#include <app/MainProc.h>\n"},
     "src/engine/Board.cpp:1:"),
    ("a header at the root of src/",
     {"src/Shared.h": '#include "app/MainProc.h"\n',
      "src/engine/Board.cpp": '#include "Shared.h"\n'},
     "src/Shared.h:"),
    ("a same-named header below that forwards up",
     {"src/engine/app/MainProc.h": "#pragma once\n#include <app/MainProc.h>\n",
      "src/engine/Board.cpp": '#include "app/MainProc.h"\n'},
     "src/engine/app/MainProc.h:2:"),
    ("a same-named header below that forwards up with include_next",
     {"src/engine/app/MainProc.h": "#pragma once\n#  include_next <app/MainProc.h>\n",
      "src/engine/Board.cpp": '#include "app/MainProc.h"\n'},
     "src/engine/app/MainProc.h:2:"),
    ("a subfolder named like a layer above",
     {"src/engine/app/Pool.h": '#pragma once\n#include "../Widget.h"\n',
      "src/engine/Board.cpp": '#include "app/Pool.h"\n'},
     None),
    ("includes down the layers, in each spelling, and headers outside src/",
     {"src/app/Main.cpp": '#include "MainProc.h"\n#include <engine/Widget.h>\n'
                          '#include "../platform/File.h"\n#include "SDL.h"\n#include <vector>\n',
      "src/engine/Board.cpp": '#include "Widget.h"\n#include "../engine/Widget.h"\n'},
     None),
    ("an exception, matched by the header the include reaches",
     {"src/engine/Legacy.cpp": '#include "../app/MainProc.h"\n'},
     None),
    ("the screens' common subfolder including a character's screen",
     {"src/screens/common/Stats.cpp": '#include "Counter.h"\n#include "screens/character/Deck.h"\n'},
     "src/screens/common/Stats.cpp:2:"),
    ("the screens' common subfolder including an activity",
     {"src/screens/common/Stats.cpp": "#include <screens/activity/Shop.h>\n"},
     "src/screens/common/Stats.cpp:1:"),
    ("a character's screen including an activity, from a folder of its own",
     {"src/screens/character/cards/Forge.cpp": '#include "../Deck.h"\n#include "../../activity/Shop.h"\n'},
     "src/screens/character/cards/Forge.cpp:2:"),
    ("an activity including a character's screen",
     {"src/screens/activity/Trade.cpp": '#include "screens/character/Deck.h"\n'},
     "src/screens/activity/Trade.cpp:1:"),
    ("the screens' subfolders including the common one and their own, the layer's root and the layer "
     "above including any, and other layers' subfolders including each other",
     {"src/screens/character/cards/Forge.cpp": '#include "../Deck.h"\n#include <screens/common/Counter.h>\n',
      "src/screens/activity/Trade.cpp": '#include "Shop.h"\n#include "../common/Counter.h"\n',
      "src/screens/Hub.cpp": '#include "character/Deck.h"\n#include "screens/activity/Shop.h"\n',
      "src/app/Launch.cpp": '#include "screens/character/Deck.h"\n#include "screens/activity/Shop.h"\n',
      "src/platform/sdl/Window.h": '#pragma once\n#include "platform/headless/Window.h"\n',
      "src/platform/headless/Window.h": '#pragma once\n#include "../sdl/Window.h"\n'},
     None),
    ("an exception between the screens' subfolders",
     {"src/screens/activity/Legacy.cpp": '#include "../character/Deck.h"\n'},
     None),
    ("a subfolders' table that lets a subfolder include one listed after it",
     {"docs/architecture.md": NOTE.replace("| the character's screens | `screens/common` |",
                                           "| the character's screens | `screens/common`, `screens/activity` |")},
     "docs/architecture.md: `screens/character` may include `screens/activity`"),
    ("a subfolders' table that names a folder the tree does not hold",
     {"docs/architecture.md": NOTE.replace("`screens/activity` | the activities", "`screens/shops` | the activities")},
     "docs/architecture.md: `screens/shops` is not a subfolder of a layer"),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, fault in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {"docs/architecture.md": NOTE, "CMakeLists.txt": CMAKE, **BASE, **files})
                run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
                if fault is None:
                    self.assertEqual((run.returncode, run.stdout), (0, ""))
                else:
                    self.assertEqual(run.returncode, 1, run.stdout)
                    # Every fault printed is the one planted.
                    self.assertEqual([line for line in run.stdout.splitlines() if line.startswith(("src/", "docs/"))],
                                     [line for line in run.stdout.splitlines() if line.startswith(fault)],
                                     run.stdout)
                    self.assertIn(fault, run.stdout)


if __name__ == "__main__":
    unittest.main()
