/*
 * Plays several images' cines together by moving one master player and deriving the other players'
 * frames from it. SetPlayers picks the master and fills the follower array; until it succeeds, or
 * after Clear, there is no master and calls do nothing or give default values. A move goes to the
 * master first and then through SyncFollowers, which reads the master's new frame, so that order
 * matters. When the master's image is not shown, steps run the other way: a shown follower names
 * the target frame and the table turns it into a master frame.
 */
#include "zivudid/component/imaging/cine/HLinkedCinePlayer.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"

using HCineFrameLookup::kAtOrAfter;
using HCineFrameLookup::kAtOrBefore;

namespace {

// Turns a period in milliseconds into frames per second, 40 giving 25. A period of zero or less
// counts as rate 0, which avoids the division.
float Rate(float period) { return period > 0 ? 1000.0f / period : 0.0f; }

// Whether P takes the pace from master M: the faster image leads, except
// that a B image keeps it against a time-line image of nearly its own rate,
// and two B images keep their order.
bool TakesPace(const HCinePlayer& p, const HCinePlayer& m) {
  // A tagged player never takes over, so it can be master only by standing first in the list.
  if (p.GetTag() != 0) return false;
  const bool pB = p.IsBCPlayer();
  const bool mB = m.IsBCPlayer();
  const bool apart = std::fabs(Rate(p.GetFramePeriod()) - Rate(m.GetFramePeriod())) >= 1.0f;
  if (pB && mB) return false;
  // P is the faster one here. A time line at 40 ms against a B master at 41 ms differs by about
  // 0.6 frames per second, so the B image stays master; against 50 ms the gap is 5 and the time
  // line takes over.
  if (m.GetFramePeriod() > p.GetFramePeriod()) return !(mB && !pB) || apart;
  // A B image that is not faster still takes over a time line of nearly its rate: 41 ms against 40
  // ms does, 42 ms (23.8 against 25) does not.
  if (pB) return !apart;
  return true;
}

}  // namespace

// The table may be null, so every use tests it first. Nothing here deletes the table or the
// players.
HLinkedCinePlayer::HLinkedCinePlayer(HObject* parent, HCineSyncTable* table) : HCinePlayer(parent), m_table(table) {}

bool HLinkedCinePlayer::SetPlayers(const std::vector<HCinePlayer*>& players) {
  // One master plus ten followers make eleven at most; this bound keeps the writes into
  // m_followers inside the array.
  if (players.empty() || players.size() > kMaxFollowers + 1) return false;
  // The whole list is checked before Clear, so a refused list leaves the earlier linking intact,
  // and the loops below can use each pointer untested.
  for (HCinePlayer* p : players)
    if (!p) return false;
  Clear();
  m_master = players[0];
  std::vector<HCinePlayer*> followers;
  for (size_t i = 1; i < players.size(); ++i) {
    HCinePlayer* p = players[i];
    // A displaced master becomes a follower at that point. Time lines of 50, 40 and 20 ms end with
    // the third as master and the first two as followers, in that order.
    if (TakesPace(*p, *m_master)) {
      followers.push_back(m_master);
      m_master = p;
    } else {
      followers.push_back(p);
    }
  }
  for (HCinePlayer* f : followers) m_followers[static_cast<size_t>(m_followerCount++)] = f;

  bool hasB = false;
  bool timeLineShown = false;
  std::vector<HPhysioPlayer*> physio;
  for (size_t i = 0; i < players.size(); ++i) {
    HCinePlayer* p = players[i];
    int32_t start = 0;
    int32_t end = 0;
    // Without a table the player gets the range 0 to 0.
    if (m_table) m_table->GetStoredRange(p->GetKindCode(), start, end);
    p->SetRange(start, end);
    // The side comes from the caller's first player, which need not be the master. ToggleMarkSide
    // is later passed to every player alike, so they have to start on the same side.
    if (i > 0) p->SetMarkSide(players[0]->GetMarkSide());
    if (p->IsBCPlayer())
      hasB = true;
    else if (p->IsPhysioPlayer()) {
      // The cast relies on IsPhysioPlayer. Only the first two such players are kept, so a further
      // one is not given a trace mode here.
      if (physio.size() < 2) physio.push_back(static_cast<HPhysioPlayer*>(p));
    } else if (p->NotifyParentData(HImgIds::kNoteActive, 0) == 1) {
      timeLineShown = true;
    }
  }
  // Mode 1 needs a B image and no active player among those that are neither B nor physio. It is
  // set after the loop because any later player can still change the answer.
  const int32_t traceMode = hasB && !timeLineShown ? 1 : 0;
  for (HPhysioPlayer* p : physio) p->SetTraceMode(traceMode);
  return true;
}

