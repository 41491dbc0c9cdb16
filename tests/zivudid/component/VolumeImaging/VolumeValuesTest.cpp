/*
 * Checks the parts behind the volume display one at a time, from event subscriptions and scene
 * settings to the gathering of frames and the final mapping to pixels. A listener writes each call
 * into a log owned by the test, so the order and number of notifications can be compared as plain
 * strings. The gather tests read from fake sources that count locks and unlocks, which shows
 * whether a refused gather still releases what it took. Several tests take one object through a
 * series of steps, so the later expectations depend on the earlier calls and their order.
 */
#include <gtest/gtest.h>

#include "VolumeFixture.h"
#include "zivudid/component/VolumeImaging/HMemberEvent.h"

namespace {

// A subscriber is known by its address, so a listener must stay where it is while subscribed. The
// log must be set for each one; event is needed only by the two methods that change subscriptions
// during a raise, and victim only by the one that removes.
struct Listener {
  std::vector<std::string>* log;
  HEvent<void>* event = nullptr;
  Listener* victim = nullptr;
  void A() { log->push_back("A"); }
  void B() { log->push_back("B"); }
  void RemoveVictim() {
    log->push_back("remove");
    event->Unsubscribe(victim, &Listener::A);
  }
  void AddB() {
    log->push_back("addB");
    event->Subscribe(this, &Listener::B);
  }
  void Flag(bool on) { log->push_back(on ? "on" : "off"); }
};

TEST(MemberEvent, SubscriptionsAreKeyedByObjectAndMember) {
  std::vector<std::string> log;
  Listener one{&log}, two{&log};
  HEvent<void> e;
  e.Subscribe(&one, &Listener::A);
  // The same object and member again adds nothing, so four calls leave three subscriptions.
  // Another member, or the same member of another object, counts as new.
  e.Subscribe(&one, &Listener::A);
  e.Subscribe(&one, &Listener::B);
  e.Subscribe(&two, &Listener::A);
  EXPECT_EQ(e.Count(), 3u);
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A"}));
  e.Unsubscribe(&one, &Listener::A);
  // Removing a pair that was not subscribed is harmless: the count falls from 3 to 2 through the
  // line above alone.
  e.Unsubscribe(&two, &Listener::B);  // never subscribed
  EXPECT_EQ(e.Count(), 2u);
  HEvent<bool> flag;
  flag.Raise(true);  // nobody: nothing
  flag.Subscribe(&one, &Listener::Flag);
  flag.Raise(false);
  EXPECT_EQ(log.back(), "off");
}

TEST(MemberEvent, ADelegateRemovedDuringARaiseIsNotCalledAndOneAddedWaitsForTheNext) {
  std::vector<std::string> log;
  HEvent<void> e;
  Listener remover{&log, &e}, victim{&log};
  remover.victim = &victim;
  e.Subscribe(&remover, &Listener::RemoveVictim);
  e.Subscribe(&remover, &Listener::AddB);
  e.Subscribe(&victim, &Listener::A);
  // The victim is third in line and is removed by the first delegate before its turn. B joins
  // during this raise and is not called until the next one.
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"remove", "addB"}));
  log.clear();
  // Both changes are made again: the victim is already gone, and B is already subscribed, so it is
  // still called just once.
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"remove", "addB", "B"}));
}

TEST(VolumeSceneModel, CopiesTakeTheSceneButNeverTheSubscribers) {
  std::vector<std::string> log;
  Listener l{&log};
  HVolumeSceneModel a;
  a.ChangeEvent().Subscribe(&l, &Listener::Flag);
  HVolumeScene s;
  s.zoom = 2.5F;
  s.voi[0] = 3;
  a.SetScene(s);
  // Setting the carried flag notifies nobody; the single log entry comes from SetScene.
  a.SetCarried(true);
  EXPECT_EQ(log.size(), 1u);
  HVolumeSceneModel b(a);
  EXPECT_EQ(b.Scene().zoom, 2.5F);
  EXPECT_TRUE(b.Carried());
  EXPECT_EQ(b.ChangeEvent().Count(), 0u);
  HVolumeSceneModel c;
  c = a;
  EXPECT_EQ(c.Scene().voi[0], 3);
  EXPECT_EQ(c.ChangeEvent().Count(), 0u);
  EXPECT_EQ(a.ChangeEvent().Count(), 1u);
  a.BeginUpdate();
  // The scene is the same as the one already held, yet the group still ends in a notification:
  // setting counts, not a difference in value.
  a.SetScene(s);
  a.SetScene(s);
  EXPECT_EQ(log.size(), 1u);
  a.EndUpdate();
  EXPECT_EQ(log.size(), 2u) << "once at the end of the group";
}

