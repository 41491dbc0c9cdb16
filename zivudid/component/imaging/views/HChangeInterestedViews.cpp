#include "zivudid/component/imaging/views/HChangeInterestedViews.h"

#include "zivudid/component/imaging/views/HCinePlayParaTable.h"

void HChangeObserverForImage::OnChange(const HChangeSet*) { HCinePlayParaTable::Instance().Apply(); }
