#pragma once
// The Setup page of this node's DICOM identity: AE title, port and maximum
// PDU length, and the level of the DICOM log. Apply checks the port and the
// PDU length, sets the log level at once and hands the configuration to the
// DICOM manager, which stores it and moves the listener. Beside them, the
// listener's TLS port (none: no TLS listener) with its certificate and
// private key, and the CA its clients must be signed by (none: any client).
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HCheckBox;
class HComboBox;
class HEditText;

class HDcmLocalPresetDlg : public HPanelCtrl {
 public:
  enum Control : int32_t {
    kApply = 0x8000,
    kAeTitle = 32769,
    kPort = 32770,
    kPdu = 32771,
    kFileName = 32772,
    kStorageScp = 32773,
    kAssociations = 32774,
    kLogLevel = 32781,
    kTlsPort = 32782,
    kCaFile = 32783,
    kCertFile = 32784,
    kKeyFile = 32785,
  };
  static constexpr int32_t kObjectId = 948;

  HDcmLocalPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HDcmLocalPresetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  bool HasUnsavedChanges() override;
  void SaveChanges() override { Apply(); }

  void SetConfig(const DcmFrmDataStruct::DcmLocalConfig& config);
  // False when a check refused a field or the log level was refused.
  bool Apply();
  HEditText* AeTitle() const { return m_ae; }
  HEditText* Port() const { return m_port; }
  HEditText* Pdu() const { return m_pdu; }
  HEditText* FileName() const { return m_fileName; }
  HComboBox* LogLevel() const { return m_logLevel; }
  HWidget* ApplyButton() const { return m_apply; }
  HEditText* TlsPort() const { return m_tlsPort; }
  HEditText* TlsFile(int32_t id) const;
  // The configuration level of each log level entry, in entry order.
  static uint32_t LevelOfEntry(int32_t entry);

 private:
  bool CheckPort();
  bool CheckPdu();
  // The TLS port and files: none, or a port other than the plain one with
  // the listener's certificate and key.
  bool CheckTls();
  void ReadControls(DcmFrmDataStruct::DcmLocalConfig& config);
  void ShowLogFileName();

  DcmFrmDataStruct::DcmLocalConfig m_working, m_saved;
  HEditText* m_ae = nullptr;
  HEditText* m_port = nullptr;
  HEditText* m_pdu = nullptr;
  HEditText* m_fileName = nullptr;
  HComboBox* m_logLevel = nullptr;
  HComboBox* m_associations = nullptr;
  HCheckBox* m_storageScp = nullptr;
  HWidget* m_apply = nullptr;
  HEditText* m_tlsPort = nullptr;
  HEditText* m_tlsFiles[3] = {};
};
