hal_test(test_localprint DIR zivudid/peripheral/Print/localprint LIBS hal_localprint LABELS print)
if(TARGET test_localprint AND TARGET hal_font_folder)
  add_dependencies(test_localprint hal_font_folder)
endif()
