# Helpers shared by every subsystem folder. Sources are found by glob so that adding a file
# needs no edit here; CONFIGURE_DEPENDS re-globs on every build.

set(YUF_WARNINGS -Wall -Wextra)

# yuf_library(<name> [RECURSE] DIRS <dir>... [DEPS <lib>...])
# One static library from the .cpp/.c files of the given folders (relative to the caller).
function(yuf_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${YUF_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # Nothing built yet in this folder: an interface target keeps dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# yuf_test_suite(<subsystem> DEPS <lib>...)
# One GoogleTest executable from tests/<subsystem>/*.cpp, each test registered in CTest.
function(yuf_test_suite subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${subsystem}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${YUF_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "YUF_SOURCE_DIR=${PROJECT_SOURCE_DIR};YUF_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
