#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"

#include <iconv.h>

#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBHost.h"

namespace {

constexpr int32_t kChineseLanguage = 13;

// The iconv name of a single-byte or one-code set; null for what this side
// does not read (code extensions among them).
const char* IconvName(const std::string& term) {
  static const struct {
    const char* term;
    const char* name;
  } kSets[] = {{"", "ISO-8859-1"},           {"ISO_IR 6", "ISO-8859-1"},   {"ISO_IR 100", "ISO-8859-1"},
               {"ISO_IR 101", "ISO-8859-2"}, {"ISO_IR 109", "ISO-8859-3"}, {"ISO_IR 110", "ISO-8859-4"},
               {"ISO_IR 144", "ISO-8859-5"}, {"ISO_IR 127", "ISO-8859-6"}, {"ISO_IR 126", "ISO-8859-7"},
               {"ISO_IR 138", "ISO-8859-8"}, {"ISO_IR 148", "ISO-8859-9"}, {"ISO_IR 192", "UTF-8"},
               {"GB18030", "GB18030"},       {"GBK", "GBK"}};
  for (const auto& s : kSets)
    if (term == s.term) return s.name;
  return nullptr;
}

// The term of a value such as "GB18030" or " ISO_IR 192 ": the one set of a
// single-valued attribute, its spaces trimmed.
std::string TermOf(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool ToUtf8(const std::string& text, const char* from, std::string& utf8) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> out(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size(), outLeft = out.size();
  char* to = out.data();
  const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (ok) utf8.assign(out.data(), static_cast<size_t>(to - out.data()));
  return ok;
}

bool IsText(int32_t vr) {
  return vr == EVR_SH || vr == EVR_LO || vr == EVR_ST || vr == EVR_LT || vr == EVR_PN || vr == EVR_UT;
}

}  // namespace

namespace HDicomText {

const char* CharacterSetOfLanguage(int32_t languageCode) {
  return languageCode == kChineseLanguage ? "GB18030" : "ISO_IR 100";
}

const char* LocalCharacterSet() { return CharacterSetOfLanguage(GetValidationLanguage()); }

void SetSpecificCharacterSet(DcmItem& item, int32_t languageCode) {
  item.PutString(0x0008, 0x0005, CharacterSetOfLanguage(languageCode));
}

bool ToLocal(const std::string& text, const std::string& term, std::string& local) {
  local = text;
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return true;
  const char* from = IconvName(TermOf(term));
  std::string utf8;
  if (!from || !ToUtf8(text, from, utf8)) return false;
  local = GetDBHost().LocalFromUtf8(utf8);
  return true;
}

void ItemTextsToLocal(DcmItem& item, const std::string& term) {
  std::string own;
  const std::string& set = item.FindString(0x0008, 0x0005, own) ? own : term;
  for (uint32_t i = 0; i < item.Card(); ++i) {
    DcmElement* e = item.GetElement(i);
    if (!e) continue;
    if (auto* seq = dynamic_cast<DcmSequenceOfItems*>(e)) {
      for (uint32_t k = 0; k < seq->Card(); ++k)
        if (DcmItem* inner = seq->GetItem(k)) ItemTextsToLocal(*inner, set);
      continue;
    }
    char* value = nullptr;
    if (!IsText(e->GetVRCode()) || !e->GetString(value).IsGood() || !value) continue;
    std::string local;
    if (ToLocal(value, set, local) && local != value) e->PutString(local.c_str());
  }
}

}  // namespace HDicomText
