// The parts under the image preset panel: the probe id map file, the value
// texts of its lists, the probe entries, and the image preset store, whose
// records survive a reload and answer the imaging parameters' start values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/application/preset/imgpreset/HProbeIdMap.h"
#include "zivudid/application/preset/imgpreset/HVolumePresetPage.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeTerminal.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"

namespace {

struct MapCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int32_t, int32_t>> expected;
};

TEST(ProbeIdMap, ReadsPairsUntilALineWithoutAComma) {
  std::string sixty;
  for (int32_t i = 1; i <= 60; ++i) sixty += std::to_string(i) + "," + std::to_string(i + 1000) + "\n";
  const MapCase cases[] = {
      {"comment then pairs", "; probe ids\n37,12\n40,12\n", {{37, 12}, {40, 12}, {12, 12}, {5, 5}, {0, 0}}},
      {"an empty line ends it", "3,4\n\n5,6\n", {{3, 4}, {5, 5}}},
      {"blanks around the numbers", " 5, 9\n", {{5, 9}}},
      {"no final newline", "8,2\n9,3", {{8, 2}, {9, 3}}},
      {"first line of a listed id wins, and no chains", "7,1\n7,2\n1,5\n", {{7, 1}, {1, 5}}},
      {"fifty pairs at most", sixty, {{50, 1050}, {51, 51}, {60, 60}}},
      {"crlf lines", "37,12\r\n40,12\r\n", {{37, 12}, {40, 12}}},
  };
  for (const MapCase& c : cases) {
    LoadProbeIdMapText(c.text.c_str());
    for (const auto& [from, to] : c.expected) EXPECT_EQ(MapProbeId(from), to) << c.name << " " << from;
  }
  ResetProbeIdMap();
}

TEST(ProbeIdMap, IsReadOnceFromBesideTheExecutableAndAMissingFileMapsEveryIdToItself) {
  TempRoot root;
  ResetProbeIdMap();
  EXPECT_EQ(MapProbeId(37), 37);
  // Read at the first lookup only: a file written afterwards counts at the next start.
  const char text[] = ";\n37,12\n";
  ASSERT_TRUE(WriteWholeFile(text, sizeof text - 1, "C:\\Corbanite\\app\\exe\\probeIdMap.txt"));
  EXPECT_EQ(MapProbeId(37), 37);
  ResetProbeIdMap();
  EXPECT_EQ(MapProbeId(37), 12);
  ResetProbeIdMap();
}

std::string Text(char* owned) {
  std::string s = owned ? owned : "<null>";
  delete[] owned;
  return s;
}

TEST(PresetConverters, MakeTheTextsOfTheLists) {
  const struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"float 100000", Text(gPresetFloatToStr.FloatToStr(100000.0f)), "100000.0"},
      {"float above 100000", Text(gPresetFloatToStr.FloatToStr(100000.5f)), "0.0"},
      {"float below 0", Text(gPresetFloatToStr.FloatToStr(-0.1f)), "0.0"},
      {"float from an integer", Text(gPresetFloatToStr.Convert(5)), "<null>"},
      {"volume float", Text(gVolumeFloatToStr.FloatToStr(2.5f)), "2.5"},
      {"volume float above 100000", Text(gVolumeFloatToStr.FloatToStr(100000.5f)), "0.0"},
      {"gate size in tenths", Text(USampGateSizeToStr().Convert(25)), "2.5"},
      {"gate size above the range", Text(USampGateSizeToStr().Convert(100001)), "0.0"},
      {"acoustic power 0", Text(gPresetApowerToStr.Convert(0)), "10%"},
      {"acoustic power 15", Text(gPresetApowerToStr.Convert(15)), "100%"},
      {"zero is off", Text(gPresetZeroOffToStr.Convert(0)), "Off"},
      {"no-value marker", Text(gPresetZeroOffToStr.Convert(65537)), ""},
      {"zero-off of a value", Text(gPresetZeroOffToStr.Convert(4)), "4"},
      {"compounding on", Text(HBFrameCompToStr().Convert(1)), "On"},
      {"priority", Text(gPresetPriorityToStr.Convert(7)), "70%"},
      {"flow state counts from 1", Text(PresetFlowStateToStr().Convert(1)), "L"},
      {"outside a text table", Text(PresetFlowStateToStr().Convert(4)), ""},
      {"trace area", Text(PresetTraceDirectionToStr().Convert(3)), "All"},
      {"audio volume", Text(HDoplerVolumeToStr().Convert(35)), "35%"},
      {"display format", Text(gPresetDisplayFormatToStr.Convert(2)), "V 1:2"},
      {"volume colorize off", Text(gVolumeZeroOffToStr.Convert(0)), "Off"},
      {"volume integer", Text(gVolumeIntToStr.Convert(12)), "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(PresetConverters, SteerAnglesRoundHalfAwayFromZero) {
  EXPECT_EQ(SteerAngleDegrees(0.5236), 30);
  EXPECT_EQ(SteerAngleDegrees(-0.5236), -30);
  EXPECT_EQ(SteerAngleDegrees(0.0), 0);
  // 2.5 degrees sits on the half: away from zero either side.
  EXPECT_EQ(SteerAngleDegrees(2.5 * 3.1415926 / 180.0), 3);
  EXPECT_EQ(SteerAngleDegrees(-2.5 * 3.1415926 / 180.0), -3);
}

TEST(ImgPresetProbeEntries, ShowNameColonAndHexId) {
  const struct {
    const char* name;
    int16_t id;
    const char* expected;
  } cases[] = {{"ABC", 26, "ABC:1Ah"}, {"L7", 5, "L7:05h"}, {"C5", 300, "C5:12Ch"}};
  for (const auto& c : cases) {
    ImgPresetProbeDesc d;
    std::snprintf(d.name, sizeof d.name, "%s", c.name);
    d.id = c.id;
    EXPECT_EQ(HExamImgDlg::ProbeEntryText(d), c.expected);
  }
  // A long model name keeps its first 15 characters.
  ImgPresetProbeDesc d;
  const std::string longName = "ABCDEFGHIJKLMNOPQRST";
  std::memcpy(d.name, longName.data(), sizeof d.name - 1);
  d.id = 1;
  EXPECT_EQ(HExamImgDlg::ProbeEntryText(d), "ABCDEFGHIJKLMNO:01h");
}

// Stands in for the exam-mode node (its exam mode) around one store.
class ExamNode : public HPresetRootServer {
 public:
  ExamNode() : HPresetRootServer(1, "D:\\T7\\Preset\\Current\\Exam4\\") {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == 4033) r.result = 4;
    else HPresetRootServer::OnChildNotify(r);
  }
};
// The probe in use, as the application tells the store.
class Library {
 public:
  Library() {
    current = 12;
    SetImgPresetHooks({nullptr, [] { return current; }});
  }
  ~Library() { SetImgPresetHooks({}); }
  static inline int32_t current = 12;
};

// An exam mode's store over a temporary drive root, the probe in use 12,
// with no imaging running.
class ImgPresetStore : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }
  void TearDown() override { store.reset(); }
  // A fresh store in place of the last, reading what that one saved.
  void Reopen() {
    store.reset();
    store = std::make_unique<HExamImgPresetServer>(&node, 0, 1033);
  }
  // The record the store gives a probe.
  ImgPresetRecord Fetched(int16_t probe) {
    HMessage m(&sender, 0, IMG_PRESET_MAIL_FETCH, 4, probe);
    store->OnMail(m);
    auto* block = reinterpret_cast<uint8_t*>(m.result);
    ImgPresetRecord record;
    std::memcpy(record.bytes.data(), block, kImgPresetRecordBytes);
    delete[] block;
    return record;
  }
  // The store's answer to storing the record (1: stored and saved).
  intptr_t Put(const ImgPresetRecord& record) {
    HMessage put(&sender, 0, IMG_PRESET_MAIL_STORE, 4, reinterpret_cast<intptr_t>(record.bytes.data()));
    store->OnMail(put);
    return put.result;
  }
  // The store's start value of a mail asked as a kind; found is whether it
  // named one.
  intptr_t StartValue(int32_t mail, int32_t kind, int32_t& found) {
    found = 0;
    HMessage q(&sender, 0, mail, static_cast<uint16_t>(kind << 8 | 24), reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    return q.result;
  }
  // The store's answer to a start-value query, -1 when it gives none.
  int32_t Asked(int32_t mail) {
    int32_t found = 0;
    const intptr_t v = StartValue(mail, 0, found);
    return found ? static_cast<int32_t>(v) : -1;
  }

  TempRoot root;
  Library library;
  ExamNode node;
  HObject sender;
  std::unique_ptr<HExamImgPresetServer> store;
};

