# Fails when a file includes a header from a room it may not reach: every folder of the tree
# is a room (tools/ and plugins/ each subfolder a room of its own), and the table below says,
# for each room, which rooms it builds on. The rooms are listed lowest first and a room builds
# only on rooms listed before it, so the table has no circle. A folder with sources and no
# room fails too, so that a new folder gets its place before its first include.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)

# The core, lowest first: the subsystems side by side do not include one another.
set(core_base platform shaders shell gl)
set(core_all ${core_base} analysis debris diagnostics segmentation keyer framework effects)
# Rooms that may not exist yet are listed all the same.
set(rooms
  third_party controls platform shaders shell gl analysis debris diagnostics segmentation keyer
  framework effects plugins/quor_vantor plugins/quor_alpha
  host frei0r obs testhost media
  tools/crosscheck tools/editors tools/live tools/render tools/segment
  bench tests)
set(below_third_party)
# The controls' names, explanations and groups: plain data every host of the effect shows.
set(below_controls     third_party)
set(below_platform     third_party)
set(below_shaders      third_party)
set(below_shell        third_party platform shaders)
set(below_gl           third_party platform shaders shell)
set(below_analysis     third_party ${core_base})
set(below_debris       third_party ${core_base})
set(below_diagnostics  third_party ${core_base})
set(below_segmentation third_party ${core_base})
set(below_keyer        third_party ${core_base} segmentation)
set(below_framework    third_party ${core_base} analysis debris diagnostics segmentation)
set(below_effects      third_party ${core_base} analysis debris diagnostics segmentation framework)
# The products: an FFGL plug-in on the core.
set(below_plugins/quor_vantor third_party ${core_all})
set(below_plugins/quor_alpha  third_party ${core_all})
# What ships inside the filters and the OBS module, then what only tests and tools link.
set(below_host     third_party platform)
set(below_frei0r   third_party controls platform shell host)
set(below_obs      third_party controls platform host)
set(below_testhost third_party platform host)
set(below_media    third_party platform host testhost)
# Each tool on the libraries, never on another tool.
set(tool_base third_party controls ${core_all} plugins/quor_vantor plugins/quor_alpha host frei0r testhost media)
foreach(tool crosscheck editors live render segment)
  set(below_tools/${tool} ${tool_base})
endforeach()
set(below_bench third_party controls ${core_all} host frei0r obs testhost media)
set(below_tests ${tool_base} obs tools/crosscheck tools/editors tools/live tools/render tools/segment)

# The table itself: every room builds only on rooms before it.
set(seen "")
foreach(room IN LISTS rooms)
  foreach(lower IN LISTS below_${room})
    if(NOT lower IN_LIST seen)
      message(FATAL_ERROR "layer table: ${room} builds on ${lower}, which is not below it")
    endif()
  endforeach()
  list(APPEND seen ${room})
endforeach()

# The room of a path inside the tree ("tools/live/x.h" -> tools/live, "media/x.h" -> media).
function(room_of path out)
  string(REGEX MATCH "^(tools|plugins)/[^/]+" grouped "${path}")
  if(grouped)
    set(${out} "${grouped}" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" top "${path}")
    set(${out} "${top}" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB tops LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(folders "")
foreach(top IN LISTS tops)
  if(IS_DIRECTORY "${SOURCE_DIR}/${top}" AND NOT top MATCHES "^(build.*|out|dist|\\..*)$")
    list(APPEND folders "${top}")
  endif()
endforeach()

set(climbs "")
set(homeless "")
foreach(top IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.hpp" "${SOURCE_DIR}/${top}/*.c"
       "${SOURCE_DIR}/${top}/*.cpp")
  foreach(name IN LISTS sources)
    room_of("${name}" room)
    if(NOT room IN_LIST rooms)
      if(NOT room IN_LIST homeless)
        list(APPEND homeless "${room}")
      endif()
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${name}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
      room_of("${target}" reached)
      # Only includes of the tree's own rooms ("GL/glew.h" and the like are not ours).
      if(reached STREQUAL room OR NOT (reached IN_LIST rooms OR reached IN_LIST folders))
        continue()
      endif()
      if(NOT reached IN_LIST below_${room})
        string(APPEND climbs "\n  ${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

set(report "")
if(homeless)
  list(JOIN homeless ", " homeless_text)
  string(APPEND report "folders with sources and no place in tests/check_layers.cmake: ${homeless_text}\n")
endif()
if(climbs)
  string(APPEND report "includes that climb a layer or reach a room beside their own:${climbs}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