// A scene kept as bytes comes back value for value, and tells its
// subscribers once; bytes of another form leave the model as it was.
TEST(VolumeSceneModel, ItsBytesGiveTheSceneBackAndOnlyAScenesBytesAreTaken) {
  // The fractions chosen are exact in binary floating point, so the values can be compared for
  // equality after the round trip.
  HVolumeScene s;
  s.rotationDeg[0] = 12.5F;
  s.rotationDeg[1] = 300.0F;
  s.zoom = 1.75F;
  s.voi[5] = 40;
  s.voiShare[2] = -0.25F;
  s.camberShare = 0.125F;
  s.way = HVolumeScene::kMean;
  s.levelB = 33.0F;
  s.origin[1] = 7;
  s.sectionOffset[2] = 0.375F;
  s.inverted = true;
  HVolumeSceneModel a;
  a.SetScene(s);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(a.SaveToBuffer(bytes));
  ASSERT_EQ(int32_t(bytes.size()), HVolumeSceneModel::kSceneBytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "HVSC");
  std::vector<std::string> log;
  Listener l{&log};
  HVolumeSceneModel b;
  b.ChangeEvent().Subscribe(&l, &Listener::Flag);
  ASSERT_TRUE(b.LoadFromBuffer(bytes.data(), int32_t(bytes.size())));
  EXPECT_EQ(log.size(), 1u);
  std::vector<uint8_t> again;
  ASSERT_TRUE(b.SaveToBuffer(again));
  // Saving the loaded model again and comparing all the bytes covers each stored field, also those
  // not looked at one by one below.
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(b.Scene().rotationDeg[1], 300.0F);
  EXPECT_EQ(b.Scene().way, HVolumeScene::kMean);
  EXPECT_TRUE(b.Scene().inverted);
  EXPECT_FALSE(b.Scene().quick);
  // Answers a changed copy and leaves bytes intact, so each refused case differs from a good scene
  // in one place only. The bytes put in must fit between at and the end.
  const auto with = [&](size_t at, std::vector<uint8_t> put) {
    std::vector<uint8_t> v = bytes;
    std::copy(put.begin(), put.end(), v.begin() + ptrdiff_t(at));
    return v;
  };
  // Offsets: mark 0, version 4, rotation 8, ..., way 80, the flags 120.
  const struct {
    // Numbers are stored with the low byte first: {2, 0, 0, 0} is version 2, and {0, 0, 0xC0,
    // 0x7F} is the float pattern 0x7FC00000, which is not a number.
    const char* name;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
      {"another mark", with(0, {'H', 'V', 'S', 'D'})},
      {"another version", with(4, {2, 0, 0, 0})},
      {"a rotation that is no number", with(8, {0, 0, 0xC0, 0x7F})},
      {"an unknown way", with(80, {4, 0, 0, 0})},
      {"a flag neither 0 nor 1", with(120, {2})},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    HVolumeSceneModel c;
    EXPECT_FALSE(c.LoadFromBuffer(r.bytes.data(), int32_t(r.bytes.size())));
    // The saved zoom is 1.75 and a new model has 1.0, so a load that took over the zoom before
    // finding the bad field would show here.
    EXPECT_EQ(c.Scene().zoom, 1.0F) << "the model changed";
  }
  EXPECT_FALSE(HVolumeSceneModel().LoadFromBuffer(nullptr, HVolumeSceneModel::kSceneBytes));
}

