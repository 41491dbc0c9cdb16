# The font library's tests compare with iconv and with FreeType itself; the
# 14 x 14 Chinese grid data is the file generated at build time.
hal_test(test_graphics DIR graphics LIBS hal_graphics hal_file hal_simulator hal_arch LABELS graphics)
if(TARGET test_graphics)
  target_compile_definitions(test_graphics PRIVATE
    HAL_GRID_CHINESE_FNT="${CMAKE_BINARY_DIR}/generated/graphics/GridChinese14.fnt")
endif()
if(TARGET test_graphics AND TARGET hal_font_folder)
  add_dependencies(test_graphics hal_font_folder)
endif()

# The painter's text frames draw a BDF font too: Debian ships none, so one
# is converted from the 7 x 14 cell font at build time.
find_program(HAL_PCF2BDF pcf2bdf)
if(TARGET test_graphics AND HAL_PCF2BDF)
  set(_bdf ${CMAKE_BINARY_DIR}/generated/graphics/7x14.bdf)
  add_custom_command(OUTPUT ${_bdf}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/graphics
    COMMAND ${HAL_PCF2BDF} -o ${_bdf} ${HAL_GRID_FONT_LATIN}
    DEPENDS ${HAL_GRID_FONT_LATIN}
    COMMENT "BDF test font from the 7 x 14 cell font")
  add_custom_target(hal_test_bdf_font DEPENDS ${_bdf})
  add_dependencies(test_graphics hal_test_bdf_font)
  target_compile_definitions(test_graphics PRIVATE HAL_TEST_BDF_FONT="${_bdf}")
endif()
