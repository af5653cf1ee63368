#pragma once
// A kind's key readers: one entry per key of its description in
// ObjectKinds, so what a kind reads and what the check pass knows are the
// same list (a unit test compares them).

#include <span>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace ambrelet {

template <class T>
struct KeyReader {
  std::string_view key;
  void (*read)(T& object, const std::string& value, int mode);
};

// Readers for keys that only store their value in a field: a text, a
// number (StrToInt: a bad number throws ConversionError) or a flag.
template <auto Field, class T>
void ReadTextKey(T& object, const std::string& value, int /*mode*/) {
  object.*Field = value;
}
template <auto Field, class T>
void ReadNumberKey(T& object, const std::string& value, int /*mode*/) {
  object.*Field = StrToInt(value);
}
template <auto Field, class T>
void ReadFlagKey(T& object, const std::string& value, int /*mode*/) {
  object.*Field = FlagOf(value);
}

// Hands the value of line to the reader of its key; a key the kind does
// not know is ignored.
template <class T>
void ReadKeyWith(std::span<const KeyReader<T>> readers, T& object, const std::string& line,
                 int mode) {
  const std::string key = KeyOf(line);
  for (const KeyReader<T>& reader : readers) {
    if (reader.key == key) {
      reader.read(object, ValueOf(line), mode);
      return;
    }
  }
}

}  // namespace ambrelet
