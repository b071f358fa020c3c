# Configures and builds the native fuzz project with the host compiler, then
# runs its driver for a bounded time. The seed is printed; set
# ORVANE_FUZZ_SEED (and ORVANE_FUZZ_SECONDS) in the environment to repeat a run.
if(NOT CXX OR CXX MATCHES "NOTFOUND")
  message(FATAL_ERROR "no host C++ compiler (g++ or clang++) for the native fuzz build")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  message(FATAL_ERROR "configuring the native fuzz build failed:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  message(FATAL_ERROR "building the native fuzz driver failed:\n${out}\n${err}")
endif()
if(DEFINED ENV{ORVANE_FUZZ_SECONDS})
  set(SECONDS $ENV{ORVANE_FUZZ_SECONDS})
endif()
math(EXPR limit "${SECONDS} + 60")
execute_process(COMMAND ${WORK}/orvane_fuzz --seconds ${SECONDS} TIMEOUT ${limit}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "fuzz ok")
  message(FATAL_ERROR "the fuzz run failed (${rc}):\n${out}\n${err}")
endif()