TEST_F(ImgPresetStore, KeepsOneRecordPerProbeWithTheExamModesBlockAAndReadsItBack) {
  ImgPresetRecord a;
  a.SetHeader(4, 12);
  a.SetWord(ImgPresetWord::kDepth, 7);
  a.SetWord(ImgPresetWord::kBGain, 33);
  a.SetWord(ImgPresetWord::kAcousticPower, 9);
  a.SetLong(ImgPresetWord::kBDynamic, 0x12345);
  a.SetWord(ImgPresetWord::kFrequency, 4);
  a.SetWord(ImgPresetWord::kContrastFrequency, 5);
  EXPECT_EQ(Put(a), 1);
  ImgPresetRecord b;
  b.SetHeader(4, 40);
  b.SetWord(ImgPresetWord::kDepth, 3);
  b.SetWord(ImgPresetWord::kAcousticPower, 2);
  // The colour page's scale range, block A's two floats.
  const auto floatBits = [](float v) { return static_cast<int32_t>(std::bit_cast<uint32_t>(v)); };
  b.SetLong(ImgPresetWord::kCMinScaleFloat, floatBits(2.5f));
  b.SetLong(ImgPresetWord::kCMaxScaleFloat, floatBits(60.0f));
  Put(b);

  // A fresh store reads both; block A is the exam mode's, the last stored.
  // Saved again, its file is the same to the byte.
  char path[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
  const auto fileBytes = [&] {
    std::ifstream in(root.Host(path), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::vector<char> saved = fileBytes();
  const std::string first = root.Host(path) + ".first";
  {
    std::ofstream out(first, std::ios::binary);
    out.write(saved.data(), static_cast<std::streamsize>(saved.size()));
  }
  Reopen();
  // Without known probes the set is the fallback probe's entry, and the
  // two stored probes take entries of their own.
  ASSERT_EQ(store->GetRecordCount(), 3u);
  ASSERT_NE(store->Find(147), nullptr);
  ASSERT_TRUE(store->Save());
  EXPECT_TRUE(fileBytes() == saved) << "the file read and saved again differs";
  const ProgramResult same = RunProgram({"cmp", first, root.Host(path)});
  EXPECT_EQ(same.status, 0) << same.out;
  ImgPresetRecord back = Fetched(12);
  EXPECT_EQ(back.Probe(), 12);
  EXPECT_EQ(back.Word(ImgPresetWord::kDepth), 7);
  EXPECT_EQ(back.Long(ImgPresetWord::kBDynamic), 0x12345);
  EXPECT_EQ(back.Word(ImgPresetWord::kAcousticPower), 2);
  // A probe with no record gets one of its own with the exam mode's block A.
  back = Fetched(9);
  EXPECT_EQ(back.ExamMode(), 4);
  EXPECT_EQ(back.Probe(), 9);
  EXPECT_EQ(back.Word(ImgPresetWord::kDepth), 0);
  EXPECT_EQ(back.Word(ImgPresetWord::kAcousticPower), 2);

  // The parameters' start values come from the current probe's record.
  const struct {
    int32_t probe, mail;
    bool found;
    intptr_t value;
  } starts[] = {{12, 24343, true, 7}, {12, 24511, true, 33}, {40, 24343, true, 3}, {9, 24343, false, 0},
                {12, 24999, false, 0},
                // B's frequency index of ordinary imaging and of contrast
                // imaging, each the probe's own.
                {12, 24497, true, 4}, {40, 24497, true, 0}, {12, 24499, true, 5}, {40, 24499, true, 0}};
  for (const auto& s : starts) {
    Library::current = s.probe;
    int32_t found = 0;
    HMessage q(&sender, 0, s.mail, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    EXPECT_EQ(found != 0, s.found) << s.probe << " " << s.mail;
    if (s.found) {
      EXPECT_EQ(q.result, s.value) << s.probe << " " << s.mail;
    }
  }
  // The scale range answers by address, as float parameters do; a record
  // without one answers nothing.
  const struct {
    int32_t probe, mail;
    float value;
  } limits[] = {{12, 24548, 2.5f}, {40, 24549, 60.0f}, {9, 24548, 0.0f}};
  for (const auto& l : limits) {
    Library::current = l.probe;
    int32_t found = 0;
    HMessage q(&sender, 0, l.mail, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    ASSERT_EQ(found != 0, l.value > 0) << l.probe << " " << l.mail;
    if (found) {
      EXPECT_EQ(*reinterpret_cast<const float*>(q.result), l.value) << l.probe << " " << l.mail;
    }
  }
}

// The wireless probe terminal as the store meets it: what it was given to
// send (mail 660) and the exam mode it was asked for (661), which it
// answers with the probe's block (none while the block is empty).
class ProbeTerminal : public HObject {
 public:
  ProbeTerminal() : HObject(nullptr, WIRELESS_PROBE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.param != 86) return;
    if (r.mailId == MAIL_PROBE_PARAMETER) {
      given.emplace_back(kImgPresetRecordBytes);
      std::memcpy(given.back().data(), reinterpret_cast<const uint8_t*>(r.data), kImgPresetRecordBytes);
    } else if (r.mailId == MAIL_PROBE_READ) {
      asked.push_back(*reinterpret_cast<const int16_t*>(r.data));
      r.result = block.empty() ? 0 : reinterpret_cast<intptr_t>(block.data());
    }
  }
  std::vector<std::vector<uint8_t>> given;
  std::vector<int16_t> asked;
  std::vector<uint8_t> block;
};

// A wireless probe keeps its own presets: a record stored while one is
// linked goes to it as well as into the set, and a record fetched while a
// probe the terminal reaches is linked is the probe's block read back into
// a record, the bytes no span carries zero. The cart's probes and the USB
// probes the manager runs keep theirs in the set alone.
TEST_F(ImgPresetStore, AProbeThatKeepsItsPresetsIsGivenAndAskedForThem) {
  static int32_t link = 0;
  SetImgPresetHooks({nullptr, [] { return Library::current; }, nullptr, nullptr, nullptr, [] { return link; }});
  ProbeTerminal terminal;
  ImgPresetRecord a;
  for (size_t i = 0; i < a.bytes.size(); ++i) a.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  a.SetHeader(4, 12);
  for (const int32_t type : {0, 4, 5, 3, 2}) {
    SCOPED_TRACE(type);
    link = type;
    terminal.given.clear();
    terminal.asked.clear();
    ASSERT_EQ(Put(a), 1) << "the set keeps it too";
    ASSERT_EQ(terminal.given.size(), type == 2 ? 1u : 0u);
    if (type == 2) {
      EXPECT_TRUE(std::equal(a.bytes.begin(), a.bytes.end(), terminal.given[0].begin()));
    }
    // The probe holds the block the terminal makes of the record.
    ExamProbeImgParam held;
    std::memcpy(&held, a.bytes.data(), sizeof held);
    terminal.block.assign(kImgPresetTerminalBlockBytes, 0);
    HWlanProbeTerminal::FillPresetBlock(held, terminal.block.data());
    const ImgPresetRecord back = Fetched(12);
    const bool fromProbe = type == 2 || type == 3;
    EXPECT_EQ(terminal.asked, fromProbe ? std::vector<int16_t>{4} : std::vector<int16_t>{});
    std::vector<bool> carried(kImgPresetRecordBytes, false);
    for (const ImgPresetTerminalSpan& span : kImgPresetTerminalSpans)
      std::fill_n(carried.begin() + span.record, span.bytes, true);
    size_t wrong = 0;
    for (size_t i = 0; i < kImgPresetRecordBytes; ++i)
      wrong += back.bytes[i] != (fromProbe ? (carried[i] ? a.bytes[i] : 0) : a.bytes[i]);
    EXPECT_EQ(wrong, 0u) << (fromProbe ? "the probe's block read back" : "the set's record");
  }
  // A probe that gives no block: a new record, no ids, zero.
  link = 3;
  terminal.block.clear();
  const ImgPresetRecord none = Fetched(12);
  EXPECT_EQ(none.ExamMode(), -1);
  EXPECT_EQ(none.Probe(), -1);
  EXPECT_TRUE(std::all_of(none.bytes.begin() + 4, none.bytes.end(), [](uint8_t b) { return b == 0; }));
  SetImgPresetHooks({nullptr, [] { return Library::current; }});
}

// Preset file bytes, little-endian: a record, a group around its body.
struct PresetBytes {
  std::vector<uint8_t> bytes;
  PresetBytes& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  PresetBytes& Record(uint32_t tag, std::vector<uint8_t> value) {
    Word(tag).Word(static_cast<uint32_t>(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
    return *this;
  }
  PresetBytes& Open(uint32_t tag) { return Word(tag).Word(0xFFFFFFFF); }
  PresetBytes& Close(uint32_t tag) { return Word(tag).Word(0); }
};
// The store reads the block of the file bytes (its own header first).
bool ReadBlock(HExamImgPresetServer& store, std::vector<uint8_t>& bytes) {
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t tag = 0, length = 0;
  return ReadPresetRecordHeader(s, tag, length) && store.ReadData(s);
}
std::vector<uint8_t> Le(uint32_t v, size_t n) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

// A preset file holding only the record set, as the field maps write it:
// each field lands where its tag says, arrays by their element index;
// unknown tags, over-long values, fields before the probe is named and
// indexes past the count are passed over; no more than 32 probes are taken.
TEST_F(ImgPresetStore, ARecordSetIsReadByItsFieldsTags) {
  PresetBytes f;
  f.Open(0x450).Record(0x808000, Le(0x8FFFFFFF, 4)).Open(0x808007);
  // "OTR:DirectPwM" and "OTR:DefDispMode" among the exam mode's fields.
  f.Open(0x808002).Record(0x808021, Le(9, 2)).Record(0x808022, Le(5, 4)).Record(0x808999, Le(1, 2));
  f.Record(0x8080B3, Le(1, 2)).Record(0x8080B1, Le(2, 2)).Record(0x8080D9, Le(1, 2)).Close(0x808002);
  f.Open(0x808003).Open(0x808004).Record(0x808005, Le(12, 4)).Record(0x80802C, Le(7, 2));
  // "AM:ShowA" to "AM:ShowC": the first and third anatomical M lines on.
  f.Record(0x8080E9, Le(1, 2)).Record(0x8080EA, Le(0, 2)).Record(0x8080EB, Le(1, 2));
  // C:IPData element 2's frame correlation; element 9 is past the count.
  f.Open(0x808069).Record(0x808006, Le(2, 4)).Record(0x808068, Le(5, 2));
  f.Record(0x808006, Le(9, 4)).Record(0x808067, Le(1, 2)).Close(0x808069);
  f.Open(0x80802C).Close(0x80802C).Close(0x808004);
  f.Open(0x808004).Record(0x80802C, Le(99, 2)).Record(0x808005, Le(40, 4)).Record(0x80802C, Le(3, 2)).Close(0x808004);
  for (uint32_t p = 100; p < 140; ++p) f.Open(0x808004).Record(0x808005, Le(p, 4)).Close(0x808004);
  f.Close(0x808003).Close(0x808007).Close(0x450);
  HMemBuffer s(IOB_READ, f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
  uint32_t tag = 0, length = 0;
  ASSERT_TRUE(ReadPresetRecordHeader(s, tag, length));
  ASSERT_TRUE(store->ReadData(s));
  EXPECT_EQ(store->GetRecordCount(), 32u);
  ImgPresetRecord back = Fetched(12);
  EXPECT_EQ(back.ExamMode(), 4);
  EXPECT_EQ(back.Word(ImgPresetWord::kAcousticPower), 9);
  EXPECT_EQ(back.Word(ImgPresetWord::kTic), 0) << "a value longer than its field was taken";
  EXPECT_EQ(back.Word(ImgPresetWord::kDepth), 7);
  EXPECT_EQ(back.Word((892 + 116 + 2 * 4 + 2) / 2), 5) << "C:IPData element 2";
  EXPECT_EQ(back.Word((892 + 116) / 2), 0);
  // The mode keys' direct setting, the display format an exam opens in and
  // the heart rate's switch (named "off" by the file, 1: shown) and the
  // anatomical M lines on as they are first placed that the file carries
  // are what they are asked.
  for (const auto& [mail, value] : {std::pair{31145, 1}, std::pair{31144, 2}, std::pair{31152, 1}, std::pair{2366, 1},
                                    std::pair{2367, 0}, std::pair{2368, 1}}) {
    SCOPED_TRACE(mail);
    int32_t found = 0;
    HMessage q(&sender, 0, mail, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    EXPECT_EQ(found, 1) << "not answered";
    EXPECT_EQ(q.result, value);
  }
  back = Fetched(40);
  EXPECT_EQ(back.Word(ImgPresetWord::kDepth), 3);
  EXPECT_EQ(back.Word(ImgPresetWord::kAcousticPower), 9) << "the exam mode's fields are every probe's";
  // A set that breaks off changes nothing.
  const size_t whole = f.bytes.size();
  f.bytes.resize(whole / 2);
  auto* other = new HExamImgPresetServer(&node, 0, 1034);
  HMemBuffer cut(IOB_READ, f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
  ASSERT_TRUE(ReadPresetRecordHeader(cut, tag, length));
  EXPECT_FALSE(other->ReadData(cut));
  EXPECT_EQ(other->GetRecordCount(), 1u);
  EXPECT_EQ(other->Find(12), nullptr);
  delete other;
}

// A running imaging parameter: it answers its value query (op 9), and
// those of the values it holds besides.
class RunningValue : public HObject {
 public:
  RunningValue(int32_t id, int32_t mail, int32_t value) : HObject(nullptr, id) { Answer(mail, value); }
  void Answer(int32_t mail, int32_t value) { m_values[mail] = value; }
  void OnMail(HMessage& r) override {
    if (const auto it = m_values.find(r.mailId); it != m_values.end() && (r.param & 0xFF) == 9) r.result = it->second;
  }

 private:
  std::map<int32_t, int32_t> m_values;
};

// The colour kinds' switch: the running values of each kind, asked with
// the kind as data.
class RunningKinds : public HObject {
 public:
  RunningKinds() : HObject(nullptr, 3650) {}
  void OnMail(HMessage& r) override {
    if ((r.param & 0xFF) != 9) return;
    if (const auto it = values.find({r.mailId, static_cast<int32_t>(r.data)}); it != values.end()) r.result = it->second;
  }
  std::map<std::pair<int32_t, int32_t>, int32_t> values;
};

// The running values the store takes (31138 into a given record, 31143 as
// the probe's preset, and a probe's first record) are the ones it then
// gives a starting mode; a parameter that is not there leaves its field as
// it was.
TEST_F(ImgPresetStore, TakesTheRunningValuesAndGivesThemAsStartValues) {
  const struct {
    int32_t object, valueMail, startMail, word;
    bool wide;
    int32_t value;
  } running[] = {
      // B's gain of each band of transmit frequencies, as the gain keeps
      // them.
      {3569, 24511, 24511, ImgPresetWord::kBGain, false, 38},
      {3569, 24512, 24512, ImgPresetWord::kThiGain, false, 30},
      {3569, 24485, 24485, ImgPresetWord::kContBGain, false, 26},
      {3566, 24344, 24344, ImgPresetWord::kBDynamic, true, 85},
      {3673, 24443, 24443, ImgPresetWord::kMSweepSpeed, false, 2},
      {3570, 24349, 24349, ImgPresetWord::kMGain, false, 21},
      {3601, 24386, 24386, ImgPresetWord::kMSoften, true, 70000},
      // The ECG trace: the scan switch, its place in its window (also asked
      // by the trace's own mail), the trigger settings' delays, interval and
      // AT value (also asked by the AT's own mail) and its gain.
      {3669, 24441, 24441, ImgPresetWord::kEcgScanOn, false, 1},
      {3810, 25214, 25214, ImgPresetWord::kEcgPosition, true, 14},
      {3810, 25214, 31153, ImgPresetWord::kEcgPosition, true, 14},
      {3696, 24362, 24362, ImgPresetWord::kEcgDelay1, true, 120},
      {3696, 24363, 24363, ImgPresetWord::kEcgDelay2, true, 260},
      {3696, 24364, 24364, ImgPresetWord::kEcgTimerInterval, true, 2000},
      {3696, 24563, 24563, ImgPresetWord::kEcgAtDelay, true, 50},
      {3696, 24563, 31151, ImgPresetWord::kEcgAtDelay, true, 50},
      {3696, 24393, 24393, ImgPresetWord::kEcgGain, true, 12},
      // The volume render's display format, cut type, section help line
      // and cut depth, the 3D/4D page's words.
      {3481, 24920, 24920, 342, false, 2},
      {3491, 24909, 24909, 343, false, 3},
      {3497, 24922, 24922, 344, false, 1},
      {3492, 24849, 24849, 345, false, 45},
      // Contrast imaging's: the destruction's time and power under the
      // destructer, the contrast switch's power, density, first focal zone
      // and frame correlation, and the contrast picture's gain.
      {3704, 24543, 24543, ImgPresetWord::kContDestructTime, false, 1500},
      {3704, 24542, 24542, ImgPresetWord::kContDestructPower, false, 65},
      {3707, 24482, 24482, ImgPresetWord::kContAcousticPower, false, 6},
      {3707, 24483, 24483, ImgPresetWord::kContDensity, false, 2},
      {3707, 24486, 24486, ImgPresetWord::kContFocus, false, 3},
      {3707, 24520, 24520, ImgPresetWord::kContFrameCorrelation, false, 4},
      {3708, 24551, 24551, ImgPresetWord::kContGain, false, 41},
      // B's first focal zone and persistence as ordinary imaging runs with
      // them, which the contrast switch answers.
      {3707, 24395, 24573, ImgPresetWord::kFocus, false, 6},
      {3707, 24347, 24347, ImgPresetWord::kBFrameAverage, true, 3},
  };
  std::map<int32_t, std::unique_ptr<RunningValue>> parameters;
  for (const auto& p : running) {
    auto& parameter = parameters[p.object];
    if (parameter)
      parameter->Answer(p.valueMail, p.value);
    else
      parameter = std::make_unique<RunningValue>(p.object, p.valueMail, p.value);
  }
  // Ordinary imaging runs (the contrast switch stands on it).
  parameters[3707]->Answer(24545, 1);
  // Colour's gain and power's, power's dynamic range, and the tissue
  // kinds' own (TVI 2, TEI 3), by their kind.
  const struct {
    int32_t mail, kind, word, value;
  } kinds[] = {{24383, 0, ImgPresetWord::kCGain, 31},
               {24383, 1, ImgPresetWord::kPowerGain, 17},
               {24409, 1, ImgPresetWord::kPowerDynamic, 9},
               {24383, 2, 531, 44},
               {24379, 2, 529, 12},
               {24416, 3, 597, 2},
               {24409, 3, 598, 5}};
  RunningKinds colour;
  for (const auto& k : kinds) colour.values[{k.mail, k.kind}] = k.value;

  ImgPresetRecord given;
  given.SetHeader(4, 12);
  given.SetWord(ImgPresetWord::kDepth, 6);  // no depth parameter runs
  HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(given.bytes.data()));
  store->OnMail(capture);
  EXPECT_EQ(capture.result, capture.data);
  EXPECT_EQ(given.Word(ImgPresetWord::kDepth), 6);
  for (const auto& p : running) EXPECT_EQ(p.wide ? given.Long(p.word) : given.Word(p.word), p.value) << p.word;
  EXPECT_EQ(given.Word(ImgPresetWord::kPwSweepSpeed), 2) << "the sweep speed's twin, which the PW page shows";
  for (const auto& k : kinds) EXPECT_EQ(given.Word(k.word), k.value) << k.word;
  EXPECT_EQ(store->Find(12), nullptr) << "a capture into a given record stores nothing";

  // Without an exam mode or a probe nothing is taken.
  for (const auto& [exam, probe] : {std::pair{-1, 12}, std::pair{4, 0}}) {
    HMessage none(&sender, 0, IMG_PRESET_MAIL_TAKE_LIVE, static_cast<uint16_t>(exam), probe);
    store->OnMail(none);
    EXPECT_EQ(none.result, 0);
  }
  EXPECT_EQ(store->Find(12), nullptr);
  HMessage take(&sender, 0, IMG_PRESET_MAIL_TAKE_LIVE, 4, 12);
  store->OnMail(take);
  EXPECT_EQ(take.result, 1);
  for (const auto& p : running) {
    int32_t found = 0;
    HMessage q(&sender, 0, p.startMail, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    EXPECT_EQ(found, 1) << p.startMail;
    EXPECT_EQ(q.result, p.value) << p.startMail;
  }
  // A kind's start value is its own; a kind the record keeps none of is
  // not answered.
  for (const auto& k : kinds) {
    int32_t found = 0;
    EXPECT_EQ(StartValue(k.mail, k.kind, found), k.value) << k.mail << " " << k.kind;
    EXPECT_EQ(found, 1) << k.mail << " " << k.kind;
  }
  int32_t colourDynamicFound = 0;
  HMessage colourDynamic(&sender, 0, 24409, static_cast<uint16_t>(0 << 8 | 24),
                         reinterpret_cast<intptr_t>(&colourDynamicFound));
  store->OnMail(colourDynamic);
  EXPECT_EQ(colourDynamicFound, 0) << "colour keeps no dynamic range of its own";
  // Read back from the file by a fresh store.
  Reopen();
  ASSERT_NE(store->Find(12), nullptr);
  EXPECT_EQ(store->Find(12)->Word(ImgPresetWord::kMGain), 21);

  // A probe's first record starts from the running probe values and keeps
  // the exam mode's own (its M speed as stored, not the running one).
  ImgPresetRecord stored = *store->Find(12);
  stored.SetWord(ImgPresetWord::kMSweepSpeed, 3);
  Put(stored);
  ImgPresetRecord first = Fetched(40);
  EXPECT_EQ(first.Probe(), 40);
  EXPECT_EQ(first.Word(ImgPresetWord::kMGain), 21);
  EXPECT_EQ(first.Long(ImgPresetWord::kBDynamic), 85);
  EXPECT_EQ(first.Word(ImgPresetWord::kMSweepSpeed), 3);

  // A record kept before contrast imaging's destruction and gain, or the
  // gains of B's second and third bands, were taken holds zeros there,
  // which name none: the parameters keep their own start, and the
  // contrast switch's set and B's first band, whose zero is their own, are
  // still answered.
  for (const int32_t word :
       {ImgPresetWord::kContDestructTime, ImgPresetWord::kContDestructPower, ImgPresetWord::kContGain,
        ImgPresetWord::kContDensity, ImgPresetWord::kThiGain, ImgPresetWord::kContBGain, ImgPresetWord::kBGain})
    stored.SetWord(word, 0);
  Put(stored);
  for (const auto& [mail, answered] :
       {std::pair{24543, false}, std::pair{24542, false}, std::pair{24551, false}, std::pair{24483, true},
        std::pair{24512, false}, std::pair{24485, false}, std::pair{24511, true}}) {
    int32_t found = 0;
    HMessage q(&sender, 0, mail, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    EXPECT_EQ(found, answered ? 1 : 0) << mail;
  }
}

// An image role (the B picture's, the M trace's): with an image it answers
// the image's reading face and the image's values; without one, nothing.
class ImageRole : public HObject {
 public:
  explicit ImageRole(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (!shown) return;
    if (r.mailId == 24951) r.result = r.param == 10 ? 1 : 0;
    if (const auto it = values.find(r.mailId); it != values.end() && (r.param & 0xFF) == 9) r.result = it->second;
  }
  bool shown = true;
  std::map<int32_t, int32_t> values;
};

// "Record Current" takes the spectra's display values from the PW image
// (its ordinary and its tissue set) and from the CW image while there is
// one (without one the page's stay): gain steps (CW answers its gain as a
// percentage, kept as the step it is, none as 0), base lines, dynamic
// ranges, volumes, trace switches, areas, sensitivities and smoothing, the
// inversion and the automatic calculation (any answer but 0 is on), time
// marks, tints with their switches and grey maps (0: none chosen). Each is
// the start value of the image kind that asks for it only, but for the
// sound's volume, which CW starts from too. A record kept before they were
// taken holds zeros (a dynamic range below its span) there, which name none
// but a switch's off: the image keeps its own start. A probe's first record
// starts from the images' own values, where they do not run.
// The 3D view's texture record (24890) takes the rendering property sets
// of the current probe's first user volume preset into its eight groups
// (grey sets, then inverted), its mode and set words untouched; a probe
// without an entry leaves the record as it was. Taking the live values
// keeps the rendered group as the grey set of its texture mode in the
// preset of the package in force, and the record then gives it back, also
// from the file.
TEST_F(ImgPresetStore, TheTextureRecordTakesTheFirstUserVolumePresetsPropertySets) {
  struct Texture {
    int32_t mode = 77;
    int32_t groups[8][9] = {};
    int32_t set = 66;
  };
  const auto filled = [&] {
    Texture t;
    for (auto& g : t.groups) std::fill(std::begin(g), std::end(g), -5);
    HMessage m(&sender, 0, VolumeRenderMail::kTextureRecord, 0, reinterpret_cast<intptr_t>(&t));
    store->OnMail(m);
    return t;
  };
  Library::current = 13;
  const Texture none = filled();
  EXPECT_EQ(none.groups[0][2], -5) << "a probe without an entry fills the record";
  Library::current = 12;
  ImgPresetRecord r = HExamImgPresetServer::ResetValues();
  r.SetHeader(4, 12);
  ASSERT_EQ(Put(r), 1);
  // Gamma bias, gamma position, smoothing, tint on, map, high threshold,
  // low threshold, transparency, gradient light.
  const int32_t factory[4][9] = {{50, 24, 2, 1, 1, 0, 25, 40, 0},
                                 {28, 70, 2, 1, 1, 0, 25, 40, 0},
                                 {100, 0, 0, 1, 1, 0, 25, 40, 0},
                                 {50, 24, 2, 1, 1, 0, 25, 40, 0}};
  Texture t = filled();
  EXPECT_EQ(t.mode, 77);
  EXPECT_EQ(t.set, 66);
  for (int32_t g = 0; g < 8; ++g)
    for (int32_t w = 0; w < 9; ++w) EXPECT_EQ(t.groups[g][w], factory[g % 4][w]) << g << " " << w;

  // The rendered volume draws in mode 1 (Min) under package 0.
  RunningValue render(3481, 24881, 1), package(3483, 24900, 0);
  const std::pair<int32_t, int32_t> live[] = {{24947, 60}, {24884, 30}, {24888, 7}, {24883, 0},
                                              {24948, 3},  {24887, 33}, {24882, 45}};
  for (const auto& [mail, value] : live) render.Answer(mail, value);
  HMessage take(&sender, 0, IMG_PRESET_MAIL_TAKE_LIVE, 4, 12);
  store->OnMail(take);
  ASSERT_EQ(take.result, 1);
  const int32_t taken[9] = {60, 30, 7, 0, 3, 0, 33, 45, 0};
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "read back" : "taken");
    if (reopened) Reopen();
    t = filled();
    for (int32_t w = 0; w < 9; ++w) EXPECT_EQ(t.groups[1][w], taken[w]) << w;
    for (int32_t g : {0, 2, 3, 5})
      for (int32_t w = 0; w < 9; ++w) EXPECT_EQ(t.groups[g][w], factory[g % 4][w]) << g << " " << w;
  }
  // Package 1 is the second preset's: the first keeps its sets.
  render.Answer(24888, 9);
  package.Answer(24900, 1);
  HMessage again(&sender, 0, IMG_PRESET_MAIL_TAKE_LIVE, 4, 12);
  store->OnMail(again);
  ASSERT_EQ(again.result, 1);
  EXPECT_EQ(filled().groups[1][2], 7);
  const uint8_t* second = store->Find(12)->bytes.data() + kImgPresetBlockBOffset + 832 + 336 + 44 + 36;
  EXPECT_EQ(second[8], 9) << "the second preset's grey set 1 smoothing";
}

TEST_F(ImgPresetStore, TakesTheSpectrumsValuesFromTheSpectralImagesAndGivesThemToTheKindThatRunsThem) {
  namespace W = ImgPresetWord;
  constexpr int32_t kPw = 3811, kCw = 3812, kAny = -1;
  const struct Field {
    int32_t role, mail, word, kind, running, stored, first;
    bool zeroNamed;
  } fields[] = {{kPw, 25206, W::kPwGain, 2, 22, 22, 15, false},
                {kPw, 25193, W::kPwBaseLine, 2, 6, 6, 4, false},
                {kPw, 25208, W::kPwDynamic, 2, 60, 60, 48, false},
                {kPw, 24322, W::kPwVolume, kAny, 70, 70, 50, false},
                {kPw, 24999, W::kPwTraceMax, 2, 1, 1, 0, true},
                {kPw, 25000, W::kPwTraceMean, 2, 1, 1, 0, true},
                {kPw, 25021, W::kPwInvert, 2, 1, 1, 0, true},
                {kPw, 25002, W::kPwTraceArea, 2, 2, 2, 3, false},
                {kPw, 25189, W::kPwTraceSensitivity, 2, 4, 4, 2, false},
                {kPw, 25190, W::kPwTraceSmooth, 2, 3, 3, 2, false},
                {kPw, 25092, W::kPwAutoCalc, 2, 5, 1, 0, true},
                {kPw, 24993, W::kPwAngle, kAny, -35, -35, 0, true},
                {kPw, 25003, W::kPwTimeMark, 2, 1, 1, 0, true},
                {kPw, 24994, W::kPwColorize, 2, 3, 3, 0, true},
                {kPw, 25030, W::kPwColorizeSwitch, 2, 1, 1, 0, true},
                {kPw, 25155, W::kPwGrayMap, kAny, 5, 5, 0, false},
                {kPw, 25162, W::kTvdColorizeMap, kAny, 2, 2, 0, true},
                {kPw, 25163, W::kTvdColorize, kAny, 1, 1, 0, true},
                {kPw, 25161, W::kTvdGrayMap, kAny, 6, 6, 0, false},
                {kPw, 25207, W::kTvdGain, 2, 12, 12, 15, false},
                {kPw, 25210, W::kTvdBaseLine, 2, 2, 2, 4, false},
                {kPw, 25209, W::kTvdDynamic, 2, 30, 30, 48, false},
                {kPw, 25212, W::kTvdVolume, 2, 40, 40, 50, false},
                {kPw, 25180, W::kTvdTraceMax, 2, 1, 1, 0, true},
                {kPw, 25182, W::kTvdTraceMean, 2, 1, 1, 0, true},
                {kPw, 25179, W::kTvdInvert, 2, 1, 1, 0, true},
                {kPw, 25181, W::kTvdTraceArea, 2, 1, 1, 3, false},
                {kPw, 25217, W::kTvdTraceSensitivity, 2, 5, 5, 2, false},
                {kPw, 25211, W::kTvdTraceSmooth, 2, 4, 4, 2, false},
                {kPw, 25191, W::kTvdAutoCalc, 2, 1, 1, 0, true},
                {kCw, 25206, W::kCwGain, 3, 33, 10, 15, false},
                {kCw, 25193, W::kCwBaseLine, 3, 7, 7, 4, false},
                {kCw, 25208, W::kCwDynamic, 3, 64, 64, 48, false},
                {kCw, 24999, W::kCwTraceMax, 3, 1, 1, 0, true},
                {kCw, 25000, W::kCwTraceMean, 3, 1, 1, 0, true},
                {kCw, 25021, W::kCwInvert, 3, 1, 1, 0, true},
                {kCw, 25002, W::kCwTraceArea, 3, 2, 2, 3, false},
                {kCw, 25189, W::kCwTraceSensitivity, 3, 1, 1, 2, false},
                {kCw, 25190, W::kCwTraceSmooth, 3, 1, 1, 2, false},
                {kCw, 25092, W::kCwAutoCalc, 3, -1, 1, 0, true},
                {kCw, 25003, W::kCwTimeMark, 3, 1, 1, 0, true},
                {kCw, 24994, W::kCwColorizeMap, 3, 4, 4, 0, true},
                {kCw, 25030, W::kCwColorize, 3, 1, 1, 0, true},
                {kCw, 25201, W::kCwGrayMap, kAny, 3, 3, 0, false}};
  ImageRole pw(kPw), cw(kCw);
  for (const Field& f : fields) (f.role == kPw ? pw : cw).values[f.mail] = f.running;
  constexpr int32_t kPageValue = 7;
  for (const bool shown : {true, false}) {
    pw.shown = cw.shown = shown;
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    for (const Field& f : fields) r.SetWord(f.word, kPageValue);
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    store->OnMail(capture);
    for (const Field& f : fields) EXPECT_EQ(r.Word(f.word), shown ? f.stored : kPageValue) << f.word << shown;
  }
  // A percentage that is no step's keeps none.
  cw.shown = true;
  cw.values[25206] = 34;
  {
    ImgPresetRecord r;
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    store->OnMail(capture);
    EXPECT_EQ(r.Word(W::kCwGain), 0);
  }
  cw.values[25206] = 33;
  cw.shown = false;
  // Before any preset is stored, none is answered: the images start from
  // their own, which a probe's first record shows while they do not run.
  ImgPresetRecord first = Fetched(12);
  for (const Field& f : fields) {
    int32_t found = 0;
    StartValue(f.mail, f.kind == kAny ? 2 : f.kind, found);
    EXPECT_EQ(found, 0) << f.word;
    EXPECT_EQ(first.Word(f.word), f.first) << f.word;
  }
  pw.shown = cw.shown = true;
  HMessage take(&sender, 0, IMG_PRESET_MAIL_TAKE_LIVE, 4, 12);
  store->OnMail(take);
  ASSERT_EQ(take.result, 1);
  // Each mail and kind answers the field of the kind that asks, or none.
  const auto fieldOf = [&](int32_t mail, int32_t kind) -> const Field* {
    for (const Field& f : fields)
      if (f.mail == mail && (f.kind == kAny || f.kind == kind)) return &f;
    return nullptr;
  };
  for (const Field& f : fields)
    for (const int32_t kind : {2, 3}) {
      int32_t found = 0;
      const intptr_t v = StartValue(f.mail, kind, found);
      const Field* answered = fieldOf(f.mail, kind);
      EXPECT_EQ(found, answered ? 1 : 0) << f.mail << " kind " << kind;
      if (answered) {
        EXPECT_EQ(v, answered->stored) << f.mail << " kind " << kind;
      }
    }
  // Another probe's first record keeps the exam mode's base line and starts
  // its own gain as PW's.
  pw.shown = cw.shown = false;
  first = Fetched(40);
  EXPECT_EQ(first.Word(W::kPwGain), 15);
  EXPECT_EQ(first.Word(W::kCwGain), 15);
  EXPECT_EQ(first.Word(W::kPwBaseLine), 6);
  ImgPresetRecord old = *store->Find(12);
  for (const Field& f : fields) old.SetWord(f.word, 0);
  for (const int32_t dynamic : {0, 23}) {
    old.SetWord(W::kPwDynamic, dynamic);
    ASSERT_EQ(Put(old), 1);
    for (const Field& f : fields) {
      if (f.word == W::kPwDynamic && dynamic != 0) continue;
      int32_t found = 0;
      const intptr_t v = StartValue(f.mail, f.kind == kAny ? 2 : f.kind, found);
      EXPECT_EQ(found, f.zeroNamed ? 1 : 0) << f.word << " dynamic " << dynamic;
      if (f.zeroNamed) {
        EXPECT_EQ(v, 0) << f.word;
      }
    }
    int32_t found = 0;
    StartValue(25208, 2, found);
    EXPECT_EQ(found, 0) << "dynamic " << dynamic;
  }
}

// A float parameter, which answers its value's address.
class FloatParameter : public HObject {
 public:
  FloatParameter(int32_t id, int32_t mail, float v) : HObject(nullptr, id), m_mail(mail), value(v) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == m_mail && (r.param & 0xFF) == 9) r.result = reinterpret_cast<intptr_t>(&value);
  }

 private:
  int32_t m_mail;

 public:
  float value;
};

// The depth parameter, which writes the depth set (cm) where op 79 tells
// it.
class DepthSet : public HObject {
 public:
  explicit DepthSet(float cm) : HObject(nullptr, 3565), depth(cm) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 24343 && (r.param & 0xFF) == 79 && r.data != 0) *reinterpret_cast<float*>(r.data) = depth;
  }
  float depth;
};

// "Record Current" in PW keeps the gate's place in tenths of the depth set
// (not of the picture, which reaches beyond it) and its length in
// hundredths of a cm, each rounded to the nearest; both gates start at the
// tenths, the PW gate's length is answered as a float by address. A new
// record starts the gate in the middle; a zero names none.
TEST_F(ImgPresetStore, GivesThePwGatesPlaceInTenthsAndKeepsItsLengthInHundredthsOfACm) {
  namespace W = ImgPresetWord;
  ImgPresetRecord first = Fetched(12);
  EXPECT_EQ(first.Word(W::kPwGatePosition), 5);
  ImageRole pw(3811);
  FloatParameter length(3589, 24372, 0.2496f), centre(3588, 24371, 4.9f);
  DepthSet depth(7.0f);
  const auto captured = [&](int32_t word) {
    ImgPresetRecord r;
    r.SetWord(W::kPwGatePosition, 3);
    r.SetWord(W::kPwGateSize, 40);
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    store->OnMail(capture);
    return r.Word(word);
  };
  for (const bool shown : {false, true}) {
    pw.shown = shown;
    EXPECT_EQ(captured(W::kPwGatePosition), shown ? 7 : 3) << shown << ": 4.9 cm of 7 cm set";
    EXPECT_EQ(captured(W::kPwGateSize), shown ? 25 : 40) << shown;
  }
  // 5.5 tenths round up.
  depth.depth = 4.0f;
  centre.value = 2.2f;
  EXPECT_EQ(captured(W::kPwGatePosition), 6);
  ImgPresetRecord stored = first;
  stored.SetWord(W::kPwGatePosition, 7);
  stored.SetWord(W::kPwGateSize, 25);
  ASSERT_EQ(Put(stored), 1);
  for (const int32_t mail : {24329, 24325}) {
    int32_t found = 0;
    EXPECT_EQ(StartValue(mail, 0, found), 7) << mail;
    EXPECT_EQ(found, 1) << mail;
  }
  int32_t found = 0;
  const auto* size = reinterpret_cast<const float*>(StartValue(24372, 0, found));
  ASSERT_EQ(found, 1);
  ASSERT_NE(size, nullptr);
  EXPECT_FLOAT_EQ(*size, 0.25f);
  stored.SetWord(W::kPwGatePosition, 0);
  stored.SetWord(W::kPwGateSize, 0);
  ASSERT_EQ(Put(stored), 1);
  for (const int32_t mail : {24329, 24325, 24372}) {
    StartValue(mail, 0, found);
    EXPECT_EQ(found, 0) << mail;
  }
}

// "Record Current" takes the layouts of PW+B, CW+B, M+B and anatomical
// M+B as the display-mode context keeps them (a trace alone, 3, is no
// layout: the page's word stays) and whether PW+B runs duplex; once stored
// they are what the context and the duplex switch start from, and before
// that nothing is answered (the layouts the user chose stand).
TEST_F(ImgPresetStore, TakesTheLayoutsTheContextKeepsAndDuplexAndGivesThemBack) {
  namespace W = ImgPresetWord;
  const struct {
    int32_t mail, word, running, stored;
  } fields[] = {{25059, W::kMDisplayFormat, 2, 2},
                {25145, W::kAmDisplayFormat, 1, 1},
                {25057, W::kPwDisplayFormat, 1, 1},
                {25058, W::kCwDisplayFormat, 3, 7},
                {24547, W::kPwDuplex, 1, 1}};
  ImageRole context(3803);
  RunningValue duplex(3647, 24547, 1);
  for (const auto& f : fields) context.values[f.mail] = f.running;
  for (const auto& f : fields) {
    int32_t found = 0;
    StartValue(f.mail, 0, found);
    EXPECT_EQ(found, 0) << f.mail;
  }
  ImgPresetRecord r;
  r.SetHeader(4, 12);
  for (const auto& f : fields) r.SetWord(f.word, 7);
  HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
  store->OnMail(capture);
  for (const auto& f : fields) EXPECT_EQ(r.Word(f.word), f.stored) << f.mail;
  r.SetWord(W::kCwDisplayFormat, 2);
  ASSERT_EQ(Put(r), 1);
  Reopen();
  for (const auto& f : fields) {
    int32_t found = 0;
    const intptr_t v = StartValue(f.mail, 0, found);
    EXPECT_EQ(found, 1) << f.mail;
    EXPECT_EQ(v, f.word == W::kCwDisplayFormat ? 2 : f.stored) << f.mail;
  }
}

// "Record Current" takes the grey maps, tints and time marks the images
// show: B's map under the THI word while the frequency is harmonic (where
// B's reset looks for it, whatever the THI key) and under neither in
// contrast imaging, where the contrast pictures' maps and the
// dual live display are taken instead (the display-mode context answers
// them), and the THI switch is the one ordinary imaging keeps to go back
// to, not the THI key's; a role with no image leaves its words as the page
// stored them. B's tint and flips are the B role's, but over contrast, where
// that role serves the contrast picture, the tint is the one the context
// keeps for the B picture to show again (none kept: the page's stays) and
// the flips stay as the page stored them.
// They are answered back to their images' keys and to the context.
TEST_F(ImgPresetStore, TakesTheGreyMapsTintsAndTimeMarksTheImagesShow) {
  ImageRole b(3794), m(3795), context(3803);
  b.values = {{24986, 14}, {24975, 2}, {24990, 1}, {24991, 0}};
  m.values = {{24987, 11}, {24976, 3}, {24977, 1}, {25029, 1}};
  // The tissue picture's and the contrast picture's maps, tints and tint
  // switches, and the dual live display off.
  context.values = {{25111, 4}, {25112, 9}, {25113, 3}, {25114, 5}, {25115, 1}, {25116, 1}, {25097, 0}};
  constexpr int32_t kPageValue = 7;
  namespace W = ImgPresetWord;
  const struct {
    const char* name;
    int32_t ordinary, harmonic, frequency;
    bool mShown;
    int32_t bMap, thiMap, thiSwitch, mMap, mTint, contMaps[2], dualLive;
    int32_t keptBTint, bTint;
  } cases[] = {
      {"ordinary", 1, 0, 1, true, 14, kPageValue, 0, 11, 3, {kPageValue, kPageValue}, kPageValue, 6, 2},
      {"harmonic", 1, 1, 4, true, kPageValue, 14, 1, 11, 3, {kPageValue, kPageValue}, kPageValue, 6, 2},
      {"harmonic frequency, THI key off", 1, 0, 3, true, kPageValue, 14, 0, 11, 3, {kPageValue, kPageValue},
       kPageValue, 6, 2},
      {"THI key on, fundamental frequency", 1, 1, 2, true, 14, kPageValue, 1, 11, 3, {kPageValue, kPageValue},
       kPageValue, 6, 2},
      {"contrast", 0, 1, 4, true, kPageValue, kPageValue, 0, 11, 3, {4, 9}, 0, 6, 6},
      {"contrast, no B picture kept", 0, 1, 4, true, kPageValue, kPageValue, 0, 11, 3, {4, 9}, 0, -1, kPageValue},
      {"M role without an image", 1, 0, 1, false, 14, kPageValue, 0, kPageValue, kPageValue,
       {kPageValue, kPageValue}, kPageValue, 6, 2},
  };
  for (const auto& c : cases) {
    context.values[24975] = c.keptBTint;
    // The contrast switch answers whether ordinary imaging runs and, while
    // contrast imaging runs, ordinary imaging's kept harmonic switch (off).
    ImageRole contrastSwitch(3707);
    contrastSwitch.values = {{24545, c.ordinary}, {24564, 0}};
    RunningValue thiSwitch(3634, 24429, c.harmonic), frequency(3633, 24497, c.frequency);
    m.shown = c.mShown;
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    for (const int32_t w : {W::kBGrayMap, W::kThiGrayMap, W::kThiSwitch, W::kMGrayMap, W::kMColorize, W::kBColorize,
                            W::kMTimeMark, W::kMColorizeSwitch, W::kContTissueGrayMap, W::kContGrayMap,
                            W::kContDualLive, W::kContTissueColorizeSwitch, W::kContColorizeSwitch,
                            W::kLeftRightFlip, W::kUpDownFlip})
      r.SetWord(w, kPageValue);
    // The tints are 32-bit: both words are the page's.
    for (const int32_t w : {W::kContTissueColorize, W::kContColorize}) r.SetLong(w, kPageValue << 16 | kPageValue);
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    store->OnMail(capture);
    EXPECT_EQ(r.Word(W::kBGrayMap), c.bMap) << c.name;
    EXPECT_EQ(r.Word(W::kThiGrayMap), c.thiMap) << c.name;
    EXPECT_EQ(r.Word(W::kThiSwitch), c.thiSwitch) << c.name;
    EXPECT_EQ(r.Word(W::kBColorize), c.bTint) << c.name;
    const bool overContrast = c.ordinary == 0;
    EXPECT_EQ(r.Word(W::kLeftRightFlip), overContrast ? kPageValue : 1) << c.name;
    EXPECT_EQ(r.Word(W::kUpDownFlip), overContrast ? kPageValue : 0) << c.name;
    EXPECT_EQ(r.Word(W::kMGrayMap), c.mMap) << c.name;
    EXPECT_EQ(r.Word(W::kMColorize), c.mTint) << c.name;
    const int32_t mOn = c.mShown ? 1 : kPageValue;
    EXPECT_EQ(r.Word(W::kMTimeMark), mOn) << c.name;
    EXPECT_EQ(r.Word(W::kMColorizeSwitch), mOn) << c.name;
    EXPECT_EQ(r.Word(W::kContTissueGrayMap), c.contMaps[0]) << c.name;
    EXPECT_EQ(r.Word(W::kContGrayMap), c.contMaps[1]) << c.name;
    EXPECT_EQ(r.Word(W::kContDualLive), c.dualLive) << c.name;
    // The contrast pictures' tints are what they show in any imaging.
    EXPECT_EQ(r.Long(W::kContTissueColorize), 3) << c.name;
    EXPECT_EQ(r.Long(W::kContColorize), 5) << c.name;
    EXPECT_EQ(r.Word(W::kContTissueColorizeSwitch), 1) << c.name;
    EXPECT_EQ(r.Word(W::kContColorizeSwitch), 1) << c.name;
  }

  ImgPresetRecord stored;
  stored.SetHeader(4, 12);
  stored.SetWord(ImgPresetWord::kBColorize, 2);
  stored.SetWord(W::kMTimeMark, 1);
  stored.SetWord(W::kMColorizeSwitch, 1);
  stored.SetWord(W::kThiSwitch, 1);
  stored.SetWord(W::kContTissueGrayMap, 4);
  stored.SetWord(W::kContGrayMap, 9);
  stored.SetLong(W::kContTissueColorize, 3);
  stored.SetLong(W::kContColorize, 70000);  // both words answered
  stored.SetWord(W::kContTissueColorizeSwitch, 1);
  stored.SetWord(W::kContColorizeSwitch, 1);
  ASSERT_EQ(Put(stored), 1);
  // The panorama asks B's tint with a key of its own, the M trace its time
  // marks and tint switch as its kind (1), the THI key its switch, the
  // display-mode context the contrast pictures' maps, tints and switches
  // and the dual live display (off as stored).
  const struct {
    int32_t mail, kind, answer;
  } asked[] = {{25032, 7, 2}, {24977, 1, 1}, {25029, 1, 1}, {24429, 0, 1}, {25111, 0, 4},  {25112, 0, 9},
               {25113, 0, 3}, {25114, 0, 70000}, {25115, 0, 1}, {25116, 0, 1}, {25097, 0, 0}};
  for (const auto& a : asked) {
    int32_t found = 0;
    EXPECT_EQ(StartValue(a.mail, a.kind, found), a.answer) << a.mail;
    EXPECT_EQ(found, 1) << a.mail;
  }
}

// A start-value stand-in for the image preset proxy: answers the mails it
// holds as found, asked with the kind in the high byte.
class StartValues : public HObject {
 public:
  StartValues() : HObject(nullptr, 3563) {}
  void OnMail(HMessage& r) override {
    const auto it = values.find({r.mailId, r.param >> 8});
    if ((r.param & 0xFF) != 24 || it == values.end()) return;
    if (auto* found = reinterpret_cast<int32_t*>(r.data)) *found = 1;
    r.result = it->second;
  }
  std::map<std::pair<int32_t, int32_t>, int32_t> values;
};

// A capture takes every colour kind's map, inversion and base line as the B
// picture holds them; with no B picture (no imaging), the start values the
// record in force gives, and a field it gives none of keeps the record's
// word. Stored, they are the start values each kind's selection is asked
// with.
TEST_F(ImgPresetStore, TakesTheColourKindsMapSelectionsTheBPictureHolds) {
  namespace W = ImgPresetWord;
  const struct {
    int32_t mail, kind, word, picture, startValue;
  } fields[] = {{25010, 0, W::kCMap, 3, 2},         {25133, 0, 527, 4, 3},  {25011, 1, W::kPowerMap, 2, 5},
                {25138, 1, 592, 6, 0},              {24996, 0, W::kCBaseLine, 12, 9}, {25134, 0, 172, 5, 0},
                {24995, 0, W::kCInvert, 1, 0},      {25135, 0, 173, 1, 1},  {24997, 1, W::kPowerInvert, 1, 0},
                {25140, 1, 179, 1, 0}};
  constexpr int32_t kPageValue = 7;
  const auto captured = [&](bool picture) {
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    for (const auto& f : fields) r.SetWord(f.word, kPageValue);
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    std::unique_ptr<HObject> firstBImage = picture ? std::make_unique<HObject>(nullptr, 3737) : nullptr;
    store->OnMail(capture);
    EXPECT_EQ(capture.result, capture.data);
    return r;
  };

  ImageRole b(3794);
  for (const auto& f : fields) b.values[f.mail] = f.picture;
  StartValues starts;
  for (const auto& f : fields)
    if (f.startValue) starts.values[{f.mail, f.kind}] = f.startValue;
  const ImgPresetRecord fromPicture = captured(true);
  for (const auto& f : fields) EXPECT_EQ(fromPicture.Word(f.word), f.picture) << f.mail << " from the picture";
  const ImgPresetRecord fromStarts = captured(false);
  for (const auto& f : fields)
    EXPECT_EQ(fromStarts.Word(f.word), f.startValue ? f.startValue : kPageValue) << f.mail << " without a picture";

  ASSERT_EQ(Put(fromPicture), 1);
  for (const auto& f : fields) {
    int32_t found = 0;
    EXPECT_EQ(StartValue(f.mail, f.kind, found), f.picture) << f.mail;
    EXPECT_EQ(found, 1) << f.mail;
  }
}

// The contrast picture's processing sets: each set object answers its
// level, the table's address (six columns of eight) and its values.
class ContrastSets : public HObject {
 public:
  ContrastSets() : HObject(nullptr, 3724) {
    for (int32_t c = 0; c < 6; ++c)
      for (int32_t r = 0; r < 8; ++r) table[c][r] = c * 100 + r + 1;
  }
  void OnMail(HMessage& m) override {
    if (m.mailId == 24518) m.result = reinterpret_cast<intptr_t>(&table[0][0]);
    if (m.mailId == 24516 && (m.param & 0xFF) == 9) m.result = level;
  }
  int32_t table[6][8] = {};
  int32_t level = 3;
};

// "Record Current" takes the contrast picture's processing sets as they
// run, and in contrast imaging the set in force with the values the user
// moved it to (dynamic range, smoothing, enhancement, noise rejection); a
// level outside the sets takes no set's values. The users of the sets get
// them back as rows of six and the level; a record whose sets were never
// taken leaves the shipped ones.
TEST_F(ImgPresetStore, TakesTheContrastProcessingSetsAndTheOneInForce) {
  ContrastSets sets;
  RunningValue dynamic(3721, 24513, 95), smooth(3722, 24514, 4), enhance(3725, 24517, 3), noise(3723, 24515, 2);
  namespace W = ImgPresetWord;
  const auto rowWord = [](int32_t set, int32_t offset) { return W::kContHemoIpRows + set * 12 + offset; };
  const struct {
    const char* name;
    int32_t ordinary, level, levelWord;
    int32_t moved;  // the set whose values are the children's (-1: none)
  } cases[] = {{"ordinary", 1, 3, 0, -1}, {"contrast", 0, 3, 3, 2}, {"contrast, no set in force", 0, 9, 9, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningValue contrastSwitch(3707, 24545, c.ordinary);
    sets.level = c.level;
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    store->OnMail(capture);
    EXPECT_EQ(r.Word(W::kContHemoIpLevel), c.levelWord);
    for (int32_t set = 0; set < 8; ++set) {
      const bool moved = set == c.moved;
      EXPECT_EQ(r.Long(rowWord(set, 0)), moved ? 95 : 1 + set) << set;
      EXPECT_EQ(r.Long(rowWord(set, 2)), moved ? 4 : 101 + set) << set;
      EXPECT_EQ(r.Long(rowWord(set, 4)), 0) << set << ": the frame correlation is no set's";
      EXPECT_EQ(r.Long(rowWord(set, 8)), moved ? 3 : 401 + set) << set;
      EXPECT_EQ(r.Long(rowWord(set, 10)), moved ? 2 : 501 + set) << set;
    }
    if (c.moved < 0) continue;
    ASSERT_EQ(Put(r), 1);
    int32_t found = 0;
    HMessage level(&sender, 0, 24516, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(level);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(level.result, 3);
    found = 0;
    HMessage rows(&sender, 0, 31155, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(rows);
    ASSERT_EQ(found, 1);
    const auto* answered = reinterpret_cast<const int32_t*>(rows.result);
    ASSERT_NE(answered, nullptr);
    const int32_t third[6] = {95, 4, 0, 0, 3, 2};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(answered[2 * 6 + i], third[i]) << i;
    const int32_t first[6] = {1, 101, 0, 0, 401, 501};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(answered[i], first[i]) << i;
  }
  ImgPresetRecord old;
  old.SetHeader(4, 12);
  ASSERT_EQ(Put(old), 1);
  for (const int32_t mail : {24516, 31155}) {
    int32_t found = 0;
    HMessage q(&sender, 0, mail, 24, reinterpret_cast<intptr_t>(&found));
    store->OnMail(q);
    EXPECT_EQ(found, 0) << mail << ": a record kept before the sets were";
  }
}

// The thermal indices the screen shows beside the MI are the B page's
// choice; a record with none chosen shows the soft-tissue one, as the page
// shows it, and with no record kept none is answered (each shows).
TEST_F(ImgPresetStore, TheThermalIndexShownIsTheOneTheRecordChose) {
  // The answer to TIB's, TIC's and TIS's switch, -1 for none.
  auto shown = [&] {
    std::array<int32_t, 3> answers{};
    for (int32_t i = 0; i < 3; ++i) answers[static_cast<size_t>(i)] = Asked(31148 + i);
    return answers;
  };
  EXPECT_EQ(shown(), (std::array<int32_t, 3>{-1, -1, -1})) << "no record kept";
  namespace W = ImgPresetWord;
  const struct {
    const char* name;
    int16_t tic, tib, tis;
    std::array<int32_t, 3> shown;
  } cases[] = {{"TIS", 0, 0, 1, {0, 0, 1}},
               {"TIB", 0, 1, 0, {1, 0, 0}},
               {"TIC", 1, 0, 0, {0, 1, 0}},
               {"none chosen", 0, 0, 0, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    r.SetWord(W::kTic, c.tic);
    r.SetWord(W::kTib, c.tib);
    r.SetWord(W::kTis, c.tis);
    ASSERT_EQ(Put(r), 1);
    EXPECT_EQ(shown(), c.shown);
  }
}

// The heart-rate mark shows the rate as text when the record's switch is
// on (a reset record's 0 leaves it off); with no record kept the store does
// not answer.
TEST_F(ImgPresetStore, TheHeartRateShowsWhereTheRecordSwitchedItOn) {
  EXPECT_EQ(Asked(31152), -1) << "no record kept";
  for (const int16_t shown : {0, 1}) {
    SCOPED_TRACE(shown);
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    r.SetWord(ImgPresetWord::kEcgHeartRateShown, shown);
    ASSERT_EQ(Put(r), 1);
    EXPECT_EQ(Asked(31152), shown);
  }
}

// The ECG fields of a preset file, read by their tags, each in one word of
// the record: every mail that asks one of them is answered as the file
// stores it, the switches as they stand (the file names them "off").
TEST_F(ImgPresetStore, TheEcgFieldsOfARecordSetAnswerEachOfTheirMailsAsStored) {
  PresetBytes f;
  f.Open(0x450).Record(0x808000, Le(0x8FFFFFFF, 4)).Open(0x808007).Open(0x808002);
  // "ECG:DispOff", "ECG:DispPos", "ECG:HeartRhytmOff", the two trigger
  // delays, the timer's interval, the AT value and the gain.
  f.Record(0x8080D7, Le(1, 2)).Record(0x8080D8, Le(15, 4)).Record(0x8080D9, Le(1, 2));
  f.Record(0x8080DB, Le(120, 4)).Record(0x8080DC, Le(240, 4)).Record(0x8080DD, Le(1000, 4));
  f.Record(0x8080DE, Le(75, 4)).Record(0x8080DA, Le(12, 4)).Close(0x808002);
  f.Open(0x808003).Open(0x808004).Record(0x808005, Le(12, 4)).Close(0x808004).Close(0x808003);
  f.Close(0x808007).Close(0x450);
  ASSERT_TRUE(ReadBlock(*store, f.bytes));
  const struct {
    int32_t mail, value;
  } asked[] = {{24441, 1},   {25214, 15}, {31153, 15}, {31152, 1},  {24362, 120},
               {24363, 240}, {24364, 1000}, {24563, 75}, {31151, 75}, {24393, 12}};
  for (const auto& a : asked) EXPECT_EQ(Asked(a.mail), a.value) << a.mail;
  // The words the preset pages show them from.
  ImgPresetRecord back = Fetched(12);
  namespace W = ImgPresetWord;
  EXPECT_EQ(back.Word(W::kEcgScanOn), 1);
  EXPECT_EQ(back.Long(W::kEcgPosition), 15);
  EXPECT_EQ(back.Word(W::kEcgHeartRateShown), 1);
  EXPECT_EQ(back.Long(W::kEcgDelay1), 120);
  EXPECT_EQ(back.Long(W::kEcgDelay2), 240);
  EXPECT_EQ(back.Long(W::kEcgTimerInterval), 1000);
  EXPECT_EQ(back.Long(W::kEcgAtDelay), 75);
  EXPECT_EQ(back.Long(W::kEcgGain), 12);
}

// B's harmonic row: while ordinary imaging runs harmonic (the THI key's
// switch, or in contrast imaging the one kept to go back to) the running
// dynamic range and persistence are the harmonic row's and go to its words,
// leaving the fundamental row's as they were; contrast imaging's own
// dynamic range goes to neither row; the B page's
// harmonic dynamic range (a zero is none stored), persistence and the one
// enhancement are what the harmonic row is then asked to start from, and
// the focal zone is answered to both its mails.
TEST_F(ImgPresetStore, TheHarmonicRowIsTakenWhileHarmonicAndGivenToItsOwnMails) {
  namespace W = ImgPresetWord;
  RunningValue contrastSwitch(3707, 24347, 4);
  RunningValue thiKey(3634, 24429, 0);
  RunningValue dynamicRange(3566, 24344, 80);
  const struct {
    const char* name;
    int32_t ordinary, thi, kept;
    int32_t word, dynamicWord;  // where the persistence and the dynamic range go (-1: nowhere)
  } cases[] = {{"fundamental", 1, 0, 1, W::kBFrameAverage, W::kBDynamic},
               {"harmonic", 1, 1, 0, W::kThiFrameAverage, W::kThiDynamic},
               {"contrast, back to fundamental", 0, 1, 0, W::kBFrameAverage, -1},
               {"contrast, back to harmonic", 0, 0, 1, W::kThiFrameAverage, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    contrastSwitch.Answer(24545, c.ordinary);
    contrastSwitch.Answer(24564, c.kept);
    thiKey.Answer(24429, c.thi);
    ImgPresetRecord r;
    r.SetHeader(4, 12);
    r.SetLong(W::kBFrameAverage, 7);
    r.SetLong(W::kThiFrameAverage, 7);
    r.SetLong(W::kBDynamic, 60);
    r.SetLong(W::kThiDynamic, 60);
    HMessage capture(&sender, 0, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(r.bytes.data()));
    store->OnMail(capture);
    EXPECT_EQ(r.Long(c.word), 4);
    const int32_t other = c.word == W::kBFrameAverage ? W::kThiFrameAverage : W::kBFrameAverage;
    EXPECT_EQ(r.Long(other), 7) << "the other row's stays";
    for (const int32_t dynamicWord : {W::kBDynamic, W::kThiDynamic})
      EXPECT_EQ(r.Long(dynamicWord), dynamicWord == c.dynamicWord ? 80 : 60)
          << (dynamicWord == c.dynamicWord ? "the running dynamic range" : "the row's dynamic range stays");
  }
  ImgPresetRecord r;
  r.SetHeader(4, 12);
  r.SetLong(W::kThiDynamic, 70);
  r.SetLong(W::kThiFrameAverage, 5);
  r.SetLong(W::kImageEnhance, 2);
  r.SetWord(W::kFocus, 9);
  ASSERT_EQ(Put(r), 1);
  const struct {
    int32_t mail, value;
  } asked[] = {{24585, 70}, {24586, 5}, {24587, 2}, {24417, 2}, {24573, 9}, {24395, 9}};
  for (const auto& a : asked) EXPECT_EQ(Asked(a.mail), a.value) << a.mail;
  r.SetLong(W::kThiDynamic, 0);
  ASSERT_EQ(Put(r), 1);
  EXPECT_EQ(Asked(24585), -1) << "no harmonic dynamic range stored";
}

// A probe's first record in a store without presets.
using ImgPresetFirstRecord = ImgPresetStore;

// An exam mode's first record made while no volume imaging runs: the
// volume words start from the volume parameters' own first values (one
// view, cut tool 5, the whole depth, entire help lines), not from zeros,
// and those are the start values the volume parameters then get.
TEST_F(ImgPresetFirstRecord, WithoutVolumeImagingTheVolumeWordsStartFromTheParametersFirstValues) {
  ImgPresetRecord first = Fetched(12);
  const struct {
    int32_t mail, word, value;
  } volume[] = {{24920, 342, 0}, {24909, 343, 5}, {24922, 344, 0}, {24849, 345, 100}};
  for (const auto& v : volume) EXPECT_EQ(first.Word(v.word), v.value) << v.word;
  Put(first);
  for (const auto& v : volume) {
    int32_t found = 0;
    // The render image names its kind in the high byte; these words are
    // not kept per kind.
    EXPECT_EQ(StartValue(v.mail, 7, found), v.value) << v.mail;
    EXPECT_EQ(found, 1) << v.mail;
  }
}

// A new record opens contrast with both pictures live, whether it is the
// exam mode's first or a later probe's: the probe's own word is new in each.
TEST_F(ImgPresetFirstRecord, ANewRecordOpensContrastWithBothPicturesLive) {
  ImgPresetRecord first = Fetched(12);
  EXPECT_EQ(first.Word(ImgPresetWord::kContDualLive), 1);
  Put(first);
  int32_t found = 0;
  HMessage q(&sender, 0, 25097, 24, reinterpret_cast<intptr_t>(&found));
  store->OnMail(q);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(q.result, 1);
  ImgPresetRecord second = Fetched(40);
  EXPECT_EQ(second.Word(ImgPresetWord::kContDualLive), 1) << "a later probe's first record";
}

// A probe's first record holds the five user volume presets of the reset
// set (names, settings, package, property sets), not zeros, and a first
// "Record Current" keeps them in what it stores.
TEST_F(ImgPresetFirstRecord, HoldsTheResetUserVolumePresetsAndAFirstRecordCurrentKeepsThem) {
  constexpr size_t kVolume = kImgPresetBlockBOffset + 832, kVolumeBytes = 5 * 336;
  const uint8_t* reset = HExamImgPresetServer::ResetValues().bytes.data() + kVolume;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(reset)), "User Default");
  const ImgPresetRecord first = Fetched(12);
  EXPECT_TRUE(std::equal(reset, reset + kVolumeBytes, first.bytes.data() + kVolume)) << "the fetched record";
  HMessage take(&sender, 0, IMG_PRESET_MAIL_TAKE_LIVE, 4, 12);
  store->OnMail(take);
  ASSERT_EQ(take.result, 1);
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "read back" : "stored");
    if (reopened) Reopen();
    const ImgPresetRecord* stored = store->Find(12);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(std::equal(reset, reset + kVolumeBytes, stored->bytes.data() + kVolume));
  }
}

// The colour kinds' map selections (map, inversion, base line) are what the
// colour pages stored, asked by each kind; a first record's base lines
// stand in the middle (a zero would part the flow at one end), and before
// any preset is stored none is answered.
TEST_F(ImgPresetFirstRecord, TheColourSelectionsAreTheStoredPresetsAndANewRecordsBaseLinesTheMiddle) {
  const struct {
    int32_t mail, kind, word, first, chosen;
  } fields[] = {{24996, 0, ImgPresetWord::kCBaseLine, 8, 5},  {25134, 0, 172, 8, 11},
                {25010, 0, ImgPresetWord::kCMap, 0, 3},       {24995, 0, ImgPresetWord::kCInvert, 0, 1},
                {25011, 1, ImgPresetWord::kPowerMap, 0, 2},   {24997, 1, ImgPresetWord::kPowerInvert, 0, 1},
                {25133, 0, 527, 0, 4},                        {25135, 0, 173, 0, 1},
                {25138, 1, 592, 0, 2},                        {25140, 1, 179, 0, 1},
                // Power's and TEI's base lines, fixed in the middle, are
                // answered as colour's and TVI's.
                {24998, 1, ImgPresetWord::kCBaseLine, 8, 5},  {25139, 1, 172, 8, 11}};
  ImgPresetRecord first = Fetched(12);
  for (const auto& f : fields) {
    int32_t found = 0;
    StartValue(f.mail, f.kind, found);
    EXPECT_EQ(found, 0) << f.mail << ": answered before a preset is stored";
    EXPECT_EQ(first.Word(f.word), f.first) << f.word;
  }
  Put(first);
  for (const auto& f : fields) {
    int32_t found = 0;
    EXPECT_EQ(StartValue(f.mail, f.kind, found), f.first) << f.mail << " as first stored";
    EXPECT_EQ(found, 1) << f.mail;
    first.SetWord(f.word, f.chosen);
  }
  Put(first);
  for (const auto& f : fields) {
    int32_t found = 0;
    EXPECT_EQ(StartValue(f.mail, f.kind, found), f.chosen) << f.mail << " as chosen";
    StartValue(f.mail, 1 - f.kind, found);
    EXPECT_EQ(found, 0) << f.mail << " asked by the other kind";
  }
}

// The probes the probe data knows and those the exam-mode library
// configures, for the stores made while they are set.
struct KnownProbes {
  explicit KnownProbes(std::vector<int32_t> ids) {
    list = std::move(ids);
    SetImgPresetHooks({nullptr, [] { return Library::current; }, [](std::vector<int32_t>& out) { out = list; },
                       [](int16_t, std::vector<int16_t>& out) { out = configured; }});
  }
  ~KnownProbes() {
    configured.clear();
    SetImgPresetHooks({nullptr, [] { return Library::current; }});
  }
  static inline std::vector<int32_t> list;
  static inline std::vector<int16_t> configured;
};


// The record set of the store's file as the independent reader sees it:
// the exam mode's line, then one line per probe group.
std::vector<std::string> FileSet(TempRoot& root, HExamImgPresetServer& store, std::vector<std::string> tags) {
  char path[kPresetPathBuffer] = {};
  EXPECT_TRUE(store.GetDataFilePath(path, sizeof path));
  // A store under a bare root writes its block without the 48-byte header
  // the program's preset files begin with: the reader gets it framed.
  std::ifstream in(root.Host(path), std::ios::binary);
  std::string bytes(48, '\0');
  bytes[3] = 48;
  bytes.replace(4, 4, std::string("PSD\0", 4));
  bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::string framed = root.Host(path) + ".framed";
  std::ofstream(framed, std::ios::binary) << bytes;
  std::vector<std::string> args{"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/img_preset_reader.py", "--set",
                                framed};
  args.insert(args.end(), tags.begin(), tags.end());
  const ProgramResult r = RunProgram(args, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(r.out.substr(at, end - at));
  return lines;
}

// A fresh exam mode's file: an entry per known probe, then spares to 32
// (or the fallback probe alone), each group holding the reset values (B
// depth 5, dynamic range 65, colour gain 19), the exam mode's fields theirs
// (acoustic power 10, the colour scale's top 5.0 as a float, the timer
// trigger 300). None of them answers a start value: the parameters' own
// first values stand until a preset is stored.
TEST(ImgPresetResetSet, HoldsTheKnownProbesThenSparesOrTheFallbackProbeAlone) {
  const std::string resetProbe = " 80802C=5 808041=65 80805F=19";
  const std::string resetExam = "exam 808021=10 808142=1084227584 8080DD=300";
  const struct {
    std::vector<int32_t> known;
    std::vector<int32_t> groups;
  } cases[] = {
      {{}, {147}},
      {{12, 40, 7}, {12, 40, 7}},
  };
  for (const auto& c : cases) {
    TempRoot root;
    Library library;
    KnownProbes known(c.known);
    ExamNode node;
    HExamImgPresetServer store(&node, 0, 1033);
    ASSERT_TRUE(store.Save());
    std::vector<std::string> expected{resetExam};
    for (const int32_t g : c.groups) expected.push_back("probe=" + std::to_string(g) + resetProbe);
    while (!c.known.empty() && expected.size() < 33) expected.push_back("probe=-1" + resetProbe);
    EXPECT_EQ(FileSet(root, store, {"80802C", "808041", "80805F"}).size(), expected.size());
    std::vector<std::string> lines = FileSet(root, store, {"808021", "808142", "8080DD"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], expected[0]);
    lines = FileSet(root, store, {"80802C", "808041", "80805F"});
    for (size_t i = 1; i < lines.size() && i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    EXPECT_EQ(store.GetRecordCount(), expected.size() - 1);
    // Nor after a restart, which reads the file of reset values back.
    HExamImgPresetServer again(&node, 0, 1033);
    EXPECT_EQ(again.GetRecordCount(), expected.size() - 1);
    for (HExamImgPresetServer* s : {&store, &again})
      for (const int32_t g : c.groups) {
        Library::current = g;
        int32_t found = 0;
        HObject sender;
        HMessage q(&sender, 0, 24343, 24, reinterpret_cast<intptr_t>(&found));
        s->OnMail(q);
        EXPECT_EQ(found, 0) << g;
      }
  }
}

// A fresh set's five user volume presets are named in the language loaded,
// each name cut to its field, as the volume page reads them; without a
// language they keep their own names.
TEST(ImgPresetResetSet, TheUserVolumePresetsAreNamedInTheLanguageLoaded) {
  static const char kWords[] = "User Default\0Standard\0User Define 1\0Eigene Einstellung 1\0";
  const auto names = [] {
    TempRoot root;
    Library library;
    KnownProbes known({});
    ExamNode node;
    HExamImgPresetServer store(&node, 0, 1033);
    std::vector<std::string> out;
    if (const ImgPresetRecord* r = store.Find(147))
      for (int32_t k = 0; k < VolumeSubPreset::kCount; ++k) out.push_back(VolumeSubPreset::Name(VolumeSubPreset::Get(*r, k)));
    return out;
  };
  LoadDictionary(kWords, sizeof kWords - 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Standard", "Eigene Einstellu", "User Define 2", "User Define 3",
                                               "User Define 4"}));
  UnloadLanguage();
  EXPECT_EQ(names(), (std::vector<std::string>{"User Default", "User Define 1", "User Define 2", "User Define 3",
                                               "User Define 4"}));
}

// A store of an exam mode whose probe data knows the probes 12, 40 and 7.
class ImgPresetSpares : public ImgPresetStore {
 protected:
  KnownProbes known{{12, 40, 7}};
};

// With 29 spares: a file's group of a probe the set lacks goes to the first
// spare, a stored preset comes back after a restart (and answers), groups
// beyond the spares are dropped; a probe the exam mode is configured for
// takes a spare when the file has been read, and the file is saved with it.
TEST_F(ImgPresetSpares, NewProbesTakeTheSpareEntriesAndNoMore) {
  ImgPresetRecord r;
  r.SetHeader(4, 99);
  r.SetWord(ImgPresetWord::kDepth, 7);
  r.SetWord(ImgPresetWord::kBGain, 21);
  EXPECT_EQ(Put(r), 1);
  EXPECT_EQ(store->GetSpareCount(), 28u);
  const std::vector<std::string> lines = FileSet(root, *store, {"80802C", "808033"});
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[4], "probe=99 80802C=7 808033=21") << "B gain is the map's B:BGain";

  KnownProbes::configured = {7, 55};
  store = std::make_unique<HExamImgPresetServer>(&node, 0, 1033);
  KnownProbes::configured.clear();
  ASSERT_NE(store->Find(99), nullptr);
  EXPECT_EQ(store->Find(99)->Word(ImgPresetWord::kDepth), 7);
  ASSERT_NE(store->Find(55), nullptr) << "the configured probe takes a spare";
  EXPECT_EQ(store->GetSpareCount(), 27u);
  EXPECT_EQ(FileSet(root, *store, {"80802C"})[5], "probe=55 80802C=5");
  Library::current = 99;
  int32_t found = 0;
  HMessage q(&sender, 0, 24511, 24, reinterpret_cast<intptr_t>(&found));
  store->OnMail(q);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(q.result, 21);

  // A file naming 40 probes the set lacks: 27 take the spares, the rest are
  // dropped, and a store for one more probe is refused.
  PresetBytes f;
  f.Open(0x450).Open(0x808007).Open(0x808003);
  for (uint32_t p = 100; p < 140; ++p)
    f.Open(0x808004).Record(0x808005, Le(p, 4)).Record(0x80802C, Le(p - 96, 2)).Close(0x808004);
  f.Close(0x808003).Close(0x808007).Close(0x450);
  ASSERT_TRUE(ReadBlock(*store, f.bytes));
  EXPECT_EQ(store->GetRecordCount(), 32u);
  EXPECT_EQ(store->GetSpareCount(), 0u);
  ASSERT_NE(store->Find(126), nullptr);
  EXPECT_EQ(store->Find(126)->Word(ImgPresetWord::kDepth), 30);
  EXPECT_EQ(store->Find(127), nullptr);
  r.SetHeader(4, 200);
  EXPECT_EQ(Put(r), 0);
  EXPECT_EQ(store->Find(200), nullptr);
}

TEST_F(ImgPresetStore, SkipsARecordOfAnotherSizeAndReadsTheNextOne) {
  // A short record (two bytes fewer), then a whole one: the short one is
  // skipped by its length rather than taken as a record.
  ImgPresetRecord whole;
  whole.SetHeader(4, 12);
  whole.SetWord(ImgPresetWord::kDepth, 5);
  std::vector<uint8_t> bytes(kImgPresetRecordBytes - 2, 0x11);
  bytes.insert(bytes.end(), whole.bytes.begin(), whole.bytes.end());
  HMemBuffer in(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(in.Open());
  EXPECT_TRUE(store->ReadRecord(in, kImgPresetRecordTag, kImgPresetRecordBytes - 2));
  EXPECT_EQ(store->Find(12), nullptr);
  EXPECT_TRUE(store->ReadRecord(in, kImgPresetRecordTag, kImgPresetRecordBytes));
  ASSERT_NE(store->Find(12), nullptr);
  EXPECT_EQ(store->Find(12)->Word(ImgPresetWord::kDepth), 5);
}

// Physio's T1 and T2 (steps in ms): the one chosen moves back behind the
// other as little as it must, and the other stays.
TEST(PhysioDelays, TheChosenDelayMovesBehindTheOther) {
  const auto& t1 = HPresetPagePhysio::T1Steps();
  const auto& t2 = HPresetPagePhysio::T2Steps();
  ASSERT_EQ(t1.size(), 13u);
  ASSERT_EQ(t2.size(), 13u);
  const struct {
    int32_t t1Ms, t2Ms;
    bool t1Chosen;
    int32_t wantT1Ms, wantT2Ms;
  } cases[] = {
      {200, 300, true, 200, 300},   // apart already
      {330, 300, true, 290, 300},   // T1 back to the last step below T2
      {300, 300, true, 290, 300},   // equal is not below
      {350, 150, true, 100, 150},   // down to the first step
      {300, 200, false, 300, 310},  // T2 up to the first step above T1
      {350, 150, false, 350, 360},  // up to the last step
      {100, 150, false, 100, 150},
  };
  const auto index = [](const std::vector<int32_t>& v, int32_t ms) {
    return static_cast<int32_t>(std::find(v.begin(), v.end(), ms) - v.begin());
  };
  for (const auto& c : cases) {
    const auto [a, b] = HPresetPagePhysio::KeepApart(index(t1, c.t1Ms), index(t2, c.t2Ms), c.t1Chosen);
    EXPECT_EQ(t1[static_cast<size_t>(a)], c.wantT1Ms) << c.t1Ms << " " << c.t2Ms << " " << c.t1Chosen;
    EXPECT_EQ(t2[static_cast<size_t>(b)], c.wantT2Ms) << c.t1Ms << " " << c.t2Ms << " " << c.t1Chosen;
  }
}

TEST(FlowStateTable, AStoredScaleSnapsToTheNearestStepWithTiesByItsSign) {
  const struct {
    int32_t stored;
    std::vector<int32_t> codes;
    int32_t snapped;
  } cases[] = {
      {7, {5, 10, 15}, 5},   // nearer the first
      {10, {5, 15}, 15},     // a tie of a positive value: the later code
      {0, {-5, 5}, -5},      // a tie of zero or less: the earlier code
      {-2, {-5, -1, 4}, -1},
      {10, {5, 10, 15}, 10},
      {12, {}, 12},          // no steps: left as stored
  };
  for (const auto& c : cases) EXPECT_EQ(HCBloodFlowPresetDlg::Snap(c.codes, c.stored), c.snapped) << c.stored;
  // The tables of the modes.
  EXPECT_EQ(HCBloodFlowPresetDlg::TableWord(0), 520);
  EXPECT_EQ(HCBloodFlowPresetDlg::TableWord(3), 617);
  EXPECT_EQ(HCIPDlg::TableWord(1), 570);
  EXPECT_EQ(HCIPDlg::TableWord(2), 539);
}

// A volume choice box lists the sub-presets in use (the first always is):
// with 1 and 3 in use, a stored 3 is item 2, a stored 2 (not in use) item 0,
// and items map back to 0, 1, 3, with an item past the list as 0.
TEST(VolumeChoices, ItemsAreTheSubPresetsInUse) {
  namespace V = VolumeSubPreset;
  const std::array<bool, V::kCount> inUse{true, true, false, true, false};
  const std::pair<int32_t, int32_t> shown[] = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 0}, {-1, 0}, {9, 0}};
  for (auto [choice, item] : shown) EXPECT_EQ(V::ItemOfChoice(inUse, choice), item) << choice;
  const std::pair<int32_t, int32_t> read[] = {{0, 0}, {1, 1}, {2, 3}, {3, 0}, {-1, 0}};
  for (auto [item, choice] : read) EXPECT_EQ(V::ChoiceOfItem(inUse, item), choice) << item;
}

// A sub-preset's name fills its 16 bytes without a terminator, and a
// longer one is cut there; the fields are little-endian in the record.
TEST(VolumeChoices, SubPresetNamesAndFieldsKeepTheirBytes) {
  namespace V = VolumeSubPreset;
  ImgPresetRecord r;
  V::Bytes b = V::Get(r, 2);
  V::SetName(b, "ABCDEFGHIJKLMNOPQRS");
  V::SetField(b, V::kEnabledAt, 1);
  V::SetField32(b, 48, -2);
  V::Put(r, 2, b);
  const size_t at = V::kFirstByte + 2 * V::kBytes;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes.data() + at), 17), std::string("ABCDEFGHIJKLMNOP") + '\0');
  EXPECT_EQ(V::Name(V::Get(r, 2)), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(r.Word(static_cast<int32_t>((at + V::kEnabledAt) / 2)), 1);
  EXPECT_EQ(r.bytes[at + 48], 0xFE);
  EXPECT_EQ(r.bytes[at + 51], 0xFF);
  EXPECT_EQ(V::Field32(V::Get(r, 2), 48), -2);
  EXPECT_EQ(V::Get(r, 4).size(), V::kBytes);
  EXPECT_EQ(V::kFirstByte + V::kCount * V::kBytes, kImgPresetRecordBytes) << "the last sub-preset ends the record";
}

}  // namespace

