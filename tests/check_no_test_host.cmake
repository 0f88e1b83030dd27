# Fails when LIBRARY (a library that ships: the plug-in, a frei0r filter) defines any of the
# test host's code (testhost/: the context-state contract, the GL census, PNG files, the sample
# pictures): its whole symbol table, hidden symbols too, read with NM -C. The effect's plugMain
# must be among the symbols, so that a stripped library cannot pass for a clean one.
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(NOT table MATCHES "plugMain")
  message(FATAL_ERROR "no plugMain among the symbols of ${LIBRARY} (stripped?)")
endif()
string(REGEX MATCHALL "[^\n]*(qvtest::|GlStateContract|GlCensus|GLObjectWatch|CheckContract|MakeSamplePicture|MakeAnimatedSample|png_)[^\n]*"
       found "${table}")
if(found)
  list(JOIN found "\n  " found_text)
  message(FATAL_ERROR "${LIBRARY} carries test host code:\n  ${found_text}")
endif()
