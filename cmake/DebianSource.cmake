# Debian source packages for libraries that Debian does not ship built for
# the mingw targets: fetched and unpacked at configure time by
# tools/ci/debian-source.sh, once per package version, into a cache shared by
# every build folder.
#
#   include(DebianSource)
#   quorl_debian_source(PNG_SOURCE_DIR libpng1.6/bookworm)
#   add_subdirectory(${PNG_SOURCE_DIR} ${CMAKE_BINARY_DIR}/libpng EXCLUDE_FROM_ALL)
set(QUORL_DEBIAN_SOURCE_CACHE "${PROJECT_SOURCE_DIR}/build/debian-sources"
    CACHE PATH "Where Debian source packages are unpacked for the cross builds")
set(QUORL_DEBIAN_SOURCE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../tools/ci/debian-source.sh")

# Sets <out_var> to the unpacked source folder of <package>[/<suite>].
function(quorl_debian_source out_var package)
  execute_process(
    COMMAND bash "${QUORL_DEBIAN_SOURCE_SCRIPT}" "${package}" "${QUORL_DEBIAN_SOURCE_CACHE}"
    OUTPUT_VARIABLE dir
    ERROR_VARIABLE log
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "Debian source package ${package} is not available:\n${log}")
  endif()
  message(STATUS "Debian source ${package}: ${dir}")
  set(${out_var} "${dir}" PARENT_SCOPE)
endfunction()
