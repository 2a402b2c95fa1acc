# libsndfile for quorl-host's render and the tests that check what it writes,
# as the target quorl_sndfile; link it with quorl_link_sndfile(<target>).
# Linux uses the system's. Debian ships no libsndfile for mingw, so the Windows
# builds compile Debian's own source package (fetched once into a cache shared
# by the build folders), without the external codec libraries: WAV, AIFF, W64,
# CAF and the other uncompressed formats work; FLAC, Ogg, Opus and MP3 do not.
# There it is a DLL beside each program that uses it, never linked into the
# program: its licence (LGPL) lets users replace it with a build of their own.
add_library(quorl_sndfile INTERFACE)

function(quorl_link_sndfile target)
  target_link_libraries(${target} PRIVATE quorl_sndfile)
  if(WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:sndfile> $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
  target_link_libraries(quorl_sndfile INTERFACE PkgConfig::SNDFILE)
  return()
endif()

include(DebianSource)
quorl_debian_source(QUORL_SNDFILE_SOURCE_DIR libsndfile/bookworm)
# Its options take the values set here; its dated policy settings stay its own.
# Set for its folder only: this file is included at the top level.
set(QUORL_SNDFILE_SETTINGS
  CMAKE_POLICY_DEFAULT_CMP0077=NEW CMAKE_POLICY_DEFAULT_CMP0063=NEW CMAKE_WARN_DEPRECATED=OFF
  BUILD_SHARED_LIBS=ON BUILD_PROGRAMS=OFF BUILD_EXAMPLES=OFF BUILD_TESTING=OFF BUILD_REGTEST=OFF
  ENABLE_EXTERNAL_LIBS=OFF ENABLE_MPEG=OFF ENABLE_CPACK=OFF ENABLE_PACKAGE_CONFIG=OFF
  INSTALL_PKGCONFIG_MODULE=OFF INSTALL_MANPAGES=OFF)
foreach(setting IN LISTS QUORL_SNDFILE_SETTINGS)
  string(REPLACE "=" ";" pair ${setting})
  list(GET pair 0 name)
  list(GET pair 1 value)
  set(${name} ${value})
endforeach()
add_subdirectory(${QUORL_SNDFILE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/libsndfile EXCLUDE_FROM_ALL SYSTEM)
foreach(setting IN LISTS QUORL_SNDFILE_SETTINGS)
  string(REPLACE "=" ";" pair ${setting})
  list(GET pair 0 name)
  unset(${name})
endforeach()
target_link_libraries(quorl_sndfile INTERFACE sndfile)
