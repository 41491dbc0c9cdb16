#include "zivudid/component/imaging/marks/HCDLinkage.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/Para/HParaFunctions.h"

namespace {

bool& QueueRunning() {
  static bool running = false;
  return running;
}

bool Moved(float a, float b) { return std::fabs(a - b) >= 0.001f; }

}  // namespace

std::array<float, HCDLinkageArbiter::kPlaces> HCDLinkageArbiter::Flatten(const HCDLinkPlaces& p) {
  return {p.boxFirstLine, p.boxLastLine, p.boxTop,  p.boxBottom, p.line, p.gateCentre - p.gateLength / 2,
          p.gateCentre + p.gateLength / 2, p.cwGate};
}

void HCDLinkageArbiter::SetActive(bool on, const HCDLinkPlaces& now) {
  if (on == m_active) return;
  m_active = on;
  if (on) m_current = Flatten(now);
  m_previous = m_current;
}

void HCDLinkageArbiter::Note(HCDLinkSide side, HCDLinkQuantity quantity, const HCDLinkPlaces& now) {
  if (!m_active) return;
  const std::array<float, kPlaces> places = Flatten(now);
  auto take = [&](std::initializer_list<Place> which) {
    for (Place p : which) {
      m_previous[p] = m_current[p];
      m_current[p] = places[p];
    }
  };
  const bool lines = quantity != CD_QUANTITY_DEPTH, depth = quantity != CD_QUANTITY_LINES;
  if (side == CD_SIDE_BOX) {
    if (lines) take({kBoxFirstLine, kBoxLastLine});
    if (depth) take({kBoxTop, kBoxBottom});
    return;
  }
  if (lines) take({kLine});
  if (depth) take({kGateStart, kGateEnd, kCwGate});
}

HCDLinkageArbiter::Direction HCDLinkageArbiter::DirectionOf(Place p) const {
  if (std::fabs(m_previous[p] - m_current[p]) <= 0.001f) return kStill;
  return m_previous[p] > m_current[p] ? kUpOrLeft : kDownOrRight;
}

std::deque<HCDLinkageAdapter::UAdapterFunctor>& HCDLinkageAdapter::Queue() {
  static std::deque<UAdapterFunctor> queue;
  return queue;
}

size_t HCDLinkageAdapter::Queued() { return Queue().size(); }

HCDLinkageAdapter::~HCDLinkageAdapter() {
  std::deque<UAdapterFunctor>& queue = Queue();
  queue.erase(std::remove_if(queue.begin(), queue.end(), [this](const UAdapterFunctor& f) { return f.adapter == this; }),
              queue.end());
}

void HCDLinkageAdapter::Post(HCDLinkSide side, HCDLinkQuantity quantity, bool centre) {
  if (Queue().size() >= kMaxQueued) return;
  Queue().push_back({this, side, quantity, centre});
  RunQueue();
}

void HCDLinkageAdapter::RunQueue() {
  bool& running = QueueRunning();
  // A request posted by a rule runs after that rule, in this same loop.
  if (running) return;
  running = true;
  std::deque<UAdapterFunctor>& queue = Queue();
  while (!queue.empty()) {
    const UAdapterFunctor f = queue.front();
    queue.pop_front();
    f.adapter->Handle(f.side, f.quantity, f.centre);
  }
  running = false;
}

void HCDLinkageAdapter::Link(HCDLinkKind kind, HCDLinkSide side) {
  if (m_linked && kind == m_kind) return;
  m_kind = kind;
  m_linked = true;
  // Only the first link made on a plain B display centres the cursor.
  const bool centre = m_centreOnLink && m_target.LinkMayCentre();
  if (centre) m_centreOnLink = false;
  Post(side, CD_QUANTITY_BOTH, centre);
  m_arbiter.SetActive(true, m_target.Places());
}

void HCDLinkageAdapter::Unlink() {
  if (!m_linked) return;
  m_linked = false;
  m_kind = CD_LINK_NONE;
  m_arbiter.SetActive(false, m_target.Places());
  m_target.CapGateLength(0);
}

void HCDLinkageAdapter::Changed(HCDLinkSide side, HCDLinkQuantity quantity) {
  if (!m_linked) return;
  m_arbiter.Note(side, quantity, m_target.Places());
  if (side == CD_SIDE_BOX) {
    Post(side, quantity, false);
    return;
  }
  if (quantity == CD_QUANTITY_LINES) {
    Post(side, quantity, false);
    return;
  }
  // A gate of the kind not linked moves nothing.
  if (m_kind == CD_LINK_PW_GATE || m_kind == CD_LINK_CW_GATE) Post(side, CD_QUANTITY_DEPTH, false);
}

