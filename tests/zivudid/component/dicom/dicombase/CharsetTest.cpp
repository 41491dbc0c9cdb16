// Text values read and written by the sets (0008,0005) names, checked
// against pydicom's own reading of the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HexText.h"
#include "support/RunProgram.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"

using DcmCharset::TextKind;

namespace {

// One value to read: its raw bytes, the character set they are in, and the text that must come
// out.
struct ReadCase {
  // The value of (0008,0005) as it stands in a data set, with a backslash between several sets. A
  // leading backslash leaves the first value empty, which stands for the default repertoire, so
  // "\\ISO 2022 IR 87" starts in ASCII and reaches the Japanese set by an escape.
  const char* term;
  // Tells Decode which delimiters end a run of text, and picks the VR under which pydicom reads
  // the same bytes.
  TextKind kind;
  // Filled from a C literal, so a zero byte inside a value would cut it short.
  std::string bytes;
  const char* utf8;
  // The result expected from Decode: true when nothing had to be replaced. It also decides whether
  // pydicom sees the case.
  bool clean;
};

const std::vector<ReadCase>& ReadCases() {
  // Some literals are split because a \x escape takes every hex digit after it: "\xC7avu" in one
  // piece would swallow the a. In the first replaced case C3 opens a two-byte sequence but 28
  // cannot continue it, so C3 alone is replaced and 28 reads as "(".
  static const std::vector<ReadCase> cases = {
      {"ISO_IR 100", TextKind::kPersonName, "M\xFCller^R\xE9x", "M\xC3\xBCller^R\xC3\xA9x", true},
      {"ISO_IR 101", TextKind::kPersonName, "Wa\xB3\xEAsa", "Wa\xC5\x82\xC4\x99sa", true},
      {"ISO_IR 109", TextKind::kMultiValued, "\xE6", "\xC4\x89", true},
      {"ISO_IR 110", TextKind::kMultiValued, "\xE0", "\xC4\x81", true},
      {"ISO_IR 144", TextKind::kPersonName, "\xC8\xD0\xE0\xD8\xDA", "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA", true},
      {"ISO_IR 127", TextKind::kPersonName, "\xE2\xC8\xC7\xE6\xEA^\xE4\xE6\xD2\xC7\xD1",
       "\xD9\x82\xD8\xA8\xD8\xA7\xD9\x86\xD9\x8A^\xD9\x84\xD9\x86\xD8\xB2\xD8\xA7\xD8\xB1", true},
      {"ISO_IR 126", TextKind::kPersonName, "\xC4\xE9\xEF\xED\xF5\xF3\xE9\xEF\xF2",
       "\xCE\x94\xCE\xB9\xCE\xBF\xCE\xBD\xCF\x85\xCF\x83\xCE\xB9\xCE\xBF\xCF\x82", true},
      {"ISO_IR 138", TextKind::kPersonName, "\xF9\xF8\xE5\xEF^\xE3\xE1\xE5\xF8\xE4",
       "\xD7\xA9\xD7\xA8\xD7\x95\xD7\x9F^\xD7\x93\xD7\x91\xD7\x95\xD7\xA8\xD7\x94", true},
      {"ISO_IR 148", TextKind::kPersonName, "\xC7" "avu\xFE" "o\xF0lu", "\xC3\x87" "avu\xC5\x9F" "o\xC4\x9Flu", true},
      {"ISO_IR 166", TextKind::kMultiValued, "\xA1", "\xE0\xB8\x81", true},
      {"ISO_IR 13", TextKind::kPersonName, "\xD4\xCF\xC0\xDE", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E", true},
      {"ISO_IR 192", TextKind::kPersonName, "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1",
       "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1", true},
      {"GB18030", TextKind::kPersonName, "\xD0\xA1\xB0\xD7", "\xE5\xB0\x8F\xE7\x99\xBD", true},
      // Four-byte sequences: letters outside GBK and a character beyond the
      // basic plane, between two-byte ones.
      {"GB18030", TextKind::kPersonName, "\x81\x30\x87\x32rger^\x81\x30\x89\x30\xD0\xA1\x95\x32\x82\x36",
       "\xC3\x84rger^\xC3\x96\xE5\xB0\x8F\xF0\xA0\x80\x80", true},
      // Japanese with and without half-width katakana, Korean: each group
      // and component starts again in the first set.
      {"\\ISO 2022 IR 87", TextKind::kPersonName,
       "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B",
       "Yamada^Tarou=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E=\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0^"
       "\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86",
       true},
      {"ISO 2022 IR 13\\ISO 2022 IR 87", TextKind::kPersonName,
       "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J=\x1B$B$d$^$@\x1B(J^\x1B$B$?$m$&\x1B(J",
       "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E^\xEF\xBE\x80\xEF\xBE\x9B\xEF\xBD\xB3=\xE5\xB1\xB1\xE7\x94\xB0^"
       "\xE5\xA4\xAA\xE9\x83\x8E=\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0^\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86",
       true},
      {"\\ISO 2022 IR 149", TextKind::kPersonName,
       "Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7=\x1B$)C\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF",
       "Hong^Gildong=\xE6\xB4\xAA^\xE5\x90\x89\xE6\xB4\x9E=\xED\x99\x8D^\xEA\xB8\xB8\xEB\x8F\x99", true},
      {"\\ISO 2022 IR 159", TextKind::kMultiValued, "\x1B$(D0!\x1B(B", "\xE4\xB8\x82", true},
      {"ISO 2022 IR 100\\ISO 2022 IR 144", TextKind::kMultiValued, "\xFC\x1B-L\xC8\x1B-A\xE9",
       "\xC3\xBC\xD0\xA8\xC3\xA9", true},
      {"ISO 2022 IR 6\\ISO 2022 IR 100", TextKind::kPersonName, "Buc^J\x1B-A\xE9r\xF4me", "Buc^J\xC3\xA9r\xC3\xB4me",
       true},
      // What cannot be read is replaced, the rest read.
      {"ISO_IR 192", TextKind::kMultiValued, "\xC3\x28", "\xEF\xBF\xBD(", false},
      {"ISO_IR 6", TextKind::kMultiValued, "A\xE9", "A\xEF\xBF\xBD", false},
      {"\\ISO 2022 IR 87", TextKind::kMultiValued, "a\x1B$Zb", "a\xEF\xBF\xBD" "b", false},  // the unknown escape replaced whole
      {"ISO_IR 999", TextKind::kMultiValued, "x\xE9", "x\xEF\xBF\xBD", false},
      {"\\ISO 2022 IR 87", TextKind::kMultiValued, "\xE9", "\xEF\xBF\xBD", false},
      // A four-byte sequence cut short is one replaced character (its
      // second byte is no digit of the name); one whose third byte is
      // wrong replaces its first byte, and the rest reads as it is.
      {"GB18030", TextKind::kPersonName, "Rex^\x81\x30\x87", "Rex^\xEF\xBF\xBD", false},
      {"ISO_IR 192", TextKind::kPersonName, "Rex^\xF0\xA0\x80", "Rex^\xEF\xBF\xBD", false},
      {"GB18030", TextKind::kPersonName, "\x81\x30\x20\x32^Bo", "\xEF\xBF\xBD\x30 2^Bo", false},
  };
  return cases;
}

const char* VrOf(TextKind kind) { return kind == TextKind::kPersonName ? "PN" : "LO"; }

}  // namespace

// Checks in two steps: Decode against the table, then the table's clean rows against pydicom, so a
// wrong expected text is noticed as well.
TEST(DcmCharset, EveryReadSetDecodesAsPydicomDoesAndWhatCannotBeReadIsReplaced) {
  // Each argument after the script is term|vr|hex. Hex carries escape and high bytes through the
  // command line unchanged, and the split works because no term contains a "|". The script turns a
  // term with backslashes into a list of sets and prints one line of hex per value.
  std::vector<std::string> args{Python3(), "-c",
                                "import sys\n"
                                "from pydicom.dataset import Dataset\n"
                                "for a in sys.argv[1:]:\n"
                                "  term, vr, data = a.split('|')\n"
                                "  ds = Dataset()\n"
                                "  ds.SpecificCharacterSet = term.split('\\\\') if '\\\\' in term else term\n"
                                "  ds.add_new(0x00100010 if vr == 'PN' else 0x00100020, vr, bytes.fromhex(data))\n"
                                "  ds.decode()\n"
                                "  v = ds[0x00100010 if vr == 'PN' else 0x00100020].value\n"
                                "  print(str(v).encode('utf-8').hex())\n"};
  std::vector<std::string> expected;
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.term + std::string(" ") + HexText(c.bytes));
    std::string utf8;
    // A false result still comes with text: the readable part and a replacement character for the
    // rest, which the next check compares.
    EXPECT_EQ(DcmCharset::Decode(c.bytes, c.term, c.kind, utf8), c.clean);
    EXPECT_EQ(utf8, c.utf8);
    // Depends on the term alone, not on the bytes: a case with broken UTF-8 still has a readable
    // set.
    EXPECT_EQ(DcmCharset::IsReadable(c.term), std::string(c.term) != "ISO_IR 999");
    if (c.clean) {
      // args and expected grow together, so the nth line printed belongs to the nth case kept
      // here.
      args.push_back(std::string(c.term) + "|" + VrOf(c.kind) + "|" + HexText(c.bytes));
      expected.push_back(HexText(c.utf8));
    }
  }
  const ProgramResult py = RunProgram(args, "", {}, true);
  // Must come before the status check, since a failed import also ends Python with a non-zero
  // status. Python reports it on stderr, so py.out has to include that stream. The table checks
  // above have already run by then.
  if (py.out.find("No module named 'pydicom'") != std::string::npos) GTEST_SKIP() << "pydicom missing";
  ASSERT_EQ(py.status, 0) << py.out;
  std::string lines;
  // One newline per value, as print() adds. HexText has to give lower-case digits without
  // separators, like Python's hex(), for the texts to match.
  for (const std::string& e : expected) lines += e + "\n";
  EXPECT_EQ(py.out, lines);
}

