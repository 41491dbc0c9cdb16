// The read thread's frame algorithms and its pre-processor object: line
// pairs, colour flash and persistence against a numpy reference on seeded
// input, frame groups into the cine, the swaps of the algorithm on command
// and the private parameter dump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/RunProgram.h"
#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/Image/PreProc/HImgPreProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

namespace fs = std::filesystem;

// Reference() passes this path to the Python interpreter as the script to run, ahead of a test's
// own arguments.
const std::string kReference =
    std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/preproc/colour_reference.py";

// A file that cannot be opened gives an empty vector, since the stream iterator then equals the
// end at once. A missing golden file therefore shows up as a difference from a dump that has text.
std::vector<uint8_t> ReadAll(const std::string& path) {
  // Binary mode keeps the bytes as stored, which matters for raw pictures and for the CR LF
  // endings the dumps are compared with.
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A table of more than 256 entries, a line `X[i] = v` each from i = 0 up,
// becomes one line of its count and an FNV-1a digest of its values (each
// followed by a newline), so the image's file is kept in some two thousand
// lines rather than over 100,000; shorter tables stay line by line.
std::string CollapseLongTables(const std::string& text) {
  // Holds one line of the dump. `line` keeps the raw text with its ending for the output; `table`,
  // `index` and `value` are filled only when the line parsed as a table entry.
  struct Entry {
    std::string table, value, line;
    bool indexed = false;
    uint64_t index = 0;
  };
  std::vector<Entry> entries;
  for (size_t at = 0; at < text.size();) {
    // Finds the end of the line, its newline included. For a last line without a newline, find
    // gives npos, the minimum becomes size - 1 and the result is size: in "a\nbc" from 2 it is 4.
    const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    Entry e;
    e.line = text.substr(at, end - at);
    at = end;
    // Parsing works on a copy without the line ending, so a value is the same text whether its
    // line ends in LF or CR LF.
    std::string body = e.line;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    const size_t equals = body.find(" = ");
    // Searching backwards from the equals sign picks the last index of a nested name: `M[0][1] =
    // 2` belongs to table `M[0]` with index 1, so each row forms a run of its own.
    const size_t open = equals == std::string::npos ? std::string::npos : body.rfind('[', equals);
    // Refuses lines with no bracket, no name before it, no `]` right before the equals sign, or an
    // empty index. In `X[] = 1` the distance from bracket to equals is 2; with one digit it is 3.
    // Such lines pass through unchanged.
    if (open == std::string::npos || open == 0 || body[equals - 1] != ']' || equals - open < 3) {
      entries.push_back(std::move(e));
      continue;
    }
    // The subtraction leaves out the two brackets: in `X[12] = 5` the bracket is at 1 and the
    // equals text at 5, so 5 - 1 - 2 gives the two digits.
    const std::string digits = body.substr(open + 1, equals - open - 2);
    // The limit of nine digits keeps std::stoull from throwing on an overlong number, and the
    // digit check keeps out signs, spaces and names.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      entries.push_back(std::move(e));
      continue;
    }
    e.indexed = true;
    e.index = std::stoull(digits);
    e.table = body.substr(0, open);
    e.value = body.substr(equals + 3);
    entries.push_back(std::move(e));
  }
  std::string out;
  for (size_t i = 0; i < entries.size();) {
    size_t run = 1;
    // A run must begin at index 0 and go up by one in the same table, so `run` is both its length
    // and the next index wanted. A gap, a repeated index or another table's name ends it, and a
    // line that starts elsewhere stays a run of 1.
    if (entries[i].indexed && entries[i].index == 0) {
      while (i + run < entries.size() && entries[i + run].indexed && entries[i + run].index == run &&
             entries[i + run].table == entries[i].table)
        ++run;
    }
    // The limit is inclusive: a table with indexes 0 to 255 is written out line by line, and one
    // with indexes 0 to 256 is the shortest to be collapsed.
    if (run <= 256) {
      for (size_t k = i; k < i + run; ++k) out += entries[k].line;
      i += run;
      continue;
    }
    // The 64-bit FNV-1a offset basis. The digest starts afresh for each table, so a change in one
    // table leaves the lines of the others as they were.
    uint64_t digest = 0xcbf29ce484222325ull;
    for (size_t k = i; k < i + run; ++k) {
      // FNV-1a takes in the byte first and multiplies after, with unsigned wrap-around. The
      // newline keeps the values "1", "23" apart from "12", "3", and the cast stops a char above
      // 127 from being sign-extended into the digest.
      for (const char c : entries[k].value + "\n") digest = (digest ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    }
    // "0x", sixteen digits and the terminating zero need 19 bytes, so the text is not cut off.
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(digest));
    const std::string& first = entries[i].line;
    // The collapsed line ends as the table's first line did. A table T of 300 entries becomes
    // `T[0..299] 300 entries, fnv1a64 0x...` followed by that same CR LF or LF.
    const size_t ending = first.find_last_not_of("\r\n") + 1;
    out += entries[i].table + "[0.." + std::to_string(run - 1) + "] " + std::to_string(run) + " entries, fnv1a64 " +
           hex + first.substr(ending);
    // Moves past the whole run; since a run is at least 1 long, the loop makes progress on every
    // path.
    i += run;
  }
  return out;
}

// Python exits with a non-zero status when the import fails, so a single short run tells whether
// the reference script can be used.
bool HaveNumpy() { return RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status == 0; }

// Runs the reference into a fresh folder; false when it could not run.
bool Reference(const std::vector<std::string>& args, const std::string& dir) {
  // The argument order is the script's interface: the script path, the name of the step with its
  // numbers, and the output folder last.
  std::vector<std::string> argv = {"/usr/bin/python3", kReference};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(dir);
  return RunProgram(argv).status == 0;
}

