#include "zivudid/component/imaging/image/HImgParaRecordM.h"

#include <bit>

namespace {

using S = HImgParaStore;
using Q = HImgParaQueryKind;

#define AI(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HAMImgParaFields, tag, kind, member, __VA_ARGS__)
constexpr HImgParaField kAMImgFields[] = {
    AI(1, Text, probeName),
    AI(2, I16, probeId, .paraId = 1977, .store = S::Plain, .queryId = 24434, .query = Q::Value),
    AI(3, U8, probeType, .paraId = 1977, .store = S::ProbeType, .queryId = 24399, .query = Q::Value),
    AI(8, F32, frameRate, .paraId = 1942, .store = S::FloatAt, .queryId = 24397, .query = Q::Address),
    AI(9, I32, acousticPower, .paraId = 1955, .store = S::Plain, .queryId = 24413, .query = Q::Value),
    AI(10, I32, bGain, .paraId = 1892, .store = S::Plain, .queryId = 24348, .query = Q::Value),
    AI(11, I32, sweepSpeed, .paraId = 1981, .store = S::Plain, .queryId = 24443, .query = Q::Value),
    AI(12, I32, depthLevel, .paraId = 1900, .store = S::Plain),
    AI(13, U8, scanZoom, .paraId = 1989, .store = S::Flag),
    AI(14, I32, bSteer, .paraId = 1940, .store = S::Plain),
    AI(15, I32, bDispDensity, .paraId = 1914, .store = S::Plain),
    AI(16, F32Pair, bLineRange, .paraId = 1913, .store = S::LineRange),
    AI(17, I32Pair, bPointRange, .paraId = 1967, .store = S::PointRange),
    AI(18, U8, trapezia, .paraId = 1901, .store = S::Flag),
    AI(19, Text, mitiText, .flags = kFieldNoCompare),
    AI(20, I32, colorMode, .paraId = 2011, .store = S::Plain, .queryId = 24487, .query = Q::Value),
    AI(21, I32, cSteer, .paraId = 1924, .store = S::Plain, .queryId = 24378, .query = Q::Value),
    AI(22, I32, cDispDensity, .paraId = 1919, .store = S::Plain, .queryId = 24373, .query = Q::Value),
    AI(23, I32, cMbp, .paraId = 1920, .store = S::Plain, .queryId = 24374, .query = Q::Value),
    AI(24, I32, cGain, .paraId = 1929, .store = S::Plain, .queryId = 24383, .query = Q::Value),
    AI(25, I32, cFreqIndex, .queryId = 24401, .query = Q::Value),
    AI(26, F32, cFreqValue),
    AI(27, Text, cFreqText, .flags = kFieldNoCompare),
    AI(28, I32, cWallFilter, .paraId = 1930, .store = S::Plain, .queryId = 24384, .query = Q::Value),
    AI(53, F32, wallFilterValue, .legacyTag = 29),
    AI(30, I32, cIP, .paraId = 1958, .store = S::Plain, .queryId = 24416, .query = Q::Value),
    AI(31, F32Pair, cLineRange, .paraId = 1921, .store = S::LineRange, .queryId = 24375, .query = Q::LineFirst),
    AI(32, I32Pair, cPointRange, .paraId = 1954, .store = S::PointRange, .queryId = 24410, .query = Q::PointPack),
    AI(33, I32Pair, pair2002, .paraId = 2002, .store = S::SignedPair),
    AI(34, I32, cFeLine),
    AI(35, I32, cScale, .paraId = 1945, .store = S::Plain, .queryId = 24400, .query = Q::Value),
    AI(36, I32, value1922, .paraId = 1922, .store = S::Plain, .queryId = 24376, .query = Q::Value),
    AI(37, I32, value1927, .paraId = 1927, .store = S::Plain, .queryId = 24381, .query = Q::Value),
    AI(38, I32, cPackSize, .paraId = 1925, .store = S::Plain, .queryId = 24379, .query = Q::Value),
    AI(39, I32, cFocusIndex, .paraId = 1923, .store = S::Plain, .queryId = 24377, .query = Q::Value),
    AI(40, F32, cFocusPosition),
    AI(41, I32, cFocusPosScale, .paraId = 1952, .store = S::Plain, .queryId = 24408, .query = Q::Value),
    AI(42, I32, cSmooth, .paraId = 1956, .store = S::Plain, .queryId = 24414, .query = Q::Value),
    AI(43, I32, cFrameCorr, .paraId = 1957, .store = S::Plain, .queryId = 24415, .query = Q::Value),
    AI(44, I32, cPowerDynamic, .paraId = 1953, .store = S::Plain, .queryId = 24409, .query = Q::Value),
    AI(46, I32, cPriority, .paraId = 1931, .store = S::Plain, .queryId = 24385, .query = Q::Value),
    AI(45, I32, cPriorityEncode, .paraId = 1964, .store = S::Plain, .queryId = 24427, .query = Q::Value),
    AI(47, U8, sameWidth, .paraId = 1935, .store = S::Flag, .queryId = 24389, .query = Q::Value),
    AI(48, F32, cLinePitch, .flags = kFieldNoCompare),
    AI(49, I32, cLineCount, .flags = kFieldNoCompare),
    AI(50, F32, cFeValue, .flags = kFieldNoCompare),
    AI(51, I32, cBloodStatus, .paraId = 1998, .store = S::Plain, .queryId = 24467, .query = Q::Value),
    AI(52, I32, cFrameInterp, .paraId = 2017, .store = S::Plain, .queryId = 24493, .query = Q::Value,
       .flags = kFieldNoCompare),
    AI(0, I32, mitiValues),
};
#undef AI

#define AD(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HAMDispParaFields, tag, kind, member, __VA_ARGS__)
constexpr HImgParaField kAMDispFields[] = {
    AD(1, U8, pseudoColorOn, .paraId = 2349, .store = S::Flag, .queryId = 25117, .query = Q::Value),
    AD(2, I32, pseudoColorMap, .paraId = 2350, .store = S::Plain, .queryId = 25118, .query = Q::Value),
    AD(3, I32, graySelection, .queryId = 25119, .query = Q::Value),
    AD(4, Bytes, grayCurve, .queryId = 25120, .query = Q::Address),
    AD(5, I32, graySecond, .queryId = 25121, .query = Q::Value),
    AD(6, I32, grayFirst, .queryId = 25122, .query = Q::Value),
    AD(7, U8, timeMark, .paraId = 2356, .store = S::Flag, .queryId = 25124, .query = Q::Value),
    AD(9, I32, colorModeValue, .paraId = 2461, .store = S::Plain, .queryId = 25266, .query = Q::Value),
    AD(15, F32Pair, velocity, .paraId = 2291, .store = S::PairAt),
    AD(16, F32Pair, pair2377, .paraId = 2377, .store = S::PairAt),
    AD(17, U8, colorFlags[0], .paraId = 2462, .store = S::Flag, .queryId = 25267, .query = Q::Value),
    AD(18, U8, colorFlags[1], .paraId = 2463, .store = S::Flag, .queryId = 25268, .query = Q::Value),
    AD(19, U8, colorFlags[2], .paraId = 2464, .store = S::Flag, .queryId = 25269, .query = Q::Value),
    AD(20, U8, colorFlags[3], .paraId = 2465, .store = S::Flag, .queryId = 25270, .query = Q::Value),
    AD(10, ColorMap, maps[0], .paraId = 2296, .store = S::ColorMapAt),
    AD(11, ColorMap, maps[1], .paraId = 2297, .store = S::ColorMapAt),
    AD(12, ColorMap, maps[2], .paraId = 2376, .store = S::ColorMapAt),
    AD(13, ColorMap, maps[3], .paraId = 2382, .store = S::ColorMapAt),
    AD(14, Bytes, mapName, .queryId = 25213, .query = Q::Address),
};
#undef AD

#define MI(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HMImgParaFields, tag, kind, member, __VA_ARGS__)
constexpr HImgParaField kMImgFields[] = {
    MI(1, Text, probeName),
    MI(2, I16, probeId, .paraId = 1977, .store = S::Plain, .queryId = 24434, .query = Q::Value),
    MI(3, U8, probeType, .paraId = 1977, .store = S::ProbeType, .queryId = 24399, .query = Q::Value),
    MI(8, I32, acousticPower, .paraId = 1955, .store = S::Plain, .queryId = 24413, .query = Q::Value),
    MI(9, I32, depthLevel, .paraId = 1900, .store = S::Plain, .queryId = 24343, .query = Q::Value),
    MI(10, F32, depthValue),
    MI(11, I32, bFreqIndex, .paraId = 1951, .store = S::Plain, .queryId = 24406, .query = Q::Value),
    MI(12, F32, bFreqValue),
    MI(13, Text, bFreqText),
    MI(14, I32, mGain, .paraId = 1893, .store = S::Plain, .queryId = 24349, .query = Q::Value),
    MI(15, I32, mDynamic, .paraId = 1904, .store = S::Plain, .queryId = 24359, .query = Q::Value),
    MI(18, I32, value1899, .paraId = 1899, .store = S::Plain, .queryId = 24352, .query = Q::Value),
    MI(19, I32, mLineCorr, .paraId = 1932, .store = S::Plain, .queryId = 24386, .query = Q::Value),
    MI(20, I32, sweepSpeed, .paraId = 1981, .store = S::Plain, .queryId = 24443, .query = Q::Value),
    MI(21, F32, scanLineDepth, .paraId = 1912, .store = S::Sixteenth, .queryId = 24366, .query = Q::Address),
    MI(22, I32, bFocusIndex),
    MI(23, F32, focusPosition),
    MI(24, I32Pair, mPointRange, .paraId = 1990, .store = S::PointRange, .flags = kFieldNoCompare),
    MI(25, F32, feScanZoom),
    MI(26, F32, scanZoomValue),
    MI(27, I32, feValue1966),
    MI(28, I32, colorMode, .paraId = 2012, .store = S::Plain, .queryId = 24488, .query = Q::Value),
    MI(29, I32, cSteer, .paraId = 1924, .store = S::Plain, .queryId = 24378, .query = Q::Value),
    MI(30, I32, cDispDensity, .paraId = 1919, .store = S::Plain, .queryId = 24373, .query = Q::Value),
    MI(31, I32, cMbp, .paraId = 1920, .store = S::Plain, .queryId = 24374, .query = Q::Value),
    MI(32, I32, cGain, .paraId = 1929, .store = S::Plain, .queryId = 24383, .query = Q::Value),
    MI(33, I32, cFreqIndex, .queryId = 24401, .query = Q::Value),
    MI(34, F32, cTxFreq),
    MI(35, Text, cFreqText, .flags = kFieldNoCompare),
    MI(36, I32, cWallFilter, .paraId = 1930, .store = S::Plain, .queryId = 24384, .query = Q::Value),
    MI(58, F32, wallFilterValue, .legacyTag = 37),
    MI(38, I32, cIP, .paraId = 1958, .store = S::Plain, .queryId = 24416, .query = Q::Value),
    MI(39, I32Pair, cPointRange, .paraId = 1954, .store = S::PointRange, .queryId = 24410, .query = Q::PointPack),
    MI(40, I32, cFeLine),
    MI(41, I32, cScale, .paraId = 1945, .store = S::Plain, .queryId = 24400, .query = Q::Value),
    MI(42, I32, value2014, .paraId = 2014, .store = S::Plain, .queryId = 24490, .query = Q::Value),
    MI(43, I32, value1927, .paraId = 1927, .store = S::Plain, .queryId = 24381, .query = Q::Value),
    MI(44, I32, cPackSize, .paraId = 1925, .store = S::Plain, .queryId = 24379, .query = Q::Value),
    MI(45, I32, cFocusIndex, .queryId = 24377, .query = Q::Value),
    MI(46, F32, cFocusPosition),
    MI(47, I32, cFocusPosScale, .paraId = 1952, .store = S::Plain, .queryId = 24408, .query = Q::Value),
    MI(48, I32, cSmooth, .paraId = 1956, .store = S::Plain, .queryId = 24414, .query = Q::Value),
    MI(49, I32, cFrameCorr, .paraId = 1957, .store = S::Plain, .queryId = 24415, .query = Q::Value),
    MI(50, I32, cPowerDynamic, .paraId = 1953, .store = S::Plain, .queryId = 24409, .query = Q::Value),
    MI(56, I32, cPriority, .paraId = 1931, .store = S::Plain, .queryId = 24385, .query = Q::Value),
    MI(51, I32, cPriorityEncode, .paraId = 1964, .store = S::Plain, .queryId = 24427, .query = Q::Value),
    MI(52, U8, sameWidth, .paraId = 1935, .store = S::Flag, .queryId = 24389, .query = Q::Value),
    MI(53, I32, cBloodStatus, .paraId = 1998, .store = S::Plain, .queryId = 24467, .query = Q::Value),
    MI(54, I32, cFrameInterp, .paraId = 2017, .store = S::Plain, .queryId = 24493, .query = Q::Value),
    MI(55, I32, value2015, .paraId = 2015, .store = S::Plain, .queryId = 24491, .query = Q::Value),
    MI(57, Text, mitiText, .flags = kFieldNoCompare),
    MI(0, I32, mitiValues),
    MI(0, I32, value1903, .paraId = 1903, .store = S::Plain, .queryId = 24357, .query = Q::Value,
       .flags = kFieldNoCompare),
    MI(0, I32, value1891, .paraId = 1891, .store = S::Plain, .queryId = 24346, .query = Q::Value,
       .flags = kFieldNoCompare),
};
#undef MI

#define MD(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HMDispParaFields, tag, kind, member, __VA_ARGS__)
constexpr HImgParaField kMDispFields[] = {
    MD(1, U8, pseudoColorOn, .paraId = 2303, .store = S::Flag, .queryId = 25029, .query = Q::Value),
    MD(2, I32, pseudoColorMap, .paraId = 2245, .store = S::Plain, .queryId = 24976, .query = Q::Value),
    MD(3, I32, graySelection, .queryId = 24987, .query = Q::Value),
    MD(4, Bytes, grayCurve, .queryId = 24983, .query = Q::Address),
    MD(5, I32, graySecond, .queryId = 24984, .query = Q::Value),
    MD(6, I32, grayFirst, .queryId = 24985, .query = Q::Value),
    MD(7, U8, timeMark, .paraId = 2246, .store = S::Flag, .queryId = 24977, .query = Q::Value),
    MD(8, U8, marker),
    MD(9, Bytes, trace, .flags = kFieldFromFile | kFieldExact),
    MD(10, I32, traceValues[0]),
    MD(11, I32, traceValues[1]),
    MD(13, I32, colorModeValue, .paraId = 2385, .store = S::Plain),
    MD(14, F32Pair, velocity, .paraId = 2291, .store = S::PairAt),
    MD(15, F32Pair, pair2377, .paraId = 2377, .store = S::PairAt),
    MD(16, U8, colorFlags[0], .paraId = 2388, .store = S::Flag, .queryId = 25151, .query = Q::Value),
    MD(17, U8, colorFlags[1], .paraId = 2389, .store = S::Flag, .queryId = 25152, .query = Q::Value),
    MD(18, U8, colorFlags[2], .paraId = 2390, .store = S::Flag, .queryId = 25153, .query = Q::Value),
    MD(19, U8, colorFlags[3], .paraId = 2391, .store = S::Flag, .queryId = 25154, .query = Q::Value),
    MD(20, ColorMap, maps[0], .paraId = 2296, .store = S::ColorMapAt),
    MD(21, ColorMap, maps[1], .paraId = 2297, .store = S::ColorMapAt),
    MD(22, ColorMap, maps[2], .paraId = 2376, .store = S::ColorMapAt),
    MD(23, ColorMap, maps[3], .paraId = 2382, .store = S::ColorMapAt),
    MD(24, Bytes, mapName, .queryId = 25213, .query = Q::Address),
};
#undef MD

constexpr int32_t kLineSetParaIds[] = {2357, 2358, 2359, 2360, 2361, 2362, 2363, 2447};

}  // namespace

