# cmake -DROOT=DIR -P check_includes.cmake: checks the layering of the tree at
# DIR by the #include lines of every C++ file in it. The layers, from the
# bottom:
#   widgetset/WidgetSet.h  the boundary: the C++ standard library only;
#   widgetset/ResourceNames.h  the resources' names, with the boundary: the
#                          library and the widget sets agree on them, and the
#                          build tools write what they name;
#   widgetset/common/      code the widget sets share, free of any platform:
#                          the standard library, the boundary and its own headers;
#   lib/                   the component library: the standard library, the
#                          boundary and its own headers, nothing of src/;
#   src/                   the program: all of that and its own headers;
#   widgetset/<set>/       one widget set: anything of its platform, the
#                          boundary, widgetset/common/ and its own headers,
#                          nothing of the library, the program or another set;
#   tools/<tool>/          build tools: the standard library, their own
#                          headers, the library's, tools/common/'s (their one
#                          main) and the resources' names;
#   tests/, bench/         anything of their platform and any header of the tree;
#                          a test stands in the folder of what it tests:
#                          tests/lib, src, tools, fuzz, widgetset/<set>, or
#                          tests/support for what they share.
# A C++ file outside these folders, or a quoted include that names no header
# of the tree, is a fault too. Prints every fault and fails.
cmake_minimum_required(VERSION 3.25)

set(standard algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare complex concepts condition_variable cstddef cstdint cstdio cstdlib cstring
  ctime cwchar cwctype deque exception filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory mutex new
  numbers numeric optional ostream queue random ranges ratio regex set span sstream stack stdexcept
  streambuf string string_view system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility variant vector version)

set(faults "")

# check_file(FILE ALLOWED_QUOTED ANY_SYSTEM): ALLOWED_QUOTED lists the header
# names FILE may include in quotes; ANY_SYSTEM lets it include any <header>.
function(check_file file allowed_quoted any_system)
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<([^>]+)>")
      if(NOT any_system AND NOT CMAKE_MATCH_1 IN_LIST standard)
        list(APPEND faults "${shown}: <${CMAKE_MATCH_1}> is not a standard C++ header")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      get_filename_component(name "${CMAKE_MATCH_1}" NAME)
      if(NOT name IN_LIST allowed_quoted)
        list(APPEND faults "${shown}: \"${CMAKE_MATCH_1}\" is not a header it may include")
      endif()
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# The names of the headers under each folder given, at any depth.
function(headers_in out)
  set(names "")
  foreach(dir IN LISTS ARGN)
    # A header.h.in is written into the build tree as header.h at configure time.
    file(GLOB_RECURSE headers "${dir}/*.h" "${dir}/*.h.in")
    foreach(header IN LISTS headers)
      get_filename_component(name "${header}" NAME)
      string(REGEX REPLACE "\\.in$" "" name "${name}")
      list(APPEND names "${name}")
    endforeach()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(sources_in out)
  set(globs "")
  foreach(dir IN LISTS ARGN)
    list(APPEND globs "${dir}/*.h" "${dir}/*.hpp" "${dir}/*.cpp" "${dir}/*.cc")
  endforeach()
  file(GLOB_RECURSE files ${globs})
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

set(boundary WidgetSet.h ResourceNames.h)
headers_in(library "${ROOT}/lib")
headers_in(program "${ROOT}/src")
headers_in(common "${ROOT}/widgetset/common")
headers_in(tool_common "${ROOT}/tools/common")
# The refusal test's tree breaks every rule on purpose; it is data, not code.
set(data_dir "${ROOT}/tests/layering/leaky")
headers_in(tree "${ROOT}/lib" "${ROOT}/src" "${ROOT}/widgetset" "${ROOT}/tools" "${ROOT}/tests" "${ROOT}/bench")

