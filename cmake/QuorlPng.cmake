# libpng for the picture decoder, as the target quorl_png. Linux uses the
# system's libpng and zlib. Debian ships no libpng for mingw, so the Windows
# builds compile Debian's own libpng source package statically (fetched once
# into a cache shared by the build folders) against the mingw zlib: the module
# still depends on system DLLs only.
add_library(quorl_png INTERFACE)
if(NOT WIN32)
  find_package(PNG REQUIRED)
  target_link_libraries(quorl_png INTERFACE PNG::PNG)
  return()
endif()

include(DebianSource)
find_package(ZLIB REQUIRED)
quorl_debian_source(QUORL_PNG_SOURCE_DIR libpng1.6/bookworm)
set(PNG_SHARED OFF CACHE BOOL "" FORCE)
set(PNG_STATIC ON CACHE BOOL "" FORCE)
set(PNG_TESTS OFF CACHE BOOL "" FORCE)
set(PNG_EXECUTABLES OFF CACHE BOOL "" FORCE)
set(PNG_TOOLS OFF CACHE BOOL "" FORCE)
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
add_subdirectory(${QUORL_PNG_SOURCE_DIR} ${CMAKE_BINARY_DIR}/libpng EXCLUDE_FROM_ALL)
# Its folders are not published by its target: pnglibconf.h is generated in
# the build folder.
target_include_directories(quorl_png INTERFACE ${QUORL_PNG_SOURCE_DIR} ${CMAKE_BINARY_DIR}/libpng)
target_link_libraries(quorl_png INTERFACE png_static ZLIB::ZLIB)