void HCDLinkageAdapter::Handle(HCDLinkSide side, HCDLinkQuantity quantity, bool centre) {
  if (!m_linked || m_kind == CD_LINK_NONE) return;
  const bool lines = quantity != CD_QUANTITY_DEPTH, depth = quantity != CD_QUANTITY_LINES;
  if (side == CD_SIDE_CURSOR) {
    if (lines) BoxLinesFollowLine(centre);
    if (depth) BoxFollowsGate(centre);
  } else {
    if (lines) LineFollowsBox(centre);
    if (depth) GateFollowsBox(centre);
  }
}

void HCDLinkageAdapter::BoxFollowsGate(bool centre) {
  if (m_kind == CD_LINK_PW_GATE) BoxDepthFollowsPwGate(centre);
  if (m_kind == CD_LINK_CW_GATE) BoxDepthFollowsCwGate(centre);
}

void HCDLinkageAdapter::GateFollowsBox(bool centre) {
  if (m_kind == CD_LINK_PW_GATE) PwGateFollowsBox(centre);
  if (m_kind == CD_LINK_CW_GATE) CwGateFollowsBox(centre);
}

void HCDLinkageAdapter::LineFollowsBox(bool centre) {
  const HCDLinkPlaces p = m_target.Places();
  const float s = p.boxFirstLine, e = p.boxLastLine, l = p.line;
  float c = 0;
  if (centre) {
    c = (s + e) / 2;
    // A line already near the middle stays where the user put it.
    if (std::fabs(c - l) <= kTolerance) c = l;
  } else {
    c = std::clamp(l, s, e);
  }
  if (std::fabs(c - l) > 0.1f) m_target.WriteLine(FloatToSixteenths(c));
}

void HCDLinkageAdapter::BoxLinesFollowLine(bool centre) {
  const HCDLinkPlaces p = m_target.Places();
  const float s = p.boxFirstLine, e = p.boxLastLine, l = p.line, w = e - s;
  float start = s, end = e;
  if (centre) {
    start = l - w / 2;
    if (start < 0) start = 0;
    end = start + w;
    if (std::fabs(start - s) <= kTolerance && std::fabs(end - e) <= kTolerance) return;
  } else {
    // A box wider than the margin keeps that margin ahead of a line moving
    // towards its edge; a narrower one just keeps the line inside.
    const float m = m_target.LateralMargin();
    if (w > m) {
      const HCDLinkageArbiter::Direction d = m_arbiter.DirectionOf(HCDLinkageArbiter::kLine);
      if (d == HCDLinkageArbiter::kUpOrLeft && s > l - m) {
        start = l - m;
        end = start + w;
      } else if (d == HCDLinkageArbiter::kDownOrRight && e < l + m) {
        end = l + m;
        start = end - w;
      }
    }
    if (l < start) {
      start = l;
      end = l + w;
    } else if (l > end) {
      end = l;
      start = l - w;
    }
  }
  if (Moved(start, s) || Moved(end, e)) m_target.WriteBoxLines(start, end);
}

void HCDLinkageAdapter::CwGateFollowsBox(bool centre) {
  const HCDLinkPlaces p = m_target.Places();
  const float g = p.cwGate;
  if (centre) {
    m_target.WriteCwGate((p.boxTop + p.boxBottom) / 2);
    return;
  }
  if (g > p.boxBottom)
    m_target.WriteCwGate(p.boxBottom);
  else if (g < p.boxTop)
    m_target.WriteCwGate(p.boxTop);
}

void HCDLinkageAdapter::PwGateFollowsBox(bool centre) {
  // The gate may be as long as it likes again; the box cuts it below.
  m_target.CapGateLength(0);
  const HCDLinkPlaces p = m_target.Places();
  const float b0 = p.boxTop, b1 = p.boxBottom, u = m_target.PointDepth();
  float gs = p.gateCentre - p.gateLength / 2, ge = p.gateCentre + p.gateLength / 2;
  bool cut = false;
  if (p.gateLength > b1 - b0) {
    gs = b0;
    ge = b1;
    cut = true;
  }
  const float d = ge - gs;
  float start = gs, end = ge;
  if (centre) {
    end = (b0 + b1) / 2 + d / 2;
    start = end - d;
    if (start < 0) start = 0, end = d;
    if (std::fabs(start - gs) <= 2 * u && std::fabs(end - ge) <= 2 * u) {
      if (!cut) return;
      start = gs, end = ge;
    }
  } else if (ge > b1) {
    start = b1 - d;
    end = b1;
  } else if (gs < b0) {
    start = b0;
    end = b0 + d;
  } else if (!cut) {
    return;
  }
  m_target.WritePwGate(end - start, (start + end) / 2);
}

