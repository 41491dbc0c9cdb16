#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"

#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBHost.h"

namespace {

constexpr int32_t kChineseLanguage = 13;
constexpr const char* kUnicode = "ISO_IR 192";

size_t Replaced(const std::string& text, char mark) {
  size_t n = 0;
  for (char c : text) n += c == mark;
  return n;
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

bool ToLocal(const std::string& text, const std::string& term, std::string& local, int32_t vr) {
  local = text;
  if (DcmCharset::IsAscii(text)) return true;
  std::string utf8;
  bool read = DcmCharset::Decode(text, term, DcmCharset::KindOf(vr), utf8);
  local = GetDBHost().LocalFromUtf8(utf8);
  // The code page shows what it lacks as "?": the text is not what was sent.
  read = read && Replaced(local, '?') == Replaced(utf8, '?');
  if (!read)
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                          "HDicomText::ToLocal, a text of %zu bytes under \"%s\" is shown with "
                                          "replacements: not in that set, or not in the program's code page\n",
                                          text.size(), term.c_str());
  return read;
}

void ItemTextsToLocal(DcmItem& item, const std::string& term) {
  DcmCharset::ForEachText(item, term, [](DcmElement& e, const std::string& value, const std::string& set) {
    std::string local;
    ToLocal(value, set, local, e.GetVRCode());
    if (local != value) e.PutString(local.c_str());
  });
}

void ItemTextsToPeer(DcmItem& item, int32_t languageCode, bool labelAscii) {
  struct Text {
    DcmElement* element;
    std::string utf8, out;
  };
  std::vector<Text> texts;
  DcmCharset::ForEachText(item, "", [&](DcmElement& e, const std::string& value, const std::string&) {
    if (!DcmCharset::IsAscii(value)) texts.push_back({&e, GetDBHost().LocalToUtf8(value), {}});
  });
  if (texts.empty() && !labelAscii) return;
  std::string label = CharacterSetOfLanguage(languageCode);
  for (Text& t : texts)
    if (!DcmCharset::Encode(t.utf8, label, t.out)) {
      // One text the label cannot hold: the whole data set in UTF-8, which
      // holds them all.
      label = kUnicode;
      break;
    }
  for (Text& t : texts) t.element->PutString((label == kUnicode ? t.utf8 : t.out).c_str());
  item.PutString(0x0008, 0x0005, label.c_str());
}

void KeysToPeer(DcmItem& keys) {
  keys.PutString(0x0008, 0x0005, "");
  ItemTextsToPeer(keys, GetValidationLanguage(), false);
}

}  // namespace HDicomText
