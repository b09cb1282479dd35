# Included by ctest through the script zt_gtest_finish() writes for each test
# program (zt_exe, zt_prog, zt_wd, zt_out, zt_base_env, zt_ngroups and the
# groups' zt_g<i>_FILES/LABELS/TIMEOUT/ENV/PER_CASE/SERIAL/LOCK/SLOT, and
# zt_per_case_file, tests/ctest_per_case.txt). Lists the
# program's tests with their source files, once per build of the program,
# and adds one entry per suite ("Suite.*") or, for the suites a group names
# in PER_CASE, one per case ("Suite.Case"), with the properties of the group
# of the folder each test's source file lies in. An entry named in
# zt_heavy_file (tests/ctest_heavy.txt) keeps a core busy while it runs: it
# takes ZT_TEST_HEAVY_SLOTS of ctest's -j slots (scripts/test sets it where it
# runs more tests than cores; 1 when unset). An entry named in
# zt_zone_free_file (tests/ctest_zone_free.txt) loses its group's label
# "timezone". A case the file names whose suite runs as one entry
# ("Suite.*") leaves only that entry's copy under the zone (see below): the
# copy's filter leaves it out. When it names every case of such an entry,
# the entry loses the label as if the file named "Suite.*".
# A suite named in zt_child_suites_file (tests/ctest_child_suites.txt) has
# no entry: its cases run in the child process of another entry.
# With ZT_TEST_BATCH=<CPU seconds> (scripts/test sets it on a small machine,
# where the suite is bound by its CPU and a sanitized test process costs some
# 0.4 to 0.65 CPU seconds to start and end) the cheap entries of one program and one group
# that zt_cost_file (tests/ctest_costs.txt) names run several to a process,
# up to that many measured CPU seconds: one entry "<program>:<n> (A, B)" with
# the filter "A.*:B.*:B.Slow"; gtest's output names the suite that failed.
# Only an entry of less than three CPU seconds joins a batch.
# Every entry the file names gets its measured wall seconds as its COST, so
# that ctest starts the longest first even in a fresh build folder (which has
# no timings of an earlier run): none of them is left to start near the end.
set(zt_heavy_slots 1)
if(DEFINED ENV{ZT_TEST_HEAVY_SLOTS})
  set(zt_heavy_slots $ENV{ZT_TEST_HEAVY_SLOTS})
endif()
# With ZT_TEST_ZONE_COPIES=<zone> (scripts/test's whole run) each entry
# labelled "timezone" also has a copy "<entry> @<zone>" that runs under that
# zone, labelled "zone_copy" instead. The copy's filter also leaves out the
# cases zt_entry_zone_neg names (the zone-free cases of a "Suite.*" entry or
# a batch's), which run once, in the entry itself.
unset(zt_zone_copy)
if(NOT "$ENV{ZT_TEST_ZONE_COPIES}" STREQUAL "")
  set(zt_zone_copy "$ENV{ZT_TEST_ZONE_COPIES}")
endif()
# An entry that fails with a message: what could not be listed stays in the
# run as a named failure instead of vanishing from it.
macro(zt_failing_entry name message)
  add_test("${name}" /bin/sh -c "printf '%s\\n' \"\$1\"; exit 1" zt "${message}")
endmacro()
if(NOT EXISTS "${zt_exe}")
  zt_failing_entry("${zt_prog}_NOT_BUILT" "${zt_exe} was not built")
  return()
endif()
# Another ctest in the same build folder (a developer's ctest -N beside a
# running suite) may list the tests at the same moment: every file is
# written under a name of its own and renamed into place whole.
string(RANDOM LENGTH 12 zt_unique)
set(zt_batch 0)
if("$ENV{ZT_TEST_BATCH}" MATCHES "^[0-9]+$")
  set(zt_batch $ENV{ZT_TEST_BATCH})
endif()
set(zt_have_costs TRUE)
if(NOT zt_cost_file OR NOT EXISTS "${zt_cost_file}")
  set(zt_batch 0)
  set(zt_have_costs FALSE)
endif()
# One list of entries per choice, so that switching between them redoes none.
if(zt_batch GREATER 0)
  set(zt_tests "${zt_out}.batch${zt_batch}.tests.cmake")
else()
  set(zt_tests "${zt_out}.tests.cmake")
