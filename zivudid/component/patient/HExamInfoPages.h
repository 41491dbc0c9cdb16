#pragma once
// The application pages of the patient registration dialog, one per exam
// application. Each page is made with its fixed object id; the dialog that
// inserts it sets its parent, its form and whether it may be edited. The
// pages' controls and data handling come with the registration dialog.
#include <cstdint>

#include "zivudid/framework/widgets/HPageCtrl.h"

class HPatientInfoForm;
class HWidget;

// Exam types of the patient record.
enum HExamType : int32_t {
  EXAM_TYPE_OB = 0,
  EXAM_TYPE_GYN = 1,
  EXAM_TYPE_CARD = 2,
  EXAM_TYPE_VAS = 3,
  EXAM_TYPE_ABD = 4,
  EXAM_TYPE_URO = 5,
  EXAM_TYPE_SMP = 6,
  EXAM_TYPE_PED = 7,
  EXAM_TYPE_NONE = 8,
};

class HExamInfoPageBase : public HAbstractPage {
 public:
  explicit HExamInfoPageBase(int32_t id) : HAbstractPage(id) {}
  const char* GetClassName() const override { return "HExamInfoPageBase"; }
  void CreateContent() override {}
  // Record to inputs, and inputs back to the record; nothing by default.
  virtual void Load() {}
  virtual void Save() {}
  // What the page derives from the record; nothing by default.
  virtual void Recompute() {}
  // Whether the inputs may be taken on OK.
  virtual bool Validate() { return true; }
  virtual int32_t GetExamType() const = 0;
  // Enables or disables every input by the editable flag.
  virtual void ApplyEditable() = 0;

  void SetForm(HPatientInfoForm* form) { m_form = form; }
  HPatientInfoForm* GetForm() const { return m_form; }
  void SetEditable(bool on) { m_editable = on ? 1 : 0; }
  bool IsEditable() const { return m_editable != 0; }

 private:
  HPatientInfoForm* m_form = nullptr;  // not owned
  int32_t m_editable = 0;
};

// One application's page: its object id and its exam type.
template <int32_t kId, int32_t kType>
class HExamInfoPageOf : public HExamInfoPageBase {
 public:
  static constexpr int32_t kPageId = kId;
  HExamInfoPageOf() : HExamInfoPageBase(kId) {}
  int32_t GetExamType() const override { return kType; }
  void ApplyEditable() override {}
};

class HExamInfoPageGYN : public HExamInfoPageOf<33043, EXAM_TYPE_GYN> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageGYN"; }
};
class HExamInfoPageOB : public HExamInfoPageOf<33010, EXAM_TYPE_OB> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageOB"; }
};
class HExamInfoPagePED : public HExamInfoPageOf<33144, EXAM_TYPE_PED> {
 public:
  const char* GetClassName() const override { return "HExamInfoPagePED"; }
};
class HExamInfoPageSMP : public HExamInfoPageOf<33132, EXAM_TYPE_SMP> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageSMP"; }
};
class HExamInfoPageURO : public HExamInfoPageOf<33115, EXAM_TYPE_URO> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageURO"; }
};
class HExamInfoPageVAS : public HExamInfoPageOf<33093, EXAM_TYPE_VAS> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageVAS"; }
};

// The two pages with a height input keep the one the unit system chose.
template <int32_t kId, int32_t kType>
class HExamInfoPageWithHeight : public HExamInfoPageOf<kId, kType> {
 public:
  HWidget* GetHeightControl() const { return m_height; }
  void SetHeightControl(HWidget* control) { m_height = control; }

 private:
  HWidget* m_height = nullptr;  // the form's, not owned
};

class HExamInfoPageABD : public HExamInfoPageWithHeight<32991, EXAM_TYPE_ABD> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageABD"; }
};
class HExamInfoPageCARD : public HExamInfoPageWithHeight<33065, EXAM_TYPE_CARD> {
 public:
  const char* GetClassName() const override { return "HExamInfoPageCARD"; }
};
