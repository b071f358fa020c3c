# End-to-end tests: hosts in the end-to-end folder ${ORVANE_E2E_DIR}, which
# tools/E2EFolder.cmake assembles, in its Wine environment.
function(orvane_e2e_test name)
  cmake_parse_arguments(E "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  orvane_test(${name} SOURCES ${E_SOURCES} LIBS ${E_LIBS} LABELS ${E_LABELS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_E2E_DIR})
  add_dependencies(${name} e2e_folder)
  # One virtual controller section, one pad section, one foreground.
  orvane_test_properties(${name} PROPERTIES
      WORKING_DIRECTORY ${ORVANE_E2E_DIR}
      ENVIRONMENT "${ORVANE_E2E_ENV}"
      RESOURCE_LOCK "orvane_e2e;orvane_pad_section")
endfunction()

orvane_test(test_vjoy_script
  SOURCES e2e/VJoyScriptTest.cpp e2e/VJoyAxisMapTest.cpp
  LIBS vjoy_driver vjoy_dinput)
target_compile_definitions(test_vjoy_script PRIVATE
  ORVANE_VJOY_SCENARIOS="${PROJECT_SOURCE_DIR}/tools/vjoy/scenarios")
orvane_e2e_test(test_vjoy_dll
  SOURCES e2e/VJoyDllTest.cpp
  LIBS vjoy_driver dinput8 dxguid)
orvane_e2e_test(test_e2e_input
  SOURCES e2e/HostInputTest.cpp e2e/HostLifetimeTest.cpp e2e/HostNotifyTest.cpp e2e/HostEvents.cpp
  LIBS vjoy_driver
  LABELS xvfb)
target_include_directories(test_e2e_input PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
orvane_e2e_test(test_e2e_log
  SOURCES e2e/HostLogTest.cpp
  LIBS vjoy_driver user32
  LABELS xvfb)
target_include_directories(test_e2e_log PRIVATE ${PROJECT_SOURCE_DIR}/include)
orvane_e2e_test(test_e2e_target
  SOURCES e2e/TargetWindowTest.cpp
  LIBS user32
  LABELS xvfb)
if(TARGET OrvanePad)
  orvane_e2e_test(test_e2e_pads
    SOURCES e2e/GamePadsTest.cpp
    LIBS vjoy_driver user32
    LABELS xvfb)
  target_include_directories(test_e2e_pads PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
endif()
orvane_e2e_test(test_e2e_keys
  SOURCES e2e/HostKeysTest.cpp e2e/HostMouseTest.cpp e2e/HostForegroundTest.cpp e2e/HostKeyTableTest.cpp
          e2e/HostPointerTest.cpp
  LIBS vjoy_driver user32
  LABELS xvfb)
target_include_directories(test_e2e_keys PRIVATE ${PROJECT_SOURCE_DIR}/include)
# The smoke run takes the keys themselves; the pointer, the foreground and
# the mouse stay with the full run of that bitness.
if(ORVANE_TEST_SET STREQUAL "smoke")
  orvane_test_properties(test_e2e_keys PROPERTIES ENVIRONMENT "${ORVANE_E2E_ENV};GTEST_FILTER=HostKeys.*:HostKeyTable.*")
endif()
orvane_e2e_test(test_e2e_combinations
  SOURCES e2e/HostCombinationsTest.cpp
  LIBS vjoy_driver user32
  LABELS xvfb)
target_include_directories(test_e2e_combinations PRIVATE ${PROJECT_SOURCE_DIR}/include)

# A minute of the soak run, as `./orvane soak 60` runs it.
orvane_add_test(NAME test_soak COMMAND orvane_soak 60 WORKING_DIRECTORY ${ORVANE_E2E_DIR})
orvane_test_properties(test_soak PROPERTIES
    ENVIRONMENT "${ORVANE_E2E_ENV}"
    TIMEOUT 200
    LABELS xvfb
    RESOURCE_LOCK "orvane_e2e;orvane_pad_section")

# A minute of the soak run with the controllers polled every millisecond.
orvane_add_test(NAME test_soak_poll1 COMMAND orvane_soak 60 --poll 1 WORKING_DIRECTORY ${ORVANE_E2E_DIR})
orvane_test_properties(test_soak_poll1 PROPERTIES
    ENVIRONMENT "${ORVANE_E2E_ENV}"
    TIMEOUT 200
    LABELS xvfb
    RESOURCE_LOCK "orvane_e2e;orvane_pad_section")

# The demo itself, as `./orvane demo` runs it.
orvane_add_test(NAME test_demo
  COMMAND ${CMAKE_COMMAND} -DDIR=${ORVANE_E2E_DIR} -P ${PROJECT_SOURCE_DIR}/tests/demo/RunDemo.cmake)
orvane_test_properties(test_demo PROPERTIES
    ENVIRONMENT "${ORVANE_E2E_ENV}"
    TIMEOUT 240
    LABELS xvfb
    RESOURCE_LOCK "orvane_e2e;orvane_pad_section")

# The same scenario with the controllers polled every millisecond.
orvane_add_test(NAME test_demo_poll1
  COMMAND ${CMAKE_COMMAND} -DDIR=${ORVANE_E2E_DIR} -DPOLL=1 -P ${PROJECT_SOURCE_DIR}/tests/demo/RunDemo.cmake)
orvane_test_properties(test_demo_poll1 PROPERTIES
    ENVIRONMENT "${ORVANE_E2E_ENV}"
    TIMEOUT 240
    LABELS xvfb
    RESOURCE_LOCK "orvane_e2e;orvane_pad_section")
# Out-of-range periods are refused before anything starts.
orvane_add_test(NAME test_demo_poll_refused
  COMMAND ${CMAKE_COMMAND} -DDIR=${ORVANE_E2E_DIR} -P ${PROJECT_SOURCE_DIR}/tests/demo/DemoPollRefused.cmake)
orvane_test_properties(test_demo_poll_refused PROPERTIES
    ENVIRONMENT "${ORVANE_E2E_ENV}"
    TIMEOUT 120)
