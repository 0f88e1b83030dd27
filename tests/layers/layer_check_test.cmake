# Proves that tests/check_layers.cmake fails on the includes it exists to stop and passes a
# clean tree: each case writes a small fixture tree, runs the check on it and compares the
# outcome and the offending line the check names.
#   cmake -DCHECK=<check_layers.cmake> -DWORK_DIR=<scratch folder> -P layer_check_test.cmake
cmake_minimum_required(VERSION 3.20)

# case name | file in the fixture | its include | the check fails (1) or passes (0)
set(cases
  "core_climbs|platform/os.h|effects/imag_vantor.h|1"
  "subsystem_beside_subsystem|analysis/field.h|debris/bins.h|1"
  "shipped_host_into_test_host|host/plugin_host.cpp|testhost/gl_state_contract.h|1"
  "filter_into_test_host|frei0r/filter_plugin.cpp|testhost/png_io.h|1"
  "tool_into_another_tool|tools/live/live_options.h|tools/render/render_options.h|1"
  "media_into_a_tool|media/render_session.cpp|tools/render/progress_bar.h|1"
  "bench_into_tests|bench/gpu_run.cpp|tests/gl/gl_fixture.h|1"
  "folder_without_a_room|newroom/thing.h|platform/os.h|1"
  "effects_on_framework|effects/imag_vantor.h|framework/fx_base.h|0"
  "tool_on_media|tools/live/live_options.h|media/render_session.h|0"
  "tests_on_a_tool|tests/gl/render_tool_test.cpp|tools/render/render_options.h|0")

set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 include)
  list(GET fields 3 should_fail)
  set(tree "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${tree}")
  # The included file exists too, so the fixture is a tree that would build.
  file(WRITE "${tree}/${include}" "#pragma once\n")
  file(WRITE "${tree}/${file}" "#pragma once\n\n#include <string>\n#include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(should_fail)
    if(status EQUAL 0)
      string(APPEND failures "\n  ${name}: passed, should fail on ${file} -> ${include}")
    elseif(name STREQUAL "folder_without_a_room")
      if(NOT err MATCHES "no place in tests/check_layers.cmake: newroom")
        string(APPEND failures "\n  ${name}: failed without naming the folder:\n${err}")
      endif()
    else()
      string(FIND "${err}" "${file}: #include \"${include}\"" at)
      if(at EQUAL -1)
        string(APPEND failures "\n  ${name}: failed without naming ${file}:\n${err}")
      endif()
    endif()
  elseif(NOT status EQUAL 0)
    string(APPEND failures "\n  ${name}: failed, should pass:\n${err}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "layer check cases:${failures}")
endif()
