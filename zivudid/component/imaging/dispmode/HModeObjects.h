#pragma once
// What the display modes use of the image objects and of their cine: the
// operations the mode states call, in the least form that keeps the flags
// the states decide on (live, active, frames held, link groups) and reports
// every call to a trace. The image model and the cine store take these
// operations over by deriving; until then the trace is what the rest of the
// imaging screen sees of a mode change.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HBCDispParaRec;
class HBCImg;
class HCineMemory;
class HCinePartition;
class HCinePlayer;
class HCinePlayerCtrl;
class HCineSyncTable;
class HImg;
class HLinkedCinePlayer;

using HModeTrace = std::function<void(const std::string&)>;

// One reporter shared by every object of a resource; silent without a sink.
class HModeTraceSink {
 public:
  void SetSink(HModeTrace sink) { m_sink = std::move(sink); }
  void Write(const std::string& line) const {
    if (m_sink) m_sink(line);
  }

 private:
  HModeTrace m_sink;
};

// The link index of each cine partition (the table's 23 slots).
namespace HCineIndex {
constexpr int32_t kB0 = 0, kEcg0 = 4, kM0 = 8, kPw = 9, kCw = 10, kAM0 = 15, k4D = 19, kM1 = 20;
constexpr int32_t kCount = 23;
}  // namespace HCineIndex

class HModeCinePartition {
 public:
  enum class State : int32_t { kCleared = 0, kReset = 1, kRecording = 2, kFrozen = 3 };
  HModeCinePartition(const HModeTraceSink* trace, std::string name, int32_t index)
      : m_trace(trace), m_name(std::move(name)), m_index(index) {}
  virtual ~HModeCinePartition() = default;

  int32_t GetIndex() const { return m_index; }
  const std::string& GetName() const { return m_name; }
  // The cine partition that keeps the frames (null: none yet). While one is
  // bound its state and frame count are the ones that hold.
  void BindPartition(HCinePartition* part) { m_part = part; }
  HCinePartition* GetBound() const { return m_part; }
  State GetState() const;
  int32_t GetFrameCount() const;
  // Nothing to review: cleared, reset, or frozen without a frame.
  virtual bool IsLive() const;
  virtual void ClearState();
  virtual void ResetToLive();
  // Recording starts over with no frame.
  virtual void Restart();
  // Keeps what was recorded for review.
  virtual void Freeze();
  // Out of acquisition without a freeze: what was recorded is dropped, yet
  // the partition is not empty, so its image stays on the screen.
  virtual void Hold();
  // Frames the engine has written since the last restart.
  void SetRecordedFrames(int32_t frames) { m_frames = frames < 0 ? 0 : frames; }
  // A body-mark record kept with the frames, by slot.
  virtual void StoreRecord(int32_t slot, intptr_t data);
  // The frame of the beats-th R wave met walking the bound trace back from
  // `position` (itself included); 1 when it holds fewer, 0 without a trace.
  int32_t FindBeatBack(int32_t position, int32_t beats) const;
  // The frozen trace's record as it was acquired: ECG on and a trigger mode
  // chosen. False without a bound trace or its record.
  bool TriggersFrames() const;

 protected:
  void Log(const std::string& op) const;

 private:
  const HModeTraceSink* m_trace;
  std::string m_name;
  int32_t m_index;
  State m_state = State::kCleared;
  int32_t m_frames = 0;
  HCinePartition* m_part = nullptr;
};

// A memory split into partitions; index i of the memory carries the link
// index of its slot (B 0-3, ECG 4-7, AM 15-18, M 8 and 20).
class HModeCineMemory {
 public:
  HModeCineMemory(const HModeTraceSink* trace, std::string name, std::vector<int32_t> indexes, int32_t count);
  virtual ~HModeCineMemory() = default;
  // False, and nothing changed, when the memory already has n partitions or
  // n is outside 1..its slots. The partitions stay the same objects; those
  // beyond the count are cleared and not answered.
  virtual bool SetPartitionCount(int32_t n);
  int32_t GetPartitionCount() const { return m_count; }
  HModeCinePartition* GetPartition(int32_t i) const;
  void Clear();
  // The cine memory whose partitions these stand for, slot by slot; it takes
  // this memory's split.
  void BindMemory(HCineMemory* memory);

