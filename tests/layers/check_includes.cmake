# cmake -DROOT=<source tree> -P check_includes.cmake
#
# Fails when a layer includes what it must not:
#   unicode/           the C++ standard library and unicode/ only
#   core/              the C++ standard library and core/ only
#   settings/          no Qt; of ours only core/, settings/ and unicode/
#   platform/*         the window layer's interface and shared parts: the C++ standard library
#                      and platform/* only (no toolkit, no backend, nothing else of ours)
#   platform/qt/       Qt and the system; of ours only platform/ (not platform/win32/)
#   platform/win32/    the system, no Qt; of ours only platform/ (not platform/qt/) and
#                      unicode/
#   forms/, app/       no Qt; of ours core/, settings/, platform/* (never a backend's folder),
#                      forms/ and assets/pictures.h
#   assets/pictures.h  the C++ standard library and platform/* only
#
# The tree's own layer test runs it on the source tree; tests/layers/trees holds small trees
# that keep or break each rule, for the checker itself. Called from tests/layers/CMakeLists.txt.
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not given")
endif()

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)

set(problems "")

# Calls `rule` with each include of each source file under `folder`: the variables file, kind
# ("angle" or "quoted") and name are set for it.
macro(check_folder folder rule)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp"
       "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.cc")
  check_files(${rule} ${sources})
endmacro()

# The same for the files directly in `folder` (not in its subfolders).
macro(check_folder_top folder rule)
  file(GLOB sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.cc")
  check_files(${rule} ${sources})
endmacro()

macro(check_files rule)
  foreach(file IN ITEMS ${ARGN})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(kind angle)
      elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(kind quoted)
      else()
        list(APPEND problems "${file}: unreadable include: ${line}")
        continue()
      endif()
      set(name "${CMAKE_MATCH_1}")
      cmake_language(CALL ${rule})
    endforeach()
  endforeach()
endmacro()

function(is_qt result)
  if(name MATCHES "^Q" OR name MATCHES "^qt" OR name MATCHES "/Q")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A layer of the C++ standard library and its own folder alone (`what` names it).
macro(standalone_rule folder what)
  if(kind STREQUAL "angle" AND NOT name IN_LIST standard_headers)
    list(APPEND problems "${file}: <${name}> is not the C++ standard library")
  elseif(kind STREQUAL "quoted" AND NOT name MATCHES "^${folder}/")
    list(APPEND problems "${file}: \"${name}\" is not of ${what}")
  endif()
endmacro()

macro(core_rule)
  standalone_rule(core "the core")
endmacro()

macro(unicode_rule)
  standalone_rule(unicode "unicode/")
endmacro()

macro(settings_rule)
  is_qt(qt)
  if(qt)
    list(APPEND problems "${file}: ${name} is Qt")
  elseif(kind STREQUAL "quoted" AND NOT name MATCHES "^(core|settings|unicode)/")
    list(APPEND problems "${file}: \"${name}\" is neither core/, settings/ nor unicode/")
  endif()
endmacro()

# The interface: no toolkit, no backend, nothing of ours outside it.
macro(interface_rule)
  if(kind STREQUAL "angle" AND NOT name IN_LIST standard_headers)
    list(APPEND problems "${file}: <${name}> is not the C++ standard library")
  elseif(kind STREQUAL "quoted" AND NOT name MATCHES "^platform/[^/]+$")
    list(APPEND problems "${file}: ${name} is not the window layer's interface")
  endif()
endmacro()

# `also`: a folder of ours besides platform/ that the backend may include (none: empty).
macro(platform_rule also)
  if(kind STREQUAL "quoted" AND NOT name MATCHES "^platform/" AND
     ("${also}" STREQUAL "" OR NOT name MATCHES "^${also}/"))
    list(APPEND problems "${file}: ${name} is ours, outside platform/")
  elseif(name MATCHES "^(core|settings|forms|app|tools|assets)/")
    list(APPEND problems "${file}: ${name} is ours, outside platform/")
  endif()
endmacro()

macro(qt_backend_rule)
  platform_rule("")
  if(name MATCHES "^platform/win32/")
    list(APPEND problems "${file}: ${name} is the other backend's")
  endif()
endmacro()

macro(win32_backend_rule)
  platform_rule(unicode)
  is_qt(qt)
  if(qt)
    list(APPEND problems "${file}: ${name} is Qt")
  elseif(name MATCHES "^platform/qt/")
    list(APPEND problems "${file}: ${name} is the other backend's")
  endif()
endmacro()

macro(forms_rule)
  is_qt(qt)
  if(qt)
    list(APPEND problems "${file}: ${name} is Qt")
  elseif(kind STREQUAL "quoted" AND name MATCHES "^platform/.*/")
    list(APPEND problems "${file}: ${name} is a backend's")
  elseif(kind STREQUAL "quoted" AND
         NOT name MATCHES "^(core|settings|platform|forms)/" AND
         NOT name STREQUAL "assets/pictures.h")
    list(APPEND problems "${file}: ${name} is not for the windows")
  endif()
endmacro()

check_folder(unicode unicode_rule)
check_folder(core core_rule)
check_folder(settings settings_rule)
check_folder_top(platform interface_rule)
check_folder(platform/qt qt_backend_rule)
check_folder(platform/win32 win32_backend_rule)
check_folder(forms forms_rule)
check_folder(app forms_rule)
# (The broken trees of the checker's own tests hold only the files of their fault.)
if(EXISTS "${ROOT}/assets/pictures.h")
  check_files(interface_rule "${ROOT}/assets/pictures.h")
endif()

if(problems)
  foreach(problem IN LISTS problems)
    message(STATUS "broken: ${problem}")
  endforeach()
  message(FATAL_ERROR "include rules broken")
endif()
message(STATUS "include rules kept under ${ROOT}")
