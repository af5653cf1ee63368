#pragma once
// One error style for the whole core: exceptions that carry the product's
// exact message. Callers that must never fail (the command executor)
// catch ambrelet::Error at their single guard.

#include <stdexcept>
#include <string>

namespace ambrelet {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A value that should be a whole number and is not.
class ConversionError : public Error {
 public:
  explicit ConversionError(const std::string& value)
      : Error("'" + value + "' is not a valid integer value"), value_(value) {}
  const std::string& Value() const { return value_; }

 private:
  std::string value_;
};

// A block whose closing line never comes: a reader ran past the last line.
// The loader turns it into a ProjectError naming the block's opening line.
class UnclosedBlockError : public Error {
 public:
  explicit UnclosedBlockError(const std::string& closing)
      : Error("the block is not closed: the file ends before its \"" + closing + "\" line"),
        closing_(closing) {}
  const std::string& Closing() const { return closing_; }

 private:
  std::string closing_;
};

// An error that names where in a project file it happened (1-based line).
class ProjectError : public Error {
 public:
  ProjectError(const std::string& file, int line, const std::string& message)
      : Error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message),
        file_(file), line_(line), reason_(message) {}
  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

}  // namespace ambrelet
