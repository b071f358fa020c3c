# The Wine environment every program of this build runs in, written once:
# CTest's test properties take the lists below, and ./orvane sources the
# shell file written from the same values (wine-env.sh in the build folder).
set(ORVANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the tests")
set(ORVANE_WINEARCH win32 CACHE STRING "WINEARCH of the tests' prefix")
# The 64-bit pad proxy's tests run in a 64-bit prefix of their own.
set(ORVANE_WINEPREFIX64 ${CMAKE_BINARY_DIR}/wineprefix64)
set(ORVANE_WINEDEBUG -all)
# No .NET or HTML engine installs into a fresh prefix.
set(ORVANE_WINE_OVERRIDES "mscoree,mshtml=")
# Wine takes the folder's test-double dinput8.dll and the pad proxy as
# xinput1_3.dll only with this override (the end-to-end folder).
set(ORVANE_WINE_OVERRIDES_E2E "dinput8,xinput1_3=n,b")
# The pad proxy under every system XInput name (the game-side tests).
set(ORVANE_WINE_OVERRIDES_PADGAME "xinput1_3,xinput1_4,xinput9_1_0=n,b")
# The pad proxy under Wine's own XInput name (its benchmark).
set(ORVANE_WINE_OVERRIDES_PADBENCH "xinput1_3=n,b")

# The loader of this tree's programs. Debian's `wine` takes the 32-bit loader
# whenever wine32 is installed, and a machine that cannot run 32-bit programs
# has no working one: the 64-bit tree calls the 64-bit loader directly,
# through shims named like Wine's commands first on its tests' PATH, so every
# script and program of its tests that says `wine` gets that loader.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(ORVANE_WINE64_LOADER wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
  find_program(ORVANE_WINE64_LOADER wine64)
  if(NOT ORVANE_WINE64_LOADER)
    set(ORVANE_WINE64_LOADER wine64)
  endif()
  set(ORVANE_WINE_BIN ${CMAKE_BINARY_DIR}/wine64-bin)
  foreach(shim "wine|" "wineboot|wineboot" "winepath|winepath")
    string(REPLACE "|" ";" shim "${shim}")
    list(GET shim 0 name)
    list(GET shim 1 program)
    file(WRITE ${ORVANE_WINE_BIN}/${name}.new "#!/bin/sh\nexec '${ORVANE_WINE64_LOADER}' ${program} \"$@\"\n")
    file(COPY_FILE ${ORVANE_WINE_BIN}/${name}.new ${ORVANE_WINE_BIN}/${name} ONLY_IF_DIFFERENT)
    file(CHMOD ${ORVANE_WINE_BIN}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  set(ORVANE_WINE ${ORVANE_WINE_BIN}/wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_WINE})
  set(ORVANE_WINE_PATH "PATH=${ORVANE_WINE_BIN}:$ENV{PATH}")
else()
  set(ORVANE_WINE_BIN "")
  set(ORVANE_WINE wine)
  set(ORVANE_WINE_PATH "")
endif()

# orvane_wine_env(<out> [PREFIX p] [ARCH a] [OVERRIDES o]): the environment
# list of a test, by default the build's prefix without folder overrides.
function(orvane_wine_env out)
  cmake_parse_arguments(W "" "PREFIX;ARCH;OVERRIDES" "" ${ARGN})
  if(NOT W_PREFIX)
    set(W_PREFIX ${ORVANE_WINEPREFIX})
  endif()
  if(NOT W_ARCH)
    set(W_ARCH ${ORVANE_WINEARCH})
  endif()
  if(NOT W_OVERRIDES)
    set(W_OVERRIDES ${ORVANE_WINE_OVERRIDES})
  endif()
  set(${out} "WINEPREFIX=${W_PREFIX}" "WINEARCH=${W_ARCH}" "WINEDEBUG=${ORVANE_WINEDEBUG}"
      "WINEDLLOVERRIDES=${W_OVERRIDES}" ${ORVANE_WINE_PATH} PARENT_SCOPE)
endfunction()

orvane_wine_env(ORVANE_TEST_ENV)
# Whatever runs in the end-to-end folder.
orvane_wine_env(ORVANE_E2E_ENV OVERRIDES ${ORVANE_WINE_OVERRIDES_E2E})

# The script's copy (each tree writes its own). A WINEDEBUG or
# WINEDLLOVERRIDES already set by the caller wins, as before.
file(WRITE ${CMAKE_BINARY_DIR}/wine-env.sh.new
"# Written by cmake/WineEnv.cmake; ./orvane sources it.
export WINEPREFIX='${ORVANE_WINEPREFIX}'
export WINEARCH='${ORVANE_WINEARCH}'
WINEPREFIX64='${ORVANE_WINEPREFIX64}'
export WINEDEBUG=\${WINEDEBUG:-${ORVANE_WINEDEBUG}}
export WINEDLLOVERRIDES=\${WINEDLLOVERRIDES:-'${ORVANE_WINE_OVERRIDES}'}
ORVANE_WINE_OVERRIDES_E2E='${ORVANE_WINE_OVERRIDES_E2E}'
ORVANE_WINE_OVERRIDES_PADBENCH='${ORVANE_WINE_OVERRIDES_PADBENCH}'
ORVANE_WINE_BIN='${ORVANE_WINE_BIN}'
")
configure_file(${CMAKE_BINARY_DIR}/wine-env.sh.new ${CMAKE_BINARY_DIR}/wine-env.sh COPYONLY)
