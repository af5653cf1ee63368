#pragma once
// The base of every project object. The host window owns every object;
// objects find each other only by name through the host.

#include <optional>
#include <string>
#include <vector>

#include "project/Lines.h"

namespace ambrelet {

class IBrowser;
class IWidget;
class TObjectHost;
struct KindSpec;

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

  // Interprets one key line of the object's block (project/ProjectWalk
  // finds them); the base ignores it.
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
  // The web view that stands for this object when an address bar names
  // it; nullptr for none.
  virtual IBrowser* OfferedBrowser() const { return nullptr; }

  // The description of the object's kind (project/ObjectKinds) when a
  // top-level block makes it; nullptr for the parts blocks are made of
  // (behaviours, action lists, actions, scans, states, globals). Only
  // TBControl sets it, so an object with a kind is a control.
  const KindSpec* Kind() const { return kind_; }

  TObjectHost& Owner() const { return owner_; }
  const std::string& Name() const { return Name_; }
  void SetName(const std::string& name) { Name_ = name; }

 protected:
  std::string Name_;

 private:
  friend class TBControl;
  TBWex(TObjectHost& owner, const KindSpec& kind) : kind_(&kind), owner_(owner) {}

  const KindSpec* kind_ = nullptr;
  TObjectHost& owner_;
};

}  // namespace ambrelet
