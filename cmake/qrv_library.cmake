# qrv_library(NAME DIR LIBS...): a static library from the *.cc files of the
# calling directory (tests *_test.cc and fuzzers *_fuzz.cc excluded), plus one
# test executable NAME_test from the directory's *_test.cc files.
function(qrv_library name)
  cmake_parse_arguments(L "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz|bench)\\.cc$")
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  if(tests)
    qrv_test(${name}_test SOURCES ${tests} LIBS ${name} ${L_TEST_LIBS})
  endif()
endfunction()
