# The SDKs as products: one shared library per SDK (sdk/lib<NAME>.so) that
# exports the functions its public headers mark with the SDK's export macro,
# and nothing else.
#
# It is linked from the objects of the SDK's own library, so nothing is
# compiled twice. In the product configuration those objects are compiled
# with hidden visibility; in the test configurations they keep default
# visibility, because there the SDK's own library is a shared library whose
# internals the tests call. A version script made from the marked
# declarations keeps every other symbol local in both.
#
#   zt_sdk_library(<target> OUTPUT_NAME <name> OBJECTS_OF <sdk target>
#                  MACRO <export macro> HEADERS <public headers...> LIBS <link items...>
#                  [RUNTIME_OF <shared libraries that take symbols from it...>])
#
# RUNTIME_OF: a runtime library that calls back into the code linked with it
# by name (gSOAP's takes the generated serializers from its program); every
# symbol it leaves undefined is exported too, when the SDK defines it.
function(zt_sdk_library target)
  cmake_parse_arguments(A "" "OUTPUT_NAME;OBJECTS_OF;MACRO" "HEADERS;LIBS;RUNTIME_OF" ${ARGN})
  if(ZT_LIB_TYPE STREQUAL "STATIC")
    set_target_properties(${A_OBJECTS_OF} PROPERTIES
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  # The fuzz configuration (clang) builds the fuzz targets only.
  if(ZT_FUZZ)
    return()
  endif()
  set(names "")
  foreach(h ${A_HEADERS})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${h})
    file(STRINGS ${h} lines REGEX "^${A_MACRO}[ \t]")
    foreach(line ${lines})
      if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "zt_sdk_library(${target}): no declaration marked ${A_MACRO} in ${A_HEADERS}")
  endif()
  foreach(lib ${A_RUNTIME_OF})
    execute_process(COMMAND ${CMAKE_NM} -D --undefined-only --format=posix ${lib}
                    OUTPUT_VARIABLE rows COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" rows "${rows}")
    foreach(row ${rows})
      # Strong references only; versioned ones are the system's.
      if(row MATCHES "^([^ @]+) U")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(JOIN names ";\n    " body)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${A_OUTPUT_NAME}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n  global:\n    ${body};\n  local: *;\n};\n")
  add_library(${target} SHARED $<TARGET_OBJECTS:${A_OBJECTS_OF}>)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${A_OUTPUT_NAME} LINKER_LANGUAGE CXX LINK_DEPENDS ${map}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sdk)
  # Whole by itself: every symbol it needs is in it or in the libraries it names.
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()
