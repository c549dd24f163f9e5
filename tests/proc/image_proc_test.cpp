// TImageProc: the edit frame, its events, and the undo and redo history.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "image/exception.h"
#include "image/global_settings.h"
#include "image/system_colors.h"
#include "proc/bitmap_geometry.h"
#include "proc/image_proc.h"
#include "support/test_support.h"

namespace vm {
namespace {

using test::noiseBitmap;
using test::samePixels;

// A view's bitmap with an engine attached as a view attaches it, recording the events.
struct Fixture {
  TIEBitmap bitmap = noiseBitmap(30, 20, ie24RGB);
  TImageProc proc{&bitmap, true};
  std::vector<std::string> events;
  std::vector<int> percents;
  std::vector<std::thread::id> progressThreads;

  Fixture() {
    proc.OnSaveUndo = [this](void*, TIEUndoSource) { events.push_back("save"); };
    proc.OnImageChange = [this](void*, int change) { events.push_back("change" + std::to_string(change)); };
    proc.OnProgress = [this](void*, int per) {
      percents.push_back(per);
      progressThreads.push_back(std::this_thread::get_id());
    };
    proc.OnFinishWork = [this](void*) { events.push_back("finish"); };
  }
};

TEST(ImageProc, EditFrameOrderAndCaptions) {
  struct Case {
    std::function<void(TImageProc&)> edit;
    std::string caption;
    int operation;
  };
  const Case cases[] = {
      {[](TImageProc& p) { p.Rotate(-90); }, "Rotate 90\u00B0", 84},
      {[](TImageProc& p) { p.Rotate(90); }, "Rotate -90\u00B0", 84},
      {[](TImageProc& p) { p.Rotate(-180); }, "Rotate 180\u00B0", 84},
      {[](TImageProc& p) { p.Rotate(30.7); }, "Rotate -30\u00B0", 84},
      {[](TImageProc& p) { p.Flip(fdHorizontal); }, "Flip Horizontal", 48},
      {[](TImageProc& p) { p.Flip(fdVertical); }, "Flip Vertical", 49},
      {[](TImageProc& p) { p.Crop(TIERect{2, 2, 10, 10}); }, "Crop to Selection", 39},
      {[](TImageProc& p) { p.Resample(60, 10, rfLanczos3); }, "Resize Image", 82},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.edit(f.proc);
    // A resize reports the end of its resampled copy before the view update, then its own.
    const std::vector<std::string> frame = c.operation == 82
                                               ? std::vector<std::string>{"save", "finish", "change1", "finish"}
                                               : std::vector<std::string>{"save", "change1", "finish"};
    EXPECT_EQ(f.events, frame) << c.caption;
    EXPECT_EQ(f.percents.back(), 100);
    TIEUndoSource source;
    int operation = 0, index = 0;
    std::string caption;
    ASSERT_TRUE(f.proc.GetUndoInfo(0, source, operation, caption, index));
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(operation, c.operation);
    EXPECT_EQ(source, ieuImage);
    EXPECT_EQ(index, 0) << "a view's image states belong to its layer 0";
  }
  TIEBitmap bitmap = noiseBitmap(30, 20, ie24RGB);
  TImageProc freeStanding(&bitmap);
  freeStanding.SaveUndo();
  TIEUndoSource source;
  int operation = 0, index = 0;
  std::string caption;
  ASSERT_TRUE(freeStanding.GetUndoInfo(0, source, operation, caption, index));
  EXPECT_EQ(index, -1);
}

TEST(ImageProc, ProgressValuesFollowEachResamplerAndRotation) {
  // Nearest stretch and projections: trunc(y x 100 / (h + 0.5)) after row y. Convolution:
  // trunc(r x 100 / (H + h + 0.5)) after r rows of both passes. Fast linear: the index of the
  // row just done over the same total. General rotation: trunc(row x 100 / new height).
  // Each edit then ends with 100 (a resize twice).
  struct Case {
    const char* what;
    std::function<void(TImageProc&)> edit;
    std::vector<int> percents;
  };
  const Case cases[] = {
      {"nearest 3 -> 4 rows", [](TImageProc& p) { p.Resample(5, 4, rfNone); }, {0, 22, 44, 66, 100, 100}},
      {"projection 3 -> 4 rows", [](TImageProc& p) { p.Resample(5, 4, rfProjectBW); }, {0, 22, 44, 66, 100, 100}},
      {"triangle 3 -> 2 rows", [](TImageProc& p) { p.Resample(5, 2, rfTriangle); }, {18, 36, 54, 72, 90, 100, 100}},
      {"fast linear 3 -> 2 rows", [](TImageProc& p) { p.Resample(5, 2, rfFastLinear); }, {0, 18, 36, 54, 72, 100, 100}},
      {"general rotation by 180.5", [](TImageProc& p) { p.Rotate(180.5, ierNone, 0); }, {0, 33, 66, 100}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.bitmap.Assign(noiseBitmap(4, 3, ie24RGB));
    c.edit(f.proc);
    EXPECT_EQ(f.percents, c.percents) << c.what;
  }
}

TEST(ImageProc, UncoveredPixelsTakeTheResolvedBackground) {
  // A system colour (button face) as the engine's background, as a view hands it over: the
  // corners of a free rotation and the unselected part of a crop get its RGB value; on a
  // one-bit image a light background leaves the corners white.
  const TRGB face = resolvedRGB(clBtnFace);
  for (TIEPixelFormat format : {ie24RGB, ie8g, ie1g}) {
    Fixture f;
    f.bitmap.Assign(noiseBitmap(40, 30, format));
    f.proc.Background = clBtnFace;
    f.proc.Rotate(30);
    const TRGB expected = format == ie1g ? TRGB{255, 255, 255} : face;
    EXPECT_EQ(f.bitmap.GetPixels(0, 0), expected) << pixelFormatName(format);
    EXPECT_EQ(f.bitmap.GetPixels(f.bitmap.Width() - 1, f.bitmap.Height() - 1), expected) << pixelFormatName(format);
  }
  Fixture f;
  TIEMask mask(30, 20, 1);
  mask.SetPixel(5, 5, 1);
  mask.SetPixel(6, 6, 1);
  f.proc.OnGetSelection = [&]() -> const TIEMask* { return &mask; };
  f.proc.Background = clBtnFace;
  f.proc.CropSel();
  EXPECT_EQ(f.bitmap.GetPixels(1, 0), face);
}

TEST(ImageProc, ProgressRisesOnTheCallingThreadOnly) {
  test::SettingsGuard guard;
  IEGlobalSettings().ImageProcThreadsMinSize = 0;
  IEGlobalSettings().DefaultCoresCount = 2;  // workers run even on a one-core machine
  for (const auto& edit : std::vector<std::function<void(TImageProc&)>>{
           [](TImageProc& p) { p.Rotate(33); }, [](TImageProc& p) { p.Rotate(20, ierNone, 0); },
           [](TImageProc& p) { p.Resample(900, 700, rfLanczos3); }}) {
    Fixture f;
    f.bitmap.Assign(noiseBitmap(600, 500, ie24RGB));
    edit(f.proc);
    EXPECT_GT(f.percents.size(), 10u);
    EXPECT_TRUE(std::is_sorted(f.percents.begin(), f.percents.end()));
    for (auto id : f.progressThreads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(ImageProc, NothingToDoMeansNoStateAndNoEvents) {
  Fixture f;
  f.proc.Rotate(0);
  f.proc.Resample(30, 20, rfLanczos3);  // the current size
  f.proc.Resample(0.0, rfLanczos3);
  EXPECT_TRUE(f.events.empty());
  EXPECT_TRUE(f.percents.empty());
  EXPECT_FALSE(f.proc.CanUndo());
}

TEST(ImageProc, NoBitmapIsAnErrorForEditsOnly) {
  TImageProc proc;
  try {
    proc.Flip(fdHorizontal);
    FAIL();
  } catch (const EIEException& e) {
    EXPECT_STREQ(e.what(), "Active layer does not contain bitmap");
  }
  proc.SaveUndo();
  proc.Undo(true);
  EXPECT_FALSE(proc.CanUndo());
}

TEST(ImageProc, SizesBeyondTheBudgetFailBeforeAnythingChanges) {
  // The history is left as it was too: no undo state, and the redo list kept.
  test::SettingsGuard guard;
  IEGlobalSettings().MaxImagePixels = 30 * 20 + 10;
  const std::pair<std::string, std::function<void(TImageProc&)>> edits[] = {
      {"resample", [](TImageProc& p) { p.Resample(1 << 20, 1 << 20, rfNone); }},
      {"resample by", [](TImageProc& p) { p.Resample(1.5, rfLanczos3); }},
      {"rotate by shears", [](TImageProc& p) { p.Rotate(30, ierFast, 0); }},
      {"rotate, general path", [](TImageProc& p) { p.Rotate(-100, ierNone, 0); }},
      {"rotate by shears after a quarter turn", [](TImageProc& p) { p.Rotate(-120, ierFast, 0); }},
  };
  for (const auto& [what, edit] : edits) {
    Fixture f;
    f.proc.Flip(fdVertical);
    f.proc.Undo(true);
    const TIEBitmap before(f.bitmap);
    f.events.clear();
    EXPECT_THROW(edit(f.proc), EIEException) << what;
    EXPECT_TRUE(samePixels(f.bitmap, before)) << what;
    EXPECT_FALSE(f.proc.CanUndo()) << what;
    EXPECT_TRUE(f.proc.CanRedo()) << what;
    EXPECT_TRUE(f.events.empty()) << what;
  }
  Fixture f;
  f.proc.Rotate(90, ierFast, 0);  // a quarter turn keeps the pixel count
  f.proc.Resample(0, 10, rfNone);  // 0 keeps the side
  EXPECT_EQ(f.bitmap.Width(), 20);
  EXPECT_EQ(f.bitmap.Height(), 10);
}

// Anonymous temporary files this process holds open.
int openTemporaryFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.find("(deleted)") != std::string::npos) ++count;
  }
  return count;
}

TEST(UndoHistory, FollowsTheStateTableWithOneFilePerState) {
  // The viewer's history (UndoLimit 1) through every row of its state table. A is the image
  // shown, B = A flipped horizontally, C = B flipped vertically. Each saved state holds one
  // anonymous file, closed as soon as the state leaves both lists.
  Fixture f;
  const TIEBitmap A(f.bitmap);
  TIEBitmap B(A), C;
  Flip(B, fdHorizontal);
  C.Assign(B);
  Flip(C, fdVertical);
  const int filesBefore = openTemporaryFiles();
  struct Step {
    std::string event;
    std::function<void()> run;
    const TIEBitmap* image;
    std::vector<std::string> undo, redo;  // captions, most recent first
  };
  const Step steps[] = {
      {"edit", [&] { f.proc.Flip(fdHorizontal); }, &B, {"Flip Horizontal"}, {}},
      {"another edit", [&] { f.proc.Flip(fdVertical); }, &C, {"Flip Vertical"}, {}},
      {"undo", [&] { f.proc.Undo(true); }, &B, {}, {"Flip Vertical"}},
      {"redo", [&] { f.proc.Redo(true); }, &C, {"Flip Vertical"}, {}},
      {"save as",
       [&] {
         f.proc.SaveUndo(ieuImage, false);
         f.bitmap.Fill(0);  // the annotations merged into the pixels, then the file written
         f.proc.Undo(false);
       },
       &C, {""}, {}},
      {"undo after save as", [&] { f.proc.Undo(true); }, &C, {}, {""}},  // the undo list held C, not B
      {"another edit", [&] { f.proc.Flip(fdVertical); }, &B, {"Flip Vertical"}, {}},
      {"a file is shown",
       [&] {
         f.proc.ClearAllUndo();
         f.proc.ClearAllRedo();
       },
       &B, {}, {}},
  };
  auto captions = [](int count, const std::function<std::string(int)>& caption) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(caption(i));
    return list;
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_TRUE(samePixels(f.bitmap, *step.image)) << step.event;
    EXPECT_EQ(captions(f.proc.UndoCount(), [&](int i) { return f.proc.UndoCaptions(i); }), step.undo) << step.event;
    EXPECT_EQ(captions(f.proc.RedoCount(), [&](int i) { return f.proc.RedoCaptions(i); }), step.redo) << step.event;
    EXPECT_EQ(openTemporaryFiles(), filesBefore + f.proc.UndoCount() + f.proc.RedoCount()) << step.event;
  }
}

TEST(UndoHistory, UndoThenRedo) {
  Fixture f;
  const TIEBitmap original(f.bitmap);
  f.proc.Rotate(-90);
  const TIEBitmap rotated(f.bitmap);
  f.proc.Undo(true);
  EXPECT_TRUE(samePixels(f.bitmap, original));
  EXPECT_FALSE(f.proc.CanUndo());
  EXPECT_TRUE(f.proc.CanRedo());
  EXPECT_EQ(f.proc.RedoCaptions(0), "Rotate 90\u00B0");
  f.proc.Redo(true);
  EXPECT_TRUE(samePixels(f.bitmap, rotated));
  EXPECT_EQ(f.proc.UndoCaptions(0), "Rotate 90\u00B0");
  EXPECT_FALSE(f.proc.CanRedo());
  f.proc.Undo(true);
  f.proc.Flip(fdVertical);  // an edit after an undo empties the redo list
  EXPECT_FALSE(f.proc.CanRedo());
}

TEST(UndoHistory, UndoAndRedoKeepTheColourProfile) {
  // An image restored without its profile would be shown with the wrong colours.
  Fixture f;
  std::vector<uint8_t> profile(132, 0);
  profile[3] = 132;
  profile[36] = 'a', profile[37] = 'c', profile[38] = 's', profile[39] = 'p';
  f.bitmap.ColorProfile().LoadFromBuffer(profile);
  const TIEICC original = f.bitmap.ColorProfile();
  f.proc.Flip(fdHorizontal);
  f.proc.Undo(true);
  EXPECT_EQ(f.bitmap.ColorProfile(), original);
  f.bitmap.ColorProfile().Clear();  // the redo state was saved with the profile
  f.proc.Redo(true);
  EXPECT_EQ(f.bitmap.ColorProfile(), original);
}

TEST(UndoHistory, DefaultLimitKeepsOneState) {
  Fixture f;
  f.proc.Flip(fdHorizontal);
  const TIEBitmap afterFirst(f.bitmap);
  f.proc.Rotate(90);
  EXPECT_EQ(f.proc.UndoCount(), 1);
  f.proc.Undo(true);
  EXPECT_TRUE(samePixels(f.bitmap, afterFirst));
}

TEST(UndoHistory, SaveAsKeepsTheListsWithoutAutoRedo) {
  Fixture f;
  f.proc.Flip(fdHorizontal);
  f.proc.Undo(true);
  f.proc.Flip(fdVertical);
  f.proc.Undo(true);  // redo now holds one state
  const TIEBitmap current(f.bitmap);
  f.proc.SaveUndo(ieuImage, false);
  f.bitmap.Fill(0);  // the annotations merged into the pixels
  f.proc.Undo(false);
  EXPECT_TRUE(samePixels(f.bitmap, current));
  EXPECT_EQ(f.proc.UndoCount(), 1);
  EXPECT_EQ(f.proc.RedoCount(), 1);
}

TEST(UndoHistory, LimitZeroSavesNothing) {
  Fixture f;
  f.proc.SetUndoLimit(0);
  f.proc.Flip(fdHorizontal);
  const TIEBitmap flipped(f.bitmap);
  f.proc.Undo(true);
  EXPECT_FALSE(f.proc.CanUndo());
  EXPECT_TRUE(samePixels(f.bitmap, flipped));
}

TEST(UndoHistory, UndoSeveralStepsAtOnceAndRedoThemOneByOne) {
  Fixture f;
  f.proc.SetUndoLimit(3);
  std::vector<TIEBitmap> states;
  states.emplace_back(f.bitmap);
  f.proc.Flip(fdHorizontal);
  states.emplace_back(f.bitmap);
  f.proc.Rotate(90);
  states.emplace_back(f.bitmap);
  f.proc.Resample(7, 9, rfNone);
  states.emplace_back(f.bitmap);

  f.proc.UndoAt(2, true);
  EXPECT_TRUE(samePixels(f.bitmap, states[0]));
  EXPECT_FALSE(f.proc.CanUndo());
  ASSERT_EQ(f.proc.RedoCount(), 3);
  EXPECT_EQ(f.proc.RedoCaptions(0), "Flip Horizontal");
  EXPECT_EQ(f.proc.RedoCaptions(2), "Resize Image");
  for (int i = 1; i <= 3; ++i) {
    f.proc.Redo(true);
    EXPECT_TRUE(samePixels(f.bitmap, states[size_t(i)])) << i;
  }
  EXPECT_EQ(f.proc.UndoCount(), 3);
  EXPECT_EQ(f.proc.UndoCaptions(0), "Resize Image");
}

TEST(UndoHistory, TinyImagesAreNotSaved) {
  Fixture f;
  f.bitmap.Allocate(1, 1, ie24RGB);
  f.events.clear();
  f.proc.Flip(fdHorizontal);
  EXPECT_FALSE(f.proc.CanUndo());
  EXPECT_EQ(f.events.front(), "save");  // the event is raised all the same
}

TEST(UndoHistory, StatesKeepFormatPaletteAndAlpha) {
  for (TIELocation location : {ieFile, ieMemory}) {
    Fixture f;
    f.bitmap.Assign(noiseBitmap(9, 7, ie8p));
    f.bitmap.AlphaFillRect(0, 0, 3, 3, 10);
    const TIEBitmap original(f.bitmap);
    f.proc.SetUndoLocation(location);
    f.proc.Rotate(90);
    f.proc.Undo(true);
    EXPECT_TRUE(samePixels(f.bitmap, original));
    EXPECT_EQ(f.bitmap.Palette(77), original.Palette(77));
    ASSERT_TRUE(f.bitmap.HasAlphaChannel());
    EXPECT_TRUE(samePixels(*f.bitmap.AlphaChannelOpt(), *original.AlphaChannelOpt()));
  }
}

TEST(UndoHistory, UndoRectCopiesPartOfTheSavedImage) {
  Fixture f;
  const TIEBitmap original(f.bitmap);
  f.proc.SaveUndo();
  f.bitmap.Fill(0);
  f.proc.UndoRect(5, 6, 2, 3);
  EXPECT_EQ(f.bitmap.GetPixels(2, 3), original.GetPixels(2, 3));
  EXPECT_EQ(f.bitmap.GetPixels(5, 6), original.GetPixels(5, 6));
  EXPECT_EQ(f.bitmap.GetPixels(6, 6), (TRGB{0, 0, 0}));
  EXPECT_EQ(f.proc.UndoCount(), 1);
}

TEST(UndoHistory, HandledRestoreAndViewStates) {
  Fixture f;
  std::vector<uint8_t> selection{1, 2, 3};
  f.proc.OnWriteUndoState = [&](TIEUndoSource) { return selection; };
  f.proc.OnReadUndoState = [&](TIEUndoSource, const std::vector<uint8_t>& data) { selection = data; };
  f.proc.SaveUndo(ieuSelection, true);
  selection = {9};
  f.proc.Undo(false);
  EXPECT_EQ(selection, (std::vector<uint8_t>{1, 2, 3}));

  f.proc.SaveUndo();
  f.bitmap.Fill(0);
  bool asked = false;
  f.proc.OnUndoRedo = [&](void*, bool isUndo, TIEUndoSource source, const TIEUndoData* data, int, bool& handled) {
    asked = isUndo && source == ieuImage && data && data->Image;
    handled = true;
  };
  f.proc.Undo(true);
  EXPECT_TRUE(asked);
  EXPECT_EQ(f.bitmap.GetPixels(3, 3), (TRGB{0, 0, 0}));  // the handler kept the pixels
}

// Truncates the anonymous files this process holds in `folder`, as a failing disk would leave them.
void truncateTemporaryFilesIn(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(folder.string(), 0) == 0)
      ASSERT_EQ(::ftruncate(std::stoi(entry.path().filename().string()), 0), 0);
  }
}