HImgParaFields HAMImgParaFields::Table() { return kAMImgFields; }
HImgParaFields HAMDispParaFields::Table() { return kAMDispFields; }
HImgParaFields HMImgParaFields::Table() { return kMImgFields; }
HImgParaFields HMDispParaFields::Table() { return kMDispFields; }

int HAMImgParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  return HImgParaRecord::StoreMitiOf(*AsFields(), paraId, value);
}

int HAMDispParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  const int handled = HImgParaRecord::StoreDisplayValue(*AsFields(), 2355, paraId, value);
  if (handled >= 0) return handled;
  for (int32_t id : kLineSetParaIds) {
    if (id != paraId) continue;
    if (value) lineSet = *reinterpret_cast<const AnatomicMMarkInfo*>(value);
    return 1;
  }
  return -1;
}

int HAMDispParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  return HImgParaRecord::ColorMapQuery(maps, queryId, out);
}

int HMImgParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  if (paraId == HImgParaRecord::kColorFreqParaId) {
    cFreqIndex = HImgParaRecord::ColorFreqIndexOf(value);
    return 1;
  }
  if (paraId == 1894) {
    // The first focal zone stands for the M line's focus.
    const auto mask = static_cast<uint32_t>(value);
    bFocusIndex = mask ? std::countr_zero(mask) : 0;
    return 1;
  }
  return HImgParaRecord::StoreMitiOf(*AsFields(), paraId, value);
}

int HMImgParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  if (queryId == 24395) {
    out = bFocusIndex >= 0 && bFocusIndex < 32 ? static_cast<intptr_t>(1) << bFocusIndex : 0;
    return 1;
  }
  return HImgParaRecord::QueryMitiOf(*AsFields(), queryId, out);
}

int HMDispParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  return HImgParaRecord::StoreDisplayValue(*AsFields(), 2258, paraId, value);
}

int HMDispParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  return HImgParaRecord::ColorMapQuery(maps, queryId, out);
}

std::span<const int32_t> HAMImgParaRec::ExtraParaIds() const {
  static constexpr int32_t kIds[] = {1962};
  return kIds;
}

std::span<const int32_t> HAMDispParaRec::ExtraParaIds() const {
  static constexpr int32_t kIds[] = {2355, 2443, 2447};
  return kIds;
}

std::span<const int32_t> HMImgParaRec::ExtraParaIds() const {
  static constexpr int32_t kIds[] = {1894, 1962, HImgParaRecord::kColorFreqParaId};
  return kIds;
}

std::span<const int32_t> HMDispParaRec::ExtraParaIds() const {
  static constexpr int32_t kIds[] = {2258, 2443};
  return kIds;
}
