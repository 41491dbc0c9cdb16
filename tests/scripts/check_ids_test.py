#!/usr/bin/env python3
"""The id check finds a mail, object or function id defined twice or written
as a number where its name belongs, and lets a tree with one definition each,
used by name, pass (run by CTest: python3 check_ids_test.py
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
        'void Send(HObject& o) { o.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_LEVEL, 0, 0); }\n'
        'void Press() { PostUiInput2(FUNC_ITEM_FREEZE, 2, 0); }\n'
        'int OnMail(HMessage& record) {\n'
        '  switch (record.mailId) {\n'
        '    case PANEL_MAIL_LEVEL:\n'
        '      switch (record.param) { case 3: return 1; default: return 0; }\n'
        '  }\n'
        '  return 0;\n'
        '}\n')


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
            ('a mail both ends define, sent by a choice',
             'namespace LevelMails { constexpr int32_t kUp = 20718, kDown = 20719; }\n'
             'void Step(HObject& o, bool up) { o.SendMail(PANEL_OBJECT_ID, up ? LevelMails::kUp : LevelMails::kDown, 0, 0); }\n',
             'mail id 20718 (kUp)'),
        ]
        for name, extra, finding in cases:
            with self.subTest(name):
                code, out = run({'zivudid/a/Owner.h': OWNER, 'zivudid/b/User.cpp': USER, 'zivudid/c/Again.cpp': extra})
                self.assertEqual(code, 1, out)
                self.assertIn(finding, out)

    def test_a_number_written_for_an_id_is_found(self):
        cases = [
            ('a mail sent', 'void A(HObject& o) { o.SendMail(PANEL_OBJECT_ID, 20718, 0, 0); }\n',
             '20718 written as the mail of SendMail'),
            ('a receiver posted to', 'void A(HObject& o) { o.PostMail(10, PANEL_MAIL_LEVEL, 0, 0); }\n',
             '10 written as the receiver of PostMail'),
            ('a mail chosen', 'void A(HObject& o, bool b) { o.SendMail(PANEL_OBJECT_ID, b ? PANEL_MAIL_LEVEL : 20719, 0, 0); }\n',
             '20719 written as the mail of SendMail'),
            ('a UI item', 'void A() { PostUiInput(0x8010, 2, 0); }\n', '0x8010 written as the item of PostUiInput'),
            ('a mail case', 'void A(HMessage& r) {\n  switch (r.mailId) {\n    case PANEL_MAIL_LEVEL: break;\n'
                            '    case 20718: break;\n  }\n}\n',
             'zivudid/c/Again.cpp:5: 20718 written as a case of a switch on a mail id'),
        ]
        for name, extra, finding in cases:
            with self.subTest(name):
                code, out = run({'zivudid/a/Owner.h': OWNER, 'zivudid/b/User.cpp': USER,
                                 'zivudid/c/Again.cpp': '#include "zivudid/a/Owner.h"\n' + extra})
                self.assertEqual(code, 1, out)
                self.assertIn(finding, out)

    def test_a_listed_older_number_passes_and_only_once(self):
        sends = 'void A(HObject& o) { o.SendMail(PANEL_OBJECT_ID, 20718, 0, 0); }\n'
        tree = {'zivudid/a/Owner.h': OWNER, 'zivudid/b/User.cpp': USER, 'zivudid/c/Again.cpp': sends,
                'scripts/literal-ids-allowed.txt': '# older sites\nzivudid/c/Again.cpp 20718 mail\n'}
        code, out = run(tree)
        self.assertEqual(code, 0, out)
        tree['zivudid/c/Again.cpp'] = sends * 2
        code, out = run(tree)
        self.assertEqual(code, 1, out)
        self.assertIn('zivudid/c/Again.cpp:2: 20718 written as the mail of SendMail', out)


if __name__ == '__main__':
    SCRIPT = sys.argv.pop(1)
    unittest.main()