void HLinkedCinePlayer::Clear() {
  m_master = nullptr;
  m_followerCount = 0;
  m_followers.fill(nullptr);
}

// Requires the master to be on its new frame already. The excepted follower is left untouched.
void HLinkedCinePlayer::SyncFollowers(const HCinePlayer* except) {
  if (!m_master) return;
  const int32_t mk = m_master->GetKindCode();
  for (int32_t i = 0; i < m_followerCount; ++i) {
    HCinePlayer* f = m_followers[static_cast<size_t>(i)];
    if (f == except) continue;
    // Read afresh for each follower: one that is not linked to the master takes the master's frame
    // number as it is.
    int32_t c = m_master->GetCurrent();
    if (m_table && m_table->AreLinked(mk, f->GetKindCode()))
      c = m_table->MapFrame(mk, c, f->GetKindCode(), f->GetTag(), kAtOrBefore);
    f->SetCurrent(c);
  }
}

void HLinkedCinePlayer::ShowCurrent() {
  if (!m_master) return;
  // The master goes first because the sync reads its current frame. Unlike SetCurrent, the
  // followers are synced even if the master did not move.
  m_master->ShowCurrent();
  SyncFollowers();
}

void HLinkedCinePlayer::ShowPictureCurrent() {
  if (!m_master) return;
  // A master that is not shown (a trace leading by its rate) stands on a
  // record of another moment when a loaded loop replaced the pictures
  // under it: the picture stays on its own frame and the master goes to
  // that frame's stamp, never the picture to the master's.
  HCinePlayer* driver = m_master->GetImageFlag() ? nullptr : ShownFollower();
  // With the master shown, no shown follower, or a follower standing outside its own frames, there
  // is no picture to keep, and the master leads as usual.
  if (!driver || driver->GetCurrent() < driver->GetFirst() || driver->GetCurrent() > driver->GetLast()) {
    ShowCurrent();
    return;
  }
  driver->ShowCurrent();
  const int32_t g = MasterFrameOf(*driver, driver->GetCurrent());
  // No master record matches the picture, so the master and the other followers stay where they
  // are.
  if (g == -1) return;
  m_master->SetCurrent(g);
  // The driver is left out because mapping the master's frame back could land it on another frame
  // than the one just shown.
  SyncFollowers(driver);
}

// Needs a master; callers test for it. The search goes forward here and backward in SyncFollowers,
// so the round trip can return to the same picture: one stamped 100 finds a master record at 102,
// and the last picture up to 102 is again that one unless a later picture falls in between.
int32_t HLinkedCinePlayer::MasterFrameOf(const HCinePlayer& p, int32_t frame) const {
  return m_table ? m_table->MapFrame(p.GetKindCode(), frame, m_master->GetKindCode(), m_master->GetTag(), kAtOrAfter)
                 : -1;
}

void HLinkedCinePlayer::Step(int32_t n) {
  if (!m_master) return;
  if (!m_master->GetImageFlag()) {
    FollowerDrivenStep(n);
    return;
  }
  const int32_t before = m_master->GetCurrent();
  const int32_t first = PicturedFirst();
  if (first > m_master->GetFirst()) {
    // The trace's lines from before the first picture have no picture to
    // show beside them: the step keeps to the lines that have one. A trace
    // steps many lines at a time, so a step past either end stops there
    // first (the first and last pictures are shown) and wraps from there.
    const int32_t last = m_master->GetLast();
    int32_t target = before + n;
    if (n > 0 && target < first) target = first;
    if (target > last) target = before >= last ? first : last;
    if (target < first) target = before <= first ? last : first;
    if (target != before) SetCurrent(target);
    return;
  }
  m_master->Step(n);
  if (m_master->GetCurrent() != before) SyncFollowers();
}

