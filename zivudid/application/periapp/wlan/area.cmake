# The wireless side: the WLAN manager over the host's or a simulated
# wireless service, the system event log it watches (the host's journal, or
# a text journal a setting names) and the watcher thread that turns recent
# events of that log into the manager's mails.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
hal_library(hal_wlan DIRS zivudid/application/periapp/wlan
            DEPS hal_preset hal_localprint hal_arch hal_file hal_kernel hal_pal PkgConfig::SYSTEMD)
