# Makes the Octave package korvath-<version>.tar.gz in OUTPUT_DIR, in the
# layout of Octave's pkg: DESCRIPTION, COPYING, INDEX, inst/ (the documented
# forwarders Korvath.m and Selbrin.m, the coding helpers), src/ (the MEX
# files' sources in the tree's folders, with the headers they include, and
# a Makefile). Run by tools/package:
#   cmake -DOUTPUT_DIR=DIR -P package/octave/make_package.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(here ${CMAKE_CURRENT_LIST_DIR})
if(NOT OUTPUT_DIR)
  set(OUTPUT_DIR ${root}/build-package)
endif()
set(KORVATH_SOURCE_ROOT ${root})
include(${root}/cmake/SourceList.cmake)

# The version: the project's one, in CMakeLists.txt (project(... VERSION)).
file(STRINGS ${root}/CMakeLists.txt project_call REGEX "^project\\(")
if(NOT project_call MATCHES "VERSION ([0-9]+(\\.[0-9]+)*)")
  message(FATAL_ERROR "CMakeLists.txt: no project(... VERSION x.y.z) found")
endif()
set(KORVATH_VERSION ${CMAKE_MATCH_1})

# The date: that of the last commit, so that the same tree gives the same
# package; today's outside a git checkout.
execute_process(COMMAND git -C ${root} log -1 --format=%cs
                OUTPUT_VARIABLE KORVATH_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE git_status ERROR_QUIET)
execute_process(COMMAND git -C ${root} log -1 --format=%ci
                OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT git_status EQUAL 0 OR NOT KORVATH_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
  string(TIMESTAMP KORVATH_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP commit_time "%Y-%m-%d %H:%M:%S +0000" UTC)
endif()

set(name korvath-${KORVATH_VERSION})
set(stage ${OUTPUT_DIR}/${name})
file(REMOVE_RECURSE ${stage} ${OUTPUT_DIR}/${name}.tar.gz)
file(MAKE_DIRECTORY ${stage}/inst ${stage}/src)

configure_file(${here}/DESCRIPTION.in ${stage}/DESCRIPTION @ONLY)
configure_file(${here}/INDEX ${stage}/INDEX COPYONLY)
configure_file(${root}/COPYING ${stage}/COPYING COPYONLY)

# inst/: each forwarder carries the help file of the tree (matlab/), so
# that the help is written once.
foreach(module Korvath Selbrin)
  file(READ ${root}/matlab/${module}.m MODULE_HELP)
  string(REGEX REPLACE "\n+$" "" MODULE_HELP "${MODULE_HELP}")
  configure_file(${here}/${module}.m.in ${stage}/inst/${module}.m @ONLY)
endforeach()
foreach(helper item_codes categorical_codes korvath_explain)
  configure_file(${root}/examples/coding/${helper}.m ${stage}/inst/${helper}.m COPYONLY)
endforeach()

# src/: the sources of both MEX files (cmake/sources.txt), the headers they
# include, followed from file to file, and the export map. Every branch of
# an #if is followed, so that a header one platform needs is never missing.
set(pending "")
foreach(module Korvath Selbrin)
  korvath_sources(${module} sources)
  set(relative "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH path ${root} ${source})
    list(APPEND relative ${path})
  endforeach()
  string(TOUPPER ${module} upper)
  list(JOIN relative " \\\n  " ${upper}_SOURCES)
  list(APPEND pending ${relative})
endforeach()
set(files host/mex_exports.map)
while(pending)
  list(POP_FRONT pending file)
  if(file IN_LIST files)
    continue()
  endif()
  list(APPEND files ${file})
  file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(folder ${file} DIRECTORY)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    # As the compiler looks: beside the including file, then from the root.
    if(folder AND EXISTS ${root}/${folder}/${included})
      file(REAL_PATH ${root}/${folder}/${included} found)
      file(RELATIVE_PATH included ${root} ${found})
    elseif(NOT EXISTS ${root}/${included})
      message(FATAL_ERROR "${file} includes \"${included}\", which is not in the tree")
    endif()
    list(APPEND pending ${included})
  endforeach()
endwhile()
list(SORT files)
foreach(file IN LISTS files)
  configure_file(${root}/${file} ${stage}/src/${file} COPYONLY)
endforeach()
configure_file(${here}/Makefile ${stage}/src/Makefile COPYONLY)
file(WRITE ${stage}/src/sources.mk
  "# Each MEX file's sources, from cmake/sources.txt (written by tools/package).\n"
  "KORVATH_SOURCES = \\\n  ${KORVATH_SOURCES}\n"
  "SELBRIN_SOURCES = \\\n  ${SELBRIN_SOURCES}\n")

# The tarball: one folder inside, as pkg expects; the files in sorted order,
# every one stamped with the commit's time, so that a tree gives one tarball.
file(GLOB_RECURSE entries RELATIVE ${OUTPUT_DIR} ${stage}/*)
list(SORT entries)
list(JOIN entries "\n" entry_list)
file(WRITE ${OUTPUT_DIR}/${name}.files "${entry_list}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${name}.tar.gz --format=gnutar
                        "--mtime=${commit_time}" --files-from=${name}.files
                WORKING_DIRECTORY ${OUTPUT_DIR} RESULT_VARIABLE tar_status)
file(REMOVE ${OUTPUT_DIR}/${name}.files)
if(NOT tar_status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUTPUT_DIR}/${name}.tar.gz")
endif()
file(REMOVE_RECURSE ${stage})
message(STATUS "${OUTPUT_DIR}/${name}.tar.gz")
