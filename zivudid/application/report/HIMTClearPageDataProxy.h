#pragma once
// Clearing the IMT worksheet's page: the stored results behind each of its
// row groups are deleted from the exam's measurements, by the group's IMT
// study and its side, wall and angle. Value items at the top (the IMT
// report's own) are left, so clearing the report's template deletes nothing.
class HDBInterface;
class HReportTemplate;

class HClearPageDataProxy {
 public:
  explicit HClearPageDataProxy(HDBInterface* target) : m_target(target) {}
  virtual ~HClearPageDataProxy() = default;
  HClearPageDataProxy(const HClearPageDataProxy&) = delete;
  HClearPageDataProxy& operator=(const HClearPageDataProxy&) = delete;
  // False always: the caller refreshes the page whatever was deleted.
  virtual bool ClearPageData() = 0;

 protected:
  HDBInterface* m_target;  // not owned
};

class HIMTClearPageDataProxy final : public HClearPageDataProxy {
 public:
  HIMTClearPageDataProxy(HDBInterface* target, const HReportTemplate* worksheet)
      : HClearPageDataProxy(target), m_template(worksheet) {}
  bool ClearPageData() override;

 private:
  const HReportTemplate* m_template;  // not owned
};
