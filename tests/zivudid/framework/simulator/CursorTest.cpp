/*
 * Checks the mouse cursor by reading back the pixels of small in-memory devices, and by logging
 * the calls a cursor makes to its strategy. The cursor holds position and visibility, and its
 * current strategy lays out, draws and erases the shape. The device knows the cursor too, so that
 * writes made while it is shown go beneath it, which is why the two are linked before use and
 * unlinked before the cursor is destroyed. Later tests cover the stored form of shape records, the
 * clamping of relative moves, and how a graph object under the pointer chooses the cursor and
 * hands over its own strategy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

namespace {

// The ground must differ from every colour drawn by a cursor, because a pixel counts as drawn when
// it no longer has this value.
constexpr uint32_t kGround = 0x123456;
using Points = std::set<std::pair<int, int>>;

// A small device with the cursor drawn on it, as the screen's frame device has.
class CursorFixture : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 48;
  CursorFixture() : device(kGround, W, H), cursor(&device, W, H) { device.SetCursor(&cursor); }
  // Members are destroyed in reverse order, so the cursor goes before the device. Unlinking here
  // keeps the device from holding a pointer to a dead cursor.
  ~CursorFixture() override { device.SetCursor(nullptr); }

  // Every pixel that differs from the ground.
  Points Changed() {
    Points out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (device.GetPixel(x, y) != kGround) out.emplace(x, y);
    return out;
  }
  std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) out.push_back(device.GetPixel(x, y));
    return out;
  }
  // A picture drawn as rows of text: '#' a cursor pixel, '.' none; the
  // top-left character lies at (x, y).
  static Points Art(int x, int y, std::initializer_list<const char*> rows) {
    // Each row ends at its own terminator, so rows may differ in length and trailing dots can be
    // left out.
    Points out;
    int j = 0;
    for (const char* row : rows) {
      for (int i = 0; row[i]; ++i)
        if (row[i] == '#') out.emplace(x + i, y + j);
      ++j;
    }
    return out;
  }

  HBufferDevice device;
  HCursor cursor;
};

TEST(Cursor, ANewCursorIsHiddenAtTheCentreWithTheEmptyShape) {
  HBufferDevice screen(kGround, 1368, 768);
  HCursor cursor(&screen, 1368, 768);
  screen.SetCursor(&cursor);
  EXPECT_EQ(cursor.GetX(), 684);
  EXPECT_EQ(cursor.GetY(), 384);
  EXPECT_FALSE(cursor.IsShown());
  EXPECT_EQ(cursor.GetStrategy(), cursor.GetInternalStrategy());
  EXPECT_EQ(cursor.GetStrategy()->GetShape(), kCursorShapeNone);
  EXPECT_TRUE(cursor.GetRect().IsEmpty());
  // Being shown and having a shape are separate: with the empty shape the cursor counts as shown,
  // yet the pixels around its position keep the ground colour.
  cursor.Show();
  EXPECT_TRUE(cursor.IsShown());
  for (int y = 380; y < 390; ++y)
    for (int x = 680; x < 690; ++x) EXPECT_EQ(screen.GetPixel(x, y), kGround);
  screen.SetCursor(nullptr);
}

TEST_F(CursorFixture, ShapesLandWithTheirHotSpotOnThePosition) {
  cursor.MoveTo(20, 20);
  cursor.SetShape(0, 0);
  cursor.Show();
  // Arrow: tip at the hot spot.
  EXPECT_EQ(Changed(), Art(20, 20, {"##", "#.#", "#..#", "#...#", "#....#", "#.....#", "#......#", "#.......#",
                                    "#........#", "#....######", "#...#", "#..#", "#.#", "##"}));
  EXPECT_EQ(device.GetPixel(20, 20), 0xEEEEEEu);
  // The right and bottom edges are exclusive: the widest row has 11 pixels and there are 14 rows,
  // giving 20 + 11 = 31 and 20 + 14 = 34.
  EXPECT_EQ(cursor.GetRect(), HRect(20, 20, 31, 34));

  // Plus sign: centred on the hot spot, colour overridden.
  cursor.SetShape(1, 0xFF0000);
  EXPECT_EQ(Changed(), Art(15, 15, {".....#.....", ".....#.....", ".....#.....", ".....#.....", ".....#.....",
                                    "###########", ".....#.....", ".....#.....", ".....#.....", ".....#.....",
                                    ".....#....."}));
  EXPECT_EQ(device.GetPixel(20, 20), 0xFF0000u);

  // Text I-beam.
  cursor.SetShape(8, 0);
  Points beam = Art(13, 13, {"###.###"});
  for (int y = 14; y <= 27; ++y) beam.emplace(16, y);
  for (int x : {13, 14, 15, 17, 18, 19}) beam.emplace(x, 28);
  EXPECT_EQ(Changed(), beam);

  // Diagonal cross of 5.
  cursor.SetShape(14, 0);
  EXPECT_EQ(Changed(), Art(18, 18, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}));
  EXPECT_EQ(device.GetPixel(18, 18), 0xC8C8C8u);
}

TEST_F(CursorFixture, EveryShapeHasItsPointCountBoxAndColour) {
  // The box is a stored size, not the drawn extent: the arrow's box is 14 by 14 although it covers
  // 11 by 14 pixels.
  struct Case {
    int index;
    size_t points;
    uint32_t colour;
    int16_t boxW, boxH;
  };
  const Case cases[] = {
      {0, 33, 0xEEEEEE, 14, 14},  {1, 21, 0xB4B4B4, 16, 16},  {2, 88, 0xFAFAFA, 16, 16},
      {3, 53, 0xFAFAFA, 16, 16},  {4, 33, 0xEEEEEE, 14, 14},  {5, 32, 0xFAFAFA, 2, 20},
      {6, 41, 0xFFFFFF, 15, 15},  {7, 41, 0xFFFFFF, 15, 15},  {8, 26, 0xFAFAFA, 16, 16},
      {12, 33, 0xEEEEEE, 14, 14}, {13, 0, 0, 20, 20},         {14, 9, 0xC8C8C8, 14, 14},
      {15, 13, 0xC8C8C8, 16, 16}, {16, 17, 0xC8C8C8, 16, 16}, {17, 64, 0xFAFAFA, 2, 32},
      {18, 17, 0xB4B4B4, 16, 16}, {19, 13, 0xB4B4B4, 16, 16}, {20, 9, 0xB4B4B4, 16, 16},
  };
  // The position must leave room for every shape, since points off the device are not drawn and
  // the counts would fall short.
  cursor.MoveTo(30, 16);
  cursor.Show();
  for (const Case& c : cases) {
    const HCursorShapeRecord* r = HCursorBitmapLib::Instance().GetShape(c.index);
    ASSERT_NE(r, nullptr) << c.index;
    EXPECT_EQ(r->points.size(), c.points) << c.index;
    EXPECT_EQ(r->Colour(), c.colour) << c.index;
    EXPECT_EQ(r->boxWidth, c.boxW) << c.index;
    EXPECT_EQ(r->boxHeight, c.boxH) << c.index;
    // Drawn, every point is a distinct pixel of the shape's colour.
    cursor.SetShape(c.index, 0);
    const Points drawn = Changed();
    EXPECT_EQ(drawn.size(), c.points) << c.index;
    for (auto [x, y] : drawn) EXPECT_EQ(device.GetPixel(x, y), c.colour) << c.index;
  }
  // These indexes have no record at all, unlike 13, which has a record with no points.
  for (int none : {9, 10, 11, 21, -1, 22}) EXPECT_EQ(HCursorBitmapLib::Instance().GetShape(none), nullptr) << none;
  // An index without a shape draws nothing rather than failing.
  cursor.SetShape(10, 0);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(CursorFixture, PointsOffTheScreenAreNeitherDrawnNorRestored) {
  cursor.MoveTo(3, 3);
  cursor.SetShape(1, 0);
  cursor.Show();
  Points expected;
  // The arms reach 5 pixels, so a bar centred on 3 runs from -2 to 8 and keeps 0 to 8. Two bars of
  // 9 share the centre, which makes 17.
  for (int i = 0; i <= 8; ++i) {
    expected.emplace(3, i);
    expected.emplace(i, 3);
  }
  EXPECT_EQ(Changed(), expected);  // 17 of the 21 points lie inside
  cursor.Hide();
  EXPECT_TRUE(Changed().empty());
  // The same at the far corner, where the points pass the right and bottom edges.
  cursor.MoveTo(W - 2, H - 2);
  cursor.Show();
  EXPECT_EQ(Changed().size(), 13u);  // 7 of each bar, sharing the centre
  cursor.Hide();
  EXPECT_TRUE(Changed().empty());
}

TEST_F(CursorFixture, WritesUnderTheShownCursorGoBeneathIt) {
  cursor.MoveTo(10, 10);
  cursor.SetShape(0, 0);
  cursor.Show();
  const Points arrow = Changed();
  ASSERT_EQ(arrow.size(), 33u);
  // The fill covers the whole device, with inclusive corners. Under the arrow it has to reach the
  // saved pixels instead of the visible ones, so that hiding the cursor uncovers the new green and
  // not the old ground.
  device.FillRectUnderCursor(0, 0, W - 1, H - 1, 0x00FF00);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(device.GetPixel(x, y), arrow.count({x, y}) ? 0xEEEEEEu : 0x00FF00u) << x << "," << y;
  cursor.Hide();
  for (auto [x, y] : arrow) EXPECT_EQ(device.GetPixel(x, y), 0x00FF00u);

  // The devices split a clip region around the shown cursor only.
  HRegion inside, outside;
  device.SplitClip(HRegion(HRect(0, 0, W, H)), inside, outside);
  EXPECT_TRUE(inside.IsEmpty());
  cursor.Show();
  device.SplitClip(HRegion(HRect(0, 0, W, H)), inside, outside);
  // The inside part is the cursor's whole rectangle, including pixels within it that the arrow
  // leaves free.
  EXPECT_EQ(inside.GetExtents(), cursor.GetRect());
  EXPECT_FALSE(outside.ContainsPoint(10, 10));
}

TEST_F(CursorFixture, ShowingTwiceMovingAndStillMoves) {
  cursor.SetShape(3, 0);
  cursor.MoveTo(30, 20);
  cursor.Show();
  const std::vector<uint32_t> once = Snapshot();
  // A second Show must not save the background again, or it would take the cursor's own pixels for
  // it and Hide would leave them behind.
  cursor.Show();
  EXPECT_EQ(Snapshot(), once);
  cursor.MoveBy(0, 0);
  cursor.MoveTo(30, 20);
  EXPECT_EQ(Snapshot(), once);

  cursor.MoveBy(5, -3);
  EXPECT_EQ(cursor.GetX(), 35);
  EXPECT_EQ(cursor.GetY(), 17);
  Points moved;
  // The move was (5, -3), so each pixel is shifted back by it. A pixel left at the old place would
  // break the comparison.
  for (auto [x, y] : Changed()) moved.emplace(x - 5, y + 3);
  Points before;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (once[static_cast<size_t>(y * W + x)] != kGround) before.emplace(x, y);
  EXPECT_EQ(moved, before);

  // A hidden cursor moves without drawing, and shows at its new place.
  cursor.Hide();
  cursor.MoveTo(30, 20);
  EXPECT_TRUE(Changed().empty());
  cursor.Show();
  EXPECT_EQ(Snapshot(), once);
}

// Records the calls a strategy gets.
class LogStrategy : public HCursorStrategy {
 public:
  // The log is borrowed and must outlive the strategy, which may still be called when the cursor
  // leaves it.
  explicit LogStrategy(std::vector<std::string>* log) : m_log(log) {}
  HRect Layout(int16_t x, int16_t y) override {
    m_log->push_back("layout " + std::to_string(x) + "," + std::to_string(y));
    return HRect(x, y, x + 1, y + 1);
  }
  void Draw(int16_t, int16_t) override { m_log->push_back("draw"); }
  void Erase() override { m_log->push_back("erase"); }
  void Offset(int32_t dx, int32_t dy) override { m_log->push_back("offset"); }
  void OnDeactivate() override { m_log->push_back("deactivate"); }
  void OnActivate() override { m_log->push_back("activate"); }
  int32_t GetShape() const override { return 6; }

 private:
  std::vector<std::string>* m_log;
};

TEST_F(CursorFixture, SuppliedStrategiesAreSwitchedInAndOutInOrder) {
  std::vector<std::string> log;
  LogStrategy mine(&log);
  cursor.MoveTo(9, 8);
  cursor.Show();
  cursor.SetStrategy(&mine);
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "layout 9,8", "draw"}));
  EXPECT_EQ(mine.GetDevice(), &device);
  EXPECT_EQ(mine.GetClipRect(), HRect(0, 0, W, H));
  EXPECT_EQ(cursor.GetRect(), HRect(9, 8, 10, 9));
  log.clear();
  // A move does not ask for a new layout: the strategy erases at the old place, shifts its points
  // and draws again.
  cursor.MoveBy(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"erase", "offset", "draw"}));
  log.clear();
  // Choosing a shape returns the cursor to its internal strategy. The supplied one must erase
  // while still active, and only then is it deactivated; the cursor stays shown throughout.
  cursor.SetShape(kCursorShapeNone, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"erase", "deactivate"}));
  EXPECT_EQ(cursor.GetStrategy(), cursor.GetInternalStrategy());
  EXPECT_TRUE(cursor.IsShown());
}

TEST(CursorShapeRecord, StoredFormIsLittleEndianAndBounded) {
  HCursorShapeRecord r;
  r.flag = 1;
  r.SetColour(0x00A1B2C3);
  r.xOffset = -7;
  r.yOffset = 2;
  r.boxWidth = 15;
  r.boxHeight = 3;
  r.points = {{0, 0}, {-1, 258}};
  const std::vector<uint8_t> bytes = EncodeCursorShape(r);
  EXPECT_EQ(bytes.size(), kCursorShapeHeaderBytes + 2 * kCursorShapePointBytes);
  // All fields are 16-bit words, low byte first. The colour takes two words with the high one
  // first, so 0x00A1B2C3 becomes A1 00 C3 B2; -7 becomes F9 FF and 258 becomes 02 01.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 1, 0, 0xA1, 0, 0xC3, 0xB2, 0xF9, 0xFF, 2, 0, 15, 0, 3, 0,  //
                                         0, 0, 0, 0, 0xFF, 0xFF, 2, 1}));
  HCursorShapeRecord back;
  ASSERT_TRUE(DecodeCursorShape(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Colour(), 0xA1B2C3u);
  EXPECT_EQ(back.xOffset, -7);
  ASSERT_EQ(back.points.size(), 2u);
  EXPECT_EQ(back.points[1].dx, -1);
  EXPECT_EQ(back.points[1].dy, 258);

  // Refused, leaving the record as it was: short bytes, a count the bytes
  // do not hold, a negative count, more points than a cursor can place.
  auto withCount = [&](uint16_t n, size_t size) {
    std::vector<uint8_t> b(size, 0);
    b[0] = static_cast<uint8_t>(n & 0xFF);
    b[1] = static_cast<uint8_t>(n >> 8);
    return b;
  };
  // In order: no bytes, one short of the 16-byte header, one short of the last point, a count that
  // reads as -1 in 16 signed bits, and one point over the limit. The last has all its bytes, so
  // only the limit can refuse it.
  const std::vector<uint8_t> bad[] = {
      {}, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 15), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),
      withCount(0xFFFF, 64), withCount(kCursorMaxPoints + 1, 16 + 4 * (kCursorMaxPoints + 1))};
  for (const auto& b : bad) {
    EXPECT_FALSE(DecodeCursorShape(b.data(), b.size(), back)) << b.size();
    EXPECT_EQ(back.points.size(), 2u);
  }
  EXPECT_TRUE(DecodeCursorShape(withCount(kCursorMaxPoints, 16 + 4 * kCursorMaxPoints).data(),
                                16 + 4 * kCursorMaxPoints, back));
  EXPECT_EQ(back.points.size(), static_cast<size_t>(kCursorMaxPoints));
}

TEST_F(CursorFixture, BitmapShapesDrawTheirRecordAndNeverOverrunTheStore) {
  HCursorShapeRecord r;
  r.SetColour(0x0000FF);
  r.xOffset = -1;
  r.yOffset = -1;
  // The offset of -1 moves the first point from (40, 30) to (39, 29), which puts the middle point
  // (1, 1) on the hot spot.
  r.points = {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
  cursor.MoveTo(40, 30);
  cursor.SetBitmapShape(&r, 0);
  cursor.Show();
  EXPECT_EQ(cursor.GetStrategy()->GetShape(), kCursorShapeDirect);
  EXPECT_EQ(Changed(), Art(39, 29, {"#.#", ".#.", "#.#"}));
  EXPECT_EQ(device.GetPixel(40, 30), 0x0000FFu);

  // A record longer than the point store draws its first points only.
  HCursorShapeRecord big;
  big.SetColour(0xFFFFFF);
  // The points fill the device row by row without repeats, so the drawn pixels equal the stored
  // points unless the device has fewer pixels.
  for (int i = 0; i < kCursorMaxPoints + 500; ++i)
    big.points.push_back({static_cast<int16_t>(i % W), static_cast<int16_t>(i / W)});
  cursor.MoveTo(0, 0);
  cursor.SetBitmapShape(&big, 0);
  EXPECT_EQ(cursor.GetInternalStrategy()->GetPointCount(), kCursorMaxPoints);
  EXPECT_EQ(Changed().size(), static_cast<size_t>(W * H < kCursorMaxPoints ? W * H : kCursorMaxPoints));
  cursor.Hide();
  EXPECT_TRUE(Changed().empty());
}

TEST_F(CursorFixture, RelativeMovesBecomeClampedPositions) {
  cursor.MoveTo(10, 10);
  struct Case {
    int dx, dy, x, y;
  };
  // The extreme movements must clamp to the edge they head for, not wrap
  // round to the opposite one.
  for (const Case c : {Case{5, -3, 15, 7}, Case{-20, 0, 0, 10}, Case{100, 100, W - 1, H - 1}, Case{0, -11, 10, 0},
                       Case{32767, 32767, W - 1, H - 1}, Case{-32768, -32768, 0, 0}}) {
    HMessage m{};
    // The low half carries dx and the high half dy, both as signed 16-bit values. The sum 10 +
    // 32767 does not fit in 16 bits, so it has to be clamped before it is narrowed.
    m.data = PackData(static_cast<uint16_t>(c.dy), static_cast<uint16_t>(c.dx));
    cursor.ToAbsolute(m);
    EXPECT_EQ(static_cast<int16_t>(m.data & 0xFFFF), c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(static_cast<int16_t>((m.data >> 16) & 0xFFFF), c.y) << c.dx << "," << c.dy;
  }
  // ToAbsolute rewrites the message and leaves the cursor in place, so each case above starts from
  // (10, 10).
  EXPECT_EQ(cursor.GetX(), 10);
}

// ------------------------------------------------- cursors of graph objects

class GraphCursorFixture : public ::testing::Test {
 protected:
  GraphCursorFixture() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 48);
    frame = new HFrameDevice(7);  // detached
    screen->SetCursor(new HCursor(frame, 64, 48));
    screen->AttachDevice(frame);
  }
  ~GraphCursorFixture() override {
    // The root goes before the frame, because the screen below it holds a cursor that draws on the
    // frame.
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  HCursor& Cursor() { return *screen->GetCursor(); }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
};

TEST_F(GraphCursorFixture, TheHoveredObjectChoosesTheCursor) {
  auto* object = new HGraphGroup(screen, 0, 0, 0, 20, 20);
  object->SetHoverFlag(true);

  object->SetCursorShape(3);
  EXPECT_EQ(Cursor().GetStrategy()->GetShape(), 3);
  // Bitmap and strategy modes without a record or strategy: the arrow.
  for (int32_t shape : {21, 22}) {
    // Shape 3 is set first so that the arrow found afterwards is a real change and not left from
    // the round before.
    object->SetCursorShape(3);
    object->SetCursorShape(shape);
    EXPECT_EQ(Cursor().GetStrategy()->GetShape(), 0) << shape;
  }

  HCursorShapeRecord dot;
  dot.SetColour(0xFF00FF);
  dot.points = {{0, 0}};
  object->SetCustomCursor(&dot);
  EXPECT_EQ(object->GetCursorMode(), 21);
  // The cursor keeps the address of the record, not a copy, so the record must live as long as it
  // is in use.
  EXPECT_EQ(Cursor().GetInternalStrategy()->GetRecord(), &dot);
  Cursor().MoveTo(5, 6);
  Cursor().Show();
  EXPECT_EQ(frame->GetPixel(5, 6), 0xFF00FFu);
  Cursor().Hide();

  std::vector<std::string> log;
  auto* first = new LogStrategy(&log);
  object->SetCursorStrategy(first);
  EXPECT_EQ(object->GetCursorShape(), 6);
  EXPECT_EQ(object->GetCursorMode(), 22);
  EXPECT_EQ(Cursor().GetStrategy(), first);
  // Replacing it switches the cursor before the old one is destroyed (ASan
  // would see a late use of it).
  object->SetCursorStrategy(new LogStrategy(&log));
  // The new strategy is allocated while the old one still exists, so the two addresses are sure to
  // differ.
  EXPECT_NE(Cursor().GetStrategy(), first);

  // Destroying the object takes the cursor off its strategy.
  delete object;
  EXPECT_EQ(Cursor().GetStrategy(), Cursor().GetInternalStrategy());
  EXPECT_EQ(Cursor().GetStrategy()->GetShape(), 0);
}

TEST_F(GraphCursorFixture, AnObjectNotUnderThePointerLeavesTheCursorAlone) {
  auto* object = new HGraphGroup(screen, 0, 0, 0, 20, 20);
  // Shape 8 serves as a mark: it must survive both calls on an object without the hover flag.
  Cursor().SetShape(8, 0);
  object->SetCursorShape(3);
  std::vector<std::string> log;
  object->SetCursorStrategy(new LogStrategy(&log));
  EXPECT_EQ(Cursor().GetStrategy()->GetShape(), 8);
  // A disabled object under the pointer shows the arrow.
  object->SetHoverFlag(true);
  object->SetEnabled(false);
  object->ApplyCursor();
  EXPECT_EQ(Cursor().GetStrategy()->GetShape(), 0);
  delete object;
  // The strategy was held by the object but not put on the cursor, so it gets no call, not even
  // when the object is destroyed.
  EXPECT_TRUE(log.empty());
}

}  // namespace
