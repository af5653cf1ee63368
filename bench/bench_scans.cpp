// How long a web view's scans take per event: N scans (half of them fuzzy)
// offered one 200-character address, none matching, as on every link of a
// page. The growth with N should be linear.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "behaviour/TBHooks.h"
#include "base/Trace.h"
#include "platform/fake/FakePlatform.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TQXBuilder.h"

namespace {

using namespace ambrelet;

std::string Url200() {
  std::string url = "http://www.example.org/catalogue/section-12/items?view=list&sort=price";
  while (url.size() < 200) url += "&k" + std::to_string(url.size()) + "=v";
  return url.substr(0, 200);
}

// A host whose main view has `count` URL scans; every second one fuzzy.
// Fuzzy texts look like parts of the address but occur nowhere in it.
class ScanHost {
 public:
  // firing: every scan matches the address and runs its action (whose
  // target does not exist, so the action itself costs next to nothing).
  explicit ScanHost(int count, bool firing = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ambrelet-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern + "/";
    std::ofstream out(folder_ + "Config.WEX", std::ios::binary);
    out << "Vellumkite=V3.0\r\nbench\r\nObject=Web\r\nObject=Hooks\r\n";
    for (int i = 0; i < count; ++i) {
      const bool fuzzy = i % 2 == 0;
      if (firing) {
        out << "Hook=section-12\r\nObject=Hook\r\nSource=URL\r\nFuzzy=1\r\nCancel=1\r\n"
               "Target=Nobody\r\nCommand=Show\r\nParameter=<_Home_>\r\nend\r\n";
        continue;
      }
      out << "Hook=" << (fuzzy ? "section-12/items?view=grid" : "http://www.example.org/other")
          << i << "\r\nObject=Hook\r\nSource=URL\r\nFuzzy=" << (fuzzy ? 1 : 0)
          << "\r\nCancel=1\r\nTarget=Main Web\r\nCommand=Back\r\nend\r\n";
    }
    out << "end\r\nend\r\n";
    out.close();
    HostOptions options;
    options.base_folder = folder_;
    host_ = std::make_unique<TQXBuilder>(platform_, options);
  }
  ~ScanHost() {
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  TQXBuilder& Host() { return *host_; }
  fake::FakePlatform& Platform() { return platform_; }

 private:
  fake::FakePlatform platform_;
  std::string folder_;
  std::unique_ptr<TQXBuilder> host_;
};

// The scan pass alone.
void BM_ScanUrl(benchmark::State& state) {
  ScanHost bench(static_cast<int>(state.range(0)));
  TBHooks& hooks = bench.Host().MainWeb().Hooks();
  const std::string url = Url200();
  for (auto _ : state) {
    bool cancel = false;
    hooks.ScanUrl(url, cancel);
    benchmark::DoNotOptimize(cancel);
  }
  state.SetComplexityN(state.range(0));
  state.counters["scans"] = static_cast<double>(hooks.Scans().size());
}
BENCHMARK(BM_ScanUrl)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// The whole before-navigate decision of the main view as the browser
// reports it (scans, then the address bars).
void BM_BeforeNavigateEvent(benchmark::State& state) {
  ScanHost bench(static_cast<int>(state.range(0)));
  auto& web = static_cast<fake::FakeBrowser&>(bench.Host().Web());
  const std::string url = Url200();
  for (auto _ : state) {
    bool cancel = false;
    web.events->OnBeforeNavigate(web, url, "", cancel);
    benchmark::DoNotOptimize(cancel);
  }
}
BENCHMARK(BM_BeforeNavigateEvent)->Arg(100);

// 100 scans that all fire, with the authors' trace off (0) and on (1, its
// lines going to /dev/null). Off must cost what a run without the trace
// costs: compare BM_ScanUrl before and after the trace came, and 0 with 1.
void BM_FiringScans(benchmark::State& state) {
  ScanHost bench(100, true);
  TBHooks& hooks = bench.Host().MainWeb().Hooks();
  const std::string url = Url200();
  const bool on = state.range(0) != 0;
  int saved = -1;
  if (on) {
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  trace::Enable(on);
  for (auto _ : state) {
    bool cancel = false;
    hooks.ScanUrl(url, cancel);
    benchmark::DoNotOptimize(cancel);
  }
  trace::Enable(false);
  if (on) {
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
}
BENCHMARK(BM_FiringScans)->ArgName("trace")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
