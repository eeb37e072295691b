# Writes OUTPUT, a header with one constant for each catalogue message that
# carries a name: a line "#name kSomeName" right above the message's line in
# INPUT (the catalogue reader skips it as a comment). A number given to two
# texts stops the build: the reader would keep one of them silently, and the
# places that name the other would show a text that is not theirs. The header
# holds only names and numbers and is replaced only when they change, so that
# editing a message's text rebuilds nothing that refers to it.
cmake_minimum_required(VERSION 3.25)
# Read as a list of lines: the characters that a CMake list would take apart
# matter in no line this script reads beyond its number.
file(READ "${INPUT}" _text)
string(REGEX REPLACE "[][;\\]" "_" _text "${_text}")
string(REPLACE "\r" "" _text "${_text}")
string(REPLACE "\n" ";" _lines "${_text}")
set(_body "")
set(_pending "")
set(_names "")
set(_line_number 0)
set(_numbers "")
foreach(_line IN LISTS _lines)
  math(EXPR _line_number "${_line_number} + 1")
  if(_line MATCHES "^([0-9]+)\t")
    set(_number "${CMAKE_MATCH_1}")
    if("${_number}" IN_LIST _numbers)
      message(FATAL_ERROR "${INPUT}:${_line_number}: message ${_number} is given two texts")
    endif()
    list(APPEND _numbers "${_number}")
  endif()
  if(_line MATCHES "^#name[ ]+(.*)$")
    set(_name "${CMAKE_MATCH_1}")
    if(NOT _name MATCHES "^k[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${INPUT}:${_line_number}: \"${_name}\" is not a constant's name")
    endif()
    if(_pending)
      message(FATAL_ERROR "${INPUT}:${_line_number}: ${_pending} names no message")
    endif()
    if("${_name}" IN_LIST _names)
      message(FATAL_ERROR "${INPUT}:${_line_number}: ${_name} names two messages")
    endif()
    list(APPEND _names "${_name}")
    set(_pending "${_name}")
  elseif(_line MATCHES "^#" OR _line STREQUAL "")
    if(_pending)
      message(FATAL_ERROR "${INPUT}:${_line_number}: ${_pending} names no message")
    endif()
  elseif(_pending)
    if(NOT _line MATCHES "^([0-9]+)\t")
      message(FATAL_ERROR "${INPUT}:${_line_number}: ${_pending} names no numbered message")
    endif()
    string(APPEND _body "inline constexpr int32_t ${_pending} = ${CMAKE_MATCH_1};\n")
    set(_pending "")
  endif()
endforeach()
if(_pending)
  message(FATAL_ERROR "${INPUT}: ${_pending} names no message")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// The numbers of the catalogue messages that the code names, generated from\n"
  "// resources/messages.txt (its \"#name\" lines); do not edit.\n"
  "#pragma once\n\n#include <cstdint>\n\nnamespace kyv {\n\n${_body}\n}  // namespace kyv\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
