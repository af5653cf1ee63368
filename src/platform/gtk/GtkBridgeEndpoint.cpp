#include "platform/gtk/GtkBridgeEndpoint.h"

#include <array>
#include <cstdio>
#include <random>

#include "platform/gtk/GRef.h"
#include "base/WebAddress.h"

namespace ambrelet::gtk {
namespace {

constexpr const char* kScheme = "ambrelet-bridge";
constexpr const char* kBridgeKey = "ambrelet-page-bridge";

// Pages of all views share one process-wide number of committed pages.
unsigned long long g_pages = 0;
// Calls being answered (a call's command may start a nested main loop).
int g_answering = 0;

std::string NewSecret() {
  std::random_device random;
  std::string secret;
  for (int i = 0; i < 8; ++i) {
    char part[5];
    std::snprintf(part, sizeof part, "%04x", static_cast<unsigned>(random() & 0xFFFF));
    secret += part;
  }
  return secret;
}

// The Origin header the engine sends for a request of the page at address:
// "file://" for file pages, the serialised origin for http(s); compared
// through OriginOf so that default ports and case do not matter.
bool IsOriginOf(const char* header, const std::string& address) {
  if (!header) return false;
  if (SchemeOf(address) == "file") return std::string(header) == "file://";
  const auto page = OriginOf(address);
  return page && OriginOf(header) == page;
}

void Finish(WebKitURISchemeRequest* request, int status, const std::string& body, const char* allow_origin) {
  GRef<GInputStream> stream =
      GRef<GInputStream>::Adopt(g_memory_input_stream_new_from_data(g_strdup(body.c_str()), body.size(), g_free));
  GRef<WebKitURISchemeResponse> response =
      GRef<WebKitURISchemeResponse>::Adopt(webkit_uri_scheme_response_new(stream.get(), body.size()));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // Only the page's own origin may read the answer; everyone else gets a
  // network error.
  if (allow_origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

PageBridge::PageBridge() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kScheme, &PageBridge::OnRequest, nullptr, nullptr);
  // Pages of http(s) origins may send their requests here; whether they
  // may read an answer is the endpoint's decision, per request.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              kScheme);
}

PageBridge::~PageBridge() { Attach(nullptr); }

void PageBridge::Attach(WebKitWebView* view) {
  if (view_) g_object_set_data(G_OBJECT(view_), kBridgeKey, nullptr);
  view_ = view;
  if (view_) g_object_set_data(G_OBJECT(view_), kBridgeKey, this);
  OnCommitted({});
}

void PageBridge::OnCommitted(const std::string& address) {
  committed_ = address;
  page_serial_ = ++g_pages;
  secret_.clear();
  secret_given_ = false;
}

void PageBridge::OnRequest(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* self = view ? static_cast<PageBridge*>(g_object_get_data(G_OBJECT(view), kBridgeKey)) : nullptr;
  if (!self) {
    Finish(request, 403, "", nullptr);
    return;
  }
  self->Answer(request);
}

// ambrelet-bridge://hello/, ambrelet-bridge://command/<secret>/?<text>,
// ambrelet-bridge://value/<secret>/?<text>
void PageBridge::AnswerMessage(const std::string& secret, const std::string& text) {
  if (!handler_) return;
  ExternalCaller caller;
  caller.page_url = committed_;
  caller.page_serial = page_serial_;
  // Only the bridge script, in the top frame's own script world, can send
  // messages; the secret ties the message to the page still committed.
  caller.top_frame = secret_given_ && !secret_.empty() && secret == secret_;
  handler_->QX2Command(caller, text);
}

bool PageBridge::Answering() { return g_answering > 0; }

void PageBridge::Answer(WebKitURISchemeRequest* request) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // Markup (<img>, <link>) and no-cors fetches carry no Origin; frames of
  // other origins carry theirs, opaque frames "null".
  const bool own_origin = IsOriginOf(origin, committed_);
  const char* allow = own_origin ? origin : nullptr;

  std::string path = uri.substr(std::string(kScheme).size() + 3);
  const auto query = path.find('?');
  const std::string encoded = query == std::string::npos ? std::string() : path.substr(query + 1);
  path = path.substr(0, query);
  const auto slash = path.find('/');
  const std::string kind = path.substr(0, slash);

  if (kind == "hello") {
    // The top-frame script asks first, before any script of the page runs.
    if (!own_origin || secret_given_) {
      Finish(request, 403, "", nullptr);
      return;
    }
    secret_given_ = true;
    secret_ = NewSecret();
    Finish(request, 200, secret_, allow);
    return;
  }

  std::string secret;
  if (slash != std::string::npos) secret = path.substr(slash + 1, path.find('/', slash + 1) - slash - 1);
  ExternalCaller caller;
  caller.page_url = committed_;
  caller.page_serial = page_serial_;
  caller.top_frame = own_origin && secret_given_ && !secret_.empty() && secret == secret_;
  GChars text(g_uri_unescape_string(encoded.c_str(), nullptr));
  if (kind != "command" && kind != "value") {
    Finish(request, 404, "", nullptr);
    return;
  }
  ExternalResult result;
  {
    // The call is being answered while its command runs.
    struct Mark {
      Mark() { ++g_answering; }
      ~Mark() { --g_answering; }
    } answering;
    if (!handler_) {
      result = {ExternalResult::Status::Refused, {}};
    } else if (!text.get()) {
      result = {ExternalResult::Status::Failed, "the text holds a character that cannot be passed on"};
    } else if (kind == "command") {
      result = handler_->QX2Command(caller, text.str());
    } else {
      result = handler_->QX2GetValue(caller, text.str());
    }
  }
  switch (result.status) {
    case ExternalResult::Status::Done:
      Finish(request, 200, result.text, allow);
      break;
    case ExternalResult::Status::Refused:
      Finish(request, 403, "", allow);
      break;
    case ExternalResult::Status::Failed:
      Finish(request, 500, result.text, allow);
      break;
  }
}

}  // namespace ambrelet::gtk
