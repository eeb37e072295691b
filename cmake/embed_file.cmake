# Writes INPUT as a C++ byte array named SYMBOL (with SYMBOL##Size) into OUTPUT.
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n"
  "namespace kyv {\nextern const unsigned char ${SYMBOL}[] = {\n${_bytes}0x00};\n"
  "extern const std::size_t ${SYMBOL}Size = ${_size};\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
