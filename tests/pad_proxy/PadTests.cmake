# The pad proxy's tests, for each bitness from one source (the 64-bit tree's
# names end in "_x64", see ORVANE_TEST_SUFFIX).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PAD_LOCK orvane_pad_section64)
  set(PAD_OBJDUMP x86_64-w64-mingw32-objdump)
  set(PAD_FORMAT pei-x86-64)
else()
  set(PAD_LOCK orvane_pad_section)
  set(PAD_OBJDUMP i686-w64-mingw32-objdump)
  set(PAD_FORMAT pei-i386)
endif()

orvane_test(test_pad_proxy
  SOURCES pad_proxy/SlotToXInputTest.cpp pad_proxy/PadProxyTest.cpp pad_proxy/PadProxyConcurrencyTest.cpp
  LIBS orvane_padproxy)

# The game side: OrvanePad.dll beside the game under the system XInput file
# names (and one name no system library has), in a folder of its own so the
# copies shadow nothing else.
set(PAD_GAME_DIR ${ORVANE_OUTPUT_DIR}/padgame)
set(PAD_GAME_DLLS)
foreach(name xinput1_3 xinput1_4 xinput9_1_0 xinput_orvane_none)
  add_custom_command(OUTPUT ${PAD_GAME_DIR}/${name}.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PAD_GAME_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:OrvanePad> ${PAD_GAME_DIR}/${name}.dll
    DEPENDS OrvanePad $<TARGET_FILE:OrvanePad>)
  list(APPEND PAD_GAME_DLLS ${PAD_GAME_DIR}/${name}.dll)
endforeach()
add_custom_target(pad_game_dlls ALL DEPENDS ${PAD_GAME_DLLS})
orvane_test(test_pad_game
  SOURCES pad_proxy/PadGameTest.cpp
  LIBS orvane_padproxy orvane_padmap_writer)
set_target_properties(test_pad_game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAD_GAME_DIR})
add_dependencies(test_pad_game pad_game_dlls)
orvane_wine_env(PAD_GAME_ENV OVERRIDES ${ORVANE_WINE_OVERRIDES_PADGAME})
# Wine implements the XInput names itself: only this override makes the
# game load the copies from its folder.
orvane_test_properties(test_pad_game PROPERTIES
  WORKING_DIRECTORY ${PAD_GAME_DIR}
  ENVIRONMENT "${PAD_GAME_ENV}")
orvane_test_properties(test_pad_proxy test_pad_game PROPERTIES RESOURCE_LOCK ${PAD_LOCK})

# Checked on the build machine, not under Wine.
orvane_add_test(NAME test_pad_exports
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/pad_proxy/check_exports.sh $<TARGET_FILE:OrvanePad> ${PAD_OBJDUMP} ${PAD_FORMAT})
