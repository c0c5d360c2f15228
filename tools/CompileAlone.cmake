# Writes the ninja file of the compile-alone check (run by tools/compile-alone.sh):
#   cmake -DROOT=<source tree> -DDATABASE=<compile_commands.json> -DOUT=<folder> -P CompileAlone.cmake
# One syntax-only compile for each source of the source tree that the database names, test sources too
# (with the flags of its target, but outside the unity batches and without the precompiled header), and
# one for each header of the tree (test headers too) on its own, with the flags of a source in its folder
# or the nearest folder above.

file(READ "${DATABASE}" database)
string(JSON entries LENGTH "${database}")
math(EXPR last "${entries} - 1")

set(rules "rule alone\n  command = cd $dir && $cmd\n  depfile = $out.d\n  deps = gcc\n  description = $in\n\n")
set(edges "")
set(sources 0)
foreach(i RANGE ${last})
  string(JSON file GET "${database}" ${i} file)
  string(JSON dir GET "${database}" ${i} directory)
  string(JSON cmd GET "${database}" ${i} command)
  cmake_path(IS_PREFIX ROOT "${file}" NORMALIZE inside)
  if(NOT inside)
    continue()
  endif()
  cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE rel)
  if(rel MATCHES "^build" OR NOT rel MATCHES "\\.(c|cpp)$")
    continue()
  endif()
  # One entry a source: a source that several targets build is checked once.
  string(MAKE_C_IDENTIFIER "${rel}" id)
  if(DEFINED seen_${id})
    continue()
  endif()
  set(seen_${id} 1)
  # The compile becomes a syntax-only pass that writes its dependencies for ninja.
  string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" "" flags "${cmd}")
  string(REPLACE "$" "$$" flags "${flags}")
  cmake_path(GET file PARENT_PATH folder)
  set(flags_of_${folder} "${flags}")
  if(NOT DEFINED first_product AND NOT rel MATCHES "(^|/)tests/")
    set(first_product "${folder}")
  endif()
  set(dir_of_${folder} "${dir}")
  string(APPEND edges "build ${id}.ok: alone ${file}\n  dir = ${dir}\n"
         "  cmd = ${flags} -fsyntax-only -MD -MT ${id}.ok -MF ${OUT}/${id}.ok.d ${file} && touch ${OUT}/${id}.ok\n")
  math(EXPR sources "${sources} + 1")
endforeach()

# The headers of the source folders (build folders and hidden ones are no source folders).
file(GLOB tops LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
set(headers "")
foreach(top ${tops})
  if(IS_DIRECTORY "${ROOT}/${top}" AND NOT top MATCHES "^(build|\\.)")
    file(GLOB_RECURSE found LIST_DIRECTORIES false "${ROOT}/${top}/*.h")
    list(APPEND headers ${found})
  endif()
endforeach()
list(SORT headers)
set(header_count 0)
foreach(header ${headers})
  cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE rel)
  cmake_path(GET header PARENT_PATH folder)
  # A folder of headers alone takes the flags of the first product source.
  while(NOT DEFINED flags_of_${folder})
    cmake_path(GET folder PARENT_PATH parent)
    cmake_path(IS_PREFIX ROOT "${parent}" NORMALIZE inside)
    if(NOT inside OR parent STREQUAL folder)
      set(folder "${first_product}")
      break()
    endif()
    set(folder "${parent}")
  endwhile()
  string(MAKE_C_IDENTIFIER "${rel}" id)
  set(stub "${OUT}/${id}.cpp")
  # Written only when changed, so that ninja checks again only what changed.
  file(CONFIGURE OUTPUT "${stub}" CONTENT "#include \"${header}\"\n" @ONLY)
  string(APPEND edges "build ${id}.ok: alone ${stub} | ${header}\n  dir = ${dir_of_${folder}}\n"
         "  cmd = ${flags_of_${folder}} -fsyntax-only -MD -MT ${id}.ok -MF ${OUT}/${id}.ok.d ${stub} && touch ${OUT}/${id}.ok\n")
  math(EXPR header_count "${header_count} + 1")
endforeach()

file(CONFIGURE OUTPUT "${OUT}/build.ninja" CONTENT "${rules}${edges}" @ONLY)
message(STATUS "compile-alone: ${sources} sources, ${header_count} headers")
