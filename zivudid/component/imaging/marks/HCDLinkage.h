#pragma once
// In the modes that show the colour box and a Zivudid cursor on one B image
// the two stay over the same tissue: the box follows the cursor when the
// user moves the cursor past it, and the cursor is pulled into the box when
// the user moves the box. The rules run as queued requests, one at a time,
// so that what a rule writes (and what that write sets off) is handled after
// it and never inside it. Application thread only.
#include <array>
#include <cstdint>
#include <deque>

enum HCDLinkKind : int32_t { CD_LINK_PW_GATE = 0, CD_LINK_CW_GATE = 1, CD_LINK_LINE = 2, CD_LINK_NONE = 3 };
// Which side moved: the colour box, or the Zivudid cursor.
enum HCDLinkSide : int32_t { CD_SIDE_BOX = 0, CD_SIDE_CURSOR = 1 };
// What moved: the lines, the depths, or both.
enum HCDLinkQuantity : int32_t { CD_QUANTITY_LINES = 0, CD_QUANTITY_DEPTH = 1, CD_QUANTITY_BOTH = 2 };

// Where the box and the cursors stand: lines in B lines, depths in cm.
struct HCDLinkPlaces {
  float boxFirstLine = 0, boxLastLine = 0;
  float boxTop = 0, boxBottom = 0;
  float line = 0;
  float gateCentre = 0, gateLength = 0;
  float cwGate = 0;
};

// What the rules read and write; the owner of the box and the cursors.
class HCDLinkTarget {
 public:
  virtual ~HCDLinkTarget() = default;
  virtual HCDLinkPlaces Places() const = 0;
  // The B image's depth range (cm) and the depth of one box point (cm).
  virtual float ImageTop() const = 0;
  virtual float ImageBottom() const = 0;
  virtual float PointDepth() const = 0;
  // How far past the line the box's edge is kept, in lines.
  virtual float LateralMargin() const = 0;
  // Whether a link made now centres the cursor in the box.
  virtual bool LinkMayCentre() const = 0;
  virtual void WriteBoxLines(float first, float last) = 0;
  virtual void WriteBoxDepths(float top, float bottom) = 0;
  virtual void WriteLine(int32_t sixteenths) = 0;
  virtual void WritePwGate(float length, float centre) = 0;
  virtual void WriteCwGate(float depth) = 0;
  // The PW gate's longest size while it must fit the box; 0 lifts the cap.
  virtual void CapGateLength(float longest) = 0;
};

// The last two values of each place, for the direction a cursor moved in.
class HCDLinkageArbiter {
 public:
  enum Place : int32_t {
    kBoxFirstLine,
    kBoxLastLine,
    kBoxTop,
    kBoxBottom,
    kLine,
    kGateStart,
    kGateEnd,
    kCwGate,
    kPlaces
  };
  enum Direction : int32_t { kStill = 0, kUpOrLeft = 1, kDownOrRight = 2 };
  virtual ~HCDLinkageArbiter() = default;
  // Switched on, it takes every place as it stands now.
  void SetActive(bool on, const HCDLinkPlaces& now);
  bool IsActive() const { return m_active; }
  // The places of what moved take their new values, the old ones kept.
  void Note(HCDLinkSide side, HCDLinkQuantity quantity, const HCDLinkPlaces& now);
  Direction DirectionOf(Place p) const;
  static std::array<float, kPlaces> Flatten(const HCDLinkPlaces& p);

 private:
  std::array<float, kPlaces> m_previous{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<float, kPlaces> m_current{-1, -1, -1, -1, -1, -1, -1, -1};
  bool m_active = false;
};

class HCDLinkageAdapter {
 public:
  static constexpr float kTolerance = 2.0f;   // lines, or box points
  static constexpr float kDepthMargin = 20.0f;  // box points
  // Requests waiting beyond this are dropped: a rule that kept setting off
  // more than this many could never have converged.
  static constexpr size_t kMaxQueued = 32;

  explicit HCDLinkageAdapter(HCDLinkTarget& target) : m_target(target) {}
  ~HCDLinkageAdapter();
  HCDLinkageAdapter(const HCDLinkageAdapter&) = delete;
  HCDLinkageAdapter& operator=(const HCDLinkageAdapter&) = delete;

  void Link(HCDLinkKind kind, HCDLinkSide side);
  void Unlink();
  bool IsLinked() const { return m_linked; }
  HCDLinkKind GetKind() const { return m_kind; }
  // A new place of the box or a cursor while linked: the arbiter keeps it,
  // and the other side follows once the requests before it have run.
  void Changed(HCDLinkSide side, HCDLinkQuantity quantity);
  // Queues a request and runs the queue unless it runs already.
  void Post(HCDLinkSide side, HCDLinkQuantity quantity, bool centre);
  void Handle(HCDLinkSide side, HCDLinkQuantity quantity, bool centre);
  // The next link centres again (a colour mode entered afresh).
  void SetCentreOnLink(bool on) { m_centreOnLink = on; }
  const HCDLinkageArbiter& GetArbiter() const { return m_arbiter; }
  static size_t Queued();

  // The rules.
  void LineFollowsBox(bool centre);
  void BoxLinesFollowLine(bool centre);
  void CwGateFollowsBox(bool centre);
  void PwGateFollowsBox(bool centre);
  void BoxDepthFollowsCwGate(bool centre);
  void BoxDepthFollowsPwGate(bool centre);

 private:
  struct UAdapterFunctor {
    HCDLinkageAdapter* adapter;
    HCDLinkSide side;
    HCDLinkQuantity quantity;
    bool centre;
  };
  static std::deque<UAdapterFunctor>& Queue();
  static void RunQueue();
  void BoxFollowsGate(bool centre);
  void GateFollowsBox(bool centre);
  void WriteBoxDepthsIfMoved(float top, float bottom, const HCDLinkPlaces& was);

  HCDLinkTarget& m_target;
  HCDLinkKind m_kind = CD_LINK_NONE;
  bool m_linked = false;
  bool m_centreOnLink = true;
  HCDLinkageArbiter m_arbiter;
};
