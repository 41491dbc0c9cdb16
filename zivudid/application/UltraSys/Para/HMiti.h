#pragma once
// The mechanical and thermal indices (object 3685): the front end sends the
// values of the present transmit set-up; the parameter writes them as the
// one-line text the screen shows and publishes both to the images.
#include <cstddef>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

// The four indices (MI, TIS, TIB, TIC as float bits) and their text, as the
// images keep them and the screen reads them.
struct HMitiRecord {
  static constexpr int32_t kTextBytes = 50;
  int32_t values[4] = {};
  char text[kTextBytes] = {};
};

// The fixed-point form of x with the given decimals (0 to 10), rounded half
// up, in at most size - 1 characters; null when there is no buffer.
char* FormatFixed(double x, int decimals, int size, char* buffer);

// Writes "MI v TIC v TIS v TIB v " into the record's text: MI with one decimal
// (left out when negative) or, when oneDecimalMi is false, with two (printed
// even when negative); each TI only when shown and not negative. Values are
// cut, not rounded, to their decimals.
void BuildIndexText(HMitiRecord& record, bool oneDecimalMi, bool showTic, bool showTis, bool showTib);

class HMiti : public HParameter {
 public:
  static constexpr int32_t kObjectId = FeMail::kAcousticDisplay;
  static constexpr int32_t kMailId = FeMail::kAcousticOutput;
  // What the images hear: the record's address, parameter 0.
  static constexpr int32_t kChangeId = 1962;
  // The record the front end sends with op 4: the four indices as floats,
  // three further groups of four words, and a last word that is kept.
  static constexpr size_t kSourceWords = 17;

  explicit HMiti(HObject* parent);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void SendValue() override;
  const HMitiRecord& GetRecord() const { return m_record; }

 private:
  HMitiRecord m_record;
  int32_t m_sourceWord = 0;
};