TEST(RenderArguments, TheSetRegistersItsTwentyMembersInOrderAndHandsOverOnce) {
  std::vector<HArgument*> registry;
  // The set enters pointers to its own members in the registry, so the registry is usable only
  // while the set lives and stays in place.
  HVolumeRenderArgumentSet set(registry);
  ASSERT_EQ(registry.size(), 20u);
  EXPECT_EQ(registry.front(), &set.SceneModel);
  EXPECT_EQ(registry[4], &set.MarkColour);
  EXPECT_EQ(registry.back(), &set.CutParameter);
  HVolumeRenderArguments holder;
  holder.SetArgument(&HVolumeRenderArgumentSet::ViewOption, 1);
  // A second value before the hand-over replaces the first; the taker sees only 2.
  holder.SetArgument(&HVolumeRenderArgumentSet::ViewOption, 2);
  EXPECT_TRUE(holder.AnyChanged());
  std::vector<HArgument*> r2;
  HVolumeRenderArgumentSet taken(r2);
  holder.TakeChanged(taken);
  EXPECT_TRUE(taken.ViewOption.IsSet);
  EXPECT_EQ(taken.ViewOption.Value, 2);
  EXPECT_FALSE(taken.CutParameter.IsSet);
  EXPECT_FALSE(holder.AnyChanged());
  // Nothing was set since the last hand-over, so this one lowers the flag in taken but still
  // copies the value.
  holder.TakeChanged(taken);
  EXPECT_FALSE(taken.ViewOption.IsSet);
  EXPECT_EQ(taken.ViewOption.Value, 2) << "values are copied with their flags down";
  // Here each flag in the target is raised whether or not its value changed, while the holder ends
  // with nothing marked as changed.
  holder.TakeAllMarked(taken);
  for (HArgument* a : r2) EXPECT_TRUE(a->IsSet);
  EXPECT_FALSE(holder.AnyChanged());
}

TEST(VolumeDataBuffer, ARingGatherReadsAroundTheEndAndChecksTheFrameItReadsLast) {
  FakeStore store;
  HVolumeDataBuffer buffer;
  HVolumeFrameStatus ring;
  ring.index = 8;
  ring.count = 4;
  ring.limit = 10;
  ASSERT_TRUE(buffer.GatherVolumeFrames(ring, store));
  // Four frames from index 8 in a ring of ten: 8 and 9, then round the end to 0 and 1.
  EXPECT_EQ(buffer.FramesRead, (std::vector<int32_t>{8, 9, 0, 1}));
  EXPECT_EQ(buffer.FrameCount, 4);
  EXPECT_EQ(buffer.LineCount, 4);
  EXPECT_EQ(buffer.SampleCount, 6);
  // Record 2 holds frame 0: the header's bytes moved, the rest unchanged.
  const uint8_t* r = buffer.Data.data() + 2 * store.Bytes();
  EXPECT_EQ(r[6], 0x34);
  EXPECT_EQ(r[7], 0x12);
  EXPECT_EQ(r[8], 1);
  EXPECT_EQ(r[9], 0);
  EXPECT_EQ(r[10], 0);
  EXPECT_EQ(r[32 + 16], 100);
  EXPECT_EQ(store.locks, store.unlocks);
  // The store now begins at frame 2, so the gather, which ends with frame 1 after going round,
  // must fail although the same request passed before.
  store.first = 2;  // frame 1 overwritten
  EXPECT_FALSE(buffer.GatherVolumeFrames(ring, store));
  EXPECT_EQ(store.locks, store.unlocks) << "a failed gather unlocks";
}

TEST(VolumeDataBuffer, UnusableOrMissingVolumesAreNotGatheredAndBlocksOnlyGrow) {
  FakeStore store;
  HVolumeDataBuffer buffer;
  HVolumeFrameStatus s;
  s.count = 1;
  EXPECT_FALSE(buffer.GatherVolumeFrames(s, store)) << "one frame is no volume";
  s.count = 10;
  ASSERT_TRUE(buffer.GatherVolumeFrames(s, store)) << "the last frame held";
  s.count = 11;
  EXPECT_FALSE(buffer.GatherVolumeFrames(s, store)) << "one more";
  // Taken after the gather of ten frames: three frames fit in that block, which must be kept and
  // not shrunk.
  const int32_t capacity = buffer.DataCapacity;
  s.count = 3;
  ASSERT_TRUE(buffer.GatherVolumeFrames(s, store));
  EXPECT_EQ(buffer.DataCapacity, capacity);
  store.lines = 0;
  EXPECT_FALSE(buffer.GatherVolumeFrames(s, store)) << "a store without a shape";
}