// Unlike reading, writing replaces nothing: one character outside the set makes Encode refuse the
// text.
TEST(DcmCharset, TextIsWrittenOnlyInASetThatHoldsIt) {
  struct Case {
    const char* utf8;
    const char* term;
    bool written;
    std::string bytes;
  };
  // Besides characters the set lacks, two refusals have other grounds. C3 28 is not valid UTF-8,
  // so it is refused even where the target set is UTF-8 itself. The last text would fit Latin-1,
  // as the second case shows, but its term names several sets, and such a term is read but not
  // written.
  const Case cases[] = {
      {"Rex^Bello", "ISO_IR 6", true, "Rex^Bello"},
      {"M\xC3\xBCller", "ISO_IR 100", true, "M\xFCller"},
      {"\xC3\x86r\xC3\xB8", "ISO_IR 100", true, "\xC6r\xF8"},
      {"\xE5\xB0\x8F\xE7\x99\xBD", "ISO_IR 100", false, ""},
      {"\xE2\x82\xAC", "ISO_IR 100", false, ""},  // the euro sign: Windows-1252 holds it, Latin-1 does not
      {"\xE5\xB0\x8F\xE7\x99\xBD", "GB18030", true, "\xD0\xA1\xB0\xD7"},
      {"\xD0\xA8", "GB18030", true, "\xA7\xBA"},
      {"\xC3\x84rger", "GB18030", true, "\x81\x30\x87\x32rger"},
      {"\xE5\xB0\x8F\xF0\xA0\x80\x80", "GB18030", true, "\xD0\xA1\x95\x32\x82\x36"},
      {"\xD0\xA8", "ISO_IR 192", true, "\xD0\xA8"},
      {"\xC3\x28", "ISO_IR 192", false, ""},
      {"\xC3\xA9", "\\ISO 2022 IR 100", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string bytes;
    EXPECT_EQ(DcmCharset::Encode(c.utf8, c.term, bytes), c.written);
    // After a refusal the content of bytes is left open; a caller must go by the result.
    if (c.written) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}
