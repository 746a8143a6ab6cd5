# Shared build helpers: warnings, one precompiled header for the Qt headers every
# area includes, and the functions that declare an area library or a test.

set(TEMVORA_SOURCE_DIR ${CMAKE_SOURCE_DIR})

# The areas of the program, in dependency order. src/<area>, tests/<area> and
# benchmarks/<area> join the build once their CMakeLists.txt exists; "assetforms"
# (the register's working forms) is declared in src/assets/forms.
set(TEMVORA_AREAS core dbsetup platform grid formkit controls shell security reportdef register assets bitmapctl labels
    search basedata linklib linkctl terminal assetforms assetbatch assetcards bills transactions depreciation consumables import)

# One object library carries the precompiled header; every other target reuses it,
# so the Qt headers are parsed once per build instead of once per target.
# The reuse works only when every target sees the same macros, so the per-module
# Qt macros are defined for all targets alike.
add_compile_definitions(QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_SQL_LIB QT_PRINTSUPPORT_LIB
                        QT_XML_LIB QT_SERIALPORT_LIB QT_TESTLIB_LIB)
add_library(temvora_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_stub.cpp)
target_link_libraries(temvora_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql
                      Qt6::PrintSupport Qt6::Xml)
target_precompile_headers(temvora_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/temvora_pch.h)
set_target_properties(temvora_pch PROPERTIES AUTOMOC OFF)

function(temvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Unity build: the sources of a library, test or benchmark are compiled a batch at a
# time, so the precompiled header is loaded and the common templates and inline
# code are compiled once per batch instead of once per file. Files of one target
# therefore share one translation unit: two helpers of the same name in anonymous
# namespaces or as static functions clash. Give such helpers distinct names (or a
# named namespace); a target that cannot take it passes NO_UNITY, a single file
# gets the source property SKIP_UNITY_BUILD_INCLUSION.
option(TEMVORA_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(TEMVORA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
function(temvora_unity target)
  if(TEMVORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${TEMVORA_UNITY_BATCH})
    # A batch includes its sources like headers, so GCC would warn about every
    # class deriving from a type of an anonymous namespace (test fixtures).
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A target none of whose own sources declares a Qt meta-object (Q_OBJECT, Q_GADGET,
# Q_NAMESPACE) gets no moc step: an empty moc file would still be compiled with
# the precompiled header, about a second each. Its sources then rerun the
# configuration when they change, so a Q_OBJECT added later turns moc on.
function(temvora_moc_when_needed target)
  get_target_property(sources ${target} SOURCES)
  set(candidates "")
  foreach(f IN LISTS sources)
    get_filename_component(path ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # moc also reads the header beside a source file, listed or not.
    get_filename_component(dir ${path} DIRECTORY)
    get_filename_component(stem ${path} NAME_WLE)
    list(APPEND candidates ${path} ${dir}/${stem}.h ${dir}/${stem}.hpp)
  endforeach()
  list(REMOVE_DUPLICATES candidates)
  set(files "")
  foreach(path IN LISTS candidates)
    if(EXISTS ${path} AND NOT IS_DIRECTORY ${path})
      file(STRINGS ${path} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(meta)
        return()
      endif()
      list(APPEND files ${path})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
endfunction()

# temvora_add_library(<name> SOURCES ... [DEPS ...])
# A static library for one area of the program (core, shell, grid, ...). Areas
# usually pass every source of their folder: file(GLOB ... CONFIGURE_DEPENDS).
# NO_UNITY: compile file by file (see temvora_unity).
function(temvora_add_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM temvora_pch)
  temvora_warnings(${name})
  temvora_moc_when_needed(${name})
  if(NOT ARG_NO_UNITY)
    temvora_unity(${name})
  endif()
endfunction()

# temvora_add_test(<name> SOURCES ... DEPS ... [GUI] [NO_UNITY])
# A GoogleTest executable registered with ctest. GUI tests run on the offscreen
# platform; every test gets a private home folder under the build tree.
function(temvora_add_test name)
  cmake_parse_arguments(ARG "GUI;NO_UNITY" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} temvora_testsupport temvora_testmain GTest::gtest Qt6::Test)
  target_precompile_headers(${name} REUSE_FROM temvora_test_pch)
  temvora_test_pch_options(${name})
  temvora_warnings(${name})
  temvora_moc_when_needed(${name})
  if(NOT ARG_NO_UNITY)
    temvora_unity(${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TEMVORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TEMVORA_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# temvora_add_benchmark(<name> SOURCES ... DEPS ... [NO_UNITY])
# A Google Benchmark program on the shared support and main (benchmarks/support):
# its sources define temvora::bench::RegisterBenchmarks().
function(temvora_add_benchmark name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} temvora_benchsupport temvora_benchmain benchmark::benchmark)
  target_precompile_headers(${name} REUSE_FROM temvora_pch)
  temvora_warnings(${name})
  temvora_moc_when_needed(${name})
  if(NOT ARG_NO_UNITY)
    temvora_unity(${name})
  endif()
endfunction()

# The tests' own precompiled header: the program's Qt headers plus GoogleTest and
# QtTest, which every test file includes. Called once GoogleTest is found.
function(temvora_add_test_pch)
  add_library(temvora_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_stub.cpp)
  target_link_libraries(temvora_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql
                        Qt6::PrintSupport Qt6::Xml Qt6::Test GTest::gtest)
  target_precompile_headers(temvora_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/temvora_test_pch.h)
  set_target_properties(temvora_test_pch PROPERTIES AUTOMOC OFF)
  temvora_test_pch_options(temvora_test_pch)
endfunction()

# QtTest defines the test's build folder per target, which would make the shared
# header unusable; no test uses that macro (GoogleTest runs them), so it is dropped.
function(temvora_test_pch_options target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()
