# zt_gtest(<name> LABEL <module>... SOURCES ... [LIBS ...] [TIMEOUT s] [RUN_SERIAL])
# One GoogleTest executable; each test case becomes one ctest entry labelled
# with its module, so `ctest -L <module>` runs one module alone.
include(GoogleTest)
find_package(GTest REQUIRED)

function(zt_gtest name)
  cmake_parse_arguments(A "RUN_SERIAL" "TIMEOUT" "LABEL;SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT A_LABEL)
    message(FATAL_ERROR "zt_gtest(${name}) needs a LABEL")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock zt_options ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${A_INCLUDES})
  # Paths reach the tests through the environment, not compile definitions,
  # so objects stay identical between checkouts and ccache can reuse them.
  # The variables travel as one ENVIRONMENT value through three list
  # expansions inside gtest_discover_tests: escape its separators for each,
  # or the discovered tests would get only the first variable.
  set(env "ZT_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}" "ZT_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ZT_APP_DIR=${ZT_APP_DIR}"
    "ZT_TEST_CACHE_DIR=${CMAKE_BINARY_DIR}/test-cache" "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
  string(REPLACE ";" "\\\\\\\\\\\\\\\;" env "${env}")
  # Several labels ("fisheye;player") travel the same way.
  string(REPLACE ";" "\\\\\\\\\\\\\\\;" labels "${A_LABEL}")
  set(props LABELS "${labels}" TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${env}")
  if(A_RUN_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
