# zt_precompile(<target> <header>) and zt_precompile_reuse(<target>): the
# precompiled header of a target, or of the client library reused. With
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON (ccache builds: a precompiled header
# holds the absolute paths of its checkout, so ccache could not share the
# objects built over it between checkouts) there is none, and each source
# includes only what it uses: forcing the whole of Qt into every source
# instead cost 3-5 s of compile per file.
set(ZT_CLIENT_PCH ${CMAKE_SOURCE_DIR}/client/ztclient_pch.h)

function(zt_precompile target header)
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${header})
  endif()
endfunction()

function(zt_precompile_reuse target)
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ztclient)
  endif()
endfunction()
