# Database layer. Until the full layer lands this holds only the small SQLite
# connection that the framework's stores use.
find_package(SQLite3 REQUIRED)
hal_library(hal_patient DIRS zivudid/component/patient DEPS SQLite::SQLite3)
target_link_libraries(hal_commontool PUBLIC hal_patient)
