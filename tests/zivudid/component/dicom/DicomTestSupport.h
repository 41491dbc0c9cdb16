#pragma once
// Shared helpers of the DICOM library tests: the platform factory and the
// dictionary, a temporary drive tree, running the DCMTK tools as peers.
#include <gtest/gtest.h>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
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

// Failures name the status, not its bytes.
inline void PrintTo(const DcmStatus& s, std::ostream* os) {
  *os << "status " << s.GetModule() << ":" << s.GetCode() << (s.IsError() ? " (error)" : s.IsWarning() ? " (warning)" : "");
}

namespace dicomtest {

// What the DICOM library's assertion hook reported, for tests that install
// RecordAssertion and check what it saw.
inline std::vector<std::string>& RecordedAssertions() {
  static std::vector<std::string> seen;
  return seen;
}
inline void RecordAssertion(const char* condition, const char*, int) { RecordedAssertions().push_back(condition); }

// The threads of this process now (a finished component leaves none).
inline int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// The thread count once it has come down to expected, or what it is after
// a bounded wait: a thread already joined stays listed for a moment, until
// the kernel has let go of it.
inline int SettledThreadCount(int expected) {
  int n = ThreadCount();
  for (int i = 0; i < 2000 && n > expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = ThreadCount();
  }
  return n;
}

inline void InstallPlatform() {
  MyDcmPALFactory::Install();
  DcmDict::Instance().Load(true);
}

// A test that runs on the platform and records the library's assertions.
class AssertionRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlatform();
    DcmSetAssertHandler(&RecordAssertion);
    RecordedAssertions().clear();
  }
  void TearDown() override { DcmSetAssertHandler(nullptr); }
};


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

// Runs a peer tool on a thread of its own while this thread calls turn
// every 5 ms (bounded), as the application loop serves what the tool asks.
inline int RunToolWithTurns(const std::vector<std::string>& args, const std::function<void()>& turn,
                            std::string* output = nullptr) {
  std::atomic<bool> done{false};
  int status = -1;
  std::string text;
  std::thread tool([&] {
    status = RunTool(args, &text);
    done = true;
  });
  for (int i = 0; i < 6000 && !done; ++i) {
    turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  tool.join();
  if (output) *output = text;
  return status;
}

inline std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The pixel data DCMTK itself extracts (dcmdump +W): the native value, or one
// file per fragment of an encapsulated value (offset table first), in order.
inline std::vector<std::vector<uint8_t>> DcmtkPixelItems(const std::string& file, const std::string& folder) {
  mkdir(folder.c_str(), 0700);
  std::string out;
  EXPECT_EQ(RunTool({"dcmdump", "+W", folder, file}, &out), 0) << out;
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strstr(e->d_name, ".raw")) names.push_back(e->d_name);
    closedir(d);
  }
  // Names end in ".<element number>.raw"; numeric order is item order.
  auto number = [](const std::string& n) {
    size_t end = n.rfind(".raw"), dot = n.rfind('.', end - 1);
    return std::atoi(n.substr(dot + 1, end - dot - 1).c_str());
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
  std::vector<std::vector<uint8_t>> items;
  for (const std::string& n : names) items.push_back(Slurp(folder + "/" + n));
  return items;
}

inline std::vector<uint8_t> DcmtkNativePixels(const std::string& file, const std::string& folder) {
  auto items = DcmtkPixelItems(file, folder);
  return items.size() == 1 ? items[0] : std::vector<uint8_t>();
}

// The pixels OpenJPEG decodes from one JPEG 2000 codestream: the last bytes
// of the picture file it writes (after the header); empty on failure.
inline std::vector<uint8_t> OpenJpegPixels(const std::vector<uint8_t>& codestream, const std::string& base,
                                           size_t bytes) {
  const std::string j2k = base + ".j2k", pnm = base + (bytes % 3 == 0 ? ".ppm" : ".pgm");
  std::ofstream(j2k, std::ios::binary)
      .write(reinterpret_cast<const char*>(codestream.data()), static_cast<std::streamsize>(codestream.size()));
  std::string out;
  EXPECT_EQ(RunTool({"opj_decompress", "-i", j2k, "-o", pnm}, &out), 0) << out;
  std::vector<uint8_t> image = Slurp(pnm);
  if (image.size() < bytes) return {};
  return std::vector<uint8_t>(image.end() - static_cast<long>(bytes), image.end());
}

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
  DcmToolkit::MakeDirectories(path.c_str());
  DcmFileBuffer stream(path.c_str(), false);
  if (!stream.Open()) return DCM_ERR_FILE_OPEN;
  file.TransferInit();
  const DcmStatus& s = file.Write(stream, xfer, enc);
  stream.Close();
  return s;
}

}  // namespace dicomtest
