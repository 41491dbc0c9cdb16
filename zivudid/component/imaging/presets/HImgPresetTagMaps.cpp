/*
 * Ties numeric tags to byte places in the two blocks of an image preset record, so that a field
 * can be found or reset by its tag. Fill turns constant row tables into maps of items, and an
 * array item points at the shared map of one element, which may itself hold arrays.
 * HImpTagMapTable builds the two block maps on first use, owns them and passes lookups and resets
 * on to them. Lookups and First/Next walks move the same cursor in a map, so a walk begins with
 * First and must not be mixed with lookups in that map.
 */
#include "zivudid/component/imaging/presets/HImgPresetTagMaps.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Selects the map that describes one element of an array row. The last two occur only inside a
// kVolume element, so arrays nest two deep there.
enum Element : int32_t { kNone, kCip, kBloodStatus, kBip, kVolume, kVolumeGeneral, kVolumeProperty };

// A field (element kNone: width in bytes) or an array (width: the count),
// and the value a reset record holds in the field (real: an IEEE float).
struct TagRow {
  uint32_t tag;
  // Counted from the start of the block or element that the table describes, not from the start of
  // the record. Word n of the record is at 2n - 4 in block A: word 185 (kPwAngle) is byte 370, so
  // its row has offset 366.
  int32_t offset;
  int32_t width;
  const char* name;
  Element element;
  // A double holds each 32-bit integer exactly, so one member serves integer and float fields
  // alike. Array rows leave it out, since Fill does not pass it on for them.
  double reset = 0;
  bool real = false;
};