endif()
if(EXISTS "${zt_tests}" AND NOT "${zt_exe}" IS_NEWER_THAN "${zt_tests}"
   AND NOT "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${zt_tests}"
   AND NOT "${zt_out}.cmake" IS_NEWER_THAN "${zt_tests}"
   AND NOT "${zt_per_case_file}" IS_NEWER_THAN "${zt_tests}"
   AND NOT "${zt_heavy_file}" IS_NEWER_THAN "${zt_tests}"
   AND NOT "${zt_zone_free_file}" IS_NEWER_THAN "${zt_tests}"
   AND NOT "${zt_child_suites_file}" IS_NEWER_THAN "${zt_tests}"
   AND (NOT zt_have_costs OR NOT "${zt_cost_file}" IS_NEWER_THAN "${zt_tests}"))
  include("${zt_tests}")
  return()
endif()

# The program's tests, listed again only after it was built.
set(zt_json "${zt_out}.json")
if(NOT EXISTS "${zt_json}" OR "${zt_exe}" IS_NEWER_THAN "${zt_json}")
  set(zt_json_new "${zt_json}.${zt_unique}")
  execute_process(COMMAND env ${zt_base_env} ASAN_OPTIONS=detect_leaks=0 "${zt_exe}" --gtest_list_tests
      "--gtest_output=json:${zt_json_new}"
    WORKING_DIRECTORY "${zt_wd}" TIMEOUT 120 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${zt_json_new}")
    file(REMOVE "${zt_json_new}")
    string(SUBSTRING "${out}" 0 2000 out)
    message(WARNING "listing the tests of ${zt_prog} failed (${rc}): ${out}")
    zt_failing_entry("${zt_prog}_NOT_LISTED" "listing the tests of ${zt_prog} failed (${rc}): ${out}")
    return()
  endif()
  file(RENAME "${zt_json_new}" "${zt_json}")
endif()
file(READ "${zt_json}" json)
string(JSON nsuites ERROR_VARIABLE zt_json_error LENGTH "${json}" testsuites)
if(zt_json_error)
  # A list that cannot be read is listed again at the next run.
  file(REMOVE "${zt_json}")
  zt_failing_entry("${zt_prog}_NOT_LISTED" "the test list of ${zt_prog} could not be read: ${zt_json_error}")
  return()
endif()

# The group of a source file: the one that names it, else the default.
function(zt_group_of file out)
  string(REGEX REPLACE "^(\\.\\./|\\./)+" "" file "${file}")
  set(best 0)
  foreach(i RANGE 1 ${zt_ngroups})
    if("${zt_g${i}_FILES}" STREQUAL "")
      if(best EQUAL 0)
        set(best ${i})
      endif()
    else()
      foreach(f ${zt_g${i}_FILES})
        if("/${file}" MATCHES "/${f}$" OR "${f}" STREQUAL "${file}")
          set(${out} ${i} PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endif()
  endforeach()
  if(best EQUAL 0)
    set(best 1)
  endif()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

function(zt_entry name filter g)
  # A group whose ENV asks for it runs each entry on an X server of its own.
  set(launcher "")
  if("${zt_g${g}_ENV}" MATCHES "ZT_TEST_OWN_X_SERVER=1")
    set(launcher "[==[${zt_own_x_server}]==] ")
  endif()
  set(command "${launcher}[==[${zt_exe}]==] [==[--gtest_filter=${filter}]==]")
  string(APPEND script "add_test([==[${name}]==] ${command})\n")
  set(labels "${zt_g${g}_LABELS}")
  list(FIND zt_zone_free_all "${name}" zone_free)
  # A fourth argument: a batch of zone-free entries.
  if(zone_free GREATER -1 OR ARGC GREATER 3)
    list(REMOVE_ITEM labels timezone)
  endif()
  set(props "TIMEOUT ${zt_g${g}_TIMEOUT} WORKING_DIRECTORY [==[${zt_wd}]==]")
  set(env "${zt_base_env};ZT_TEST_TIMEOUT=${zt_g${g}_TIMEOUT}")
  if(NOT "${zt_g${g}_ENV}" STREQUAL "")
    string(APPEND env ";${zt_g${g}_ENV}")
  endif()
  if(zt_g${g}_SERIAL)
    string(APPEND props " RUN_SERIAL TRUE")
  endif()
  # Its measured wall seconds (a batch's: the sum of its entries', which
  # its caller gives in zt_entry_wall), in hundredths.
  set(wall "${zt_entry_wall}")
  if(wall STREQUAL "")
    list(FIND zt_cost_names "${name}" at)
    if(at GREATER -1)
      list(GET zt_cost_wall ${at} wall)
    endif()
  endif()
  set(cost 0)
  if(NOT wall STREQUAL "")
    math(EXPR cost "(${wall} + 99) / 100")
  endif()
  if(zt_g${g}_LOCK OR zt_g${g}_SLOT)
    # Entries under a lock run one after the other: ctest starts them first,
    # so their chain runs beside the rest of the suite instead of after it.
    # Among them, the longest first.
    math(EXPR cost "1000 + ${cost}")
  endif()
  if(cost GREATER 0)
    string(APPEND props " COST ${cost}")
  endif()
  if(zt_g${g}_LOCK)
    string(APPEND props " RESOURCE_LOCK [==[${zt_g${g}_LOCK}]==]")
  endif()
  if(zt_g${g}_SLOT)
    # As under a lock, they start first; no more at once than the slots.
    string(APPEND props " RESOURCE_GROUPS [==[${zt_g${g}_SLOT}:1]==]")
  endif()
  list(FIND zt_heavy_all "${name}" heavy)
  if(heavy GREATER -1)
    string(APPEND props " PROCESSORS \${zt_heavy_slots}")
  endif()
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==] ${props} "
                       "ENVIRONMENT [==[${env}]==])\n")
  list(FIND labels timezone zoned)
  if(zoned GREATER -1)
    set(copy_command "${command}")
    if(zt_entry_zone_neg)
      string(REPLACE ";" ":" zneg "${zt_entry_zone_neg}")
      if(filter MATCHES "-")
        set(copy_filter "${filter}:${zneg}")
      else()
        set(copy_filter "${filter}-${zneg}")
      endif()
      set(copy_command "${launcher}[==[${zt_exe}]==] [==[--gtest_filter=${copy_filter}]==]")
    endif()
    # Its copy under the zone (ZT_TEST_ZONE_COPIES, set when ctest reads the
    # entries): one run holds the suite and the time-zone stage, so the
    # waits of the one and the work of the other share the cores.
    list(REMOVE_ITEM labels timezone)
    list(APPEND labels zone_copy)
    string(APPEND script "if(DEFINED zt_zone_copy)\n"
                         "  string(CONCAT zt_n [==[${name}]==] \" @\${zt_zone_copy}\")\n"
                         "  set(zt_e [==[${env}]==])\n"
                         "  list(APPEND zt_e \"TZ=\${zt_zone_copy}\")\n"
                         "  add_test(\"\${zt_n}\" ${copy_command})\n"
                         "  set_tests_properties(\"\${zt_n}\" PROPERTIES LABELS [==[${labels}]==] ${props} "
                         "ENVIRONMENT \"\${zt_e}\")\n"
                         "endif()\n")
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The names of a list file, one a line ("#" starts a comment).
function(zt_read_names file out)
  set(names "")
  if(file AND EXISTS "${file}")
    file(STRINGS "${file}" lines)
    foreach(l ${lines})
      string(REGEX REPLACE "#.*" "" l "${l}")
      string(STRIP "${l}" l)
      if(NOT l STREQUAL "")
        list(APPEND names "${l}")
      endif()
    endforeach()
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
# Suites whose cases keep an entry each, for every program.
zt_read_names("${zt_per_case_file}" zt_per_case_all)
# Entries that keep a core busy (ctest names).
zt_read_names("${zt_heavy_file}" zt_heavy_all)
# Entries of the time-zone stage's programs and folders whose tests read no
# local date or time: they run once, without the label "timezone".
zt_read_names("${zt_zone_free_file}" zt_zone_free_all)
# Suites that run only inside another entry's child process.
zt_read_names("${zt_child_suites_file}" zt_child_suites_all)

