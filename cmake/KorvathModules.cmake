# How the tree is put together: host-free core libraries, built once, and
# the doors over them. A MEX door's gateway is built twice: against the
# standalone host (tests, fuzzers, benchmarks) and, when mkoctfile is
# present, into a MEX file for GNU Octave.

find_package(GTest)

# Windows (cross-built with MinGW-w64, tested under Wine): what the build
# makes there instead of finding it, and the .mexw64 modules for MATLAB.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Windows.cmake)
endif()

if(KORVATH_BUILD_OCTAVE)
  find_program(KORVATH_MKOCTFILE mkoctfile)
  find_program(KORVATH_OCTAVE_CLI octave-cli)
  if(KORVATH_MKOCTFILE)
    execute_process(COMMAND ${KORVATH_MKOCTFILE} -p INCFLAGS
                    OUTPUT_VARIABLE _octave_incflags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(KORVATH_OCTAVE_INCFLAGS UNIX_COMMAND "${_octave_incflags}")
    set(KORVATH_HAVE_OCTAVE ON)
  else()
    message(STATUS "mkoctfile not found: the Octave MEX files are not built")
    set(KORVATH_HAVE_OCTAVE OFF)
  endif()
endif()

set(KORVATH_WARNINGS -Wall -Wextra -Wpedantic)

# Where cmake --install puts things: the tool in bin/, the MEX files with
# their help files and the coding helpers in one folder, so that a single
# addpath reaches them all.
include(GNUInstallDirs)
set(KORVATH_INSTALL_MEXDIR ${CMAKE_INSTALL_LIBDIR}/korvath/mex CACHE STRING
    "Folder under the install prefix for the MEX files, their help and the coding helpers")

# The one list of sources (cmake/sources.txt) and its reader.
set(KORVATH_SOURCE_ROOT ${PROJECT_SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/SourceList.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVATH_SOURCE_LIST})

# The shared host layer: compiled once per host (the standalone host, and
# Octave's inside each MEX file), because it calls the host's operations.
korvath_sources(host_layer KORVATH_HOST_LAYER_SOURCES)

# korvath_add_core_library(NAME [SOURCES ...] LIBS ...)
# A host-free static library (plain C++ on plain data), built once and
# linked into every door: the MEX files, the command-line tool, the tests.
# Without SOURCES, the sources are section [NAME] of cmake/sources.txt.
function(korvath_add_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    korvath_sources(${name} ARG_SOURCES)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVATH_WARNINGS} -fvisibility=hidden
                         -fvisibility-inlines-hidden)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# korvath_add_mex_door(NAME ENTRY entry.cc SOURCES gateway.cc ... LIBS core ...
