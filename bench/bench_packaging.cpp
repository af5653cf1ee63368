// Archive throughput against plain zlib on the same data, peak memory while
// extracting, and the start-up of a bundled program.
//
// All data are generated below a private folder in /tmp and deleted at the
// end. After the benchmarks a table of ratios against the goals is printed.
//
//   bench_packaging [benchmark flags]
//   bench_packaging --generate <folder> <megabytes>   (for compare-packaging.sh)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "packaging/Bundle.h"
#include "packaging/Payload.h"
#include "packaging/Startup.h"
#include "packaging/TZLBArchive.h"

namespace {

using ambrelet::TZLBArchive;
using ambrelet::TZLBFileEntry;
using ambrelet::TZLBSource;
namespace fs = std::filesystem;

std::string g_root;
std::string g_self;
std::map<std::string, double> g_best;  // CPU seconds (user + system), best iteration
std::map<std::string, double> g_wall;  // wall seconds, best iteration

struct Rng {
  std::uint64_t s;
  std::uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 11);
  }
};

void Write(const std::string& path, const std::string& data) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

// Text from a small vocabulary: compresses about 3:1 like real pages.
std::string MakeText(std::size_t n, Rng& r) {
  static const char* words[] = {"the", "archive", "window", "skin", "button", "page", "navigate", "panel",
                                "<div class=\"item\">", "</div>\r\n", "state", "label", "project", "=",
                                "1", "sound", "graphics", "browser", "<p>", "</p>\r\n", "Ambrelet", "with"};
  std::string s;
  s.reserve(n + 32);
  while (s.size() < n) {
    s += words[r.Next() % (sizeof words / sizeof *words)];
    s += ' ';
  }
  s.resize(n);
  return s;
}

// A bitmap: smooth gradients with a little noise in the low bits.
std::string MakePicture(std::size_t n, Rng& r) {
  std::string s(n, '\0');
  s[0] = 'B';
  s[1] = 'M';
  for (std::size_t i = 2; i < n; ++i) {
    std::size_t px = i / 4;
    s[i] = static_cast<char>(((px % 640) / 3 + (px / 640) / 2 + (i % 4) * 40) ^ (r.Next() & 3));
  }
  return s;
}

// Already compressed data (JPEG, PNG, MP3): nothing left for zlib.
std::string MakeNoise(std::size_t n, Rng& r) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(r.Next());
  return s;
}

// Writes about megabytes MB of mixed members into folder; answers them.
std::vector<TZLBSource> Generate(const std::string& folder, std::size_t megabytes, std::uint64_t seed) {
  Rng r{seed * 0x9E3779B97F4A7C15ull + 1};
  std::vector<TZLBSource> files;
  std::size_t total = 0;
  const std::size_t want = megabytes << 20;
  for (int i = 0; total < want; ++i) {
    std::size_t n = std::min<std::size_t>(want - total, (256u << 10) + r.Next() % (megabytes >= 100 ? 6u << 20 : 1u << 20));
    std::string name;
    std::string data;
    switch (i % 5) {
      case 0:
      case 1: name = "page" + std::to_string(i) + ".htm"; data = MakeText(n, r); break;
      case 2:
      case 3: name = "picture" + std::to_string(i) + ".bmp"; data = MakePicture(n, r); break;
      default: name = "photo" + std::to_string(i) + ".jpg"; data = MakeNoise(n, r); break;
    }
    Write(folder + "/" + name, data);
    files.push_back({folder + "/" + name, name, ""});
    total += n;
  }
  return files;
}

// The machine is shared, so ratios use the CPU time this process spent
// (user and system, which includes writing files); wall time is shown too.
struct Stamp {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = Cpu();
  static double Cpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  }
};

// Keeps the best of each; answers the CPU seconds since `since`.
double Record(const std::string& name, Stamp since) {
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - since.wall).count();
  double cpu = Stamp::Cpu() - since.cpu;
  auto it = g_best.find(name);
  if (it == g_best.end() || cpu < it->second) g_best[name] = cpu;
  auto w = g_wall.find(name);
  if (w == g_wall.end() || wall < w->second) g_wall[name] = wall;
  return cpu;
}

