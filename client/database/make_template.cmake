# cmake -DSQLITE3=<tool> -DOUT=<file.db> -DSOURCES=<a.sql|b.sql> -P make_template.cmake
# Builds a template database from its schema files, replacing OUT only when
# every file ran.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(tmp "${OUT}.building")
file(REMOVE "${tmp}")
foreach(src IN LISTS SOURCES)
  # Fed on standard input: a ".read" argument would split a path with blanks.
  execute_process(COMMAND "${SQLITE3}" -bail "${tmp}" INPUT_FILE "${src}"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err)
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "template ${OUT}: ${src}: ${err}")
  endif()
endforeach()
file(RENAME "${tmp}" "${OUT}")