// Block A, 888 bytes, plain fields only. A row's place decides what it holds, not its name: the
// float at offset 332 is record byte 336, which ImgPresetWord lists as the colour minimum, and it
// resets to 5, while the one at 336 resets to 100. Bytes that no row covers are zero after a
// reset.
constexpr TagRow kExModeSensRows[] = {
    {0x808021, 0, 2, "B:APower", kNone, 10},
    {0x808022, 2, 2, "B:TIC", kNone},
    {0x808023, 4, 2, "B:TIB", kNone},
    {0x808024, 6, 2, "B:TIS", kNone, 1},
    {0x808025, 8, 2, "B:PseudoColor", kNone},
    {0x808026, 10, 2, "B:TSI", kNone, 2},
    {0x808140, 12, 2, "B:GlimtapEffect2", kNone},
    {0x808141, 14, 2, "B:GlimtapBrightness", kNone},
    {0x808048, 160, 2, "M:ScanSpeed", kNone, 3},
    {0x808049, 162, 2, "M:TimeMark", kNone},
    {0x80804A, 164, 2, "M:PseudoColor", kNone, 1},
    {0x80804B, 166, 2, "M:PseudoColorOff", kNone},
    {0x80804C, 168, 2, "M:DispFormat", kNone},
    {0x808056, 322, 2, "C:BaseLine", kNone, 8},
    {0x808057, 324, 2, "C:Reverse", kNone},
    {0x808058, 326, 2, "C:BackGnd", kNone, 1},
    {0x808059, 328, 2, "C:ROIMaximize", kNone},
    {0x80805A, 330, 2, "C:FocusPos", kNone, 5},
    {0x808142, 332, 4, "C:ScaleMax", kNone, 5.0, true},
    {0x808143, 336, 4, "C:ScaleMin", kNone, 100.0, true},
    {0x80806D, 348, 2, "POWER:BackGnd", kNone, 1},
    {0x80806E, 350, 2, "POWER:FocusPos", kNone, 5},
    {0x80806F, 352, 2, "POWER:Reverse", kNone},
    {0x80807B, 360, 2, "PW:BaseLine", kNone, 4},
    {0x80807C, 362, 2, "PW:Reverse", kNone},
    {0x80807D, 364, 2, "PW:ScanSpeed", kNone, 3},
    {0x80807E, 366, 2, "PW:AdjustAngle", kNone},
    {0x80807F, 368, 2, "PW:TraceMax", kNone},
    {0x808080, 370, 2, "PW:TraceAvg", kNone},
    {0x808081, 372, 2, "PW:TraceRng", kNone, 1},
    {0x808082, 374, 2, "PW:TraceThd", kNone, 3},
    {0x808083, 376, 2, "PW:TraceSmooth", kNone, 1},
    {0x808084, 470, 2, "PW:AutoCalc", kNone},
    {0x808085, 378, 2, "PW:TimeMark", kNone},
    {0x808087, 382, 2, "PW:ImgSync3", kNone},
    {0x808088, 384, 2, "PW:PseudoColor", kNone, 1},
    {0x808089, 386, 2, "PW:PseudoColorOff", kNone},
    {0x80808A, 388, 2, "PW:HPrfSwitch", kNone},
    {0x80808C, 392, 2, "PW:Dynamic", kNone, 24},
    {0x80808D, 394, 2, "PW:DispFormat", kNone},
    {0x80808E, 396, 2, "PW:Volume", kNone},
    {0x80809A, 572, 2, "CW:BaseLine", kNone},
    {0x80809B, 574, 2, "CW:Reverse", kNone},
    {0x80809C, 576, 2, "CW:TraceMax", kNone},
    {0x80809D, 578, 2, "CW:TraceAvg", kNone},
    {0x80809E, 580, 2, "CW:TraceRng", kNone, 1},
    {0x80809F, 582, 2, "CW:TraceThd", kNone},
    {0x8080A0, 584, 2, "CW:TraceSmooth", kNone},
    {0x8080A1, 600, 2, "CW:AutoCalc", kNone},
    {0x8080A2, 586, 2, "CW:TimeMark", kNone},
    {0x8080A4, 590, 2, "CW:PseudoColor", kNone, 1},
    {0x8080A5, 592, 2, "CW:PseudoColorOff", kNone},
    {0x8080A7, 596, 2, "CW:Dynamic", kNone, 24},
    {0x8080A8, 598, 2, "CW:DispFormat", kNone},
    {0x8080B4, 682, 2, "VOL:CutType", kNone, 5},
    {0x8080B5, 680, 2, "VOL:DispFormat", kNone, 2},
    {0x8080B6, 684, 2, "VOL:MPRLine", kNone},
    {0x8080B7, 686, 2, "VOL:CutDepth", kNone, 100},
    {0x8080D7, 692, 2, "ECG:DispOff", kNone},
    {0x8080D8, 696, 4, "ECG:DispPos", kNone},
    {0x8080D9, 700, 2, "ECG:HeartRhytmOff", kNone},
    {0x8080DB, 704, 4, "ECG:Delay1TrigTime", kNone, 100},
    {0x8080DC, 708, 4, "ECG:Delay2TrigTime", kNone, 180},
    {0x8080DD, 712, 4, "ECG:TimerTrigTime", kNone, 300},
    {0x8080DE, 716, 4, "ECG:ATDelayTime", kNone, 25},
    {0x8080DA, 720, 4, "ECG:Gain", kNone, 1},
    {0x8080B1, 674, 2, "OTR:DefDispMode", kNone},
    {0x8080B2, 676, 2, "OTR:Keep2DImg", kNone},
    {0x8080B3, 678, 2, "OTR:DirectPwM", kNone},
    {0x8080E3, 242, 2, "AM:TimeMark", kNone},
    {0x8080E4, 244, 2, "AM:PseudoColor", kNone, 1},
    {0x8080E5, 246, 2, "AM:PseudoColorOff", kNone},
    {0x8080E6, 248, 2, "AM:DispFormat", kNone},
    {0x8080EC, 872, 4, "CONT:BPseudoColor", kNone, 1},
    {0x8080ED, 876, 4, "CONT:HPseudoColor", kNone, 1},
    {0x8080EE, 868, 2, "CONT:BPseudoClrOff", kNone},
    {0x8080EF, 870, 2, "CONT:HPseudoClrOff", kNone},
    {0x8080F0, 880, 4, "CONT:CineLength", kNone, 1},
    {0x8080F1, 884, 2, "CONT:APower", kNone, 10},
    {0x808104, 340, 2, "TVI:BaseLine", kNone, 8},
    {0x808105, 342, 2, "TVI:Reverse", kNone},
    {0x808106, 344, 2, "TVI:BackGnd", kNone, 1},
    {0x808107, 346, 2, "TVI:FocusPos", kNone, 5},
    {0x808115, 354, 2, "TEI:Reverse", kNone},
    {0x808116, 356, 2, "TEI:BackGnd", kNone, 1},
    {0x808117, 358, 2, "TEI:FocusPos", kNone, 5},
    {0x808125, 548, 2, "TVD:Dynamic", kNone, 24},
    {0x808126, 550, 2, "TVD:Reverse", kNone},
    {0x808127, 552, 2, "TVD:TraceMax", kNone},
    {0x808128, 554, 2, "TVD:TraceAvg", kNone},
    {0x808129, 556, 2, "TVD:TraceRng", kNone, 1},
    {0x80812A, 558, 2, "TVD:Smooth", kNone},
    {0x80812C, 562, 2, "TVD:BaseLine", kNone, 4},
    {0x80812E, 566, 2, "TVD:TraceThd", kNone, 3},
    {0x80812F, 568, 2, "TVD:AutoCalc", kNone},
    {0x808130, 570, 2, "TVD:Volume", kNone},
    {0x808123, 472, 2, "TVD:PseudoColor", kNone, 1},
    {0x808124, 474, 2, "TVD:PseudoClrOff", kNone},
};
// Block B, 2512 bytes: word n of the record is at 2n - 892, so word 496 (kCGain) has offset 100.
// An array takes its count times the element map's record size, and the next row's offset relies
// on that: 8 elements of 4 bytes from 116 end at 148, 8 of 24 from 432 end at 624, and 5 of 336
// from 832 end exactly at 2512. Changing an element's size or a count shifts stored data.
constexpr TagRow kProbeSensRows[] = {
    {0x80802C, 0, 2, "B:Depth", kNone, 5},
    {0x80802D, 2, 2, "B:BProbeFrq", kNone, 1},
    {0x80803F, 4, 2, "B:THIProbeFrq", kNone, 3},
    {0x80802E, 6, 2, "B:DispDensity", kNone, 1},
    {0x808030, 8, 2, "B:Steer", kNone},
    {0x808031, 10, 2, "B:FocusPos", kNone},
    {0x808033, 18, 2, "B:BGain", kNone},
    {0x808038, 20, 2, "B:THIGain", kNone},
    {0x808036, 24, 2, "B:BPostEffect", kNone, 2},
    {0x808040, 26, 2, "B:THIPostEffect", kNone, 1},
    {0x808037, 28, 2, "B:Trapezia", kNone},
    {0x80803A, 30, 2, "B:FrameComp", kNone},
    {0x80803B, 22, 2, "B:THISwitchOff", kNone},
    {0x80803C, 12, 2, "B:HRev", kNone},
    {0x80803D, 14, 2, "B:VRev", kNone},
    {0x80803E, 16, 2, "B:Rotation", kNone},
    {0x808039, 56, 2, "B:GlimtapEffect", kNone},
    {0x808041, 32, 4, "B:Dynamic", kNone, 65},
    {0x808043, 40, 4, "B:FrameCorre", kNone},
    {0x808044, 36, 4, "B:ImgEnhance", kNone},
    {0x808144, 44, 4, "THI:Dynamic", kNone, 65},
    {0x808145, 52, 4, "THI:FrameCorre", kNone},
    {0x808146, 48, 4, "THI:ImgEnhance", kNone},
    {0x80804E, 58, 2, "M:Gain", kNone},
    {0x80804F, 60, 2, "M:PostEffect", kNone, 2},
    {0x808051, 64, 4, "M:Dynamic", kNone, 75},
    {0x808054, 72, 4, "M:LineCorre", kNone},
    {0x808052, 68, 4, "M:Enhance", kNone},
    {0x80805B, 92, 2, "C:Steer", kNone},
    {0x80805C, 94, 2, "C:ProbeFrq", kNone},
    {0x80805D, 96, 2, "C:PackSize", kNone, 2},
    {0x80805E, 98, 2, "C:DispDensity", kNone},
    {0x80805F, 100, 2, "C:Gain", kNone, 19},
    {0x808060, 102, 2, "C:Priority", kNone},
    {0x808061, 104, 2, "C:Map", kNone, 10},
    {0x808062, 106, 2, "C:IPLevel", kNone, 1},
    {0x808065, 108, 2, "C:BloodStatus", kNone, 1},
    {0x808063, 110, 2, "C:SampleWidth", kNone, 5},
    {0x808064, 112, 2, "C:SampleHeight", kNone, 5},
    {0x80813B, 114, 2, "C:SampleCenterDep", kNone, 10},
    {0x808066, 160, 2, "C:FrameInterp", kNone},
    {0x808069, 116, 8, "C:IPData", kCip},
    {0x80806C, 148, 3, "C:BSData", kBloodStatus},
    {0x808070, 230, 2, "POWER:PackSize", kNone, 2},
    {0x808071, 232, 2, "POWER:DispDensity", kNone},
    {0x808072, 234, 2, "POWER:Gain", kNone, 19},
    {0x808073, 236, 2, "POWER:Priority", kNone},
    {0x808074, 238, 2, "POWER:IPLevel", kNone, 1},
    {0x808078, 240, 2, "POWER:BloodStatus", kNone, 1},
    {0x808075, 244, 2, "POWER:Dynamic", kNone, 10},
    {0x808077, 242, 2, "POWER:PseudoColor", kNone, 8},
    {0x808076, 246, 2, "POWER:FrameInterp", kNone},
    {0x808079, 248, 8, "POWER:IPData", kCip},
    {0x80807A, 280, 3, "POWER:BSData", kBloodStatus},
    {0x808090, 354, 2, "PW:Steer", kNone},
    {0x808091, 356, 2, "PW:Scale", kNone, 15},
    {0x808092, 358, 2, "PW:ZivudidFrq", kNone},
    {0x808093, 360, 2, "PW:Gain", kNone, 9},
    {0x808094, 364, 2, "PW:SVDepth", kNone, 5},
    {0x808095, 366, 2, "PW:SVSize", kNone, 5},
    {0x808096, 362, 2, "PW:WallFilter", kNone},
    {0x808097, 368, 2, "PW:GlimtapK", kNone},
    {0x808098, 370, 2, "PW:PostEffect", kNone, 2},
    {0x808099, 372, 2, "PW:Resolution", kNone},
    {0x8080AA, 388, 2, "CW:Scale", kNone, 15},
    {0x8080AB, 398, 2, "CW:ZivudidFrq", kNone},
    {0x8080AC, 390, 2, "CW:Gain", kNone, 9},
    {0x8080AD, 392, 2, "CW:WallFilter", kNone},
    {0x8080AF, 400, 2, "CW:GlimtapK", kNone},
    {0x8080B0, 396, 2, "CW:Resolution", kNone},
    {0x808138, 402, 2, "CW:PostEffect", kNone, 2},
    {0x8080B9, 826, 2, "VOL:FreeHand", kNone},
    {0x8080BA, 828, 2, "VOL:Static", kNone},
    {0x8080BB, 830, 2, "VOL:4D", kNone},
    {0x8080D4, 832, 5, "VOL:UserDefData", kVolume},
    {0x8080E8, 84, 2, "AM:PostEffect", kNone, 2},
    {0x8080E9, 86, 2, "AM:ShowA", kNone},
    {0x8080EA, 88, 2, "AM:ShowB", kNone, 1},
    {0x8080EB, 90, 2, "AM:ShowC", kNone},
    {0x8080F4, 404, 2, "CONT:BPostEffect", kNone, 2},
    {0x8080F5, 406, 2, "CONT:HPostEffect", kNone, 2},
    {0x8080F6, 408, 2, "CONT:DestructTime", kNone, 1000},
    {0x8080F7, 410, 2, "CONT:DestructVolt", kNone, 50},
    {0x8080F8, 412, 2, "CONT:ProbeFrq", kNone, 6},
    {0x8080F9, 416, 2, "CONT:FocusNum", kNone, 1},
    {0x8080FA, 414, 2, "CONT:DispDensity", kNone, 1},
    {0x8080FC, 418, 2, "CONT:BGain", kNone},
    {0x8080FD, 420, 2, "CONT:HGain", kNone},
    {0x8080FE, 422, 2, "CONT:FocusPos", kNone},
    {0x8080FF, 424, 2, "CONT:FrameCorr", kNone},
    {0x808100, 426, 2, "CONT:BIPLevel", kNone, 1},
    {0x808101, 428, 2, "CONT:HemoIPLevel", kNone, 1},
    {0x8080FB, 816, 2, "CONT:DualLive", kNone, 1},
    {0x808102, 432, 8, "CONT:BIPData", kBip},
    {0x808103, 624, 8, "CONT:BIPData", kBip},
    {0x808108, 162, 2, "TVI:Map", kNone, 1},
    {0x808109, 164, 2, "TVI:ProbeFrq", kNone, 2},
    {0x80810A, 166, 2, "TVI:PackSize", kNone, 2},
    {0x80810B, 168, 2, "TVI:DispDensity", kNone},
    {0x80810C, 170, 2, "TVI:Gain", kNone, 19},
    {0x80810D, 172, 2, "TVI:Priority", kNone},
    {0x80810E, 174, 2, "TVI:IPLevel", kNone, 1},
    {0x80810F, 176, 2, "TVI:BloodStatus", kNone, 1},
    {0x808110, 178, 2, "TVI:FrameInterp", kNone},
    {0x808111, 180, 2, "TDI:SampleWidth", kNone, 5},
    {0x808112, 182, 2, "TDI:SampleHeight", kNone, 5},
    {0x80813C, 184, 2, "TDI:SampleCenterDep", kNone, 10},
    {0x808113, 186, 8, "TVI:IPData", kCip},
    {0x808114, 218, 3, "TVI:BSData", kBloodStatus},
    {0x80811E, 292, 2, "TEI:Map", kNone, 1},
    {0x808118, 294, 2, "TEI:PackSize", kNone, 2},
    {0x808119, 296, 2, "TEI:DispDensity", kNone},
    {0x80811A, 298, 2, "TEI:Gain", kNone, 19},
    {0x80811B, 300, 2, "TEI:Priority", kNone},
    {0x80811C, 302, 2, "TEI:IP", kNone, 1},
    {0x80811D, 304, 2, "TEI:Dynamic", kNone, 10},
    {0x80811F, 306, 2, "TEI:BloodStatus", kNone, 1},
    {0x808120, 308, 2, "TEI:FrameInterp", kNone},
    {0x808121, 310, 8, "TEI:IPData", kCip},
    {0x808122, 342, 3, "TEI:BSData", kBloodStatus},
    {0x808133, 376, 2, "TVD:Scale", kNone, 15},
    {0x808134, 378, 2, "TVD:ZivudidFrq", kNone, 2},
    {0x808135, 380, 2, "TVD:Gain", kNone, 9},
    {0x808136, 382, 2, "TVD:WallFilter", kNone},
    {0x808137, 384, 2, "TVD:Resolution", kNone},
    {0x808132, 374, 2, "TVD:PostEffect", kNone, 2},
    {0x808139, 386, 2, "TVD:HRS", kNone},
};
// One kVolume element, 336 bytes: 42 bytes of general values, a gap up to 44, then two arrays of 4
// property sets of 36 bytes, at 44 and 188, and a last word at 332. Offsets add up through the
// levels: tag 0x8080CC in property set 1 of the first array of element 1 is at 832 + 336 + 44 + 36
// + 8 = 1256 in block B.
constexpr TagRow kVolumeUnitRows[] = {
    {0x8080C9, 0, 1, "VOL:GeneralPara", kVolumeGeneral},
    {0x8080D3, 44, 4, "VOL:PropertyPara::Gray", kVolumeProperty},
    {0x80813F, 188, 4, "VOL:PropertyPara::Inversion", kVolumeProperty},
    {0x80813A, 332, 2, "VOL:VolumePackage", kNone},
};
// The first field is 16 bytes wide, neither a word nor a 32-bit value, so code that reads fields
// by width has to treat it as a run of bytes.
constexpr TagRow kVolumeGenUnitRows[] = {
    {0x8080BC, 0, 16, "VOL:PackageName", kNone},
    {0x8080BD, 16, 2, "VOL:3DRendering", kNone},
    {0x8080BE, 18, 2, "VOL:Direction", kNone},
    {0x8080BF, 22, 2, "VOL:ROIHeight", kNone},
    {0x8080C0, 24, 2, "VOL:ROIWidth", kNone},
    {0x8080C1, 26, 2, "VOL:ROIDepth", kNone},
    {0x8080C2, 28, 2, "VOL:3DMethod", kNone},
    {0x8080C3, 30, 2, "VOL:ScanDistance", kNone},
    {0x8080C4, 32, 2, "VOL:FHScanAngle", kNone},
    {0x8080C5, 34, 2, "VOL:3DScanQuality", kNone},
    {0x8080C6, 36, 2, "VOL:3DScanAngle", kNone},
    {0x8080C7, 38, 2, "VOL:4DScanQuality", kNone},
    {0x8080C8, 40, 2, "VOL:4DScanAngle", kNone},
    {0x80813D, 20, 2, "VOL:3DViewRotation", kNone},
};
// Some tags here also stand in block B's own table with another place: 0x808041 is at 0 in this
// element and at 32 in the block. A tag therefore means something only together with the map it is
// looked up in. Bytes 12 to 15 have no row but count towards the 24-byte element.
constexpr TagRow kBipUnitRows[] = {
    {0x808041, 0, 4, "B:Dynamic", kNone},
    {0x808042, 4, 4, "B:Smooth", kNone},
    {0x808043, 8, 4, "B:FrameCorre", kNone},
    {0x808044, 16, 4, "B:ImgEnhance", kNone},
    {0x808045, 20, 4, "B:Noise", kNone},
};
constexpr TagRow kCipUnitRows[] = {
    {0x808067, 0, 2, "C:Smooth", kNone},
    {0x808068, 2, 2, "C:FrameCorr", kNone},
};
constexpr TagRow kBloodStatusUnitRows[] = {
    {0x80806A, 0, 2, "C:Scale", kNone},
    {0x80806B, 2, 2, "C:WallFilter", kNone},
};
// The field at 12 is a single byte and the next one starts at 16, so bytes 13 to 15 belong to no
// row.
constexpr TagRow kVolumePropertyUnitRows[] = {
    {0x8080CA, 0, 4, "VOL:GammaBias", kNone},
    {0x8080CB, 4, 4, "VOL:GammaPos", kNone},
    {0x8080CC, 8, 4, "VOL:Smooth", kNone},
    {0x8080CD, 12, 1, "VOL:Colorize", kNone},
    {0x8080CE, 16, 4, "VOL:ColorMap", kNone},
    {0x8080CF, 20, 4, "VOL:HiThreshold", kNone},
    {0x8080D0, 24, 4, "VOL:LoThreshold", kNone},
    {0x8080D1, 28, 4, "VOL:Transparency", kNone},
    {0x8080D2, 32, 4, "VOL:GradLight", kNone},
};

