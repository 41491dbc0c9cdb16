#pragma once
// Every request to an imaging thread: one numbered message to the thread's
// mailbox, carried out on that thread between its frames. Sent requests
// return once the thread has handled them, so a record passed by address
// may live on the caller's stack. The save requests also leave their six
// arguments in a shared record with a counter, so that of several queued
// save requests only the newest is carried out.
#include <atomic>
#include <cstdint>

class HRealImgCmd {
 public:
  // The shared record of the save requests; the address of the counter is
  // what they pass.
  struct SaveRecord {
    std::atomic<int32_t> counter{0};
    std::atomic<intptr_t> r[6];
    // The save a request starts or goes on with (0: none yet).
    std::atomic<uint32_t> ticket{0};
    SaveRecord() {
      for (auto& v : r) v.store(0);
    }
  };

  static HRealImgCmd& GetInstance();
  virtual ~HRealImgCmd() = default;
  SaveRecord& Record() { return m_save; }

  // --- 2-D thread ---
  intptr_t InitCardiacBorder(void* record) { return To2d(1051, 1, record); }
  intptr_t SearchCardiacApex(void* record) { return To2d(1052, 1, record); }
  intptr_t DetectCardiacBorder(void* record) { return To2d(1053, 1, record); }
  intptr_t InterpolateCardiacBorder(void* record) { return To2d(1054, 1, record); }
  intptr_t DetectImtBorder(void* record) { return To2d(1055, 1, record); }
  intptr_t InterpolateImtBorder(void* record) { return To2d(1056, 1, record); }
  intptr_t Algm2dSpareA() { return To2d(1059, 1, nullptr); }
  intptr_t Algm2dSpareB() { return To2d(1060, 1, nullptr); }
  intptr_t Algm2dSpareC(void* record) { return To2d(1124, 1, record); }
  intptr_t RedrawAll2d() { return To2d(1067, 1, nullptr); }
  intptr_t FreeRedraw() { return To2d(1068, 1, nullptr); }
  // The pictures drawn again, leaving no redraw buffer behind: the redraw
  // fills the measurement readers' buffer, and one made for this alone has
  // no reader (a reader's own is left to it).
  void RedrawPictures() {
    if (RedrawAll2d() == 1) FreeRedraw();
  }
  // The same two requests waiting at most the given 10 ms ticks (the image
  // data a reader holds between them): false when the 2-D thread did not
  // answer in time.
  bool RedrawAll2dWithin(int32_t ticks);
  bool FreeRedrawWithin(int32_t ticks);
  intptr_t Process2d(void* record) { return To2d(1027, 2, record); }
  intptr_t LoadCine2d(void* record) { return To2d(1030, 2, record); }
  intptr_t Query2d(void* record) { return To2d(1032, 2, record); }
  intptr_t Algm2dSpareD(intptr_t value) { return To2dValue(1087, 2, value); }
  intptr_t Algm2dSpareE(intptr_t value) { return To2dValue(1088, 2, value); }
  intptr_t Algm2dSpareF() { return To2dValue(1089, 2, 0); }
  intptr_t Notify2d(void* record) { return To2d(1090, 2, record); }
  intptr_t SelectBcPostProc() { return To2d(1075, 0, nullptr); }
  intptr_t SelectWvPostProc() { return To2d(1076, 0, nullptr); }
  // Both wide views drawn again from what the wide-view stage holds.
  intptr_t RedrawWideView() { return To2dValue(1042, 11, 0); }
  intptr_t SetWvCapture(uint8_t on) { return To2dValue(1042, 11, on); }
  intptr_t WvOp1069() { return To2d(1069, 11, nullptr); }
  intptr_t WvOp1070() { return To2d(1070, 11, nullptr); }
  intptr_t RenewWvEngine() { return To2d(1072, 11, nullptr); }

  // --- read thread ---
  intptr_t StartVolumeRead(intptr_t value) { return ToRead(1041, 1, value); }
  intptr_t ResumeVolumeRead() { return ToRead(1078, 1, 0); }
  intptr_t StopVolumeRead() { return ToRead(1079, 1, 0); }
  intptr_t SetGatherRead(uint8_t on) { return ToRead(1031, 0, on); }
  intptr_t DumpImgParams() { return ToRead(1061, 0, 0); }
  intptr_t FeParamChanged(int16_t kind) { return ToRead(1063, kind, 0); }
  intptr_t ReadOp1057(int16_t kind) { return ToRead(1057, kind, 0); }
  intptr_t ReadOp1034(int16_t kind) { return ToRead(1034, kind, 0); }
  bool ReadOp1033(int16_t first, uint16_t second);

