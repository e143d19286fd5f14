# SPDX-License-Identifier: GPL-3.0-or-later
# The library that programs and scripts link: the layers text, translate, input,
# output, kanji and converter in one shared library, libkvt.so.1, and the same
# objects in one static library, libkvt.a. The shared library exports only the
# public API (include/kvt/kvt.h; cmake/libkvt.map lists it). The layers' static
# libraries are compiled as position-independent code for it (kvt_layer).
include(GNUInstallDirs)
set(KVT_LIBRARY_LAYERS text translate input output kanji converter)
set(KVT_LIBRARY_OBJECTS)
foreach(layer ${KVT_LIBRARY_LAYERS})
  list(APPEND KVT_LIBRARY_OBJECTS $<TARGET_OBJECTS:kvt_${layer}>)
endforeach()

# The soname's number changes with every change of the ABI.
set(KVT_SOVERSION 1)

add_library(kvt_shared SHARED ${KVT_LIBRARY_OBJECTS})
add_library(kvt_static STATIC ${KVT_LIBRARY_OBJECTS})
foreach(target kvt_shared kvt_static)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kvt EXPORT_NAME ${target})
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
set_target_properties(kvt_shared PROPERTIES
  EXPORT_NAME kvt
  VERSION ${PROJECT_VERSION}
  SOVERSION ${KVT_SOVERSION}
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/libkvt.map)
set_target_properties(kvt_static PROPERTIES EXPORT_NAME kvt_static)
target_link_options(kvt_shared PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/libkvt.map)
# clang leaves the sanitizers' run-time out of a shared library.
if(NOT KVT_BUILD_FUZZ)
  target_link_options(kvt_shared PRIVATE -Wl,--no-undefined)
endif()
# The loader of the libkkc module, and the threads that translate lines.
target_link_libraries(kvt_shared PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
target_link_libraries(kvt_static INTERFACE ${CMAKE_DL_LIBS} Threads::Threads)
