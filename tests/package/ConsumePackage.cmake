# Installs the build into a scratch prefix, builds the consumer project
# against it with find_package(Orvane), and runs it under Wine beside the
# installed DLL.
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
# What a host author needs is there; the test doubles are not.
foreach(f bin/OrvaneRun.dll bin/OrvanePad.dll bin/orvane_demo.exe include/orvane/OrvaneRun.h
          lib/libOrvaneRun.dll.a lib/libOrvanePad.dll.a lib/OrvaneRun.def lib/OrvanePad.def
          lib/cmake/Orvane/OrvaneConfig.cmake share/doc/Orvane/host-guide.md share/doc/Orvane/sample-profile.txt
          share/doc/Orvane/README.md)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the package lacks ${f}")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(f ${installed})
  if(f MATCHES "dinput8|target_window|game_probe|vjoy|test_|xinput1_3")
    message(FATAL_ERROR "the package holds the test double ${f}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/consumer -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DCMAKE_PREFIX_PATH=${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "configuring the consumer against the package failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "building the consumer failed")
endif()
file(COPY ${prefix}/bin/OrvaneRun.dll DESTINATION ${WORK}/consumer)
execute_process(COMMAND wine ${WORK}/consumer/consumer.exe WORKING_DIRECTORY ${WORK}/consumer
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer failed (${rc}): ${out}")
endif()
