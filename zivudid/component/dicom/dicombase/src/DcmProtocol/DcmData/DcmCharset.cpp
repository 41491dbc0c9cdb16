/*
 * Turns the text bytes of a data set into UTF-8 and back, with iconv for the conversions and its
 * own reader for values that switch sets. Decode looks the character set's terms up in one table
 * and then takes one of two paths: ReadLeniently when a single iconv set covers the whole value,
 * or Reader, which tracks G0 and G1 byte by byte. Both put U+FFFD where input does not read and
 * still deliver the rest. ForEachText walks an item and its nested sequences, and ReadItemTexts
 * uses it to rewrite text values in place through ReadText.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// What a code element (G0 or G1) holds.
enum class Set : uint8_t { kNone, kAscii, kRoman, kKatakana, kJis0208, kJis0212, kKsc, kGb2312, kSingleByte };

// A null iconv name is normal for every set but kSingleByte: Reader picks the converter for
// two-byte sets itself and maps ASCII, Roman and katakana without one.
struct Designation {
  Set set = Set::kNone;
  const char* iconv = nullptr;  // the single-byte set's name
};

struct Term {
  const char* name;
  bool extensions;     // ISO 2022: escape sequences switch sets
  const char* whole;   // one iconv set for the whole value, else by G0 and G1
  Designation g0, g1;  // what the term designates
};

constexpr Designation kAsciiG0{Set::kAscii, nullptr};

Designation Single(const char* name) { return {Set::kSingleByte, name}; }

const std::vector<Term>& Terms() {
  static const std::vector<Term> kTerms = [] {
    std::vector<Term> t;
    const struct {
      const char* number;
      const char* iconv;
    } singleByte[] = {{"100", "ISO-8859-1"}, {"101", "ISO-8859-2"}, {"109", "ISO-8859-3"}, {"110", "ISO-8859-4"},
                      {"144", "ISO-8859-5"}, {"127", "ISO-8859-6"}, {"126", "ISO-8859-7"}, {"138", "ISO-8859-8"},
                      {"148", "ISO-8859-9"}, {"166", "TIS-620"}};
    static std::vector<std::string> names;
    // The terms keep c_str() pointers into these strings. Reserving two names per row up front
    // prevents a reallocation, which would move short strings and leave the earlier pointers
    // dangling. A row that adds a third name needs a larger reserve.
    names.reserve(2 * std::size(singleByte));
    for (const auto& s : singleByte) {
      names.push_back(std::string("ISO_IR ") + s.number);
      t.push_back({names.back().c_str(), false, nullptr, kAsciiG0, Single(s.iconv)});
      names.push_back(std::string("ISO 2022 IR ") + s.number);
      // The empty G0 is no gap: Reader takes ASCII where a term designates nothing there.
      t.push_back({names.back().c_str(), true, nullptr, {}, Single(s.iconv)});
    }
    t.push_back({"ISO_IR 6", false, nullptr, kAsciiG0, {}});
    t.push_back({"ISO 2022 IR 6", true, nullptr, kAsciiG0, {}});
    t.push_back({"ISO_IR 13", false, nullptr, {Set::kRoman}, {Set::kKatakana}});
    t.push_back({"ISO 2022 IR 13", true, nullptr, {Set::kRoman}, {Set::kKatakana}});
    t.push_back({"ISO 2022 IR 87", true, nullptr, {Set::kJis0208}, {}});
    t.push_back({"ISO 2022 IR 159", true, nullptr, {Set::kJis0212}, {}});
    t.push_back({"ISO 2022 IR 149", true, nullptr, {}, {Set::kKsc}});
    t.push_back({"ISO 2022 IR 58", true, nullptr, {}, {Set::kGb2312}});
    t.push_back({"ISO_IR 192", false, "UTF-8", {}, {}});
    t.push_back({"GB18030", false, "GB18030", {}, {}});
    t.push_back({"GBK", false, "GBK", {}, {}});
    return t;
  }();
  return kTerms;
}

std::string Trim(const std::string& text) {
  // The explicit count of 2 makes the zero byte part of the set to strip; without it the literal
  // would end at the space.
  size_t first = text.find_first_not_of(" \0", 0, 2), last = text.find_last_not_of(" \0", std::string::npos, 2);
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The result has at least one entry, since even an empty text yields one empty value. "\ISO 2022
// IR 87" gives an empty first value and then the term, and Decode relies on that position.
std::vector<std::string> Values(const std::string& specificCharacterSet) {
  std::vector<std::string> values;
  size_t from = 0;
  for (;;) {
    const size_t at = specificCharacterSet.find('\\', from);
    values.push_back(Trim(specificCharacterSet.substr(from, at == std::string::npos ? std::string::npos : at - from)));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return values;
}

const Term* FindTerm(const std::string& name) {
  for (const Term& t : Terms())
    if (name == t.name) return &t;
  return nullptr;
}

// Covers code points below 0x10000, which is enough for the direct mappings in Reader: U+00A5
// becomes C2 A5 and U+FF61 becomes EF BD A1.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The bytes in the iconv set as UTF-8; a byte that does not read becomes
// the replacement and reading goes on after it, and a character cut off at
// the end is one replacement (its trail bytes, read alone, would be other
// letters: GB18030's four-byte sequences end in digits). False when one
// did not read.
bool ReadLeniently(const char* from, const std::string& in, std::string& out) {
  if (in.empty()) return true;
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    out += kReplacement;
    return false;
  }
  // The extra 16 bytes leave room for a whole character even with tiny input, so each E2BIG round
  // makes progress.
  std::vector<char> buffer(in.size() * 4 + 16);
  char* p = const_cast<char*>(in.data());
  size_t left = in.size();
  bool clean = true;
  while (left > 0) {
    char* o = buffer.data();
    size_t room = buffer.size();
    const size_t r = iconv(cd, &p, &left, &o, &room);
    // Saved at once, because the append below may allocate and change errno.
    const int error = errno;
    // Whatever was converted before the stop is kept first, so a replacement lands at the right
    // place in the text.
    out.append(buffer.data(), static_cast<size_t>(o - buffer.data()));
    if (r != static_cast<size_t>(-1)) break;
    if (error == E2BIG) continue;
    out += kReplacement;
    clean = false;
    if (error == EINVAL) break;
    // One unreadable byte is skipped and the converter is put back in its initial state, so "A",
    // 0xFF, "B" read as UTF-8 gives A, U+FFFD, B.
    ++p;
    --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return clean;
}

// Reads a value set by set: G0 for bytes below 0x80, G1 above, switched by
// escape sequences where the term allows code extensions.
class Reader {
 public:
  // The initial pair is kept apart from the current one so that Reset can return to it after a
  // delimiter.
  Reader(const Term& first, DcmCharset::TextKind kind) : m_extensions(first.extensions), m_kind(kind) {
    m_initial[0] = first.g0.set == Set::kNone ? kAsciiG0 : first.g0;
    m_initial[1] = first.g1;
    Reset();
  }

  // Good for one value per Reader: the output is moved out at the end and m_clean is not set back
  // to true.
  bool Read(const std::string& bytes, std::string& utf8) {
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i + 1);
        continue;
      }
      const Designation& g = b < 0x80 ? m_g[0] : m_g[1];
      const bool twoBytes = g.set == Set::kJis0208 || g.set == Set::kJis0212 || g.set == Set::kKsc || g.set == Set::kGb2312;
      // The low seven bits must lie in 0x21 to 0x7E. Spaces and control characters are thus read
      // as single bytes even while a two-byte set is active, which lets a line break reset the
      // sets.
      const bool graphic = (b & 0x7F) > 0x20 && (b & 0x7F) < 0x7F;
      if (twoBytes && graphic) {
        const uint8_t next = i + 1 < n ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        // Both bytes must come from the same half and be graphic. Otherwise only the first is
        // replaced, and the second is read afresh, since it may be an escape or a delimiter.
        if ((next & 0x80) != (b & 0x80) || (next & 0x7F) <= 0x20 || (next & 0x7F) == 0x7F) {
          Bad();
          ++i;
          continue;
        }
        // EUC-JP marks a JIS X 0212 character with the prefix 0x8F; the two bytes after it have
        // their high bits set, as for JIS X 0208.
        if (g.set == Set::kJis0212) Pending("EUC-JP", '\x8F');
        const char* name = g.set == Set::kKsc ? "EUC-KR" : g.set == Set::kGb2312 ? "EUC-CN" : "EUC-JP";
        // The EUC encodings hold these sets with the high bit set, so a G0 pair 0x30 0x21 goes to
        // iconv as 0xB0 0xA1. G1 bytes already have it.
        Pending(name, static_cast<char>(b | 0x80));
        Pending(name, static_cast<char>(next | 0x80));
        i += 2;
        continue;
      }
      ++i;
      if (b < 0x80) {
        // Bytes still waiting for iconv come earlier in the text, so they must be written out
        // before this one is appended.
        Flush();
        // JIS X 0201 Roman differs from ASCII at two places: 0x5C is the yen sign and 0x7E the
        // overline.
        if (g.set == Set::kRoman && b == 0x5C) AppendUtf8(m_out, 0xA5);
        else if (g.set == Set::kRoman && b == 0x7E) AppendUtf8(m_out, 0x203E);
        else m_out += static_cast<char>(b);
        if (IsDelimiter(b)) Reset();
      } else if (g.set == Set::kSingleByte) {
        Pending(g.iconv, static_cast<char>(b));
      } else if (g.set == Set::kKatakana && b >= 0xA1 && b <= 0xDF) {
        Flush();
        // Half-width katakana run in the same order in Unicode: 0xA1 is U+FF61, 0xB1 is U+FF71 and
        // 0xDF is U+FF9F.
        AppendUtf8(m_out, 0xFF61 + (b - 0xA1));
      } else {
        Bad();
      }
    }
    Flush();
    utf8 = std::move(m_out);
    return m_clean;
  }

 private:
  // A backslash is ordinary text in a single-valued text, so it must not drop the active sets
  // there; "^" and "=" count only in person names.
  bool IsDelimiter(uint8_t b) const {
    if (b == '\r' || b == '\n' || b == '\f' || b == '\t') return true;
    if (m_kind == DcmCharset::TextKind::kSingleValued) return false;
    return b == '\\' || (m_kind == DcmCharset::TextKind::kPersonName && (b == '^' || b == '='));
  }

  void Reset() {
    m_g[0] = m_initial[0];
    m_g[1] = m_initial[1];
  }

  void Bad() {
    Flush();
    m_out += kReplacement;
    m_clean = false;
  }

  // Gathers neighbouring bytes of one iconv set into a run, so a converter is opened per run
  // rather than per character, and a two-byte character reaches it whole.
  void Pending(const char* set, char byte) {
    if (m_pendingSet && std::strcmp(m_pendingSet, set) != 0) Flush();
    m_pendingSet = set;
    m_pending += byte;
  }

  void Flush() {
    if (m_pendingSet && !ReadLeniently(m_pendingSet, m_pending, m_out)) m_clean = false;
    m_pendingSet = nullptr;
    m_pending.clear();
  }

  // The escape sequence after the ESC at `from`: its intermediate bytes and
  // final byte; answers where reading goes on.
  size_t Escape(const std::string& bytes, size_t from) {
    size_t end = from;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
    // A malformed sequence, or one the term does not allow, costs only the ESC: reading resumes
    // right behind it and the following bytes appear as text.
    if (!m_extensions || end >= bytes.size() || bytes[end] < 0x30 || bytes[end] > 0x7E) {
      Bad();
      return from;
    }
    const std::string seq = bytes.substr(from, end - from + 1);
    // The element is the index into m_g: 0 for G0, 1 for G1. For ESC $ ) C, the loop above passes
    // "$" and ")", "C" is the final byte, and "$)C" puts the Korean set into G1 while G0 stays as
    // it was.
    static const struct {
      const char* seq;
      int element;
      Designation designation;
    } kSequences[] = {{"(B", 0, kAsciiG0},
                      {"(J", 0, {Set::kRoman}},
                      {"$B", 0, {Set::kJis0208}},
                      {"$@", 0, {Set::kJis0208}},
                      {"$(D", 0, {Set::kJis0212}},
                      {")I", 1, {Set::kKatakana}},
                      {"$)C", 1, {Set::kKsc}},
                      {"$)A", 1, {Set::kGb2312}},
                      {"-A", 1, {Set::kSingleByte, "ISO-8859-1"}},
                      {"-B", 1, {Set::kSingleByte, "ISO-8859-2"}},
                      {"-C", 1, {Set::kSingleByte, "ISO-8859-3"}},
                      {"-D", 1, {Set::kSingleByte, "ISO-8859-4"}},
                      {"-L", 1, {Set::kSingleByte, "ISO-8859-5"}},
                      {"-G", 1, {Set::kSingleByte, "ISO-8859-6"}},
                      {"-F", 1, {Set::kSingleByte, "ISO-8859-7"}},
                      {"-H", 1, {Set::kSingleByte, "ISO-8859-8"}},
                      {"-M", 1, {Set::kSingleByte, "ISO-8859-9"}},
                      {"-T", 1, {Set::kSingleByte, "TIS-620"}}};
    for (const auto& s : kSequences)
      if (seq == s.seq) {
        Flush();
        m_g[s.element] = s.designation;
        return end + 1;
      }
    // A well-formed but unlisted sequence is skipped whole, with one replacement in its place, and
    // the active sets stay.
    Bad();
    return end + 1;
  }

  bool m_extensions;
  DcmCharset::TextKind m_kind;
  Designation m_initial[2], m_g[2];
  std::string m_out, m_pending;
  const char* m_pendingSet = nullptr;
  bool m_clean = true;
};

}  // namespace

namespace DcmCharset {

// ESC is refused although it is below 0x80, because it can change the meaning of the bytes after
// it.
bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80 || c == 0x1B) return false;
  return true;
}

bool Decode(const std::string& bytes, const std::string& specificCharacterSet, TextKind kind, std::string& utf8) {
  utf8.clear();
  const std::vector<std::string> values = Values(specificCharacterSet);
  // Without a set, the default repertoire; the bytes above it that peers
  // send there anyway are UTF-8 when they read as UTF-8 (Latin-1 names
  // hardly ever do: a letter followed by one or more symbols of 0x80 to
  // 0xBF), else Latin-1, the set most of the others mean.
  if (values.size() == 1 && values[0].empty()) {
    if (IsAscii(bytes)) {
      utf8 = bytes;
      return true;
    }
    // The trial goes into its own string, so a failed attempt leaves no replacements in the
    // result.
    std::string unicode;
    if (ReadLeniently("UTF-8", bytes, unicode)) {
      utf8 = std::move(unicode);
      return true;
    }
    return ReadLeniently("ISO-8859-1", bytes, utf8);
  }
  // An empty first value followed by others means the default repertoire with code extensions,
  // hence the ISO 2022 form of the term.
  const Term* first = values[0].empty() ? FindTerm("ISO 2022 IR 6") : FindTerm(values[0]);
  bool known = first != nullptr;
  // An unknown later term does not stop the reading; it only turns the answer to false.
  for (size_t i = 1; i < values.size(); ++i) known = known && FindTerm(values[i]);
  if (!first) {
    if (IsAscii(bytes)) {
      utf8 = bytes;
      return true;
    }
    // An unknown set: its ASCII is read, the rest is shown replaced.
    first = FindTerm("ISO_IR 6");
  }
  // The read stands before known on purpose: the other way round, an unknown later term would skip
  // it and leave utf8 empty.
  if (first->whole) return ReadLeniently(first->whole, bytes, utf8) && known;
  Term start = *first;
  // A code extension named by a later value is reachable only by escapes.
  start.extensions = start.extensions || values.size() > 1;
  return Reader(start, kind).Read(bytes, utf8) && known;
}

bool Encode(const std::string& utf8, const std::string& term, std::string& bytes) {
  bytes.clear();
  const std::string name = Trim(term);
  // ASCII text is passed through before the term is looked up, so it succeeds even under an
  // unknown term.
  if (IsAscii(utf8)) {
    bytes = utf8;
    return true;
  }
  const Term* t = FindTerm(name);
  // Terms with code extensions are refused because no escape sequences are written here.
  if (!t || t->extensions) return false;
  const char* to = t->whole ? t->whole : t->g1.iconv;
  // ISO_IR 6 and ISO_IR 13 end here: neither has an iconv name, so only ASCII text can be written
  // under them.
  if (!to) return false;
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> out(utf8.size() * 4 + 16);
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size(), room = out.size();
  char* o = out.data();
  // The second iconv call, without input, writes any closing shift sequence. Success requires all
  // input to be consumed, so a partly converted text is not handed out.
  const bool ok = iconv(cd, &in, &left, &o, &room) != static_cast<size_t>(-1) && left == 0 &&
                  iconv(cd, nullptr, nullptr, &o, &room) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) bytes.assign(out.data(), static_cast<size_t>(o - out.data()));
  return ok;
}

// Only the first value may be empty: "\ISO 2022 IR 87" is accepted, while "ISO_IR 100\" is not.
bool IsReadable(const std::string& specificCharacterSet) {
  const std::vector<std::string> values = Values(specificCharacterSet);
  for (size_t i = 0; i < values.size(); ++i)
    if (!(values[i].empty() && (i == 0 || values.size() == 1)) && !FindTerm(values[i])) return false;
  return true;
}

TextKind KindOf(int32_t vr) {
  if (vr == EVR_PN) return TextKind::kPersonName;
  if (vr == EVR_ST || vr == EVR_LT || vr == EVR_UT) return TextKind::kSingleValued;
  return TextKind::kMultiValued;
}

// The set is passed down through the recursion, so an item nested in a sequence inherits the
// nearest enclosing one unless it names its own. A multi-valued text is visited once, with its
// separators.
void ForEachText(DcmItem& item, const std::string& set, const TextVisitor& visit) {
  std::string own;
  const std::string& mine = item.FindString(0x0008, 0x0005, own) ? own : set;
  for (uint32_t i = 0; i < item.Card(); ++i) {
    DcmElement* e = item.GetElement(i);
    if (!e) continue;
    if (auto* seq = dynamic_cast<DcmSequenceOfItems*>(e)) {
      for (uint32_t k = 0; k < seq->Card(); ++k)
        if (DcmItem* inner = seq->GetItem(k)) ForEachText(*inner, mine, visit);
      continue;
    }
    const int32_t vr = e->GetVRCode();
    const bool text = vr == EVR_SH || vr == EVR_LO || vr == EVR_ST || vr == EVR_LT || vr == EVR_PN || vr == EVR_UT;
    char* value = nullptr;
    // The visitor gets a copy of the text, so it may replace the element's value while still using
    // the old one.
    if (text && e->GetString(value).IsGood() && value) visit(*e, std::string(value), mine);
  }
}

namespace {
size_t Count(const std::string& text, char mark) {
  size_t n = 0;
  for (char c : text) n += c == mark;
  return n;
}
}  // namespace

bool ReadText(const std::string& bytes, const std::string& set, int32_t vr, const FromUtf8& fromUtf8,
              std::string& local) {
  local = bytes;
  if (IsAscii(bytes)) return true;
  std::string utf8;
  bool read = Decode(bytes, set, KindOf(vr), utf8);
  local = fromUtf8(utf8);
  // The code page shows what it lacks as "?": the text is not what was sent.
  read = read && Count(local, '?') == Count(utf8, '?');
  if (!read)
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                          "DcmCharset::ReadText, a text of %zu bytes under \"%s\" is shown with "
                                          "replacements: not in that set, or not in the program's code page\n",
                                          bytes.size(), set.c_str());
  return read;
}

// Meant to run once per item: (0008,0005) keeps its value, so a second pass would read the
// converted bytes by the sender's set again.
void ReadItemTexts(DcmItem& item, const std::string& set, const FromUtf8& fromUtf8) {
  ForEachText(item, set, [&](DcmElement& e, const std::string& value, const std::string& mine) {
    std::string local;
    ReadText(value, mine, e.GetVRCode(), fromUtf8, local);
    // Unchanged values, all ASCII ones among them, are not stored again.
    if (local != value) e.PutString(local.c_str());
  });
}

}  // namespace DcmCharset
