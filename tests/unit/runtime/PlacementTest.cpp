// The pure placement arithmetic and the z-orderer.

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "runtime/Placement.h"
#include "runtime/TZOrderer.h"

namespace ambrelet {
namespace {

// Each row goes through PlaceOnAxis. With both anchors the size grows by delta (50+100=150). With
// only the near anchor the position and size are kept. With only the far anchor the position moves
// by delta (10+100=110, or 10-30=-20). With neither anchor the position is scaled by host/designed
// and the size is kept (100*600/400=150). A half is rounded to the even neighbour (1*2/4=0.5 gives
// 0, 5*2/4=2.5 gives 2, -3*2/4=-1.5 gives -2). A designed extent of 0 keeps the position rather
// than dividing by zero.
TEST(Placement, OneAxisByItsAnchors) {
  struct Case {
    bool near, far;
    int pos, size, delta, designed, host;
    AxisPlacement expected;
  };
  const Case cases[] = {
      {true, true, 10, 50, 100, 400, 500, {10, 150}},   // stretches
      {true, false, 10, 50, 100, 400, 500, {10, 50}},   // stays
      {false, true, 10, 50, 100, 400, 500, {110, 50}},  // moves with the far edge
      {false, true, 10, 50, -30, 400, 370, {-20, 50}},  // a window smaller than its picture
      {false, false, 100, 50, 200, 400, 600, {150, 50}},  // same fraction of the host
      {false, false, 1, 50, 0, 4, 2, {0, 50}},          // 0.5: halves to even
      {false, false, 3, 50, 0, 4, 2, {2, 50}},          // 1.5: halves to even
      {false, false, 5, 50, 0, 4, 2, {2, 50}},          // 2.5: halves to even
      {false, false, -3, 50, 0, 4, 2, {-2, 50}},        // -1.5
      {false, false, 100, 50, 0, 0, 600, {100, 50}},    // no designed extent: kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceOnAxis(c.near, c.far, c.pos, c.size, c.delta, c.designed, c.host), c.expected)
        << c.near << c.far << " pos " << c.pos << " designed " << c.designed << " host " << c.host;
  }
}

// Per these cases, an empty string gives no anchors and "Left" with a capital letter is not
// recognised. Words run together without a comma, as in "bottomright", still give both anchors.
TEST(Placement, AlignmentWords) {
  EXPECT_EQ(AnchorsFromAlignment(""), 0u);
  EXPECT_EQ(AnchorsFromAlignment("left,right,top"), kAnchorLeft | kAnchorRight | kAnchorTop);
  EXPECT_EQ(AnchorsFromAlignment("Left,top"), static_cast<Anchors>(kAnchorTop));
  EXPECT_EQ(AnchorsFromAlignment("bottomright"), kAnchorBottom | kAnchorRight);
}

// The controls are held by unique_ptr, so the references that Make returns stay valid when the
// vector reallocates. The platform is declared before the controls and is therefore destroyed
// after them.
class ZOrder : public ::testing::Test {
 protected:
  fake::FakeImageControl& Make() {
    controls.push_back(std::make_unique<fake::FakeImageControl>(platform));
    return *controls.back();
  }
  fake::FakePlatform platform;
  std::vector<std::unique_ptr<fake::FakeImageControl>> controls;
  TZOrderer orderer;
};

// Arrange brings each control to the front in turn, so a larger front_stamp means it ended nearer
// the front. The expected order -7, 1, 2, 2 (the later one), 3 shows an ascending sort that is
// stable for equal numbers. Entries() then keeps that sorted order and stores each number as text.
TEST_F(ZOrder, HigherNumbersEndInFrontAndEqualNumbersKeepRegistrationOrder) {
  auto& three = Make();
  auto& one = Make();
  auto& two = Make();
  auto& minus = Make();
  auto& two_later = Make();
  orderer.AddControl(&three, 3);
  orderer.AddControl(&one, 1);
  orderer.AddControl(&two, 2);
  orderer.AddControl(&minus, -7);
  orderer.AddControl(&two_later, 2);
  orderer.Arrange();
  EXPECT_LT(minus.front_stamp, one.front_stamp);
  EXPECT_LT(one.front_stamp, two.front_stamp);
  EXPECT_LT(two.front_stamp, two_later.front_stamp);
  EXPECT_LT(two_later.front_stamp, three.front_stamp);
  ASSERT_EQ(orderer.Entries().size(), 5u);
  EXPECT_EQ(orderer.Entries().front().order, "-7");
}

// A front_stamp of 0 means Arrange never touched the control, because Clear dropped its
// registration.
TEST_F(ZOrder, ClearForgetsEverything) {
  auto& a = Make();
  orderer.AddControl(&a, 1);
  orderer.Clear();
  orderer.Arrange();
  EXPECT_EQ(a.front_stamp, 0);
}

}  // namespace
}  // namespace ambrelet
