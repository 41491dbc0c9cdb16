# Text logs of the device tests and board services: the record interface,
# the strategies that decide which file a record goes to (one file, a file
# per record, a file per day) and the owner that holds one strategy.
hal_library(hal_perilog DIRS zivudid/peripheral/log DEPS hal_arch hal_file hal_pal)
