# fps_layer_includes(TARGET ROOT FOLDER): gives TARGET an include folder in the build tree that
# holds only ROOT/FOLDER, linked under its own name (build/include/TARGET/FOLDER), so
# `#include "FOLDER/x.h"` resolves and nothing else of ROOT does. A target sees another layer's
# headers only through the include folders of the libraries it links, which is how the build keeps
# to the layer table: an upward or sideways include is a missing header.
function(fps_layer_includes target root folder)
  set(view ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${view}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${root}/${folder} ${view}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${view}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/fpsclient>)
endfunction()