struct Fixture {
  std::vector<TZLBSource> files200, files20;
  std::string archive200, archive20;
  std::string bundled;                    // a program with a 5 MB project as payload
  std::vector<std::string> startup_packed;  // the project's members as zlib streams
  std::vector<std::size_t> startup_sizes;
};
Fixture* g_fx = nullptr;

void Prepare() {
  auto& fx = *g_fx;
  std::fprintf(stderr, "Generating data in %s ...\n", g_root.c_str());
  TZLBArchive w;
  // AMBRELET_BENCH_SMALL=1 scales the 200 MB and 20 MB data down to 20 and
  // 2 MB, for a quick look at the start-up figures.
  const bool small = std::getenv("AMBRELET_BENCH_SMALL") != nullptr;
  fx.files200 = Generate(g_root + "/src200", small ? 20 : 200, 1);
  fx.files20 = Generate(g_root + "/src20", small ? 2 : 20, 2);
  fx.archive200 = g_root + "/mixed200.zlb";
  fx.archive20 = g_root + "/mixed20.zlb";
  w.CreateArchive(fx.archive200, fx.files200);
  w.CreateArchive(fx.archive20, fx.files20);

  // A typical 5 MB project: project file, pictures (bitmaps and photos),
  // sounds and some pages in folders.
  Rng r{42};
  const std::string p = g_root + "/project";
  Write(p + "/Config.WEX", MakeText(12 << 10, r));
  for (int i = 0; i < 12; ++i) Write(p + "/Graphics/skin" + std::to_string(i) + ".bmp", MakePicture(250 << 10, r));
  for (int i = 0; i < 2; ++i) Write(p + "/Graphics/photo" + std::to_string(i) + ".jpg", MakeNoise(200 << 10, r));
  for (int i = 0; i < 3; ++i) Write(p + "/Sounds/sound" + std::to_string(i) + ".wav", MakePicture(200 << 10, r));
  for (int i = 0; i < 10; ++i) Write(p + "/Additional/Help/page" + std::to_string(i) + ".htm", MakeText(40 << 10, r));
  for (int i = 0; i < 5; ++i) Write(p + "/Additional/page" + std::to_string(i) + ".htm", MakeText(20 << 10, r));
  Write(g_root + "/runtime", std::string(64 << 10, 'R'));
  chmod((g_root + "/runtime").c_str(), 0755);
  // Bundled as `ambrelet bundle` does it.
  fx.bundled = g_root + "/app";
  ambrelet::BundleOptions bundle;
  bundle.ProjectFolder = p;
  bundle.Output = fx.bundled;
  bundle.Runtime = g_root + "/runtime";
  ambrelet::BundleProject(bundle);

  // What inflating alone costs: every file of the project that zlib
  // shrinks, as one stream each.
  for (auto& e : fs::recursive_directory_iterator(p)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    std::string packed(len, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    if (len < data.size()) {
      packed.resize(len);
      fx.startup_packed.push_back(packed);
      fx.startup_sizes.push_back(data.size());
    }
  }
  std::fprintf(stderr, "200 MB archive: %.1f MB; 20 MB archive: %.1f MB; bundled program %.1f MB\n",
               static_cast<double>(fs::file_size(fx.archive200)) / 1048576.0,
               static_cast<double>(fs::file_size(fx.archive20)) / 1048576.0,
               static_cast<double>(fs::file_size(fx.bundled)) / 1048576.0);
}

void ClearOut(const std::string& out) {
  std::error_code ec;
  fs::remove_all(out, ec);
  sync();
}

void BM_ExtractArchive200(benchmark::State& state) {
  const std::string out = g_root + "/out";
  for (auto _ : state) {
    state.PauseTiming();
    ClearOut(out);
    state.ResumeTiming();
    Stamp t;
    TZLBArchive a;
    a.OpenArchive(g_fx->archive200);
    a.ExtractArchive(out);
    a.CloseArchive();
    Record("extract", t);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200ll << 20));
}