# The measured entries: "<entry> <CPU s> <wall s>", kept in hundredths of a
# second.
set(zt_cost_names "")
set(zt_cost_cpu "")
set(zt_cost_wall "")
# An entry of this many CPU hundredths or more keeps a process of its own.
set(zt_batch_entry_limit 300)
set(zt_entry_wall "")
set(zt_entry_zone_neg "")
if(zt_have_costs)
  file(STRINGS "${zt_cost_file}" lines)
  foreach(l ${lines})
    string(REGEX REPLACE "#.*" "" l "${l}")
    if(l MATCHES "^[ \t]*([^ \t]+)[ \t]+([0-9]+)\\.([0-9][0-9])[ \t]+([0-9]+)\\.([0-9][0-9])[ \t]*$")
      list(APPEND zt_cost_names "${CMAKE_MATCH_1}")
      math(EXPR v "${CMAKE_MATCH_2} * 100 + 1${CMAKE_MATCH_3} - 100")
      list(APPEND zt_cost_cpu ${v})
      math(EXPR v "${CMAKE_MATCH_4} * 100 + 1${CMAKE_MATCH_5} - 100")
      list(APPEND zt_cost_wall ${v})
    endif()
  endforeach()
  math(EXPR zt_batch_cpu "${zt_batch} * 100")
