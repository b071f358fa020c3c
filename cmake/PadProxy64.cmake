# OrvanePad for 64-bit games: a second configure of this source tree with the
# x86_64 toolchain that builds only the pad proxy, its tests and its
# benchmark, into bin/x64. Its tests join this tree's CTest run; they run in
# a 64-bit Wine prefix of their own, which also runs the 32-bit engine.
option(ORVANE_X64 "Also build the pad proxy for 64-bit games" ON)
if(NOT ORVANE_X64)
  return()
endif()

include(ExternalProject)
set(ORVANE_X64_BUILD ${CMAKE_BINARY_DIR}/x64)
set(ORVANE_X64_BIN ${ORVANE_OUTPUT_DIR}/x64)
ExternalProject_Add(orvane_pad64
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${ORVANE_X64_BUILD}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DORVANE_PAD_ONLY=ON
    -DORVANE_OUTPUT_DIR=${ORVANE_X64_BIN}
    -DORVANE_WINEPREFIX=${ORVANE_WINEPREFIX64}
    -DORVANE_WINEARCH=win64
    -DORVANE_TESTS=${ORVANE_TESTS}
    -DORVANE_GTEST_DIR=${ORVANE_GTEST_DIR}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ORVANE_X64_BIN}/OrvanePad.dll)

if(NOT ORVANE_TESTS)
  return()
endif()
# ctest of this tree descends into the 64-bit tree's tests.
file(WRITE ${CMAKE_BINARY_DIR}/X64Tests.cmake "subdirs(\"${ORVANE_X64_BUILD}\")\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/X64Tests.cmake)

# The end-to-end pad test with a 64-bit game: the 64-bit build puts the game
# probe and the proxy (as xinput1_3.dll) into bin/x64/e2e, this one the
# 32-bit engine, the virtual controller, the target window and the host. It
# shares the display with the 32-bit end-to-end tests, so it takes their lock.
set(ORVANE_E2E64_DIR ${ORVANE_X64_BIN}/e2e)
set(E2E64_COPIES)
foreach(copy "OrvaneRun.dll|$<TARGET_FILE:OrvaneRun>|strip"
             "dinput8.dll|$<TARGET_FILE:vjoy_dinput8>|copy"
             "target_window.exe|$<TARGET_FILE:target_window>|copy")
  string(REPLACE "|" ";" copy "${copy}")
  list(GET copy 0 name)
  list(GET copy 1 from)
  list(GET copy 2 how)
  if(how STREQUAL "strip")
    set(command ${CMAKE_OBJCOPY} --strip-debug ${from} ${ORVANE_E2E64_DIR}/${name})
  else()
    set(command ${CMAKE_COMMAND} -E copy ${from} ${ORVANE_E2E64_DIR}/${name})
  endif()
  add_custom_command(OUTPUT ${ORVANE_E2E64_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_E2E64_DIR}
    COMMAND ${command}
    DEPENDS ${from})
  list(APPEND E2E64_COPIES ${ORVANE_E2E64_DIR}/${name})
endforeach()
add_custom_target(e2e64_folder ALL DEPENDS ${E2E64_COPIES})
add_dependencies(e2e64_folder orvane_pad64 OrvaneRun vjoy_dinput8 target_window)

orvane_test(test_e2e_pads_x64
  SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/GamePadsTest.cpp
  LIBS vjoy_driver user32
  LABELS "xvfb;x64")
target_include_directories(test_e2e_pads_x64 PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools/vjoy
                           ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
set_target_properties(test_e2e_pads_x64 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_E2E64_DIR})
add_dependencies(test_e2e_pads_x64 e2e64_folder)
orvane_wine_env(E2E64_ENV PREFIX ${ORVANE_WINEPREFIX64} ARCH win64 OVERRIDES ${ORVANE_WINE_OVERRIDES_E2E})
set_tests_properties(test_e2e_pads_x64 PROPERTIES
    WORKING_DIRECTORY ${ORVANE_E2E64_DIR}
    ENVIRONMENT "${E2E64_ENV}"
    RESOURCE_LOCK "orvane_e2e;orvane_e2e64;orvane_pad_section64")

# The sample host places the proxy of a game's bitness and takes it away.
add_test(NAME test_demo_pad_install
  COMMAND ${CMAKE_COMMAND} -DDEMO=$<TARGET_FILE:orvane_demo> -DPAD32=$<TARGET_FILE:OrvanePad>
          -DPAD64=${ORVANE_X64_BIN}/OrvanePad.dll -DGAME32=$<TARGET_FILE:target_window>
          -DGAME64=${ORVANE_E2E64_DIR}/game_probe.exe -DFOREIGN=$<TARGET_FILE:OrvaneRun>
          -DWORK=${CMAKE_BINARY_DIR}/pad-install -P ${PROJECT_SOURCE_DIR}/tests/demo/PadInstall.cmake)
set_tests_properties(test_demo_pad_install PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENV}" TIMEOUT 120)
