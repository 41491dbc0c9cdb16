/*
 * Keeps two copies of the node's configuration, one that the fields are read into and one as it
 * was loaded, and finds unsaved changes by comparing them. SetConfig fills both copies and the
 * fields. Apply checks the field texts, reads them into the working copy, sets the log level and
 * last mails that copy to the manager; a refused check or log level ends it before the mail. The
 * loaded copy changes in SetConfig alone, so an edited page counts as changed until a
 * configuration is loaded again.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPageParts.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"

using namespace DcmFrmDataStruct;
using namespace HDcmPageParts;

namespace {

const char* const kLogEntries[] = {"No log", "Service result log", "Service process log", "All log"};
const char* const kAssociationEntries[] = {"1", "2", "3"};
constexpr uint32_t kAllLog = 0xFFFF;
constexpr const char* kDefaultPdu = "16384";

// The inverse of LevelOfEntry for the four levels on offer: 65535 selects entry 3, and 3 itself,
// being no level here, falls to entry 0.
int32_t EntryOfLevel(int32_t level) {
  switch (level) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case static_cast<int32_t>(kAllLog): return 3;
    default: return 0;
  }
}

}  // namespace

// Entries 0 to 2 are their own level. Everything else gives the full mask, so a selection of -1
// reads as "All log", not as "No log".
uint32_t HDcmLocalPresetDlg::LevelOfEntry(int32_t entry) { return entry >= 0 && entry < 3 ? static_cast<uint32_t>(entry) : kAllLog; }

HDcmLocalPresetDlg::HDcmLocalPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y)
    : HPanelCtrl(parent, objectId, x, y, kPageWidth, kPageHeight) {
  CreateChildMailQueue(32);
  AddSetupPageGround(this);
  const Origin local = Group(this, 0, "Localhost DICOM Service Property(Including SCU and SCP)", 20, 40, 779, 291);
  Label(this, local, "AE Title", 30, 60);
  m_ae = Edit(this, local, kAeTitle, 190, 50, 195, 40, 16, new HDcmNameVerifier);
  Label(this, local, "Port", 30, 140);
  m_port = Edit(this, local, kPort, 190, 130, 195, 40, 8, new HDcmIntVerifier(1, 65535));
  Label(this, local, "PDU", 30, 220);
  m_pdu = Edit(this, local, kPdu, 190, 210, 195, 40, 8, new HDcmIntVerifier(1, 65536));
  Label(this, local, "TLS Port", 420, 60, 130);
  m_tlsPort = Edit(this, local, kTlsPort, 560, 50, 195, 40, 8, new HDcmIntVerifier(0, 65535));
  const struct {
    int32_t id, y;
    const char* text;
  } files[] = {{kCaFile, 110, "CA File"}, {kCertFile, 170, "Certificate"}, {kKeyFile, 230, "Private Key"}};
  for (size_t i = 0; i < 3; ++i) {
    Label(this, local, files[i].text, 420, files[i].y + 10, 130);
    m_tlsFiles[i] = Edit(this, local, files[i].id, 560, files[i].y, 195, 40, 255, nullptr);
  }
  const Origin log = Group(this, 0, "Log Setting", 20, 340, 779, 161);
  Label(this, log, "File Name", 30, 45);
  m_fileName = Edit(this, log, kFileName, 190, 40, 195, 23, 64, nullptr);
  m_fileName->SetReadOnly(true);
  Label(this, log, "Log Level", 30, 100);
  m_logLevel = Combo(this, log, kLogLevel, 190, 96, 195, 23, kLogEntries, 4);
  // The storage provider's settings travel with the configuration; the
  // page does not offer them.
  const Origin storage{20, 510};
  m_storageScp = GetDialogFactory(0)->CreateCheckBox(this, kStorageScp, storage.x + 30, storage.y + 20, 211, 26);
  m_storageScp->SetText(Translate("Enable Image Storage SCP"));
  HDcmPageParts::KeepHidden(m_storageScp);
  m_associations = Combo(this, storage, kAssociations, 320, 80, 71, 24, kAssociationEntries, 3);
  HDcmPageParts::KeepHidden(m_associations);
  m_apply = GetDialogFactory(0)->CreateButton(this, kApply, 672, 660, 130, 45);
  m_apply->SetText(Translate("Apply"));
}

void HDcmLocalPresetDlg::SetConfig(const DcmLocalConfig& config) {
  // Both copies are set before any field, since ShowLogFileName reads the working one.
  m_working = config;
  m_saved = config;
  m_ae->SetText(config.associate.aeTitle);
  m_pdu->SetText(std::to_string(config.associate.maxPDU).c_str());
  m_port->SetText(std::to_string(config.associate.port).c_str());
  // The selection has to precede ShowLogFileName, which decides by the selected entry whether a
  // name is shown.
  m_logLevel->SetCurSel(static_cast<int16_t>(EntryOfLevel(config.service.logLevel)));
  ShowLogFileName();
  // Port 0 is shown as an empty field, and CheckTls and ReadControls turn the empty field back
  // into 0.
  m_tlsPort->SetText(config.service.tlsPort ? std::to_string(config.service.tlsPort).c_str() : "");
  ShowTlsFields(config.associate.tls, m_tlsFiles);
  m_storageScp->SetCheck(config.service.imageStorageSCP);
  const int32_t associations = config.service.simultaneousAssociations;
  // The entries count from 1 and the selection from 0: 3 associations select index 2. A value
  // outside 1 to 3, such as 7, selects index 0, which ReadControls reads back as 1.
  m_associations->SetCurSel(static_cast<int16_t>(associations >= 1 && associations <= 3 ? associations - 1 : 0));
}

// Looks the field up by its control id; null for an id that is not one of the three file fields.
HEditText* HDcmLocalPresetDlg::TlsFile(int32_t id) const {
  for (HEditText* e : m_tlsFiles)
    if (e && e->GetObjectId() == id) return e;
  return nullptr;
}

// With "No log" selected the field is empty, but the name stays in the working copy and returns
// once another level is chosen.
void HDcmLocalPresetDlg::ShowLogFileName() {
  m_fileName->SetText(m_logLevel->GetCurSel() > 0 ? m_working.service.logFileName.c_str() : "");
}

void HDcmLocalPresetDlg::OnChildMail(HChildMessage& record) {
  if (record.senderId == kApply && record.mailId == WN_CLICK) {
    Apply();
    return;
  }
  if (record.senderId == kLogLevel && record.mailId == COMBO_MAIL_CHOSEN) {
    ShowLogFileName();
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

bool HDcmLocalPresetDlg::CheckPort() {
  const int64_t port = WholeNumberOf(TextOf(m_port));
  // Text that is no whole number arrives as -1 and fails the lower bound, so it needs no case of
  // its own.
  if (port < 1 || port > 65535) {
    ShowErrorBoxUi(Translate("Illegal Port. Port should be between 1 and 65535."));
    m_port->SetText(kDefaultPort);
    return false;
  }
  // The system's own services listen there.
  if (port == 2000) {
    ShowErrorBoxUi(Translate("Port 2000 is reserved by system. Please try another."));
    m_port->SetText(kDefaultPort);
    return false;
  }
  return true;
}

bool HDcmLocalPresetDlg::CheckPdu() {
  const int64_t pdu = WholeNumberOf(TextOf(m_pdu));
  // The sign is tested before the cast, because -1 as uint32_t would become 4294967295 and reach
  // the length check as a huge value.
  if (pdu < 0 || !IsValidMaxPduLength(static_cast<uint32_t>(pdu))) {
    ShowErrorBoxUi(Translate("PDU is wrong. PDU is between 16384 and 65536. 32768 is the best."));
    m_pdu->SetText(kDefaultPdu);
    return false;
  }
  return true;
}

bool HDcmLocalPresetDlg::CheckTls() {
  const char* text = TextOf(m_tlsPort);
  const int64_t port = *text ? WholeNumberOf(text) : 0;
  const int64_t plain = WholeNumberOf(TextOf(m_port));
  // 0 stands for no TLS listener and is exempt from the comparison with the plain port. With both
  // fields at 104 the port is refused, as the two listeners cannot share it.
  if (port < 0 || port > 65535 || port == 2000 || (port != 0 && port == plain)) {
    ShowErrorBoxUi(Translate("Illegal TLS Port. It should be between 1 and 65535 and differ from the Port."));
    return false;
  }
  // Read into a local, so a refused field leaves the working copy as it was.
  DcmTlsSettings tls;
  if (!ReadTlsFields(port != 0, m_tlsFiles, tls, true)) return false;
  // The certificate is demanded only when there is a TLS port; with port 0 the empty field passes.
  if (port != 0 && tls.certFile.empty()) {
    ShowErrorBoxUi(Translate("TLS: the listener needs its certificate and private key."));
    return false;
  }
  return true;
}

void HDcmLocalPresetDlg::ReadControls(DcmLocalConfig& config) {
  // The whole field is compared, so nothing of an older title may stay
  // behind the terminator.
  std::memset(config.associate.aeTitle, 0, sizeof config.associate.aeTitle);
  // At most one byte less than the array is copied, so the last zero of the memset remains as the
  // terminator.
  std::memcpy(config.associate.aeTitle, TextOf(m_ae), std::min<size_t>(std::strlen(TextOf(m_ae)), sizeof config.associate.aeTitle - 1));
  config.associate.maxPDU = static_cast<uint32_t>(HDcmIntVerifier::ReadNumber(TextOf(m_pdu)));
  config.associate.port = static_cast<uint16_t>(HDcmIntVerifier::ReadNumber(TextOf(m_port)));
  config.service.logLevel = static_cast<int32_t>(LevelOfEntry(m_logLevel->GetCurSel()));
  config.service.imageStorageSCP = m_storageScp->GetCheck();
  // Entry index 0 stands for one association, the reverse of the step in SetConfig.
  config.service.simultaneousAssociations = m_associations->GetCurSel() + 1;
  const char* tlsPort = TextOf(m_tlsPort);
  config.service.tlsPort = static_cast<uint16_t>(*tlsPort ? HDcmIntVerifier::ReadNumber(tlsPort) : 0);
  // Unchecked here: Apply checks the files before anything is stored.
  ReadTlsFields(config.service.tlsPort != 0, m_tlsFiles, config.associate.tls, false);
}

bool HDcmLocalPresetDlg::Apply() {
  // Both checks run before either result is looked at, so a wrong port and a wrong PDU length are
  // reported in one go. CheckTls follows only when both pass, as it compares against the plain
  // port.
  const bool portOk = CheckPort();
  const bool pduOk = CheckPdu();
  if (!portOk || !pduOk || !CheckTls()) return false;
  ReadControls(m_working);
  // Set ahead of the mail, so a refused level leaves the stored configuration alone. The loaded
  // copy is untouched too, and the edits still count as unsaved.
  if (!SetDicomLogLevel(static_cast<uint32_t>(m_working.service.logLevel))) {
    ShowErrorBoxUi(Translate(
        "Thers is an error occuerd when apply the log setting.please retry again or set log level to 'No log.'"));
    return false;
  }
  // The manager stores it and loads this page again.
  SendMail(HDcmMng::kObjectId, DCM_MAIL_LOCAL_APPLY, 0, reinterpret_cast<intptr_t>(&m_working));
  return true;
}

bool HDcmLocalPresetDlg::HasUnsavedChanges() {
  // Overwrites the working copy with the fields as they stand, without the checks of Apply; the
  // loaded copy is the reference.
  ReadControls(m_working);
  const DcmAssociateParam& a = m_working.associate;
  const DcmAssociateParam& b = m_saved.associate;
  // The arrays are compared over their full size, bytes after the terminator included, which is
  // why ReadControls clears the title first.
  const bool sameAssociation = std::memcmp(a.aeTitle, b.aeTitle, sizeof a.aeTitle) == 0 &&
                               std::memcmp(a.host, b.host, sizeof a.host) == 0 && a.port == b.port &&
                               std::memcmp(a.deviceName, b.deviceName, sizeof a.deviceName) == 0 &&
                               a.maxPDU == b.maxPDU;
  // The storage provider's two settings are left out of the comparison, as their controls stay
  // hidden.
  return !sameAssociation || m_working.service.logLevel != m_saved.service.logLevel ||
         m_working.service.tlsPort != m_saved.service.tlsPort || !(a.tls == b.tls);
}
