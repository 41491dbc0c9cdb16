#pragma once
// The rows of the IMT report: one table row per measured vessel site (its
// maximum, mean and the mean's standard deviation), the average of the
// sites' means, and the exam's comment texts; and the four risk factors the
// report shows beside the patient data. Application thread only.
#include <memory>
#include <string>
#include <vector>

class HDBInterface;
class HPatientRecord;
class HReportDataManager;
class HReportItemDataDef;
class HReportTemplate;

class HIMTReportRow {
 public:
  virtual ~HIMTReportRow() = default;
  virtual bool IsTableRow() const { return false; }
  virtual bool IsFindingRow() const { return false; }
  virtual bool IsClinicCommentRow() const { return false; }
  virtual bool IsPageTitleRow() const { return false; }
  virtual bool IsTableLabel() const { return false; }
};

class HIMTPageTitleRow final : public HIMTReportRow {
 public:
  bool IsTableRow() const override { return true; }
  bool IsPageTitleRow() const override { return true; }
};

// A measured site: the report item (not owned) and its row number from 1.
class HIMTCommonReportRow final : public HIMTReportRow {
 public:
  HIMTCommonReportRow(const HReportItemDataDef* item, int32_t index) : item(item), index(index) {}
  bool IsTableRow() const override { return true; }
  const HReportItemDataDef* item;
  int32_t index;
};

class HIMTReportTableLabel final : public HIMTReportRow {
 public:
  explicit HIMTReportTableLabel(std::string text) : text(std::move(text)) {}
  bool IsTableLabel() const override { return true; }
  std::string text;
};

class HIMTClinicCommentReportRow final : public HIMTReportRow {
 public:
  explicit HIMTClinicCommentReportRow(std::string caption) : caption(std::move(caption)) {}
  bool IsClinicCommentRow() const override { return true; }
  std::string caption;
};

// One of the report's stored texts (8053 prompt, 8054 comments, 8055
// findings).
class HIMTFindingReportRow final : public HIMTReportRow {
 public:
  HIMTFindingReportRow(HDBInterface* database, int32_t dataId, std::string caption)
      : m_database(database), m_dataId(dataId), caption(std::move(caption)) {}
  bool IsFindingRow() const override { return true; }
  int32_t GetDataId() const { return m_dataId; }
  // The text the IMT report keeps for the item replaces `out`, also an
  // empty one; without a stored text (or without a database) `out` keeps
  // what it held.
  void GetText(std::string& out) const;

 private:
  HDBInterface* m_database;
  int32_t m_dataId;

 public:
  std::string caption;
};

// The rows of one exam's IMT report, in the order they print: the title
// row, a row per item of the template's root, the average label and an
// empty one, then the clinic comments and the texts the template's
// switches keep (findings, prompt, comments).
class HIMTReportRowList {
 public:
  // The template (its items made by the IMT report template creator) must
  // outlive the list; the exam's data give the clinic comments (may be
  // null).
  HIMTReportRowList(HDBInterface* database, const HReportTemplate& reportTemplate);
  const std::vector<std::unique_ptr<HIMTReportRow>>& Rows() const { return m_rows; }
  // The means' average, three decimals and "mm"; empty without any mean.
  const std::string& AverageText() const { return m_average; }

 private:
  std::vector<std::unique_ptr<HIMTReportRow>> m_rows;
  std::string m_average;
};

// The risk factors by the keys templates ask for them ("Smoker",
// "Diabetes", "Total Cholesterol", "HDL Cholesterol", any letter case); any
// other key, or a factor not given, leaves `out` as it was.
class HIMTPatientInfoQueryProxy {
 public:
  explicit HIMTPatientInfoQueryProxy(const HPatientRecord& record) : m_record(record) {}
  void Query(const std::string& key, std::string& out) const;
  // Whether the key names one of the four factors.
  static bool IsRiskKey(const std::string& key);

 protected:
  virtual void QuerySmoker(std::string& out) const = 0;
  virtual void QueryDiabetes(std::string& out) const = 0;
  virtual void QueryTotalCholesterol(std::string& out) const = 0;
  virtual void QueryHdlCholesterol(std::string& out) const = 0;
  ~HIMTPatientInfoQueryProxy() = default;
  const HPatientRecord& m_record;
};

// The factors as the exam's study keeps them: yes 1, no 2; cholesterol
// values as whole numbers above 0, without their unit.
class HIMTReportPatientInfoQueryProxy final : public HIMTPatientInfoQueryProxy {
 public:
  using HIMTPatientInfoQueryProxy::HIMTPatientInfoQueryProxy;

 protected:
  void QuerySmoker(std::string& out) const override;
  void QueryDiabetes(std::string& out) const override;
  void QueryTotalCholesterol(std::string& out) const override;
  void QueryHdlCholesterol(std::string& out) const override;
};
