#pragma once
// The text form of the imaging parameter records, as the service's
// parameter dump writes them: one line per field ("name = value"), arrays
// framed by empty lines with one line per element, nested records under
// their field's name. Every line ends with "\r\n" and flushes the stream,
// so a dump cut short still holds whole lines. Numbers are written in the
// C locale's default forms (general floats of six digits).
#include <cstdint>
#include <initializer_list>
#include <ostream>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBeRecords.h"

class HParamText {
 public:
  explicit HParamText(std::ostream& out);
  ~HParamText();
  HParamText(const HParamText&) = delete;
  HParamText& operator=(const HParamText&) = delete;

  // Scalars: a byte is written as a number, a flag as 1 or 0.
  void Int(const char* name, int64_t value);
  void Real(const char* name, double value);
  void Flag(const char* name, uint8_t value);

  // Arrays of count elements, "name[i] = value".
  void Ints(const char* name, const int32_t* values, int32_t count);
  void Ints(const char* name, const uint32_t* values, int32_t count);
  void Ints(const char* name, const uint16_t* values, int32_t count);
  void Ints(const char* name, const uint8_t* values, int32_t count);
  void Flags(const char* name, const uint8_t* values, int32_t count);
  void Reals(const char* name, const float* values, int32_t count);
  // Every element of a many-dimensional array, "name[i][j][k] = value",
  // the last index fastest.
  void Grid(const char* name, const double* values, std::initializer_list<int32_t> dims);
  void Grid(const char* name, const float* values, std::initializer_list<int32_t> dims);
  // Pairs "a , b" and points "col:x , row:y".
  void Pairs(const char* name, const HVolumeAngleEntry* values, int32_t count);
  void Points(const char* name, const float* cols, const float* rows, int32_t count, int32_t stride);

  // Records on one line, under their field's name.
  void Rect(const char* name, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void RectLine(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // A window of lines (float sides) and dots (integer sides).
  void RectF(const char* name, float left, int32_t top, float right, int32_t bottom);
  void Range(const char* name, int32_t start, int32_t end);
  // "name:" on its own line: the nested record's lines follow.
  void Nested(const char* name);

  // Steps index through dims (last fastest); false once the first wraps.
  static bool NextIndex(int32_t* index, const int32_t* dims, int32_t count);

 private:
  template <class T>
  void Array(const char* name, const T* values, int32_t count, bool flags);
  template <class T>
  void Many(const char* name, const T* values, std::initializer_list<int32_t> dims);
  void End();
  void Open(const char* name);

  std::ostream& m_out;
};

// The records' writers, one per record, each returning the stream.
std::ostream& WriteSpatCompText(std::ostream& out, const HBSpatCompPara& r);
std::ostream& WritePersistText(std::ostream& out, const HPersistPara& r);
std::ostream& WriteGapFillText(std::ostream& out, const HGapFillPara& r);
std::ostream& WriteBcFrontEndText(std::ostream& out, const HBcFePara& r);
std::ostream& WriteMFrontEndText(std::ostream& out, const HMFePara& r);
// PW's and CW's record; gapFill is the gap filler's model (null: the
// record has none, and it shows as never set).
std::ostream& WriteZivudidFrontEndText(std::ostream& out, const HZivudidFePara& r, const HGapFillPara* gapFill);
std::ostream& WriteEcgFrontEndText(std::ostream& out, const HEcgFePara& r);
std::ostream& WriteVolumeFrontEndText(std::ostream& out, const HVolumeFePara& r, float volumeRate);
std::ostream& WriteCmFrontEndText(std::ostream& out, const HCmFePara& r);
// A colour-map set: the velocity, power, variance and directional-power
// maps of 256 entries, then the four two-dimensional maps of 4,096 (a null
// area writes zeros: a record that holds no such maps).
std::ostream& WriteColourMapSetText(std::ostream& out, const uint32_t* maps1D, const uint32_t* maps2D);
// The 27 values and two switches the B enhancement's change block starts
// with.
std::ostream& WriteBEnhanceText(std::ostream& out, const HBePostParams::Block2& block);
std::ostream& WriteBcBackEndText(std::ostream& out, const HBeImgRecord& r);
std::ostream& WriteMBackEndText(std::ostream& out, const HRealMImgBePara& r);
std::ostream& WriteZivudidBackEndText(std::ostream& out, const HRealDImgBePara& r);
std::ostream& WriteCmBackEndText(std::ostream& out, const HRealCMImgBePara& r);
// The anatomical M record; the caller hands a copy of its point table
// taken under the record's lock.
std::ostream& WriteAmBackEndText(std::ostream& out, const HRealAMImgBePara& r, const HAMSamplePoint* points600);
// The ECG strip's back end: its window with the show switch, and the
// trace's place.
// ECG record sn of the imaging parameters.
std::ostream& WriteEcgBackEndText(std::ostream& out, int32_t sn);
// The volume and wide-view back ends: the window switch and the black map.
std::ostream& WriteVolumeBackEndText(std::ostream& out, bool windowOn, const uint32_t* blackMap256);
