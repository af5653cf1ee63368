// Project loading and text expansion.
//
// BM_LoadProject builds a whole host (on the inert platform) from a
// generated project of about 2 MB: thousands of buttons, labels, edits,
// panels, tool web views with scans and action lists, states and globals.
// BM_ReadAndSplit only reads the same file and splits it into lines; the
// ratio of the two is what loading costs beyond reading. BM_Expand* time
// the expansion of parameters.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/fake/FakePlatform.h"
#include "project/ProjectFile.h"
#include "project/TextVariables.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"

namespace {

using ambrelet::Lines;

// Real skins share a few pictures between many buttons; with
// distinct_pictures every button names pictures of its own.
bool distinct_pictures = false;

// Appends one button of 19 lines with a nested navigate action; the two closing "end" lines close
// the action and then the button. Position and z-order wrap (n % 500, n % 700, n % 10), so
// thousands of buttons stay within the dialog.
void AddButton(Lines& l, int n) {
  const std::string s = std::to_string(n);
  // With shared pictures, button 25 names b1.bmp and its variants, so 3000 buttons name only 12
  // picture sets; with distinct pictures it names b25.bmp.
  const std::string p = std::to_string(distinct_pictures ? n : n % 12);
  for (const std::string& line :
       {std::string("Object=Button"), "Name=Button" + s, std::string("Parent=Main Dialog"),
        "Top=" + std::to_string(n % 500), "Left=" + std::to_string(n % 700),
        "Mask=Graphics\\b" + p + ".bmp", "Touched=Graphics\\b" + p + "_over.bmp",
        "Pressed=Graphics\\b" + p + "_down.bmp", "Disabled=Graphics\\b" + p + "_off.bmp",
        std::string("InvisibleColor=16711935"), "Hint=Button number " + s,
        std::string("Visible=1"), "ZOrder=" + std::to_string(n % 10), std::string("Object=Action"),
        std::string("Target=Main Web"), std::string("Command=Navigate to Target"),
        "Parameter=<_Home_>/page" + s + ".htm?look=<_state_>", std::string("end"),
        std::string("end")}) {
    l.push_back(line);
  }
}

// Appends one label of 15 lines, which needs a single closing "end".
void AddLabel(Lines& l, int n) {
  const std::string s = std::to_string(n);
  for (const std::string& line :
       {std::string("Object=Label"), "Name=Label" + s, std::string("Parent=Main Dialog"),
        std::string("Style=Custom Text"), "Text=Label text number " + s,
        "Top=" + std::to_string(n % 500), "Left=" + std::to_string(n % 700),
        std::string("Width=120"), std::string("Height=18"), std::string("Transparent=1"),
        std::string("Fontname=Sans"), std::string("Fontcolor=16777215"),
        std::string("Fontheight=-12"), std::string("Visible=1"), std::string("end")}) {
    l.push_back(line);
  }
}

// Appends one edit of 21 lines whose behaviour navigates to the edit's own text; the four "end"
// lines balance the four openings: Edit, Behaviour, List and Action.
void AddEdit(Lines& l, int n) {
  const std::string s = std::to_string(n);
  for (const std::string& line :
       {std::string("Object=Edit"), "Name=Edit" + s, std::string("Parent=Main Dialog"),
        std::string("Style=Simple"), "Top=" + std::to_string(n % 500), std::string("Left=10"),
        std::string("Width=200"), std::string("Height=22"), std::string("ThreeD=1"),
        std::string("Visible=1"), std::string("Object=Behaviour"), "ActionList=Go" + s,
        std::string("List"), std::string("Object=Action"), std::string("Target=Main Web"),
        std::string("Command=Navigate to Target"), "Parameter=<_Edit" + s + ".text_>",
        std::string("end"), std::string("end"), std::string("end"), std::string("end")}) {
    l.push_back(line);
  }
}

// Appends a hidden panel, closed at once, and a tool web view parented to it by name with five URL
// scans; the last two "end" lines close the hooks and the view, so each call adds 64 lines.
void AddPanelWithView(Lines& l, int n) {
  const std::string s = std::to_string(n);
  for (const std::string& line :
       {std::string("Object=Panel"), "Name=Panel" + s, std::string("Style=Free"),
        "Bitmap=Graphics\\panel" + std::to_string(distinct_pictures ? n : n % 3) + ".bmp", std::string("Left=100"), std::string("Top=100"),
        std::string("Visible=0"), std::string("end"), std::string("Object=Toolweb"),
        "Name=View" + s, "Parent=Panel" + s, std::string("Left=10"), std::string("Top=40"),
        std::string("Width=200"), std::string("Height=300"),
        "Startpage=<_currentdir_>/side" + s + ".htm", std::string("Object=Hooks")}) {
    l.push_back(line);
  }
  // Each scan is nine lines; 150 panels give 750 scans in all.
  for (int k = 0; k < 5; ++k) {
    for (const std::string& line :
         {"Hook=match" + std::to_string(k) + "-" + s, std::string("Scan"), std::string("Source=URL"),
          std::string("Fuzzy=1"), std::string("Cancel=1"), std::string("Target=Main Dialog"),
          std::string("Command=Set State"), "Parameter=State" + std::to_string(k), std::string("end")}) {
      l.push_back(line);
    }
  }
  l.push_back("end");
  l.push_back("end");
}

// Appends a state of 123 lines holding 20 small buttons, closed by "endState" rather than "end".
void AddState(Lines& l, int n) {
  l.push_back("Object=State");
  l.push_back("Name=State" + std::to_string(n));
  for (int k = 0; k < 20; ++k) {
    // Buttons are numbered n * 20 + k so that each state uses its own range: state 3, button 4 is
    // Button64.
    const std::string s = std::to_string(n * 20 + k);
    for (const std::string& line : {std::string("Object=Button"), "Name=Button" + s,
                                    "Top=" + std::to_string(k), "Left=" + std::to_string(k * 3),
                                    std::string("Visible=1"), std::string("end")}) {
      l.push_back(line);
    }
  }
  l.push_back("endState");
}

// A generated project folder, written once per process.
struct BigProject {
  // distinct_pictures must be set before the Add* calls below read it.
  explicit BigProject(bool distinct) {
    distinct_pictures = distinct;
    std::string pattern = (std::filesystem::temp_directory_path() / "ambrelet-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern + "/";
    Lines l = {"Vellumkite=V3.0", "generated"};
    l.push_back("Object=GlobalVars");
    // These 500 globals and Home feed the <_Home_> references that every button and the main web
    // view carry.
    for (int n = 0; n < 500; ++n) l.push_back("Var" + std::to_string(n) + "=value " + std::to_string(n));
    l.push_back("Home=file:///srv/pages");
    l.push_back("end");
    for (const char* line : {"Object=MainDialog", "Width=800", "Height=600",
                                    "NormalState=State0", "end", "Object=Web",
                                    "Startpage=<_Home_>/index.htm", "end"}) {
      l.push_back(line);
    }
    // The object blocks add 114000 lines; with the 513 lines of header, globals and dialog, the
    // project has 114513 lines.
    for (int n = 0; n < 3000; ++n) AddButton(l, n);
    for (int n = 0; n < 1500; ++n) AddLabel(l, n);
    for (int n = 0; n < 600; ++n) AddEdit(l, n);
    for (int n = 0; n < 150; ++n) AddPanelWithView(l, n);
    for (int n = 0; n < 100; ++n) AddState(l, n);
    path = folder + "Config.WEX";
    // size is the encoded length on disk, which the benchmarks use as their bytes processed.
    const std::string bytes = ambrelet::EncodeProjectBytes(l, false, path);
    std::ofstream(path, std::ios::binary) << bytes;
    size = bytes.size();
    lines = l.size();
  }
  // These objects are function statics, so the folder is removed at process exit.
  ~BigProject() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder, path;
  std::size_t size = 0, lines = 0;
};

// Generated lazily on first call, so the several seconds of generation fall outside every timed
// loop. BM_ReadAndSplit, BM_ReadProjectLines and BM_LoadProject then share one copy.
BigProject& Big() {
  static BigProject project(false);
  return project;
}

BigProject& BigDistinct() {
  static BigProject project(true);
  return project;
}

// The floor for loading: raw read and line split only, with no project parsing.
void BM_ReadAndSplit(benchmark::State& state) {
  BigProject& p = Big();
  for (auto _ : state) {
    std::ifstream in(p.path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Lines lines = ambrelet::SplitLines(bytes);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size));
  state.counters["lines"] = static_cast<double>(p.lines);
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);

// The project's own reader, to compare against BM_ReadAndSplit on the same bytes.
void BM_ReadProjectLines(benchmark::State& state) {
  BigProject& p = Big();
  for (auto _ : state) {
    Lines lines = ambrelet::ReadProjectLines(p.path);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size));
}
BENCHMARK(BM_ReadProjectLines)->Unit(benchmark::kMillisecond);

// Each iteration builds a fresh platform and host from the folder, so the timed part includes
// parsing and object creation but not teardown.
void LoadProject(benchmark::State& state, BigProject& p) {
  for (auto _ : state) {
    ambrelet::fake::FakePlatform platform;
    ambrelet::HostOptions options;
    options.base_folder = p.folder;
    options.first_host = false;  // the loader alone, without the user-agent pass
    auto host = std::make_unique<ambrelet::TQXBuilder>(platform, options);
    benchmark::DoNotOptimize(host.get());
    state.PauseTiming();
    host.reset();  // destruction is not loading
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size));
  state.counters["MB"] = static_cast<double>(p.size) / 1e6;
}

