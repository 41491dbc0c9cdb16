#pragma once
// Values that stand elsewhere now, because the report's user typed others
// over them: their rows leave the result window and the measurements that
// wrote them let them go, so that neither the window (an assignment writes
// what it shows) nor taking a measurement back touches the typed values.
// Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/results/HResultAssign.h"

class HObject;
class HRuler;

// Walks the rulers on the image from the newest to the oldest. With flag 0
// the first measurement holding the record lets it go and the rest are only
// asked; any other flag only asks. Answers whether one let it go.
bool MatchRulerControllers(const HUnivMeasData& record, int32_t flag);
// Hands the records to the measurement layer for the result window (mail
// 26424 from the sender), then lets each record's measurement go.
void WithdrawRecords(HObject& sender, const std::vector<HUnivMeasData>& records);
// What a ruler's measurement wrote leaves the result window: each of its
// records kept at a repetition is asked about on the image (never let go)
// and handed to the result window (mail 26423), whose older rows of the
// same value stop counting as that repetition. Answers how many records
// went; none for a ruler whose measurement has gone.
int32_t WithdrawRulerRecords(HObject& sender, const HRuler& ruler);
