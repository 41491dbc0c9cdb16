# The colour spectra and gray maps of the display: data files read once, the
# palettes and tables built from them and handed to the back-end image
# parameters. The imaging control builds on this library.
hal_library(hal_colormap DIRS zivudid/application/colormap DEPS hal_imgcore hal_imgviews hal_file hal_kernel hal_pal)

# The colour spectra and gray maps the program ships are written at build
# time by their generator into the drive tree (the gray maps are saved back
# there), where the configuration's ColorSpectrum and GrayMap03 point.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_maps_tool ${CMAKE_SOURCE_DIR}/tools/colormaps/make_color_maps.py)
set(_color_dir ${CMAKE_BINARY_DIR}/root/C/Corbanite/res/ColorMap)
set(_gray_dir ${CMAKE_BINARY_DIR}/root/C/Corbanite/res/GrayMap)
add_custom_command(OUTPUT ${_color_dir}/Tintmap.bin ${_color_dir}/Dmap.bin ${_gray_dir}/BGrayMap.bin
  COMMAND ${Python3_EXECUTABLE} ${_maps_tool} ${_color_dir} ${_gray_dir}
  DEPENDS ${_maps_tool}
  COMMENT "Writing the shipped colour spectra and gray maps")
add_custom_target(hal_color_maps ALL DEPENDS ${_color_dir}/Tintmap.bin ${_color_dir}/Dmap.bin ${_gray_dir}/BGrayMap.bin)
hal_compile_alone(hal_colormap HGrayMapStore.cpp)
