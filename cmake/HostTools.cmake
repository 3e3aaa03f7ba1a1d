# The tools that run at build time, as host::formc, host::embed and
# host::iconpixels. A native build makes them as targets of its own. A cross
# build cannot run what its compiler makes, so it builds tools/ as a separate
# native project inside its build tree and imports the programs from there.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(host_tools_dir "${CMAKE_BINARY_DIR}/host-tools")
  # BUILD_ALWAYS lets the tools' own build decide what changed; the programs
  # are declared as byproducts, so what depends on them runs only when they do.
  ExternalProject_Add(host_tools
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools"
    BINARY_DIR "${host_tools_dir}"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${host_tools_dir}/formc" "${host_tools_dir}/embed" "${host_tools_dir}/iconpixels")
  foreach(tool formc embed iconpixels)
    add_executable(host::${tool} IMPORTED)
    set_target_properties(host::${tool} PROPERTIES IMPORTED_LOCATION "${host_tools_dir}/${tool}")
    add_dependencies(host::${tool} host_tools)
  endforeach()
else()
  add_subdirectory(tools)
  add_executable(host::formc ALIAS formc)
  add_executable(host::embed ALIAS embed)
  add_executable(host::iconpixels ALIAS iconpixels)
endif()