int32_t HLinkedCinePlayer::PicturedFirst() const {
  int32_t first = m_master->GetFirst();
  if (!m_table) return first;
  const int32_t mk = m_master->GetKindCode();
  const HCineFrameTable* own = m_table->Find(mk);
  if (!own) return first;
  for (int32_t i = 0; i < m_followerCount; ++i) {
    const HCinePlayer* f = m_followers[static_cast<size_t>(i)];
    if (!f->IsBCPlayer() || !m_table->AreLinked(mk, f->GetKindCode())) continue;
    const HCineFrameTable* t = m_table->Find(f->GetKindCode());
    if (!t) continue;
    // The picture's first frame of its own (a tagged picture shares its
    // table with its twin).
    const HCineFrameEntry* e = nullptr;
    // Table entries count from 1, and the search ends at the first entry that belongs to this
    // picture.
    for (int32_t k = std::max(f->GetFirst(), 1); k <= t->GetCount() && !e; ++k) {
      const HCineFrameEntry* at = t->GetEntry(k);
      if (f->GetTag() == 0 || at->value == f->GetTag()) e = at;
    }
    if (!e) continue;
    const int32_t g = HCineFrameLookup::MapStamp(own->Entries(), own->GetCount(), e->stamp, m_master->GetTag(),
                                                 kAtOrAfter);
    // Taking the maximum also drops any result below the master's first frame.
    first = std::max(first, g);
  }
  return first;
}

void HLinkedCinePlayer::SetCurrent(int32_t f) {
  if (!m_master) return;
  const int32_t before = m_master->GetCurrent();
  m_master->SetCurrent(f);
  // Compares the frame read back from the master, not f, so followers move only if the master
  // really did.
  if (m_master->GetCurrent() != before) SyncFollowers();
}

void HLinkedCinePlayer::Advance(int32_t n) {
  if (!m_master) return;
  const int32_t before = m_master->GetCurrent();
  m_master->Advance(n);
  // A shown trace plays, too, on the lines that have a picture beside them.
  if (m_master->GetImageFlag()) {
    const int32_t first = PicturedFirst();
    // The jump is made only if the first pictured line lies within the play range; otherwise it
    // would carry the master past the range's end.
    if (m_master->GetCurrent() < first && first <= m_master->GetRangeEnd()) m_master->SetCurrent(first);
  }
  // Measured from before both moves, so an advance followed by a jump causes a single sync.
  if (m_master->GetCurrent() != before) SyncFollowers();
}

// Looks at followers only; a tagged B image that is itself the master does not count.
bool HLinkedCinePlayer::HoldsBPair() const {
  bool one = false;
  bool two = false;
  for (int32_t i = 0; i < m_followerCount; ++i) {
    const HCinePlayer* f = m_followers[static_cast<size_t>(i)];
    if (!f->IsBCPlayer()) continue;
    one = one || f->GetTag() == 1;
    two = two || f->GetTag() == 2;
  }
  return one && two;
}

HCinePlayer* HLinkedCinePlayer::ShownFollower() const {
  HCinePlayer* driver = nullptr;
  if (HoldsBPair()) {
    for (int32_t i = 0; i < m_followerCount; ++i) {
      HCinePlayer* f = m_followers[static_cast<size_t>(i)];
      if (!f->IsBCPlayer() || (f->GetTag() != 1 && f->GetTag() != 2)) continue;
      // The image further ahead drives the pair, and tag 2 wins a tie: frames 12 and 11 choose tag
      // 1, 12 and 12 choose tag 2. The image flag is not asked for a pair.
      if (!driver || f->GetCurrent() > driver->GetCurrent() ||
          (f->GetCurrent() == driver->GetCurrent() && f->GetTag() == 2))
        driver = f;
    }
  } else {
    for (int32_t i = 0; i < m_followerCount && !driver; ++i)
      if (m_followers[static_cast<size_t>(i)]->GetImageFlag()) driver = m_followers[static_cast<size_t>(i)];
  }
  return driver;
}

void HLinkedCinePlayer::FollowerDrivenStep(int32_t n) {
  HCinePlayer* driver = ShownFollower();
  if (!driver) {
    m_master->Step(n);
    return;
  }
  const int32_t target = Wrapped(driver->GetCurrent() + n, driver->GetFirst(), driver->GetLast());
  // A trace of another moment (a loaded loop's own trace is not filed) has
  // one answer, or none, for every frame of the loop: the picture then
  // steps on its own and the trace stays where it is.
  if (driver->GetFirst() < driver->GetLast() &&
      MasterFrameOf(*driver, driver->GetFirst()) == MasterFrameOf(*driver, driver->GetLast())) {
    driver->SetCurrent(target);
    return;
  }
  const int32_t g = MasterFrameOf(*driver, target);
  if (g != -1) {
    SetCurrent(g);
    return;
  }
  // No master record lies at or after the target, so the master steps by its own count and the
  // pictures follow it.
  const int32_t before = m_master->GetCurrent();
  m_master->Step(n);
  if (m_master->GetCurrent() != before) SyncFollowers();
}

