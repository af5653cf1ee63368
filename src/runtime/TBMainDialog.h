#pragma once
// The main dialog: the settings of the host window (skin picture and its
// stretchable inner part, size and placement, sounds, the two states).

#include <span>
#include <string>

#include "platform/ports/Geometry.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {

class TBMainDialog : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "MainDialog";

  explicit TBMainDialog(TQXBuilder& owner);

  // Every key is read the same way in load and state mode.
  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBMainDialog>> KeyReaders();
  IWidget* OfferedControl() const override { return &Host().Window(); }
  IWidget* OfferedParent() const override { return &Host().Window(); }
  // The skin picture, its inner part and the smallest window size.
  void StateFollowUp() override;
  bool RunCommand(TBAction& action) override;

  // Applies a "Position" value to the host window at once.
  void ApplyPosition(const std::string& position);

  std::string Bitmap;
  std::string Position;
  std::string StartSound = "<NoSound>";
  std::string ExitSound = "<NoSound>";
  bool AlwaysOnTop = false;
  int Height = 0;
  int Width = 0;
  int Top = 0;
  int Left = 0;
  std::string NormalState;
  std::string PoppedState;
  int OLeft = 0;
  int OTop = 0;
  Colour BGColor = 0;
  int ILeft = 0;
  int ITop = 0;
  int IRight = 0;
  int IBottom = 0;
};

}  // namespace ambrelet
