# The optical-disc subsystem: the MMC command layer with its simulated
# writer, the ISO 9660/Joliet session writer and reader with its sector
# cache, the CD/DVD recorder, the disc status service and the burn manager
# (which writes into the recorder drive's folder when no disc is simulated),
# and the peripheral platform table they run over.
hal_library(hal_opticaldisc DIRS zivudid/peripheral/OpticalDiscFunc zivudid/peripheral/peripheral
            DEPS hal_file hal_pal hal_kernel)
