/*
 * Moves coded concepts between structs, "value,scheme,meaning" text and data-set items, and holds
 * the text parsers of the configuration tables. The table lookups scan constant rows and fill the
 * caller's code on a hit; the unit lookup alone has a fallback. The parsers build on one another:
 * NormalizeText cleans codes through ParseCode, ParseKeyValue cleans both sides through
 * NormalizeText, and ParseKeyValueList does this for each piece between semicolons. The functions
 * that add sequences and items hand a null argument on as a null result, so their calls can be
 * nested and the last result tested. Nothing here keeps state between calls.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRStructDefine.h"

#include <cctype>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmVR.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

namespace SRToolkit {

namespace {
struct CodeRow {
  int32_t key;
  const char* value;
  const char* scheme;
  const char* meaning;
};
struct TextRow {
  const char* key;
  const char* value;
  const char* scheme;
  const char* meaning;
};

const TextRow kModes[] = {{"2D mode", "G-03A2", "SRT", "2D mode"},
                          {"M mode", "G-0394", "SRT", "M mode"},
                          {"Zivudid Color Flow", "R-409E2", "SRT", "Zivudid Color Flow"},
                          {"Zivudid Pulsed", "R-409E4", "SRT", "Zivudid Pulsed"},
                          {"Zivudid Continuous Wave", "R-409E3", "SRT", "Zivudid Continuous Wave"},
                          {"3D mode", "125231", "DCM", "3D mode"}};

const TextRow kSides[] = {{"L", "G-A101", "SRT", "Left"}, {"R", "G-A100", "SRT", "Right"}, {"U", "G-A103", "SRT", "Unilateral"}};

// The row for -1 is a hit with an empty code: the lookup answers true and the caller needs
// IsEmpty() to see that there is nothing to write. 0 has no row here and answers false, unlike in
// kEquations.
const CodeRow kDerivations[] = {{-1, "", "", ""},
                                {1, "R-41D41", "SRT", "Measured"},
                                {2, "R-00317", "SRT", "Mean"},
                                {3, "G-A437", "SRT", "Maximum"},
                                {4, "R-404FB", "SRT", "Minimum"},
                                {5, "R-41D2D", "SRT", "Calculated"},
                                {6, "R-41D2D", "SRT", "Calculated"}};

const CodeRow kEquations[] = {{-1, "", "", ""}, {0, "121424", "DCM", "Table of Values"}, {1, "121420", "DCM", "Equation"}};

// The scheme column stays blank because GetUnitCode fills it in. Some units stand under more than
// one number, "m/s" under 5000 and 17000 for example, so the way back from a unit to its number is
// ambiguous.
const CodeRow kUnits[] = {
    {1000, "g/cm3", "", "gram per cubic centimeter"}, {1001, "ounce/inch3", "", "ounce per cubic inch"},
    {1002, "ng/ml", "", "nanogram per milliliter"}, {1003, "mg/ml", "", "milligram per milliliter"},
    {1004, "g/ml", "", "gram per milliliter"}, {1005, "kg/ml", "", "kilogram per milliliter"},
    {1006, "ng/mm3", "", "nanogram per cubic millimeter"}, {2000, "m2", "", "Square meter"},
    {2001, "dm2", "", "Square decimeter"}, {2002, "cm2", "", "Square centimeter"},
    {2003, "mm2", "", "Square millimeter"}, {2004, "inch2", "", "Square inch"},
    {3000, "m", "", "meter"}, {3001, "cm", "", "centimeter"}, {3002, "mm", "", "millimeter"},
    {3003, "inch", "", "inch"}, {3004, "foot", "", "foot"}, {4000, "N/m2", "", "Newton per square meter"},
    {4001, "kg/m2", "", "kilogram per square meter"}, {4002, "mm[Hg]", "", "mmHg"},
    {4003, "pound/inch2", "", "pound per square inch"}, {5000, "m/s", "", "meter per second"},
    {5001, "mm/s", "", "millimeter per second"}, {5002, "cm/s", "", "centimeter/second"},
    {5003, "inch/s", "", "inch per second"}, {6000, "cm3", "", "Cubic centimeter"},
    {6001, "mm3", "", "Cubic millimeter"}, {6002, "inch3", "", "Cubic inch"},
    {7000, "ml/s", "", "milliliter per second"}, {7001, "ml/min", "", "milliliter per minute"},
    {7002, "l/min", "", "liter per minute"}, {7003, "m3/min", "", "Cubic meter per minute"},
    {7004, "mm3/min", "", "Cubic millimeter per minute"}, {7005, "inch3/s", "", "Cubic inch per second"},
    {8000, "kg", "", "kg"}, {8001, "g", "", "gram"}, {8002, "mg", "", "milligram"},
    {8003, "pound", "", "pound"}, {8004, "ounce", "", "ounce"}, {9000, "g/s", "", "gram per second"},
    {9001, "kg/min", "", "kilogram per minute"}, {9002, "pound/min", "", "pound per minute"},
    {10000, "s", "", "second"}, {10001, "min", "", "minute"}, {10002, "ms", "", "ms"},
    {11000, "{H.B.}/min", "", "Heart beat per minute"}, {12000, "deg", "", "degrees"},
    {13000, "1", "", "no units"}, {14000, "%", "", "%"}, {15000, "m/s2", "", "meter per square second"},
    {15001, "mm/s2", "", "millimeter per square second"}, {15002, "cm/s2", "", "centimeter per square second"},
    {16000, "mmHg/s", "", "mmHg per second"}, {17000, "m/s", "", "meter per second"},
    {17001, "mm/s", "", "millimeter per second"}, {17002, "cm/s", "", "centimeter/second"},
    {17003, "inch/s", "", "inch per second"}, {18000, "cm3", "", "Cubic centimeter"},
    {18001, "dm3", "", "Cubic decimeter"}, {19000, "cm", "", "centimeter"}, {20000, "cm/s", "", "centimeter/second"},
    {21000, "d", "", "Day"}, {21001, "wk", "", "Week"}, {21002, "mo", "", "Month"}, {21003, "a", "", "Year"},
    {22000, "ng/ml2", "", "nanogram per square milliliter"}};

void Set(HDcmSRCode& code, const char* value, const char* scheme, const char* meaning) {
  code.value = value;
  code.scheme = scheme;
  code.meaning = meaning;
}

template <class Row, size_t N, class Key>
bool FromTable(const Row (&rows)[N], const Key& key, HDcmSRCode& code) {
  for (const Row& r : rows)
    if (r.key == key) {
      Set(code, r.value, r.scheme, r.meaning);
      return true;
    }
  return false;
}

bool IsTrimmed(char c) { return c == '"' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

// The parts are taken as they stand, blanks included, and may be empty: ",," gives three empty
// parts and true. Whatever holds two commas passes as a code, plain prose too.
bool ParseCode(const std::string& text, HDcmSRCode& code) {
  const size_t first = text.find(',');
  if (first == std::string::npos) return false;
  const size_t second = text.find(',', first + 1);
  if (second == std::string::npos) return false;
  code.value = text.substr(0, first);
  code.scheme = text.substr(first + 1, second - first - 1);
  code.meaning = text.substr(second + 1);
  return true;
}

// True says that there was an item, not that the values were stored, since AddString reports
// nothing back. 64 is the length limit of the LO value representation, which Code Meaning has.
bool WriteCodeToItem(DcmItem* item, const std::string& value, const std::string& scheme, const std::string& meaning) {
  if (!item) return false;
  AddString(item, 0x0008, 0x0100, value);
  AddString(item, 0x0008, 0x0102, scheme);
  AddString(item, 0x0008, 0x0104, meaning.size() > 64 ? meaning.substr(0, 64) : meaning);
  return true;
}

bool WriteCodeToItem(DcmItem* item, const HDcmSRCode& code) {
  return WriteCodeToItem(item, code.value, code.scheme, code.meaning);
}

bool GetImageModeCode(const std::string& name, HDcmSRCode& code) {
  for (const TextRow& r : kModes)
    if (name == r.key) {
      Set(code, r.value, r.scheme, r.meaning);
      return true;
    }
  return false;
}

bool GetUnitCode(int32_t unit, HDcmSRCode& code) {
  // Every measured number carries units: an unknown one is said so.
  if (!FromTable(kUnits, unit, code)) Set(code, "1", "", "undef");
  // Set for table hits and the fallback alike: 4002 gives "mm[Hg],UCUM,mmHg", and a number without
  // a row gives "1,UCUM,undef".
  code.scheme = "UCUM";
  return true;
}

bool GetEquationOrTableCode(int32_t kind, HDcmSRCode& code) { return FromTable(kEquations, kind, code); }

bool GetLateralityCode(const std::string& text, HDcmSRCode& code) {
  for (const TextRow& r : kSides)
    if (text == r.key) {
      Set(code, r.value, r.scheme, r.meaning);
      return true;
    }
  return false;
}

bool GetDerivationCode(int32_t kind, HDcmSRCode& code) { return FromTable(kDerivations, kind, code); }

void TrimText(std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
}

// Trimming part by part also removes blanks and quotes next to the commas: "125231 , DCM , 3D
// mode" becomes "125231,DCM,3D mode". Texts compared as map keys or ids need this one spelling.
void NormalizeText(std::string& text) {
  HDcmSRCode code;
  if (!ParseCode(text, code)) {
    TrimText(text);
    return;
  }
  TrimText(code.value);
  TrimText(code.scheme);
  TrimText(code.meaning);
  text = code.Text();
}

// Empty pieces are kept and there is at least one piece: "a;;b" gives "a", "" and "b", and an
// empty text gives one empty piece.
void SplitAtSemicolons(const std::string& text, std::vector<std::string>& pieces) {
  pieces.clear();
  size_t start = 0;
  for (;;) {
    const size_t semi = text.find(';', start);
    pieces.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) return;
    start = semi + 1;
  }
}

// The first '=' splits, so a value may hold more of them. Without '=' or with an empty name the
// outputs stay untouched; with an empty value they are written and the answer is still false.
bool ParseKeyValue(const std::string& text, std::string& name, std::string& value) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  std::string n = text.substr(0, eq);
  NormalizeText(n);
  if (n.empty()) return false;
  std::string v = text.substr(eq + 1);
  NormalizeText(v);
  name = n;
  value = v;
  return !value.empty();
}

void ParseKeyValueList(const std::string& text, std::map<std::string, std::string>& pairs) {
  pairs.clear();
  std::vector<std::string> pieces;
  SplitAtSemicolons(text, pieces);
  for (const std::string& piece : pieces) {
    std::string name, value;
    // emplace keeps the first of two pairs with the same name, and pairs without a value are left
    // out: "a=1;a=2;b=" leaves only a=1.
    if (ParseKeyValue(piece, name, value)) pairs.emplace(name, value);
  }
}

// An empty text answers true, as no character speaks against it. ExpandLine uses this test to tell
// a context group id such as "12_3" from a literal value.
bool IsDigitOrUnderscoreText(const std::string& text) {
  std::string t = text;
  NormalizeText(t);
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Everything in front of the first digit is skipped, a minus sign too: "-12ab" gives 12. Without a
// digit the value is 0 and the answer false.
bool ParseUnsigned(const std::string& text, uint32_t& value) {
  value = 0;
  size_t i = 0;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return false;
  uint64_t v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // The clamp below runs after each digit, so v enters this line with at most 32 bits and the
    // product cannot overflow 64.
    v = v * 10 + uint64_t(text[i] - '0');
    // A count beyond 32 bits is no count this writer can follow.
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// Nothing but a sign is skipped, so " 5" gives 0, while "300_1" gives 300, which is how an
// instance name still yields its template number. Large numbers stop at 2147483647 on either side
// of zero.
int32_t LeadingNumber(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    if (v < 0x7FFFFFFF) v = v * 10 + (text[i] - '0');
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  return static_cast<int32_t>(negative ? -v : v);
}

// The map's order makes equal sets of pairs give equal text. A value holding ';' would be split
// there when ParseKeyValueList reads the text back.
std::string WriteKeyValueList(const std::map<std::string, std::string>& pairs) {
  std::string text;
  for (const auto& [name, value] : pairs) text += ";" + name + "=" + value;
  return text.empty() ? text : text.substr(1);
}

// A new sequence belongs to the item once it is inserted, so it is deleted here only when the
// insert fails. The caller must not delete the pointer it gets.
DcmSequenceOfItems* AddSequence(DcmItem* item, uint16_t group, uint16_t element) {
  if (!item) return nullptr;
  if (auto* there = dynamic_cast<DcmSequenceOfItems*>(item->FindElement(group, element))) return there;
  auto* sequence = new DcmSequenceOfItems(DcmTag(group, element, EVR_SQ), 0);
  if (!item->Insert(sequence, true).IsGood()) {
    delete sequence;
    return nullptr;
  }
  return sequence;
}

// Ownership passes to the sequence in the same way, on a good Append.
DcmItem* AddItem(DcmSequenceOfItems* sequence) {
  if (!sequence) return nullptr;
  auto* item = new DcmItem();
  if (!sequence->Append(item).IsGood()) {
    delete item;
    return nullptr;
  }
  return item;
}

// A second call with the same tag finds the sequence of the first and appends another item to it.
DcmItem* AddSequenceItem(DcmItem* item, uint16_t group, uint16_t element) {
  return AddItem(AddSequence(item, group, element));
}

void AddString(DcmItem* item, uint16_t group, uint16_t element, const std::string& text) {
  if (item) item->PutString(group, element, text.c_str());
}

}  // namespace SRToolkit