void HCDLinkageAdapter::WriteBoxDepthsIfMoved(float top, float bottom, const HCDLinkPlaces& was) {
  if (top < 0) bottom -= top, top = 0;
  if (Moved(top, was.boxTop) || Moved(bottom, was.boxBottom)) m_target.WriteBoxDepths(top, bottom);
}

void HCDLinkageAdapter::BoxDepthFollowsCwGate(bool centre) {
  const HCDLinkPlaces p = m_target.Places();
  const float g = p.cwGate, b0 = p.boxTop, b1 = p.boxBottom, d = b1 - b0;
  const float u = m_target.PointDepth(), m = kDepthMargin * u;
  float start = b0, end = b1;
  if (centre) {
    end = g + d / 2;
    start = end - d;
    if (start < 0) start = 0, end = d;
    if (std::fabs(start - b0) <= 2 * u && std::fabs(end - b1) <= 2 * u) return;
  } else {
    if (m_kind == CD_LINK_CW_GATE && d > m) {
      const HCDLinkageArbiter::Direction dir = m_arbiter.DirectionOf(HCDLinkageArbiter::kCwGate);
      if (dir == HCDLinkageArbiter::kUpOrLeft && b0 > g - m) {
        start = std::max(g - m, m_target.ImageTop());
        end = start + d;
      } else if (dir == HCDLinkageArbiter::kDownOrRight && b1 < g + m) {
        end = std::min(g + m, m_target.ImageBottom());
        start = end - d;
      }
    }
    if (g > end) {
      start = g - d;
      end = g;
    } else if (g < start) {
      start = g;
      end = g + d;
    }
  }
  WriteBoxDepthsIfMoved(start, end, p);
}

void HCDLinkageAdapter::BoxDepthFollowsPwGate(bool centre) {
  HCDLinkPlaces p = m_target.Places();
  const float u = m_target.PointDepth(), m = kDepthMargin * u;
  if (p.gateLength > p.boxBottom - p.boxTop) {
    // A gate longer than the box is cut to it and kept from growing past
    // it while linked; the box then centres on it.
    m_target.CapGateLength(p.boxBottom - p.boxTop);
    p = m_target.Places();
    centre = true;
  }
  const float b0 = p.boxTop, b1 = p.boxBottom, d = b1 - b0;
  const float gs = p.gateCentre - p.gateLength / 2, ge = p.gateCentre + p.gateLength / 2;
  float start = b0, end = b1;
  if (centre) {
    end = (gs + ge) / 2 + d / 2;
    start = end - d;
    if (start < 0) start = 0, end = d;
    if (std::fabs(start - b0) <= 2 * u && std::fabs(end - b1) <= 2 * u) return;
  } else {
    if (m_kind == CD_LINK_PW_GATE && d > m + (ge - gs)) {
      const int32_t a = m_arbiter.DirectionOf(HCDLinkageArbiter::kGateStart);
      const int32_t b = m_arbiter.DirectionOf(HCDLinkageArbiter::kGateEnd);
      const int32_t move = a == b ? a : a + b;
      if (move == HCDLinkageArbiter::kUpOrLeft && b0 > gs - m) {
        start = std::max(gs - m, m_target.ImageTop());
        end = start + d;
      } else if (move == HCDLinkageArbiter::kDownOrRight && b1 < ge + m) {
        end = std::min(ge + m, m_target.ImageBottom());
        start = end - d;
      } else if (move == 3) {
        // The gate grew: the box gives room on the side that has less.
        const float above = gs - b0, below = b1 - ge;
        if (m < above && m > below) {
          end = std::min(ge + std::min(m, above - m + below), m_target.ImageBottom());
          start = end - d;
        } else if (m > above && m < below) {
          start = std::max(gs - std::min(m, below - m + above), m_target.ImageTop());
          end = start + d;
        }
      }
    }
    if (end < ge) {
      start = ge - d;
      end = ge;
    } else if (start > gs) {
      start = gs;
      end = gs + d;
    }
  }
  WriteBoxDepthsIfMoved(start, end, p);
}
