// TIEMetafile: a Windows metafile (WMF, placeable WMF) or enhanced metafile (EMF, EMF+ only,
// EMF+ dual) held in memory, with what its header says: the type, the bounding size in pixels
// and the frame its records draw in. Draw() plays the records scaled into a rectangle.
//
// Sizes: a placeable WMF's bounding box at its units per inch, shown at 96 pixels per inch; a
// WMF without one, its window extent; an EMF's frame (hundredths of a millimetre) at the
// resolution of its reference device, or its bounds when the frame is unusable. A WMF whose
// records draw beyond that window is framed by what they draw instead, at the same scale (a
// page-sized window with the shapes placed past its edges shows the whole drawing). All size
// arithmetic is 64-bit or floating, and a size beyond the integer range counts as the largest
// int.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class QPainter;

namespace vm {

class TIEStream;

// The header types of the platform: 1 WMF, 2 placeable WMF, 3 EMF, 4 EMF+ only, 5 EMF+ dual.
enum class MetafileType { None = 0, Wmf = 1, PlaceableWmf = 2, Emf = 3, EmfPlusOnly = 4, EmfPlusDual = 5 };

struct MetafileHeader {
  MetafileType type = MetafileType::None;
  int width = 0;   // pixels
  int height = 0;
  // The part of the reference device the picture shows, in its pixels: the EMF's frame; the
  // WMF's window, or what its records draw where that leaves the window.
  double left = 0, top = 0, right = 0, bottom = 0;
  double pixelsPerMm = 96 / 25.4;  // the reference device's resolution
  // WMF: the window (logical units; the placeable bounding box, or the window the first records
  // set) and the reference device it maps onto, from (0, 0) to (deviceWidth, deviceHeight) —
  // the bounding box at 96 pixels per inch, or one pixel per unit without one.
  double windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;
  double deviceWidth = 0, deviceHeight = 0;
  size_t recordsStart = 0;         // the first record after the header
  uint32_t objectCount = 0;        // size of the object table the header asks for
};

class TIEMetafile {
 public:
  TIEMetafile() = default;
  // Reads the whole file or the stream from its position; data that hold no metafile (or
  // more than the player accepts) leave the header cleared.
  explicit TIEMetafile(const std::filesystem::path& fileName);
  explicit TIEMetafile(TIEStream& stream);
  explicit TIEMetafile(std::vector<uint8_t> bytes);

  int GetWidth() const { return fHeader.width; }
  int GetHeight() const { return fHeader.height; }
  bool IsWmf() const { return fHeader.type == MetafileType::Wmf || fHeader.type == MetafileType::PlaceableWmf; }
  bool IsEmf() const { return fHeader.type == MetafileType::Emf; }
  bool IsEmfPlus() const { return int(fHeader.type) > 3; }
  bool IsEmfPlusDual() const { return fHeader.type == MetafileType::EmfPlusDual; }
  const MetafileHeader& Header() const { return fHeader; }

  // Plays the records into (0, 0, width, height) of the painter, which must be active on a
  // raster of at least that size. EMF+ records are not played: a dual file draws its EMF
  // records.
  void Draw(QPainter& painter, int width, int height) const;

  static constexpr size_t kMaxBytes = size_t(512) << 20;

 private:
  void parse();

  std::vector<uint8_t> fData;
  MetafileHeader fHeader;
};

}  // namespace vm
