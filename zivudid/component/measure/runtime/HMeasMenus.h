#pragma once
// The study menus: a cascading menu of the study's title, one page of its
// item entries and the entries that switch to other studies. Every entry is
// a slot of the measurement menu function package, addressed to the
// measurement manager, so choosing one mails the manager.
#include <cstdint>
#include <memory>

class HMenuElemSpec;
class HMenuElemPackageSpec;
class HMeasStudyDefEx;
class HMeasMenuItemList;

// Builds the menu of an application package's study: its title offers the
// same-kind studies of the exam's other application packages.
class HMeasMenuBuilder {
 public:
  HMeasMenuBuilder(int32_t studyId, const HMeasStudyDefEx* study, const HMeasMenuItemList& list, uint32_t modeMask);
  HMeasMenuBuilder(const HMeasMenuBuilder&) = delete;
  HMeasMenuBuilder& operator=(const HMeasMenuBuilder&) = delete;
  virtual ~HMeasMenuBuilder() = default;
  // The title's entries that switch to other studies; true when any was added.
  virtual bool AddSwitchEntries(HMenuElemPackageSpec& title);
  // The slots of the package are filled afresh.
  std::unique_ptr<HMenuElemSpec> BuildSpec();
  // The "PW Scope" choice (mail 3442, second mail 3443) in the package's
  // next slot, which the next entry takes again: it shows no row.
  void AddScopeEntry();

 protected:
  int32_t m_studyId;
  const HMeasStudyDefEx* m_study;
  const HMeasMenuItemList& m_list;
  uint32_t m_modeMask;
};

// A caliper study's title offers the caliper studies of the other image
// modes on screen, when there are at least two.
class HCaliperMeasMenuBuilder final : public HMeasMenuBuilder {
 public:
  using HMeasMenuBuilder::HMeasMenuBuilder;
  bool AddSwitchEntries(HMenuElemPackageSpec& title) override;
};

// The parameter item of the automatic trace's scope.
constexpr int32_t MEAS_MAIL_PW_SCOPE = 3442;
constexpr int32_t MEAS_MAIL_PW_SCOPE_CHANGED = 3443;

// Entry flags of the function items.
constexpr uint8_t MEAS_ENTRY_DISABLED = 0x02;
constexpr uint8_t MEAS_ENTRY_MEASURED = 0x04;

// The menu of a study; the slots of the package are filled afresh. Null for
// a list whose header kind names no layout.
std::unique_ptr<HMenuElemSpec> BuildStudyMenu(int32_t studyId, const HMeasStudyDefEx* study,
                                              const HMeasMenuItemList& list, uint32_t modeMask, bool application);

// The package a kind starts with in an exam mode: kind 1 the application
// packages, kind 0 the caliper packages; the last one marked default, else
// (application packages) the exam mode's own one when it offers it, else
// the first; -1 when the exam mode offers none.
int32_t DefaultPackageFor(int32_t kind, int32_t examModeId);

// The application package an exam mode stands for: the one of its
// application, and in an obstetric exam the OB package of the exam's
// species; -1 when the exam mode is not known.
int32_t OwnPackageOfExamMode(int32_t examModeId);

// Whether the package is the OB package of a species other than the exam's
// (whose items the exam's animal is never offered).
bool IsObPackageOfAnotherSpecies(int32_t packageId);

// The exam mode the image interface reports; -1 without one.
int32_t MeasCurrentExamMode();

// The "Result" switch among the function package's items: a parameter item
// (kind 19) that asks the manager whether results are shown (26436) and
// tells 3439 when switched. Registered once beside the items taken from the
// top (the pad's stay where they are); its id, -1 when the top is full.
int32_t RegisterResultEntry();
