/*
 * Converts texts between the program's bytes and a peer's character set, with UTF-8 as the step
 * between. Reading hands DcmCharset a callback from UTF-8 to local bytes. Writing gathers the
 * non-ASCII texts, settles on one label for them all, and only then changes the item.
 */
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"

#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBHost.h"

namespace {

constexpr int32_t kChineseLanguage = 13;
constexpr const char* kUnicode = "ISO_IR 192";

}  // namespace

namespace HDicomText {

const char* CharacterSetOfLanguage(int32_t languageCode) {
  return languageCode == kChineseLanguage ? "GB18030" : "ISO_IR 100";
}

const char* LocalCharacterSet() { return CharacterSetOfLanguage(GetValidationLanguage()); }

void SetSpecificCharacterSet(DcmItem& item, int32_t languageCode) {
  item.PutString(0x0008, 0x0005, CharacterSetOfLanguage(languageCode));
}

namespace {
std::string FromUtf8(const std::string& utf8) { return GetDBHost().LocalFromUtf8(utf8); }
}  // namespace

bool ToLocal(const std::string& text, const std::string& term, std::string& local, int32_t vr) {
  return DcmCharset::ReadText(text, term, vr, FromUtf8, local);
}

void ItemTextsToLocal(DcmItem& item, const std::string& term) { DcmCharset::ReadItemTexts(item, term, FromUtf8); }

void ItemTextsToPeer(DcmItem& item, int32_t languageCode, bool labelAscii, const std::string& shared) {
  struct Text {
    DcmElement* element;
    std::string utf8, out;
  };
  std::vector<Text> texts;
  DcmCharset::ForEachText(item, "", [&](DcmElement& e, const std::string& value, const std::string&) {
    if (!DcmCharset::IsAscii(value)) texts.push_back({&e, GetDBHost().LocalToUtf8(value), {}});
  });
  if (texts.empty() && !labelAscii) return;
  const auto holdsAll = [&](const std::string& label) {
    // Each trial overwrites the outputs it reaches, so after a failed one they may mix two sets.
    for (Text& t : texts)
      if (!DcmCharset::Encode(t.utf8, label, t.out)) return false;
    return true;
  };
  // The label shared with an earlier request first, else the language's;
  // a text neither holds takes the whole data set to UTF-8, which holds
  // them all.
  std::string label = shared;
  if (label.empty() || !holdsAll(label)) label = CharacterSetOfLanguage(languageCode);
  // Under language 1 with no shared label, a Chinese name fails ISO_IR 100 and the label becomes
  // ISO_IR 192; the UTF-8 gathered earlier is then written, not the failed trial's output.
  if (!holdsAll(label)) label = kUnicode;
  for (Text& t : texts) t.element->PutString((label == kUnicode ? t.utf8 : t.out).c_str());
  item.PutString(0x0008, 0x0005, label.c_str());
}

void KeysToPeer(DcmItem& keys) {
  // Put in first because the call below returns early when the keys are all ASCII: the element
  // then stays empty, while a non-ASCII key gets it overwritten with the chosen label.
  keys.PutString(0x0008, 0x0005, "");
  ItemTextsToPeer(keys, GetValidationLanguage(), false);
}

}  // namespace HDicomText
