#pragma once
// Shared helpers of the DICOM library tests: the platform factory and the
// dictionary, a temporary drive tree, running the DCMTK tools as peers.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

extern char** environ;

namespace dicomtest {

// What the DICOM library's assertion hook reported, for tests that install
// RecordAssertion and check what it saw.
inline std::vector<std::string>& RecordedAssertions() {
  static std::vector<std::string> seen;
  return seen;
}
inline void RecordAssertion(const char* condition, const char*, int) { RecordedAssertions().push_back(condition); }

inline void InstallPlatform() {
  MyDcmPALFactory::Install();
  DcmDict::Instance().Load(true);
}

// Runs a program with an argument vector (no shell); answers its exit status
// and collects standard output and error.
// Runs a peer tool; its exit code (-1 when it could not run), with standard
// output and error in *output.
inline int RunTool(const std::vector<std::string>& args, std::string* output = nullptr) {
  ProgramResult run = RunProgram(args, "", {}, true);
  if (output) *output = run.out;
  return run.status;
}

inline bool ToolAvailable(const char* name) { return ProgramAvailable(name); }

// dcmdump's complaints about what it read.
inline bool HasWarnings(const std::string& dump) {
  return dump.find("W: ") != std::string::npos || dump.find("E: ") != std::string::npos;
}

// A writable memory stream large enough for test data sets.
inline std::vector<uint8_t> Encode(DcmObject& obj, int32_t xfer, int32_t enc, size_t capacity = 1 << 20) {
  DcmMemBuffer out(false, capacity);
  obj.TransferInit();
  const DcmStatus& s = obj.Write(out, xfer, enc);
  EXPECT_EQ(s, DCM_NORMAL);
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetEnd());
}

// Reads a Part 10 file by its system path; null on failure.
inline DcmFile* ReadFile(const std::string& path, DcmFileBuffer** keepStream = nullptr) {
  DcmFileBuffer* stream = new DcmFileBuffer(path.c_str(), true);
  if (!stream->Open()) {
    delete stream;
    return nullptr;
  }
  DcmFile* file = new DcmFile();
  file->TransferInit();
  const DcmStatus& s = file->Read(*stream);
  if (s != DCM_NORMAL) {
    delete file;
    delete stream;
    return nullptr;
  }
  if (keepStream) *keepStream = stream;
  else delete stream;
  return file;
}

inline const DcmStatus& WriteFile(DcmFile& file, const std::string& path, int32_t xfer,
                                  int32_t enc = EET_ExplicitLength) {
  DcmToolkit::MakeFoldersOfPath(path.c_str());
  DcmFileBuffer stream(path.c_str(), false);
  if (!stream.Open()) return DCM_ERR_FILE_OPEN;
  file.TransferInit();
  const DcmStatus& s = file.Write(stream, xfer, enc);
  stream.Close();
  return s;
}

}  // namespace dicomtest
