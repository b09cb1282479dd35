# Runs ctest over a throw-away test folder whose one program cannot be
# listed (KIND: "exits" fails at --gtest_list_tests, "half" writes half a
# list), and prints what ctest printed: the run holds a failing entry that
# names the program and says why, instead of losing the program's tests or
# stopping ctest's reading of the folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(KIND STREQUAL "half")
  file(WRITE "${WORK}/prog" "#!/bin/sh\nfor a; do case \"$a\" in --gtest_output=json:*) printf '{\"testsuites\": [{\"name\":' > \"\${a#--gtest_output=json:}\";; esac; done\n")
else()
  file(WRITE "${WORK}/prog" "#!/bin/sh\necho 'the program cannot start' >&2\nexit 3\n")
endif()
file(CHMOD "${WORK}/prog" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/CTestTestfile.cmake"
  "set(zt_exe [==[${WORK}/prog]==])\nset(zt_prog prog)\nset(zt_wd [==[${WORK}]==])\n"
  "set(zt_out [==[${WORK}/prog]==])\nset(zt_base_env)\nset(zt_ngroups 1)\n"
  "add_test(other_entry /bin/sh -c true)\n"
  "include([==[${ZT_CMAKE_DIR}/ZtGtestAddTests.cmake]==])\n")
execute_process(COMMAND "${CTEST}" --output-on-failure WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
