/*
 * Feeds the imaging pipeline: it fetches packages from the PCI board or, when no board is open,
 * from the data source, and hands them to the parser together with the B/colour and volume
 * processors. OnCommand starts and stops the run and chooses the processing that B/colour data
 * goes through. The device class below passes block reads and events to the board driver and turns
 * reports into messages for the application thread. The last part writes the parameters of the
 * active modes as text files into a private folder, when a command asks for it.
 */
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HParamText.h"
#include "zivudid/peripheral/file/HHostPath.h"

#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"
#include "zivudid/framework/arch/HMsgManager.h"

// The owner may be null; otherwise it must still exist when the destructor reports back to it.
HImgPreProcImp::HImgPreProcImp(HImgFactoryImp* owner)
    : m_volume(ProgramVolumeCollector()), m_raw(kRawBytes), m_owner(owner) {}

HImgPreProcImp::~HImgPreProcImp() {
  if (m_owner) m_owner->ForgetPreProc(this);
}

// Kinds 4 to 6 with a request below 512 go straight to the parser and return its result. The rest
// is chosen by request number alone, and gives 1 even when the number is unknown, so that result
// does not show that anything was done.
int32_t HImgPreProcImp::OnCommand(uint32_t request, int32_t kind, intptr_t argument) {
  // Zivudid commands reach the parser only below the request numbers.
  if (kind >= 4 && kind <= 6 && request < 512) return m_parser.OnZivudidCommand(request, kind, argument);
  HPreProcAlgmHolder& holder = m_bc.Holder();
  switch (request) {
    case 1025:
      // Start of imaging: the processing is chosen by whether colour is on, and the packet count
      // and the source begin afresh, so numbers from the previous run do not carry over into this
      // one.
      holder.Reset(g_bModeC.load());
      SetRunning(1);
      m_parser.ResetProcessors();
      HFeImgParam::GetInstance().m_nPacketCount = 0;
      m_source.Reset();
      break;
    case 1026:
      SetRunning(0);
      m_parser.Stop();
      break;
    case 1031:
      m_parser.SetDump(argument != 0);
      break;
    case 1041:
      if (argument > 0) {
        // The 2-D cine is emptied before the wide view takes over, so that frames of the normal
        // view do not stay in it. If the cine cannot be accessed the switch goes ahead all the
        // same. The access object lives only for this statement and is gone before the holder is
        // changed.
        if (HCineMemoryAccess cine(CINE_KIND_2D, HBaseImgParam::GetInstance()->GetCurBcSn()); cine) cine->Reset();
        holder.UseWideView(static_cast<int32_t>(argument));
        holder.Reset(false);
      } else {
        // Zero or a negative argument leads back to normal B/colour processing, as request 1079
        // does.
        holder.UseBC();
      }
      break;
    case 1079:
      holder.UseBC();
      break;
    case 1050:
      // The saver's 2-D part of a prospective cine (null withdraws it).
      SetBcSaveTarget(reinterpret_cast<HBackFile*>(argument));
      break;
    case 1061:
      DumpParameters();
      break;
    case 1071:
      m_parser.SetEcgLoopCounter(reinterpret_cast<void*>(argument));
      break;
    case 1078:
      // Cleared before the switch, so that a flag left by an earlier capture is not taken for the
      // end of the new one.
      HFeImgParam::GetInstance().m_bCaptureDone = 0;
      holder.UseGlimtap();
      break;
    default:
      break;
  }
  return 1;
}

// One step of the read loop: fetch a package, then parse it. False covers both a read that brought
// nothing and a package the parser refused. The event index matters only to the board.
bool HImgPreProcImp::ReadAndParse(int32_t eventIndex) {
  uint8_t* buffer = m_parser.GetBuffer();
  int32_t length = 0;
  // Asked at every read, so a board that opens or closes changes the path from the next package
  // on. The board fills a fixed block of 1 MiB, while the source reports the length it wrote.
  if (HRealDevice* device = HRealDevice::GetInstance(); device && device->IsBoardOpen()) {
    if (!device->ReadBlock(buffer, 0x100000, eventIndex)) return false;
    length = 0x100000;
  } else if (!m_source.ReadFrame(buffer, m_parser.GetBufferSize(), &length)) {
    return false;
  }
  // The two processors travel as plain integers, so the parser has to turn them back into exactly
  // these types; PollAndParse must pass the same pair in the same order.
  return m_parser.Parse(buffer, length, reinterpret_cast<intptr_t>(&m_bc), reinterpret_cast<intptr_t>(&m_volume));
}