void HLinkedCinePlayer::ForceRedraw() {
  if (m_master) m_master->ForceRedraw();
}

void HLinkedCinePlayer::GoTo(int32_t f) {
  if (!m_master) return;
  if (m_master->GetImageFlag()) {
    SetCurrent(f);
    return;
  }
  // The frame given is in the shown player's numbers, so it is mapped to the master's first. If
  // that yields -1, nothing moves.
  const HCinePlayer* shown = Display();
  const int32_t g = m_table ? m_table->MapFrame(shown->GetKindCode(), f, m_master->GetKindCode(), m_master->GetTag(),
                                                kAtOrAfter)
                            : -1;
  if (g != -1) SetCurrent(g);
}

void HLinkedCinePlayer::GoToEnd(bool last) {
  if (!m_master) return;
  // A pair is placed through the master's range and the sync. Otherwise each player goes to its
  // own end, without mapping by stamps.
  if (HoldsBPair()) {
    SetCurrent(last ? GetLast() : GetFirst());
    return;
  }
  // Index -1 stands for the master, so it moves before the followers.
  for (int32_t i = -1; i < m_followerCount; ++i) {
    HCinePlayer* p = i < 0 ? m_master : m_followers[static_cast<size_t>(i)];
    last ? p->GoToLast() : p->GoToFirst();
  }
}

// Pace, range and time are asked of the master alone, since followers get their frames from it.
// Without a master these getters give 0, except the mark side, which gives 1.
float HLinkedCinePlayer::GetFramePeriod() const { return m_master ? m_master->GetFramePeriod() : 0.0f; }
float HLinkedCinePlayer::GetPlayPeriod() const { return m_master ? m_master->GetPlayPeriod() : 0.0f; }
int32_t HLinkedCinePlayer::GetSpeedIndex() const { return m_master ? m_master->GetSpeedIndex() : 0; }
void HLinkedCinePlayer::SpeedUp() {
  if (m_master) m_master->SpeedUp();
}
void HLinkedCinePlayer::SpeedDown() {
  if (m_master) m_master->SpeedDown();
}
void HLinkedCinePlayer::SetSpeedIndex(int32_t i) {
  if (m_master) m_master->SetSpeedIndex(i);
}
void HLinkedCinePlayer::ResetSpeed() {
  if (m_master) m_master->ResetSpeed();
}
int32_t HLinkedCinePlayer::GetStoredFrames() const { return m_master ? m_master->GetStoredFrames() : 0; }
int32_t HLinkedCinePlayer::GetRangeStart() const { return m_master ? m_master->GetRangeStart() : 0; }
int32_t HLinkedCinePlayer::GetRangeEnd() const { return m_master ? m_master->GetRangeEnd() : 0; }
int32_t HLinkedCinePlayer::GetCurrent() const { return m_master ? m_master->GetCurrent() : 0; }
uint8_t HLinkedCinePlayer::GetMarkSide() const { return m_master ? m_master->GetMarkSide() : 1; }
float HLinkedCinePlayer::GetTotalTime() const { return m_master ? m_master->GetTotalTime() : 0.0f; }
float HLinkedCinePlayer::GetCurrentTime() const { return m_master ? m_master->GetCurrentTime() : 0.0f; }

bool HLinkedCinePlayer::HasKind(int32_t k) const {
  if (m_master && m_master->HasKind(k)) return true;
  for (int32_t i = 0; i < m_followerCount; ++i)
    if (m_followers[static_cast<size_t>(i)]->HasKind(k)) return true;
  return false;
}

// A master that belongs to a table group reports the table's range instead of its own first and
// last frames. Both ends are 0 without a master.
void HLinkedCinePlayer::MasterRange(int32_t& first, int32_t& last) const {
  first = last = 0;
  if (!m_master) return;
  const int32_t kind = m_master->GetKindCode();
  if (m_table && m_table->FindGroup(kind)) {
    m_table->GetRange(kind, first, last);
    return;
  }
  first = m_master->GetFirst();
  last = m_master->GetLast();
}

int32_t HLinkedCinePlayer::GetFrameCount() const {
  int32_t first = 0;
  int32_t last = 0;
  MasterRange(first, last);
  // Both ends count: 3 to 12 is 10 frames.
  return last - first + 1;
}

int32_t HLinkedCinePlayer::GetFirst() const {
  int32_t first = 0;
  int32_t last = 0;
  MasterRange(first, last);
  return first;
}

