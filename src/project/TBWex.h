#pragma once
// The base of every project object. The host window owns every object;
// objects find each other only by name through the host.

#include <optional>
#include <string>
#include <vector>

namespace ambrelet {

class IWidget;
class TObjectHost;

using Lines = std::vector<std::string>;

// Reading modes: the load mode is the first reading of an object (Name and
// Parent take effect), the state mode re-reads keys from a state.
enum ReadMode : int {
  kLoadMode = 0,
  kStateMode = 2,
};

class TBWex {
 public:
  explicit TBWex(TObjectHost& owner) : owner_(owner) {}
  virtual ~TBWex() = default;
  TBWex(const TBWex&) = delete;
  TBWex& operator=(const TBWex&) = delete;

  // Reads the block whose opening line is at index: hands every line up to
  // the closing "end" to ReadKey and leaves index on that "end". Throws when
  // the block is never closed.
  virtual void LoadBlock(const Lines& lines, std::size_t& index, int mode);
  // Interprets one key line; the base ignores it.
  virtual void ReadKey(const std::string& line, int mode);
  // Returns text with its variables replaced.
  virtual std::string ExpandVariables(const std::string& text);

  // The value of a property variable ("<_Name.property_>"); the kinds
  // that have one answer it, every other object answers nullopt. The
  // property name is compared ignoring case.
  virtual std::optional<std::string> PropertyValue(const std::string& property) const;

  // The window control that stands for this object when a lookup names it
  // (FindControl), and the one it lends as parent to the buttons and edit
  // fields whose Parent names it; nullptr for none.
  virtual IWidget* OfferedControl() const { return nullptr; }
  virtual IWidget* OfferedParent() const { return nullptr; }

  TObjectHost& Owner() const { return owner_; }
  const std::string& Name() const { return Name_; }
  void SetName(const std::string& name) { Name_ = name; }

 protected:
  // Moves index to the next line; throws when it runs past the last line
  // (a block whose closing line never comes).
  static void NextLine(const Lines& lines, std::size_t& index);

  std::string Name_;

 private:
  TObjectHost& owner_;
};

}  // namespace ambrelet
