#pragma once
// Owning handles for GLib memory: object references, g_free'd blocks and
// errors. Copies are deleted; moves hand the ownership on.

#include <glib-object.h>

#include <string>
#include <utility>

namespace ambrelet::gtk {

// Holds one strong reference to a GObject. Adopt() takes a reference the
// caller already owns; Ref() adds one (and sinks a floating reference, so
// a fresh widget is owned here and not by its future container).
template <class T>
class GRef {
 public:
  GRef() = default;
  ~GRef() { reset(); }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GRef& operator=(GRef&& other) noexcept {
    if (this != &other) {
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }

  static GRef Adopt(T* ptr) {
    GRef ref;
    ref.ptr_ = ptr;
    return ref;
  }
  static GRef Ref(T* ptr) {
    GRef ref;
    if (ptr) ref.ptr_ = static_cast<T*>(g_object_ref_sink(ptr));
    return ref;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (ptr_) g_object_unref(std::exchange(ptr_, nullptr));
  }

 private:
  T* ptr_ = nullptr;
};

// A block that must be given back with g_free (strings from GLib calls).
class GChars {
 public:
  explicit GChars(gchar* text = nullptr) : text_(text) {}
  ~GChars() { g_free(text_); }
  GChars(const GChars&) = delete;
  GChars& operator=(const GChars&) = delete;
  const gchar* get() const { return text_; }
  std::string str() const { return text_ ? std::string(text_) : std::string(); }
  gchar** out() {
    g_free(std::exchange(text_, nullptr));
    return &text_;
  }

 private:
  gchar* text_ = nullptr;
};

// A GError filled by a GLib call: pass out() as the error argument.
class GErrorHolder {
 public:
  GErrorHolder() = default;
  ~GErrorHolder() { g_clear_error(&error_); }
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  explicit operator bool() const { return error_ != nullptr; }
  const GError* get() const { return error_; }
  std::string message() const { return error_ ? std::string(error_->message) : std::string(); }

 private:
  GError* error_ = nullptr;
};

}  // namespace ambrelet::gtk
