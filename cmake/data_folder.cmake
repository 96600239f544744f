# The client finds its data (the settings assets, the page's files, the demo's chapters) beside itself, never at a path
# of the build tree: DATADIR/fpsclient, reached from the folder of the running module by the
# relative path the install puts between them. With static libraries that module is the program,
# so the path starts at BINDIR; with shared ones it is the engine's library, in LIBDIR.
if(BUILD_SHARED_LIBS)
  set(FPS_MODULE_DIR ${CMAKE_INSTALL_FULL_LIBDIR})
  # In the build tree too the shared libraries sit in LIBDIR, at the install's distance from the
  # data; the installed program finds them from its own folder.
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
  file(RELATIVE_PATH FPS_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set(CMAKE_INSTALL_RPATH "$ORIGIN/${FPS_BIN_TO_LIB}")
  set(FPS_BUILD_MODULE_DIRS ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
else()
  set(FPS_MODULE_DIR ${CMAKE_INSTALL_FULL_BINDIR})
  # Where the build tree's programs are.
  set(FPS_BUILD_MODULE_DIRS ${CMAKE_BINARY_DIR}/tests ${CMAKE_BINARY_DIR}/bench
    ${CMAKE_BINARY_DIR}/fuzz ${CMAKE_BINARY_DIR}/apps/fpsclient)
endif()
file(RELATIVE_PATH FPS_MODULE_TO_DATA ${FPS_MODULE_DIR} ${CMAKE_INSTALL_FULL_DATADIR})

# A program run from the build tree finds the source tree's files by the same rule: links to them
# where the rule looks.
foreach(dir ${FPS_BUILD_MODULE_DIRS})
  cmake_path(APPEND dir ${FPS_MODULE_TO_DATA} fpsclient OUTPUT_VARIABLE data)
  cmake_path(NORMAL_PATH data)
  file(MAKE_DIRECTORY ${data})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/resources ${data}/resources SYMBOLIC)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/apps/fpsclient/view ${data}/view SYMBOLIC)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/scenarios/demo ${data}/demo SYMBOLIC)
endforeach()
