// Preloader: neighbours decoded on the worker reach the UI thread's event loop; only the
// wanted ones are kept, a stale or failed one is refused, and an abandoned job's result never
// appears.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "document/preloader.h"
#include "session_fixture.h"
#include "io/image_io.h"

namespace vm::test {
namespace {

// A preloader whose finished decodes are logged in the order they reach the event loop.
class Preloading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    coreApp();
    folder_ = new ScratchDir;
    convertTo(*folder_ / "a.png", {"-size", "48x32", "gradient:red-blue", "-define", "png:exclude-chunk=bKGD"});
    convertTo(*folder_ / "b.jpg", {"-size", "40x30", "gradient:yellow-navy"});
    convertTo(*folder_ / "c.bmp", {"-size", "24x16", "gradient:white-green"});
    damagedPng(*folder_ / "damaged.png");
    convertTo(*folder_ / "big.jpg", {"-size", "6000x4000", "gradient:red-blue"});
  }
  static void TearDownTestSuite() { delete folder_; }

  Preloading() {
    QObject::connect(&preloader, &Preloader::decoded,
                     [this](const std::filesystem::path& path, bool ok) { log.emplace_back(path.filename().string(), ok); });
  }
  static std::filesystem::path file(const std::string& name) { return *folder_ / name; }
  void setNeighbours(std::vector<std::filesystem::path> paths) {
    preloader.setNeighbours(std::move(paths), TIOParams{}, DecodeMode::Auto);
  }
  // Runs the event loop until `count` decodes were reported.
  void waitForDecodes(size_t count) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= count; }, 60000)) << log.size() << " decodes reported";
  }

  static ScratchDir* folder_;
  Preloader preloader;
  std::vector<std::pair<std::string, bool>> log;
};
ScratchDir* Preloading::folder_ = nullptr;

using Decodes = std::vector<std::pair<std::string, bool>>;

TEST_F(Preloading, DecodesBothNeighboursAndHandsEachOverOnce) {
  setNeighbours({file("b.jpg"), file("c.bmp")});
  waitForDecodes(2);
  EXPECT_EQ(log, (Decodes{{"b.jpg", true}, {"c.bmp", true}})) << "in the order asked";
  for (const char* name : {"b.jpg", "c.bmp"}) {
    const std::shared_ptr<DecodeResult> taken = preloader.take(file(name));
    ASSERT_TRUE(taken) << name;
    TIEBitmap direct;
    TImageIO io(&direct);
    ASSERT_TRUE(io.LoadFromFileAuto(file(name)));
    EXPECT_TRUE(samePixels(*taken->bitmap, direct)) << name;
    EXPECT_EQ(taken->params.FileName, file(name));
    EXPECT_EQ(taken->params.FileType, io.Params().FileType) << name;
    EXPECT_FALSE(preloader.take(file(name))) << name << ": handed over once";
  }
}

TEST_F(Preloading, KeepsOnlyTheWantedNeighbours) {
  setNeighbours({file("a.png"), file("b.jpg"), file("c.bmp")});
  waitForDecodes(2);
  QTest::qWait(200);  // room for a third report, which must not come
  EXPECT_EQ(log, (Decodes{{"a.png", true}, {"b.jpg", true}})) << "two neighbours at most";
  setNeighbours({file("b.jpg"), file("c.bmp")});  // a is dropped, b kept, c asked for now
  waitForDecodes(3);
  // One worker takes jobs in order: a second decode of b would have come before c.
  EXPECT_EQ(log, (Decodes{{"a.png", true}, {"b.jpg", true}, {"c.bmp", true}}));
  EXPECT_FALSE(preloader.take(file("a.png")));
  EXPECT_TRUE(preloader.take(file("b.jpg")));
  EXPECT_TRUE(preloader.take(file("c.bmp")));

  setNeighbours({file("a.png")});
  waitForDecodes(4);
  preloader.clear();
  EXPECT_FALSE(preloader.take(file("a.png"))) << "cleared";
}

TEST_F(Preloading, ANewViewBackgroundDecodesAgain) {
  // A PNG without a background chunk keeps the preset, which LoadFromDecoded compares with
  // the view's colour: a result preset with an older colour would change the view.
  const TRGB before{1, 2, 3}, after{4, 5, 6};
  preloader.setNeighbours({file("a.png")}, TIOParams{}, DecodeMode::Auto, before);
  waitForDecodes(1);
  preloader.setNeighbours({file("a.png")}, TIOParams{}, DecodeMode::Auto, after);
  waitForDecodes(2);
  const std::shared_ptr<DecodeResult> taken = preloader.take(file("a.png"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->params.PNG_Background, after);
}

TEST_F(Preloading, RefusesAFileThatChangedSinceItWasDecoded) {
  ScratchDir dir;
  const auto changing = convertTo(dir / "changing.png", {"-size", "8x8", "xc:red"});
  setNeighbours({changing});
  waitForDecodes(1);
  convertTo(changing, {"-size", "9x9", "xc:blue"});
  std::filesystem::last_write_time(changing, std::filesystem::last_write_time(changing) + std::chrono::seconds(5));
  EXPECT_FALSE(preloader.take(changing));
  EXPECT_FALSE(preloader.take(changing)) << "the stale result was dropped";
}

TEST_F(Preloading, ADamagedFileFails) {
  setNeighbours({file("damaged.png")});
  waitForDecodes(1);
  EXPECT_EQ(log, (Decodes{{"damaged.png", false}}));
  EXPECT_FALSE(preloader.take(file("damaged.png")));
}

TEST_F(Preloading, AnAbandonedJobsResultNeverAppears) {
  const auto big = file("big.jpg");
  setNeighbours({big});
  QTest::qWait(50);                // most likely mid-decode by now; queued is dropped alike
  setNeighbours({file("c.bmp")});  // the big decode is abandoned wherever it is
  waitForDecodes(1);
  // One worker takes jobs in order: a result of the big decode would have come first.
  EXPECT_EQ(log, (Decodes{{"c.bmp", true}}));
  EXPECT_FALSE(preloader.take(big));
}

TEST_F(Preloading, DestroyedWhileDecodingStopsItsWorker) {
  bool reported = false;
  {
    Preloader other;
    QObject::connect(&other, &Preloader::decoded, [&] { reported = true; });
    other.setNeighbours({file("big.jpg")}, TIOParams{}, DecodeMode::Auto);
    QTest::qWait(50);  // let the worker start on it
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace vm::test
