#pragma once
// The image menu's soft keys on the soft-key bar (object 864): for a menu
// kind it builds the package of the user's layout through the generator,
// with the imaging-mode titles the bar offers, and claims or updates the
// bar with it. A freeze remembers the page of keys the user had open live
// and an unfreeze back to that menu turns the bar to it again; within one
// menu the frozen page is remembered the same way.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HImgSoftKeyBar.h"

class HMultiButtonResApplicant;
class HMultiButtonPackageSpec;

class HMultiButtonFuncCtrl : public HObject, public HImgSoftKeyBar {
 public:
  static constexpr int32_t kObjectId = 864;
  // The request record holds this many titles.
  static constexpr int32_t kMaxTitles = 15;
  explicit HMultiButtonFuncCtrl(HObject* parent);
  ~HMultiButtonFuncCtrl() override;
  const char* GetClassName() const override { return "HMultiButtonFuncCtrl"; }

  void ShowSoftKeys(int32_t menuKind) override;
  void ReleaseBar() override;
  void RefreshBar() override;
  void AddMenuRows(int32_t menuKind, HMenuElemPackageSpec& menu) override;

  // The mode titles offered with the title's place among them, at most
  // kMaxTitles, the current title always among them.
  static int32_t BuildTitles(int32_t title, int32_t* out, int32_t& index);
  int32_t GetLastPageSet() const { return lastPageSet; }
  int32_t GetState() const { return state; }
  int32_t GetLivePage() const { return livePage; }
  int32_t GetFrozenPage() const { return frozenPage; }

 private:
  void ShowPackage(int32_t pageSet, const HMultiButtonPackageSpec& package, int32_t title);

  std::unique_ptr<HMultiButtonResApplicant> applicant;
  int32_t lastPageSet = -1;
  int32_t state = 0;
  bool stateChanged = false;
  int32_t livePage = -1;
  int32_t frozenPage = -1;
  int32_t livePageSet = -1;  // the menu whose live page livePage is
};

// Installs the maker of the image menu's soft-key holder.
void InstallImgSoftKeyBar();
