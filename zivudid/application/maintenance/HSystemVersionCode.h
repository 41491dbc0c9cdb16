#pragma once
// The system version code: eleven characters ("XX.XX.XX.XX", digits and
// capitals without 0 and O) digested from the software version, the data
// packages' versions and the FPGA images' versions, so that it changes
// whenever any of them does.
#include <cstdint>
#include <string>

// The FPGA images' versions of every board set that the FPGA data package's
// "FPGA_VER.INI" lists; the running board's own set answers with what the
// board runs. Composed on the first request, never again by the same object.
class HFpgaVersionText {
 public:
  void GetText(std::string& out);
  // True only when the file's route completed.
  bool Compose();

 private:
  bool m_composed = false;
  std::string m_text;
};

class HSystemVersionCode {
 public:
  HSystemVersionCode();
  const char* GetText() const { return m_code; }
  // The text that is digested (tests compare it with their own).
  const std::string& GetSource() const { return m_source; }

 private:
  std::string m_source;
  char m_digest[33] = {};
  char m_code[12] = {};
};

// The version items' ids of the images the main board runs.
constexpr int32_t kRunningFpgaVersionId = 0xF07D;
constexpr int32_t kRunningFpgaCompVersionId = 0xF07E;
