#include "zivudid/application/UltraSys/Para/HParaDisplay.h"

#include <cstdio>

#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

std::atomic<bool> HParaDisplay::s_debugInfo{false};

void HParaDisplay::OnMail(HMessage& r) {
  if (r.mailId != kDebugInfoMail) {
    HObject::OnMail(r);
    return;
  }
  if (r.param == 0) {
    s_debugInfo = false;
    SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
    return;
  }
  s_debugInfo = true;
  // The help bar takes its text as a resource applied for.
  const auto scanMode = static_cast<int32_t>(SendMail(SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, ParaOp::kQuery, 0));
  char text[96];
  std::snprintf(text, sizeof text, "Scan mode %d  Frame rate %.1f Hz", scanMode, GetFeRegImage().GetFrameRate());
  m_text = text;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(m_text.c_str()));
}
