# cmake -DROOT=DIR -P check_includes.cmake: checks the layering of the tree at
# DIR by its #include lines. The library (lib/) and the program (src/) include
# only the C++ standard library and their own headers, with the widget set
# boundary (widgetset/WidgetSet.h); a widget set includes the boundary, its
# own folder's headers and whatever its platform needs, but none of the
# library's headers. Prints every include that breaks this and fails.
cmake_minimum_required(VERSION 3.25)

set(standard algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare complex concepts condition_variable cstddef cstdint cstdio cstdlib cstring
  ctime cwchar cwctype deque exception filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory mutex new
  numbers numeric optional ostream queue random ranges ratio regex set span sstream stack stdexcept
  streambuf string string_view system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility variant vector version)

set(faults "")

function(check_file file allowed_quoted allow_any_system)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<([^>]+)>")
      if(NOT allow_any_system AND NOT CMAKE_MATCH_1 IN_LIST standard)
        list(APPEND faults "${file}: <${CMAKE_MATCH_1}> is not a standard C++ header")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      if(NOT CMAKE_MATCH_1 IN_LIST allowed_quoted)
        list(APPEND faults "${file}: \"${CMAKE_MATCH_1}\" is not a header it may include")
      endif()
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

function(names_in out)
  set(names "")
  foreach(dir IN LISTS ARGN)
    file(GLOB headers RELATIVE "${dir}" "${dir}/*.h")
    list(APPEND names ${headers})
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

names_in(portable "${ROOT}/lib" "${ROOT}/src")
list(APPEND portable WidgetSet.h)
file(GLOB portable_files "${ROOT}/lib/*.h" "${ROOT}/lib/*.cpp" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
foreach(file IN LISTS portable_files)
  check_file("${file}" "${portable}" FALSE)
endforeach()

# The code widget sets share includes only the standard library and itself.
names_in(common "${ROOT}/widgetset/common")
file(GLOB common_files "${ROOT}/widgetset/common/*.h" "${ROOT}/widgetset/common/*.cpp")
foreach(file IN LISTS common_files)
  check_file("${file}" "${common}" FALSE)
endforeach()
list(TRANSFORM common PREPEND "common/")

file(GLOB widget_sets LIST_DIRECTORIES true "${ROOT}/widgetset/*")
list(REMOVE_ITEM widget_sets "${ROOT}/widgetset/common")
foreach(set_dir IN LISTS widget_sets)
  if(NOT IS_DIRECTORY "${set_dir}")
    continue()
  endif()
  names_in(own "${set_dir}")
  list(APPEND own WidgetSet.h ${common})
  file(GLOB set_files "${set_dir}/*.h" "${set_dir}/*.cpp")
  foreach(file IN LISTS set_files)
    check_file("${file}" "${own}" TRUE)
  endforeach()
endforeach()

if(NOT portable_files)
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
message(STATUS "The library, the program and the widget sets include only what their layers may")