  // --- time-line thread ---
  intptr_t RunTimeLine() { return ToTimeLine(1028, 0, 0); }
  bool PostRunTimeLine();
  intptr_t LinesReady(int16_t kind, void* record) { return ToTimeLine(1039, kind, reinterpret_cast<intptr_t>(record)); }
  intptr_t SetDotsPerLine(int16_t kind, intptr_t value) { return ToTimeLine(1077, kind, value); }
  intptr_t ResetTimeLineStrip(int16_t kind, intptr_t serial) { return ToTimeLine(1035, kind, serial); }
  intptr_t SetSound(int16_t kind, intptr_t value) { return ToTimeLine(1058, kind, value); }
  // Sends the address of the value, then lets the new rate settle for 10 ms.
  intptr_t SetPrf(int16_t kind, float* value);
  intptr_t SetTimeLineMode(int16_t kind) { return ToTimeLine(1038, kind, 0); }
  intptr_t SetZivudidSwitch(bool on) { return ToTimeLine(1062, 4, on ? 1 : 0); }
  intptr_t SetTimeLineOption(intptr_t value) { return ToTimeLine(1043, 4, value); }
  intptr_t SetCwOption(void* record) { return ToTimeLine(1043, 5, reinterpret_cast<intptr_t>(record)); }
  intptr_t RefreshTimeLine(int16_t kind) { return ToTimeLine(1044, kind, 0); }
  intptr_t SetGatherTimeLine(uint8_t on) { return ToTimeLine(1031, 0, on); }
  intptr_t ShowTimeLinePages(int16_t kind, void* record) {
    return ToTimeLine(1030, kind, reinterpret_cast<intptr_t>(record));
  }
  intptr_t RedrawTimeLine(int16_t kind, intptr_t value) { return ToTimeLine(1027, kind, value); }
  intptr_t TimeLineOp1040(int16_t kind) { return ToTimeLine(1040, kind, 0); }
  intptr_t TimeLineOp1073(int16_t kind, void* record) { return ToTimeLine(1073, kind, reinterpret_cast<intptr_t>(record)); }
  intptr_t TimeLineOp1074(int16_t kind, void* record) { return ToTimeLine(1074, kind, reinterpret_cast<intptr_t>(record)); }

  // --- ECG thread (then the read thread, which ignores it) ---
  intptr_t SetEcgBuffer(void* buffer);

  // --- save thread: send when send is true, else post ---
  intptr_t SaveLastCine(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4, intptr_t r5);
  intptr_t FutureCine(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4, intptr_t r5);
  intptr_t SaveCineRanges(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4);
  intptr_t SaveScreenImages(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4, intptr_t r5,
                            intptr_t r6);
  intptr_t SaveRequest(uint32_t message, int16_t wparam, bool send, const intptr_t (&r)[6]);
  // Drops whatever the save thread is saving (posted; it touches neither
  // the counter nor the arguments).
  bool CancelSave();
  // Every request that starts a save (a retrospective or prospective cine,
  // ranges, screen images) takes a new ticket; the save thread's reports
  // carry the ticket of the save they belong to, so that a late report of
  // a save given up cannot end the next one.
  uint32_t LastTicket() const { return m_save.ticket.load(); }
  // Save thread: the ticket of the save it works on now.
  void SetReportingTicket(uint32_t ticket) { m_reporting.store(ticket); }
  uint32_t ReportingTicket() const { return m_reporting.load(); }

 private:
  HRealImgCmd() = default;
  static uintptr_t W(int32_t w) { return static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(w))); }
  intptr_t To2d(uint32_t msg, int32_t w, void* record);
  intptr_t To2dValue(uint32_t msg, int32_t w, intptr_t value);
  intptr_t ToRead(uint32_t msg, int32_t w, intptr_t value);
  intptr_t ToTimeLine(uint32_t msg, int32_t w, intptr_t value);

  SaveRecord m_save;
  std::atomic<uint32_t> m_reporting{0};
};
