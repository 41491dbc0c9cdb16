# The font library's tests compare with iconv and with FreeType itself; the
# 14 x 14 Chinese grid data is the file generated at build time.
hal_test(test_graphics DIR graphics LIBS hal_graphics hal_file LABELS graphics)
if(TARGET test_graphics)
  target_compile_definitions(test_graphics PRIVATE
    HAL_GRID_CHINESE_FNT="${CMAKE_BINARY_DIR}/generated/graphics/GridChinese14.fnt")
endif()
if(TARGET test_graphics AND TARGET hal_font_folder)
  add_dependencies(test_graphics hal_font_folder)
endif()