// Gives a test a folder in which the script leaves in.bin and out.bin. Without numpy the tests are
// skipped rather than failed.
class ColourReference : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("colour_ref_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  // GoogleTest calls this even after a skip in SetUp. The path is then still empty and names
  // nothing to remove.
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// The script makes the input and the expected result; the C++ step then works in place on a copy
// of the same input, and the two results must agree in size and in each byte.
TEST_F(ColourReference, FlashSuppressionMatchesByteForByte) {
  struct Case {
    // `power` chooses power or velocity data. The last four numbers go in this order both to the
    // script and into HFlashSettings, so the two sides must be kept in step when a field is added.
    int lines, samples, power, t, n, k, q;
  };
  // Pairs and single bytes, velocity and power, wide and clamped widths.
  for (const Case& c : {Case{32, 64, 0, 2, 30, 3, 4}, Case{24, 200, 1, 1, 40, 0, 6}, Case{16, 300, 0, 3, 20, 2, 5},
                        Case{20, 48, 0, 0, 250, 1, 3}, Case{12, 40, 0, 0, 3, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << c.lines << "x" << c.samples << " N=" << c.n);
    ASSERT_TRUE(Reference({"flash", "7", std::to_string(c.lines), std::to_string(c.samples), std::to_string(c.power),
                           std::to_string(c.t), std::to_string(c.n), std::to_string(c.k), std::to_string(c.q)},
                          dir));
    std::vector<uint8_t> colour = ReadAll(dir / "in.bin");
    const std::vector<uint8_t> want = ReadAll(dir / "out.bin");
    ASSERT_EQ(colour.size(), want.size());
    // The mask takes one byte a sample even where the colour data holds pairs, so it is sized by
    // lines times samples and not by the length of the colour data.
    std::vector<uint8_t> mask(static_cast<size_t>(c.lines * c.samples));
    SuppressColourFlash(colour.data(), c.lines, c.samples, c.power != 0, HFlashSettings{c.t, c.n, c.k, c.q},
                        mask.data());
    EXPECT_EQ(colour, want);
    // The input is read again because `colour` was overwritten in place. Without this check, data
    // in which nothing is flash would pass although the step did nothing.
    EXPECT_NE(colour, ReadAll(dir / "in.bin")) << "the seeded crowds are flash";
  }
}

// The in.bin of this mode holds, in order, a table of 256 bytes, the stored picture, the sign map
// and three frames. The out.bin holds the three results, then the stored picture and the sign map
// as they stand after the last frame.
TEST_F(ColourReference, PersistenceOverFramesMatchesByteForByte) {
  struct Case {
    int lines, samples, power, weight;
  };
  for (const Case& c : {Case{16, 64, 0, 0}, Case{16, 300, 0, 0}, Case{12, 128, 1, 200}, Case{8, 400, 1, 256}}) {
    SCOPED_TRACE(testing::Message() << c.lines << "x" << c.samples << " power " << c.power);
    ASSERT_TRUE(Reference({"persist", "11", std::to_string(c.lines), std::to_string(c.samples),
                           std::to_string(c.power), std::to_string(c.weight), "3"},
                          dir));
    const std::vector<uint8_t> in = ReadAll(dir / "in.bin");
    const std::vector<uint8_t> want = ReadAll(dir / "out.bin");
    const size_t n = static_cast<size_t>(c.lines * c.samples);
    // Up to 256 samples a line the data comes in pairs of two bytes, above that in single bytes:
    // 16 lines of 64 samples take 2048 bytes, 16 lines of 300 take 4800.
    const size_t size = n * (c.samples <= 256 ? 2 : 1);
    // Guards the offsets used below. For 16 by 64, n is 1024 and size 2048, so the file has 256 +
    // 2048 + 1024 + 3 * 2048 = 9472 bytes and its third frame starts at 7424.
    ASSERT_EQ(in.size(), 256 + size + n + 3 * size);
    std::vector<uint8_t> table(in.begin(), in.begin() + 256);
    std::vector<uint8_t> stored(in.begin() + 256, in.begin() + 256 + static_cast<std::ptrdiff_t>(size));
    std::vector<uint8_t> sign(in.begin() + 256 + static_cast<std::ptrdiff_t>(size),
                              in.begin() + 256 + static_cast<std::ptrdiff_t>(size + n));
    std::vector<uint8_t> got;
    // `stored` and `sign` are carried from one turn to the next, so the frames must run in the
    // file's order; a difference in an early frame can spread to the later ones.
    for (int f = 0; f < 3; ++f) {
      std::vector<uint8_t> cur(in.begin() + static_cast<std::ptrdiff_t>(256 + size + n + f * size),
                               in.begin() + static_cast<std::ptrdiff_t>(256 + size + n + (f + 1) * size));
      PersistColour(cur.data(), stored.data(), sign.data(), c.weight, table.data(), c.power != 0, c.lines, c.samples);
      got.insert(got.end(), cur.begin(), cur.end());
    }
    // The state left after the last frame is compared too, since a mistake there would show only
    // in the output of a fourth frame.
    got.insert(got.end(), stored.begin(), stored.end());
    got.insert(got.end(), sign.begin(), sign.end());
    EXPECT_EQ(got, want);
  }
}

// Runs one pair through PersistColour for each rule and checks the output, the stored picture and
// the sign map. Where the sign map negates the stored value the blend is (128 * 60 + 128 * 80) >>
// 8 = 70.
TEST(ColourSteps, VelocityPersistenceFollowsTheSignRules) {
  struct Case {
    // The velocities are signed, while the buffers and the blends use their unsigned bytes: -100
    // is 156. The second row's blend, (128 * 156 + 128 * 255) >> 8, is 205, which reads back as
    // -51.
    int8_t cur, prev, sign;
    uint8_t weight;
    // `out` is expected in both the current and the stored picture. `signAfter` is the earlier
    // stored value, negated where the sign map caused that, and not the new output.
    uint8_t out, signAfter;
    const char* why;
  };
  const Case cases[] = {
      {5, 100, 0, 128, 50, 100, "a weak current lets the stored one decay by the weight"},
      {-5, -100, 0, 128, static_cast<uint8_t>((128 * 156 + 128 * 255) >> 8), static_cast<uint8_t>(-100),
       "a negative stored value decays towards -1"},
      {5, 100, 0, 0, 0, 100, "a weight of 0 gives 0"},
      {80, -60, -1, 128, 80, static_cast<uint8_t>(-60), "a strong opposite current replaces the stored one"},
      {80, -60, 1, 128, 70, 60, "unless the sign map agrees with it: the negated stored one is blended"},
      {40, 90, 0, 64, static_cast<uint8_t>((64 * 90 + 192 * 40) >> 8), 90, "same sign, weaker: blended"},
      {90, 40, 0, 64, 90, 40, "same sign, stronger: taken"},
  };
  for (const Case& c : cases) {
    // The second byte of a pair is the power. It differs between current and stored (33 and 44),
    // so a blend or a swap of the two would be noticed.
    uint8_t current[2] = {static_cast<uint8_t>(c.cur), 33};
    uint8_t stored[2] = {static_cast<uint8_t>(c.prev), 44};
    uint8_t sign = static_cast<uint8_t>(c.sign);
    uint8_t table[256];
    // With the same weight in all 256 places the result does not depend on which place the step
    // looks up. The weight argument is 0 here, so the weights must come from the table.
    std::memset(table, c.weight, sizeof table);
    PersistColour(current, stored, &sign, 0, table, false, 1, 1);
    EXPECT_EQ(current[0], c.out) << c.why;
    EXPECT_EQ(stored[0], c.out) << c.why;
    EXPECT_EQ(sign, c.signAfter) << c.why;
    EXPECT_EQ(current[1], 33) << "power stays in velocity mode";
  }
  // Power: a value that decays below 10 becomes 0 in both pictures.
  uint8_t current[2] = {0, 5}, stored[2] = {0, 12};
  // In power mode the weight comes as the argument, and the sign map and the table are null, so
  // this path must not read either of them.
  PersistColour(current, stored, nullptr, 128, nullptr, true, 1, 1);
  EXPECT_EQ(current[1], 0);
  EXPECT_EQ(stored[1], 0);
}

TEST(ColourSteps, FlashPeakOnTheEdgeOfItsSearchRemovesNothing) {
  // All velocities at one value. With N = 30 the low search runs 10..40:
  // a crowd at 25 peaks inside it and is removed (offset 10 puts the bound
  // at 30); one at 50 smooths to its maximum at 40, the end of the range.
  const int32_t lines = 4, samples = 64;
  for (uint8_t v : {uint8_t{25}, uint8_t{50}}) {
    std::vector<uint8_t> colour(static_cast<size_t>(lines * samples * 2), 0);
    // The step of 2 sets the velocity bytes and leaves the power bytes at 0. That is why the
    // removed crowd can be expected as a picture of zeros throughout.
    for (size_t i = 0; i < colour.size(); i += 2) colour[i] = v;
    std::vector<uint8_t> mask(static_cast<size_t>(lines * samples));
    const std::vector<uint8_t> before = colour;
    SuppressColourFlash(colour.data(), lines, samples, false, HFlashSettings{0, 30, 10, 9}, mask.data());
    if (v == 50)
      EXPECT_EQ(colour, before);
    else
      EXPECT_EQ(colour, std::vector<uint8_t>(colour.size(), 0));
  }
}

// The lines are 512 bytes long, from 256 samples of two bytes each. Only the part from byte 204 on
// is taken from another line; what lies before it stays where it was.
TEST(LinePairs, LinesAreReorderedFromACopy) {
  const int32_t lines = 8;
  std::vector<uint8_t> data(static_cast<size_t>(lines) * 512);
  // Filling a line with its number plus one lets any byte of the result tell which line it came
  // from.
  for (int32_t l = 0; l < lines; ++l) std::memset(&data[static_cast<size_t>(l) * 512], l + 1, 512);
  ReorderLinePairs(data.data(), lines, 256);
  const int32_t shift = 204;
  // Line 2 takes line 4, which an in-place move would already have overwritten.
  const int32_t source[lines] = {1, 2, 5, 6, 3, 4, 7, 8};
  for (int32_t l = 0; l < lines; ++l) {
    const uint8_t* line = &data[static_cast<size_t>(l) * 512];
    EXPECT_EQ(line[0], l + 1) << "bytes before the shift stay, line " << l;
    EXPECT_EQ(line[shift - 1], l + 1);
    EXPECT_EQ(line[shift], l == 3 ? 255 : source[l]) << "line " << l;
    EXPECT_EQ(line[511], l == 3 ? 255 : source[l]) << "line " << l;
  }
}

// ------------------------------------------------------------ into the cine

class FrameGroups : public ::testing::Test {
 protected:
  // Sets up one image with two cine partitions in memory that the fixture owns. The parameter
  // singletons outlive a test, so they are reset before the fixture's own line counts go in.
  FrameGroups() : block(1 << 20) {
    ClearAllModes();
    HFeImgParam::GetInstance().ResetForTests();
    HBaseImgParam::ResetForTests();
    HBaseImgParam::AddBcParam();
    HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
    bc.BLineCount = 4;
    bc.CLineCount = 2;
    for (int32_t kind : {CINE_KIND_PRE_2D, CINE_KIND_2D}) {
      HRealCinePartitionDesc d;
      d.kind = static_cast<uint8_t>(kind);
      d.index = 0;
      d.storage = CINE_STORAGE_MEMORY;
      d.totalBytes = 1 << 19;
      // Room for a group of three sub-frames, each a header of 32 bytes and four lines of 512: 3 *
      // 2080 = 6240 bytes.
      d.frameSize = 3 * (32 + 4 * 512);
      // The two partitions share one block of 1 MiB, the acquired frames in its first half and the
      // displayed ones in its second, so neither may exceed 1 << 19 bytes.
      d.block = block.data() + (kind == CINE_KIND_2D ? (1 << 19) : 0);
      HRealCineDevice::GetInstance().CreatePartition(d);
    }
  }
  // The partitions point into `block`, which is destroyed after this body has run, so they have to
  // be removed here.
  ~FrameGroups() override {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    HFeImgParam::GetInstance().ResetForTests();
  }
  // Gives -1 when there is no such partition, so a missing cine cannot be mistaken for an empty
  // one, which counts 0.
  static int32_t Frames(int32_t kind) {
    HCineMemoryAccess cine(kind, 0);
    return cine ? cine->GetFrameCount() : -1;
  }
  // The wide view's progress as the device hears it: (captured, total).
  struct ProgressDevice : HRealDevice {
    void NotifyProgress(int32_t value, int32_t kind) override { reports.push_back({value, kind}); }
    std::vector<std::pair<int32_t, int32_t>> reports;
  };
  // A display cine of that many 1000-byte frames in place of the fixture's;
  // the device that hears the capture's progress installed.
  ProgressDevice* DisplayCineOf(int32_t frames) {
    // The device is installed for the whole process. Tests that call this read its reports first
    // and then install null again before they end.
    auto* device = new ProgressDevice;
    HRealDevice::Install(device);
    // The fixture's partition has the same kind and index and lies in the same half of the block,
    // so it goes first. The largest cine the tests ask for, 505 frames of 1000 bytes, fits into
    // the 524288 bytes there.
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_2D;
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    // The size is an exact multiple of the frame size, so the cine holds just the number of frames
    // asked for and the next one written has to replace the oldest.
    d.totalBytes = frames * 1000;
    d.frameSize = 1000;
    d.block = block.data() + (1 << 19);
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // pointer.
    EXPECT_TRUE(HRealCineDevice::GetInstance().CreatePartition(d));
    return device;
  }
  // Compounding tables of the scanned image's area (0): angle k takes a
  // third of the sample k - 1 to its right, so that the steered frames
  // come back shifted.
  static void PublishShiftedThirds() {
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    std::vector<SpatCoefEntry> table(static_cast<size_t>(SPAT_SLOT_ENTRIES));
    for (int32_t k = 0; k < 3; ++k) {
      // Angle 0 reads the column to the left, angle 1 the same column, angle 2 the one to the
      // right. The clamp turns column -1 into 0 and 512 into 510, so that one more column still
      // follows within the row.
      for (int32_t r = 0; r < 256; ++r)
        for (int32_t c = 0; c < 512; ++c)
          table[static_cast<size_t>(r * 512 + c)] =
              SpatCoefEntry{static_cast<int16_t>(r), static_cast<int16_t>(std::clamp(c + k - 1, 0, 510)), 1365, 0, 0, 0};
      engine->SetSpatCompTable(0, table.data(), SPAT_SLOT_ENTRIES, k);
    }
  }
  std::vector<uint8_t> block;
};

// Process reports true when it writes, which is on the third and the sixth call. The three
// packages of a group become one record, each behind its own header.
TEST_F(FrameGroups, AGroupOfThreeWritesOneRecordOfThreeFrames) {
  HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  bc.ScanMode = 1;
  bc.GroupSize = 3;
  HBcPreProcessor pre;
  pre.Holder().Reset(false);
  std::vector<uint8_t> lines(4 * 512);
  HFrameTag tag;
  for (int32_t p = 1; p <= 6; ++p) {
    std::memset(lines.data(), p, lines.size());
    tag.frameNumber = 100 + p;
    tag.packageByte = static_cast<uint8_t>(p);
    EXPECT_EQ(pre.Process(lines.data(), static_cast<int32_t>(lines.size()), tag), p % 3 == 0) << p;
  }
  ASSERT_EQ(Frames(CINE_KIND_PRE_2D), 2);
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  std::vector<uint8_t> record(3 * (32 + 4 * 512));
  // Index -1 reads the newest record. It was made from packages 4 to 6, hence the frame numbers
  // 104 to 106 and the bytes 4 to 6 expected below.
  ASSERT_TRUE(cine->ReadFrame(record.data(), static_cast<int32_t>(record.size()), -1));
  for (int32_t s = 0; s < 3; ++s) {
    const uint8_t* sub = &record[static_cast<size_t>(s) * (32 + 4 * 512)];
    EXPECT_EQ(GetLE32(sub), static_cast<uint32_t>(104 + s)) << "each sub-frame has its header";
    EXPECT_EQ(sub[9], 4 + s) << "with its package's first byte";
    EXPECT_EQ(sub[32], 4 + s) << "and its lines";
  }
}

TEST_F(FrameGroups, TheNotifierHearsOfEachWrittenFrameAndMayWakeTheSaveThread) {
  struct Notifier : HFrameNotifier {
    bool Notify(int32_t index, int32_t, int32_t) override {
      indexes.push_back(index);
      // Asks for the save thread on the second frame alone, so that a single release can be told
      // from one for each frame.
      return index == 1;
    }
    std::vector<int32_t> indexes;
  } notifier;
  // The semaphore is shared by the process. Releases left over from earlier tests are used up
  // first, or the two waits at the end could count them.
  while (ImgSaveSem().Wait(HOperationSystem::PAL_NO_WAIT) == HOperationSystem::PAL_OK) {
  }
  HBcPreProcessor pre;
  // The notifier is declared before the pre-processor and therefore outlives it, so the pointer
  // held here stays valid.
  pre.Holder().SetNotifier(&notifier);
  std::vector<uint8_t> lines(4 * 512, 1);
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(pre.Process(lines.data(), static_cast<int32_t>(lines.size()), HFrameTag{}));
  EXPECT_EQ(notifier.indexes, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(ImgSaveSem().Wait(HOperationSystem::PAL_NO_WAIT), HOperationSystem::PAL_OK);
  EXPECT_NE(ImgSaveSem().Wait(HOperationSystem::PAL_NO_WAIT), HOperationSystem::PAL_OK) << "released once, for the frame it asked for";
}

TEST_F(FrameGroups, NothingIsWrittenWhileNoImageIsScanned) {
  HBaseImgParam::GetInstance()->SetCurBcSn(-1);
  HBcPreProcessor pre;
  std::vector<uint8_t> lines(4 * 512, 9);
  // The count is compared with its later value rather than with 0, because other tests in the same
  // process may have released the semaphore before.
  const int64_t released = SImgThreadSemReleases();
  EXPECT_FALSE(pre.Process(lines.data(), static_cast<int32_t>(lines.size()), HFrameTag{}));
  EXPECT_EQ(SImgThreadSemReleases(), released);
  // The current image is a shared setting, so image 0 is put back for the tests that follow.
  HBaseImgParam::GetInstance()->SetCurBcSn(0);
  EXPECT_EQ(Frames(CINE_KIND_PRE_2D), 0);
}

// Scan mode 3: the steered sub-frames (their index in the package's first
// byte) are compounded over the grid the front end gave, in place or packed
// when the grid is narrower than a line; the first three frames after the
// start only fill the sum, and a sub-frame of no angle is never shown.
TEST_F(FrameGroups, CompoundingWritesTheRunningCompoundOnceEveryAngleCame) {
  for (const int16_t cols : {int16_t{512}, int16_t{100}}) {
    SCOPED_TRACE(testing::Message() << cols << " grid columns");
    {
      // Empties the cine left by the round before, since each grid width expects exactly two
      // frames at its end.
      HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
      cine->Reset();
    }
    HFeImgParam& fe = HFeImgParam::GetInstance();
    fe.m_Bc.ScanMode = 3;
    HBSpatCompPara c;
    c.m_nScanAngleNum = 3;
    const float angles[3] = {-0.2618f, 0.0f, 0.2618f};
    for (int32_t k = 0; k < 3; ++k) {
      c.m_ScanAngle[k] = angles[k];
      c.m_Win_Len_L[k] = c.m_Win_Len_R[k] = k == 1 ? 0 : 2;
      c.m_Frame_Weight[k] = 1.0f;
    }
    c.m_BeforeLineCount = c.m_LineCount = 4;
    c.m_DotPerLine = cols;
    fe.SetCompounding(c, 0);
    PublishShiftedThirds();
    HBcPreProcessor pre;
    pre.Holder().Reset(false);
    // A second compounder is fed the same frames beside the pre-processor. Both keep a running
    // sum, so they must see the same sequence from an empty start for their pictures to agree.
    HSpatialCompounder reference;
    std::vector<uint8_t> grid(static_cast<size_t>(4 * cols));
    std::vector<uint8_t> lines(4 * 512);
    HFrameTag tag;
    // Frames 0 to 2 fill the sum, frame 3 is the first to be written, the index 7 of frame 4
    // belongs to none of the three angles, and frame 5 is written again.
    const uint8_t subFrames[] = {0, 1, 2, 0, 7, 1};
    for (int32_t f = 0; f < 6; ++f) {
      // Levels run from 20 to 219 and shift with the frame number, so a frame left out of the sum
      // or taken twice changes the result.
      for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<uint8_t>((i * 7 + f * 31) % 200 + 20);
      tag.packageByte = subFrames[f];
      tag.frameNumber = 10 + f;
      const bool written = pre.Process(lines.data(), static_cast<int32_t>(lines.size()), tag);
      EXPECT_EQ(written, f == 3 || f == 5) << "frame " << f;
      if (f == 4) continue;
      // Packs the first `cols` samples of each line as the reference expects them. The copy is
      // made after Process has run, so it relies on Process leaving the caller's lines unchanged.
      for (int32_t l = 0; l < 4; ++l)
        std::memcpy(grid.data() + l * cols, lines.data() + l * 512, static_cast<size_t>(cols));
      // Counted as the frames came, the one of no angle too.
      ASSERT_EQ(reference.Run(grid.data(), subFrames[f], f, c, 0), written);
      if (!written) continue;
      HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
      std::vector<uint8_t> frame(static_cast<size_t>(cine->GetFrameSize()));
      ASSERT_TRUE(cine->ReadFrame(frame.data(), cine->GetFrameSize(), -1));
      EXPECT_EQ(GetLE32(frame.data()), static_cast<uint32_t>(10 + f));
      for (int32_t l = 0; l < 4; ++l) {
        const uint8_t* got = frame.data() + 32 + l * 512;
        EXPECT_EQ(std::memcmp(got, grid.data() + l * cols, static_cast<size_t>(cols)), 0) << "line " << l;
        if (cols < 512) {
          EXPECT_EQ(got[cols], lines[static_cast<size_t>(l * 512 + cols)]) << "past the grid, as sent";
        }
      }
    }
    EXPECT_EQ(Frames(CINE_KIND_PRE_2D), 2);
  }
}

// Turned on while scanning, or with new angles, the sum starts over: the
// first three frames after it only fill it, as after a start.
TEST_F(FrameGroups, CompoundingTurnedOnOrReSteeredWhileScanningStartsTheSumOver) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  HBSpatCompPara c;
  c.m_nScanAngleNum = 3;
  for (int32_t k = 0; k < 3; ++k) {
    c.m_ScanAngle[k] = 0.2f * static_cast<float>(k - 1);
    c.m_Frame_Weight[k] = 1.0f;
  }
  c.m_BeforeLineCount = c.m_LineCount = 4;
  c.m_DotPerLine = 512;
  fe.SetCompounding(c, 0);
  PublishShiftedThirds();
  HBcPreProcessor pre;
  pre.Holder().Reset(false);
  std::vector<uint8_t> lines(4 * 512, 90);
  HFrameTag tag;
  int32_t frame = 0;
  const auto next = [&] {
    // The sub-frame index runs on across the changes below. The second change therefore comes at
    // frame 8, which has index 2, so the sum must also fill properly when it does not begin with
    // angle 0.
    tag.packageByte = static_cast<uint8_t>(frame++ % 3);
    return pre.Process(lines.data(), static_cast<int32_t>(lines.size()), tag);
  };
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(next()) << "plain frame " << i;
  fe.m_Bc.ScanMode = 3;
  // The first turn changes no angle and tests that switching to scan mode 3 restarts the sum; the
  // second moves angle 0 from -0.2 to -0.19 while that mode is running.
  for (const float change : {0.0f, 0.01f}) {
    c.m_ScanAngle[0] += change;
    fe.SetCompounding(c, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(next()) << "change " << change << ", frame " << i;
    EXPECT_TRUE(next()) << "change " << change;
    EXPECT_TRUE(next()) << "change " << change;
  }
}

// Fills the display slots to the last and then tries one more. With 256 samples a line, a frame
// takes 32 + 4 * 256 = 1056 bytes, so the byte at 1056 must still be 0 although the source goes on
// with 7.
TEST_F(FrameGroups, DisplayFramesStayInsideTheirSlots) {
  HFeImgParam::GetInstance().m_Bc.BDotInRect = 256;
  HImgPreProcAlgmBC algm;
  std::vector<uint8_t> pixels(256 * 512, 7);
  uint8_t header[32] = {1};
  for (int32_t s = 0; s < PREPROC_DISPLAY_SLOTS; ++s) EXPECT_TRUE(algm.StoreDisplayFrame(header, pixels.data())) << s;
  EXPECT_FALSE(algm.StoreDisplayFrame(header, pixels.data())) << "a group past its slots is refused";
  const uint8_t* last = algm.DisplaySlot(PREPROC_DISPLAY_SLOTS - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last[0], 1);
  EXPECT_EQ(last[32 + 4 * 256 - 1], 7) << "four lines of 256 samples, packed";
  EXPECT_EQ(last[32 + 4 * 256], 0);
}

TEST_F(FrameGroups, RawLinesAreClampedAndShortInputRefused) {
  HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  bc.BDotInRect = 4;
  HImgPreProcAlgmBC algm;
  // A raw line is eight words long, its four samples and four words more. Four such lines make 32
  // words, and with 8 bytes in front the input has 72 bytes.
  const size_t words = (4 + 4) * 4;
  std::vector<uint8_t> raw(8 + 2 * words, 0);
  const int16_t samples[4] = {-5, 300, 128, 0};
  for (int32_t line = 0; line < 4; ++line)
    for (int32_t j = 0; j < 4; ++j) PutLE16(&raw[8 + 2 * (static_cast<size_t>(line) * 8 + j)], static_cast<uint16_t>(samples[j]));
  uint8_t header[32] = {};
  // One byte too few must be refused as a whole. The call after it, with the full size, shows that
  // the length alone was the reason.
  EXPECT_FALSE(algm.CopyRawLines(header, raw.data(), raw.size() - 1, false));
  ASSERT_TRUE(algm.CopyRawLines(header, raw.data(), raw.size(), false));
  const uint8_t* l = algm.LineBuffer();
  // The samples are signed 16-bit values brought into a byte: -5 becomes 0, 300 becomes 255, and
  // 128 and 0 stay as they are.
  EXPECT_EQ(std::vector<uint8_t>(l, l + 4), (std::vector<uint8_t>{0, 255, 128, 0}));
  EXPECT_EQ(l[3 * 512 + 1], 255) << "the last line repeats the one before";
}

// The frame has 2048 bytes, and a raw line lies 8 bytes beyond the one before it. With 512 samples
// the first line ends at 8 + 1024 = 1032, while the second would end at 2064, past the frame; with
// 100 samples the fourth ends at 832.
TEST_F(FrameGroups, TheOneKeyCaptureTakesTheRawLinesInsideTheFrameAndWritesNothing) {
  const struct {
    const char* what;
    uint16_t samples;
    uint8_t twoLines;
    int32_t linesTaken;
  } cases[] = {
      {"every line inside the frame", 100, 0, 4},
      {"lines past the frame's end are left", 512, 0, 1},
      {"two lines a record: nothing copied", 100, 1, 0},
  };
  HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bc.BDotInRect = c.samples;
    bc.TwoLinesPerRecord = c.twoLines;
    HFeImgParam::GetInstance().m_bCaptureDone = 0;
    uint8_t* capture = HRealImgTool::GetCaptureBuffer();
    // A fill other than 0 shows whether the rest of the buffer is cleared, since the comparison
    // below covers all of it and expects zeros outside the lines taken.
    std::memset(capture, 0xAA, HRealImgTool::kCaptureBytes);
    HBcPreProcessor pre;
    pre.Holder().Reset(false);
    pre.Holder().UseGlimtap();
    std::vector<uint8_t> lines(4 * 512);
    for (size_t k = 0; k < lines.size(); ++k) lines[k] = static_cast<uint8_t>(k * 7 + 1);
    EXPECT_FALSE(pre.Process(lines.data(), static_cast<int32_t>(lines.size()), HFrameTag{}));
    EXPECT_EQ(Frames(CINE_KIND_PRE_2D), 0) << "the capture reached the cine";
    // The capture is reported as done in each case, also when no line could be copied, so whoever
    // waits for the flag is not left waiting.
    EXPECT_EQ(HFeImgParam::GetInstance().m_bCaptureDone.load(), 1);
    const size_t lineBytes = 2u * c.samples;
    std::vector<uint8_t> want(HRealImgTool::kCaptureBytes, 0);
    // The lines are read 8 bytes more than their length apart and stored without gaps: with 100
    // samples, from 8, 216, 424 and 632 to 0, 200, 400 and 600.
    for (int32_t i = 0; i < c.linesTaken; ++i)
      std::memcpy(&want[i * lineBytes], &lines[8 + i * (lineBytes + 8)], lineBytes);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), capture)) << "the capture buffer";
  }
  bc.BDotInRect = 512;
  bc.TwoLinesPerRecord = 0;
}

