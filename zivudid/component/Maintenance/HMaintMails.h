#pragma once
// Questions to the maintenance server (object 270) that components below the
// application ask too. They are answered only with the parameter 9.
#include <cstdint>

// The manufacturer's name (a text).
constexpr int32_t MAINT_MAIL_MANUFACTURER = 570;
// The product's name (data 0) or its second name (data 1).
constexpr int32_t MAINT_MAIL_PRODUCT_NAME = 572;
// The product logo's picture (an HDIB, null when it did not load), and
// whether the logo is shown.
constexpr int32_t MAINT_MAIL_PRODUCT_LOGO = 573;
constexpr int32_t MAINT_MAIL_PRODUCT_LOGO_ON = 574;
// Two texts of the configuration that nothing assigns: answered null.
constexpr int32_t MAINT_MAIL_UNSET_TEXT_1 = 650;
constexpr int32_t MAINT_MAIL_UNSET_TEXT_2 = 651;
// The hospital logo's path: the large one when set, else the small one.
constexpr int32_t MAINT_MAIL_HOSPITAL_LOGO = 652;
// The model configuration's flag byte: whether the operations the
// definition pool marks as model-dependent are offered.
constexpr int32_t MAINT_MAIL_MODEL_FLAG = 664;
constexpr uint16_t MAINT_QUERY_PARAM = 9;
