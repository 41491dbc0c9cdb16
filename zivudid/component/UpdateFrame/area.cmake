# Update files: the container every update and static data file comes in,
# and its checkers.
hal_library(hal_updateframe DIRS zivudid/component/UpdateFrame DEPS hal_file)
