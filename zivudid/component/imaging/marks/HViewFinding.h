#pragma once
// Region-of-interest finders: moving and sizing a box on an image (the colour
// box, the zoom box) with the trackball. The box belongs to its owner, which
// keeps its limits; the finder holds the trackball through one claim per
// kind of adjustment (factor), turns trackball steps into the current
// factor's mails to the owner, and announces (change 2328) whenever the
// outline's style may have changed. Application thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HMouseResApplicant;



// Outline styles: 0 inactive, 1 dragging, 2 sizing, 3 hidden, 4 highlighted.
// speed: the three-area trackball curve's lower and upper bounds and gain
// while this factor holds the trackball; a negative one leaves the pointer
// manager's own curve.
struct HFindingFactor {
  int32_t object = 0;  // below 1: the receiver (or the finder's parent) handles the mail
  int32_t mail = 0;
  std::string name;
  int32_t style = 0;
  HObject* receiver = nullptr;
  double speed[3] = {-1, -1, -1};
};

class HViewFindingBase : public HObject {
 public:
  HViewFindingBase(HObject* parent, int32_t id, int32_t target);
  ~HViewFindingBase() override;
  const char* GetClassName() const override { return "HViewFindingBase"; }
  void OnMail(HMessage& record) override;
  // The pointer manager hands the trackball's mails to its holder here.
  intptr_t RouteMailA(HMessage& record) override;
  // The pointer manager's word that a claim of ours lost the trackball.
  void DelegateCallA(intptr_t newOwner, intptr_t newTag, intptr_t ownTag) override;

  void SetFindingFactors(const HFindingFactor* factors, int32_t count);
  void Activate(int32_t target);
  void Deactivate();
  void Reset();
  void SelectFactor(uint16_t index);
  void SetTarget(int32_t target);
  // The current factor's style while it holds the trackball, else 0.
  int32_t CurrentStyle() const;
  // Another object's word that the box changed: announced, unless the word
  // is the finder's own.
  void NotifyObject(const HObject* other);
  // An owner's choice of factor while the finder is active.
  void NotifyValue(uint16_t value);
  bool IsActive() const { return !m_applicants.empty(); }
  uint16_t GetFactorIndex() const { return m_index; }
  int32_t GetTarget() const { return m_target; }

 protected:
  virtual void TransformMove(int32_t& x, int32_t& y) = 0;
  virtual void TransformMoveSelecting(int32_t&, int32_t&) {}
  virtual bool SameTarget(int32_t a, int32_t b) const { return a == b; }
  void Announce();

 private:
  bool Holds(uint16_t index) const;
  void Claim(uint16_t index);
  void ApplyFactor(uint16_t index);
  void Deliver(intptr_t data, bool selecting);
  void DropClaims();

  std::vector<HFindingFactor> m_factors;
  uint16_t m_index = 0;
  std::vector<std::unique_ptr<HMouseResApplicant>> m_applicants;
  int32_t m_target;
  HTrackballKeys m_keys;
  // Our own claims' gains are not a choice of factor by the user.
  bool m_claiming = false;
};

// A finder of a box on a B scan: dragging follows the image's mirror,
// images are compared by what their objects answer.
class HImageViewFinding : public HViewFindingBase {
 public:
  using HViewFindingBase::HViewFindingBase;
  const char* GetClassName() const override { return "HImageViewFinding"; }

 protected:
  void TransformMove(int32_t& x, int32_t& y) override;
  void TransformMoveSelecting(int32_t& x, int32_t& y) override;
  bool SameTarget(int32_t a, int32_t b) const override;

 private:
  void Drag(int32_t& x, int32_t& y) const;
};

// A factor's three trackball speeds, from the layout keys stem1 to stem3.
void ReadFindingSpeeds(HFindingFactor& factor, const char* stem);

// The colour box (owner 3646) and the zoom box (owner 3667) finders on the
// current B image, with their position and size factors.
HImageViewFinding* CreateBoxFinder(HObject* parent, int32_t finderId);
