# Installs the kernel as a static library with its internal header, a CMake
# package (find_package(cosdf) -> cosdf::cosdf) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS cosdf EXPORT cosdfTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cosdf)

set(COSDF_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cosdf)
install(EXPORT cosdfTargets NAMESPACE cosdf:: DESTINATION ${COSDF_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cosdfConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/cosdfConfig.cmake
                              INSTALL_DESTINATION ${COSDF_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/cosdfConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cosdfConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/cosdfConfigVersion.cmake
        DESTINATION ${COSDF_CMAKE_DIR})

# The .pc file finds the prefix relative to itself, so the installed tree can
# be moved.
file(RELATIVE_PATH COSDF_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cosdf.pc.in ${CMAKE_CURRENT_BINARY_DIR}/cosdf.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cosdf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
