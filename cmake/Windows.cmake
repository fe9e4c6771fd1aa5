# The Windows build (preset "windows", toolchain cmake/mingw-w64-x86_64.cmake):
# the MEX files for MATLAB (Korvath.mexw64, Selbrin.mexw64), the command-line
# tool korvath-outliers.exe and the standalone tests, all run under Wine by
# ctest. Neither the Windows host's headers nor its libraries are here, so
# what the build takes from elsewhere on Linux is made here:
# - GoogleTest: built from Debian's source (/usr/src/googletest);
# - CLI11: header-only, Debian's headers;
# - libcsv: built from Debian's source package (apt-get source libcsv, which
#   tools/setup enables), unpacked into the build folder at configure time;
# - MATLAB's libmx.dll and libmex.dll: import libraries made with dlltool
#   from host/windows/*.def, which list the functions the modules call.

enable_language(C)

# Every program and module carries its C and C++ runtime (libgcc,
# libstdc++, winpthread): nothing of MinGW's has to be installed beside it,
# and a module's own operator new serves every allocation inside it.
add_link_options(-static)

# ctest runs each Windows program under Wine, in a scratch prefix of the
# build folder, made on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run
    ${PROJECT_BINARY_DIR}/wine-prefix)

# GoogleTest from source, under the names find_package(GTest) gives.
if(KORVATH_BUILD_TESTS AND NOT TARGET GTest::gtest)
  set(KORVATH_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's source tree (Debian: googletest)")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KORVATH_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# CLI11: its headers alone, through a folder of its own (the Linux include
# folder itself would shadow MinGW's C library headers).
find_path(KORVATH_CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(KORVATH_CLI11_INCLUDE_DIR AND NOT TARGET CLI11::CLI11)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/cli11-include)
  file(CREATE_LINK ${KORVATH_CLI11_INCLUDE_DIR}/CLI ${PROJECT_BINARY_DIR}/cli11-include/CLI
       SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 INTERFACE ${PROJECT_BINARY_DIR}/cli11-include)
endif()

# libcsv from Debian's source package.
set(KORVATH_LIBCSV_SOURCE_DIR "" CACHE PATH
    "An unpacked libcsv source (holding libcsv.c and csv.h); empty: apt-get source libcsv")
if(NOT KORVATH_LIBCSV_SOURCE_DIR)
  set(fetched ${PROJECT_BINARY_DIR}/libcsv-source)
  file(GLOB unpacked LIST_DIRECTORIES true ${fetched}/libcsv-*/libcsv.c)
  if(NOT unpacked)
    file(MAKE_DIRECTORY ${fetched})
    message(STATUS "Fetching Debian's libcsv source (apt-get source libcsv)")
    execute_process(COMMAND apt-get source -qq libcsv WORKING_DIRECTORY ${fetched}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    file(GLOB unpacked LIST_DIRECTORIES true ${fetched}/libcsv-*/libcsv.c)
  endif()
  if(unpacked)
    list(GET unpacked 0 unpacked)
    get_filename_component(KORVATH_LIBCSV_SOURCE_DIR ${unpacked} DIRECTORY)
  else()
    message(STATUS "No libcsv source (apt-get source libcsv needs a deb-src entry; "
                   "tools/setup adds one): korvath-outliers.exe is not built")
  endif()
endif()
if(KORVATH_LIBCSV_SOURCE_DIR AND NOT TARGET korvath_libcsv)
  add_library(korvath_libcsv STATIC ${KORVATH_LIBCSV_SOURCE_DIR}/libcsv.c)
  target_include_directories(korvath_libcsv PUBLIC ${KORVATH_LIBCSV_SOURCE_DIR})
  set(KORVATH_CSV_INCLUDE_DIR ${KORVATH_LIBCSV_SOURCE_DIR} CACHE PATH "" FORCE)
  set(KORVATH_CSV_LIBRARY korvath_libcsv CACHE STRING "" FORCE)
endif()

# MATLAB's host libraries, as import libraries: the modules import each
# function by name from libmx.dll (arrays, memory) and libmex.dll (console,
# errors), as a module built by MATLAB's own mex does.
set(imports ${PROJECT_BINARY_DIR}/host-imports)
file(MAKE_DIRECTORY ${imports})
set(KORVATH_MATLAB_IMPORT_LIBS "")
foreach(library libmx libmex)
  set(def ${PROJECT_SOURCE_DIR}/host/windows/${library}.def)
  add_custom_command(OUTPUT ${imports}/${library}.dll.a
                     COMMAND ${CMAKE_DLLTOOL} -d ${def} -D ${library}.dll -l ${imports}/${library}.dll.a
                     DEPENDS ${def}
                     COMMENT "Import library of MATLAB's ${library}.dll")
  list(APPEND KORVATH_MATLAB_IMPORT_LIBS ${imports}/${library}.dll.a)
endforeach()
add_custom_target(korvath_matlab_import_libs DEPENDS ${KORVATH_MATLAB_IMPORT_LIBS})

# korvath_add_mexw64(NAME SOURCES ...): NAME.mexw64 for MATLAB on Windows from
# the sources of NAME's MEX file, exporting mexFunction and MATLAB's API
# version stamp (host/windows/mexw64_exports.def).
function(korvath_add_mexw64 name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_mexw64 MODULE ${ARG_SOURCES}
              ${PROJECT_SOURCE_DIR}/host/windows/mex_api_version.cc
              ${PROJECT_SOURCE_DIR}/host/windows/mexw64_exports.def)
  target_include_directories(${name}_mexw64 PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_mexw64 PRIVATE ${ARG_LIBS} ${KORVATH_MATLAB_IMPORT_LIBS})
  add_dependencies(${name}_mexw64 korvath_matlab_import_libs)
  target_compile_definitions(${name}_mexw64 PRIVATE KORVATH_HOST_MATLAB_WINDOWS)
  target_compile_options(${name}_mexw64 PRIVATE ${KORVATH_WARNINGS})
  set_target_properties(${name}_mexw64 PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mexw64"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/mex)
  install(TARGETS ${name}_mexw64 LIBRARY DESTINATION ${KORVATH_INSTALL_MEXDIR})
endfunction()
