/*
 * Hands all callers the same review state.
 */
#include "zivudid/component/imaging/cine/HReviewFileState.h"

// Built on first use, once even under concurrent calls.
HReviewFileState& GetReviewFileState() {
  static HReviewFileState state;
  return state;
}
