# The board view's 35 bitmaps, generated from the pixel art in faces.txt and
# embedded with Qt's resource system as :/bitmaps/MASK and :/bitmaps/S1_0 ... S2_16.
set(ZOLVA_BITMAPS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_executable(zolva_make_bitmaps ${ZOLVA_BITMAPS_DIR}/make_bitmaps.cpp)

function(zolva_add_bitmaps target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/bitmaps)
  set(names MASK)
  foreach(player 1 2)
    foreach(frame RANGE 16)
      list(APPEND names S${player}_${frame})
    endforeach()
  endforeach()
  set(files)
  foreach(name IN LISTS names)
    list(APPEND files ${out}/${name}.bmp)
  endforeach()
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND zolva_make_bitmaps ${ZOLVA_BITMAPS_DIR}/faces.txt ${out}
    DEPENDS zolva_make_bitmaps ${ZOLVA_BITMAPS_DIR}/faces.txt
    COMMENT "Drawing the board view's bitmaps")
  foreach(name IN LISTS names)
    set_source_files_properties(${out}/${name}.bmp PROPERTIES QT_RESOURCE_ALIAS ${name})
  endforeach()
  qt_add_resources(${target} zolva_bitmaps PREFIX /bitmaps BASE ${out} FILES ${files})
endfunction()
