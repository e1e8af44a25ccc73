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

# qrv_fuzz_target(NAME SOURCE LIBS... INSTRUMENT libs...): a libFuzzer target
# (clang, QRV_FUZZ only) in build/fuzz. The libraries named in INSTRUMENT hold
# the code under test, so they are built for coverage and the sanitizers too;
# any sanitizer report ends the run.
function(qrv_fuzz_target name source)
  if(NOT QRV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "LIBS;INSTRUMENT" ${ARGN})
  set(sanitizers address,undefined)
  foreach(lib IN LISTS F_INSTRUMENT)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,${sanitizers} -fno-sanitize-recover=undefined)
  endforeach()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${sanitizers} -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${sanitizers})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
