# The probe data store: parameter blocks and their name table, a probe's
# block set, the package readers, the pattern registry, the store that scans
# the probe data folder and loads blocks, and the reads of the blocks. The
# preset stores see it through the probe directory.
hal_library(hal_probedata DIRS zivudid/application/UltraSys/probedata DEPS hal_imgcore hal_file hal_kernel)
hal_compile_alone(hal_probedata HPodPackage.cpp)