int32_t HLinkedCinePlayer::GetLast() const {
  int32_t first = 0;
  int32_t last = 0;
  MasterRange(first, last);
  return last;
}

// Never null. With no master it returns this object, whose plain getters do not call Display, so
// the display getters in the header cannot loop.
const HCinePlayer* HLinkedCinePlayer::Display() const {
  if (!m_master) return this;
  if (m_master->GetImageFlag()) return m_master;
  for (int32_t i = 0; i < m_followerCount; ++i)
    if (m_followers[static_cast<size_t>(i)]->GetImageFlag()) return m_followers[static_cast<size_t>(i)];
  return m_master;
}

void HLinkedCinePlayer::SetMarkAtCurrent() {
  if (!m_master) return;
  m_master->SetMarkAtCurrent();
  // Stored after the master has set its mark, so the table gets the new range. SetPlayers reads
  // stored ranges back by kind.
  if (m_table) m_table->StoreRange(m_master->GetKindCode(), m_master->GetRangeStart(), m_master->GetRangeEnd());
  for (int32_t i = 0; i < m_followerCount; ++i) m_followers[static_cast<size_t>(i)]->SetMarkAtCurrent();
}

void HLinkedCinePlayer::ToggleMarkSide() {
  if (!m_master) return;
  m_master->ToggleMarkSide();
  for (int32_t i = 0; i < m_followerCount; ++i) m_followers[static_cast<size_t>(i)]->ToggleMarkSide();
}

void HLinkedCinePlayer::MarkBoth(bool start) {
  if (!m_master) return;
  auto mark = [start](HCinePlayer* p) { start ? p->SetStartMarkAtCurrent() : p->SetEndMarkAtCurrent(); };
  auto bound = [start](HCinePlayer* p, int32_t f) { start ? p->SetRangeStart(f) : p->SetRangeEnd(f); };
  mark(m_master);
  // Done before the branches below, so the master's range is stored whichever way the followers
  // are marked.
  if (m_table) m_table->StoreRange(m_master->GetKindCode(), m_master->GetRangeStart(), m_master->GetRangeEnd());

  std::vector<HCinePlayer*> b;
  for (int32_t i = 0; i < m_followerCount; ++i)
    if (m_followers[static_cast<size_t>(i)]->IsBCPlayer()) b.push_back(m_followers[static_cast<size_t>(i)]);
  // Only three B followers need their bounds matched; with any other number each follower marks
  // its own frame.
  if (b.size() != 3) {
    for (int32_t i = 0; i < m_followerCount; ++i) mark(m_followers[static_cast<size_t>(i)]);
    return;
  }
  const int32_t t0 = b[0]->GetTag();
  const int32_t t1 = b[1]->GetTag();
  const int32_t t2 = b[2]->GetTag();
  const int32_t c0 = b[0]->GetCurrent();
  const int32_t c1 = b[1]->GetCurrent();
  if (t0 == t1 && t1 == t2 && (t0 == 0 || t0 == 1)) {
    for (int32_t i = 0; i < m_followerCount; ++i) mark(m_followers[static_cast<size_t>(i)]);
    return;
  }
  // The pair's second image keeps its bound at the first's frame, or the
  // other way round, whichever lies inside both.
  const bool outerMark = t0 == 1 && t1 == 2 && t2 == 1
                             ? (start ? ((c0 < c1 && c0 != -1) || (c0 >= c1 && c1 == -1)) : c1 < c0)
                             : t0 == 0 && t1 == 1 && t2 == 0;
  // For tags 1, 2, 1 the start goes to the earlier frame and the end to the later one. With the
  // first image on 10 and the second on 14, all three start at 10 and end at 14, if the third
  // stands with the first. A start frame of -1 gives way to the other image's. For tags 0, 1, 0
  // the first image's frame is always used.
  if ((t0 == 1 && t1 == 2 && t2 == 1) || (t0 == 0 && t1 == 1 && t2 == 0)) {
    if (outerMark) {
      mark(b[0]);
      mark(b[2]);
      bound(b[1], c0);
    } else {
      bound(b[0], c1);
      bound(b[2], c1);
      mark(b[1]);
    }
  }
  // Followers that are not B images take no part in the matching and mark their own current frame.
  for (int32_t i = 0; i < m_followerCount; ++i)
    if (!m_followers[static_cast<size_t>(i)]->IsBCPlayer()) mark(m_followers[static_cast<size_t>(i)]);
}