// Asking for an element map builds it on the first call, along with the maps it needs itself. The
// element types must not form a cycle, because a map that asked for itself while being built would
// re-enter its own static initialisation.
HTagUnitMap* ElementMap(Element e) {
  switch (e) {
    case kCip: return &HCIPUnitTagMap::Instance();
    case kBloodStatus: return &HCBloodStatusUnitTagMap::Instance();
    case kBip: return &HBIPUnitTagMap::Instance();
    case kVolume: return &HVolumeUnitTagMap::Instance();
    case kVolumeGeneral: return &HVolumeGenUnitTagMap::Instance();
    case kVolumeProperty: return &HVolumeProptyUnitTagMap::Instance();
    case kNone: break;
  }
  // Reached for kNone; FindElementItem answers null for an array without an element map.
  return nullptr;
}

// Adds the rows in table order, which is also the order of a First/Next walk. The record size is
// given by hand rather than summed from the rows, because blocks and elements have gaps; in an
// element map it is the distance from one array element to the next.
template <size_t N>
void Fill(HTagUnitMap& map, const TagRow (&rows)[N], int32_t recordSize) {
  for (const TagRow& r : rows) {
    if (r.element == kNone)
      map.AddItem(new HTagCommonMap(r.tag, r.offset, r.width, r.name, r.reset, r.real));
    else
      map.AddItem(new HTagArrayMap(r.tag, r.offset, r.width, r.name, ElementMap(r.element)));
  }
  map.SetRecordSize(recordSize);
}

}  // namespace

