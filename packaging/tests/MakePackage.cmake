# Makes the kit's Debian package from BUILD_DIR into OUTPUT_DIR, for the package tests.
# Without dpkg-shlibdeps it makes none; the tests then say why they are skipped.
file(REMOVE_RECURSE ${OUTPUT_DIR})
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message("dpkg-shlibdeps is not installed: no package made")
  return()
endif()
execute_process(COMMAND ${CPACK} -G DEB -B ${OUTPUT_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
