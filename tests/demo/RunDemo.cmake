# Runs the sample host as `./orvane demo` does and checks what its timeline
# shows: each controller change of the scenario followed by what the target
# window and the game received, a consumed stick kept off the game's pad, and
# nothing injected once the host's own window is in front. With -DPOLL=MS
# the demo runs with --poll MS and must say it polls at that period.
set(args)
if(DEFINED POLL)
  set(args --poll ${POLL})
endif()
execute_process(COMMAND wine orvane_demo.exe ${args} WORKING_DIRECTORY ${DIR} TIMEOUT 180
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "Done in")
  message(FATAL_ERROR "the demo failed (${rc}):\n${out}\n${err}")
endif()
if(DEFINED POLL AND NOT out MATCHES "Polling the controllers every ${POLL} ms\nStarting the engine\n")
  message(FATAL_ERROR "the demo did not set the poll period of ${POLL} ms before the start:\n${out}")
endif()
# The sample profile is clean: the engine's check finds nothing in it.
if(NOT out MATCHES "check \"demo\":\n    no findings\n")
  message(FATAL_ERROR "the sample profile has findings, or none were printed:\n${out}")
endif()
string(FIND "${out}" "Timeline" t)
string(FIND "${out}" "Live values the host received in preview" l)
if(t LESS 0 OR l LESS t)
  message(FATAL_ERROR "no timeline:\n${out}")
endif()
math(EXPR n "${l} - ${t}")
string(SUBSTRING "${out}" ${t} ${n} timeline)
string(SUBSTRING "${out}" ${l} -1 live)

# Each entry must come after the one before it.
set(rest "${timeline}")
foreach(expected IN ITEMS
    "joy     button 1 down" "keydown vk=4A" "keyup vk=4A"
    "joy     button 2 down, button 3 down" "keydown vk=10" "keydown vk=4B" "keyup vk=4B" "keyup vk=10"
    "joy     x=-1000" "keydown vk=41" "joy     x=0" "keyup vk=41"
    "joy     y=-1000" "keydown vk=57" "joy     y=0" "keyup vk=57"
    "joy     rx=600, ry=300" "target  pointer" "joy     rx=0, ry=0"
    "joy     button 4 down" "buttondown left" "joy     button 4 up" "buttonup left"
    "joy     slider0=300" "joy     slider0=1000" "keydown vk=46" "joy     slider0=-1000" "keyup vk=46"
    "joy     button 1 down" "keydown vk=4A" "joy     button 5 down" "keyup vk=4A" "keydown vk=4D"
    "joy     button 5 up" "keyup vk=4D" "keydown vk=4A" "joy     button 1 up" "keyup vk=4A"
    "joy     pov0=0" "keydown vk=26" "joy     pov0=9000" "keyup vk=26" "keydown vk=27" "joy     pov0=centre"
    "keyup vk=27"
    "joy     button 6 down" "joy     x=1000" "keydown vk=27" "joy     x=0" "keyup vk=27"
    "joy     button 6 up" "joy     x=1000" "keydown vk=44" "joy     x=0" "keyup vk=44"
    "joy     button 7 down, slider1=800" "buttons=0020" "joy     button 7 up" "buttons=0000"
    "host    the host's window in front")
  string(FIND "${rest}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the timeline lacks \"${expected}\" where it belongs:\n${timeline}")
  endif()
  string(LENGTH "${expected}" len)
  math(EXPR at "${at} + ${len}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()

# Nothing is typed or clicked at the target once the host is in front.
if(rest MATCHES "target  (key|pointer|mousemove|button)")
  message(FATAL_ERROR "input reached the target during the preview:\n${rest}")
endif()
# The sticks drive keys and the pointer: the game never sees them move.
string(FIND "${timeline}" "host    the host's window in front" h)
string(SUBSTRING "${timeline}" 0 ${h} scenario)
if(scenario MATCHES "game    [^\n]* (lx|ly|rx|ry)=-?[1-9]")
  message(FATAL_ERROR "a consumed stick reached the game's pad:\n${timeline}")
endif()
# The right stick at (600, 300) moves the pointer right and down.
if(NOT timeline MATCHES "pointer x=([0-9]+) y=([0-9]+) -> x=([0-9]+) y=([0-9]+)")
  message(FATAL_ERROR "no pointer run:\n${timeline}")
endif()
if(NOT CMAKE_MATCH_3 GREATER CMAKE_MATCH_1 OR NOT CMAKE_MATCH_4 GREATER CMAKE_MATCH_2)
  message(FATAL_ERROR "the pointer did not move right and down: ${CMAKE_MATCH_0}")
endif()
# In preview the host's callbacks see the values and the output it would make.
foreach(expected IN ITEMS "button joy=0 held=00000002" "action demo/main keys: Shift K" "axes   joy=0 x=1000"
                          "action demo/main keys: D" "mouse speed=5,0")
  string(FIND "${live}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the preview lacks \"${expected}\":\n${live}")
  endif()
endforeach()
message(STATUS "demo ok")
