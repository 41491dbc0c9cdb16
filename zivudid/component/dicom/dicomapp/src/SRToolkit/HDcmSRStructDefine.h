#pragma once
// The coded concepts of a structured report (code value, coding scheme
// designator, code meaning), their text form "value,scheme,meaning" (the
// meaning may hold further commas), the code tables the report writer
// carries itself, the text conventions of its configuration tables, and
// the few data-set steps every content item is made of.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DcmItem;
class DcmSequenceOfItems;

struct HDcmSRCode {
  std::string value;
  std::string scheme;
  std::string meaning;
  bool operator==(const HDcmSRCode& o) const { return value == o.value && scheme == o.scheme && meaning == o.meaning; }
  bool operator!=(const HDcmSRCode& o) const { return !(*this == o); }
  bool IsEmpty() const { return value.empty() && scheme.empty() && meaning.empty(); }
  // "value,scheme,meaning".
  std::string Text() const { return value + "," + scheme + "," + meaning; }
};

namespace SRToolkit {

// False (code unchanged) unless the text holds two commas.
bool ParseCode(const std::string& text, HDcmSRCode& code);
// Code Value, Coding Scheme Designator and Code Meaning (cut to 64
// characters) into the item; false without an item.
bool WriteCodeToItem(DcmItem* item, const std::string& value, const std::string& scheme, const std::string& meaning);
bool WriteCodeToItem(DcmItem* item, const HDcmSRCode& code);

// The fixed tables; each leaves the code unchanged when it answers false.
bool GetImageModeCode(const std::string& modeName, HDcmSRCode& code);
bool GetUnitCode(int32_t unit, HDcmSRCode& code);  // always true
bool GetEquationOrTableCode(int32_t kind, HDcmSRCode& code);
bool GetLateralityCode(const std::string& text, HDcmSRCode& code);
bool GetDerivationCode(int32_t kind, HDcmSRCode& code);

// Text conventions of the tables.
void TrimText(std::string& text);       // quotes, blanks, tabs, CR and LF at both ends
void NormalizeText(std::string& text);  // a code part by part, else the whole text
void SplitAtSemicolons(const std::string& text, std::vector<std::string>& pieces);
bool ParseKeyValue(const std::string& text, std::string& name, std::string& value);
void ParseKeyValueList(const std::string& text, std::map<std::string, std::string>& pairs);
bool IsDigitOrUnderscoreText(const std::string& text);
bool ParseUnsigned(const std::string& text, uint32_t& value);
// The decimal number (optional sign) at the start of a text; 0 without one.
int32_t LeadingNumber(const std::string& text);
// ";name=value" for each pair in name order, without the leading ';'.
std::string WriteKeyValueList(const std::map<std::string, std::string>& pairs);

// Data-set steps: a sequence of the tag in the item (the one there, or a
// new one), and a new item appended to a sequence.
DcmSequenceOfItems* AddSequence(DcmItem* item, uint16_t group, uint16_t element);
DcmItem* AddItem(DcmSequenceOfItems* sequence);
// A sequence of the tag holding one new item, which is returned.
DcmItem* AddSequenceItem(DcmItem* item, uint16_t group, uint16_t element);
void AddString(DcmItem* item, uint16_t group, uint16_t element, const std::string& text);

}  // namespace SRToolkit
