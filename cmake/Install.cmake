# What a host author gets: both DLLs with their import libraries and export
# definitions, the C header, the host guide, and a CMake package so that
# find_package(Orvane) yields imported targets. Test doubles (the virtual
# controller, the target window, the game probe) are never installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(OrvaneRun INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS OrvaneRun OrvanePad EXPORT OrvaneTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/orvane/OrvaneRun.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane)
install(FILES ${PROJECT_SOURCE_DIR}/src/frame/OrvaneRun.def ${PROJECT_SOURCE_DIR}/src/pad_proxy/OrvanePad.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/tools/demo/sample-profile.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample host, for real controllers (--live) with a profile file.
install(TARGETS orvane_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT OrvaneTargets NAMESPACE Orvane:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvaneConfig.cmake.in
    ${CMAKE_BINARY_DIR}/OrvaneConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvaneConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvaneConfig.cmake ${CMAKE_BINARY_DIR}/OrvaneConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_NAME Orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Orvane-${PROJECT_VERSION}-win32)
include(CPack)
