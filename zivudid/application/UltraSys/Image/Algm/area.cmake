# The time-line image algorithms: the spectral Zivudid chain (line records,
# spectrum, sound channels, display columns), the PW stages and their gap
# filler, and the M line processing. The transform is FFTW's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
hal_library(hal_timeline_algm DIRS zivudid/application/UltraSys/Image/Algm
            DEPS hal_sysctrl hal_imgcore hal_pal PkgConfig::FFTW3)
