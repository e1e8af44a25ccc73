# The layering of the source tree, checked on every build: a product file may
# include only headers of its own layer and of the layers its entry names.
# Tests (*_test.cc), fuzz targets (*_fuzz.cc), benchmarks (*_bench.cc) and the
# folders tests/ and bench/ stand above everything and may include anything;
# no product file includes tests/.
#
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P check_layers.cmake
#
# A folder belongs to the longest layer name that is a prefix of its path;
# the layers and what each may include are in layer_table.cmake.

cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/layer_table.cmake)

# The layer of a path, or "" for a path outside every layer.
function(layer_of path out)
  set(best "")
  string(LENGTH "${best}" best_n)
  foreach(layer IN LISTS QRV_LAYERS)
    string(FIND "${path}/" "${layer}/" at)
    string(LENGTH "${layer}" n)
    if(at EQUAL 0 AND n GREATER best_n)
      set(best "${layer}")
      set(best_n ${n})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(globs)
foreach(layer IN LISTS QRV_LAYERS)
  list(APPEND globs ${SOURCE_DIR}/${layer}/*.cc ${SOURCE_DIR}/${layer}/*.h)
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${globs})
list(REMOVE_DUPLICATES files)
set(faults "")
foreach(file IN LISTS files)
  if(file MATCHES "_(test|fuzz|bench)\\.cc$" OR file MATCHES "/testdata/")
    continue()
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  layer_of("${dir}" own)
  if(own STREQUAL "")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include \"[^\"]+/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    get_filename_component(header_dir ${header} DIRECTORY)
    if(header MATCHES "^tests/")
      list(APPEND faults "${file}: includes ${header}: no product file includes tests/")
      continue()
    endif()
    layer_of("${header_dir}" theirs)
    if(theirs STREQUAL "" OR theirs STREQUAL own OR theirs IN_LIST allowed_${own})
      continue()
    endif()
    list(APPEND faults "${file}: includes ${header}: layer ${own} may not include layer ${theirs}")
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layering (cmake/check_layers.cmake):\n  ${text}")
endif()
file(TOUCH ${STAMP})
