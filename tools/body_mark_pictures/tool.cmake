# The body-mark pictograms, drawn by a tool of ours into the drive tree's
# body-mark folder (never committed): 18 pictures of 56 x 70 and their
# small copies, 1 bit deep.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(hal_bodymark_out ${CMAKE_BINARY_DIR}/root/C/T7/app/bodymark_vet)
add_custom_command(
  OUTPUT ${hal_bodymark_out}/DOG_1.bmp
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/body_mark_pictures/make_body_mark_pictures.py ${hal_bodymark_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/body_mark_pictures/make_body_mark_pictures.py
  COMMENT "Drawing the body-mark pictograms"
  VERBATIM)
hal_drive_tree_data(halcyra_body_mark_pictures ${hal_bodymark_out}/DOG_1.bmp)
