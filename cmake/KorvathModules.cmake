# How a module is put together. Every module is built twice from the same
# sources: as a static library against the standalone host (tests, tools,
# benchmarks) and, when mkoctfile is present, as a MEX file for GNU Octave.

find_package(GTest)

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

# Host-independent sources compiled into every module, per host.
set(KORVATH_COMMON_SOURCES
  ${PROJECT_SOURCE_DIR}/host/call_boundary.cc
  ${PROJECT_SOURCE_DIR}/host/data_matrix.cc
  ${PROJECT_SOURCE_DIR}/host/scalar_input.cc
  ${PROJECT_SOURCE_DIR}/runlog/run_log.cc)

# korvath_add_core_library(NAME SOURCES ...)
# A host-free static library (plain C++ on plain data), linkable into the
# standalone builds and into the MEX files alike.
function(korvath_add_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVATH_WARNINGS} -fvisibility=hidden
                         -fvisibility-inlines-hidden)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# korvath_add_module(NAME ENTRY entry.cc SOURCES a.cc b.cc ... LIBS core ...)
#   NAME_standalone: static library of SOURCES (no entry point, no
#                    allocator) against the standalone host.
#   NAME_entry_standalone: object library of ENTRY (mexFunction) against the
#                    standalone host, for the gateway tests.
#   NAME_mex:        NAME.mex for Octave: SOURCES, ENTRY and the module
#                    allocator, exporting mexFunction alone.
function(korvath_add_module name)
  cmake_parse_arguments(ARG "" "ENTRY" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_standalone STATIC ${ARG_SOURCES})
  target_include_directories(${name}_standalone PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_standalone PUBLIC korvath_common_standalone ${ARG_LIBS})
  target_compile_options(${name}_standalone PRIVATE ${KORVATH_WARNINGS})

  add_library(${name}_entry_standalone OBJECT ${ARG_ENTRY})
  target_link_libraries(${name}_entry_standalone PUBLIC ${name}_standalone)

  if(KORVATH_HAVE_OCTAVE)
    add_library(${name}_mex MODULE ${ARG_SOURCES} ${ARG_ENTRY} ${KORVATH_COMMON_SOURCES}
                ${PROJECT_SOURCE_DIR}/host/module_allocator.cc)
    target_include_directories(${name}_mex PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_mex PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name}_mex PRIVATE KORVATH_HOST_OCTAVE)
    target_compile_options(${name}_mex PRIVATE ${KORVATH_OCTAVE_INCFLAGS}
                           ${KORVATH_WARNINGS} -fvisibility=hidden
                           -fvisibility-inlines-hidden)
    target_link_options(${name}_mex PRIVATE -static-libstdc++ -static-libgcc
                        -Wl,-Bsymbolic
                        -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/mex_exports.map)
    set_target_properties(${name}_mex PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/mex
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/mex_exports.map)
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
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# korvath_add_octave_test(NAME SCRIPT_NAME)
# Runs tests/octave/SCRIPT_NAME.m in octave-cli on the built MEX files; the
# script fails the test by raising an error.
function(korvath_add_octave_test name script)
  if(NOT KORVATH_HAVE_OCTAVE OR NOT KORVATH_OCTAVE_CLI)
    return()
  endif()
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/octave/run_octave_test.sh
                   ${KORVATH_OCTAVE_CLI} ${PROJECT_BINARY_DIR}/mex
                   ${PROJECT_SOURCE_DIR}/tests/octave ${script}
                   ${PROJECT_BINARY_DIR}/octave-work/${name})
  set_tests_properties(${name} PROPERTIES LABELS octave TIMEOUT 600)
endfunction()
