# fps_layer_includes(TARGET ROOT FOLDER [PATH]): gives TARGET an include folder in the build tree
# that holds only ROOT/FOLDER, linked as PATH (by default fpsclient/FOLDER, where the install puts
# its headers), so `#include "fpsclient/FOLDER/x.h"` resolves and nothing else of ROOT does. A
# target sees another layer's headers only through the include folders of the libraries it links,
# which is how the build keeps to the layer table: an upward or sideways include is a missing
# header.
function(fps_layer_includes target root folder)
  set(path fpsclient/${folder})
  if(ARGC GREATER 3)
    set(path ${ARGV3})
  endif()
  set(view ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${view}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${root}/${folder} ${view}/${path} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${view}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()