HTagItemMap::HTagItemMap(uint32_t tag, const char* name, int32_t kind) : m_kind(kind), m_tag(tag) {
  // Names are cut to the field without a terminating zero, as the file holds them.
  if (name) std::memcpy(m_name.data(), name, std::min(std::strlen(name), m_name.size()));
}

// Finds a field inside element number index, counted from 0. The offset is relative to the array's
// first byte, so the caller still adds the array's own offset: index 2 and tag 0x808044 in an
// array of 24-byte elements give 2 * 24 + 16 = 64, which is 688 in block B for the array at 624.
const HTagItemMap* HTagArrayMap::FindElementItem(int32_t index, uint32_t tag, int32_t& offset, int32_t& width) const {
  if (!m_element || index < 0 || index >= GetCount()) return nullptr;
  // This moves the cursor of the element map, which all arrays of that element type share.
  const HTagItemMap* item = m_element->FindItem(tag);
  // When the tag names a nested array, the cast gives null and offset and width keep the caller's
  // values, yet the item is still returned. Callers have to check the item's kind before using the
  // two numbers.
  if (const auto* field = dynamic_cast<const HTagCommonMap*>(item)) {
    offset = index * m_element->GetRecordSize() + field->GetOffset();
    width = field->GetWidth();
  }
  return item;
}

