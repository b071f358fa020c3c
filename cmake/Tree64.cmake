# The 64-bit tree: a second configure of this source tree with the x86_64
# toolchain builds the engine for 64-bit hosts, the pad proxy for 64-bit
# games, and their tests, tools and benchmarks, into bin/x64. Its tests join
# this tree's CTest run; they run in a 64-bit Wine prefix of their own through
# the 64-bit loader, which every build machine can run.
option(ORVANE_X64 "Also build the 64-bit engine and pad proxy" ON)
if(NOT ORVANE_X64)
  return()
endif()

# Of the 64-bit tree's tests a 32-bit run takes the pad proxy's and a smoke
# set of the engine's; a 64-bit run takes them all.
if(ORVANE_RUN_ARCH STREQUAL "x64")
  set(x64_tests all)
else()
  set(x64_tests smoke)
endif()
include(ExternalProject)
ExternalProject_Add(orvane_x64
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${ORVANE_X64_BUILD}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DORVANE_X64_TREE=ON
    -DORVANE_OUTPUT_DIR=${ORVANE_X64_BIN}
    -DORVANE_WINEPREFIX=${ORVANE_WINEPREFIX64}
    -DORVANE_WINEARCH=win64
    -DORVANE_TESTS=${ORVANE_TESTS}
    -DORVANE_TEST_SET=${x64_tests}
    -DORVANE_GTEST_DIR=${ORVANE_GTEST_DIR}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ORVANE_X64_BIN}/OrvanePad.dll ${ORVANE_X64_BIN}/OrvaneRun.dll
                   ${ORVANE_X64_BIN}/e2e/game_probe.exe ${ORVANE_X64_BIN}/e2e/xinput1_3.dll)

if(NOT ORVANE_TESTS)
  return()
endif()
# ctest of this tree descends into the 64-bit tree's tests.
file(WRITE ${CMAKE_BINARY_DIR}/X64Tests.cmake "subdirs(\"${ORVANE_X64_BUILD}\")\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/X64Tests.cmake)

# Tests of both bitnesses at once; where 32-bit programs cannot run, each
# says so and is reported as skipped.
function(orvane_needs_x86 name)
  add_test(NAME ${name} COMMAND sh -c "echo \"$0\"; exit 77"
           "${name} runs 32-bit programs beside 64-bit ones: this machine runs the 64-bit suite alone")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# The end-to-end pad test with a 64-bit game and the 32-bit engine, in a
# folder of its own: the 64-bit tree's game probe and proxy (as
# xinput1_3.dll) beside this tree's engine, virtual controller, target window
# and host. It shares the display with the 32-bit end-to-end tests, so it
# takes their lock.
set(ORVANE_E2E_GAME64_DIR ${ORVANE_OUTPUT_DIR}/e2e-game64)
set(E2E64_COPIES)
foreach(copy "OrvaneRun.dll|$<TARGET_FILE:OrvaneRun>|strip"
             "dinput8.dll|$<TARGET_FILE:vjoy_dinput8>|copy"
             "target_window.exe|$<TARGET_FILE:target_window>|copy"
             "game_probe.exe|${ORVANE_X64_BIN}/e2e/game_probe.exe|copy"
             "xinput1_3.dll|${ORVANE_X64_BIN}/e2e/xinput1_3.dll|copy")
  string(REPLACE "|" ";" copy "${copy}")
  list(GET copy 0 name)
  list(GET copy 1 from)
  list(GET copy 2 how)
  if(how STREQUAL "strip")
    set(command ${CMAKE_OBJCOPY} --strip-debug ${from} ${ORVANE_E2E_GAME64_DIR}/${name})
  else()
    set(command ${CMAKE_COMMAND} -E copy ${from} ${ORVANE_E2E_GAME64_DIR}/${name})
  endif()
  add_custom_command(OUTPUT ${ORVANE_E2E_GAME64_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_E2E_GAME64_DIR}
    COMMAND ${command}
    DEPENDS ${from})
  list(APPEND E2E64_COPIES ${ORVANE_E2E_GAME64_DIR}/${name})
endforeach()
add_custom_target(e2e_game64_folder ALL DEPENDS ${E2E64_COPIES})
add_dependencies(e2e_game64_folder orvane_x64 OrvaneRun vjoy_dinput8 target_window)

orvane_test(test_e2e_pads_game64
  SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/GamePadsTest.cpp
  LIBS vjoy_driver user32
  LABELS "xvfb;x64")
target_include_directories(test_e2e_pads_game64 PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools/vjoy
                           ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
set_target_properties(test_e2e_pads_game64 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_E2E_GAME64_DIR})
add_dependencies(test_e2e_pads_game64 e2e_game64_folder)
if(ORVANE_RUN_ARCH STREQUAL "x64")
  orvane_needs_x86(test_e2e_pads_game64)
else()
  orvane_wine_env(E2E64_ENV PREFIX ${ORVANE_WINEPREFIX64} ARCH win64 OVERRIDES ${ORVANE_WINE_OVERRIDES_E2E})
  set_tests_properties(test_e2e_pads_game64 PROPERTIES
      WORKING_DIRECTORY ${ORVANE_E2E_GAME64_DIR}
      ENVIRONMENT "${E2E64_ENV}"
      RESOURCE_LOCK "orvane_e2e;orvane_e2e64;orvane_pad_section64")
endif()

# The sample host places the proxy of a game's bitness and takes it away:
# the host of the bitness the machine runs.
if(ORVANE_RUN_ARCH STREQUAL "x64")
  set(demo ${ORVANE_X64_BIN}/e2e/orvane_demo.exe)
  set(foreign ${ORVANE_X64_BIN}/OrvaneRun.dll)
  set(demo_env ${ORVANE_HOST64_ENV})
else()
  set(demo $<TARGET_FILE:orvane_demo>)
  set(foreign $<TARGET_FILE:OrvaneRun>)
  set(demo_env ${ORVANE_TEST_ENV})
endif()
add_test(NAME test_demo_pad_install
  COMMAND ${CMAKE_COMMAND} -DDEMO=${demo} -DPAD32=$<TARGET_FILE:OrvanePad>
          -DPAD64=${ORVANE_X64_BIN}/OrvanePad.dll -DGAME32=$<TARGET_FILE:target_window>
          -DGAME64=${ORVANE_X64_BIN}/e2e/game_probe.exe -DFOREIGN=${foreign}
          -DWORK=${CMAKE_BINARY_DIR}/pad-install -P ${PROJECT_SOURCE_DIR}/tests/demo/PadInstall.cmake)
set_tests_properties(test_demo_pad_install PROPERTIES ENVIRONMENT "${demo_env}" TIMEOUT 120)
