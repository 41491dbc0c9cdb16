#!/usr/bin/env python3
"""The id check finds a mail, object or function id defined twice and lets a
tree with one definition each pass (run by CTest: python3 check_ids_test.py
SCRIPT)."""
import sys
import unittest

from source_tree import check_tree

SCRIPT = None

OWNER = ('#pragma once\n#include <cstdint>\n'
         'constexpr int32_t PANEL_OBJECT_ID = 10;\n'
         'constexpr int32_t PANEL_MAIL_LEVEL = 20718;\n'
         'constexpr int32_t FUNC_ITEM_FREEZE = 0x8010;\n')
USER = ('#include "zivudid/a/Owner.h"\n'
        'void Send(HObject& o) { o.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LEVEL, 0, 0); }\n')


def run(files):
    return check_tree(SCRIPT, files)


class IdCheck(unittest.TestCase):
    def test_one_definition_each_passes(self):
        code, out = run({'zivudid/a/Owner.h': OWNER, 'zivudid/b/User.cpp': USER})
        self.assertEqual(code, 0, out)

    def test_a_second_definition_is_found(self):
        cases = [
            ('a mail under another name', 'constexpr int32_t kLevelMail = 20718;\n', 'mail id 20718 (kLevelMail)'),
            ('an object id as a receiver', 'constexpr int32_t kPanel = 10;\n'
                                           'void Ask(HObject& o) { o.SendMail(kPanel, 1, 0, 0); }\n',
             'object id 10 (kPanel)'),
            ('a function id', 'constexpr int32_t kFreezeFunc = 0x8010;\n', 'function id 32784 (kFreezeFunc)'),
        ]
        for name, extra, finding in cases:
            with self.subTest(name):
                code, out = run({'zivudid/a/Owner.h': OWNER, 'zivudid/b/User.cpp': USER, 'zivudid/c/Again.cpp': extra})
                self.assertEqual(code, 1, out)
                self.assertIn(finding, out)


if __name__ == '__main__':
    SCRIPT = sys.argv.pop(1)
    unittest.main()
