// The drawing surface's states, every set-up error with its box text, resize, loss and release.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text_output.h"
#include "display/dx_draw.h"
#include "display/dx_image_list.h"
#include "pixels/colors.h"
#include "platform/fake/fake_display.h"
#include "platform/fake/fake_events.h"
#include "shell/application.h"
#include "tests/support/stored_settings.h"

namespace zarvel {
namespace {

using testing_support::boolean_setting;
using testing_support::integer_setting;
using testing_support::set_setting;

// Keeps the notifications in the order they came, since the tests check the order as well as the
// kind. Tests clear the list after the set-up when they want only what follows.
struct RecordingListener : DrawListener {
  void dxdraw_notify(TDXDraw&, DrawNotification notification) override {
    notifications.push_back(notification);
  }
  // Nothing to forget here, as the listener keeps no pointer to the surface.
  void dxdraw_destroyed(TDXDraw&) override {}
  std::vector<DrawNotification> notifications;
};

// The order of the members matters: the surface is built on the display and the text renderer, the
// application on the box and the output, and members are destroyed in reverse. Each test starts
// with a surface that is loaded and has a size of 276 by 90 but has not been shown, so it is still
// waiting.
struct DrawFixture : ::testing::Test {
  FakeDisplay display;
  BlockTextRenderer text;
  RecordingListener listener;  // outlives the surface, which tells it of its end
  TDXDraw draw{display, text, 96};
  RecordingErrorBox box;
  StringOutput errors;
  TApplication application{box, errors};

  void SetUp() override {
    application.Title = "zarvel!";
    draw.add_listener(listener);
    draw.set_control_size(276, 90);
    draw.loaded();
  }

