/*
 * Gives the headless platform what the recording adapters lack: windows report being shown, timers
 * fall due on a clock that only AdvanceTime moves, and pictures take the size their files state.
 * Each Create method keeps a raw pointer to the new object in the platform's list of its kind.
 * Settle walks those lists so anchored controls follow their parents, and AdvanceTime walks the
 * timers, calling Pump after each tick so browser reports happen between ticks.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/BmpReader.h"

namespace ambrelet::headless {

namespace {

// As large as a skin buffer may grow.
constexpr int kMaxSide = 16384;
// A scenario that waits a long time on a fast timer still ends.
constexpr int kMaxTicksPerAdvance = 1000000;

using Bytes = std::vector<std::uint8_t>;

bool ReadAll(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Big16(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
long Big32(const Bytes& b, std::size_t at) {
  return (static_cast<long>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The size a PNG, GIF or JPEG file states; false for anything else.
bool StatedSize(const Bytes& b, int& width, int& height) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= 24 && std::equal(std::begin(kPng), std::end(kPng), b.begin())) {
    // Stated sizes are capped at one past the limit so Decode rejects them instead of overflowing
    // an int; a stated width of 40000 becomes 16385.
    width = static_cast<int>(std::min<long>(Big32(b, 16), kMaxSide + 1));
    height = static_cast<int>(std::min<long>(Big32(b, 20), kMaxSide + 1));
    return true;
  }
  if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') {
    // GIF stores width and height little-endian.
    width = b[6] | (b[7] << 8);
    height = b[8] | (b[9] << 8);
    return true;
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t at = 2;
    // A segment's length counts its own two bytes, so the next marker lies 2 + length bytes on; a
    // non-marker byte or too few bytes left ends the walk with false.
    while (at + 9 < b.size() && b[at] == 0xFF) {
      const std::uint8_t marker = b[at + 1];
      const int length = Big16(b, at + 2);
      // Start of frame: every SOFn but the Huffman, arithmetic and
      // colour-table markers that share the range.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        // A frame header holds a precision byte, then height, then width.
        height = Big16(b, at + 5);
        width = Big16(b, at + 7);
        return true;
      }
      // A length below 2 cannot cover its own field, so the file counts as unreadable.
      if (length < 2) return false;
      at += 2 + static_cast<std::size_t>(length);
    }
  }
  return false;
}

}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform) : fake::FakeWindow(platform) {}

void HeadlessWindow::SetVisible(bool v) {
  // OnShown fires only when a hidden window becomes visible, so showing it twice reports once.
  const bool showing = v && !visible;
  visible = v;
  if (showing && window_listener) window_listener->OnShown();
}

HeadlessTimer::HeadlessTimer(HeadlessPlatform& platform) : fake::FakeTimer(platform), clock_(platform) {}

// An interval of zero or less still sets the due time a millisecond ahead, so AdvanceTime always
// moves on.
void HeadlessTimer::Restart() { due = clock_.Now() + std::max(interval, 1); }

void HeadlessTimer::SetInterval(int ms) {
  interval = ms;
  Restart();
}

void HeadlessTimer::SetEnabled(bool e) {
  // Enabling an already enabled timer keeps its due time; only turning it on restarts the wait.
  if (e && !enabled) Restart();
  enabled = e;
}

bool HeadlessPictureDecoder::Decode(const std::string& path, Bitmap32& out) {
  Bytes bytes;
  if (!ReadAll(path, bytes)) return false;
  // ReadPlainBmp is tried first; only when it fails is the stated size used.
  if (ReadPlainBmp(bytes.data(), bytes.size(), kMaxSide, out)) return true;
  int width = 0, height = 0;
  if (!StatedSize(bytes, width, height)) return false;
  // Zero sizes and capped PNG sizes fail here.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  out.SetSize(width, height);
  out.Clear(0xFF808080u);
  return true;
}

std::unique_ptr<IWindow> HeadlessPlatform::CreateWindow() {
  auto w = std::make_unique<HeadlessWindow>(*this);
  // The platform keeps only the pointer; the caller owns the window.
  windows.push_back(w.get());
  return w;
}

bool HeadlessWebPanel::FillWithBrowser() {
  // With favourites 200 and splitter 4 the browser sits 204 in; with favourites 0 it starts at the
  // left edge whatever the splitter width.
  const int side = favorites_width > 0 ? favorites_width + splitter_width : 0;
  const Rect next = Rect::FromBounds(side, 0, std::max(bounds.Width() - side, 0), bounds.Height());
  // Answering false when nothing changed lets Settle stop its rounds.
  if (browser->bounds == next) return false;
  browser->bounds = next;
  return true;
}

std::unique_ptr<IImageControl> HeadlessPlatform::CreateImageControl() {
  auto c = std::make_unique<Anchored<fake::FakeImageControl>>(*this);
  image_controls.push_back(c.get());
  return c;
}

std::unique_ptr<ILabelControl> HeadlessPlatform::CreateLabel() {
  auto c = std::make_unique<Anchored<fake::FakeLabel>>(*this);
  labels.push_back(c.get());
  return c;
}

std::unique_ptr<IEditControl> HeadlessPlatform::CreateEdit(EditKind kind) {
  auto c = std::make_unique<Anchored<fake::FakeEdit>>(*this, kind);
  edits.push_back(c.get());
  return c;
}

std::unique_ptr<IBrowser> HeadlessPlatform::CreateBrowser() {
  auto c = std::make_unique<Anchored<fake::FakeBrowser>>(*this);
  browsers.push_back(c.get());
  return c;
}

std::unique_ptr<IWebPanel> HeadlessPlatform::CreateWebPanel(IWindow& host) {
  auto c = std::make_unique<Anchored<HeadlessWebPanel>>(*this);
  // The parent is set first so Anchored records the host's size for later placements.
  c->SetParent(&host);
  web_panels.push_back(c.get());
  return c;
}

void HeadlessPlatform::Settle() {
  Pump();
  // Parents come before or after their children in the lists: a few
  // rounds until nothing moves (controls nest a few levels at most).
  auto follow = [](auto& list) {
    bool moved = false;
    for (auto* control : list) {
      if (auto* f = dynamic_cast<IFollowsParent*>(control)) moved = f->FollowParent() || moved;
    }
    return moved;
  };
  // At most eight rounds, ending early once a round moves nothing; panels resize and fill their
  // browsers before the other lists follow.
  for (int round = 0; round < 8; ++round) {
    bool moved = follow(web_panels);
    for (auto* panel : web_panels) moved = static_cast<HeadlessWebPanel*>(panel)->FillWithBrowser() || moved;
    moved = follow(image_controls) || moved;
    moved = follow(labels) || moved;
    moved = follow(edits) || moved;
    moved = follow(browsers) || moved;
    if (!moved) break;
  }
}

std::unique_ptr<ITimer> HeadlessPlatform::CreateTimer() {
  auto t = std::make_unique<HeadlessTimer>(*this);
  timers.push_back(t.get());
  return t;
}

int HeadlessPlatform::AdvanceTime(long long ms) {
  // Negative ms count as zero. A 100 ms timer enabled at 0 with AdvanceTime(250) runs at 100 and
  // 200, stays due at 300, and the call answers 2.
  const long long target = now_ + std::max(ms, 0LL);
  int ran = 0;
  while (ran < kMaxTicksPerAdvance) {
    HeadlessTimer* next = nullptr;
    for (fake::FakeTimer* timer : timers) {
      auto* t = static_cast<HeadlessTimer*>(timer);
      if (!t->enabled || !t->handler || t->due > target) continue;
      // Strict < keeps, among timers due at the same moment, the one earlier in timers.
      if (next == nullptr || t->due < next->due) next = t;
    }
    if (next == nullptr) break;
    // max keeps the clock from going back for a timer whose due time has already passed.
    now_ = std::max(now_, next->due);
    // Rescheduled before Tick so a handler that calls SetInterval or SetEnabled overrides this due
    // time instead of being overwritten.
    next->due = now_ + std::max(next->interval, 1);
    next->Tick();
    // What the timer asked of the browsers happens before the next one.
    Pump();
    ++ran;
  }
  // The clock reaches the target even when the tick cap ended the loop early.
  now_ = target;
  return ran;
}

}  // namespace ambrelet::headless
