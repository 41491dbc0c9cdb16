#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HSafeFile.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "pal/HLog.h"

namespace {

constexpr const char* kDefaultServiceFolder = "D:\\SERVICE\\";

void PutI32(uint8_t* p, int32_t v) { PutLE32(p, static_cast<uint32_t>(v)); }

void PutF32(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutLE32(p, bits);
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Each component a plain name: no "." or "..", no separators of the host.
bool PlainComponents(const std::string& relative) {
  size_t pos = 0;
  while (pos <= relative.size()) {
    size_t end = relative.find('\\', pos);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(pos, end - pos);
    if (part.empty() || part == "." || part == ".." || part.find_first_of("/:*?\"<>|") != std::string::npos)
      return false;
    pos = end + 1;
  }
  return true;
}

// The folder part of a system path, up to its last backslash.
std::string ParentOf(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

void FillParaSnapshot(const FeParaInfo& p, uint8_t out[kParaSnapshotBytes]) {
  std::memset(out, 0, kParaSnapshotBytes);
  PutI32(out + 0, p.CurScanMode);
  out[4] = static_cast<uint8_t>(p.Expand_Mode);
  PutI32(out + 5, p.TSI_Level);
  PutI32(out + 9, p.DisplayH_Level);
  PutI32(out + 13, p.SysDepth_Level);
  PutI32(out + 17, p.ApowerLevel);
  out[21] = static_cast<uint8_t>(p.TDI_Mode);
  PutI32(out + 22, p.B_Density);
  out[26] = static_cast<uint8_t>(p.THI_PN);
  PutI32(out + 27, p.B_Freq);
  PutI32(out + 31, p.B_SteerLevel);
  PutI32(out + 35, p.B_GainIndex);
  out[39] = static_cast<uint8_t>(p.Strovi_On);
  PutI32(out + 40, p.BUploadPointNum);
  PutI32(out + 44, static_cast<int32_t>(kParaSnapshotDotsPerLine));
  PutI32(out + 48, p.BRecvLineStart);
  PutI32(out + 52, p.BRecvLineEnd);
  PutI32(out + 56, p.Cur_DR_Level);
  for (int i = 0; i < 8; ++i) PutI32(out + 60 + 4 * i, p.DTGCLevel[i]);
  const int32_t colour[] = {p.C_Freq,        p.CFocusNo,          p.C_GainLevel,  p.C_PowerMode,
                            p.C_RecvLineStart, p.C_RecvLineEnd,   p.C_SteerLevel, p.C_Scale_Level,
                            p.C_SmoothLevel, p.VTP_Average_Level, p.C_FlowStatus, p.PacketSize_Level,
                            p.C_Density};
  for (size_t i = 0; i < std::size(colour); ++i) PutI32(out + 92 + 4 * i, colour[i]);
  PutF32(out + 144, p.C_FocusPosition_Rate);
  PutI32(out + 148, p.C_DispPointStart);
  PutI32(out + 152, p.C_DispPointEnd);
  PutI32(out + 156, p.CSSRUp);
  PutI32(out + 160, p.CSSRDown);
  PutI32(out + 164, p.V_TH_Level);
  PutI32(out + 168, p.PW_FocusNo);
  PutI32(out + 172, p.D_TxLineNum);
  PutF32(out + 176, p.PW_GatePos);
  PutF32(out + 180, p.PW_GateSize);
  PutI32(out + 184, p.PW_Freq);
  PutI32(out + 188, p.PW_SteerLevel);
  PutI32(out + 192, p.D_Scale_Level);
  // The Zivudid and the M transmit line.
  PutI32(out + 196, p.D_TxLineNum);
  PutI32(out + 200, p.M_TxLineNum);
  PutI32(out + 204, p.CM_Scale_Level);
  PutI32(out + 208, p.CM_UserPRT);
  PutF32(out + 212, p.CW_GatePos);
  out[216] = p.CW_DigitalPath ? 0 : 1;
  // The B receive lines as absolute numbers and the colour display lines.
  PutI32(out + 217, p.B_RecvLineFirst);
  PutI32(out + 221, p.B_RecvLineLast);
  PutI32(out + 225, p.C_DispLineStart);
  PutI32(out + 229, p.C_DispLineEnd);
  PutF32(out + 233, PodGetDepthStep() * static_cast<float>(p.DisplayH_Level + 2) * 10.0f);
  PutI32(out + 237, p.C_DispLineEnd);
  PutI32(out + 241, p.C_DispLineEnd);
  PutI32(out + 261, 1);
}

// ---------------------------------------------------------------- paths

std::string ConsoleServiceFolder() {
  const char* v = HEnvironmentConfig::Instance().GetValue("FE_CONSOLE_FOLDER");
  std::string folder = (v && *v) ? v : kDefaultServiceFolder;
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

bool ConsoleServiceAllowed(const char* what) {
  if (IsServiceShellAllowed()) return true;
  HLogFormat(HLogLevel::Warning, "Engineering console: %s refused without the service login\n", what ? what : "?");
  return false;
}

bool ResolveServicePath(const std::string& name, std::string& systemPath) {
  const std::string folder = ConsoleServiceFolder();
  std::string relative;
  if (HHostPath::HasDriveLetter(name)) {
    if (name.size() <= folder.size() || !SameText(name.substr(0, folder.size()), folder)) return false;
    relative = name.substr(folder.size());
  } else {
    relative = name;
  }
  if (relative.empty() || !PlainComponents(relative)) return false;
  std::string path = folder + relative;
  if (path.size() > kFilePacketNameMax) return false;
  // Through a link the file would land elsewhere.
  std::string host;
  if (!HHostPath::ToHost(path, host)) return false;
  systemPath = path;
  return true;
}

namespace {
// The folders a path's file goes into, those missing made; a drive's root
// ("X:\\") is there already.
bool MakeParentDirs(const std::string& path) {
  const std::string parent = ParentOf(path);
  HFileUtil util;
  return parent.size() < 4 || util.MakeDirs(parent.c_str());
}
}  // namespace

bool WriteServiceFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path;
  if (!ResolveServicePath(name, path)) return false;
  if (!MakeParentDirs(path)) return false;
  // The folders made must not have let a link in.
  if (!ResolveServicePath(name, path)) return false;
  HSafeFile file;
  if (!file.Open(path.c_str())) return false;
  if (!file.WriteAll(data, static_cast<int64_t>(size))) return false;
  return file.Commit();
}

// ---------------------------------------------------------------- packets

bool BuildFilePacket(HConsoleDataBlock& block, const char* path, const char* text) {
  std::string resolved;
  if (!path || !text || !ResolveServicePath(path, resolved)) return false;
  HFile file;
  if (!file.Open(resolved.c_str(), HFile::MODE_READ)) return false;
  int64_t size = file.GetSize();
  const size_t first = std::strlen(path) + 1, second = std::strlen(text) + 1;
  if (size < 0 || static_cast<uint64_t>(size) + kFilePacketHead + first + second > kFilePacketMaxBytes) return false;
  std::vector<uint8_t> bytes(kFilePacketHead + first + second + static_cast<size_t>(size), 0);
  PutLE32(&bytes[0], 0);
  PutLE32(&bytes[4], static_cast<uint32_t>(first));
  PutLE32(&bytes[8], static_cast<uint32_t>(first + second));
  std::memcpy(&bytes[kFilePacketHead], path, first);
  std::memcpy(&bytes[kFilePacketHead + first], text, second);
  uint8_t* data = bytes.data() + kFilePacketHead + first + second;
  int64_t done = 0;
  while (done < size) {
    int32_t got = file.Read(data + done, static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 20)));
    if (got <= 0) return false;
    done += got;
  }
  block.bytes = std::move(bytes);
  return true;
}

bool WriteFilePacket(const uint8_t* packet, uint32_t size) {
  if (!ConsoleServiceAllowed("a file packet")) return false;
  if (!packet || size < kFilePacketHead) return false;
  const uint32_t body = size - static_cast<uint32_t>(kFilePacketHead);
  const uint32_t nameAt = GetLE32(packet + 4), dataAt = GetLE32(packet + 8);
  if (nameAt >= body || dataAt > body) return false;
  const uint8_t* names = packet + kFilePacketHead;
  const void* end = std::memchr(names + nameAt, 0, body - nameAt);
  if (!end) return false;
  std::string name(reinterpret_cast<const char*>(names + nameAt));
  // The data begins after the name it claims to follow.
  if (name.empty() || static_cast<const uint8_t*>(end) - names >= static_cast<ptrdiff_t>(dataAt)) return false;
  return WriteServiceFile(name, names + dataAt, body - dataAt);
}

// ---------------------------------------------------------------- capture

bool CaptureImageData(HConsoleDataBlock& block) {
  if (!ConsoleServiceAllowed("the image capture")) return false;
  // The simulated board's image takes the writes from now on if it did not
  // already; without a board it is the only image there is.
  HMemSimIO& io = HMemSimIO::GetInstance();
  if (!io.IsRegisterImageEnabled()) io.SetRegisterImageEnabled(true);
  block.bytes = io.PackImage();
  return !block.bytes.empty();
}