// Takes ownership of an item made with new; null is ignored. Tags are not checked for repeats.
void HTagUnitMap::AddItem(HTagItemMap* item) {
  if (!item) return;
  m_items.emplace_back(item);
  // Puts the cursor past the end, so the first lookup after filling searches from the front.
  m_cursor = m_items.size();
}

// Tries the item after the last one found before searching from the front, so tags asked for in
// table order cost one comparison each. After 0x808021 in block A's map, for instance, 0x808022 is
// found at once.
const HTagItemMap* HTagUnitMap::FindItem(uint32_t tag) {
  if (m_cursor < m_items.size() && m_items[m_cursor]->GetTag() == tag) return m_items[m_cursor++].get();
  // The cursor itself is the loop index: a hit leaves it one past the item found, and a miss
  // leaves it at the end, from where the next lookup starts at the front again.
  for (m_cursor = 0; m_cursor < m_items.size(); ++m_cursor)
    if (m_items[m_cursor]->GetTag() == tag) return m_items[m_cursor++].get();
  return nullptr;
}

// Begins a walk. Here the cursor stays on the item returned, while FindItem leaves it one past, so
// calling Next after a lookup would skip an item.
const HTagItemMap* HTagUnitMap::First() {
  m_cursor = 0;
  return m_items.empty() ? nullptr : m_items[0].get();
}