// Freehand 3D: each B-mode frame becomes a slice with the lines as columns
// and the last sample in row 0.
TEST(VolumeDataBuffer, ACineGatherTransposesEachFrameAndNeedsAllItsFrames) {
  FakeCine cine;
  HVolumeDataBuffer buffer;
  HVolumeFrameStatus s;
  s.index = 1;
  s.count = 4;  // frames 1 to 4: up to the last the cine holds
  ASSERT_TRUE(buffer.GatherCineFrames(s, cine));
  EXPECT_EQ(buffer.FrameCount, 4);
  EXPECT_EQ(buffer.LineCount, 3);
  EXPECT_EQ(buffer.SampleCount, 4);
  ASSERT_EQ(buffer.DataCapacity, 3 * 4 * 4);
  for (int32_t u = 0; u < 4; ++u)
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(buffer.Data[static_cast<size_t>(u * 12 + j * 3 + i)], FakeCine::Value(1 + u, i, 3 - j))
            << u << " " << j << " " << i;
  EXPECT_EQ(cine.locks, cine.unlocks);
  // The cine ends at frame 4, so five frames from 1 would need a frame 5. A line has four samples,
  // so a stride of 3 would make each line run into the next.
  const struct {
    const char* name;
    int32_t index, count, stride;
  } refused[] = {
      {"one frame more than the cine holds", 1, 5, 6},
      {"a single frame is no volume", 0, 1, 6},
      {"lines that overlap", 0, 4, 3},
  };
  for (const auto& r : refused) {
    FakeCine other;
    other.stride = r.stride;
    HVolumeFrameStatus t;
    t.index = r.index;
    t.count = r.count;
    HVolumeDataBuffer b;
    EXPECT_FALSE(b.GatherCineFrames(t, other)) << r.name;
    EXPECT_EQ(other.locks, other.unlocks) << r.name;
  }
}

TEST(VolumeImagePalette, MarkingPaintsLowLevelsAndOverflowPaintsAll) {
  HVolumeImagePalette palette;
  // Multiplying by 0x010101 repeats the level in three bytes: 200 is 0xC8 and gives the grey
  // 0xC8C8C8.
  EXPECT_EQ(palette.GetOutputTable()[200], 200 * 0x010101);
  auto settings = palette.GetSettings();
  settings.MarkEnabled = true;
  settings.MarkIndex = 5;
  palette.SetSettings(settings);
  const auto& t = palette.GetOutputTable();
  EXPECT_EQ(t[0], 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(t[static_cast<size_t>(i)], 0xFF00FF);
  EXPECT_EQ(t[5], 5 * 0x010101);
  // An index past the end of the table paints each entry, also entry 0, which the smaller index
  // left alone.
  settings.MarkIndex = 300;
  palette.SetSettings(settings);
  for (int32_t v : palette.GetOutputTable()) EXPECT_EQ(v, 0xFF00FF);
  settings.MarkIndex = 1;
  palette.SetSettings(settings);
  // The range from 1 up to but not including 1 is empty. Equality with the base table also shows
  // that the output is built anew, with no paint left from the index before.
  EXPECT_EQ(palette.GetOutputTable(), settings.BaseTable) << "index 1 marks nothing";
}

TEST(ImageDraw, PresentsOnlyWhatItHoldsAndMapsThroughItsTable) {
  RecordingSurface surface;
  IVolumeSurface* previous = InstallVolumeSurface(&surface);
  HImageDraw fresh({0, 0, 100, 50});
  // Nothing has been drawn or cleared yet, so there is no picture to present and the surface is
  // not written to.
  fresh.Present();
  EXPECT_EQ(surface.writes, 0);
  fresh.Clear();
  EXPECT_EQ(fresh.Pixels().size(), 5000u);
  HImageDraw two({0, 0, 4, 1});
  // The table given below has two entries, so index 9 lies outside it and must come out black
  // instead of reading past the end.
  const uint8_t idx[4] = {0, 1, 0, 9};
  two.SetGrayImage(idx, {0x000000, 0xFFFFFF});
  EXPECT_EQ(two.Pixels(), (std::vector<uint32_t>{0, 0xFFFFFF, 0, 0})) << "past the table: black";
  two.Present();
  EXPECT_EQ(surface.writes, 1);
  // The recording surface lives only as long as this test, so the previous one has to be put back
  // before it goes. The checks above do not return early, so a failed one still reaches this line.
  InstallVolumeSurface(previous);
}

}  // namespace
