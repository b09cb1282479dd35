# zt_gtest(<name> LABEL <module>... SOURCES ... [LIBS ...] [INCLUDES ...] [TIMEOUT s]
#          [RUN_SERIAL] [ENV VAR=value ...] [PER_CASE <suite>...] [RESOURCE_LOCK <lock>]
#          [RESOURCE_SLOT <resource>])
# One GoogleTest executable. Its tests become ctest entries labelled with
# their module, so `ctest -L <module>` runs one module alone: one entry per
# suite ("Suite.*", its cases in one process), except the suites named in
# PER_CASE ("ALL": every suite) or in tests/ctest_per_case.txt, whose cases
# keep an entry each ("Suite.Case") because they are slow or must run alone.
# RESOURCE_SLOT: each entry takes one slot of that resource of the resource
# spec file (ctest-resources.json; scripts/test writes its own), so no more
# of them run at once than it has slots. zt_gtest_group() gives the tests
# of one source folder other properties (see the client's harness programs).
include(GoogleTest)
find_package(GTest REQUIRED)
set_property(GLOBAL PROPERTY ZT_GTEST_PROGRAMS "")

# The precompiled header of the test programs outside the client (which
# reuse the client library's): GoogleTest, GoogleMock, jsoncpp, the standard
# library; made for each program of eight sources or more (one header made
# for all was refused by the others' compilations: "created and used with
# different settings of -fpie"; each takes some 120 MB of disk).
set(ZT_TEST_PCH ${CMAKE_SOURCE_DIR}/tests/support/zt_test_pch.h)

# Every test program says, when its entry's time-out is near, which test is
# still running and where it waits (tests/support/zt_timeout_watch.cpp).
add_library(zt_timeout_watch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/zt_timeout_watch.cpp)
target_link_libraries(zt_timeout_watch PRIVATE GTest::gtest zt_options)

