/*
 * Condenses many version texts into one short code. The constructor joins the start of the
 * software version, the versions of the items that are not left out and the FPGA text, takes the
 * MD5 digest of the result and turns every four hex digits into one character. HFpgaVersionText
 * supplies the last part from an INI file, or from the running versions when there is no such
 * file. The digest covers the joined text, so the order of the parts counts as much as their
 * values.
 */
#include "zivudid/application/maintenance/HSystemVersionCode.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMd5.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr uint32_t kBoardVersionRegister = 2;
constexpr int32_t kPresetVersionId = 0xF0F6;

// Items whose versions stand for no installed package of their own.
bool LeftOutOfCode(int32_t id) {
  // 0xF07D and 0xF07E are the running FPGA versions; they enter the code by way of the FPGA text
  // instead.
  static constexpr int32_t kIds[] = {0xF000, 0xF01E, 0xF01F, 0xF023, 0xF048, 0xF059, 0xF072, 0xF07B,
                                     0xF07D, 0xF07E, 0xF085, 0xF088, 0xF08A, 0xF08C, 0xF08D};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// The trailing run of digits, dots and question marks.
std::string NumericTail(const std::string& text) {
  // Walks back from the end, so "CE V1.2.?" gives "1.2.?" and a text that ends in a letter gives
  // an empty string.
  size_t from = text.size();
  while (from > 0 && (std::isdigit(static_cast<unsigned char>(text[from - 1])) || text[from - 1] == '.' ||
                      text[from - 1] == '?'))
    --from;
  return text.substr(from);
}

std::string RunningFpgaVersions() {
  HVersionItemManager& versions = HVersionItemManager::Instance();
  return versions.GetVersion(kRunningFpgaVersionId) + versions.GetVersion(kRunningFpgaCompVersionId);
}
}  // namespace

// The flag is set before anything can fail, so GetText does not try again after a failure. A false
// result leaves the running versions in m_text if the file is absent, and leaves m_text as it was
// on the later failures.
bool HFpgaVersionText::Compose() {
  m_composed = true;
  const char* folder = HEnvironmentConfig::Instance().GetValue("HardDisk_FPGA_Path");
  const std::string path = folder && *folder ? std::string(folder) + "FPGA_VER.INI" : std::string();
  if (path.empty() || !HFsObj().IsFileExist(path.c_str())) {
    m_text = RunningFpgaVersions();
    return false;
  }
  uint8_t board = 0;
  HMultiFunDev::Instance().ReadReg(kBoardVersionRegister, &board);
  std::string own = "FPGA_V_";
  // The upper four bits choose the section: 0x31 gives "FPGA_V_2", 0x10 and 0x20 give "FPGA_V_1".
  switch (board >> 4) {
    case 3:
      own += "2";
      break;
    case 1:
    case 2:
      own += "1";
      break;
    default:
      return false;
  }
  HIniProfile profile;
  if (!profile.Load(path.c_str())) return false;
  std::vector<std::string> sections;
  for (const std::string& name : profile.GetSections()) sections.push_back(ToUpperString(name));
  // Sorting the capitalised names makes the text independent of the order and the letter case of
  // the sections in the file.
  std::sort(sections.begin(), sections.end());
  std::string text;
  for (const std::string& section : sections) {
    if (strcasecmp(section.c_str(), own.c_str()) == 0) {
      text += RunningFpgaVersions();
      continue;
    }
    const char* main = profile.GetValue(section.c_str(), "MULTI_FPGA");
    const char* companion = profile.GetValue(section.c_str(), "MULTI_FPGA_COMP");
    // One incomplete set makes the whole text unreliable.
    if (!main || !companion) return false;
    text += main;
    text += companion;
  }
  m_text = text;
  return true;
}

void HFpgaVersionText::GetText(std::string& out) {
  if (!m_composed) Compose();
  out = m_text;
}

HSystemVersionCode::HSystemVersionCode() {
  const std::string software = kSystemSoftwareVersion;
  // Cuts at the first space, but after seven characters at the latest: "1.2.3 beta" gives "1.2.3".
  // Without a space, find returns a huge value and the limit of 7 applies.
  m_source = software.substr(0, std::min<size_t>(software.find(' '), 7));
  for (int32_t id : HVersionItemManager::Instance().Ids()) {
    if (LeftOutOfCode(id)) continue;
    const std::string version = HVersionItemManager::Instance().GetVersion(id);
    m_source += id == kPresetVersionId ? NumericTail(version) : version;
  }
  std::string fpga;
  HFpgaVersionText().GetText(fpga);
  m_source += fpga;
  Md5StringHex(m_source.c_str(), m_digest, sizeof m_digest);
  int32_t at = 0;
  for (int32_t group = 0; group < 8; ++group) {
    const std::string digits(m_digest + group * 4, 4);
    // Four hex digits reduced to 0 to 35, then to a digit or capital: "00ff" is 255, 255 % 36 is
    // 3, giving '3'; a remainder of 10 gives 'A'.
    const int32_t r = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 16) % 36);
    char c = static_cast<char>(r < 10 ? '0' + r : 'A' + r - 10);
    if (c == '0') c = '8';
    if (c == 'O') c = 'A';
    m_code[at++] = c;
    // Dots follow groups 1, 3 and 5, so eight characters, three dots and the terminator fill the
    // 12 bytes of m_code exactly.
    if (group % 2 == 1 && group < 7) m_code[at++] = '.';
  }
  m_code[at] = '\0';
}