// Uses a buffer of its own, so a poll does not overwrite the package that ReadAndParse placed in
// the parser's buffer.
bool HImgPreProcImp::PollAndParse() {
  int32_t length = 0;
  if (!m_source.Poll(m_raw.data(), kRawBytes, &length)) return false;
  return m_parser.Parse(m_raw.data(), length, reinterpret_cast<intptr_t>(&m_bc), reinterpret_cast<intptr_t>(&m_volume));
}

// With a pollMs of 2 the pause is 2 ms on a bitstream link and 20 ms on another, where polling
// faster would bring nothing.
int32_t HImgPreProcImp::RawPollPauseMs(int32_t pollMs) {
  // Only a bitstream link delivers time-line packages to the poll; another
  // link becomes one only when a probe is connected, far slower than this.
  constexpr int32_t kOtherLinkPauseMs = 20;
  return m_source.PollsOnThisLink() ? pollMs : kOtherLinkPauseMs;
}

bool HRealDeviceImp::ReadBlock(void* buffer, int32_t size, int32_t eventIndex) {
  return HBackboneDev::Instance().ReadRegisters(buffer, size, eventIndex);
}

bool HRealDeviceImp::SetDataEvent(HOperationSystem::HEvent* event) {
  // The event is registered only with an open board; without one the result is false and the
  // driver is not given the event.
  return HBackboneDev::Instance().IsOpen() && HBackboneDev::Instance().RegisterEvent(event);
}

bool HRealDeviceImp::ClearDataEvent() { return HBackboneDev::Instance().ReleaseEvent(); }

// Lost packages are reported on every link: USB probes have no board, and
// their losses matter as much.
void HRealDeviceImp::ReportPackageLost() { PostToAppThread(MAIL_PACKAGE_LOST, 0, 0); }

bool HRealDeviceImp::IsBoardOpen() { return HBackboneDev::Instance().IsOpen(); }

void HRealDeviceImp::ReportSaveStatus(int32_t status, int32_t value) {
  // The status is cut to 16 bits, so 65537 would arrive as 1; only the value has the wider field.
  // It is packed with the ticket being reported, which ties the message to its request.
  PostToAppThread(MAIL_SAVE_STATUS, static_cast<uint16_t>(status),
                  SaveStatusData(value, HRealImgCmd::GetInstance().ReportingTicket()));
}

void HRealDeviceImp::NotifyProgress(int32_t value, int32_t kind) {
  // Here the kind takes the 16-bit field and the value the wide one, the reverse of the parameter
  // order.
  PostToAppThread(MAIL_DEVICE_PROGRESS, static_cast<uint16_t>(kind), value);
}

void HRealDeviceImp::ReportSweepSpeed() { PostToAppThread(MAIL_SWEEP_SPEED, 0, 0); }

void HRealDeviceImp::ReportOptimised() { PostToAppThread(MAIL_SPEC_OPTIMISED, 0, 0); }

// ------------------------------------------------------------ parameter dump

