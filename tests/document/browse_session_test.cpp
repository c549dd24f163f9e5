// The browse session without a window: browsing follows the shown file and wraps, documents
// keep their pixels, history and changes while others are shown, pages are documents of their
// own, the folder is watched, a file that cannot be read changes nothing, and a newer request
// wins over an older one.
#include <QTemporaryFile>

#include "image/exception.h"
#include "session_fixture.h"

namespace vm::test {
namespace {

// Three files of distinct widths, 12, 30 and 9, listed as a.png, b.jpg, c.bmp in that order.
class Browsing : public SessionTest {
 protected:
  Browsing() {
    convertTo(dir / "a.png", {"-size", "12x8", "xc:red"});
    convertTo(dir / "b.jpg", {"-size", "30x10", "xc:blue"});
    convertTo(dir / "c.bmp", {"-size", "9x9", "xc:green"});
  }
};

struct BrowseCase {
  std::string opened;
  std::vector<int> steps;
  std::vector<std::string> expected;  // the file shown after each step
};

TEST_F(Browsing, EveryStepShowsTheNeighbourOfTheShownFileWrappingAtTheEnds) {
  // Each row starts from a fresh open, so the list moves from the opened file; three forward steps
  // from a.png come back to a.png, and a backward step from a.png wraps to c.bmp.
  const BrowseCase cases[] = {
      {"a.png", {+1, +1, +1, +1}, {"b.jpg", "c.bmp", "a.png", "b.jpg"}},
      {"b.jpg", {+1, +1}, {"c.bmp", "a.png"}},
      {"c.bmp", {+1, -1, -1, -1}, {"a.png", "c.bmp", "b.jpg", "a.png"}},
      {"a.png", {-1, -1, +1}, {"c.bmp", "b.jpg", "c.bmp"}},
  };
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(c.opened);
    openAndWait(c.opened);
    ASSERT_EQ(shownName(), c.opened);
    EXPECT_EQ(session.Files().Count(), 3);
    EXPECT_EQ(session.Files().Entry(session.Files().ItemIndex()), QString::fromStdString(c.opened));
    for (size_t k = 0; k < c.steps.size(); ++k) {
      stepAndWait(c.steps[k]);
      EXPECT_EQ(shownName(), c.expected[k]) << "step " << k;
      EXPECT_EQ(session.Files().GetFilename(), session.Shown()->Path()) << "the list stands at the shown file";
    }
  }
  // No case may record a failed read.
  EXPECT_TRUE(failed.empty());
}

TEST_F(Browsing, AModifiedImageKeepsItsPixelsAndHistoryWhileOthersAreShown) {
  openAndWait("a.png");
  const std::shared_ptr<Document> a = session.Shown();
  // Rotating the 12 x 8 image makes it 8 wide; undo brings back 12, which shows the history stayed
  // with the kept document.
  a->Proc().Rotate(90);
  a->SetModified(true);
  stepAndWait(+1);
  const std::shared_ptr<Document> b = session.Shown();
  EXPECT_FALSE(b->Proc().CanUndo()) << "a's history stays with a";
  b->Proc().Undo(true);
  // b has no history, so the undo leaves its 30-pixel width.
  EXPECT_EQ(b->Bitmap().Width(), 30) << "an undo on b does not bring a's pixels";
  stepAndWait(+1);
  stepAndWait(+1);  // round to a again
  ASSERT_EQ(session.Shown(), a) << "the same document, not a new read";
  EXPECT_EQ(a->Bitmap().Width(), 8);
  ASSERT_TRUE(a->Proc().CanUndo());
  a->Proc().Undo(true);
  EXPECT_EQ(a->Bitmap().Width(), 12);
  // Only a is listed as modified, since b was never marked.
  const auto modified = session.ModifiedDocuments();
  ASSERT_EQ(modified.size(), 1u);
  EXPECT_EQ(modified.front(), a);
}

TEST_F(Browsing, ADiscardedImageIsReadAgainWhenShownNext) {
  openAndWait("a.png");
  const std::shared_ptr<Document> a = session.Shown();
  a->Proc().Rotate(90);
  a->SetModified(true);
  stepAndWait(+1);
  // Discarding drops a and its changes, so coming back reads the file again.
  session.discard(a);
  EXPECT_TRUE(session.ModifiedDocuments().empty());
  stepAndWait(+1);
  stepAndWait(+1);
  EXPECT_EQ(session.Shown()->Bitmap().Width(), 12) << "the file as it is on disk";
}

TEST_F(Browsing, TheFolderIsWatched) {
  openAndWait("a.png");
  // Adding b2.gif and removing c.bmp leaves a.png, b.jpg, b2.gif; the wait allows the watcher up
  // to 10 seconds.
  convertTo(dir / "b2.gif", {"-size", "4x4", "xc:white"});
  std::filesystem::remove(dir / "c.bmp");
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.Files().Count() == 3 && session.Files().Entry(2) == "b2.gif"; }, 10000));
  EXPECT_EQ(session.Files().Entry(session.Files().ItemIndex()), "a.png");
  stepAndWait(+1);
  stepAndWait(+1);
  EXPECT_EQ(shownName(), "b2.gif");
  // The shown file removed: the list stands before where it was, so next shows the one after.
  stepAndWait(-1);
  // b.jpg, at index 1, is shown when removed; the list falls back to index 0, so the next step
  // shows b2.gif, the file after the removed one.
  std::filesystem::remove(dir / "b.jpg");
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.Files().Count() == 2; }, 10000));
  EXPECT_EQ(session.Files().ItemIndex(), 0);
  stepAndWait(+1);
  EXPECT_EQ(shownName(), "b2.gif");
}

