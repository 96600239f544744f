# cmake --install puts the client's headers, libraries, program and data under the prefix, with a
# package config and a pkg-config file, so a game project can find_package(fpsclient) and link
# fpsclient::client (or one layer, such as fpsclient::fps_engine), or ask pkg-config for
# fpsclient. Nothing installed names a path of the build tree: the data is found from the
# installed files themselves (cmake/data_folder.cmake).
include(CMakePackageConfigHelpers)

set(FPS_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/fpsclient)
install(TARGETS ${FPS_CLIENT_LIBRARIES} fps_client EXPORT fpsclientTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set_target_properties(fps_client PROPERTIES EXPORT_NAME client)
install(EXPORT fpsclientTargets NAMESPACE fpsclient:: DESTINATION ${FPS_CONFIG_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fpsclient/resources)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/apps/fpsclient/view/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fpsclient/view)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/scenarios/demo/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fpsclient/demo)

set(FPS_DATA_DIR ${CMAKE_INSTALL_DATADIR}/fpsclient)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/fpsclientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/fpsclientConfig.cmake INSTALL_DESTINATION ${FPS_CONFIG_DIR}
  PATH_VARS FPS_DATA_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/fpsclientConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/fpsclientConfig.cmake
  ${CMAKE_BINARY_DIR}/fpsclientConfigVersion.cmake DESTINATION ${FPS_CONFIG_DIR})

# pkg-config: the prefix is found from the .pc file's own folder, so the install may move. The
# libraries go highest layer first, as a static link needs them; with static libraries the
# client's own dependencies are needed by every program, with shared ones only by the libraries.
set(FPS_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH FPS_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${FPS_PC_DIR} ${CMAKE_INSTALL_PREFIX})
set(FPS_PC_LIBS "")
foreach(lib ${FPS_CLIENT_LIBRARIES})
  string(PREPEND FPS_PC_LIBS " -l${lib}")
endforeach()
if(BUILD_SHARED_LIBS)
  set(FPS_PC_REQUIRES "nlohmann_json")
  set(FPS_PC_REQUIRES_PRIVATE "libcurl libssl libcrypto")
  set(FPS_PC_LIBS_PRIVATE "-pthread")
else()
  set(FPS_PC_REQUIRES "nlohmann_json libcurl libssl libcrypto")
  set(FPS_PC_REQUIRES_PRIVATE "")
  set(FPS_PC_LIBS "${FPS_PC_LIBS} -pthread")
  foreach(lib ${CMAKE_DL_LIBS})
    string(APPEND FPS_PC_LIBS " -l${lib}")
  endforeach()
  set(FPS_PC_LIBS_PRIVATE "")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/fpsclient.pc.in ${CMAKE_BINARY_DIR}/fpsclient.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/fpsclient.pc DESTINATION ${FPS_PC_DIR})
