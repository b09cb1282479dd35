# The client's layers below the shell and the pages: client/base,
# client/services, client/model, client/device, client/database and the device
# access layer (client/sdkwrapper). None of them includes a header of the
# shell or of a page folder; and no page folder (client/widgets among them)
# includes a header of the shell: what pages need of the main window goes
# through ZTShellHost (client/base) too.
#
# Two guards. The libraries of those layers (and the shared widgets, a
# library of their own above them) see only their own include folders and
# those of the libraries below them, so such an include does not compile.
# And zt_check_layer_includes() reads every source of those folders when
# configuring (sources the client library compiles among them), and every
# source of the page folders, and stops at an include upwards. The shell and
# the pages are one library whose sources each see the page folders of their
# row and the rows below only (ZT_PAGE_ROWS), so for them both hold too.
#
# ZT_MODEL_REACH: the shared models that the registry creates and that still
# live in their subsystems' folders (no widgets). The model library reaches
# exactly these headers of those folders, through forwarding headers; so do
# the subsystems' own model libraries (zt_subsystem_model), whose sources
# are held to the same rule.
# parampages: its records/ half (pages, codec, registry) is built with the
# maker's backend; the forms above it are a folder of their own headers.
set(ZT_LOWER_LAYERS base services model device database sdkwrapper parampages)
# The rows below the pages, top to bottom, as the README's Layout draws them:
# the shared widgets; the registry and models, device objects and local
# databases; the device access layer and the parameter records; services and
# base. A row includes its own and the rows below it only
# (build_rules_layer_drawing holds the README and every include to this).
set(ZT_LAYER_ROWS "widgets" "model device database" "sdkwrapper parampages" "services base")
# The shell and the page folders in rows, top to bottom, as the README's
# Layout draws them: the shell; the e-maps, device management and the logs;
# the alarm pages and the web client; the live page; remote playback; the
# face, AI and attendance pages and local playback; the playback windows and
# time line, the ONVIF settings; the live view controls; the live grid's
# layouts and its window, users and rights, local recording. A page folder's
# sources see their own row and the rows below (and every layer below the
# pages, and the model halves of every page folder): an include up the rows
# does not compile, and one by a path up the rows stops the configure.
set(ZT_PAGE_ROWS "shell" "emap devicemanagement logs" "alarm webclient" "liveview" "remoteplayback"
  "faceID localplayback" "playback onvifparam" "liveviewcontrols" "liveview/layout users localrecord")
# The layers whose sources are read (the database tables use record classes
# of the subsystems' own small libraries).
set(ZT_CHECKED_LAYERS services model device sdkwrapper)
set(ZT_MODEL_REACH
  alarm/devmsgdistributor.h alarm/alarm_tablemodel.h alarm/ztchannelalarmstrategy.h alarm/alarm_modelitem.h
  alarm/ztchannelalarm.h alarm/ztchannelalarmconfigtable.h
  emap/ztemap.h emap/ztemapobject.h emap/ztemaptable.h emap/ztemapobjecttable.h emap/ztemapsmodel.h
  faceID/hub/faceoperateobj.h
  remoteplayback/ztpicoperateobj.h
  liveview/ptzrequestqueue.h localplayback/filesearch.h
  localrecord/alarmdownloadrec.h
  liveviewcontrols/ztcruiseplans.h
  localrecord/ztlocalalarmrecordfileinfotable.h localrecord/ztlocalmanualrecordfileinfotable.h
  localrecord/ztlocalrecordfileinfo.h localrecord/ztlocalrecordfileinfosmng.h localrecord/localrecordschedulemodelmng.h
  localrecord/ztlocalrecordstrategy.h localrecord/localrecoperatmodel.h localrecord/localrecshowmodel.h
  localrecord/ztlocalrecordoperator.h
  localplayback/ztdelgroupchannel.h localplayback/ztdeltreemodel.h localplayback/ztlocaltreemodel.h
  logs/ztlog.h logs/ztlogtimer.h logs/ztalarmlogtable.h logs/ztoperationlogtable.h logs/ztsystemlogtable.h
  logs/ztremotelogobj.h
  users/ztaccounttablemodel.h users/ztchannelrighttable.h users/ztcuruserright.h
  users/ztdevforcmslogintable.h users/ztdevforcmslogins.h)

# zt_subsystem_model(<target> <sources...>): the model half of a subsystem,
# a library of its own in the subsystem's folder, held to the model's rule:
# its sources see the lower layers and the headers of ZT_MODEL_REACH only,
# never the shell, a page or a widget (the configure reads them as it reads
# the model's). Its objects go into the client library. Outside the client
# (the build rules' throw-away trees) it only names the sources to the check.
function(zt_subsystem_model target)
  set(srcs)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE)
    list(APPEND srcs ${abs})
  endforeach()
  zt_model_sources(${srcs})
  if(NOT TARGET ztclient)
    return()
  endif()
  add_library(${target} OBJECT ${srcs})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  zt_model_reach_dir(reach)
  target_include_directories(${target} PRIVATE ${reach})
  target_link_libraries(${target} PUBLIC ztservices ztdevice ztmodelnodes ztdatabase Qt5::Widgets Qt5::Network
    Qt5::Sql PRIVATE ztdevaccess zt_options)
  # The model's own headers (the registry) without its objects.
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ztmodel,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ztmodel,INTERFACE_COMPILE_DEFINITIONS>)
  # The backends follow the access layer in a static link, as the model's.
  target_link_libraries(${target} INTERFACE "$<LINK_ONLY:ztdevbackends>")
  target_link_libraries(ztclient PUBLIC ${target})
