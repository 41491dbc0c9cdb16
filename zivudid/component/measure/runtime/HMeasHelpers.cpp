/*
 * Holds independent helpers that convert spectrum samples, extend a menu, read one exam value,
 * preset row places and pass on drawer settings; the row layout alone keeps state between calls.
 */
#include "zivudid/component/measure/runtime/HMeasHelpers.h"

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

bool SampleToVelocity(float minimum, float maximum, uint8_t sample, float& value) {
  if (sample == 128) {
    value = 0.0f;
    return true;
  }
  const float step = (maximum - minimum) / 256.0f;
  if (!(step != 0.0f)) return false;
  const auto baseline = static_cast<int32_t>((minimum + maximum) / 2.0f / step + 0.5f);
  // The second modulo is needed because % keeps the sign of a negative difference. For a range of
  // -32 to 96 the step is 0.5 and the baseline 64; sample 10 differs by -54, wraps to 202, and
  // gives (64 + 202 - 128) * 0.5 = 69.
  const int32_t wrapped = ((sample - baseline) % 256 + 256) % 256;
  value = static_cast<float>(baseline + wrapped - 128) * step;
  return true;
}

void AddMenuSeparator(HMeasMenuBuilder& builder, HMenuElemPackageSpec& spec, bool withScope) {
  spec.AddElement(new HMenuSeparatorSpec);
  if (withScope) builder.AddScopeEntry();
}

bool ReadCurrentExamInt(int32_t& value, int32_t itemId, HMeasQualifier* qualifier, HObject& asker) {
  auto* database = reinterpret_cast<HDataBase*>(asker.SendMail(kMeasPatientAppObjectId, MEAS_MAIL_EXAM_DATA_STORE, 0, 0));
  if (!database) return false;
  HDBInterface values(database, -1);
  HDBIntData data;
  values.GetIntData(itemId, MEAS_RESULT_LAST, &data, qualifier);
  if (!data.IsSet()) return false;
  value = data.value;
  return true;
}

bool InitResultRowLayout(int32_t (*rows)[3], int32_t count) {
  static bool done = false;
  // The flag is shared by all arrays, so the first non-null one is the one laid out. A null call
  // does not use up that one chance.
  if (done || !rows) return false;
  done = true;
  for (int32_t i = 0; i < count; ++i) {
    rows[i][1] = 1060;
    rows[i][2] = 800;
  }
  return true;
}

void CallDrawerSet(HShapeDrawer* drawer, int32_t first, int32_t second, const HRect& area, bool flag) {
  if (drawer) drawer->SetMarkArea(first, second, area, flag);
}
