#pragma once
// The parameters of an animation export (annotation texts, source file,
// area, date format, progress notifier), carried to the picture and AVI
// conversions and the DICOM cine sender. The animation itself is produced
// by the exporter on the application thread; the storage only passes its
// lock. Lives on its creator's stack for one export.
#include <cstdint>
#include <memory>

#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/simulator/HRegion.h"

class HAviExport;
class HFileProgressNotifyer;

class HBackgroundAnimationStorage {
 public:
  // The texts and the source path are not copied and must outlive the
  // storage. An area whose sides do not enclose anything is the whole screen.
  HBackgroundAnimationStorage(const char* textA, const char* textB, const char* textC, const char* textD,
                              const char* source, HAviExport* exporter, void* second, const HRect* area);
  virtual ~HBackgroundAnimationStorage();
  HBackgroundAnimationStorage(const HBackgroundAnimationStorage&) = delete;
  HBackgroundAnimationStorage& operator=(const HBackgroundAnimationStorage&) = delete;

  void SetDateFormat(const HDateFormat& format) { *m_dateFormat = format; }
  void SetNotifier(HFileProgressNotifyer* notifier) { m_notifier = notifier; }
  int32_t GetError() const { return m_error; }
  bool Store();

  const HRect& GetArea() const { return *m_area; }
  const HDateFormat& GetDateFormat() const { return *m_dateFormat; }
  const char* GetText(int32_t i) const { return i >= 0 && i < 4 ? m_texts[i] : nullptr; }
  const char* GetSource() const { return m_source; }
  HAviExport* GetExporter() const { return m_exporter; }
  void* GetSecond() const { return m_second; }
  HFileProgressNotifyer* GetNotifier() const { return m_notifier; }

 private:
  int32_t m_error = 0;
  HAviExport* m_exporter;
  void* m_second;
  const char* m_texts[4];
  const char* m_source;
  std::unique_ptr<HRect> m_area;
  std::unique_ptr<HDateFormat> m_dateFormat;
  HFileProgressNotifyer* m_notifier = nullptr;
};