const HTagItemMap* HTagUnitMap::Next() {
  // Comparing cursor + 1 also covers an empty map and a cursor already at the end, so further
  // calls keep answering null.
  if (m_cursor + 1 >= m_items.size()) {
    m_cursor = m_items.size();
    return nullptr;
  }
  return m_items[++m_cursor].get();
}

// The sizes of this map and the next must equal kImgPresetBlockABytes and kImgPresetBlockBBytes:
// ResetRecord clears that many bytes, and a larger number would run past the block.
HExModeSensTagMap::HExModeSensTagMap() { Fill(*this, kExModeSensRows, 888); }
HProbeSensTagMap::HProbeSensTagMap() { Fill(*this, kProbeSensRows, 2512); }
HBIPUnitTagMap::HBIPUnitTagMap() { Fill(*this, kBipUnitRows, 24); }
HCIPUnitTagMap::HCIPUnitTagMap() { Fill(*this, kCipUnitRows, 4); }
HCBloodStatusUnitTagMap::HCBloodStatusUnitTagMap() { Fill(*this, kBloodStatusUnitRows, 4); }
HVolumeUnitTagMap::HVolumeUnitTagMap() { Fill(*this, kVolumeUnitRows, 336); }
HVolumeGenUnitTagMap::HVolumeGenUnitTagMap() { Fill(*this, kVolumeGenUnitRows, 42); }
HVolumeProptyUnitTagMap::HVolumeProptyUnitTagMap() { Fill(*this, kVolumePropertyUnitRows, 36); }