// The wide view captures at its rate, one frame a record, reports its
// progress every fiftieth of the display cine and at its end, and stops once
// that cine (filled by the stitching) starts to overwrite.
TEST_F(FrameGroups, TheWideViewCapturesAtItsRateUntilTheDisplayCineOverwrites) {
  // A display cine of 505 frames: reports every 10 frames and at 505.
  ProgressDevice* device = DisplayCineOf(505);
  FakeClock clock;
  HImgPreProcAlgmWv algm(25, clock);
  std::vector<uint8_t> frame(32 + 4 * 512, 3);
  const uint8_t header[32] = {};
  int32_t counter = 0, written = 0;
  const auto feed = [&](int32_t frames, int32_t ms) {
    for (int32_t i = 0; i < frames; ++i) {
      clock.Advance(ms);
      // The frame counter goes up for each frame offered, written or not, while `written` adds up
      // the calls that stored a frame.
      written += algm.PreProcess(frame.data() + 32, header, counter++, false) ? 1 : 0;
    }
  };
  feed(1, 0);
  EXPECT_EQ(written, 0) << "the first frame starts the rate's clock";
  // At 25 frames a second a frame is due every 40 ms, so 40 frames that come 10 ms apart give ten.
  feed(40, 10);
  EXPECT_EQ(written, 10) << "frames 10 ms apart: one in four is written at 25 a second";
  feed(495, 40);
  EXPECT_EQ(written, 505);
  EXPECT_EQ(algm.Captured(), 505);
  // A fiftieth of 505 is 10 in whole numbers. That gives fifty reports from 10 to 500, and one
  // more at the end because 505 is not a multiple of 10.
  ASSERT_EQ(device->reports.size(), 51u);
  EXPECT_EQ(device->reports.front(), std::make_pair(10, 505));
  EXPECT_EQ(device->reports[49], std::make_pair(500, 505));
  EXPECT_EQ(device->reports.back(), std::make_pair(505, 505));

  // The stitching has filled the display cine and goes on: no more capture.
  std::vector<uint8_t> picture(1000);
  {
    HCineMemoryAccess display(CINE_KIND_2D, 0);
    // One frame more than the cine holds makes it drop its oldest, so its first index leaves 0.
    // That is the state in which the capture has to stop.
    for (int32_t i = 0; i < 506; ++i) ASSERT_TRUE(display->WriteFrame(picture.data(), 1000, -1));
    ASSERT_NE(display->GetFirstIndex(), 0);
  }
  feed(5, 40);
  EXPECT_EQ(written, 505);
  HRealDevice::Install(nullptr);
}