  // The first showing, with a set-up error ending in the application's error box.
  void show() {
    // Takes the same way as an error in the running program, so tests can ask box.shown whether
    // the set-up complained. Without the catch, the error would end the test itself.
    try {
      draw.window_shown();
    } catch (const std::exception& error) {
      application.show_exception(error);
    }
  }
};

TEST_F(DrawFixture, WaitsUntilTheFirstShowingThenIsReadyAndCleared) {
  EXPECT_EQ(draw.state(), DrawState::Waiting);
  EXPECT_FALSE(draw.CanDraw());
  // A present before the set-up is dropped quietly, without an error and without reaching the
  // display.
  draw.Flip();
  EXPECT_TRUE(display.presentations.empty());

  show();
  EXPECT_EQ(draw.state(), DrawState::Ready);
  ASSERT_TRUE(draw.CanDraw());
  ASSERT_NE(draw.Surface(), nullptr);
  EXPECT_EQ(draw.Surface()->width(), 276);
  EXPECT_EQ(draw.Surface()->height(), 90);
  EXPECT_EQ(draw.Surface()->pixels().pixel(100, 50), 0u);
  // The set-up ends with a restore, so listeners hear of both, in this order, from the first
  // showing alone.
  EXPECT_EQ(listener.notifications, (std::vector<DrawNotification>{DrawNotification::Initialize,
                                                                   DrawNotification::Restore}));
  EXPECT_TRUE(box.shown.empty());
}

// Each row makes one step fail and follows the error to the box and to the error output. The box
// text ends in a full stop that the error's own message does not have, as the failed resize below
// shows.
TEST_F(DrawFixture, EachFailingSetUpStepShowsItsErrorAndLeavesTheSurfaceFailed) {
  struct Row {
    DisplaySetupStep step;
    std::string_view class_name;
    std::string_view box_text;
  };
  const Row rows[] = {
      {DisplaySetupStep::LoadDriver, "Exception", "DDraw.dll not loaded."},
      {DisplaySetupStep::CreateDevice, "EDirectDrawError", "DirectDraw cannot be initialized."},
      {DisplaySetupStep::QueryInterface, "EDirectDrawError", "Necessary since DirectX 6."},
      {DisplaySetupStep::CreateScreenSurface, "EDXDrawError", "Primary Surface cannot be made."},
      {DisplaySetupStep::CreateBackSurfaceSystem, "EDXDrawError", "Surface cannot be made."},
      {DisplaySetupStep::Query3DInterface, "EIntfCastError", "Interface not supported."},
      {DisplaySetupStep::Find3DDevice, "EDXDrawError", "3D device not found."},
      {DisplaySetupStep::Create3DDevice, "EDXDrawError", "IDirect3DDevice3 cannot be made."},
      {DisplaySetupStep::LoadRetainedMode, "Exception", "D3DRM.dll not loaded."},
      {DisplaySetupStep::CreateRetainedMode, "EDXDrawError",
       "Direct3D RetainedMode cannot be initialized."},
      {DisplaySetupStep::CreateRetainedDevice, "EDXDrawError",
       "IDirect3DRMDevice2 cannot be made."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.box_text));
    // A fresh display and surface for each row, because a failed surface stays failed and the
    // counts of releases and steps must start at zero.
    FakeDisplay failing;
    failing.failing_steps = {row.step};
    // The back surface is tried in video memory first and in system memory after that, so the
    // second step is reached only if the first fails as well.
    if (row.step == DisplaySetupStep::CreateBackSurfaceSystem) {
      failing.failing_steps.insert(DisplaySetupStep::CreateBackSurfaceVideo);
    }
    TDXDraw surface{failing, text, 96};
    surface.set_control_size(276, 90);
    surface.loaded();
    try {
      surface.window_shown();
      ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
      EXPECT_EQ(error.class_name(), row.class_name);
      RecordingErrorBox row_box;
      StringOutput row_errors;
      TApplication app{row_box, row_errors};
      app.Title = "zarvel!";
      app.ProgramName = "zarvel";
      app.show_exception(error);
      ASSERT_EQ(row_box.shown.size(), 1u);
      EXPECT_EQ(row_box.shown[0].caption, "zarvel!");
      EXPECT_EQ(row_box.shown[0].text, row.box_text);
      EXPECT_EQ(row_errors.str(), "zarvel: " + std::string(row.box_text) + "\n");
    }
    EXPECT_EQ(surface.state(), DrawState::Failed);
    EXPECT_FALSE(surface.CanDraw());
    EXPECT_EQ(surface.Surface(), nullptr);
    // Counted once for whichever step failed: an early failure and a late one both end in a single
    // release.
    EXPECT_EQ(failing.releases, 1) << "everything made so far is released";
    surface.Flip();
    EXPECT_TRUE(failing.presentations.empty());

    // A second showing does not try again, whatever the display would do now.
    failing.failing_steps.clear();
    // The steps are counted, not just the state checked, because a new attempt that failed again
    // would leave the same state.
    const std::size_t steps_before = failing.performed.size();
    surface.window_shown();
    EXPECT_EQ(failing.performed.size(), steps_before);
    EXPECT_FALSE(surface.CanDraw());
  }
}

// The set-up goes on without the cooperative level, the clipper and the palette, and a back
// surface refused in video memory is made in system memory instead.
TEST_F(DrawFixture, UnreportedStepsAndTheVideoMemoryFallbackDoNotFailTheSetUp) {
  display.failing_steps = {DisplaySetupStep::CooperativeLevel, DisplaySetupStep::CreateClipper,
                           DisplaySetupStep::CreatePalette,
                           DisplaySetupStep::CreateBackSurfaceVideo};
  show();
  EXPECT_TRUE(box.shown.empty());
  EXPECT_TRUE(draw.CanDraw());
}

TEST_F(DrawFixture, SecondShowingAfterSuccessDoesNotSetUpAgain) {
  show();
  const std::size_t steps = display.performed.size();
  show();
  EXPECT_EQ(display.performed.size(), steps);
  // Still the two notifications of the first showing, so listeners do not load their things twice.
  EXPECT_EQ(listener.notifications.size(), 2u);
}

// Listeners are told before the old back surface goes and again once the new one is there, which
// lets them drop what depends on the old one in time. A control of 0 by 0 still gets a surface of
// 1 by 1.
TEST_F(DrawFixture, ResizeReplacesTheBackSurfaceWithAtLeastOnePixelEachWay) {
  show();
  listener.notifications.clear();
  draw.set_control_size(0, 0);
  ASSERT_TRUE(draw.CanDraw());
  EXPECT_EQ(draw.Surface()->width(), 1);
  EXPECT_EQ(draw.Surface()->height(), 1);
  EXPECT_EQ(listener.notifications,
            (std::vector<DrawNotification>{DrawNotification::BackSurfaceGoing,
                                           DrawNotification::BackSurfaceMade}));
  draw.set_control_size(400, 200);
  EXPECT_EQ(draw.SurfaceWidth(), 400);
  EXPECT_EQ(draw.Surface()->height(), 200);
  // The same size again changes nothing.
  listener.notifications.clear();
  draw.set_control_size(400, 200);
  EXPECT_TRUE(listener.notifications.empty());
}

// There is no back surface to replace yet, so listeners hear nothing; the set-up then uses the
// latest size, not the 276 by 90 of SetUp.
TEST_F(DrawFixture, ResizeBeforeTheSetUpIsOnlyRemembered) {
  draw.set_control_size(300, 120);
  EXPECT_TRUE(listener.notifications.empty());
  show();
  EXPECT_EQ(draw.Surface()->width(), 300);
  EXPECT_EQ(draw.Surface()->height(), 120);
}

TEST_F(DrawFixture, AFailedResizeReleasesTheWholeSurfaceForGood) {
  show();
  // Both kinds of memory have to fail, or the fallback would save the resize.
  display.failing_steps = {DisplaySetupStep::CreateBackSurfaceVideo,
                           DisplaySetupStep::CreateBackSurfaceSystem};
  try {
    draw.set_control_size(500, 300);
    ADD_FAILURE() << "no error raised";
  } catch (const EDXDrawError& error) {
    EXPECT_STREQ(error.what(), "Surface cannot be made");
  }
  EXPECT_EQ(draw.state(), DrawState::Failed);
  display.failing_steps.clear();
  // The display would work again by now, but a later resize does not bring a failed surface back.
  draw.set_control_size(276, 90);
  EXPECT_FALSE(draw.CanDraw());
  EXPECT_EQ(listener.notifications.back(), DrawNotification::Finalize);
}

TEST_F(DrawFixture, LostScreenIsRestoredByTheCanDrawTestWhenPossible) {
  show();
  // A value other than 0, so that the check at the end can tell a cleared surface from one left as
  // it was.
  draw.Surface()->pixels().fill(7);
  listener.notifications.clear();
  display.lost = true;
  display.restore_fails = true;
  // Asking for the state only reports the loss. CanDraw is the call that tries to restore, so it
  // has a side effect and its answer can change from one call to the next.
  EXPECT_EQ(draw.state(), DrawState::Lost);
  EXPECT_FALSE(draw.CanDraw());
  draw.Flip();
  EXPECT_TRUE(display.presentations.empty());
  // A failed attempt is not announced; listeners hear of a restore once it has worked.
  EXPECT_TRUE(listener.notifications.empty());

  display.restore_fails = false;  // tried again at the next test
  EXPECT_TRUE(draw.CanDraw());
  EXPECT_EQ(draw.state(), DrawState::Ready);
  EXPECT_EQ(listener.notifications, (std::vector<DrawNotification>{DrawNotification::Restore}));
  EXPECT_EQ(draw.Surface()->pixels().pixel(0, 0), 0u) << "restored surfaces are cleared";
}

TEST_F(DrawFixture, PresentWaitsForTheVerticalBlankOnlyWithTheOption) {
  // Replaces the settings of SetUp, so loaded has to run again before the first showing. With
  // AutoSize off the surface keeps its own 200 by 50 inside a control of 276 by 90, which leaves a
  // margin to centre it in.
  draw.load({set_setting("Options", {"doWaitVBlank", "doCenter"}),
             boolean_setting("AutoSize", false), integer_setting("SurfaceWidth", 200),
             integer_setting("SurfaceHeight", 50), integer_setting("Width", 276),
             integer_setting("Height", 90)});
  draw.loaded();
  show();
  draw.Flip();
  ASSERT_EQ(display.presentations.size(), 1u);
  // Centred: (276 - 200) / 2 and (90 - 50) / 2.
  EXPECT_EQ(display.presentations[0].x, 38);
  EXPECT_EQ(display.presentations[0].y, 20);
  EXPECT_EQ(display.presentations[0].wait, VerticalBlank::Wait);

  // A repaint shows the same frame without waiting, even with the option set, and fills the
  // control with the button face first.
  draw.repaint();
  ASSERT_EQ(display.presentations.size(), 2u);
  EXPECT_EQ(display.presentations[1].wait, VerticalBlank::DontWait);
  EXPECT_EQ(display.backgrounds.back(), clBtnFace);
}

// The colour around the frame is whatever was filled last, so it depends on the order of calls.
// The four presents come from Flip, repaint, Flip and the Flip after the restore.
TEST_F(DrawFixture, EachPresentShowsTheLastFillAroundTheBackSurface) {
  show();
  draw.Flip();
  draw.repaint();
  draw.Flip();
  display.lost = true;
  // This is the call that restores the screen and clears it to black; the Flip after it shows that
  // colour.
  ASSERT_TRUE(draw.CanDraw());
  draw.Flip();
  const std::vector<Rgb> around = {
      clBlack,    // the set-up ends with a restore, which clears the screen to black
      clBtnFace,  // the repaint's fill
      clBtnFace,  // and it stays until the next fill
      clBlack,    // the restore after the loss
  };
  ASSERT_EQ(display.presentations.size(), around.size());
  for (std::size_t i = 0; i < around.size(); ++i) {
    EXPECT_EQ(display.presentations[i].background, around[i]) << "present " << i;
  }
}

TEST_F(DrawFixture, TheShownScaleIsWhatTheLastShownPresentSaid) {
  EXPECT_EQ(draw.shown_scale(), 1) << "before the first present";
  show();
  display.scale = 3;
  draw.Flip();
  EXPECT_EQ(draw.shown_scale(), 3);
  display.scale = 2;
  draw.repaint();
  EXPECT_EQ(draw.shown_scale(), 2) << "a repaint shows the frame too";
  // A scale of 0 does not overwrite the last good one, so shown_scale keeps describing what is on
  // the screen. The attempt still counts as a present, which makes three in all.
  display.scale = 0;  // the display could not show it
  draw.Flip();
  EXPECT_EQ(draw.shown_scale(), 2);
  EXPECT_EQ(display.presentations.size(), 3u);
}

// A repaint fills with the button face, then tests whether it can draw, which restores the screen,
// and presents last. The restore clears to black after the fill, so black is what surrounds the
// frame.
TEST_F(DrawFixture, ARepaintWhileTheScreenIsLostRestoresItAndPresents) {
  show();
  draw.Surface()->pixels().fill(7);
  listener.notifications.clear();
  display.lost = true;
  draw.repaint();
  EXPECT_FALSE(display.lost);
  EXPECT_EQ(listener.notifications, (std::vector<DrawNotification>{DrawNotification::Restore}));
  ASSERT_EQ(display.presentations.size(), 1u);
  EXPECT_EQ(display.presentations[0].wait, VerticalBlank::DontWait);
  EXPECT_EQ(display.presentations[0].background, clBlack) << "the restore's fill came last";
  EXPECT_EQ(display.last_presented.pixel(0, 0), 0u) << "the restored back surface";

  // While the screen cannot be restored the repaint only fills.
  display.lost = true;
  display.restore_fails = true;
  draw.repaint();
  // Still the one present from before: the fill happens, but no frame follows it.
  EXPECT_EQ(display.presentations.size(), 1u);
  EXPECT_EQ(display.backgrounds.back(), clBtnFace);
}

TEST_F(DrawFixture, RepaintBeforeTheSetUpShowsOnlyTheButtonFace) {
  draw.repaint();
  EXPECT_EQ(display.backgrounds, (std::vector<Rgb>{clBtnFace}));
  EXPECT_TRUE(display.presentations.empty());
}

// Release is a state of its own, apart from Failed, and the display is released once.
TEST_F(DrawFixture, ReleaseTellsTheListenersAndEndsDrawing) {
  show();
  draw.Finalize();
  EXPECT_EQ(draw.state(), DrawState::Released);
  EXPECT_EQ(listener.notifications.back(), DrawNotification::Finalize);
  EXPECT_FALSE(draw.CanDraw());
  EXPECT_EQ(display.releases, 1);
}

// The state changes before the listeners are told, in both directions: a listener may draw as soon
// as it hears Initialize, but finds drawing already closed when it hears Finalize.
TEST_F(DrawFixture, ListenersCanDrawWhenToldOfTheSetUpAndTheRestoreButNotOfTheRelease) {
  struct AskingListener : DrawListener {
    void dxdraw_notify(TDXDraw& sender, DrawNotification notification) override {
      can_draw.emplace_back(notification, sender.CanDraw());
    }
    void dxdraw_destroyed(TDXDraw&) override {}
    std::vector<std::pair<DrawNotification, bool>> can_draw;
  } asking;
  draw.add_listener(asking);
  show();
  draw.Finalize();
  // The listener is local to this test while the surface belongs to the fixture and outlives it,
  // so it has to be taken off before it goes out of scope.
  draw.remove_listener(asking);
  using Seen = std::pair<DrawNotification, bool>;
  EXPECT_EQ(asking.can_draw, (std::vector<Seen>{{DrawNotification::Initialize, true},
                                                {DrawNotification::Restore, true},
                                                {DrawNotification::Finalize, false}}));
}

// The first ten and last ten entries are fixed by the system whatever the table says, and this
// holds before the surface has been set up.
TEST_F(DrawFixture, EightBitPaletteKeepsTheSystemEntries) {
  FullColorTable table{};
  // The table stores its colours in the opposite order to Rgb, so 1, 2, 3 comes out as 3, 2, 1.
  // Three different values make a swap visible.
  table[100] = {1, 2, 3, 0};
  table[0] = {9, 9, 9, 0};
  draw.ColorTable = table;
  draw.UpdatePalette();
  const Palette& palette = draw.palette();
  EXPECT_EQ(palette[100], (Rgb{3, 2, 1}));
  EXPECT_EQ(palette[0], (Rgb{0, 0, 0})) << "entry 0 is the system's";
  const Rgb system_low[10] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                              {192, 220, 192}, {166, 202, 240}};
  const Rgb system_high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                               {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                               {0, 255, 255},   {255, 255, 255}};
  // Checks both ends in one pass: i from 0 to 9 covers entries 0 to 9 and 246 to 255.
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(palette[i], system_low[i]) << "entry " << i;
    EXPECT_EQ(palette[246 + i], system_high[i]) << "entry " << 246 + i;
  }
}

}  // namespace
}  // namespace zarvel

namespace zarvel {
namespace {

// Each holds a link to the other, so whichever goes first has to undo it on both sides. The first
// half has no checks of its own: it passes if the list can be destroyed after its surface without
// using it.
TEST(DrawLinks, EitherTheSurfaceOrTheImageListMayGoFirst) {
  FakeDisplay display;
  BlockTextRenderer text;
  {
    auto draw = std::make_unique<TDXDraw>(display, text, 96);
    TDXImageList images;
    images.link(*draw);
    draw->window_shown();
    draw.reset();  // the list hears of it and forgets the link
  }
  {
    TDXDraw draw(display, text, 96);
    auto images = std::make_unique<TDXImageList>();
    images->link(draw);
    images.reset();  // unlinks itself: the set-up and release below must not reach it
    draw.window_shown();
    EXPECT_TRUE(draw.CanDraw());
    draw.Finalize();
    EXPECT_EQ(draw.state(), DrawState::Released);
  }
}

}  // namespace
}  // namespace zarvel
