# zt_check_sdk_callers(<dir>): no page reaches an SDK except through the device
# facade. Among the targets defined under <dir>, only those of the device access
# layer (client/sdkwrapper/...) and the shell's start-up and release target
# (ztsdkguard) may link ztnet, ztplay or ztonvif, or their internal targets;
# any other one stops the configure.
set(ZT_SDK_CALLERS ztsdkguard)

function(zt_sdk_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zt_sdk_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zt_check_sdk_callers dir)
  zt_sdk_targets_under(${dir} targets)
  foreach(t ${targets})
    get_target_property(src ${t} SOURCE_DIR)
    if(t IN_LIST ZT_SDK_CALLERS OR src MATCHES "^${CMAKE_SOURCE_DIR}/client/sdkwrapper(/|$)")
      continue()
    endif()
    set(libs)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(v ${t} ${prop})
      if(v)
        list(APPEND libs ${v})
      endif()
    endforeach()
    foreach(lib ${libs})
      if(lib MATCHES "(^|[:<>])zt(net|play|onvif)(_internal)?($|>)")
        # The indented line is never wrapped, whatever the length of the path.
        message(FATAL_ERROR "A client target links an SDK:\n  ${t} (${src}) links ${lib}\n"
          "Client targets reach the SDKs through the device access layer (client/sdkwrapper) only.")
      endif()
    endforeach()
  endforeach()
endfunction()
