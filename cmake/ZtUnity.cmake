# zt_unity(<target> [BATCH <n>]): in the sanitizer and test configurations,
# the target's C++ sources compile in batches of <n> (default
# ZT_UNITY_BATCH), each batch one source that includes them, so the headers
# of Qt, GoogleTest and Boost are parsed, and their inline code compiled,
# once per batch instead of once per source. The product build compiles
# each source alone.
#
# CMake's own UNITY_BUILD includes each source by its absolute path, which
# would put the checkout's path into what ccache hashes; these batches name
# their sources relative to the batch file, so a fresh clone elsewhere hits
# the cache. A batch holds sources of one folder only, in name order: a new
# source changes its folder's batches, not the whole target's. Sources with
# include folders of their own (the rooms of client/faceID) batch with those
# of the same folders, and the batch carries them.
#
# A source whose file-scope names meet another's (static functions,
# anonymous namespaces, macros, using-directives) stays alone: it is named
# in cmake/unity_alone.txt (paths from the source root; a folder ending in
# "/" for each of its sources), or has the
# SKIP_UNITY_BUILD_INCLUSION source property.
if(ZT_SANITIZE OR ZT_SANITIZE_THREAD)
  set(ZT_UNITY_DEFAULT ON)
else()
  set(ZT_UNITY_DEFAULT OFF)
endif()
option(ZT_UNITY "Compile the sources in batches (the sanitizer and test configurations)" ${ZT_UNITY_DEFAULT})
set(ZT_UNITY_BATCH 8 CACHE STRING "Sources per batch of zt_unity")

function(zt_unity target)
  cmake_parse_arguments(A "" "BATCH" "" ${ARGN})
  if(NOT ZT_UNITY)
    return()
  endif()
  if(NOT A_BATCH)
    set(A_BATCH ${ZT_UNITY_BATCH})
  endif()
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity_alone.txt alone REGEX "^[^#]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/unity_alone.txt)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(tdir ${target} SOURCE_DIR)
  # Not compiling a batched source is a property of the source in this
  # folder, so every target here that has it must batch it too, and none may
  # batch one another target here compiles alone.
  get_property(done DIRECTORY PROPERTY ZT_UNITY_BATCHED)
  get_property(seen DIRECTORY PROPERTY ZT_UNITY_ALONE)
  set(by_dir "")
  set(single "")
  foreach(s ${srcs})
    if(s MATCHES "\\$<" OR NOT s MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${tdir})
    get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(gen ${abs} GENERATED)
    get_source_file_property(opts ${abs} COMPILE_OPTIONS)
    get_source_file_property(defs ${abs} COMPILE_DEFINITIONS)
    if(skip OR gen OR opts OR defs OR NOT abs MATCHES "^${CMAKE_SOURCE_DIR}/")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    get_filename_component(reldir ${rel} DIRECTORY)
    if(rel IN_LIST alone OR "${reldir}/" IN_LIST alone OR (abs IN_LIST seen AND NOT abs IN_LIST done))
      list(APPEND single ${abs})
      continue()
    endif()
    get_filename_component(d ${abs} DIRECTORY)
    get_source_file_property(incs ${abs} INCLUDE_DIRECTORIES)
    if(NOT incs)
      set(incs "")
    endif()
    string(MAKE_C_IDENTIFIER "${d}${incs}" key)
    if(NOT DEFINED dir_${key})
      list(APPEND by_dir ${key})
      set(dir_${key} "")
      set(incs_${key} "${incs}")
    endif()
    list(APPEND dir_${key} ${abs})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(n 0)
  set(batched "")
  foreach(key ${by_dir})
    list(SORT dir_${key})
    list(LENGTH dir_${key} count)
    if(count LESS 2 AND NOT dir_${key} IN_LIST done)
      list(APPEND single ${dir_${key}})
      continue()
    endif()
    set(i 0)
    set(j 0)
    set(body "")
    foreach(abs ${dir_${key}})
      file(RELATIVE_PATH rel ${out} ${abs})
      string(APPEND body "#include \"${rel}\"\n")
      list(APPEND batched ${abs})
      math(EXPR i "${i} + 1")
      math(EXPR j "${j} + 1")
      if(i EQUAL A_BATCH OR j EQUAL count)
        # Written only when changed, so a configure rebuilds no batch.
        file(CONFIGURE OUTPUT ${out}/${n}.cpp CONTENT "${body}" @ONLY)
        target_sources(${target} PRIVATE ${out}/${n}.cpp)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
          # GCC takes the batched sources for headers and warns that a class
          # whose base lies in an anonymous namespace (a test's fixture)
          # could be defined in several translation units; each is compiled
          # once, in this batch.
          set_source_files_properties(${out}/${n}.cpp PROPERTIES COMPILE_OPTIONS
            $<$<BOOL:$<TARGET_PROPERTY:ZT_TEST_CODE>>:-Wno-subobject-linkage>)
        endif()
        if(incs_${key})
          set_source_files_properties(${out}/${n}.cpp PROPERTIES INCLUDE_DIRECTORIES "${incs_${key}}")
        endif()
        math(EXPR n "${n} + 1")
        set(i 0)
        set(body "")
      endif()
    endforeach()
  endforeach()
  if(batched)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    set_property(DIRECTORY APPEND PROPERTY ZT_UNITY_BATCHED ${batched})
  endif()
  set_property(DIRECTORY APPEND PROPERTY ZT_UNITY_ALONE ${single})
endfunction()
