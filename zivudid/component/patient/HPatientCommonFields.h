#pragma once
// The block of exam fields every application page carries whatever the
// application: accession number, diagnostician, operator, referring
// physician and a comment. The page places the block, chooses which of it
// shows, and reads and writes the record through it.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HComboBox;
class HEditText;
class HExtEditBox;
class HPatientRecord;

// The dialog's three lists of names offered by the combo boxes:
// diagnosticians, referring physicians, operators.
using HPatientNameLists = std::vector<std::vector<std::string>>;

class HPatientInfoCommonFieldPanel : public HPanelCtrl {
 public:
  enum Id : int32_t {
    kSplitLineId = 0x8000, kOperatorLabelId = 0x8001, kDiagnosticianLabelId = 0x8002, kCommentLabelId = 0x8003,
    kAccessionLabelId = 0x8004, kDiagnosticianId = 0x8005, kRefPhysicianLabelId = 0x8006, kRefPhysicianId = 0x8007,
    kAccessionId = 0x8008, kCommentId = 0x8009, kOperatorId = 0x800A,
  };
  static constexpr uint16_t kAccessionLongest = 16;
  static constexpr int32_t kNameLongest = 64, kCommentLongest = 1024;

  // loginInForce: the operator is the logged-in user's and not edited here.
  HPatientInfoCommonFieldPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool loginInForce);
  const char* GetClassName() const override { return "HPatientInfoCommonFieldPanel"; }

  // Limits and input rules; leaves the comment alone on show.
  void InitFields();
  // The comment becomes a CR LF comment box reaching down to 10 pixels
  // above the panel's bottom (or the page's, where the page ends first).
  void ReplaceCommentBox();
  void SetFieldsEditable(bool editable);

  // Lists into the combo boxes, then the record's five texts.
  void Load(const HPatientRecord& record, const HPatientNameLists* lists);
  // The five texts back into the record, each name into its list.
  void Save(HPatientRecord& record, HPatientNameLists* lists);

  HEditText* GetAccession() const { return m_accession; }
  HComboBox* GetDiagnostician() const { return m_diagnostician; }
  HComboBox* GetRefPhysician() const { return m_refPhysician; }
  HComboBox* GetOperator() const { return m_operator; }
  // The comment box in use: the plain one until InitFields replaces it.
  HWidget* GetComment() const { return m_comment; }

 private:
  bool m_loginInForce;
  HEditText* m_accession = nullptr;
  HComboBox* m_diagnostician = nullptr;
  HComboBox* m_refPhysician = nullptr;
  HComboBox* m_operator = nullptr;
  HWidget* m_comment = nullptr;
};
