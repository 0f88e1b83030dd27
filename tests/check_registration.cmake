# Fails unless LIBRARY (a library that ships) defines the plug-in factory OWN and not OTHER:
# a filter or plug-in that carried a second registration would answer the host with the wrong
# plug-in. Reads the whole symbol table, hidden symbols too, with NM -C.
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(NOT table MATCHES "[:\n ]${OWN}\\(\\)")
  message(FATAL_ERROR "${LIBRARY} does not define its own registration's ${OWN} (stripped?)")
endif()
if(table MATCHES "[:\n ]${OTHER}\\(\\)")
  message(FATAL_ERROR "${LIBRARY} carries another plug-in's registration: ${OTHER}")
endif()
message(STATUS "${LIBRARY}: ${OWN} and no ${OTHER}")