#                      CORES section ...)
#   NAME_gateway_standalone: static library of SOURCES (the gateway, no entry
#                    point, no allocator) against the standalone host.
#   NAME_entry_standalone: object library of ENTRY (mexFunction) against the
#                    standalone host, for the fuzzers.
#   NAME_mex:        NAME.mex for Octave: SOURCES, ENTRY, the host layer and
#                    the module allocator over the core libraries, exporting
#                    mexFunction alone.
#   NAME_mexw64:     on Windows, NAME.mexw64 for MATLAB from the same sources
#                    (cmake/Windows.cmake).
# The MEX file's section [NAME] of cmake/sources.txt (what matlab/build.m
# compiles) must hold exactly the host layer, the allocator, SOURCES, ENTRY
# and the sections of the core libraries in CORES.
function(korvath_add_mex_door name)
  cmake_parse_arguments(ARG "" "ENTRY" "SOURCES;LIBS;CORES" ${ARGN})
  set(expected ${KORVATH_HOST_LAYER_SOURCES} ${PROJECT_SOURCE_DIR}/host/module_allocator.cc
               ${PROJECT_SOURCE_DIR}/host/module_unload.cc)
  foreach(core IN LISTS ARG_CORES)
    korvath_sources(${core} coreSources)
    list(APPEND expected ${coreSources})
  endforeach()
  foreach(source IN LISTS ARG_SOURCES ARG_ENTRY)
    list(APPEND expected ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  endforeach()
  korvath_sources(${name} listed)
  list(SORT expected)
  list(SORT listed)
  if(NOT expected STREQUAL listed)
    message(FATAL_ERROR "cmake/sources.txt: section [${name}] does not list what the "
                        "${name} MEX file is built from:\n${expected}")
  endif()
  add_library(${name}_gateway_standalone STATIC ${ARG_SOURCES})
  target_include_directories(${name}_gateway_standalone PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_gateway_standalone PUBLIC korvath_host_layer_standalone
                        ${ARG_LIBS})
  target_compile_options(${name}_gateway_standalone PRIVATE ${KORVATH_WARNINGS})

  add_library(${name}_entry_standalone OBJECT ${ARG_ENTRY})
  target_link_libraries(${name}_entry_standalone PUBLIC ${name}_gateway_standalone)

  if(WIN32)
    korvath_add_mexw64(${name}
      SOURCES ${ARG_SOURCES} ${ARG_ENTRY} ${KORVATH_HOST_LAYER_SOURCES}
              ${PROJECT_SOURCE_DIR}/host/module_allocator.cc
              ${PROJECT_SOURCE_DIR}/host/module_unload.cc
      LIBS ${ARG_LIBS})
  endif()
  if(KORVATH_HAVE_OCTAVE)
    add_library(${name}_mex MODULE ${ARG_SOURCES} ${ARG_ENTRY} ${KORVATH_HOST_LAYER_SOURCES}
                ${PROJECT_SOURCE_DIR}/host/module_allocator.cc
                ${PROJECT_SOURCE_DIR}/host/module_unload.cc)
    target_include_directories(${name}_mex PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_mex PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name}_mex PRIVATE KORVATH_HOST_OCTAVE)
    target_compile_options(${name}_mex PRIVATE ${KORVATH_OCTAVE_INCFLAGS}
                           ${KORVATH_WARNINGS} -fvisibility=hidden
                           -fvisibility-inlines-hidden)
    # The C++ runtime is linked in, so that the module's own allocator
    # serves all of its allocations; the unwinder is not: the host's
    # allocator raises its errors by unwinding through the module's frames,
    # and a private copy of the unwinder aborts the host there.
    target_link_options(${name}_mex PRIVATE -static-libstdc++
                        -Wl,-Bsymbolic
                        -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/mex_exports.map)
    set_target_properties(${name}_mex PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/mex
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/mex_exports.map)
    install(TARGETS ${name}_mex LIBRARY DESTINATION ${KORVATH_INSTALL_MEXDIR})
  endif()
endfunction()

# korvath_add_test(NAME SOURCES ... LIBS ... LABELS ...)
# A GoogleTest executable run by CTest; it links the module allocator, so the
# standalone host accounts for every allocation of the test.
function(korvath_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvath_allocator_standalone
                        GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${KORVATH_WARNINGS})
  if(WIN32)
    target_compile_options(${name} PRIVATE
                           -include ${PROJECT_SOURCE_DIR}/tests/support/windows_test_compat.h)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# korvath_add_octave_test(NAME SCRIPT_NAME [DIR FOLDER] [ENVIRONMENT VAR=VALUE...])
# Runs SCRIPT_NAME.m of FOLDER (default tests/octave) in octave-cli on the
# built MEX files, with ENVIRONMENT set; the script fails the test by
# raising an error.
function(korvath_add_octave_test name script)
  if(NOT KORVATH_HAVE_OCTAVE OR NOT KORVATH_OCTAVE_CLI)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DIR" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${PROJECT_SOURCE_DIR}/tests/octave)
  endif()
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/octave/run_octave_test.sh
                   ${KORVATH_OCTAVE_CLI} ${PROJECT_BINARY_DIR}/mex
                   ${ARG_DIR} ${script}
                   ${PROJECT_BINARY_DIR}/octave-work/${name})
  set_tests_properties(${name} PROPERTIES LABELS octave TIMEOUT 600)
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()