function(zt_gtest name)
  cmake_parse_arguments(A "RUN_SERIAL" "TIMEOUT;RESOURCE_LOCK;RESOURCE_SLOT" "LABEL;SOURCES;LIBS;INCLUDES;ENV;PER_CASE" ${ARGN})
  if(NOT A_LABEL)
    message(FATAL_ERROR "zt_gtest(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${A_SOURCES})
  zt_unity(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock zt_options zt_timeout_watch ${A_LIBS})
  list(LENGTH A_SOURCES nsources)
  if(NOT A_SOURCES MATCHES "TARGET_OBJECTS" AND nsources GREATER 7)
    target_link_libraries(${name} PRIVATE PkgConfig::JSONCPP)
    zt_precompile(${name} ${ZT_TEST_PCH})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${A_INCLUDES})
  set_property(GLOBAL APPEND PROPERTY ZT_GTEST_PROGRAMS ${name})
  set_property(TARGET ${name} PROPERTY ZT_WORKING_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(group)
  if(A_RUN_SERIAL)
    list(APPEND group RUN_SERIAL)
  endif()
  foreach(key TIMEOUT RESOURCE_LOCK RESOURCE_SLOT)
    if(A_${key})
      list(APPEND group ${key} ${A_${key}})
    endif()
  endforeach()
  zt_gtest_group(${name} DEFAULT LABEL ${A_LABEL} ENV ${A_ENV} PER_CASE ${A_PER_CASE} ${group})
endfunction()

# zt_regex_user(<program>...): test programs that use std::regex. GCC 12
# at -O1 under the sanitizers reports the states of std::regex's own
# automaton as maybe uninitialised, every report inside libstdc++'s headers.
function(zt_regex_user)
  foreach(t ${ARGN})
    target_compile_options(${t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  endforeach()
endfunction()

# zt_gtest_group(<program> DEFAULT|FILES <source>... LABEL <module>... [TIMEOUT s] [RUN_SERIAL]
#                [ENV VAR=value ...] [PER_CASE <suite>...] [RESOURCE_LOCK <lock>] [RESOURCE_SLOT <resource>])
# The ctest properties of the tests of <program> defined in the given source
# files (DEFAULT: of every test no other group claims).
function(zt_gtest_group program)
  cmake_parse_arguments(A "DEFAULT;RUN_SERIAL" "TIMEOUT;RESOURCE_LOCK;RESOURCE_SLOT" "LABEL;ENV;PER_CASE;FILES" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set(files "")
  foreach(f ${A_FILES})
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH f ${CMAKE_SOURCE_DIR} ${f})
    list(APPEND files ${f})
  endforeach()
  get_property(n GLOBAL PROPERTY ZT_GTEST_${program}_NGROUPS)
  if("${n}" STREQUAL "")
    set(n 0)
  endif()
  math(EXPR n "${n} + 1")
  set_property(GLOBAL PROPERTY ZT_GTEST_${program}_NGROUPS ${n})
  set(g ZT_GTEST_${program}_G${n})
  set_property(GLOBAL PROPERTY ${g}_FILES "${files}")
  set_property(GLOBAL PROPERTY ${g}_LABELS "${A_LABEL}")
  set_property(GLOBAL PROPERTY ${g}_TIMEOUT "${A_TIMEOUT}")
  set_property(GLOBAL PROPERTY ${g}_ENV "${A_ENV}")
  set_property(GLOBAL PROPERTY ${g}_PER_CASE "${A_PER_CASE}")
  set_property(GLOBAL PROPERTY ${g}_SERIAL "${A_RUN_SERIAL}")
  set_property(GLOBAL PROPERTY ${g}_LOCK "${A_RESOURCE_LOCK}")
  set_property(GLOBAL PROPERTY ${g}_SLOT "${A_RESOURCE_SLOT}")
endfunction()

# After every test folder: for each program, the script that lists its tests
# when ctest starts (again only after the program or its groups changed) and
# adds their entries (cmake/ZtGtestAddTests.cmake).
function(zt_gtest_finish)
  if(ZT_SANITIZE_THREAD)
    return() # only the runs of zt_tsan_test are tests there
  endif()
  # Every test process gets these, besides a group's own ENV.
  # intercept_tls_get_addr=0: the sanitizer runtime of GCC up to 13 takes a
  # dynamic TLS block that happens to start 16 bytes into a page for one with
  # a glibc 2.19 header and records the two words before it as the block's
  # range; at exit LeakSanitizer's tracer scans that garbage range and dies
  # of SIGSEGV ("DTLS ... at 0x12d000023d4-..." just before "Tracer caught
  # signal 11"). The more threads with TLS of dlopen'ed libraries (Mesa's
  # drivers under many video windows), the likelier. Dynamic TLS is then not
  # scanned for pointers.
  # Paths reach the tests through the environment, not compile definitions,
  # so objects stay identical between checkouts and ccache can reuse them.
  set(ZT_TEST_ENV "ZT_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}" "ZT_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ZT_APP_DIR=${ZT_APP_DIR}"
    "ZT_TEST_CACHE_DIR=${CMAKE_BINARY_DIR}/test-cache" "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
  get_property(programs GLOBAL PROPERTY ZT_GTEST_PROGRAMS)
  set(lists ${CMAKE_BINARY_DIR}/gtest-lists)
  foreach(p ${programs})
    get_property(n GLOBAL PROPERTY ZT_GTEST_${p}_NGROUPS)
    get_property(wd TARGET ${p} PROPERTY ZT_WORKING_DIR)
    set(c "set(zt_exe [==[$<TARGET_FILE:${p}>]==])\nset(zt_prog ${p})\nset(zt_wd [==[${wd}]==])\n")
    string(APPEND c "set(zt_out [==[${lists}/${p}]==])\nset(zt_ngroups ${n})\n")
    string(APPEND c "set(zt_base_env [==[${ZT_TEST_ENV}]==])\n")
    string(APPEND c "set(zt_per_case_file [==[${CMAKE_SOURCE_DIR}/tests/ctest_per_case.txt]==])\n")
    string(APPEND c "set(zt_heavy_file [==[${CMAKE_SOURCE_DIR}/tests/ctest_heavy.txt]==])\n")
    string(APPEND c "set(zt_cost_file [==[${CMAKE_SOURCE_DIR}/tests/ctest_costs.txt]==])\n")
    string(APPEND c "set(zt_zone_free_file [==[${CMAKE_SOURCE_DIR}/tests/ctest_zone_free.txt]==])\n")
    string(APPEND c "set(zt_child_suites_file [==[${CMAKE_SOURCE_DIR}/tests/ctest_child_suites.txt]==])\n")
    string(APPEND c "set(zt_own_x_server [==[${CMAKE_SOURCE_DIR}/tests/support/own_x_server.sh]==])\n")
    foreach(i RANGE 1 ${n})
      foreach(key FILES LABELS TIMEOUT ENV PER_CASE SERIAL LOCK SLOT)
        get_property(v GLOBAL PROPERTY ZT_GTEST_${p}_G${i}_${key})
        string(APPEND c "set(zt_g${i}_${key} [==[${v}]==])\n")
      endforeach()
    endforeach()
    string(APPEND c "include([==[${CMAKE_SOURCE_DIR}/cmake/ZtGtestAddTests.cmake]==])\n")
    file(GENERATE OUTPUT ${lists}/${p}.cmake CONTENT "${c}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${lists}/${p}.cmake)
  endforeach()
endfunction()

# zt_tsan_test(<name> TARGET <test program> [ARGS ...] [ENV VAR=value ...] [TIMEOUT s]
#              [RUN_SERIAL])
# A ThreadSanitizer run of a test program: a test of the ThreadSanitizer
# configuration only (ZT_SANITIZE_THREAD, build/tsan, ctest label "tsan"),
# which scripts/test builds and runs as a stage of its own after the suite.
# The target zt_tsan_all builds the programs these runs name. Reports in Qt
# and the system libraries, which are not instrumented, are suppressed in
# tests/tsan.supp; ours never are.
set_property(GLOBAL PROPERTY ZT_TSAN_TARGETS "")
function(zt_tsan_test name)
  cmake_parse_arguments(A "RUN_SERIAL" "TARGET;TIMEOUT" "ARGS;ENV" ${ARGN})
  if(NOT ZT_SANITIZE_THREAD)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZT_TSAN_TARGETS ${A_TARGET})
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${A_TARGET}> ${A_ARGS})
  set_tests_properties(${name} PROPERTIES
    LABELS tsan TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions='${CMAKE_SOURCE_DIR}/tests/tsan.supp'")
  # The folders the tests find their scripts, stand-ins and caches by, as
  # the other test programs get them.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZT_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}"
    "ZT_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ZT_APP_DIR=${ZT_APP_DIR}" "ZT_TEST_CACHE_DIR=${CMAKE_BINARY_DIR}/test-cache")
  if(A_ENV)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${A_ENV})
  endif()
  if(A_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# After every test folder: zt_tsan_all, the programs of zt_tsan_test.
function(zt_tsan_build_test)
  get_property(targets GLOBAL PROPERTY ZT_TSAN_TARGETS)
  if(NOT ZT_SANITIZE_THREAD OR NOT targets)
    return()
  endif()
  list(REMOVE_DUPLICATES targets)
  add_custom_target(zt_tsan_all)
  add_dependencies(zt_tsan_all ${targets})
endfunction()