 private:
  const HModeTraceSink* m_trace;
  std::string m_name;
  std::vector<int32_t> m_indexes;
  std::vector<std::unique_ptr<HModeCinePartition>> m_parts;
  int32_t m_count = 0;
  HCineMemory* m_memory = nullptr;
};

class HModeCinePlayer {
 public:
  HModeCinePlayer(const HModeTraceSink* trace, std::string name, bool bPlayer)
      : m_trace(trace), m_name(std::move(name)), m_bPlayer(bPlayer) {}
  virtual ~HModeCinePlayer() = default;

  // The player reviews the partition (null: none).
  void TakePartition(HModeCinePartition* part);
  HModeCinePartition* GetPartition() const { return m_part; }
  int32_t GetIndex() const { return m_part ? m_part->GetIndex() : -1; }
  int32_t GetFrameCount() const { return m_part ? m_part->GetFrameCount() : 0; }
  int32_t GetFirstFrame() const { return GetFrameCount() > 0 ? 1 : 0; }
  int32_t GetLastFrame() const { return GetFrameCount(); }
  // The bound player's frame period when it knows one.
  double GetFrameIntervalMs() const;
  void SetFrameIntervalMs(double ms) { m_intervalMs = ms; }
  bool IsBPlayer() const { return m_bPlayer; }
  int32_t GetImageValue() const { return m_imageValue; }
  // No range on a player without frames.
  virtual void SetRange(int32_t start, int32_t end);
  std::pair<int32_t, int32_t> GetRange() const { return m_range; }
  // The review position: the walking player's, else the range's end.
  int32_t GetCurrentFrame() const;
  virtual void ShowCurrentFrame();
  // The image's own player that walks the frames (null: none). A review
  // step is only seen once it reaches that player, which redraws.
  void BindPlayer(HCinePlayer* player) { m_bound = player; }
  HCinePlayer* GetBound() const { return m_bound; }
  // Moves the review by n frames (back when n is negative).
  virtual void Step(int32_t n);

 protected:
  void Log(const std::string& op) const;

 private:
  const HModeTraceSink* m_trace;
  std::string m_name;
  bool m_bPlayer;
  HModeCinePartition* m_part = nullptr;
  HCinePlayer* m_bound = nullptr;
  double m_intervalMs = 40.0;
  int32_t m_imageValue = 0;
  std::pair<int32_t, int32_t> m_range{0, 0};
};

// Groups of partitions reviewed together, and a review range per index.
// The index of a partition is its channel's kind code in the cine's sync
// table.
class HModeLinkTable {
 public:
  // The cine's sync table (null: none). While one is bound its frame-time
  // tables map frames and give a group's span, and the review ranges are
  // kept in it, where a save reads them. rebuild fills the table from the
  // frozen cines as they are now.
  void BindSyncTable(HCineSyncTable* table, std::function<void()> rebuild = nullptr);
  HCineSyncTable* GetBound() const { return m_sync; }
  // The images froze: their frames' times go into the table before any
  // range or frame is mapped through it.
  void RebuildSync() const {
    if (m_sync && m_rebuild) m_rebuild();
  }
  void RemoveIndex(int32_t index);
  void DeleteGroupOf(int32_t index);
  // Members first leave the groups they are in; fewer than two: no group.
  void AddGroup(const std::vector<int32_t>& members);
  bool AreLinked(int32_t a, int32_t b) const;
  bool IsLinked(int32_t index) const { return FindGroup(index) >= 0; }
  std::pair<int32_t, int32_t> GetRange(int32_t index) const;
  void SetRange(int32_t index, int32_t start, int32_t end);
  // Sets the range of the index and gives the others of its group the
  // frames at the same times.
  void SetRangeAndMap(int32_t index, int32_t start, int32_t end);
  // A frame without frame-time tables for both indexes is taken as it
  // stands.
  int32_t MapFrame(int32_t from, int32_t to, int32_t frame) const;
  // The frames the group's common time span gives the index: -1, -1 while
  // no frame-time table is known.
  std::pair<int32_t, int32_t> GroupSpan(int32_t index) const;
  void Clear();
  int32_t GroupCount() const { return static_cast<int32_t>(m_groups.size()); }

