#!/usr/bin/env python3
"""The layer check finds each kind of fault in a small tree and passes a
sound one (run by CTest: python3 check_layers_test.py SCRIPT)."""
import sys
import unittest

from source_tree import check_tree

SCRIPT = None

SOUND = {
    'zivudid/low/A.h': '#pragma once\n',
    'zivudid/low/A.cpp': '#include "zivudid/low/A.h"\n',
    'CMakeLists.txt': 'hal_library(hal_pal DIRS pal DEPS Threads::Threads)\n'
                      'hal_library(hal_low DIRS zivudid/low DEPS hal_pal)\n'
                      'hal_library(hal_high DIRS zivudid/high DEPS hal_low)\n',
    'cmake/layers.txt': 'platform: hal_pal\nbottom: hal_low\ntop: hal_high\n',
    'pal/HFile.cpp': '#include <fcntl.h>\n#include <sys/stat.h>\n',
    'zivudid/low/Old.cpp': '#include <cstdio>\n#include <unistd.h>\n',
    'scripts/host-includes-allowed.txt': '# older ones\nzivudid/low/Old.cpp unistd.h\n',
    'zivudid/high/B.h': '#pragma once\n',
    'zivudid/high/B.cpp': '#include "zivudid/low/A.h"\n#include "B.h"\n#include <zivudid/low/A.h>\n#include <vector>\n',
}


def run(files):
    return check_tree(SCRIPT, files)


class LayerCheck(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        code, out = run(SOUND)
        self.assertEqual(code, 0, out)

    def test_each_fault_is_found(self):
        cases = [
            ('a link cycle',
             {'CMakeLists.txt': 'hal_library(hal_low DIRS zivudid/low DEPS hal_high)\n'
                                'hal_library(hal_high DIRS zivudid/high DEPS hal_low)\n'},
             'link cycle: hal_high hal_low'),
            ('a link to a higher layer',
             {'CMakeLists.txt': 'hal_library(hal_low DIRS zivudid/low DEPS hal_high)\n'
                                'hal_library(hal_high DIRS zivudid/high)\n'},
             'hal_low (bottom) links hal_high of the higher layer top'),
            ('an include of a library not linked, by path or beside the file',
             {'zivudid/low/A.cpp': '#include "zivudid/low/A.h"\n#include "../high/B.h"\n'},
             'zivudid/low/A.cpp:2: hal_low includes zivudid/high/B.h of hal_high, which it does not link'),
            ('an angle-bracket include of a library not linked',
             {'zivudid/low/A.cpp': '#include <vector>\n#include <zivudid/high/B.h>\n'},
             'zivudid/low/A.cpp:2: hal_low includes zivudid/high/B.h of hal_high, which it does not link'),
            ('a link to a higher layer through a variable',
             {'CMakeLists.txt': 'set(low_links hal_high)\n'
                                'hal_library(hal_low DIRS zivudid/low DEPS ${low_links})\n'
                                'hal_library(hal_high DIRS zivudid/high)\n'},
             'hal_low (bottom) links hal_high of the higher layer top'),
            ('a later link to a higher layer through a listed variable',
             {'cmake/Links.cmake': 'set(low_links Threads::Threads)\n',
              'CMakeLists.txt': SOUND['CMakeLists.txt'] + 'list(APPEND low_links hal_high)\n'
                                'target_link_libraries(hal_low PRIVATE ${low_links})\n'},
             'hal_low (bottom) links hal_high of the higher layer top'),
            ('a host header outside the platform layer',
             {'zivudid/high/B.cpp': '#include "B.h"\n#include <sys/ioctl.h>\n'},
             'zivudid/high/B.cpp:2: includes the host header <sys/ioctl.h> outside the platform layer'),
            ('a library in no layer',
             {'CMakeLists.txt': SOUND['CMakeLists.txt'] + 'hal_library(hal_mid DIRS zivudid/mid)\n',
              'zivudid/mid/C.cpp': '\n'},
             'hal_mid (CMakeLists.txt): in no layer'),
        ]
        for name, change, finding in cases:
            with self.subTest(name):
                tree = dict(SOUND)
                tree.update(change)
                code, out = run(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(finding, out)


if __name__ == '__main__':
    SCRIPT = sys.argv.pop(1)
    unittest.main()
