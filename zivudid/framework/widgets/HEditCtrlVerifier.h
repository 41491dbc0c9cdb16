#pragma once
// The input check of an edit box: the edit asks CheckInput before it inserts
// typed text (false refuses it) and CheckText with the whole text after
// (false undoes the insertion). This base accepts everything.
class HEditCtrlVerifier {
 public:
  virtual ~HEditCtrlVerifier() = default;
  virtual bool CheckText(const char* text) { return true; }
  virtual bool CheckChar(unsigned char c) { return true; }
  virtual bool CheckInput(const char* inserted) { return true; }
  // A new copy for the edit that takes it.
  virtual HEditCtrlVerifier* Clone() const { return new HEditCtrlVerifier(*this); }
};