// A display cine of fewer than fifty frames has no fiftieth to report by:
// the capture reports each frame it writes, up to the cine's last.
TEST_F(FrameGroups, ACineOfFewerThanFiftyFramesReportsEveryFrame) {
  ProgressDevice* device = DisplayCineOf(20);
  FakeClock clock;
  HImgPreProcAlgmWv algm(25, clock);
  std::vector<uint8_t> frame(32 + 4 * 512, 3);
  const uint8_t header[32] = {};
  int32_t counter = 0;
  // Twenty-one frames are offered for twenty records, because the first one just starts the rate's
  // clock.
  for (int32_t i = 0; i < 21; ++i) {
    clock.Advance(40);
    algm.PreProcess(frame.data() + 32, header, counter++, false);
  }
  ASSERT_EQ(algm.Captured(), 20);
  // In whole numbers 20 / 50 is 0, which cannot serve as a step between reports; the expected list
  // goes up by one from (1, 20) to (20, 20).
  std::vector<std::pair<int32_t, int32_t>> every;
  for (int32_t n = 1; n <= 20; ++n) every.push_back({n, 20});
  EXPECT_EQ(device->reports, every);
  HRealDevice::Install(nullptr);
}

// The sweep holds its acquired frames until it has kept them: the capture
// lets a frame go, uncounted, rather than write over one still held, goes
// on as the sweep keeps more, and writes over freely once nothing is held
// (as after the acquisition cine is emptied).
TEST_F(FrameGroups, TheWideViewWritesOverNoFrameTheSweepHasNotKept) {
  FakeClock clock;
  HImgPreProcAlgmWv algm(25, clock);
  std::vector<uint8_t> frame(32 + 4 * 512, 3);
  const uint8_t header[32] = {};
  int32_t counter = 0;
  const auto feed = [&](int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      clock.Advance(40);
      algm.PreProcess(frame.data() + 32, header, counter++, false);
    }
  };
  const auto acquired = [](int32_t& first) {
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    first = cine->GetFirstIndex();
    return cine->GetFrameCount();
  };
  // Whole frames of 2080 bytes that fit into the partition: 524288 / 2080 gives 252.
  const int32_t room = (1 << 19) / static_cast<int32_t>(frame.size());
  { HCineMemoryAccess(CINE_KIND_PRE_2D, 0)->HoldFrom(0); }
  // Of 272 frames the first starts the clock and 271 fall due. The cine takes 252 of them, and the
  // other 19 are let go because frame 0 is still held.
  feed(room + 20);
  int32_t first = -1;
  EXPECT_EQ(acquired(first), room);
  EXPECT_EQ(first, 0) << "a frame the sweep still holds was written over";
  EXPECT_EQ(algm.Captured(), room) << "frames let go are counted";
  { HCineMemoryAccess(CINE_KIND_PRE_2D, 0)->HoldFrom(10); }
  // Frames 0 to 9 are no longer held, so ten of these twenty can be written, after which frame 10
  // is the oldest and blocks the capture again.
  feed(20);
  EXPECT_EQ(algm.Captured(), room + 10);
  acquired(first);
  EXPECT_EQ(first, 10);
  { HCineMemoryAccess(CINE_KIND_PRE_2D, 0)->Reset(); }
  feed(room + 5);
  // After the reset all 257 frames are written: 262 + 257 = 519, which is 2 * 252 + 15. The cine
  // keeps the last 252 of them, so its first index is 257 - 252 = 5.
  EXPECT_EQ(algm.Captured(), 2 * room + 15);
  acquired(first);
  EXPECT_EQ(first, 5);
}

