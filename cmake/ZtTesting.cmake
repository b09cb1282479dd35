# zt_gtest(<name> LABEL <module>... SOURCES ... [LIBS ...] [TIMEOUT s] [RUN_SERIAL]
#          [ENV VAR=value ...])
# One GoogleTest executable; each test case becomes one ctest entry labelled
# with its module, so `ctest -L <module>` runs one module alone.
include(GoogleTest)
find_package(GTest REQUIRED)

function(zt_gtest name)
  cmake_parse_arguments(A "RUN_SERIAL" "TIMEOUT" "LABEL;SOURCES;LIBS;INCLUDES;ENV" ${ARGN})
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
  # intercept_tls_get_addr=0: the sanitizer runtime of GCC up to 13 takes a
  # dynamic TLS block that happens to start 16 bytes into a page for one with
  # a glibc 2.19 header and records the two words before it as the block's
  # range; at exit LeakSanitizer's tracer scans that garbage range and dies
  # of SIGSEGV ("DTLS ... at 0x12d000023d4-..." just before "Tracer caught
  # signal 11"). The more threads with TLS of dlopen'ed libraries (Mesa's
  # drivers under many video windows), the likelier. Dynamic TLS is then not
  # scanned for pointers.
  set(env "ZT_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}" "ZT_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ZT_APP_DIR=${ZT_APP_DIR}"
    "ZT_TEST_CACHE_DIR=${CMAKE_BINARY_DIR}/test-cache" "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1" ${A_ENV})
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

# zt_tsan_test(<name> TARGET <test program> [ARGS ...] [ENV VAR=value ...] [TIMEOUT s]
#              [RUN_SERIAL])
# A ThreadSanitizer run of a test program. The program is built, with only the
# targets it needs, in the build folder tsan/ of this build (configured once,
# then kept up to date by the test "tsan_build"), and run from there; ctest
# label "tsan". Reports in Qt and the system libraries, which are not
# instrumented, are suppressed in tests/tsan.supp; ours never are.
set_property(GLOBAL PROPERTY ZT_TSAN_TARGETS "")
function(zt_tsan_test name)
  cmake_parse_arguments(A "RUN_SERIAL" "TARGET;TIMEOUT" "ARGS;ENV" ${ARGN})
  if(ZT_SANITIZE_THREAD)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZT_TSAN_TARGETS ${A_TARGET})
  add_test(NAME ${name} COMMAND ${CMAKE_BINARY_DIR}/tsan/bin/${A_TARGET} ${A_ARGS})
  set_tests_properties(${name} PROPERTIES
    LABELS tsan TIMEOUT ${A_TIMEOUT} FIXTURES_REQUIRED zt_tsan
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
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

# After every test folder: the one test that builds the programs of
# zt_tsan_test in tsan/.
function(zt_tsan_build_test)
  get_property(targets GLOBAL PROPERTY ZT_TSAN_TARGETS)
  if(ZT_SANITIZE_THREAD OR NOT targets)
    return()
  endif()
  list(REMOVE_DUPLICATES targets)
  string(REPLACE ";" "," targets "${targets}")
  add_test(NAME tsan_build COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}/tsan "-DTARGETS=${targets}"
    -DGENERATOR=${CMAKE_GENERATOR} -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    -P ${CMAKE_SOURCE_DIR}/cmake/ZtTsanBuild.cmake)
  set_tests_properties(tsan_build PROPERTIES LABELS tsan TIMEOUT 2400 FIXTURES_SETUP zt_tsan PROCESSORS 2)
endfunction()