void BM_ExtractZlibBaseline200(benchmark::State& state) {
  const std::string out = g_root + "/out";
  TZLBArchive a;
  a.OpenArchive(g_fx->archive200);
  std::vector<TZLBFileEntry> entries(static_cast<std::size_t>(a.FileCount()));
  for (int i = 0; i < a.FileCount(); ++i) a.GetFileEntry(i, entries[static_cast<std::size_t>(i)]);
  int fd = open(g_fx->archive200.c_str(), O_RDONLY);
  for (auto _ : state) {
    state.PauseTiming();
    ClearOut(out);
    state.ResumeTiming();
    Stamp t;
    fs::create_directories(out);
    std::string packed, plain;
    for (const auto& e : entries) {
      packed.resize(e.PackedSize);
      if (pread(fd, packed.data(), e.PackedSize, e.Offset) != static_cast<ssize_t>(e.PackedSize)) std::abort();
      const std::string* data = &packed;
      if (!e.Stored) {
        plain.resize(e.Size);
        uLongf len = e.Size;
        if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
                       e.PackedSize) != Z_OK) {
          std::abort();
        }
        data = &plain;
      }
      int o = open((out + "/" + e.FileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (write(o, data->data(), data->size()) != static_cast<ssize_t>(data->size())) std::abort();
      close(o);
    }
    Record("extract-baseline", t);
  }
  close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200ll << 20));
}

void CreateOnce(benchmark::State& state) {
  Stamp t;
  TZLBArchive w;
  w.CreateArchive(g_root + "/created.zlb", g_fx->files200);
  Record("create", t);
  state.PauseTiming();
  unlink((g_root + "/created.zlb").c_str());
  state.ResumeTiming();
}

