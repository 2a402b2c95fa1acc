# How our targets see each other's headers. Sources include headers by their
# folder ("params/MidiCcMap.h"), but no target gets the repository root on its
# include path: each library publishes only its own folder, through a link in
# the build tree, so a file can include another library's header only when its
# target links that library. The layers follow from the links, lowest first:
#   quorl_platform                  platform/ (one backend per system)
#   quorl_params                    params/
#   quorl_engine                    engine/ (sees params/ParameterIndex.h only)
#   quorl_vst                       host/: the host interface and base classes
#   quorl_gui                       gui/: the widget toolkit
#   quorl_plugin                    host/CPlugin, editor/: the plug-in and its panel
#   Quorl, quorl-host, tests, bench on top.
# A library may link only libraries listed above it; tools/ci/check-layers.sh
# checks the includes the same way.

# Warnings as errors on our own code only; targets link this PRIVATE so that
# the options never reach code that is not ours (GoogleTest built from source).
add_library(quorl_warnings INTERFACE)
target_compile_options(quorl_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)

# quorl_expose(<target> <PUBLIC|PRIVATE|INTERFACE> <folder> [FILES <name>...])
#   Puts <folder> (or only the named files of it) on <target>'s include path
#   as "<folder>/...".
function(quorl_expose target scope folder)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "FILES")
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  if(arg_FILES)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(name IN LISTS arg_FILES)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${name} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# quorl_library(<target> <folder>)
#   Makes <target> the library of <folder>: its users see <folder>'s headers,
#   it is built with our warnings. Link the libraries whose headers its own
#   headers include PUBLIC, those only its sources use PRIVATE.
function(quorl_library target folder)
  quorl_expose(${target} PUBLIC ${folder})
  target_link_libraries(${target} PRIVATE quorl_warnings)
endfunction()

# quorl_program(<target> [<folder>...])
#   A program or test of ours: our warnings, and its own folders (for its
#   private headers, e.g. tools/host or tests) on its include path.
function(quorl_program target)
  target_link_libraries(${target} PRIVATE quorl_warnings)
  foreach(folder IN LISTS ARGN)
    quorl_expose(${target} PRIVATE ${folder})
  endforeach()
endfunction()
