#pragma once
// What the object model knows of the host window: it owns every project
// object, keeps the registries through which objects find each other by
// name, and answers the values text variables read. The runtime's host
// window (TQXBuilder) is the one implementation.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "project/Registry.h"
#include "project/TBWex.h"

namespace ambrelet {

class TObjectHost {
 public:
  TObjectHost() = default;
  virtual ~TObjectHost() = default;
  TObjectHost(const TObjectHost&) = delete;
  TObjectHost& operator=(const TObjectHost&) = delete;

  // Creates a project object owned by this host.
  template <class T, class... Args>
  T& CreateObject(Args&&... args) {
    return Adopt(std::make_unique<T>(*this, std::forward<Args>(args)...));
  }

  TBWex* FindObject(const std::string& name) const { return ObjectRegistry_.Find(name); }
  ObjectRegistry& Objects() { return ObjectRegistry_; }
  const ObjectRegistry& Objects() const { return ObjectRegistry_; }
  StateRegistry& States() { return StateRegistry_; }
  const StateRegistry& States() const { return StateRegistry_; }

  // The project folder, ending with "/".
  virtual const std::string& BaseFolder() const = 0;
  // The value of a global variable; nullopt when none has that name.
  virtual std::optional<std::string> FindGlobalVar(const std::string& name) const = 0;

  // The name of the state applied last; empty before the first.
  std::string CurrentStateName;
  // Set while the start pages are being opened.
  bool StartupNavigation = false;

 protected:
  template <class T>
  T& Adopt(std::unique_ptr<T> object) {
    T& ref = *object;
    objects_.push_back(std::move(object));
    return ref;
  }
  // Destroys every project object (before the windows they hold go).
  void DestroyObjects() { objects_.clear(); }

 private:
  ObjectRegistry ObjectRegistry_;
  StateRegistry StateRegistry_;
  std::vector<std::unique_ptr<TBWex>> objects_;
};

}  // namespace ambrelet