endif()

# The batch a group is filling: its entries' names and suites, positive and
# negative filters, costs. Ended when the next entry would pass the CPU
# budget, a quarter of the group's time-out in measured wall time (the
# group's time-out is the batch's), eight entries or a name of 120 characters
# (ctest pads every name of its output to the longest).
macro(zt_batch_end g)
  string(REGEX REPLACE "z$" "" zt_bg "${g}")
  set(zt_bzone "")
  if(NOT zt_bg STREQUAL "${g}")
    set(zt_bzone zone_free)
  endif()
  if(zt_b${g}_n GREATER 0)
    if(zt_b${g}_n EQUAL 1)
      set(zt_name "${zt_b${g}_names}")
    else()
      math(EXPR zt_nbatches "${zt_nbatches} + 1")
      string(REPLACE ";" ", " zt_name "${zt_b${g}_suites}")
      set(zt_name "${zt_prog}:${zt_nbatches} (${zt_name})")
    endif()
    string(REPLACE ";" ":" zt_filter "${zt_b${g}_pos}")
    # A slow case that left its suite's entry is back beside it: not excluded.
    set(zt_neg "${zt_b${g}_neg}")
    if(zt_neg)
      list(REMOVE_ITEM zt_neg ${zt_b${g}_names})
    endif()
    if(zt_neg)
      string(REPLACE ";" ":" zt_neg "${zt_neg}")
      string(APPEND zt_filter "-${zt_neg}")
    endif()
    if(zt_b${g}_n GREATER 1)
      set(zt_entry_wall ${zt_b${g}_wall})
    endif()
    set(zt_entry_zone_neg "${zt_b${g}_zneg}")
    zt_entry("${zt_name}" "${zt_filter}" ${zt_bg} ${zt_bzone})
    set(zt_entry_wall "")
    set(zt_entry_zone_neg "")
  endif()
  set(zt_b${g}_names "")
  set(zt_b${g}_suites "")
  set(zt_b${g}_pos "")
  set(zt_b${g}_neg "")
  set(zt_b${g}_zneg "")
  set(zt_b${g}_cpu 0)
  set(zt_b${g}_wall 0)
  set(zt_b${g}_n 0)
endmacro()
set(zt_nbatches 0)
foreach(i RANGE 1 ${zt_ngroups})
  zt_batch_end(${i})
  zt_batch_end(${i}z)
endforeach()

# An entry of group g: alone, or into the group's batch when it is measured,
# cheap, not heavy and of the group's labels. neg: the cases its filter
# leaves out; zneg: the cases its copy under the zone leaves out too.
macro(zt_add name filter neg zneg g)
  set(zt_at -1)
  if(zt_batch GREATER 0)
    list(FIND zt_cost_names "${name}" zt_at)
    list(FIND zt_heavy_all "${name}" zt_heavy)
    if(zt_heavy GREATER -1)
      set(zt_at -1)
    elseif(zt_at GREATER -1)
      list(GET zt_cost_cpu ${zt_at} zt_cpu)
      if(NOT zt_cpu LESS zt_batch_entry_limit)
        set(zt_at -1)
      endif()
    endif()
  endif()
  if(zt_at EQUAL -1)
    set(zt_entry_zone_neg "${zneg}")
    zt_entry("${name}" "${filter}" ${g})
    set(zt_entry_zone_neg "")
  else()
    # The zone-free entries of a group batch apart from the others: their
    # batch has no copy under the zone.
    list(FIND zt_zone_free_all "${name}" zt_zone_free)
    set(zt_bk ${g})
    if(zt_zone_free GREATER -1)
      set(zt_bk ${g}z)
    endif()
    list(GET zt_cost_cpu ${zt_at} zt_cpu)
    list(GET zt_cost_wall ${zt_at} zt_wall)
    math(EXPR zt_cpu_sum "${zt_b${zt_bk}_cpu} + ${zt_cpu}")
    math(EXPR zt_wall_sum "${zt_b${zt_bk}_wall} + ${zt_wall}")
    math(EXPR zt_wall_cap "${zt_g${g}_TIMEOUT} * 25")
    string(REGEX REPLACE "\\.[^.]*$" "" zt_suite "${name}")
    set(zt_suites ${zt_b${zt_bk}_suites})
    list(FIND zt_suites "${zt_suite}" zt_known)
    if(zt_known EQUAL -1)
      list(APPEND zt_suites "${zt_suite}")
    endif()
    string(REPLACE ";" ", " zt_name "${zt_suites}")
    string(LENGTH "${zt_prog}:99 (${zt_name})" zt_name_length)
    if(zt_b${zt_bk}_n GREATER 0 AND (zt_cpu_sum GREATER zt_batch_cpu OR zt_wall_sum GREATER zt_wall_cap
                                  OR zt_b${zt_bk}_n EQUAL 8 OR zt_name_length GREATER 120))
      zt_batch_end(${zt_bk})
      set(zt_cpu_sum ${zt_cpu})
      set(zt_wall_sum ${zt_wall})
      set(zt_suites "${zt_suite}")
    endif()
    set(zt_b${zt_bk}_suites ${zt_suites})
    list(APPEND zt_b${zt_bk}_names "${name}")
    string(REGEX REPLACE "-.*" "" zt_pos "${filter}")
    list(APPEND zt_b${zt_bk}_pos "${zt_pos}")
    list(APPEND zt_b${zt_bk}_neg ${neg})
    list(APPEND zt_b${zt_bk}_zneg ${zneg})
    set(zt_b${zt_bk}_cpu ${zt_cpu_sum})
    set(zt_b${zt_bk}_wall ${zt_wall_sum})
    math(EXPR zt_b${zt_bk}_n "${zt_b${zt_bk}_n} + 1")
  endif()
