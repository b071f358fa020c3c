# The sample host refuses a poll period the engine would not take, before it
# loads or starts anything: a message naming the range and exit code 2.
foreach(bad 0 16 -1 4x)
  execute_process(COMMAND wine orvane_demo.exe --poll "${bad}" WORKING_DIRECTORY ${DIR} TIMEOUT 60
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "--poll \"${bad}\" was not refused (exit ${rc}):\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "--poll takes a period of 1 to 15 ms" OR NOT out MATCHES "usage: orvane_demo")
    message(FATAL_ERROR "--poll \"${bad}\" was refused without saying why:\n${out}")
  endif()
  if(out MATCHES "Starting the engine")
    message(FATAL_ERROR "--poll \"${bad}\" started the engine:\n${out}")
  endif()
endforeach()
message(STATUS "poll periods out of range refused")
