/*
 * Formats progress lines, records platform errors and cleans peer text for the framework log.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"

#include <cstdarg>
#include <cstdio>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

namespace DcmNetLog {
void Trace(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Passed as an argument, not as the format, so percent signs in the finished text are not read
  // again. Text beyond 1023 characters is cut off.
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "%s", text);
}

void RecordPlatformError(const char* text) {
  IDcmPALFactory* f = DcmPALFactory();
  IDcmPALErr* e = f->GetErrorObject();
  DcmLastErrorRecord::GetInstance().SetErrorCodeWithLog(e ? e->GetLastError() : 0, text);
  f->ReleaseErrorObject(e);
}

std::string Clean(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Unsigned, so bytes from 0x80 up do not count as control characters: "a\nb" becomes "a?b",
    // while accented text stays.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}
}  // namespace DcmNetLog
