#include "zivudid/component/imaging/views/HCinePlayParaTable.h"

HCinePlayParaTable& HCinePlayParaTable::Instance() {
  static HCinePlayParaTable instance;
  return instance;
}
