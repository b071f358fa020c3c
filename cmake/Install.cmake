# What a host author gets: both DLLs with their import libraries and export
# definitions, the C header, the host guide, a CMake package so that
# find_package(Orvane) yields imported targets, the sample host's sources
# with a project that builds against that package, and a test kit to run a
# host without a controller. The kit's test doubles stay in a folder of their
# own: the virtual dinput8.dll must never sit beside the engine in bin/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(OrvaneRun INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS OrvaneRun OrvanePad EXPORT OrvaneTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The engine for 64-bit hosts and the proxy for 64-bit games, from the
# 64-bit tree (cmake/Tree64.cmake); OrvaneConfig.cmake makes them
# Orvane::OrvaneRun64 and Orvane::OrvanePad64.
if(ORVANE_X64)
  install(FILES ${ORVANE_X64_BUILD}/src/ship/OrvaneRun.dll ${ORVANE_X64_BUILD}/src/ship/OrvanePad.dll
      DESTINATION ${CMAKE_INSTALL_BINDIR}/x64)
  install(FILES ${ORVANE_X64_BUILD}/lib/libOrvaneRun.dll.a DESTINATION ${CMAKE_INSTALL_LIBDIR}/x64)
  install(FILES cmake/mingw-x86_64.cmake DESTINATION ${CMAKE_INSTALL_DATADIR}/Orvane)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/orvane/OrvaneRun.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane)
install(FILES ${PROJECT_SOURCE_DIR}/src/dll/OrvaneRun.def ${PROJECT_SOURCE_DIR}/src/pad_proxy/OrvanePad.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/tools/demo/sample-profile.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample host, for real controllers (--live) with a profile file.
install(TARGETS orvane_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample host's sources; its profile reader is meant for reuse.
set(ORVANE_SAMPLE_DIR ${CMAKE_INSTALL_DATADIR}/Orvane/sample-host)
install(FILES tools/demo/DemoHost.cpp tools/demo/HostCallbacks.cpp tools/demo/HostCallbacks.h
              tools/demo/EngineLibrary.h tools/demo/DemoRecords.h tools/demo/PadInstall.cpp tools/demo/PadInstall.h tools/demo/ProfileScript.cpp
              tools/demo/ProfileScript.h tools/demo/sample-profile.txt tools/demo/package/CMakeLists.txt
    DESTINATION ${ORVANE_SAMPLE_DIR})
# The driver side of the virtual controller, for the sample host's scenario mode.
install(FILES tools/vjoy/VJoyDriver.cpp tools/vjoy/VJoyDriver.h tools/vjoy/VJoyScript.cpp tools/vjoy/VJoyScript.h
              tools/vjoy/VJoySection.h
    DESTINATION ${ORVANE_SAMPLE_DIR}/vjoy)
install(FILES cmake/mingw-i686.cmake DESTINATION ${CMAKE_INSTALL_DATADIR}/Orvane)

# The test kit: the virtual controller, its player, the target window and
# the script that runs a host with them under Wine.
set(ORVANE_KIT_DIR ${CMAKE_INSTALL_DATADIR}/Orvane/testkit)
install(TARGETS vjoy_dinput8 vjoy_play target_window
    RUNTIME DESTINATION ${ORVANE_KIT_DIR}
    ARCHIVE DESTINATION ${ORVANE_KIT_DIR} COMPONENT kit_import_library EXCLUDE_FROM_ALL)
# The same doubles for 64-bit hosts.
if(ORVANE_X64)
  install(FILES ${ORVANE_X64_BIN}/e2e/dinput8.dll ${ORVANE_X64_BIN}/e2e/vjoy_play.exe
                ${ORVANE_X64_BIN}/e2e/target_window.exe
      DESTINATION ${ORVANE_KIT_DIR}/x64)
endif()
install(PROGRAMS tools/kit/run-under-wine.sh DESTINATION ${ORVANE_KIT_DIR})
install(FILES tools/kit/sample-scenario.txt DESTINATION ${ORVANE_KIT_DIR})

install(EXPORT OrvaneTargets NAMESPACE Orvane:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvaneConfig.cmake.in
    ${CMAKE_BINARY_DIR}/OrvaneConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)
# The package serves 32-bit and 64-bit host projects alike.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvaneConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/OrvaneConfig.cmake ${CMAKE_BINARY_DIR}/OrvaneConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)

# Packaging takes the build as it stands (./orvane package and the tests
# build first), instead of running the whole build, both trees, again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_NAME Orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Orvane-${PROJECT_VERSION}-win32)
include(CPack)
