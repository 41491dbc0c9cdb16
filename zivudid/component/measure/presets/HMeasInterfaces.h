#pragma once
// The interfaces through which the measurement side reaches the application,
// each kept in a process-wide holder; the exam-mode store installs the
// application's implementations.
#include <string>
#include <vector>

#include "zivudid/component/report/presets/HReportTemplate.h"

template <class T>
class HInterfaceHolder {
 public:
  bool Has() const { return m_held != nullptr; }
  T* Get() const { return m_held; }
  // Setting another implementation deletes the one held before.
  void Set(T* impl) {
    if (impl != m_held) delete m_held;
    m_held = impl;
  }
  void DeleteHeld() { Set(nullptr); }
  ~HInterfaceHolder() { delete m_held; }

 private:
  T* m_held = nullptr;
};

class HMeasImgInterface {
 public:
  virtual ~HMeasImgInterface() = default;
};
class HShapeDrawerInterface {
 public:
  virtual ~HShapeDrawerInterface() = default;
};
class HMeasPatientInfoAccessor {
 public:
  virtual ~HMeasPatientInfoAccessor() = default;
};
class HMeasPatientInterface {
 public:
  virtual ~HMeasPatientInterface() = default;
};
class HMeasFactoryImp {
 public:
  virtual ~HMeasFactoryImp() = default;
};

class HMeasPresetInfoAccessor {
 public:
  virtual ~HMeasPresetInfoAccessor() = default;
  virtual void GetExamReportTemplateId(int32_t examModeId, std::string& id) = 0;
  // New, caller-owned copies.
  virtual HReportTemplate* GetReportTemplate(const std::string& id) = 0;
  virtual void GetReportTemplates(HReportTemplateList& list) = 0;
  // The store keeps its own copies; false when it refuses the list.
  virtual bool SaveReportTemplates(const HReportTemplateList& list) = 0;
  // The ids of the exam modes the measurement packages are offered to.
  virtual void GetExamModeIds(std::vector<int32_t>& ids) { ids.clear(); }
};

HInterfaceHolder<HMeasImgInterface>& GetMeasImgInterfaceHolder();
HInterfaceHolder<HShapeDrawerInterface>& GetShapeDrawerInterfaceHolder();
HInterfaceHolder<HMeasPatientInfoAccessor>& GetMeasDataSourceHolder();
HInterfaceHolder<HMeasPatientInterface>& GetMeasPatientInterfaceHolder();
HInterfaceHolder<HMeasPresetInfoAccessor>& GetMeasPresetInfoAccessorHolder();
HInterfaceHolder<HMeasFactoryImp>& GetMeasFactoryHolder();

// The report template an exam mode uses: the accessor's answer, else the
// exam mode's shipped template, else the id of the first template of all.
std::string ExamReportTemplateId(int32_t examModeId);
