# Fails when a file includes a header from a layer above its own. The folders, lowest first;
# analysis/, debris/ and diagnostics/ sit side by side and do not include one another.
# controls/ (the controls' texts and groups) includes nothing of ours; the OBS module in obs/
# builds on platform/, controls/ and the shipped host library in host/, and none of the test
# host's code.
cmake_minimum_required(VERSION 3.20)

set(layer_platform    platform)
set(layer_shaders     shaders)
set(layer_shell       platform shaders shell)
set(layer_gl          platform shaders shell gl)
set(layer_analysis    platform shaders shell gl analysis)
set(layer_debris      platform shaders shell gl debris)
set(layer_diagnostics platform shaders shell gl diagnostics)
set(layer_framework   platform shaders shell gl analysis debris diagnostics framework)
set(layer_effects     platform shaders shell gl analysis debris diagnostics framework effects)
set(layer_controls    controls)
set(layer_obs         platform controls host obs)
# The test host's parts of host/, which a shipped host (the OBS module) never includes.
set(test_host_headers gl_state_contract.h gl_census.h png_io.h pam_io.h sample_picture.h animated_sample.h
                      figure_model.h crash_backtrace.h egl_context.h format_texture.h pass_times.h plugin_host.h)

set(climbs "")
foreach(folder platform shaders shell gl analysis debris diagnostics framework effects controls obs)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" room "${line}")
      if(NOT room IN_LIST layer_${folder})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        string(APPEND climbs "\n  ${name}: ${line}")
      elseif(folder STREQUAL "obs" AND room STREQUAL "host")
        string(REGEX REPLACE "^#include \"host/([a-z_]+\\.h)\".*" "\\1" header "${line}")
        if(header IN_LIST test_host_headers)
          file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
          string(APPEND climbs "\n  ${name}: ${line} (test host code in the shipped module)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(climbs)
  message(FATAL_ERROR "includes that climb a layer:${climbs}")
endif()