// The element maps outlive the record maps that point at them: they are
// built on first use, before the maps holding them are.
HBIPUnitTagMap& HBIPUnitTagMap::Instance() {
  // A function's static object is destroyed in the reverse order of finished construction. The
  // element maps are finished while the table's constructor is still running, so the table and its
  // block maps go first and their array items never point at a destroyed map.
  static HBIPUnitTagMap map;
  return map;
}
HCIPUnitTagMap& HCIPUnitTagMap::Instance() {
  static HCIPUnitTagMap map;
  return map;
}
HCBloodStatusUnitTagMap& HCBloodStatusUnitTagMap::Instance() {
  static HCBloodStatusUnitTagMap map;
  return map;
}
HVolumeUnitTagMap& HVolumeUnitTagMap::Instance() {
  static HVolumeUnitTagMap map;
  return map;
}
HVolumeGenUnitTagMap& HVolumeGenUnitTagMap::Instance() {
  static HVolumeGenUnitTagMap map;
  return map;
}
HVolumeProptyUnitTagMap& HVolumeProptyUnitTagMap::Instance() {
  static HVolumeProptyUnitTagMap map;
  return map;
}

HImpTagMapTable::HImpTagMapTable() {
  m_maps[kExModeMap] = std::make_unique<HExModeSensTagMap>();
  m_maps[kProbeMap] = std::make_unique<HProbeSensTagMap>();
}

