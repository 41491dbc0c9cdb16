# The engineering console: the test-script language with its hardware and
# tuning commands, the front-end command link (a listening thread that hands
# each message to the application thread) and the data it exchanges, and the
# probe data tuning link with the driver that applies tuned blocks.
hal_library(hal_feconsole DIRS zivudid/application/UltraSys/FeConsole
            DEPS hal_para hal_fecalc hal_fectrl hal_sysctrl hal_probedata hal_periapp_driver hal_commonui hal_arch hal_commontool hal_file hal_kernel hal_pal)
