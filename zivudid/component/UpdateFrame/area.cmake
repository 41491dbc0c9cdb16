# Update files: the container every update and static data file comes in,
# its checkers, the signatures that admit update material, the strategy file
# of a batch run, and the updaters with their registry.
hal_library(hal_updateframe DIRS zivudid/component/UpdateFrame DEPS hal_file hal_kernel hal_commontool OpenSSL::Crypto)