void BM_LoadProject(benchmark::State& state) { LoadProject(state, Big()); }
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// The same amount of objects, but every button and panel names pictures
// of its own (12000 distinct missing pictures).
void BM_LoadProjectDistinctPictures(benchmark::State& state) { LoadProject(state, BigDistinct()); }
// One iteration is enough, since each load resolves thousands of missing pictures.
BENCHMARK(BM_LoadProjectDistinctPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

// A small host for expansion: globals, a state name, the base folder.
struct SmallHost {
  // A minimal project of three globals; the state name is set so that <_state_> has a value to
  // expand.
  SmallHost() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ambrelet-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern + "/";
    std::ofstream(folder + "Config.WEX", std::ios::binary)
        << "Vellumkite=V3.0\r\nr\r\nObject=GlobalVars\r\nSite=example.org\r\nLang=en\r\n"
           "Page=pages/index.htm\r\nend\r\n";
    ambrelet::HostOptions options;
    options.base_folder = folder;
    options.first_host = false;
    host = std::make_unique<ambrelet::TQXBuilder>(platform, options);
    host->CurrentStateName = "Compact";
  }
  ~SmallHost() {
    // The host is reset first so that it is gone before its project folder is removed.
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Declared before host, so the platform is constructed before the host that the constructor body
  // builds on it, and is destroyed after it.
  ambrelet::fake::FakePlatform platform;
  std::string folder;
  std::unique_ptr<ambrelet::TQXBuilder> host;
};

SmallHost& Small() {
  static SmallHost host;
  return host;
}

// Mixes a built-in variable, a global and the state, as button parameters do.
void BM_ExpandTypicalParameter(benchmark::State& state) {
  ambrelet::TBWex& object = Small().host->MainDialog();
  const std::string text = "<_currentdir_>/<_Page_>?look=<_state_>";
  for (auto _ : state) {
    std::string out = ambrelet::ExpandTextVariables(object, text, {});
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ExpandTypicalParameter);

// Three variables spread over a text of the given length.
void BM_ExpandByLength(benchmark::State& state) {
  ambrelet::TBWex& object = Small().host->MainDialog();
  // Each filler is a third of the range, so the text is a little longer than the range: for 256 it
  // is 3 × 85 + 8 + 8 + 9 = 280 characters.
  const auto length = static_cast<std::size_t>(state.range(0));
  const std::string filler(length / 3, 'x');
  const std::string text = filler + "<_Site_>" + filler + "<_Lang_>" + filler + "<_state_>";
  for (auto _ : state) {
    std::string out = ambrelet::ExpandTextVariables(object, text, {});
    benchmark::DoNotOptimize(out.data());
  }
  // Complexity is fitted against the real text length, not the range argument.
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Runs six lengths, 256 to 262144 characters, each four times the last.
BENCHMARK(BM_ExpandByLength)->RangeMultiplier(4)->Range(256, 256 << 10)->Complexity(benchmark::oN);

}  // namespace

// Supplies main; the projects are only generated when a benchmark first asks for them.
BENCHMARK_MAIN();
