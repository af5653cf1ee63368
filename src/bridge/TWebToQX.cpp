/*
 * Gates the window.external calls that page scripts make and turns them into work on the first
 * host. The constructor fixes the trusted pages once through OwnPages. Each call first passes
 * Admit, which needs the top frame and an own page, and logs a refused page once per page serial.
 * QX2Command splits its text into target, command and parameter and executes a temporary action.
 * QX2GetValue expands text through a temporary action and turns any exception into a Failed
 * result.
 */
#include "bridge/TWebToQX.h"

#include <cstdio>
#include <exception>

#include "behaviour/CommandExecutor.h"
#include "behaviour/TBAction.h"
#include "base/Text.h"
#include "base/WebAddress.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"
#include "runtime/VisibleKinds.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

namespace {

// Caps the text after the first comma and the parameter, counted in UTF-8 characters rather than
// bytes.
constexpr std::size_t kMaxPart = 1000;

// The first count characters of a UTF-8 text (a character is never cut).
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    // Steps over the lead byte, then over continuation bytes (10xxxxxx), so n counts characters:
    // for a two-byte "é" one step moves i by 2.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

QX2CommandParts SplitQX2Command(const std::string& text) {
  QX2CommandParts parts;
  const auto comma = text.find(',');
  std::string rest;
  if (comma == std::string::npos) {
    // Without a comma the whole text, capped, is the command and Target stays empty.
    rest = FirstCharacters(text, kMaxPart);
  } else {
    parts.Target = Trim(text.substr(0, comma));
    rest = FirstCharacters(text.substr(comma + 1), kMaxPart);
  }
  const auto second = rest.find(',');
  if (second == std::string::npos) {
    parts.Command = Trim(rest);
    return parts;
  }
  parts.Command = Trim(rest.substr(0, second));
  parts.Parameter = Trim(FirstCharacters(rest.substr(second + 1), kMaxPart));
  return parts;
}

TWebToQX::TWebToQX(TQXBuilder& first_host, LogSink log)
    : host_(first_host), log_(std::move(log)), trust_(OwnPages(first_host)) {
  // An empty std::function would throw bad_function_call when Admit logs, so stderr takes its
  // place.
  if (!log_) log_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

// Read once, as the project was loaded: a state applied later names other
// start pages, and a start page built from a variable would follow
// whatever that variable becomes; neither may change who is calling.
PageTrust TWebToQX::OwnPages(TQXBuilder& host) {
  PageTrust trust;
  trust.base_folder = host.BaseFolder();
  TBMainWeb& main = host.MainWeb();
  trust.AddAddress(main.ExpandVariables(main.Startpage));
  for (const std::string& origin : main.TrustedOrigins) {
    if (auto normal = OriginOf(origin)) trust.origins.push_back(*normal);
  }
  ForEachOfKind<TBToolWeb>(host.Objects(),
                           [&](TBToolWeb& view) { trust.AddAddress(view.ExpandVariables(view.Startpage)); });
  return trust;
}

bool TWebToQX::Admit(const ExternalCaller& caller) {
  std::string why;
  if (!caller.top_frame) {
    why = "the request did not come from the page's own top-frame script";
  } else if (!trust_.IsOwnPage(caller.page_url)) {
    why = "the page is not one of the application's own";
  } else {
    return true;
  }
  // insert reports true only the first time a serial is seen, so repeated calls from one refused
  // page log a single line.
  if (reported_.insert(caller.page_serial).second) {
    log_(host_.Title() + ": " + kBridgeRefusal + ": " + caller.page_url + " (" + why + ")");
  }
  return false;
}

ExternalResult TWebToQX::QX2Command(const ExternalCaller& caller, const std::string& text) {
  if (!Admit(caller)) return {ExternalResult::Status::Refused, kBridgeRefusal};
  const QX2CommandParts parts = SplitQX2Command(text);
  // Owned by the first host, freed when the call returns.
  TBAction action(host_);
  action.Target = parts.Target;
  action.Command = parts.Command;
  action.Parameter = parts.Parameter;
  Execute(action);
  return {ExternalResult::Status::Done, {}};
}

ExternalResult TWebToQX::QX2GetValue(const ExternalCaller& caller, const std::string& text) {
  if (!Admit(caller)) return {ExternalResult::Status::Refused, kBridgeRefusal};
  try {
    TBAction action(host_);
    return {ExternalResult::Status::Done, action.ExpandVariables(text)};
  } catch (const std::exception& error) {
    return {ExternalResult::Status::Failed, error.what()};
  }
}

}  // namespace ambrelet