// ---------------------------------------------------- pre-processor object

TEST_F(FrameGroups, CommandsSwapTheAlgorithmAndReachTheParser) {
  HImgPreProcImp pre;
  HPreProcAlgmHolder& holder = pre.BcPreProcessor().Holder();
  uint8_t frame[32 + 4 * 512] = {};
  {
    // One frame in the display cine makes it visible which commands clear it and which leave it
    // alone.
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine->WriteFrame(frame, sizeof frame, -1));
  }
  // `algorithm` and `displayFrames` are the state expected after the step. The steps build on each
  // other: the ignored request keeps algorithm 2 because the step before it chose that.
  struct Step {
    uint32_t request;
    int32_t kind;
    intptr_t argument;
    int32_t algorithm;
    int32_t displayFrames;
  };
  const Step steps[] = {
      {1041, 0, 0, 0, 1},   // argument 0: back to B/C, the cine kept
      {1041, 0, 25, 1, 0},  // wide view clears the display cine
      {1078, 0, 0, 2, 0},   // one-key capture
      {600, 5, 0, 2, 0},    // past the parser's numbers: ignored here
      {1079, 0, 0, 0, 0},
  };
  // Set beforehand so that the check after the loop can tell that the commands cleared it; a new
  // capture must not start with the flag of an earlier one.
  HFeImgParam::GetInstance().m_bCaptureDone = 1;
  for (const Step& s : steps) {
    EXPECT_EQ(pre.OnCommand(s.request, s.kind, s.argument), 1) << s.request;
    EXPECT_EQ(holder.Algorithm().GetKind(), s.algorithm) << s.request;
    EXPECT_EQ(Frames(CINE_KIND_2D), s.displayFrames) << s.request;
  }
  EXPECT_EQ(HFeImgParam::GetInstance().m_bCaptureDone.load(), 0);
  // The same call is made on the parser directly and the answers are compared, so the test does
  // not depend on what that answer is.
  EXPECT_EQ(pre.OnCommand(300, 5, 0), pre.Parser().OnZivudidCommand(300, 5, 0)) << "kind 5 below 512: the parser answers";
}

