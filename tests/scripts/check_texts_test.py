#!/usr/bin/env python3
"""The text check finds a marked screen text without its English row and lets
a tree whose marked texts all have one pass (run by CTest: python3
check_texts_test.py SCRIPT)."""
import sys
import unittest

from source_tree import check_tree

SCRIPT = None

TABLE = '# The English table.\nCancel#01\tCancel\nAxis1#2\tAxis1\n'


def run(code):
    return check_tree(SCRIPT, {'tools/language_files/english.txt': TABLE, 'zivudid/a/Dlg.cpp': code})


class TextCheck(unittest.TestCase):
    def test_marked_texts_with_rows_and_plain_texts_pass(self):
        code, out = run('auto* a = Translate("Cancel#01");\nauto* b = Translate("Axis1#2");\n'
                        'auto* c = Translate("Cancel");\nconst char* d = "# 01";\n')
        self.assertEqual(code, 0, out)

    def test_a_marked_text_without_its_row_is_found(self):
        for text in ('Success#01', 'Far#2'):
            with self.subTest(text):
                code, out = run(f'auto* s = Translate("{text}");\n')
                self.assertEqual(code, 1, out)
                self.assertIn(f'zivudid/a/Dlg.cpp:1: "{text}" has no English text', out)


if __name__ == '__main__':
    SCRIPT = sys.argv.pop(1)
    unittest.main()
