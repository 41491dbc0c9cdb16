/*
 * Runs HWin32ActiveVolume with an engine that journals its calls, then judges merging, ordering
 * and stopping from that journal. The volume builds the engine through the fixture's factory, so
 * the tests see it through the shared Journal, whose mutex covers the traffic between the two
 * threads. Tests that need a queue to build up first call Busy, which parks the worker inside
 * ApplyCut, then post their signals. They release the worker and wait with Flush or Stop before
 * comparing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/component/VolumeImaging/HActiveVolumeThread.h"

namespace {

// An engine that writes down what it was asked, and can be held inside a
// call until the test lets it go (so that the thread is busy).
struct Journal {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> calls;
  std::vector<HVolumeBlock> blocks;
  // hold is the test's request and holding the worker's acknowledgement. Both share one condition
  // variable, so each wait rechecks its own flag.
  bool hold = false;
  bool holding = false;
  std::thread::id thread;
  void Add(const std::string& call) {
    std::unique_lock<std::mutex> g(lock);
    calls.push_back(call);
    thread = std::this_thread::get_id();
    changed.notify_all();
  }
  void MaybeHold() {
    std::unique_lock<std::mutex> g(lock);
    holding = true;
    changed.notify_all();
    // The wait gives up the mutex while it sleeps, so Release can take it and clear hold. With
    // hold already false it returns at once, and holding goes true and false again under the lock,
    // unseen by the other thread.
    changed.wait(g, [&] { return !hold; });
    holding = false;
  }
  void WaitHolding() {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return holding; });
  }
  void Release() {
    std::unique_lock<std::mutex> g(lock);
    hold = false;
    changed.notify_all();
  }
  std::vector<std::string> Calls() {
    std::unique_lock<std::mutex> g(lock);
    return calls;
  }
};

struct JournalEngine : HIdleActiveVolume {
  Journal& j;
  bool running = false;
  explicit JournalEngine(Journal& journal) : j(journal) {}
  void Start() override {
    running = true;
    j.Add("Start");
  }
  void Stop() override {
    running = false;
    j.Add("Stop");
  }
  bool IsRunning() override { return running; }
  void ApplyArguments(HVolumeRenderArguments*) override { j.Add("ApplyArguments"); }
  void UpdateVolume(const HVolumeBlock& block, HVolumeRenderArguments*) override {
    {
      // This lock has to end before Add, which takes the same non-recursive mutex.
      std::lock_guard<std::mutex> g(j.lock);
      j.blocks.push_back(block);
    }
    j.Add("UpdateVolume");
  }
  void ResetVolume() override { j.Add("ResetVolume"); }
  void DiscardCutPreview() override { j.Add("DiscardCutPreview"); }
  void PreviewCut(const HVolumeCut&) override { j.Add("PreviewCut"); }
  void ApplyCut(const HVolumeCut&) override {
    // Journalled before the hold, so ApplyCut is already on record when WaitHolding returns.
    j.Add("ApplyCut");
    j.MaybeHold();
  }
  void UndoCut() override { j.Add("UndoCut"); }
  void RedoCut() override { j.Add("RedoCut"); }
  void UndoAllCuts() override { j.Add("UndoAllCuts"); }
  void ClearCuts() override { j.Add("ClearCuts"); }
  void GetCutHistory(int32_t* count, int32_t* position) override {
    *count = 3;
    *position = 2;
    j.Add("GetCutHistory");
  }
  void GetRawData(HVolumeRawData* out) override {
    *out = raw;
    j.Add("GetRawData");
  }
  void SetRawData(const HVolumeRawData& data) override {
    raw = data;
    // The payload joins the call's text, so one comparison checks both order and content.
    j.Add("SetRawData " + std::string(data.bytes.begin(), data.bytes.end()));
  }
  HVolumeRawData raw;
};

struct ThreadFixture : ::testing::Test {
  Journal journal;
  // Declared after the journal, so the volume and its engine are destroyed while the journal they
  // write to still exists.
  HWin32ActiveVolume volume{[this] { return std::make_unique<JournalEngine>(journal); }};
  // Keeps the thread inside a call until Release.
  void Busy() {
    {
      // hold has to be set before the cut is posted, or the worker could pass MaybeHold without
      // stopping. The volume must be started, since WaitHolding has no timeout.
      std::lock_guard<std::mutex> g(journal.lock);
      journal.hold = true;
    }
    volume.ApplyCut(HVolumeCut{});
    journal.WaitHolding();
  }
  static HVolumeBlock Block(int32_t index, uint8_t statusChanged, uint8_t dataChanged) {
    HVolumeBlock b;
    b.description.frameStatus.index = index;
    b.description.frameStatus.count = 5;
    b.frameStatusChanged = statusChanged;
    b.dataChanged = dataChanged;
    return b;
  }
};

TEST_F(ThreadFixture, NothingRunsBeforeTheStartAndOutputsStayAsTheyWere) {
  EXPECT_FALSE(volume.IsRunning());
  // The engine answers 3 and 2, so these values would show a write.
  int32_t count = -7, position = -8;
  volume.GetCutHistory(&count, &position);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(position, -8);
  volume.UpdateVolume(Block(0, 1, 1), nullptr);
  volume.Flush();
  EXPECT_TRUE(journal.Calls().empty());
}

TEST_F(ThreadFixture, TheEngineRunsOnItsOwnThreadAndSynchronousCallsAnswer) {
  volume.Start();
  EXPECT_TRUE(volume.IsRunning());
  int32_t count = 0, position = 0;
  volume.GetCutHistory(&count, &position);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(position, 2);
  EXPECT_NE(journal.thread, std::this_thread::get_id());
  volume.Stop();
  EXPECT_FALSE(volume.IsRunning());
  EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"Start", "GetCutHistory", "Stop"}));
  volume.Start();  // a new thread after a stop
  EXPECT_TRUE(volume.IsRunning());
}

TEST_F(ThreadFixture, TenUpdatesOnABusyThreadRenderOnceWithTheLastBlockAndAllTheirFlags) {
  volume.Start();
  Busy();
  // Block 3 alone carries the status flag and block 6 alone the data flag. The one surviving block
  // must have index 9 and both flags, though block 9 was posted with neither.
  for (int32_t i = 0; i < 10; ++i)
    volume.UpdateVolume(Block(i, i == 3 ? 1 : 0, i == 6 ? 1 : 0), nullptr);
  journal.Release();
  volume.Flush();
  std::lock_guard<std::mutex> g(journal.lock);
  ASSERT_EQ(journal.blocks.size(), 1u);
  EXPECT_EQ(journal.blocks[0].description.frameStatus.index, 9);
  EXPECT_EQ(journal.blocks[0].frameStatusChanged, 1);
  EXPECT_EQ(journal.blocks[0].dataChanged, 1);
}

// An argument change posted while another waits at the front of the queue
// replaces it at the back.
TEST_F(ThreadFixture, ArgumentChangesInARowRunOnce) {
  volume.Start();
  Busy();
  volume.ApplyArguments(nullptr);
  volume.ApplyArguments(nullptr);
  volume.ApplyArguments(nullptr);
  volume.UndoCut();
  volume.ApplyArguments(nullptr);
  journal.Release();
  volume.Flush();
  EXPECT_EQ(journal.Calls(),
            (std::vector<std::string>{"Start", "ApplyCut", "UndoCut", "ApplyArguments"}));
}

TEST_F(ThreadFixture, AResetHeldBesideAnUpdateDropsTheUpdate) {
  volume.Start();
  Busy();
  volume.UpdateVolume(Block(4, 1, 0), nullptr);
  // Posted from a second thread, so this one stays free to release the worker even while
  // ResetVolume waits for it.
  std::thread resetter([&] { volume.ResetVolume(); });
  // The held update, and the reset both queued and held.
  while (volume.PendingSignals() < 3) std::this_thread::yield();
  // Released any earlier, the worker could run the update before the reset arrived, and the zero
  // count below would fail.
  journal.Release();
  resetter.join();
  volume.Flush();
  const auto calls = journal.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateVolume"), 0);
  // The queued reset, and its held copy that made the update obsolete.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetVolume"), 2);
}

TEST_F(ThreadFixture, StopWithAFullQueueRunsEverySignalThenTheStop) {
  volume.Start();
  Busy();
  volume.UndoCut();
  volume.RedoCut();
  volume.ClearCuts();
  volume.UpdateVolume(Block(1, 1, 1), nullptr);
  std::thread stopper([&] { volume.Stop(); });
  // The stop may be posted before or after this release; the expected order is the same, since the
  // other signals were queued first.
  journal.Release();
  stopper.join();
  EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"Start", "ApplyCut", "UndoCut", "RedoCut", "ClearCuts",
                                                       "UpdateVolume", "Stop"}));
  EXPECT_FALSE(volume.IsRunning());
  volume.UndoCut();  // refused quietly after the stop
  volume.Flush();
}

TEST_F(ThreadFixture, AFlushReturnsOnlyAfterTheUpdatePostedBeforeIt) {
  volume.Start();
  volume.UpdateVolume(Block(2, 1, 0), nullptr);
  volume.Flush();
  const auto calls = journal.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "UpdateVolume");
}

// Raw data given before the start waits (a copy of its own) and reaches the
// engine once, after the first update that can render.
TEST_F(ThreadFixture, RawDataBeforeTheStartWaitsForTheFirstRenderableUpdate) {
  HVolumeRawData out{{'k', 'e', 'p', 't'}, 5, 6};
  volume.GetRawData(&out);
  EXPECT_EQ(out.bytes.size(), 4u) << "no answer before the start";
  {
    // given dies with this block, before the start, so the bytes that reach the engine later must
    // come from a copy.
    HVolumeRawData given{{'v', 'o', 'l'}, 7, 8};
    volume.SetRawData(given);
  }
  EXPECT_TRUE(volume.RawDataWaiting());
  volume.Start();
  HVolumeBlock oneFrame = Block(0, 1, 1);
  oneFrame.description.frameStatus.count = 1;
  volume.UpdateVolume(oneFrame, nullptr);  // not renderable: it still waits
  // Without this flush the one-frame update could still be queued and be merged with the next one.
  volume.Flush();
  EXPECT_TRUE(volume.RawDataWaiting());
  volume.UpdateVolume(Block(0, 1, 1), nullptr);
  volume.UpdateVolume(Block(1, 1, 1), nullptr);
  volume.Flush();
  EXPECT_FALSE(volume.RawDataWaiting());
  EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"Start", "UpdateVolume", "UpdateVolume", "SetRawData vol",
                                                       "UpdateVolume"}));
  volume.GetRawData(&out);
  EXPECT_EQ(out, (HVolumeRawData{{'v', 'o', 'l'}, 7, 8}));
  // No flush follows, so the call must have reached the engine by the time it returns.
  volume.SetRawData(HVolumeRawData{{'n', 'o', 'w'}, 0, 0});
  EXPECT_EQ(journal.Calls().back(), "SetRawData now") << "a running volume takes it at once";
}

}  // namespace
