# Installs the kernel as a static library with its internal header, a CMake
# package (find_package(cosdf) -> cosdf::cosdf, cosdf_add_conformance_test()),
# a pkg-config file, the conformance check (source, header and data, under
# share/cosdf/conformance) and the command-line tools when they are built.
include(CMakePackageConfigHelpers)

install(TARGETS cosdf EXPORT cosdfTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cosdf)
foreach(tool cosdf-eval cosdf-report)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The checker sits with its own copy of the header, so that it builds
# against whatever copy of the kernel the consumer compiled.
set(COSDF_CONFORMANCE_DIR ${CMAKE_INSTALL_DATADIR}/cosdf/conformance)
install(FILES ${PROJECT_SOURCE_DIR}/conformance/cosdf_conformance.c
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_fp_environment.h
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_batch_shapes.h
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_flag_cases.h
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_data_file.h
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_evaluations.h
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_digests.h
              ${PROJECT_SOURCE_DIR}/conformance/cosdf_conformance.cmake
              ${PROJECT_SOURCE_DIR}/data/discriminating.txt
              ${PROJECT_SOURCE_DIR}/data/edge_cases.txt
              ${PROJECT_SOURCE_DIR}/data/digests.txt
              ${PROJECT_SOURCE_DIR}/math/math_internal.h
        DESTINATION ${COSDF_CONFORMANCE_DIR})

set(COSDF_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cosdf)
install(EXPORT cosdfTargets NAMESPACE cosdf:: DESTINATION ${COSDF_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cosdfConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/cosdfConfig.cmake
                              INSTALL_DESTINATION ${COSDF_CMAKE_DIR}
                              PATH_VARS COSDF_CONFORMANCE_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/cosdfConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cosdfConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/cosdfConfigVersion.cmake
        DESTINATION ${COSDF_CMAKE_DIR})

# The .pc file finds the prefix relative to itself, so the installed tree can
# be moved.
file(RELATIVE_PATH COSDF_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cosdf.pc.in ${CMAKE_CURRENT_BINARY_DIR}/cosdf.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cosdf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