void DeflateOnce() {
  std::string data, packed;
  Stamp t;
  for (const auto& f : g_fx->files200) {
    int fd = open(f.DiskPath.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    data.resize(static_cast<std::size_t>(st.st_size));
    if (read(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) std::abort();
    close(fd);
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    packed.resize(len);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    benchmark::DoNotOptimize(len);
  }
  Record("deflate-baseline", t);
}

// Creating and deflating alone take turns, the order switching every
// round: each pass takes about 9 s, and run one after the other the two
// halves met different loads (1.24 in one run, 1.00 right after it).
void BM_CreateVsDeflate200(benchmark::State& state) {
  bool create_first = true;
  for (auto _ : state) {
    if (create_first) CreateOnce(state);
    DeflateOnce();
    if (!create_first) CreateOnce(state);
    create_first = !create_first;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (400ll << 20));
}

// Extracts in a fresh process and answers its peak resident set in KiB.
long PeakRssOfExtraction(const std::string& archive, const std::string& out) {
  pid_t child = fork();
  if (child == 0) {
    execl(g_self.c_str(), g_self.c_str(), "--extract-child", archive.c_str(), out.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void BM_PeakRss(benchmark::State& state) {
  const bool big = state.range(0) == 200;
  long kib = 0;
  for (auto _ : state) {
    ClearOut(g_root + "/out");
    kib = PeakRssOfExtraction(big ? g_fx->archive200 : g_fx->archive20, g_root + "/out");
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(kib) / 1024.0;
  g_best[big ? "rss200" : "rss20"] = static_cast<double>(kib) / 1024.0;
}

// CPU seconds of every start-up and every inflating pass.
std::map<std::string, std::vector<double>> g_runs;

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Note(const std::string& name, Stamp since) { g_runs[name].push_back(Record(name, since)); }

void StartupOnce(benchmark::State& state) {
  Stamp t;
  ambrelet::DetermineBaseFolder(g_fx->bundled);
  Note("startup", t);
  state.PauseTiming();
  ambrelet::ExitCleanup();
  state.ResumeTiming();
}

void InflateOnce() {
  static std::string plain;
  Stamp t;
  for (std::size_t i = 0; i < g_fx->startup_packed.size(); ++i) {
    plain.resize(g_fx->startup_sizes[i]);
    uLongf len = static_cast<uLongf>(plain.size());
    uncompress(reinterpret_cast<Bytef*>(plain.data()), &len,
               reinterpret_cast<const Bytef*>(g_fx->startup_packed[i].data()),
               static_cast<uLong>(g_fx->startup_packed[i].size()));
    benchmark::DoNotOptimize(len);
  }
  Note("startup-inflate", t);
}

// The start-up and inflating alone take turns, the order switching every
// round, so that both see the same load on a shared machine.
void BM_StartupVsInflate(benchmark::State& state) {
  bool startup_first = true;
  for (auto _ : state) {
    if (startup_first) StartupOnce(state);
    InflateOnce();
    if (!startup_first) StartupOnce(state);
    startup_first = !startup_first;
  }
}

BENCHMARK(BM_ExtractArchive200)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractZlibBaseline200)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateVsDeflate200)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakRss)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupVsInflate)->Iterations(40)->Unit(benchmark::kMillisecond);

void PrintRatios() {
  auto ratio = [](const char* a, const char* b) {
    return g_best.count(a) && g_best.count(b) ? g_best[a] / g_best[b] : NAN;
  };
  auto wall = [](const char* a, const char* b) {
    return g_wall.count(a) && g_wall.count(b) ? g_wall[a] / g_wall[b] : NAN;
  };
  std::printf("\nFigures (best iteration of this run; CPU time, wall-time ratio in brackets)\n");
  std::printf("  extract 200 MB / zlib inflate + write   %.2fx [%.2fx] (goal <= 1.25)  %.3f s vs %.3f s\n",
              ratio("extract", "extract-baseline"), wall("extract", "extract-baseline"), g_best["extract"],
              g_best["extract-baseline"]);
  std::printf("  create 200 MB / zlib deflate level 6    %.2fx [%.2fx] (goal <= 1.15)  %.3f s vs %.3f s\n",
              ratio("create", "deflate-baseline"), wall("create", "deflate-baseline"), g_best["create"],
              g_best["deflate-baseline"]);
  std::printf("  peak RSS extracting 20 MB               %.1f MiB (goal < 32)\n", g_best["rss20"]);
  std::printf("  peak RSS extracting 200 MB              %.1f MiB (goal < 32)\n", g_best["rss200"]);
  std::printf("  start-up 5 MB project / inflate alone   %.2fx [%.2fx] (goal <= 1.3)   %.1f ms vs %.1f ms\n",
              ratio("startup", "startup-inflate"), wall("startup", "startup-inflate"), g_best["startup"] * 1e3,
              g_best["startup-inflate"] * 1e3);
  if (!g_runs["startup"].empty()) {
    const double startup = Median(g_runs["startup"]), inflate = Median(g_runs["startup-inflate"]);
    std::printf("  the same, medians of %zu runs each       %.2fx                        %.1f ms vs %.1f ms\n",
                g_runs["startup"].size(), startup / inflate, startup * 1e3, inflate * 1e3);
  }
  // One line per figure that ran, for bench/performance.sh.
  auto figure = [](const char* key, double value) {
    if (std::isfinite(value) && value > 0) std::printf("figure: %s = %.2f\n", key, value);
  };
  figure("archive_extract_200mb_ratio", ratio("extract", "extract-baseline"));
  figure("archive_create_200mb_ratio", ratio("create", "deflate-baseline"));
  figure("archive_extract_20mb_peak_rss_mib", g_best.count("rss20") ? g_best["rss20"] : NAN);
  figure("archive_extract_200mb_peak_rss_mib", g_best.count("rss200") ? g_best["rss200"] : NAN);
  figure("unpack_5mb_ratio", ratio("startup", "startup-inflate"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--extract-child") == 0) {
    try {
      TZLBArchive a;
      a.OpenArchive(argv[2]);
      a.ExtractArchive(argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
    Generate(argv[2], static_cast<std::size_t>(std::atoi(argv[3])), 1);
    return 0;
  }
  g_self = ambrelet::OwnExecutablePath(argv[0]);
  std::string tmpl = "/tmp/ambrelet-bench-XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  g_root = tmpl;
  setenv("TMPDIR", g_root.c_str(), 1);  // the bundled start-up unpacks in here too
  int status = 0;
  {
    Fixture fx;
    g_fx = &fx;
    try {
      Prepare();
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      PrintRatios();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_packaging: %s\n", e.what());
      status = 1;
    }
    g_fx = nullptr;
  }
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return status;
}