endmacro()

set(script "")
math(EXPR last "${nsuites} - 1")
foreach(s RANGE 0 ${last})
  string(JSON suite GET "${json}" testsuites ${s} name)
  string(JSON ncases LENGTH "${json}" testsuites ${s} testsuite)
  if(ncases EQUAL 0)
    continue()
  endif()
  string(JSON file GET "${json}" testsuites ${s} testsuite 0 file)
  zt_group_of("${file}" g)
  set(per_case FALSE)
  # A parameterised suite ("Prefix/Suite") is named by its suite part.
  string(REGEX REPLACE "^[^/]*/" "" bare "${suite}")
  string(REGEX REPLACE "/[0-9]+$" "" bare "${bare}")
  foreach(p ${zt_g${g}_PER_CASE} ${zt_per_case_all})
    if(p STREQUAL "ALL" OR p STREQUAL suite OR p STREQUAL bare)
      set(per_case TRUE)
    endif()
  endforeach()
  if(suite MATCHES "^DISABLED_")
    continue()
  endif()
  list(FIND zt_child_suites_all "${suite}" child_suite)
  if(child_suite GREATER -1)
    continue()
  endif()
  # Every case, or the slow cases the list names, an entry each; the rest of
  # the suite one entry.
  set(rest "")
  set(nrest 0)
  set(zneg "")
  set(nzneg 0)
  math(EXPR clast "${ncases} - 1")
  foreach(c RANGE 0 ${clast})
    string(JSON case GET "${json}" testsuites ${s} testsuite ${c} name)
    if(case MATCHES "^DISABLED_")
      continue()
    endif()
    list(FIND zt_per_case_all "${suite}.${case}" slow)
    if(per_case)
      zt_entry("${suite}.${case}" "${suite}.${case}" ${g})
    elseif(slow GREATER -1)
      zt_add("${suite}.${case}" "${suite}.${case}" "" "" ${g})
      string(APPEND rest ":${suite}.${case}")
    else()
      math(EXPR nrest "${nrest} + 1")
      list(FIND zt_zone_free_all "${suite}.${case}" zone_free_case)
      if(zone_free_case GREATER -1)
        list(APPEND zneg "${suite}.${case}")
        math(EXPR nzneg "${nzneg} + 1")
      endif()
    endif()
  endforeach()
  if(nrest GREATER 0)
    # Every case of the entry zone-free: the entry is, as if named whole.
    if(nzneg EQUAL nrest)
      list(APPEND zt_zone_free_all "${suite}.*")
      set(zneg "")
    endif()
    if(rest STREQUAL "")
      zt_add("${suite}.*" "${suite}.*" "" "${zneg}" ${g})
    else()
      string(SUBSTRING "${rest}" 1 -1 rest)
      string(REPLACE ":" ";" neg "${rest}")
      zt_add("${suite}.*" "${suite}.*-${rest}" "${neg}" "${zneg}" ${g})
    endif()
  endif()
endforeach()
foreach(i RANGE 1 ${zt_ngroups})
  zt_batch_end(${i})
  zt_batch_end(${i}z)
endforeach()
file(WRITE "${zt_tests}.${zt_unique}" "${script}")
file(RENAME "${zt_tests}.${zt_unique}" "${zt_tests}")
include("${zt_tests}")
