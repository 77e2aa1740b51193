# Fails unless the module's dynamic symbol table defines exactly the names that the version
# script lists as global. Run as: cmake -DMODULE=... -DEXPORTS_MAP=... -P CheckExports.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${EXPORTS_MAP} map)
string(REGEX MATCH "global:([^}]*)local:" globals "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected "${CMAKE_MATCH_1}")
list(SORT expected)

execute_process(COMMAND nm -D --defined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${MODULE}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TDBRVW] [^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-f]+ [TDBRVW] " "" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "the module exports [${exported}], the version script lists [${expected}]")
endif()
message(STATUS "the module exports exactly: ${exported}")