 private:
  int32_t FindGroup(int32_t index) const;
  static bool Valid(int32_t index) { return index >= 0 && index < HCineIndex::kCount; }

  std::vector<std::vector<int32_t>> m_groups;
  std::array<std::pair<int32_t, int32_t>, HCineIndex::kCount> m_ranges{};
  HCineSyncTable* m_sync = nullptr;
  std::function<void()> m_rebuild;
};

// The images' operations the states call (the image model's, by name).
class HModeImage {
 public:
  enum Kind : int32_t { kBC = 0, kM = 1, kPw = 2, kCw = 3, kEcg = 4, kVolumePreview = 5, kVolumeRender = 6,
                        kWideView = 7, kAM = 9 };
  HModeImage(const HModeTraceSink* trace, std::string name, int32_t objectId, int32_t kind);
  virtual ~HModeImage() = default;

  int32_t GetObjectId() const { return m_objectId; }
  int32_t GetKind() const { return m_kind; }
  const std::string& GetName() const { return m_name; }

  // The image object the slot shows (null: none yet). While one is bound its
  // flags are the ones that hold, and the operations reach it; the slot's
  // player steps the image's own player.
  void BindImage(HImg* image);
  HImg* GetImage() const { return m_image; }

  virtual void SetActive(bool on);
  bool IsActive() const;
  virtual void SetInMode(bool on);
  virtual void SetControlled(bool on);
  virtual void SetLive(bool on);
  bool IsLive() const;
  // Held by its mode while the system is live (StopAcquiring).
  bool IsFrozen() const;
  bool IsInMode() const;
  bool IsControlled() const;
  // Only a live image freezes; only one whose live flag is 0 unfreezes.
  virtual void Freeze();
  virtual void Unfreeze();
  // The other side of a split display takes the scan over: a live mode
  // change froze this image, but its cine has nothing to review (the
  // engine's frozen ranges are read at a system freeze only). Held, it is not
  // empty, so its view (area, axes, the other side's cursor) stays over the
  // last picture. A cine with frames to review is kept as it is.
  void StopAcquiring();
  // Not live and no frames to review.
  bool HasNoReviewData() const;
  virtual void SetCineObject(HModeCinePartition* part);
  HModeCinePartition* GetCineObject() const { return m_cine; }
  HModeCinePlayer& GetCinePlayer() { return m_player; }
  virtual void SetWindow(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void SetZoomScale(float scale);
  // A B picture kept off the screen while it scans on.
  virtual void SetOffScreen(bool off);
  // A B picture that reviews the cine of another B area (-1: its own).
  void ReviewCineOf(int32_t area);
  virtual void SetScale(float x, float y);
  virtual void SetTriggerChannel(int32_t value);
  // The biplane plane a B picture shows (3 first, 4 second, 0 none).
  void SetDualRole(int32_t role);
  // The zoom-navigation picture follows the image with the object id
  // (the B transmitter 3794: whichever image the controls act on).
  void FollowImage(int32_t objectId);
  virtual void NotifyCinePlay(bool on);
  virtual void BroadcastUpdate();
  virtual void RefreshBackEnd();
  virtual void SyncColorMode();
  virtual void ApplyCineParaRec(const HModeCinePartition* from);
  // An M trace that has not scanned yet takes the parameter record of the
  // one that has (the running pair's), so that its column shows the values
  // it will scan with rather than empty ones.
  void TakeMParaRecOf(const HModeImage& other);
  // The same for a B picture that shows another area's frames (a compared
  // cine's second copy): its depth and geometry are that area's.
  void TakeBParaRecOf(const HModeImage& other);
  // A B picture shows by another's display record (its maps, tint,
  // transform and kit).
  void TakeBDisplayOf(const HModeImage& other);
  virtual void RestoreBackup();
  // A B picture shows by a kept display record again (its maps, tint,
  // transform and kit).
  virtual void RestoreDisplay(const HBCDispParaRec& record);
  virtual void ResetImage();
  // The images that keep their own records (wide view, volume render).
  virtual void StoreRecord(int32_t slot, intptr_t data);
  // The image's two body-mark records, 88 bytes each, record 0 first: the
  // bound image's, else its cine's, else empty ones.
  void QueryBodyMarks(uint8_t* twoRecords) const;
  // Colour mode of a B/colour image (0 off, 1 blood, 2 power, 3 TVI, 4
  // TEI); the M image's tissue mode and the PW image's TVD mode (1 TDI).
  // A bound B/colour image answers through its query proxy, from the
  // colour mode its record took from the front end.
  int32_t GetColorMode() const;
  bool IsZoomed() const { return m_zoomed; }
  void SetZoomed(bool on) { m_zoomed = on; }
  void SetColorMode(int32_t mode) { m_colorMode = mode; }
  // A B image's frame compounding (0: off) while no image is bound.
  int32_t GetFrameCompounding() const { return m_frameComp; }
  void SetFrameCompounding(int32_t value) { m_frameComp = value; }
  // A PW image's simultaneous real-time PW and B, from its record when an
  // image is bound.
  bool IsBSynced() const;
  void SetBSynced(bool on) { m_bSynced = on; }
  // The M image's (and anatomical M's) vertical scale of its strip.
  virtual void SetHeightScale(float scale);
  // A bound ECG image's record as the front end scans now: ECG on and a
  // trigger mode chosen. False unbound.
  bool TriggersFrames() const;
  // A bound ECG image's own display flag.
  uint8_t GetEcgOn() const;
  void SetEcgOn(uint8_t on) { m_ecgOn = on; }

 protected:
  void Log(const std::string& op) const;

 private:
  const HModeTraceSink* m_trace;
  std::string m_name;
  int32_t m_objectId;
  int32_t m_kind;
  bool m_active = false, m_inMode = false, m_controlled = false, m_live = false, m_standing = false;
  bool m_zoomed = false;
  uint8_t m_ecgOn = 0;
  int32_t m_colorMode = 0;
  int32_t m_frameComp = 0;
  bool m_bSynced = false;
  HModeCinePartition* m_cine = nullptr;
  HModeCinePlayer m_player;
  HImg* m_image = nullptr;
};

// A change of a master image (published under its change mail) that its
// twin's image takes as the value mail.
// A row that hands a table asks the master for it under the value mail
// (an address) and gives it to the twin's map tables, numbered by the
// change's data.
struct HTwinMirrorRow {
  int32_t valueMail;
  int32_t changeMail;
  bool handsTable = false;
};

// The left image of the B/colour synchronised display: the master's own
// frames without their colour, drawn by the engine from the master's
// conversion into this window, so that both always show the same settings.
// Shown while active with a window; it follows the master's cine. The
// state that owns it takes it down (inactive) before it goes; destroyed
// with the program, it leaves the engine's twin to the next imaging start,
// which clears every twin.
// Beside a master that shows a B image the twin has an image object of its
// own under its object id: what the views of its window read (the
// parameter block, the rectangle, live or frozen). That image never scans
// and no engine area of the screen is its own.
class HModeTwinImage : public HModeImage {
 public:
  HModeTwinImage(const HModeTraceSink* trace, std::string name, int32_t objectId, HModeImage& master);
  ~HModeTwinImage() override;
  void SetActive(bool on) override;
  void SetInMode(bool on) override;
  void SetLive(bool on) override;
  void SetWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
  // Trigger channel 2: the twin shows the master's frames of the second ECG
  // trigger and the master its own window's, those of the first.
  void SetTriggerChannel(int32_t value) override;
  void RestoreDisplay(const HBCDispParaRec& record) override;
  HModeImage& Master() const { return m_master; }
  bool ShowsSecondTrigger() const { return m_secondTrigger; }
  // The twin's own image (null beside a master without a B image).
  HBCImg* GetOwnImage() const { return m_own.get(); }
  // The own image takes the master's whole parameter and display records.
  void TakeMasterRecords();
  // From now on, while `current` answers true, each listed change of the
  // master is set on the own image as its value mail (an image query).
  void Mirror(std::vector<HTwinMirrorRow> rows, std::function<bool()> current);
  // The twin's window shows the master's picture through the own image's
  // grey maps (those it was handed), not the master's.
  void DrawThroughOwnMaps(bool on);

