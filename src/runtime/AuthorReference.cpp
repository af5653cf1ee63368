#include "runtime/AuthorReference.h"

#include <string_view>

#include "behaviour/TBHookAction.h"
#include "project/ObjectKinds.h"
#include "runtime/ControlCommands.h"

namespace ambrelet {

namespace {

std::string Cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += "\\|";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// A code span shows < and > as they are; only the table's bar needs care.
std::string Code(std::string_view text) {
  if (text.empty()) return {};
  std::string out = "`";
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out + "`";
}

const char* RoleText(KindRole role) {
  switch (role) {
    case KindRole::Fixed: return "the host's own object; every block of this kind adds to it";
    case KindRole::Created: return "every top-level block makes one; state blocks name it on their second line (`Name=`)";
    case KindRole::Nested: return "read inside another block";
  }
  return "";
}

}  // namespace

std::string AuthorReferenceMarkdown() {
  std::string md =
      "# Reference: every kind, key and command\n"
      "\n"
      "<!-- Made by `ambrelet reference` from the kinds' description table\n"
      "     (src/project/ObjectKinds.cpp) and the command tables\n"
      "     (src/runtime/ControlCommands.cpp). Do not edit: change the tables. -->\n"
      "\n"
      "A project file is a list of blocks: `Object=<kind>` opens one, `end` closes\n"
      "it, and the lines between are `Key=value`. Keys are spelt exactly (letter\n"
      "case counts); a key a kind does not read is ignored (`ambrelet check` warns).\n"
      "Besides the kinds below, the file has `Object=Bitmaps` (one `Bitmap=` line\n"
      "per picture to load early), `Object=GlobalVars` (`Name=value` lines, used as\n"
      "`<_Name_>`) and `Object=State` (`Name=`, then blocks, then `endState`).\n"
      "\n"
      "A default left empty means the object's look without the key depends on\n"
      "more than the key (its parent, the platform).\n";
  md += "\n## Kinds\n";
  for (const KindSpec& kind : ObjectKinds()) {
    md += "\n### " + std::string(kind.block) + "\n\n" + Cell(kind.summary) + "\n\n";
    md += "- Block: `Object=" + std::string(kind.block) + "`";
    if (!kind.fixed_name.empty()) md += ", named \"" + std::string(kind.fixed_name) + "\"";
    md += "; " + std::string(RoleText(kind.role)) + ".\n";
    if (!kind.nested.empty()) {
      md += "- Blocks inside it:";
      for (std::string_view nested : kind.nested) md += " `Object=" + std::string(nested) + "`";
      md += ".\n";
    }
    md += "\n| Key | Type | Default | What it does |\n|---|---|---|---|\n";
    for (const KeySpec& key : kind.keys) {
      md += "| `" + std::string(key.name) + "` | " + Cell(KeyTypeName(key.type)) + " | " +
            Code(key.default_value) + " | " + Cell(key.meaning) + " |\n";
    }
  }
  md += "\n## Action lists and scans\n\n"
        "An object's action lists stand in an `Object=Behaviour` block inside its\n"
        "block; a web view's scans in an `Object=Hooks` block. Each list (each scan)\n"
        "begins with its name line (`ActionList=<name>`, `Hook=<text>`) and then a\n"
        "line of its own that is never read (the template writes `List` and `Scan`;\n"
        "any text will do, but it must be there). A list's actions are\n"
        "`Object=Action` blocks; a scan's keys follow its two lines directly. Each\n"
        "`end` closes one thing: an action, then the list, then the Behaviour block:\n"
        "\n"
        "```\n"
        "Object=MainDialog\n"
        "Object=Behaviour\n"
        "ActionList=GoHome\n"
        "List\n"
        "Object=Action\n"
        "Target=Main Web\n"
        "Command=Navigate to Target\n"
        "Parameter=<_Home_>\n"
        "end\n"
        "end\n"
        "end\n"
        "end\n"
        "```\n"
        "\n"
        "The first `end` closes the action, the second the list `GoHome`, the third\n"
        "the Behaviour block, the last the MainDialog block. A command that names a\n"
        "list of its target (ignoring case) runs the list: `Target=Main Dialog`,\n"
        "`Command=GoHome`. A scan closes with one `end`, the Hooks block with the\n"
        "next:\n"
        "\n"
        "```\n"
        "Object=Web\n"
        "Object=Hooks\n"
        "Hook=done.htm\n"
        "Scan\n"
        "Source=URL\n"
        "Fuzzy=1\n"
        "Target=Main Dialog\n"
        "Command=Set State\n"
        "Parameter=Finished\n"
        "end\n"
        "end\n"
        "end\n"
        "```\n"
        "\n"
        "A scan's `Source` decides what it watches: ";
  {
    std::string sources;
    for (std::string_view source : TBHookAction::kSources) sources += (sources.empty() ? "`" : ", `") + std::string(source) + "`";
    md += sources + " (URL: any Source that begins with `URL`; status: any that contains `Status`, "
                    "and `Silent` keeps the status text from the labels; titles: exactly `Title Change`).\n";
  }
  md += "\n## Commands\n\n"
        "An action's `Target=` names the object, `Command=` the command. Besides these,\n"
        "a command may name an action list (`ActionList=`) of the target object, which\n"
        "runs with the parameter as `<_param0_>`. `Main Dialog` and `Main Web` are\n"
        "written exactly so; other targets are objects' names. Commands are spelt\n"
        "exactly (letter case counts). An unknown command or target does nothing:\n"
        "`ambrelet check` warns, and `Builder --trace` shows `failed:`.\n"
        "\n| Target | Command | Parameter |\n|---|---|---|\n";
  for (const CommandDoc& c : BuiltInCommands()) {
    md += "| " + std::string(c.target == "Main Dialog" || c.target == "Main Web" ? c.target : "a " + std::string(c.target)) +
          " | `" + std::string(c.name) + "` | " + Cell(c.parameter) + " |\n";
  }
  return md;
}

}  // namespace ambrelet
