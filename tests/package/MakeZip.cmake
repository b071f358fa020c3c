# Makes the package ZIP as `./orvane package` does, into WORK.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${BUILD}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT EXISTS ${ZIP})
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "made ${ZIP}")
