# cmake -DSOURCE_DIR= -DBINARY_DIR= -DTARGETS=a,b -DGENERATOR= [-DLAUNCHER=] -P ZtTsanBuild.cmake
# Configures the ThreadSanitizer build folder once and builds only the given
# test programs (and what they link) in it.
string(REPLACE "," ";" TARGETS "${TARGETS}")
set(args -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_SANITIZE_THREAD=ON -DZT_BUILD_BENCH=OFF)
if(LAUNCHER)
  list(APPEND args -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
if(NOT EXISTS "${BINARY_DIR}/CMakeCache.txt")
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the ThreadSanitizer build failed")
  endif()
endif()
set(jobs 2)
if(DEFINED ENV{ZT_JOBS})
  set(jobs $ENV{ZT_JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BINARY_DIR}" -j ${jobs} --target ${TARGETS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the ThreadSanitizer programs failed")
endif()
