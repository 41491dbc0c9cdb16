#pragma once
// Whether the trackball now moves the PW, CW or M cursor over the live
// current B image. One record per mark kind for the whole program; it tells
// the colour/Zivudid display range and the image menu only when the answer
// changes, after the change batch under way. Application thread only.
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HMarkLine;

// Mark kinds.
enum HMarkKind : int32_t { MARK_KIND_PW = 0, MARK_KIND_CW = 1, MARK_KIND_M = 2 };

// Objects and mails the marks talk to.
constexpr int32_t CURRENT_MARK_CONTROL_ID = 3825;
constexpr int32_t M_MARK_CONTROL_ID = 3826;
// The image menu's kind (1 to 36); 0 when no image menu answers.
constexpr int32_t MAIL_IMG_MENU_STATE = 25216;
constexpr int32_t MARK_QUERY_IS_ACTIVE_MAIL = 25068;  // param kind, data B image id
constexpr int32_t MARK_QUERY_KIND_MAIL = 25089;
constexpr int32_t MARK_QUERY_ACTIVATED_MAIL = 25090;
constexpr int32_t MARK_ZIVUDID_ACTIVE_MAIL = 24566;  // param 2 PW, 3 CW at the display range
constexpr int32_t MARK_M_ACTIVE_MAIL = 24567;
constexpr int32_t MARK_CHANGE_CURRENT = 2329;
// A step of the current mark as the hand moved on the screen (data: dy in
// the high 16 bits, dx in the low), turned into the B image's directions.
constexpr int32_t MARK_MAIL_MOVE_ROTATED = 25278;

// The two 16-bit halves of a step's data: x low, y high.
constexpr int32_t StepX(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) & 0xFFFF); }
constexpr int32_t StepY(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) >> 16); }
constexpr intptr_t PackStep(int32_t dx, int32_t dy) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 | static_cast<uint16_t>(dx));
}

class HMarkActivationPatch {
 public:
  explicit HMarkActivationPatch(int32_t kind) : m_kind(kind) {}
  virtual ~HMarkActivationPatch() = default;
  HMarkActivationPatch(const HMarkActivationPatch&) = delete;
  HMarkActivationPatch& operator=(const HMarkActivationPatch&) = delete;

  // The current mark is this kind, the current B image is live and the
  // trackball holds the mark.
  virtual bool IsActivated() const;
  // Tells the display range and the image menu when the answer changed.
  void Refresh();
  // Mark lines of this kind come and go.
  void Register(const HMarkLine* line, int32_t bImageId);
  void Unregister(const HMarkLine* line);

  bool GetState() const { return m_activated; }
  int32_t GetKind() const { return m_kind; }

 protected:
  // The mails for the new state, in order.
  virtual void Announce(bool state) = 0;
  // Sent at the end of the batch under way; at once when there is none.
  static void Queue(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data);

 private:
  int32_t m_kind;
  bool m_activated = false;
};

class HPwMarkActivationPatch : public HMarkActivationPatch {
 public:
  static HPwMarkActivationPatch& Instance();

 protected:
  HPwMarkActivationPatch() : HMarkActivationPatch(MARK_KIND_PW) {}
  void Announce(bool state) override;
};

class HCwMarkActivationPatch : public HMarkActivationPatch {
 public:
  static HCwMarkActivationPatch& Instance();

 protected:
  HCwMarkActivationPatch() : HMarkActivationPatch(MARK_KIND_CW) {}
  void Announce(bool state) override;
};

class HMMarkActivationPatch : public HMarkActivationPatch {
 public:
  static HMMarkActivationPatch& Instance();

 protected:
  HMMarkActivationPatch() : HMarkActivationPatch(MARK_KIND_M) {}
  void Announce(bool state) override;
};

// The patch of a mark kind (0 PW, 1 CW, 2 M); none for another kind.
HMarkActivationPatch* MarkActivationPatch(int32_t kind);
