#include "zivudid/application/Gui/HExamMultiButton.h"

#include <memory>

#include "zivudid/application/Gui/HMultiButtonResApplicant.h"

UExamMultiButton::UExamMultiButton(int32_t index, const std::string& name)
    : HCmdMultiButton(kFunctionId), m_index(index) {
  SetText(name.c_str());
}

void UExamMultiButton::Press(int32_t) {
  if (IsDisabled()) return;
  SendMail(HProbeSelectDlg::kObjectId, HProbeSelectDlg::kChooseExamMail, 0, m_index);
}

namespace {
// One dialog at a time holds the bar; its package and its request.
struct Offer {
  HProbeSelectDlg* dialog = nullptr;
  std::unique_ptr<HMultiButtonPackageSpec> package;
  std::unique_ptr<HMultiButtonResApplicant> applicant;
};
Offer& TheOffer() {
  static Offer offer;
  return offer;
}
}  // namespace

void OfferExamSoftKeys(HProbeSelectDlg& dialog, const HProbeSelectDlg::MultiFuncGroup* group) {
  Offer& o = TheOffer();
  if (!group) {
    if (o.dialog != &dialog) return;
    if (o.applicant) o.applicant->Release(RES_TAG_ANY);
    o = Offer{};
    return;
  }
  if (o.dialog != &dialog) {
    if (o.applicant) o.applicant->Release(RES_TAG_ANY);
    o.applicant = std::make_unique<HMultiButtonResApplicant>(&dialog);
    o.dialog = &dialog;
  }
  auto package = std::make_unique<HMultiButtonPackageSpec>();
  for (const HProbeSelectDlg::MultiFuncDesc& d : group->exams)
    package->AddButton(new UExamMultiButtonSpec(d.row, d.name, d.data));
  o.package = std::move(package);
  o.applicant->Apply(o.package.get(), nullptr, 0, RES_DEFAULT_PRIORITY);
}

const HMultiButtonPackageSpec* OfferedExamSoftKeys() { return TheOffer().package.get(); }
