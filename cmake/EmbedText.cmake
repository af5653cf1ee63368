# Run as a script: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name>
#   -DNAMESPACE=<ns> -P EmbedText.cmake
# Writes a C++ source that defines `const char SYMBOL[]`, the input's bytes
# followed by a NUL, so text resources stay real files in the tree.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} at build time; edit that file instead.\n"
  "namespace ${NAMESPACE} {\n"
  "extern const char ${SYMBOL}[];\n"
  "const char ${SYMBOL}[] = {\n${bytes}0x00};\n"
  "}  // namespace ${NAMESPACE}\n")
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
