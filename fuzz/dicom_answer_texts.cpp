// Texts of a peer's answers read into the program's code page: any bytes in
// any named set become the program's own bytes or stay as they were. Byte 0
// picks the program's language (odd: simplified Chinese); then lines: the
// answer's Specific Character Set, then values (PN and LO in turn); lines
// starting with '>' are values of one item of a sequence, whose own first
// line may name a set of its own with ">=".
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/src/HCharsetCodec.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientVerifiers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool installed = (InstallDatabaseHost(), true);
  (void)installed;
  const int32_t language = data[0] % 2 ? 13 : 1;
  SetValidationLanguage(language);
  HCharsetCodecRegistry::Instance().SelectForLanguage(language);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  DcmDataset answer;
  auto* steps = new DcmSequenceOfItems(DcmTag(0x0040, 0x0100, EVR_SQ), 0);
  auto* step = new DcmItem();
  uint16_t element = 0x1000, inner = 0x1000;
  size_t at = 0;
  for (int32_t line = 0; at <= text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string value = text.substr(at, end - at);
    at = end + 1;
    if (line == 0) {
      answer.PutString(0x0008, 0x0005, value.c_str());
    } else if (value.rfind(">=", 0) == 0) {
      step->PutString(0x0008, 0x0005, value.c_str() + 2);
    } else if (!value.empty() && value[0] == '>') {
      step->PutString(0x0032, inner++, value.c_str() + 1);
    } else {
      answer.PutString(0x0010, (element++ % 2) ? 0x0010 : 0x1000, value.c_str());
    }
    if (element > 0x1100 || inner > 0x1100) break;
  }
  steps->Append(step);
  answer.Insert(steps, true);
  HDicomText::ItemTextsToLocal(answer);
  std::string local;
  HDicomText::ToLocal(text, "GB18030", local);
  HDicomText::ToLocal(text, "ISO_IR 192", local);
  return 0;
}
