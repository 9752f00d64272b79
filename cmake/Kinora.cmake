# Shared build rules: every target of ours gets the same warnings and sanitizer flags.

set(KINORA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wconversion
    -Wno-missing-field-initializers)
if(KINORA_WERROR)
  list(APPEND KINORA_WARNINGS -Werror)
endif()

# Release at -O2 like RelWithDebInfo: the same code as tested, and GCC 12's -O3 warns falsely
# (-Wrestrict) inside the standard library.
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")

# Fuzzing: all of our code carries libFuzzer's coverage counters and the sanitizers; only the
# fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt).
if(KINORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KINORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KINORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The standard library's own checks too (an empty optional read, an index past a vector's end).
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

# While several people work in one tree, a folder may name a source that is not written yet;
# locally that target is left out with a warning, in CI it is an error.
function(kinora_sources_present out name)
  set(ok TRUE)
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      set(ok FALSE)
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "${name}: missing source ${src}")
      endif()
      message(WARNING "${name} left out: missing source ${src}")
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# kinora_module(NAME SOURCES... [DEPS targets...])
# One library per engine or system folder; DEPS are linked publicly.
function(kinora_module name)
  cmake_parse_arguments(KM "" "" "SOURCES;DEPS" ${ARGN})
  kinora_sources_present(present ${name} ${KM_SOURCES})
  if(NOT present OR NOT KM_SOURCES)
    return()
  endif()
  add_library(${name} STATIC ${KM_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KINORA_WARNINGS})
  if(KM_DEPS)
    target_link_libraries(${name} PUBLIC ${KM_DEPS})
  endif()
endfunction()

# kinora_test(NAME SOURCES... [DEPS targets...])
# One GoogleTest executable, registered with CTest test by test.
function(kinora_test name)
  cmake_parse_arguments(KT "" "" "SOURCES;DEPS" ${ARGN})
  kinora_sources_present(present ${name} ${KT_SOURCES})
  if(NOT present OR NOT KT_SOURCES)
    return()
  endif()
  add_executable(${name} ${KT_SOURCES})
  target_compile_options(${name} PRIVATE ${KINORA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${KT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KINORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Adds every direct subfolder that carries a CMakeLists.txt, so each folder owns its own rules.
function(kinora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