// There is one table for the whole program, so all its users share the two block maps and their
// cursors.
HImpTagMapTable& HImpTagMapTable::GetInstance() {
  static HImpTagMapTable table;
  return table;
}

// Null for an index other than the two known ones, checked before the array is touched. The map
// comes back non-const although the method is const, because even a lookup moves its cursor.
HTagUnitMap* HImpTagMapTable::GetMap(int32_t index) const {
  return index == kExModeMap || index == kProbeMap ? m_maps[index].get() : nullptr;
}

// Writes the reset values into one block. The pointer must be to the block's first byte, not the
// record's, with the map's whole record size writable behind it; the record's 4-byte header lies
// outside both blocks. An unknown index or a null pointer leaves everything as it was.
void HImpTagMapTable::ResetRecord(int32_t index, uint8_t* record) const {
  HTagUnitMap* map = GetMap(index);
  if (!map || !record) return;
  // Clearing comes first, so that gaps and arrays, which the loop does not write, end up zero
  // whatever the buffer held.
  std::memset(record, 0, static_cast<size_t>(map->GetRecordSize()));
  for (const HTagItemMap* item = map->First(); item; item = map->Next()) {
    // The kind has to be checked before the static_cast below, which does no check of its own.
    if (item->GetKind() != HTagItemMap::kCommon) continue;
    const auto* field = static_cast<const HTagCommonMap*>(item);
    uint8_t* at = record + field->GetOffset();
    // Real fields are tested before the width, because they are 4 bytes wide too and would
    // otherwise be stored as integers.
    if (field->IsReal()) {
      // The float's bit pattern is stored, not its rounded value: 5.0 is 0x40A00000 and becomes
      // the bytes 00 00 A0 40.
      PutLE32(at, std::bit_cast<uint32_t>(static_cast<float>(field->GetResetValue())));
    } else if (field->GetWidth() == 4) {
      // The step through a signed type matters for negative reset values, since converting a
      // negative double straight to an unsigned type is undefined.
      PutLE32(at, static_cast<uint32_t>(static_cast<int32_t>(field->GetResetValue())));
    } else if (field->GetWidth() == 2) {
      // Stored low byte first whatever the host's byte order: 1000 is 0x03E8 and becomes E8 03.
      // Fields of other widths would stay zero; the two block tables have none.
      const auto v = static_cast<uint16_t>(static_cast<int16_t>(field->GetResetValue()));
      at[0] = static_cast<uint8_t>(v & 0xFF);
      at[1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

// Null means either an unknown index or a tag the block does not have. The item stays owned by its
// map, and its offset counts from the start of that block.
const HTagItemMap* HImpTagMapTable::FindItem(int32_t index, uint32_t tag) const {
  HTagUnitMap* map = GetMap(index);
  return map ? map->FindItem(tag) : nullptr;
}
