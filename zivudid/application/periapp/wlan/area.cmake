# The wireless side: the WLAN manager's reactions to its event mails, the
# system event log it watches and the watcher thread that turns recent
# events of that log into the manager's mails.
hal_library(hal_wlan DIRS zivudid/application/periapp/wlan
            DEPS hal_preset hal_localprint hal_arch hal_file hal_kernel hal_pal)
