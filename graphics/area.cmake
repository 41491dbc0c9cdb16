# The font and text library: charset codecs, font drivers over FreeType and
# the grid fonts, the glyph cache, the font managers and the font-group file.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)

# Tables that the library compiles in are generated at build time by our own
# tools: the code-page tables from the C library's iconv, and the built-in
# 7 x 14 grid glyphs (with the 14 x 14 Chinese grid data file) rendered by
# FreeType from the Debian fonts named below.
set(HAL_GRID_FONT_LATIN_BOLD "/usr/share/fonts/X11/misc/7x14B.pcf.gz" CACHE FILEPATH "7x14 bold cell font (xfonts-base)")
set(HAL_GRID_FONT_LATIN "/usr/share/fonts/X11/misc/7x14.pcf.gz" CACHE FILEPATH "7x14 cell font (xfonts-base)")
set(HAL_GRID_FONT_CHINESE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH "Chinese outline font (fonts-wqy-microhei)")
set(HAL_GRID_FONT_SYMBOLS "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf" CACHE FILEPATH
    "Monospaced outline font for the symbols the cell fonts lack (fonts-dejavu-core)")

set(_gfx_gen ${CMAKE_BINARY_DIR}/generated/graphics/src)
add_executable(hal_make_charset_tables ${CMAKE_SOURCE_DIR}/graphics/tools/make_charset_tables.cpp)
add_custom_command(OUTPUT ${_gfx_gen}/HCharsetTables.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gfx_gen}
  COMMAND hal_make_charset_tables ${_gfx_gen}/HCharsetTables.inc
  DEPENDS hal_make_charset_tables
  COMMENT "Code-page tables from iconv")

add_executable(hal_make_grid_fonts ${CMAKE_SOURCE_DIR}/graphics/tools/make_grid_fonts.cpp)
target_link_libraries(hal_make_grid_fonts PRIVATE Freetype::Freetype)
target_include_directories(hal_make_grid_fonts PRIVATE ${CMAKE_SOURCE_DIR})
add_custom_command(OUTPUT ${_gfx_gen}/HGridFontData.inc ${CMAKE_BINARY_DIR}/generated/graphics/GridChinese14.fnt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gfx_gen}
  COMMAND hal_make_grid_fonts ${HAL_GRID_FONT_LATIN_BOLD} ${HAL_GRID_FONT_LATIN} ${HAL_GRID_FONT_CHINESE} ${HAL_GRID_FONT_SYMBOLS}
          ${_gfx_gen}/HGridFontData.inc ${CMAKE_BINARY_DIR}/generated/graphics/GridChinese14.fnt
  DEPENDS hal_make_grid_fonts
  COMMENT "Grid glyphs rendered from the Debian fonts")
add_custom_target(hal_graphics_tables DEPENDS ${_gfx_gen}/HCharsetTables.inc ${_gfx_gen}/HGridFontData.inc)

hal_library(hal_graphics DIRS graphics/src DEPS hal_simulator hal_kernel hal_file Freetype::Freetype)
add_dependencies(hal_graphics hal_graphics_tables)
target_include_directories(hal_graphics PUBLIC ${CMAKE_BINARY_DIR}/generated)

# The program folder gets the fonts the font catalogue scans: each line of
# the shipped substitution table lays out one original family's file from a
# Debian font, and the Chinese grid data goes beside them.
set(_exe_dir ${CMAKE_BINARY_DIR}/root/C/Corbanite/app/exe)
file(STRINGS ${CMAKE_SOURCE_DIR}/data/resources/res/font/FontSubstitutes.txt _subst REGEX "^[^#].*=")
set(_font_cmds)
foreach(line IN LISTS _subst)
  string(REGEX REPLACE "=.*" "" _name "${line}")
  string(REGEX REPLACE "^[^=]*=" "" _src "${line}")
  get_filename_component(_dir ${_exe_dir}/${_name} DIRECTORY)
  list(APPEND _font_cmds COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
                         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_src} ${_exe_dir}/${_name})
endforeach()
add_custom_target(hal_font_folder ALL
  ${_font_cmds}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/generated/graphics/GridChinese14.fnt ${_exe_dir}/GridChinese14.fnt
  # The font-group file also lies in the drive tree, for runs without a pack.
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/root/C/Corbanite/res/font
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/resources/res/font/FontGroup.txt
          ${CMAKE_BINARY_DIR}/root/C/Corbanite/res/font/FontGroup.txt
  DEPENDS ${CMAKE_BINARY_DIR}/generated/graphics/GridChinese14.fnt ${CMAKE_SOURCE_DIR}/data/resources/res/font/FontSubstitutes.txt
  COMMENT "Laying out the program's fonts")