// The dumps go to E:\dump, as the configuration names it.
class ParameterDump : public ::testing::Test {
 protected:
  // Writing keep.txt creates the folder E:\dump below the temporary root. The configuration file
  // has to exist before Load reads it, and the shared configuration is reset first so that no
  // earlier value remains.
  ParameterDump() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPresetTempDir=E:\\dump\\\n");
    root.WriteFile("E:\\dump\\keep.txt", "");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  ~ParameterDump() override {
    ClearAllModes();
    ClearModeEcg();
    // The configuration outlives the fixture, so it is reset before the temporary root goes away
    // with the folder it names.
    HEnvironmentConfig::Instance().Reset();
  }
  TempRoot root;
};

TEST_F(ParameterDump, FilesPerModeInAPrivateFolderThatFollowsNoLink) {
  ClearAllModes();
  ClearModeEcg();
  HImgPreProcImp pre;
  SetModeB();
  // A running mode gives two files, one for the front end and one for the back end, so switching M
  // on beside B raises the count from 2 to 4.
  EXPECT_EQ(pre.DumpParameters(), 2);
  SetModeM();
  EXPECT_EQ(pre.DumpParameters(), 4);
  const std::string folder = root.Host("E:\\dump\\ParamDump");
  // The mask leaves the permission bits: the folder must be open to its owner and to nobody else.
  EXPECT_EQ(root.Mode("E:\\dump\\ParamDump") & 0777, 0700u);
  EXPECT_NE(root.ReadFile("E:\\dump\\ParamDump\\BC_fe_param.txt").find("BLineCount = "), std::string::npos);
  // A link planted where a dump goes is not written through.
  const std::string victim = root.Host("E:\\dump\\victim.txt");
  root.WriteFile("E:\\dump\\victim.txt", "keep");
  fs::remove(folder + "/M_be_param.txt");
  fs::create_symlink(victim, folder + "/M_be_param.txt");
  // The count covers files really written. The one whose name is now a link is left out, and the
  // other three are still written.
  EXPECT_EQ(pre.DumpParameters(), 3);
  EXPECT_EQ(root.ReadFile("E:\\dump\\victim.txt"), "keep");
  // Nor is a folder that others may write into, or a link in its place.
  root.SetMode("E:\\dump\\ParamDump", 0777);
  // Here the folder itself is refused, so the result is 0 and not a partial count.
  EXPECT_EQ(pre.DumpParameters(), 0);
  fs::remove_all(folder);
  fs::create_directory_symlink(root.Host("E:\\dump"), folder);
  EXPECT_EQ(pre.DumpParameters(), 0);
}

