#pragma once
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"

// A data parameter held at 0 while a reason to hold it lasts: the value is
// kept aside and comes back once no reason is left, whichever come and go.
// A member's own reasons are its SetAside; a hold mail, where it has one
// (op 4, data 1 holds and 0 releases), is one more, and its op 9 answers
// whether that mail holds it (the panel's rules grey its row while it does).
// Each look at the reasons while one stands holds 0 again. Where the member
// parks settings, a setting that comes while the value is held is kept for
// then and steps are refused; otherwise they reach the value as ever.
class HHeldDataParameter : public HDataParameter {
 public:
  static constexpr int32_t kNoHoldMail = -1;
  enum class WhileHeld : uint8_t { kParkSettings, kTakeSettings };
  HHeldDataParameter(HObject* parent, int32_t id, int32_t holdMail, WhileHeld settings)
      : HDataParameter(parent, id), m_holdMail(holdMail), m_settings(settings) {}
  bool IsOwnMail(int32_t mailId) const override {
    return (m_holdMail != kNoHoldMail && mailId == m_holdMail) || HDataParameter::IsOwnMail(mailId);
  }
  void OnMail(HMessage& record) override;
  // Whether the value is held at 0 now.
  bool Held() const { return m_aside; }

 protected:
  // Whether a reason to hold the value stands now.
  virtual bool SetAside() { return m_held; }
  // Looks at the reasons again: holds 0 while one stands (the value kept
  // aside when it was not held yet), else gives the kept value back.
  void Follow();
  // A reset to chosen: held at 0 with chosen kept for later while a reason
  // stands, chosen itself otherwise; then the change sequence.
  void ResetTo(int32_t chosen);
  int32_t m_kept = 0;

 private:
  int32_t m_holdMail;
  WhileHeld m_settings;
  bool m_held = false;
  bool m_aside = false;
};
