hal_test(test_annotation DIR zivudid/component/patient/annotation LIBS hal_annotation hal_arch LABELS annotation)
# The pictograms the tests load are the ones the build draws.
if(TARGET test_annotation AND TARGET halcyra_body_mark_pictures)
  add_dependencies(test_annotation halcyra_body_mark_pictures)
endif()
add_test(NAME BodyMarkPictures.ReadByPil
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/zivudid/component/patient/annotation/check_pictures.py
                 ${CMAKE_BINARY_DIR}/root/C/T7/app/bodymark_vet)
