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

# The Chinese line of the bitmap frames: WenQuanYi's 14-pixel PCF font.
set(HAL_TEST_CHINESE_PCF "/usr/share/fonts/X11/misc/wenquanyi_13px.pcf" CACHE FILEPATH
    "14-pixel Chinese bitmap font (xfonts-wqy)")
if(TARGET test_graphics AND EXISTS ${HAL_TEST_CHINESE_PCF})
  target_compile_definitions(test_graphics PRIVATE HAL_TEST_CHINESE_PCF="${HAL_TEST_CHINESE_PCF}")
endif()

# The painter's text frames draw a BDF font too: Debian ships none, so the
# 7 x 14 cell font (and the Chinese one) are converted at build time.
find_program(HAL_PCF2BDF pcf2bdf)
if(TARGET test_graphics AND HAL_PCF2BDF)
  set(_bdf ${CMAKE_BINARY_DIR}/generated/graphics/7x14.bdf)
  add_custom_command(OUTPUT ${_bdf}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/graphics
    COMMAND ${HAL_PCF2BDF} -o ${_bdf} ${HAL_GRID_FONT_LATIN}
    DEPENDS ${HAL_GRID_FONT_LATIN}
    COMMENT "BDF test font from the 7 x 14 cell font")
  set(_bdf_fonts ${_bdf})
  target_compile_definitions(test_graphics PRIVATE HAL_TEST_BDF_FONT="${_bdf}")
  if(EXISTS ${HAL_TEST_CHINESE_PCF})
    set(_bdf_chinese ${CMAKE_BINARY_DIR}/generated/graphics/wenquanyi_13px.bdf)
    add_custom_command(OUTPUT ${_bdf_chinese}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/graphics
      COMMAND ${HAL_PCF2BDF} -o ${_bdf_chinese} ${HAL_TEST_CHINESE_PCF}
      DEPENDS ${HAL_TEST_CHINESE_PCF}
      COMMENT "BDF test font from the Chinese bitmap font")
    list(APPEND _bdf_fonts ${_bdf_chinese})
    target_compile_definitions(test_graphics PRIVATE HAL_TEST_CHINESE_BDF="${_bdf_chinese}")
  endif()
  add_custom_target(hal_test_bdf_font DEPENDS ${_bdf_fonts})
  add_dependencies(test_graphics hal_test_bdf_font)
endif()