TEST(UndoHistory, AStateThatCannotBeReadBackRaisesAndChangesNothing) {
  // A file state whose file lost its contents, and a memory state when no memory is left for
  // the copy: Undo raises, and the image, both lists and the events stay as they were.
  test::ScratchDir tmp;
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  for (TIELocation location : {ieFile, ieMemory}) {
    test::SettingsGuard guard;
    Fixture f;
    f.proc.SetUndoLocation(location);
    f.proc.SetUndoLimit(2);
    f.proc.Flip(fdHorizontal);
    f.proc.Flip(fdVertical);
    f.proc.Undo(true);
    const TIEBitmap shown(f.bitmap);
    if (location == ieFile)
      truncateTemporaryFilesIn(tmp.path());
    else
      IEGlobalSettings().MaxImagePixels = 10;
    f.events.clear();
    EXPECT_THROW(f.proc.Undo(true), EIEException);
    EXPECT_TRUE(samePixels(f.bitmap, shown));
    EXPECT_EQ(f.proc.UndoCount(), 1);
    EXPECT_EQ(f.proc.RedoCount(), 1);
    EXPECT_EQ(f.proc.UndoCaptions(0), "Flip Horizontal");
    EXPECT_EQ(f.proc.RedoCaptions(0), "Flip Vertical");
    EXPECT_TRUE(f.events.empty());
  }
  if (saved) {
    ::setenv("TMPDIR", previous.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(UndoHistory, CropSelCropsToTheSelectionBox) {
  Fixture f;
  const TIEBitmap original(f.bitmap);
  TIEMask mask(30, 20, 1);
  f.proc.OnGetSelection = [&]() -> const TIEMask* { return &mask; };
  f.proc.CropSel();  // nothing selected: the image stays, the state is saved
  EXPECT_EQ(f.bitmap.Width(), 30);
  EXPECT_TRUE(f.proc.CanUndo());
  for (int y = 4; y <= 9; ++y)
    for (int x = 3; x <= 12; ++x) mask.SetPixel(x, y, 1);
  mask.SetPixel(3, 4, 0);
  f.proc.Background = makeColor(1, 2, 3);
  f.proc.CropSel();
  EXPECT_EQ(f.bitmap.Width(), 10);
  EXPECT_EQ(f.bitmap.Height(), 6);
  EXPECT_EQ(f.bitmap.GetPixels(0, 0), (TRGB{3, 2, 1}));  // unselected: the background
  EXPECT_EQ(f.bitmap.GetPixels(9, 5), original.GetPixels(12, 9));
}

TEST(UndoHistory, StatesLiveInAnonymousFilesThatCloseWithTheStore) {
  test::ScratchDir tmp;
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const int before = openTemporaryFiles();
  {
    Fixture f;
    f.proc.SetUndoLimit(3);
    f.proc.Flip(fdHorizontal);
    f.proc.Flip(fdVertical);
    f.proc.Undo(true);
    EXPECT_EQ(openTemporaryFiles(), before + 2);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));  // no name in the folder
    f.proc.ClearAllRedo();
    EXPECT_EQ(openTemporaryFiles(), before + 1);
  }
  EXPECT_EQ(openTemporaryFiles(), before);
  if (saved) {
    ::setenv("TMPDIR", previous.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace vm