TEST_F(Browsing, AFileThatCannotBeReadChangesNothingAndTheNextStepGoesPastIt) {
  // c.bmp gets damaged PNG content, so its read fails whatever its name.
  damagedPng(dir / "c.bmp");
  openAndWait("b.jpg");
  const std::shared_ptr<Document> b = session.Shown();
  stepAndWait(+1);
  EXPECT_EQ(failed, std::vector<std::string>{"c.bmp"});
  EXPECT_EQ(session.Shown(), b);
  // The failed step still moved the list onto c.bmp, so this step wraps to a.png instead of trying
  // c.bmp again.
  stepAndWait(+1);
  EXPECT_EQ(shownName(), "a.png");
}

TEST_F(Browsing, ANewerRequestWinsOverAnOlderOne) {
  convertTo(dir / "big.jpg", {"-size", "6000x4000", "gradient:red-blue"});
  // The large image is requested first and c.bmp right after, before either answer arrives.
  session.open(path("big.jpg"), ShowOrigin::OpenCommand);
  session.open(path("c.bmp"), ShowOrigin::OpenCommand);
  waitForAnswers(1);
  QTest::qWait(300);  // room for a late answer, which must not come
  EXPECT_EQ(shown, std::vector<std::string>{"c.bmp"});
}

TEST_F(Browsing, NothingShownAfterTheLastFileLeaves) {
  openAndWait("a.png");
  // The shown file leaves the list of three, so two remain.
  session.removeShown();
  EXPECT_EQ(session.Files().Count(), 2);
  session.showNothing(ShowOrigin::Delete);
  EXPECT_EQ(shown.back(), "(none)");
  EXPECT_FALSE(session.Shown());
}

class Pages : public SessionTest {};

TEST_F(Pages, EachPageIsADocumentAndTheCountFollowsTheShownFile) {
  // two.tif has pages of 10 x 10 and 20 x 20, three.gif has three animation frames, and the list
  // sorts them three.gif, two.tif, z.jpg.
  convertTo(dir / "two.tif", {"-size", "10x10", "xc:red", "-size", "20x20", "xc:blue"});
  convertTo(dir / "three.gif", {"-delay", "10", "-size", "5x5", "xc:red", "xc:blue", "xc:green"});
  convertTo(dir / "z.jpg", {"-size", "7x7", "xc:gray"});
  openAndWait("two.tif");
  const std::shared_ptr<Document> first = session.Shown();
  EXPECT_EQ(first->PageCount(), 2);
  EXPECT_TRUE(first->HasPages());
  first->Proc().Flip(fdHorizontal);
  first->SetModified(true);
  session.stepPage(+1);
  // The answer counter reaches two: the open and the page step.
  waitForAnswers(2);
  EXPECT_EQ(session.Shown()->PageIndex(), 1);
  EXPECT_EQ(session.Shown()->Bitmap().Width(), 20);
  session.stepPage(+1);  // past the last page: nothing
  EXPECT_FALSE(session.Busy());
  session.stepPage(-1);
  waitForAnswers(3);
  // Back on page 0, the document holding the flip is shown again rather than a fresh read.
  EXPECT_EQ(session.Shown(), first) << "page 1 kept its change";

  // From two.tif one step back is three.gif, and two steps forward pass two.tif to reach z.jpg.
  stepAndWait(-1);
  EXPECT_EQ(shownName(), "three.gif");
  EXPECT_TRUE(session.Shown()->Animates());
  EXPECT_FALSE(session.Shown()->HasPages()) << "frames are not pages";
  stepAndWait(+1);
  stepAndWait(+1);
  EXPECT_EQ(shownName(), "z.jpg");
  EXPECT_FALSE(session.Shown()->HasPages());
  EXPECT_FALSE(session.Shown()->Animates());
}

}  // namespace
}  // namespace vm::test
