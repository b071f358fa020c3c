# Installs the build into a scratch prefix, builds the consumer project
# against it with find_package(Orvane), and runs it under Wine beside the
# installed DLL of its bitness (-DTOOLCHAIN picks it; -DENGINE is that DLL's
# path in the package, bin/OrvaneRun.dll or bin/x64/OrvaneRun.dll).
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
# What a host author needs is there; the test doubles only in the test kit's
# folder (and the virtual controller's driver sources beside the sample
# host's): a dinput8.dll beside the engine would replace the system's.
foreach(f bin/OrvaneRun.dll bin/OrvanePad.dll bin/x64/OrvaneRun.dll bin/x64/OrvanePad.dll bin/orvane_demo.exe
          include/orvane/OrvaneRun.h lib/x64/libOrvaneRun.dll.a share/Orvane/mingw-x86_64.cmake
          share/Orvane/testkit/x64/dinput8.dll share/Orvane/testkit/x64/vjoy_play.exe
          share/Orvane/testkit/x64/target_window.exe
          lib/libOrvaneRun.dll.a lib/libOrvanePad.dll.a lib/OrvaneRun.def lib/OrvanePad.def
          lib/cmake/Orvane/OrvaneConfig.cmake share/doc/Orvane/host-guide.md share/doc/Orvane/sample-profile.txt
          share/doc/Orvane/README.md share/Orvane/mingw-i686.cmake share/Orvane/sample-host/CMakeLists.txt
          share/Orvane/sample-host/ProfileScript.h share/Orvane/sample-host/ProfileScript.cpp
          share/Orvane/testkit/dinput8.dll share/Orvane/testkit/vjoy_play.exe share/Orvane/testkit/target_window.exe
          share/Orvane/testkit/run-under-wine.sh share/Orvane/testkit/sample-scenario.txt)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the package lacks ${f}")
  endif()
endforeach()
# Both engines as shipped: each its own image kind, the same export names.
foreach(engine "bin/OrvaneRun.dll|i686-w64-mingw32-objdump|pei-i386"
               "bin/x64/OrvaneRun.dll|x86_64-w64-mingw32-objdump|pei-x86-64")
  string(REPLACE "|" ";" engine "${engine}")
  list(GET engine 0 file)
  list(GET engine 1 objdump)
  list(GET engine 2 format)
  execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../frame/check_engine_image.sh ${prefix}/${file} ${objdump}
                          ${format} ${prefix}/lib/OrvaneRun.def
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "the package's ${file}: ${out}${err}")
  endif()
  message(STATUS "${file}: ${out}")
endforeach()
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(f ${installed})
  if(f MATCHES "^share/Orvane/testkit/" OR f MATCHES "^share/Orvane/sample-host/vjoy/VJoy[A-Za-z]+\\.(h|cpp)$")
    continue()
  endif()
  if(f MATCHES "dinput8|target_window|game_probe|vjoy|test_|xinput1_3")
    message(FATAL_ERROR "the package holds the test double ${f} outside the test kit")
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
file(COPY ${prefix}/${ENGINE} DESTINATION ${WORK}/consumer)
execute_process(COMMAND wine ${WORK}/consumer/consumer.exe WORKING_DIRECTORY ${WORK}/consumer
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer failed (${rc}): ${out}")
endif()