namespace {

// The dumps live in a folder of their own that only this user can write, so
// nobody can put a link where a dump file will be opened.
constexpr const char* kDumpFolder = "ParamDump";

// Returns a descriptor of the dump folder that the caller must close, or -1. Later files are
// opened relative to it, so they land in the folder checked here even if its path is changed
// meanwhile.
int OpenPrivateDumpFolder() {
  const char* temp = HEnvironmentConfig::Instance().GetValue("PresetTempDir");
  std::string host;
  if (!temp || !HHostPath::ToHost(temp, host)) return -1;
  const int parent = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (parent < 0) return -1;
  // The result is not looked at, because the folder usually exists from an earlier dump; whether
  // it can be used is decided by the open and the checks below.
  mkdirat(parent, kDumpFolder, 0700);
  const int dir = openat(parent, kDumpFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  close(parent);
  if (dir < 0) return -1;
  struct stat st {};
  // Tests the opened folder itself, not its name. It must belong to the effective user and give
  // group and others no rights: 0700 passes, while 0750 leaves 050 under the mask and is refused.
  if (fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    close(dir);
    return -1;
  }
  return dir;
}

// Replaces the file's earlier contents. The mode 0600 applies only when the file is created; an
// existing one keeps its own.
bool WriteDump(int dir, const char* name, const std::string& text) {
  const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The close comes first in the condition so that it also runs after a failed write. A short
  // write or a failing close makes the dump count as not written.
  return close(fd) == 0 && ok;
}

template <class Writer>
std::string Text(Writer write) {
  std::ostringstream out;
  write(out);
  return out.str();
}

// The record is formatted under the lock and the finished text returned, so the lock is not held
// while the file is written.
std::string BcBackEnd() {
  HBeImgParam& be = *HBeImgParam::GetInstance();
  be.Lock();
  const std::string text = Text([&](std::ostream& o) { WriteBcBackEndText(o, *be.GetRecord(0)); });
  be.Unlock();
  return text;
}

std::string AmBackEnd() {
  const HRealAMImgBePara* am = HBeImgParam::GetAmPara(0);
  // Without AM parameters the text is empty; DumpParameters then still writes an empty file and
  // counts it.
  if (!am) return {};
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> points{};
  // Only the copying of the points needs the AM lock; the text is made from the copy afterwards.
  HBeImgParam::LockAm(0);
  HBeImgParam::GetAmSampleDotCoord(0, points.data());
  HBeImgParam::UnlockAm(0);
  return Text([&](std::ostream& o) { WriteAmBackEndText(o, *am, points.data()); });
}

}  // namespace

// Writes up to two files for each active mode and returns how many succeeded. With only B and PW
// on that is 4, with only AM on it is 1; 0 also stands for a folder that could not be opened.
int32_t HImgPreProcImp::DumpParameters() {
  const int dir = OpenPrivateDumpFolder();
  if (dir < 0) return 0;
  HFeImgParam& fe = HFeImgParam::GetInstance();
  // The texts are functions, not strings, so the parameters of a mode that is off are not read at
  // all. A null feName marks a mode with no front-end file.
  struct Mode {
    bool on;
    const char* feName;
    const char* beName;
    std::function<std::string()> feText, beText;
  };
  const auto zivudid = [](const HZivudidFePara& r, const HGapFillPara* gaps) {
    return Text([&](std::ostream& o) { WriteZivudidFrontEndText(o, r, gaps); });
  };
  const Mode modes[] = {
      {g_bModeB || g_bModeC, "BC_fe_param.txt", "BC_be_param.txt",
       [&] { return Text([&](std::ostream& o) { WriteBcFrontEndText(o, fe.m_Bc); }); }, BcBackEnd},
      {g_bModeM, "M_fe_param.txt", "M_be_param.txt",
       [&] { return Text([&](std::ostream& o) { WriteMFrontEndText(o, fe.m_M); }); },
       [] { return Text([](std::ostream& o) { WriteMBackEndText(o, *HBeImgParam::GetMPara(0)); }); }},
      {g_bModeAM, nullptr, "AM_be_param.txt", nullptr, AmBackEnd},
      {g_bModePw, "PW_fe_param.txt", "PW_be_param.txt", [&] {
         // The gap settings are copied into a local that lives until the text is finished, so the
         // pointer passed on stays valid. CW has none and passes null.
         const HGapFillPara gaps = fe.CopyGapFill();
         return zivudid(fe.m_Pw, &gaps);
       },
       [] { return Text([](std::ostream& o) { WriteZivudidBackEndText(o, *HBeImgParam::GetPwPara(0)); }); }},
      {g_bModeCw, "CW_fe_param.txt", "CW_be_param.txt", [&] { return zivudid(fe.m_Cw, nullptr); },
       [] { return Text([](std::ostream& o) { WriteZivudidBackEndText(o, *HBeImgParam::GetCwPara(0)); }); }},
      {g_bModeEcg, "Ecg_fe_param.txt", "Ecg_be_param.txt",
       [&] { return Text([&](std::ostream& o) { WriteEcgFrontEndText(o, fe.m_Ecg); }); },
       [] { return Text([](std::ostream& o) { WriteEcgBackEndText(o, 0); }); }},
      {g_bModeVolume || g_bModeLiveVolume, "Volume_fe_param.txt", "Volume_be_param.txt",
       [&] { return Text([&](std::ostream& o) { WriteVolumeFrontEndText(o, fe.m_Volume, fe.m_VolumeRate.load()); }); },
       [] {
         return Text([](std::ostream& o) {
           WriteVolumeBackEndText(o, HBaseImgParam::Get3DWindowOn(0), HBaseImgParam::Get3DBlackMap(0));
         });
       }},
      {g_bModeCm, "CM_fe_param.txt", "CM_be_param.txt",
       [&] { return Text([&](std::ostream& o) { WriteCmFrontEndText(o, fe.m_Cm); }); },
       [] { return Text([](std::ostream& o) { WriteCmBackEndText(o, *HBeImgParam::GetCmPara(0)); }); }},
  };
  int32_t written = 0;
  for (const Mode& m : modes) {
    if (!m.on) continue;
    // The name is tested first, because AM's front-end function is empty and calling it would
    // throw. One failed file does not stop the others.
    if (m.feName && WriteDump(dir, m.feName, m.feText())) ++written;
    if (WriteDump(dir, m.beName, m.beText())) ++written;
  }
  close(dir);
  return written;
}
