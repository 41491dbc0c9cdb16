#pragma once
// Drives the players of images whose cines belong together as one: the
// master sets the pace, the followers' frames come from the master's through
// the sync table's stamps. Review sees it as an ordinary player.
// Application thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/cine/HCinePlayer.h"

class HCineSyncTable;

class HLinkedCinePlayer : public HCinePlayer {
 public:
  static constexpr int32_t kMaxFollowers = 10;

  HLinkedCinePlayer(HObject* parent, HCineSyncTable* table);
  const char* GetClassName() const override { return "HLinkedCinePlayer"; }

  // players[0] first; false (nothing changed) for an empty list or one the
  // followers cannot hold.
  bool SetPlayers(const std::vector<HCinePlayer*>& players);
  void Clear();
  HCinePlayer* GetMaster() const { return m_master; }
  int32_t GetFollowerCount() const { return m_followerCount; }
  HCinePlayer* GetFollower(int32_t i) const { return m_followers[static_cast<size_t>(i)]; }

  bool HasCine() const override { return true; }
  void ShowCurrent() override;
  // As ShowCurrent, but the shown picture keeps its frame and the others
  // follow it (the loaded loop's saved frame).
  void ShowPictureCurrent();
  void Step(int32_t n) override;
  void StepBack(int32_t n) override { Step(-n); }
  void SetCurrent(int32_t f) override;
  void Advance(int32_t n) override;
  void ForceRedraw() override;
  void GoTo(int32_t f) override;
  void GoToFirst() override { GoToEnd(false); }
  void GoToLast() override { GoToEnd(true); }
  float GetFramePeriod() const override;
  float GetPlayPeriod() const override;
  int32_t GetSpeedIndex() const override;
  void SpeedUp() override;
  void SpeedDown() override;
  void SetSpeedIndex(int32_t i) override;
  void ResetSpeed() override;
  bool HasKind(int32_t k) const override;
  int32_t GetStoredFrames() const override;
  int32_t GetFrameCount() const override;
  int32_t GetFirst() const override;
  int32_t GetLast() const override;
  int32_t GetRangeStart() const override;
  int32_t GetRangeEnd() const override;
  int32_t GetCurrent() const override;
  uint8_t GetMarkSide() const override;
  float GetTotalTime() const override;
  float GetCurrentTime() const override;
  int32_t GetDisplayFrameCount() const override { return Display()->GetFrameCount(); }
  int32_t GetDisplayFirst() const override { return Display()->GetFirst(); }
  int32_t GetDisplayLast() const override { return Display()->GetLast(); }
  // A trace leading by its rate is not what the user steps through: the
  // frame on show is the shown player's, in the numbers GoTo takes.
  int32_t GetDisplayCurrent() const override { return Display()->GetCurrent(); }
  void SetMarkAtCurrent() override;
  void SetRange(int32_t, int32_t) override {}
  void ToggleMarkSide() override;
  void SetStartMarkAtCurrent() override { MarkBoth(true); }
  void SetEndMarkAtCurrent() override { MarkBoth(false); }

 private:
  // Every follower to the master's time, but the one given.
  void SyncFollowers(const HCinePlayer* except = nullptr);
  void FollowerDrivenStep(int32_t n);
  // The shown follower that a step moves when the master is not shown.
  HCinePlayer* ShownFollower() const;
  // The master's record at or after the player's frame, or -1.
  int32_t MasterFrameOf(const HCinePlayer& p, int32_t frame) const;
  // The master's first frame beside which every linked picture shows one of
  // its own frames (a trace may begin before the first picture).
  int32_t PicturedFirst() const;
  // The player whose image the user sees.
  const HCinePlayer* Display() const;
  bool HoldsBPair() const;
  void MasterRange(int32_t& first, int32_t& last) const;
  void MarkBoth(bool start);
  void GoToEnd(bool last);

  HCinePlayer* m_master = nullptr;
  std::array<HCinePlayer*, kMaxFollowers> m_followers{};
  int32_t m_followerCount = 0;
  HCineSyncTable* m_table;
};
