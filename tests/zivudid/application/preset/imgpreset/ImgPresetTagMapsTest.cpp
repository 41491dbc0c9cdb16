// The field maps of the image preset's two records: every field inside its
// record and apart from the others, and lookups that take the next item in
// one step and scan for any other.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/imaging/presets/HImgPresetTagMaps.h"

namespace {

// The bytes of the record an item covers, arrays element by element.
void CoveredBytes(HTagUnitMap& map, int32_t base, std::vector<int32_t>& uses) {
  for (const HTagItemMap* item = map.First(); item; item = map.Next()) {
    const auto* field = static_cast<const HTagCommonMap*>(item);
    if (item->GetKind() != HTagItemMap::kArray) {
      for (int32_t b = 0; b < field->GetWidth(); ++b) {
        const int32_t at = base + field->GetOffset() + b;
        if (at >= 0 && at < static_cast<int32_t>(uses.size())) ++uses[static_cast<size_t>(at)];
        else uses.push_back(-1000);  // outside the record
      }
      continue;
    }
    const auto* array = static_cast<const HTagArrayMap*>(item);
    HTagUnitMap& element = *array->GetElementMap();
    for (int32_t i = 0; i < array->GetCount(); ++i) {
      // The element's walk moves its own cursor only.
      CoveredBytes(element, base + array->GetOffset() + i * element.GetRecordSize(), uses);
    }
  }
}

TEST(ImgPresetTagMaps, EveryFieldLiesInsideItsRecordAndApartFromTheOthers) {
  HImpTagMapTable& table = HImpTagMapTable::GetInstance();
  const struct {
    const char* name;
    HTagUnitMap* map;
    int32_t bytes;
    size_t items;
  } maps[] = {
      {"exam mode", table.GetMap(HImpTagMapTable::kExModeMap), 888, 98},
      {"probe", table.GetMap(HImpTagMapTable::kProbeMap), 2512, 127},
      {"B processing", &HBIPUnitTagMap::Instance(), 24, 5},
      {"colour processing", &HCIPUnitTagMap::Instance(), 4, 2},
      {"flow state", &HCBloodStatusUnitTagMap::Instance(), 4, 2},
      {"volume preset", &HVolumeUnitTagMap::Instance(), 336, 4},
      {"volume general", &HVolumeGenUnitTagMap::Instance(), 42, 14},
      {"volume property", &HVolumeProptyUnitTagMap::Instance(), 36, 9},
  };
  for (const auto& m : maps) {
    SCOPED_TRACE(m.name);
    ASSERT_NE(m.map, nullptr);
    EXPECT_EQ(m.map->GetRecordSize(), m.bytes);
    EXPECT_EQ(m.map->GetItemCount(), m.items);
    std::set<uint32_t> tags;
    for (const HTagItemMap* item = m.map->First(); item; item = m.map->Next()) {
      EXPECT_TRUE(tags.insert(item->GetTag()).second) << std::hex << item->GetTag() << " twice";
      EXPECT_GE(item->GetTag(), 0x808021u);
      EXPECT_LE(item->GetTag(), 0x808146u);
    }
    std::vector<int32_t> uses(static_cast<size_t>(m.bytes), 0);
    CoveredBytes(*m.map, 0, uses);
    ASSERT_EQ(uses.size(), static_cast<size_t>(m.bytes)) << "a field reaches past its record";
    for (size_t b = 0; b < uses.size(); ++b) EXPECT_LE(uses[b], 1) << "byte " << b << " in two fields";
  }
  EXPECT_EQ(table.GetMap(2), nullptr);
  EXPECT_EQ(table.FindItem(-1, 0x808021), nullptr);
}

TEST(ImgPresetTagMaps, ALookupTakesTheNextItemOrScansAndLeavesTheCursorUsable) {
  HImpTagMapTable& table = HImpTagMapTable::GetInstance();
  HTagUnitMap& probe = *table.GetMap(HImpTagMapTable::kProbeMap);
  const auto field = [](const HTagItemMap* item) { return dynamic_cast<const HTagCommonMap*>(item); };
  // "B:BGain" (item 7), then "B:Dynamic" (item 18) by a scan; "B:FrameCorre"
  // is the item after it, and the walk goes on from there.
  ASSERT_NE(probe.FindItem(0x808033), nullptr);
  const HTagCommonMap* dynamic = field(probe.FindItem(0x808041));
  ASSERT_NE(dynamic, nullptr);
  EXPECT_EQ(dynamic->GetOffset(), 32);
  EXPECT_EQ(dynamic->GetWidth(), 4);
  ASSERT_NE(field(probe.FindItem(0x808043)), nullptr);
  EXPECT_EQ(probe.Next()->GetTag(), 0x808144u) << "the cursor is not past B:FrameCorre";
  // A tag the map lacks leaves the cursor at the end; a known one is still found.
  EXPECT_EQ(probe.FindItem(0x808000), nullptr);
  EXPECT_EQ(probe.Next(), nullptr);
  EXPECT_EQ(field(probe.FindItem(0x80802C))->GetOffset(), 0);
  // The walk: item 1 first, and null after the last, again and again.
  EXPECT_EQ(probe.First()->GetTag(), 0x80802Cu);
  size_t walked = 1;
  while (probe.Next()) ++walked;
  EXPECT_EQ(walked, 127u);
  EXPECT_EQ(probe.Next(), nullptr);
  // The two arrays of the same name are told apart by their tags.
  const struct {
    uint32_t tag;
    int32_t offset, count;
  } arrays[] = {{0x808102, 432, 8}, {0x808103, 624, 8}, {0x8080D4, 832, 5}};
  for (const auto& a : arrays) {
    const auto* array = dynamic_cast<const HTagArrayMap*>(table.FindItem(HImpTagMapTable::kProbeMap, a.tag));
    ASSERT_NE(array, nullptr) << std::hex << a.tag;
    EXPECT_EQ(array->GetOffset(), a.offset);
    EXPECT_EQ(array->GetCount(), a.count);
  }
  // A volume preset's property sets: names cut to 20 bytes without their
  // end, found by tag; an element index is offset by the element's size.
  HTagUnitMap& volume = HVolumeUnitTagMap::Instance();
  const struct {
    uint32_t tag;
    const char* name;
  } named[] = {{0x8080D3, "VOL:PropertyPara::Gray"}, {0x80813F, "VOL:PropertyPara::Inversion"}};
  for (const auto& n : named) {
    const HTagItemMap* item = volume.FindItem(n.tag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->GetName().data(), item->GetName().size()), std::string(n.name, 20));
  }
  const auto* presets = dynamic_cast<const HTagArrayMap*>(table.FindItem(HImpTagMapTable::kProbeMap, 0x8080D4));
  ASSERT_NE(presets, nullptr);
  int32_t offset = -1, width = -1;
  const auto* inversion = dynamic_cast<const HTagArrayMap*>(presets->FindElementItem(2, 0x80813F, offset, width));
  ASSERT_NE(inversion, nullptr);
  EXPECT_EQ(offset, 2 * 336 + 188);
  EXPECT_EQ(width, 4);
  EXPECT_NE(inversion->FindElementItem(3, 0x8080CD, offset, width), nullptr);
  EXPECT_EQ(offset, 3 * 36 + 12);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(presets->FindElementItem(5, 0x80813F, offset, width), nullptr) << "past the count";
  EXPECT_EQ(presets->FindElementItem(0, 0x808041, offset, width), nullptr) << "a tag the element lacks";
}

}  // namespace