function(is_data file out)
  string(FIND "${file}" "${data_dir}/" at)
  if(at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(checked "")
macro(check_layer files quoted any_system)
  foreach(file IN LISTS ${files})
    is_data("${file}" data)
    if(NOT data)
      check_file("${file}" "${quoted}" ${any_system})
      list(APPEND checked "${file}")
    endif()
  endforeach()
endmacro()

file(GLOB boundary_files "${ROOT}/widgetset/WidgetSet.h" "${ROOT}/widgetset/ResourceNames.h")
check_layer(boundary_files "" FALSE)
sources_in(common_files "${ROOT}/widgetset/common")
check_layer(common_files "${boundary};${common}" FALSE)
sources_in(library_files "${ROOT}/lib")
check_layer(library_files "${boundary};${library}" FALSE)
# The code compiled beside the embedded resources stands with the library.
sources_in(resource_files "${ROOT}/resources")
check_layer(resource_files "${boundary};${library}" FALSE)
sources_in(program_files "${ROOT}/src")
check_layer(program_files "${boundary};${library};${program}" FALSE)

file(GLOB set_dirs LIST_DIRECTORIES true "${ROOT}/widgetset/*")
foreach(set_dir IN LISTS set_dirs)
  if(IS_DIRECTORY "${set_dir}" AND NOT set_dir STREQUAL "${ROOT}/widgetset/common")
    headers_in(own "${set_dir}")
    sources_in(set_files "${set_dir}")
    check_layer(set_files "${boundary};${common};${own}" TRUE)
  endif()
endforeach()

file(GLOB tool_dirs LIST_DIRECTORIES true "${ROOT}/tools/*")
foreach(tool_dir IN LISTS tool_dirs)
  if(IS_DIRECTORY "${tool_dir}")
    headers_in(own "${tool_dir}")
    sources_in(tool_files "${tool_dir}")
    check_layer(tool_files "${library};${tool_common};ResourceNames.h;${own}" FALSE)
  endif()
endforeach()

# The tests stand in folders named after what they test, as the tree is laid
# out: the library, the program, the tools, one widget set, the fuzzer; and
# the support they share.
sources_in(test_files "${ROOT}/tests")
foreach(file IN LISTS test_files)
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  is_data("${file}" data)
  if(data OR shown MATCHES "^tests/(support|lib|src|tools|fuzz)/")
    continue()
  endif()
  if(NOT shown MATCHES "^tests/widgetset/([^/]+)/" OR NOT IS_DIRECTORY "${ROOT}/widgetset/${CMAKE_MATCH_1}")
    list(APPEND faults "${shown}: stands in no folder of a layer's tests")
  endif()
endforeach()
sources_in(bench_files "${ROOT}/bench")
list(APPEND test_files ${bench_files})
check_layer(test_files "${tree}" TRUE)

# Every C++ file of the tree belongs to a layer above; the build trees and
# what git keeps are not the tree's.
file(GLOB top RELATIVE "${ROOT}" LIST_DIRECTORIES true "${ROOT}/*")
set(top_dirs "")
foreach(entry IN LISTS top)
  if(NOT entry STREQUAL "build" AND NOT entry MATCHES "^\\.")
    list(APPEND top_dirs "${ROOT}/${entry}")
  endif()
endforeach()
sources_in(all_files ${top_dirs})
file(GLOB loose "${ROOT}/*.h" "${ROOT}/*.hpp" "${ROOT}/*.cpp" "${ROOT}/*.cc")
foreach(file IN LISTS all_files loose)
  is_data("${file}" data)
  if(NOT file IN_LIST checked AND NOT data)
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    list(APPEND faults "${shown}: belongs to no layer")
  endif()
endforeach()

if(NOT library_files OR NOT program_files)
  message(FATAL_ERROR "no sources under ${ROOT}/lib or ${ROOT}/src")
endif()
# Each fault on a line of its own: an error message would be wrapped at
# whatever width the paths give.
if(faults)
  foreach(fault IN LISTS faults)
    message(NOTICE "${fault}")
  endforeach()
  message(FATAL_ERROR "The layering is broken: the includes above break it")
endif()
list(LENGTH checked files)
message(STATUS "${files} C++ files include only what their layers may")
