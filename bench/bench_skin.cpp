// Outline and skin image building against plain passes over the same
// memory. Compare within one run:
//   RegionFromAlpha / PlainAlphaPass      (goal: at most 3x; also against
//                                          the four-pixels-a-step pass)
//   BuildSkinImageNinePart / CopyDestination (goal: at most 4x)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <filesystem>
#include <fstream>

#include "../tests/e2e/skin_pictures.h"
#include "platform/fake/FakePlatform.h"
#include "skin/KGraphic.h"
#include "skin/KMediaList.h"
#include "skin/SkinShape.h"
#include "skin/TWexForm.h"

namespace ambrelet {
namespace {

// A full-HD skin prepared as the runtime does (key colour to alpha 0):
// rounded corners, the round hole in the middle and four more holes.
const Bitmap32& FullHdSkin() {
  static const Bitmap32 skin = [] {
    Bitmap32 b = demo::MainSkin(1920, 1080, 120);
    for (int i = 0; i < 4; ++i) {
      const int cx = 300 + i * 440, cy = 250 + (i % 2) * 560;
      for (int y = cy - 60; y < cy + 60; ++y)
        for (int x = cx - 60; x < cx + 60; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 3600) b.SetPixel(x, y, demo::kKeyArgb);
    }
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) == demo::kKeyArgb) b.SetPixel(x, y, demo::kKeyArgb & 0x00FFFFFFu);
    return b;
  }();
  return skin;
}

void RegionFromAlphaFullHd(benchmark::State& state) {
  const Bitmap32& skin = FullHdSkin();
  std::size_t rects = 0;
  for (auto _ : state) {
    auto region = RegionFromAlpha(skin, 100);
    rects = region.size();
    benchmark::DoNotOptimize(region.data());
  }
  state.counters["rects"] = static_cast<double>(rects);
  state.SetBytesProcessed(state.iterations() * skin.Width() * skin.Height() * 4);
}
BENCHMARK(RegionFromAlphaFullHd)->Unit(benchmark::kMicrosecond);

// One plain pass: count the pixels whose alpha is above the threshold.
void PlainAlphaPass(benchmark::State& state) {
  const Bitmap32& skin = FullHdSkin();
  const std::size_t n = static_cast<std::size_t>(skin.Width()) * skin.Height();
  for (auto _ : state) {
    const std::uint32_t* p = skin.Bits();
    std::size_t inside = 0;
    for (std::size_t i = 0; i < n; ++i) inside += (p[i] >> 24) > 100;
    benchmark::DoNotOptimize(inside);
  }
  state.SetBytesProcessed(state.iterations() * n * 4);
}
BENCHMARK(PlainAlphaPass)->Unit(benchmark::kMicrosecond);

#if defined(__SSE2__)
// The same pass, four pixels a step: the fastest plain pass we can write.
void PlainAlphaPassSse2(benchmark::State& state) {
  const Bitmap32& skin = FullHdSkin();
  const std::size_t n = static_cast<std::size_t>(skin.Width()) * skin.Height();
  const __m128i t = _mm_set1_epi32(100);
  for (auto _ : state) {
    const std::uint32_t* p = skin.Bits();
    __m128i acc = _mm_setzero_si128();
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
      const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), 24);
      acc = _mm_sub_epi32(acc, _mm_cmpgt_epi32(a, t));
    }
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(state.iterations() * n * 4);
}
BENCHMARK(PlainAlphaPassSse2)->Unit(benchmark::kMicrosecond);
#endif

// A 640 x 480 skin stretched in nine parts to a 1920 x 1080 window.
void BuildSkinImageNinePart(benchmark::State& state) {
  char tmpl[] = "/tmp/bench-skin-XXXXXX";
  const std::string folder = mkdtemp(tmpl);
  std::ofstream(folder + "/skin.bmp") << "x";
  fake::FakePictureDecoder decoder;
  decoder.pictures[folder + "/skin.bmp"] = demo::MainSkin(640, 480, 40);
  KMediaList media;
  media.Configure(&decoder, nullptr);
  media.SetBaseFolder(folder);
  fake::FakePlatform platform;
  auto window = platform.CreateWindow();
  window->SetBounds(Rect::FromBounds(0, 0, 1920, 1080));
  TWexForm form(*window, &media);
  form.Skin().InnerRect = {40, 40, 600, 440};
  form.Skin().SetStretchParts(true);
  form.Skin().SetAlphaMode(4);
  form.Skin().SetKeyColor(demo::kKeyColour);
  form.Skin().SetPictureName("skin.bmp");
  for (auto _ : state) {
    form.BuildSkinImage();
    benchmark::DoNotOptimize(form.Bitmap().Bits());
  }
  state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BuildSkinImageNinePart)->Unit(benchmark::kMicrosecond);

void CopyDestination(benchmark::State& state) {
  Bitmap32 src(1920, 1080), dst(1920, 1080);
  src.Clear(0xFF102030);
  dst.Clear(0);
  for (auto _ : state) {
    std::memcpy(dst.Bits(), src.Bits(), 1920u * 1080u * 4u);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
BENCHMARK(CopyDestination)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ambrelet

BENCHMARK_MAIN();
