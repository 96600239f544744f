# cmake --install puts the client's headers, libraries and a package config under the prefix, so a
# game project can find_package(fpsclient) and link fpsclient::client (or one layer, such as
# fpsclient::fps_engine).
include(CMakePackageConfigHelpers)

set(FPS_CONFIG_DIR lib/cmake/fpsclient)
install(TARGETS ${FPS_CLIENT_LIBRARIES} fps_client EXPORT fpsclientTargets
  ARCHIVE DESTINATION lib LIBRARY DESTINATION lib INCLUDES DESTINATION include/fpsclient)
set_target_properties(fps_client PROPERTIES EXPORT_NAME client)
install(EXPORT fpsclientTargets NAMESPACE fpsclient:: DESTINATION ${FPS_CONFIG_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION share/fpsclient/resources)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/fpsclientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/fpsclientConfig.cmake INSTALL_DESTINATION ${FPS_CONFIG_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/fpsclientConfigVersion.cmake
  VERSION 0.1.0 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/fpsclientConfig.cmake
  ${CMAKE_BINARY_DIR}/fpsclientConfigVersion.cmake DESTINATION ${FPS_CONFIG_DIR})
