#pragma once
// The object page scripts reach as window.external: QX2Command runs an
// action given as "target, command, parameter", QX2GetValue expands a text.
// Both act on the application's first host window, whichever view the page
// is in, and only for the top frame of one of the application's own pages.

#include <functional>
#include <string>
#include <unordered_set>

#include "bridge/PageTrust.h"
#include "platform/ports/IBrowser.h"

namespace ambrelet {

class TQXBuilder;

// What the script sees when a call is refused.
inline constexpr const char* kBridgeRefusal = "window.external is not available for this page";

// A QX2Command text split by its commas.
struct QX2CommandParts {
  std::string Target;
  std::string Command;
  std::string Parameter;
};

// Target before the first comma (trimmed; empty without a comma); of the
// rest (at most 1000 characters) the command before its first comma and
// the parameter after it (at most 1000 characters), both trimmed; further
// commas stay in the parameter.
QX2CommandParts SplitQX2Command(const std::string& text);

class TWebToQX : public IExternalHandler {
 public:
  using LogSink = std::function<void(const std::string&)>;
  // log receives one line per refused page; by default it goes to stderr.
  explicit TWebToQX(TQXBuilder& first_host, LogSink log = {});

  ExternalResult QX2Command(const ExternalCaller& caller, const std::string& text) override;
  ExternalResult QX2GetValue(const ExternalCaller& caller, const std::string& text) override;

  // The pages this application counts as its own: the project folder, the
  // origins of the start pages as the project was loaded (globals expanded
  // then) and the TrustedOrigins of the main view.
  const PageTrust& Trust() const { return trust_; }
  static PageTrust OwnPages(TQXBuilder& host);

 private:
  // False (after reporting the page once) when the caller may not call.
  bool Admit(const ExternalCaller& caller);

  TQXBuilder& host_;
  LogSink log_;
  const PageTrust trust_;
  std::unordered_set<unsigned long long> reported_;
};

}  // namespace ambrelet
