# `make package`: one Debian package of the whole kit, built by CPack from the install rules.
# Included from the top level, where CPack has to be included.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolvadrop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "referee kit for Zolvadrop, a game between programs")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_PACKAGE_DESCRIPTION
    "Zolvadrop is a two-player game on an upright 6 x 6 board: drop a piece into a
column, four in a line wins. The players are programs written by other people,
which the kit referees through two text files in each program's folder.
.
The package holds the tournament window zolvacup, the tester window zolvadrop
in which a person plays one program, the command-line referee zolvaref, and
sample contestants with the guide to writing one.")
set(ZOLVA_PACKAGE_MAINTAINER "Zolvadrop referee kit maintainers <maintainers@zolvadrop.example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOLVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Contestants run in a sandbox made with bubblewrap; dpkg-shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the package made will name no libraries it needs")
endif()
# Qt's own translations of the dialogs' words, which the windows load for Russian; found at
# run time, so dpkg-shlibdeps cannot name it.
if(TARGET zolvadrop)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, qt6-translations-l10n")
endif()
include(CPack)