// A service engineer's dump with every kind running, from fresh blocks: the
// fifteen files in their text form, each as committed (its long tables by
// their digests).
TEST_F(ParameterDump, EveryRunningKindWritesItsRecordsUnderTheirFieldNames) {
  // The committed files are compared as text, so the records that other tests may have changed are
  // brought back to their defaults first.
  HFeImgParam::GetInstance().ResetForTests();
  HBeImgParam::ResetTimeLineRecords();
  HAMSamplingParams::GetInstance().Reset();
  HBeImgParam& be = *HBeImgParam::GetInstance();
  be.Lock();
  be.GetRecord(0)->SetDefaults();
  be.Unlock();
  ClearAllModes();
  for (void (*set)() : {SetModeB, SetModeM, SetModeAM, SetModePw, SetModeCw, SetModeEcg, SetModeVolume, SetModeCm})
    set();
  HImgPreProcImp pre;
  EXPECT_EQ(pre.DumpParameters(), 15);
  const std::string golden =
      std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/preproc/golden/paramdump/";
  const std::string folder = root.Host("E:\\dump\\ParamDump");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // The order in which a directory is listed is unspecified; sorting keeps the order of the
  // failure messages the same from run to run.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names.size(), 15u);
  for (const std::string& name : names) {
    const std::vector<uint8_t> bytes = ReadAll(folder + "/" + name);
    const std::string dump = CollapseLongTables(std::string(bytes.begin(), bytes.end()));
    // With this variable set the golden file is written from the current dump just before it is
    // read back, so the comparison below passes. Changes made that way have to be checked in the
    // committed files.
    if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
      fs::create_directories(golden);
      std::ofstream(golden + name, std::ios::binary) << dump;
    }
    const std::vector<uint8_t> kept = ReadAll(golden + name);
    const std::string want(kept.begin(), kept.end());
    if (dump == want) continue;
    // The image's file runs to some two thousand lines: the first line
    // that differs, rather than a diff of the whole.
    std::istringstream got(dump), was(want);
    std::string a, b;
    int32_t line = 1;
    while (std::getline(got, a) && std::getline(was, b) && a == b) ++line;
    ADD_FAILURE() << name << " differs from line " << line << ": \"" << a << "\" where \"" << b << "\" ("
                  << dump.size() << " bytes, " << want.size() << " kept)";
  }
  const std::string pw = root.ReadFile("E:\\dump\\ParamDump\\PW_fe_param.txt");
  // The gap filler's eight settings, then its sections, each section's
  // state transition and input (-a1, -a2 over 1, 0; 1, 0) and projections.
  for (const char* line :
       {"Prf = 7.1\r\n", "\r\nWallFiltB:\r\nWallFiltB[0] = 0.8641\r\n",
        "GapFillPara:\r\nm_InitPoint = 40\r\nm_WFTran = 20\r\nm_nRemove = 0\r\nm_MaxPeak = 20\r\nm_DiffRank = 1\r\n"
        "m_MethodWl = 1\r\nm_HalfWinLen = 10\r\nm_KWin = 8\r\n\r\nm_A:\r\n",
        "\r\nm_MatrixF:\r\nm_MatrixF[0][0][0] = 1.8421\r\nm_MatrixF[0][0][1] = -0.8903\r\nm_MatrixF[0][1][0] = 1\r\n"
        "m_MatrixF[0][1][1] = 0\r\nm_MatrixF[1][0][0] = 1.6823\r\n",
        "m_MatrixF[2][0][1] = -0.6439\r\n", "\r\nm_MatrixG:\r\nm_MatrixG[0][0] = 1\r\nm_MatrixG[0][1] = 0\r\n",
        "m_MatrixG[2][1] = 0\r\n\r\n\r\nm_MatrixV:\r\n"})
    EXPECT_NE(pw.find(line), std::string::npos) << line;
  EXPECT_NE(root.ReadFile("E:\\dump\\ParamDump\\BC_fe_param.txt").find("BLineCount = 256\r\nBFrmK = 51\r\n"),
            std::string::npos);
  // A fresh image shows its B picture, has no lines in use yet and a B
  // degree value of 1.
  const std::string bc = root.ReadFile("E:\\dump\\ParamDump\\BC_be_param.txt");
  for (const char* line : {"m_WindowOn = 0\r\nm_CineNum = 0\r\n", "\r\nm_BOn = 1\r\n", "\r\nm_BScanStartLineNo = 65535\r\n",
                           "\r\nm_B_Degree = 1\r\n"})
    EXPECT_NE(bc.find(line), std::string::npos) << line;
}

// The ECG file carries the trace's record (its cine and zoom-out among the
// window and position); the volume file the volume display's window and
// grey map.
TEST_F(ParameterDump, TheEcgAndVolumeFilesShowWhatTheirRecordsHold) {
  // The calls below use index 0, so the trace added here has to be the first. The test removes it
  // at its end to leave the same state behind.
  ASSERT_EQ(HBaseImgParam::GetEcgCount(), 0);
  ASSERT_EQ(HBaseImgParam::AddEcgParam(), 0);
  HBaseImgParam::SetEcgRect(0, 10, 300, 790, 380);
  HBaseImgParam::SetEcgShow(0, true);
  HBaseImgParam::SetEcgCineNum(0, 6);
  HBaseImgParam::SetEcgYZoomOutRate(0, 2);
  HBaseImgParam::SetEcgXZoomOutOn(0, true);
  std::vector<uint32_t> map(256);
  // Puts the same level into all three colour bytes. Entry 1 is 0x010101, printed as 65793, and
  // entry 255 is 0xFFFFFF, printed as 16777215.
  for (uint32_t i = 0; i < 256; ++i) map[i] = i * 0x010101u;
  HBaseImgParam::Set3DBlackMap(0, map.data());
  HBaseImgParam::Set3DWindowOn(0, true);
  ClearAllModes();
  SetModeEcg();
  SetModeVolume();
  HImgPreProcImp pre;
  EXPECT_EQ(pre.DumpParameters(), 4);
  EXPECT_EQ(root.ReadFile("E:\\dump\\ParamDump\\Ecg_be_param.txt"),
            "Window:\r\nleft:10 , top:300 , right:790 , bottom:380\r\nIsOn = 1\r\nm_nCineNum = 6\r\n"
            "YZoomOutRate = 2\r\nXZoomOutOn = 1\r\nPositionGrade = 1\r\n");
  const std::string volume = root.ReadFile("E:\\dump\\ParamDump\\Volume_be_param.txt");
  for (const char* line : {"m_windowOn = 1\r\n", "m_BlackMap[1] = 65793\r\n", "m_BlackMap[255] = 16777215\r\n"})
    EXPECT_NE(volume.find(line), std::string::npos) << line;
  HBaseImgParam::ResetViewWindows();
  EXPECT_EQ(pre.DumpParameters(), 4);
  EXPECT_NE(root.ReadFile("E:\\dump\\ParamDump\\Volume_be_param.txt").find("m_windowOn = 0\r\n\r\nm_BlackMap:"),
            std::string::npos);
  // The map is shared by the process, so it is set back to zeros for the tests that compare a
  // fresh dump.
  std::fill(map.begin(), map.end(), 0u);
  HBaseImgParam::Set3DBlackMap(0, map.data());
  HBaseImgParam::DelEcgParam(0);
}

// A shown image whose B picture is switched off under the colour flow:
// the window is on, the B picture is not.
TEST_F(ParameterDump, TheImagesBSwitchIsWhatItsRecordShows) {
  HBeImgParam& be = *HBeImgParam::GetInstance();
  be.Lock();
  // SetDefaults returns the record itself, so the fields changed below differ from defaults and
  // not from what an earlier test left. The lock is held while the record is written and released
  // before the dump.
  HBeImgRecord& R = be.GetRecord(0)->SetDefaults();
  R.active = true;
  R.imageId = 3;
  // This switch alone must turn m_BOn to 0; m_WindowOn stays 1 from `active`, and m_CineNum takes
  // the image id 3.
  R.greyUnderColour = false;
  be.Unlock();
  ClearAllModes();
  SetModeB();
  HImgPreProcImp pre;
  EXPECT_EQ(pre.DumpParameters(), 2);
  const std::string bc = root.ReadFile("E:\\dump\\ParamDump\\BC_be_param.txt");
  for (const char* line : {"m_WindowOn = 1\r\nm_CineNum = 3\r\n", "\r\nm_BOn = 0\r\n"})
    EXPECT_NE(bc.find(line), std::string::npos) << line;
  be.Lock();
  be.GetRecord(0)->SetDefaults();
  be.Unlock();
}

