# The end-to-end folder ${ORVANE_E2E_DIR}: copies of the shipped DLLs beside
# the test-double dinput8.dll and the helper programs. The copies are without
# debug sections, as the package ships them: Wine reads a DLL's sections
# whole into memory, so the build tree's debug information would count as
# the engine's working set in the benchmarks.
set(E2E_COPIES ${ORVANE_E2E_DIR}/OrvaneRun.dll)
add_custom_command(OUTPUT ${ORVANE_E2E_DIR}/OrvaneRun.dll
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_E2E_DIR}
  COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:OrvaneRun> ${ORVANE_E2E_DIR}/OrvaneRun.dll
  DEPENDS OrvaneRun $<TARGET_FILE:OrvaneRun>)
if(TARGET OrvanePad)
  add_custom_command(OUTPUT ${ORVANE_E2E_DIR}/xinput1_3.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_E2E_DIR}
    COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:OrvanePad> ${ORVANE_E2E_DIR}/xinput1_3.dll
    DEPENDS OrvanePad $<TARGET_FILE:OrvanePad>)
  list(APPEND E2E_COPIES ${ORVANE_E2E_DIR}/xinput1_3.dll)
endif()
add_custom_target(e2e_folder ALL DEPENDS ${E2E_COPIES})
add_dependencies(e2e_folder vjoy_dinput8 vjoy_play target_window game_probe)
# The demo and the soak run from the same folder.
add_dependencies(orvane_demo e2e_folder)
add_dependencies(orvane_soak e2e_folder)

