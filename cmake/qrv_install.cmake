# Installation and the Debian package.
#
#   <prefix>/bin/qrvbatch, qrvclient (when built)
#   <prefix>/<libdir>/qrv/   every shared library of the build (plug-ins, services,
#                            language, picture and UI libraries); a library whose
#                            output directory is a folder below build/lib (the
#                            second build) keeps that folder here
#   <prefix>/share/man/man1/qrvbatch.1
#
# The executables find the private directory relative to their own location
# (QRV_BIN_TO_PRIVATE_LIBDIR), the libraries each other through $ORIGIN.
# A shared library that must not be installed (a test fixture) sets the
# target property QRV_NO_INSTALL.

# The shared and module libraries defined in `dir` and the folders below it.
function(qrv_collect_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qrv_collect_libraries(${sub} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

qrv_collect_libraries(${CMAKE_SOURCE_DIR} qrv_shared_libraries)
foreach(lib IN LISTS qrv_shared_libraries)
  get_target_property(skip ${lib} QRV_NO_INSTALL)
  if(skip)
    continue()
  endif()
  get_target_property(out_dir ${lib} LIBRARY_OUTPUT_DIRECTORY)
  if(NOT out_dir)
    set(out_dir ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  endif()
  file(RELATIVE_PATH sub ${CMAKE_BINARY_DIR}/lib ${out_dir})
  if(sub MATCHES "^\\.\\.")
    continue()  # not a library of the product
  endif()
  if(sub STREQUAL "")
    set(dest ${QRV_INSTALL_PRIVATE_LIBDIR})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set(dest ${QRV_INSTALL_PRIVATE_LIBDIR}/${sub})
    file(RELATIVE_PATH up ${CMAKE_BINARY_DIR}/lib/${sub} ${CMAKE_BINARY_DIR}/lib)
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/${up}")
  endif()
  install(TARGETS ${lib} LIBRARY DESTINATION ${dest} COMPONENT runtime)
endforeach()

foreach(exe qrvbatch qrvclient)
  if(TARGET ${exe})
    set_target_properties(${exe} PROPERTIES INSTALL_RPATH "$ORIGIN/${QRV_BIN_TO_PRIVATE_LIBDIR}")
    install(TARGETS ${exe} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  endif()
endforeach()

if(TARGET qrvbatch_man)
  install(FILES ${CMAKE_BINARY_DIR}/man/qrvbatch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)

# cpack -G DEB: the package's dependencies are read from the Debian packages
# that provide the shared libraries the binaries link (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME qrv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "General-ledger export batch plug-in and its host qrvbatch")
set(CPACK_PACKAGE_CONTACT "QRV developers <qrv@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY qrv)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Loaded at run time, not linked: the ODBC drivers an installation may name.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsqliteodbc, tdsodbc")
if(TARGET qrvclient)
  # The client's texts are Chinese; without a CJK font they show as empty boxes.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
