#pragma once
// What the front-end computation tells imaging-side objects of values it
// worked out (scales, display ranges, PRFs, receive lines, batch brackets):
// each notice is one fixed mail from a temporary sender, so the computation
// needs none of the receivers. Publishing notices send in the name of a
// parameter object (its fixed id) with the value-notification parameter, so
// subscribers that filter on that sender take them. Holds nothing.
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

struct FeAcousticOutput;



namespace FeNotice {
// Receivers.
constexpr int32_t kCmScale = 3712;
constexpr int32_t kCScale = 3625;
constexpr int32_t kCProbeFrq = 3626;
constexpr int32_t kPwProbeFrq = 3628;
constexpr int32_t kModeProbeFrq = 3664;
constexpr int32_t kFrameRate = 3612, kFrameRateMail = 24397;
constexpr int32_t kMiti = 3685;
constexpr int32_t kVolumeCaptureRate = 3496;
constexpr int32_t kProbeSlotManager = 3663;
// The probe slot manager's mails: choose a probe (its slot written at the
// data's address), select the slot of the probe in data, switch slot param
// to probe data, the current slot (op 4 sets it, op 9 asks), check the
// connection, show an abnormal connection (param), choose probe and exam
// (slot, probe, exam written at data), an unsupported slot (data), and the
// slots of an exam mode's name (param 255) or of a probe.
constexpr int32_t kSlotChooseProbe = 24335;
constexpr int32_t kSlotSelectProbe = 24338;
constexpr int32_t kSlotSwitch = 24339;
constexpr int32_t kSlotCurrent = 24464;
constexpr int32_t kSlotCheckConnection = 24470;
constexpr int32_t kSlotAbnormalConnection = 24523;
constexpr int32_t kSlotChooseProbeAndExam = 24552;
constexpr int32_t kSlotUnsupported = 24553;
constexpr int32_t kSlotFindProbe = 24562;
// The parameter of a value notification.
constexpr uint16_t kValueChanged = 65;
// Parameter operations: set and query.
constexpr uint16_t kOpSet = 4;
constexpr uint16_t kOpQuery = 9;
constexpr uint16_t kOpReset = 69;
constexpr uint16_t kOpRecalculate = 83;
// B display parameters the range refresh goes through, with their mails.
constexpr int32_t kBDispDensity = 3594, kBDispDensityMail = 24368;
constexpr int32_t kBDispLineRange = 3610, kBDispLineRangeMail = 24367;
constexpr int32_t kBDispPointRange = 3657, kBDispPointRangeMail = 24431;
constexpr int32_t kHolderBatchOpen = 24453, kHolderBatchClose = 24454;
constexpr int32_t kProbeExamRequest = PROBE_MAIL_EXAM_REQUEST;
constexpr int32_t kFeExamMode = 3586, kFeExamModeMail = EXAM_PARAM_MAIL_MODE;
}  // namespace FeNotice

class HFeNotifier {
 public:
  static HFeNotifier& GetInstance();

  // --- to one receiver ---
  void SetCMScale(const void* value);
  void SetCScale(int32_t value);
  void SetPwScale(int32_t level);
  void SetPwScaleLimit(const void* value);
  void SetCProbeFrq(const void* value);
  void SetPwProbeFrq(const void* value);
  void SetModeProbeFrq(const void* value);
  // Frames per second; the parameter reads the float the data points to.
  void SetFrameRate(float value);
  // The whole index record: MI, TIS, TIB, the fourth index and the words
  // after them.
  void SetMiti(const FeAcousticOutput& record);
  // Volumes a second; the capture rate parameter reads the float the data
  // points to.
  void SetVolumeCaptureRate(float value);
  void SendProbeSlotRequest(uint16_t param, intptr_t data);
  void SendProbeSlotNotice();
  // The slot manager is told 1 for false, 0 for true.
  void SendProbeSlotFlag(bool on);
  void SendProbeSlotMode(int32_t mode);
  void BeginHolderBatch();
  void EndHolderBatch();
  void SendParaChangeBeginNotice();
  void SendImageInactive();
  void SendPostParaChangeBegin();
  void SendPostParaChangeEnd();
  // An empty text clears the help bar.
  void ShowHelpText(const char* text);

  // --- published in a parameter's name ---
  // Two 16-bit values: the second in the high half, the first in the low.
  void PublishBRecvLines(int32_t first, int32_t second);
  void PublishDisplayRange(int32_t first, int32_t second);
  // The first in the high half.
  void PublishRange1966(int32_t first, int32_t second);
  void PublishCPrf(int32_t value);
  void PublishDPrf(int32_t value);
  void PublishCwPrf(int32_t value);
  // The CW frequency index, as the CW frequency parameter would.
  void PublishCwProbeFrq(int32_t index);

  // --- sequences ---
  // The B display density, lines and point range are reset and worked out
  // again from the new front-end values, while the holders keep their
  // images: the density and point range the user had are set back after.
  void RefreshBDisplayRanges();
  // The displayed lines again, the density kept.
  void RefreshBDisplayLines();
  // Asks the imaging root, through the chief controller, to take the
  // current socket, probe and exam again; the root re-initialises when
  // either differs from what it runs with. Posted: the record is read
  // later, and the next request overwrites it.
  void NotifyProbeGeneralInfo();
  const int32_t* LastProbeExamRequest() const { return m_request; }

 private:
  HFeNotifier() = default;
  int32_t m_request[3] = {};
};
