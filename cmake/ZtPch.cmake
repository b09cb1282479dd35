# zt_precompile(<target> <header>) and zt_precompile_reuse(<target>): the
# precompiled header of a target, or of the client library reused. With
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON the same header is included first
# instead: a precompiled header holds the absolute paths of its checkout, so
# ccache cannot share the objects built over it between checkouts.
set(ZT_CLIENT_PCH ${CMAKE_SOURCE_DIR}/client/ztclient_pch.h)

function(zt_precompile target header)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
  else()
    target_precompile_headers(${target} PRIVATE ${header})
  endif()
endfunction()

function(zt_precompile_reuse target)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE "SHELL:-include ${ZT_CLIENT_PCH}")
  else()
    target_precompile_headers(${target} REUSE_FROM ztclient)
  endif()
endfunction()
