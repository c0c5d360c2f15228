# The groups of the compile-alone check: each runs as a test entry of its own, so that ctest schedules the
# check's work like any other. A file's group is its top folder (the UI's folders each one of their own);
# the compiles of each target's sources in one batch form the group "batches". Included by the build and
# by the check's writer (tools/CompileAlone.cmake), which refuses a file of no listed group.

# The group of a path relative to the source tree.
function(compile_alone_group rel out)
  string(REGEX MATCH "^[^/]+/[^/]+/" top2 "${rel}")
  string(REGEX MATCH "^[^/]+" top "${rel}")
  if(top STREQUAL "ui" AND top2)
    string(REGEX REPLACE "/$" "" top2 "${top2}")
    string(REPLACE "/" "_" top "${top2}")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# Every group of the source tree: its top folders with sources or headers, and "batches".
function(compile_alone_groups root out)
  set(groups "")
  file(GLOB tops LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  foreach(top ${tops})
    if(NOT IS_DIRECTORY "${root}/${top}" OR top MATCHES "^(build|\\.)")
      continue()
    endif()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/${top}/*.cpp" "${root}/${top}/*.c"
         "${root}/${top}/*.h")
    foreach(rel ${files})
      compile_alone_group("${rel}" group)
      list(APPEND groups "${group}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES groups)
  list(SORT groups)
  list(APPEND groups batches)
  set(${out} "${groups}" PARENT_SCOPE)
endfunction()