// The image's record in the order the service reads it: its windows of
// B and colour lines, its colour-map area, priority tables, cine copy,
// enhancement block, per-line counts and table sizes, each from what the
// record holds.
TEST_F(ParameterDump, TheImagesRecordShowsItsWindowsMapsTablesAndBlocksInItsOrder) {
  HBeImgParam& be = *HBeImgParam::GetInstance();
  be.Lock();
  HBeImgRecord& R = be.GetRecord(0)->SetDefaults();
  R.lineRange.firstLine = 2.5f;
  R.lineRange.lastLine = 200.0f;
  // The members come as first and last sample, then first and last line. They are printed as top
  // 10, bottom 90, left 30.25 and right 120.75, and the scan line numbers as 30 and 121.
  R.colourWindow = {10, 90, 30.25f, 120.75f};
  R.colorBarType = 2;
  R.displayMap[255] = 0x00FF0000u;
  R.priorityLut[7] = 0;
  R.priorityInd[3] = 9;
  R.cineValid = true;
  R.cineBytes = 4128;
  const int32_t zoomX = 3, mergeNoise = -4;
  const float gammaPos = 0.75f;
  // The block is an array of bytes, so its numbers are copied in by memcpy at four times their
  // position: 0 for ZoomRatioX, 84 for MergeNoiseRate and 92 for GammaPos.
  std::memcpy(R.postParams.block2.data() + 0, &zoomX, 4);
  std::memcpy(R.postParams.block2.data() + 4 * 21, &mergeNoise, 4);
  std::memcpy(R.postParams.block2.data() + 4 * 23, &gammaPos, 4);
  R.postParams.block2[108] = 1;
  R.bLineCounts[0][1] = 17;
  R.colourLineCounts[255] = 5;
  be.Unlock();
  HBeImgParam::SetDscCUploadDotPerLine(0, -2);
  std::vector<DscCoefEntry> table(1000);
  // The number of entries set here is what the file shows as m_BLastSize, whatever the entries
  // hold.
  ASSERT_TRUE(be.SetBScanTable(0, table.data(), 1000, 0));
  ClearAllModes();
  SetModeB();
  HImgPreProcImp pre;
  EXPECT_EQ(pre.DumpParameters(), 2);
  const std::string bc = root.ReadFile("E:\\dump\\ParamDump\\BC_be_param.txt");
  const char* lines[] = {
      "m_ColorImgType = 0\r\nm_TrigType = 0\r\nm_BOn = 1\r\nm_bTrans = 0\r\n",
      "m_BScanEndLineNo = 0\r\nm_BPostImgRect:\r\nleft:2.5 , top:0 , right:200 , bottom:511\r\nm_BDotPerLine = 512\r\n"
      "m_CScanStartLineNo = 30\r\nm_CScanEndLineNo = 121\r\nm_CPostImgRect:\r\nleft:30.25 , top:10 , right:120.75 , "
      "bottom:90\r\nm_B_Degree = 1\r\nm_ColorType = 2\r\nm_BGrayStretchPara:\r\nm_bSpatComp = 0\r\n",
      "m_fIntercept = 0\r\nm_CurCineDataValid = 1\r\nm_bZoomDsc = 0\r\n",
      "m_ColorMap:\r\n\r\nCMapVel:\r\nCMapVel[0] = 0\r\n",
      "CMapVel[255] = 16711680\r\n\r\n\r\nCMapPower:\r\nCMapPower[0] = 0\r\n",
      "CMapDirPowGray[4095] = 0\r\n\r\n\r\nm_PriorityLut:\r\n",
      "m_PriorityLut[7] = 0\r\n",
      "m_Priority_Ind[3] = 9\r\n",
      "m_Priority_Ind[32767] = 0\r\n\r\nm_BCCineSize = 4128\r\nm_Shift:\r\nVelShift = 3\r\nCMapPower = 4\r\n"
      "CMapVar = 4\r\nCMapDirPower = 4\r\nm_Offset:\r\nVelOffset = 0\r\n",
      "BOffset = 0\r\nm_CUploadDotPerLine = -2\r\nm_BEnhancePara:\r\nZoomRatioX = 3\r\n",
      "MergeNoiseRate = -4\r\nGammaBias = 0\r\nGammaPos = 0.75\r\n",
      "AdjustIsotThre = 0\r\nm_bEnhance = 1\r\nm_bBefDsc = 0\r\nm_BSpatCompPara:\r\n",
      "m_DotPerLine = 0\r\nm_DspTimeInter = 30\r\n\r\nm_B_ClcNumPerLine:\r\n",
      "m_B_ClcNumPerLine[1] = 17\r\n",
      "m_C_ClcNumPerLine[255] = 5\r\n\r\nm_BLastHeight = 480\r\nm_BLastSize = 1000\r\nm_CLastHeight = 0\r\n"
      "m_CLastSize = 0\r\n\r\nm_SequentNo:\r\nm_SequentNo[0] = 3\r\nm_SequentNo[1] = 3\r\nm_SequentNo[2] = 3\r\n\r\n"};
  size_t at = 0;
  for (const char* line : lines) {
    // Searching on from the last match checks the order of the sections as well as their text. A
    // piece that is not found leaves `at` where it was, so the pieces after it are still checked.
    const size_t found = bc.find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(bc.substr(bc.size() - 4), "\r\n\r\n");
  be.Lock();
  be.GetRecord(0)->SetDefaults();
  be.Unlock();
}

// The colour M strip's file carries its colour-map area between the image
// type and the priority threshold: the colour bar in the first map, the
// two-dimensional maps after the four of 256.
TEST_F(ParameterDump, TheColourMStripsFileShowsItsColourMaps) {
  HBeImgParam::ResetTimeLineRecords();
  ASSERT_NE(HBeImgParam::GetCmPara(0), nullptr);
  // Four maps of 256 entries lie one after another in this block, so entry 256 + 2 is entry 2 of
  // the second map and appears as CMapPower[2].
  std::vector<uint32_t> bar(256 * 4, 0u);
  bar[1] = 0x0000FFu;
  bar[256 + 2] = 7;
  // The size is given in bytes, not in entries: 1024 entries of four bytes make 4096.
  HBeImgParam::SetCmColorMap1D(0, bar.data(), static_cast<int32_t>(bar.size() * 4));
  std::vector<uint32_t> maps(4 * 4096, 0u);
  // The two-dimensional maps have 4096 entries each, so this is entry 5 of the second one,
  // CMapVelGray.
  maps[4096 + 5] = 11;
  HBeImgParam::SetCmColorMap2D(0, maps.data());
  ClearAllModes();
  SetModeCm();
  HImgPreProcImp pre;
  EXPECT_EQ(pre.DumpParameters(), 2);
  const std::string cm = root.ReadFile("E:\\dump\\ParamDump\\CM_be_param.txt");
  size_t at = 0;
  for (const char* line : {"m_ColorImgType = 0\r\nColorMap:\r\n\r\nCMapVel:\r\n", "CMapVel[1] = 255\r\n",
                           "CMapPower[2] = 7\r\n", "CMapVelGray[5] = 11\r\n",
                           "CMapDirPowGray[4095] = 0\r\n\r\nm_C_Priority_Th = "}) {
    const size_t found = cm.find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) at = found;
  }
  HBeImgParam::ResetTimeLineRecords();
}

// The compounding record names the geometry its sub-frames were made with,
// in the front-end file and in the image's own record alike.
TEST_F(ParameterDump, TheCompoundingRecordCarriesItsSampleRateSoundSpeedPitchAndDensity) {
  HFeImgParam::GetInstance().ResetForTests();
  HBeImgParam& be = *HBeImgParam::GetInstance();
  HBSpatCompPara c;
  c.m_bSpatComp = 1;
  c.m_SSR = 2;
  c.m_C = 1540;
  c.m_ElePitch = 0.3f;
  c.m_Density = 1;
  c.m_LineCount = 128;
  HFeImgParam::GetInstance().SetCompounding(c, 0);
  be.Lock();
  // The defaults go in before the compounding record is set; the other way round they would
  // replace it and the image's file would not show these values.
  be.GetRecord(0)->SetDefaults();
  be.Unlock();
  ASSERT_TRUE(be.SetBSpatCompPara(0, c));
  ClearAllModes();
  SetModeB();
  HImgPreProcImp pre;
  EXPECT_EQ(pre.DumpParameters(), 2);
  // Both files are searched for the same text, so the five fields must be written with the same
  // names, order and number format on either side.
  const char* geometry = "\r\nm_SSR = 2\r\nm_C = 1540\r\nm_ElePitch = 0.3\r\nm_Density = 1\r\nm_LineCount = 128\r\n";
  for (const char* file : {"E:\\dump\\ParamDump\\BC_fe_param.txt", "E:\\dump\\ParamDump\\BC_be_param.txt"})
    EXPECT_NE(root.ReadFile(file).find(geometry), std::string::npos) << file;
  HFeImgParam::GetInstance().ResetForTests();
  be.Lock();
  be.GetRecord(0)->SetDefaults();
  be.Unlock();
}

}  // namespace
