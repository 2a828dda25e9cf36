# Writes OUTPUT: a C++ source holding each PNG of ICONS (a ;-list) as bytes,
# listed by olvane::shell::embedded_icons().
set(body "// Generated from icons/ by embed_icons.cmake.\n#include \"shell/embedded_icons.h\"\n\nnamespace olvane::shell {\nnamespace {\n")
set(table "")
set(index 0)
foreach(icon IN LISTS ICONS)
  file(READ "${icon}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kIcon${index}[] = {${bytes}};\n")
  string(APPEND table "    {kIcon${index}, sizeof kIcon${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "const EmbeddedIcon kIcons[] = {\n${table}};\n}  // namespace\n\nstd::span<const EmbeddedIcon> embedded_icons() { return kIcons; }\n\n}  // namespace olvane::shell\n")
file(WRITE "${OUTPUT}" "${body}")