endfunction()

# zt_model_sources(<files...>): names sources of a subsystem's own library
# below the pages (its model half) to the configure's check.
function(zt_model_sources)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ZT_SUBSYSTEM_MODEL_SOURCES ${abs})
  endforeach()
endfunction()

# zt_model_reach_dir(<out>): writes the forwarding headers and names their folder.
function(zt_model_reach_dir out)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/reach)
  foreach(h ${ZT_MODEL_REACH})
    get_filename_component(name ${h} NAME)
    file(RELATIVE_PATH rel ${dir} ${CMAKE_SOURCE_DIR}/client/${h})
    file(CONFIGURE OUTPUT ${dir}/${name} CONTENT "#include \"${rel}\"\n")
  endforeach()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# _zt_refused_includes(<out> <refused names> <files...>): appends to <out> a
# line for each quoted include of a header named in the list, with the file
# (from the client's parent folder: the caller's root), the include and the
# header's folder (the caller's where_<name>). Each line is indented: CMake
# never wraps such a line, whatever the length of the path.
function(_zt_refused_includes out refused)
  set(text "${${out}}")
  foreach(f ${ARGN})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      get_filename_component(name ${inc} NAME)
      if(name IN_LIST refused)
        file(RELATIVE_PATH rf ${root} ${f})
        string(APPEND text "\n  ${rf} includes ${inc} of client/${where_${name}}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# zt_check_layer_includes([<client folder>]): stops the configure at an upward
# include (default folder: the project's client).
function(zt_check_layer_includes)
  set(client ${CMAKE_SOURCE_DIR}/client)
  if(ARGC GREATER 0)
    set(client ${ARGV0})
  endif()
  get_filename_component(root ${client} DIRECTORY)
  set(lower_names)
  foreach(layer ${ZT_LOWER_LAYERS})
    file(GLOB_RECURSE hs ${client}/${layer}/*.h)
    foreach(h ${hs})
      get_filename_component(name ${h} NAME)
      list(APPEND lower_names ${name})
    endforeach()
  endforeach()
  set(reach_names)
  foreach(h ${ZT_MODEL_REACH})
    get_filename_component(name ${h} NAME)
    list(APPEND reach_names ${name})
  endforeach()
  # Every header above the lower layers, by name, with its folder.
  file(GLOB upper_dirs LIST_DIRECTORIES true RELATIVE ${client} ${client}/*)
  set(upper_names)
  foreach(d ${upper_dirs})
    if(NOT IS_DIRECTORY ${client}/${d} OR d IN_LIST ZT_LOWER_LAYERS)
      continue()
    endif()
    file(GLOB_RECURSE hs ${client}/${d}/*.h)
    foreach(h ${hs})
      get_filename_component(name ${h} NAME)
      if(NOT name IN_LIST lower_names)
        list(APPEND upper_names ${name})
        set(where_${name} ${d})
      endif()
    endforeach()
  endforeach()
  # The headers of the subsystems' model libraries are the model's too.
  get_property(model_sources GLOBAL PROPERTY ZT_SUBSYSTEM_MODEL_SOURCES)
  foreach(f ${model_sources})
    if(f MATCHES "\\.h$")
      get_filename_component(name ${f} NAME)
      list(APPEND reach_names ${name})
    endif()
  endforeach()
  set(shell_names)
  set(model_refused)
  foreach(name ${upper_names})
    if(where_${name} STREQUAL "shell")
      list(APPEND shell_names ${name})
    endif()
    if(NOT name IN_LIST reach_names)
      list(APPEND model_refused ${name})
    endif()
  endforeach()
  set(found)
  foreach(layer ${ZT_CHECKED_LAYERS})
    file(GLOB_RECURSE files ${client}/${layer}/*.h ${client}/${layer}/*.cpp)
    if(layer STREQUAL "model")
      _zt_refused_includes(found "${model_refused}" ${files})
    else()
      _zt_refused_includes(found "${upper_names}" ${files})
    endif()
  endforeach()
  # The subsystems' model halves in their page folders: the model's rule.
  set(own)
  foreach(f ${model_sources})
    string(FIND "${f}" "${client}/" at)
    if(at EQUAL 0)
      list(APPEND own ${f})
    endif()
  endforeach()
  if(own)
    list(REMOVE_DUPLICATES own)
    _zt_refused_includes(found "${model_refused}" ${own})
  endif()
  if(found)
    message(FATAL_ERROR "Upward includes:${found}\nThe layers below the shell and the pages reach them "
      "through a host interface (client/base/ztshellhost.h, client/device/deviceobjecthost.h), never by include.")
  endif()
  set(found)
  foreach(d ${upper_dirs})
    if(IS_DIRECTORY ${client}/${d} AND NOT d IN_LIST ZT_LOWER_LAYERS AND NOT d STREQUAL "shell")
      file(GLOB_RECURSE files ${client}/${d}/*.h ${client}/${d}/*.cpp)
      _zt_refused_includes(found "${shell_names}" ${files})
    endif()
  endforeach()
  if(found)
    message(FATAL_ERROR "Page includes of the shell:${found}\nPages reach the main window through the shell host "
      "(client/base/ztshellhost.h) and use the widgets of client/widgets, never a header of client/shell.")
  endif()
  # A page folder names a header of another by a path only down the rows
  # (a bare name up the rows is not found when compiling).
  set(pages)
  foreach(row ${ZT_PAGE_ROWS})
    string(REPLACE " " ";" fs "${row}")
    list(APPEND pages ${fs})
  endforeach()
  set(found)
  set(below ${pages})
  foreach(row ${ZT_PAGE_ROWS})
    string(REPLACE " " ";" fs "${row}")
    foreach(f ${fs})
      file(GLOB_RECURSE files ${client}/${f}/*.h ${client}/${f}/*.cpp)
      foreach(other ${pages})
        string(FIND "${other}" "${f}/" nested)
        if(nested EQUAL 0)
          list(FILTER files EXCLUDE REGEX "^${client}/${other}/")
        endif()
      endforeach()
      foreach(file ${files})
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
        foreach(line ${lines})
          string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
          # The page folder the path names, the longest that fits.
          set(named "")
          foreach(other ${pages})
            string(FIND "${inc}" "${other}/" at)
            string(LENGTH "${other}" n)
            string(LENGTH "${named}" m)
            if(at EQUAL 0 AND n GREATER m)
              set(named ${other})
            endif()
          endforeach()
          if(named AND NOT named IN_LIST below)
            file(RELATIVE_PATH rf ${root} ${file})
            string(APPEND found "\n  ${rf} includes ${inc} of client/${named}, a row above")
          endif()
        endforeach()
      endforeach()
    endforeach()
    # The next row sees the rows under this one.
    foreach(f ${fs})
      list(REMOVE_ITEM below ${f})
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "Page includes up the rows:${found}\nA page folder includes the page folders of its row "
      "and the rows below only (ZT_PAGE_ROWS of cmake/ZtLayers.cmake).")
  endif()
endfunction()

# zt_page_sees(<out> <page folder>): the include folders of a page folder's
# sources: its own, those of its row and the rows below it (the face pages'
# common/ with faceID), and the model halves of every page folder.
function(zt_page_sees out folder)
  set(client ${CMAKE_SOURCE_DIR}/client)
  set(dirs ${client}/${folder})
  set(seen FALSE)
  foreach(row ${ZT_PAGE_ROWS})
    string(REPLACE " " ";" fs "${row}")
    if(folder IN_LIST fs)
      set(seen TRUE)
    endif()
    if(seen)
      foreach(f ${fs})
        list(APPEND dirs ${client}/${f})
        if(f STREQUAL "faceID")
          list(APPEND dirs ${client}/faceID/common)
        endif()
      endforeach()
    endif()
  endforeach()
  if(NOT seen)
    message(FATAL_ERROR "client/${folder} is in no row of ZT_PAGE_ROWS (cmake/ZtLayers.cmake)")
  endif()
  list(APPEND dirs ${CMAKE_BINARY_DIR}/client/page_models)
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# zt_page_sources(<page folder> <sources...>): the sources join the client
# library seeing what zt_page_sees names; the client's users (the tests, the
# benchmarks) see the folder.
function(zt_page_sources folder)
  if(NOT ARGN)
    return()
  endif()
  zt_page_sees(dirs ${folder})
  target_sources(ztclient PRIVATE ${ARGN})
  target_include_directories(ztclient INTERFACE ${CMAKE_SOURCE_DIR}/client/${folder})
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ztclient PROPERTIES INCLUDE_DIRECTORIES "${dirs}")
  set_property(GLOBAL PROPERTY ZT_PAGE_${folder}_INCLUDES ${dirs})
endfunction()

# zt_page_model_headers(): writes the forwarding headers of the page folders'
# model halves (ZT_MODEL_REACH and the subsystems' model libraries), which
# every page source sees whatever its row.
function(zt_page_model_headers)
  set(dir ${CMAKE_BINARY_DIR}/client/page_models)
  set(headers)
  foreach(h ${ZT_MODEL_REACH})
    list(APPEND headers ${CMAKE_SOURCE_DIR}/client/${h})
  endforeach()
  get_property(model_sources GLOBAL PROPERTY ZT_SUBSYSTEM_MODEL_SOURCES)
  foreach(f ${model_sources})
    if(f MATCHES "\\.h$")
      list(APPEND headers ${f})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    file(RELATIVE_PATH rel ${dir} ${h})
    file(CONFIGURE OUTPUT ${dir}/${name} CONTENT "#include \"${rel}\"\n")
  endforeach()
endfunction()