 private:
  class Follower;
  void Apply();
  HModeImage& m_master;
  int32_t m_window[4] = {};
  bool m_secondTrigger = false;
  bool m_ownMaps = false;
  std::unique_ptr<HBCImg> m_own;
  std::unique_ptr<Follower> m_follower;
};

// Drives several players together, the first as master.
class HModeLinkedPlayer : public HModeCinePlayer {
 public:
  explicit HModeLinkedPlayer(const HModeTraceSink* trace) : HModeCinePlayer(trace, "Linked", false), m_trace(trace) {}
  void SetPlayers(std::vector<HModeCinePlayer*> players);
  const std::vector<HModeCinePlayer*>& GetPlayers() const { return m_players; }
  void ResetRange();
  // The cine's linked player (null: none). While one is bound it drives the
  // images' own players, the followers at the master's times.
  void BindLinked(HLinkedCinePlayer* linked);
  HLinkedCinePlayer* GetLinked() const { return m_linked; }
  // Every player of the group moves together.
  void Step(int32_t n) override;

 private:
  // Hands the group's own players to the bound linked player.
  void PassPlayers();

  const HModeTraceSink* m_trace;
  std::vector<HModeCinePlayer*> m_players;
  HLinkedCinePlayer* m_linked = nullptr;
};

// The trackball and knob control of the cine review.
class HModeCinePlayerCtrl {
 public:
  explicit HModeCinePlayerCtrl(const HModeTraceSink* trace) : m_trace(trace) {}
  virtual ~HModeCinePlayerCtrl() = default;
  virtual void SetPlayer(HModeCinePlayer* player);
  HModeCinePlayer* GetPlayer() const { return m_player; }
  virtual void EnterManual(bool play);
  virtual void EnterOff(bool play);
  // A loaded cine's frames are now bound to the chosen player, which the
  // display chose before they came: the single-frame items follow the
  // frames it holds now, and a review left off for want of frames (the
  // live loop was still empty at the freeze) starts on them.
  void TakeLoadedCine();
  virtual void Reset();
  // A trackball or knob step of the review; nothing without a player.
  virtual void Step(int32_t n);
  // The cine's control (null: none). While one is bound it reviews the
  // chosen player's own cine player with the trackball, the knob and the
  // play keys, and follows the mode into and out of review.
  void BindCtrl(HCinePlayerCtrl* ctrl);
  HCinePlayerCtrl* GetBound() const { return m_ctrl; }

 private:
  const HModeTraceSink* m_trace;
  HModeCinePlayer* m_player = nullptr;
  HCinePlayerCtrl* m_ctrl = nullptr;
};
