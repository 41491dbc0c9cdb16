# The database layer: query expressions, table definitions and statement
# texts, persist objects and trees, sessions and maintenance over the SQLite
# engine. It sits below the framework (the common tasks keep their own small
# store in it), so it reaches configuration, files and message boxes only
# through the host services that start-up installs (HDBHost).
find_package(SQLite3 REQUIRED)
hal_library(hal_database DIRS zivudid/component/patient/database DEPS SQLite::SQLite3)
