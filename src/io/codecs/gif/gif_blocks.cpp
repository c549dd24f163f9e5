// Walks the blocks of a GIF file once, recording the logical screen, every frame (graphic
// control data, descriptor, colour table, where its image data start) and the comments, and
// fills the parameters from what it found.
#include <cstring>

#include "image/global_settings.h"
#include "image/row_convert.h"
#include "io/codecs/gif/gif_format.h"
#include "io/stream_reader.h"

namespace vm {

std::array<TRGB, 256> GifColorTable::lookup() const {
  std::array<TRGB, 256> lut{};
  for (int i = 0; i < count() && i < 256; ++i) lut[size_t(i)] = colors[size_t(i)];
  return lut;
}

bool GifColorTable::isBlackWhite() const {
  return count() == 2 && colors[0] == TRGB{0, 0, 0} && colors[1] == TRGB{255, 255, 255};
}

namespace {

class BlockWalker {
 public:
  explicit BlockWalker(StreamReader& in) : in_(in) {}

  bool readHeader(GifScreen& screen) {
    char head[6];
    in_.read(head, sizeof head);
    screen.version.assign(head, sizeof head);
    screen.width = in_.u16le();
    screen.height = in_.u16le();
    const uint8_t flags = in_.u8();
    screen.backgroundIndex = in_.u8();
    screen.ratio = in_.u8();
    if (!in_.ok() || std::memcmp(head, "GIF", 3) != 0) return false;
    screen.tableBits = (flags & 7) + 1;
    if (flags & 0x80) readColorTable(screen.globalTable, screen.tableBits);
    return true;
  }

  // Reads up to the next image descriptor and its local table; false at the trailer or at the
  // end of the data. The graphic control data of the last extension before it go to the frame.
  bool nextFrame(GifFrame& frame, std::vector<std::string>& comments) {
    frame = GifFrame{};
    for (;;) {
      const uint8_t introducer = in_.u8();
      if (!in_.ok() || introducer == 0x3B) return false;
      if (introducer == 0x21) {
        readExtension(frame, comments);
      } else if (introducer == 0x2C) {
        return readDescriptor(frame);
      }
      // Any other byte introduces nothing: it is passed over.
    }
  }

  void skipSubBlocks() {
    uint8_t scratch[255];
    for (;;) {
      const uint8_t n = in_.u8();
      if (!in_.ok() || n == 0) return;
      in_.read(scratch, n);
    }
  }

 private:
  void readColorTable(GifColorTable& table, int bits) {
    table.bits = bits;
    const size_t entries = size_t(1) << bits;
    uint8_t rgb[256 * 3];
    const size_t got = in_.readSome(rgb, entries * 3);
    if (got < entries * 3) in_.fail();
    table.colors.resize(got / 3);
    rgbBytesToBGR(rgb, table.colors.data(), int(got / 3));
  }

  void readExtension(GifFrame& frame, std::vector<std::string>& comments) {
    const uint8_t label = in_.u8();
    if (label == 0xF9) {
      uint8_t control[255]{};
      const uint8_t n = in_.u8();
      in_.read(control, n);
      if (n >= 4) {
        const int disposal = (control[0] >> 2) & 7;
        frame.disposal = disposal <= ioGIF_RestorePrev ? disposal : ioGIF_None;
        frame.transparent = control[0] & 1;
        frame.delay = control[1] | control[2] << 8;
        frame.transparentIndex = control[3];
      }
    } else if (label == 0xFE) {
      readComment(comments);
      return;
    }
    skipSubBlocks();
  }

  // Each sub-block is one line: its text up to the first zero byte, when not empty.
  void readComment(std::vector<std::string>& comments) {
    char text[255];
    for (;;) {
      const uint8_t n = in_.u8();
      if (!in_.ok() || n == 0) return;
      if (!in_.read(text, n)) return;
      const std::string line(text, strnlen(text, n));
      if (!line.empty()) comments.push_back(line);
    }
  }

  bool readDescriptor(GifFrame& frame) {
    frame.left = in_.u16le();
    frame.top = in_.u16le();
    frame.width = in_.u16le();
    frame.height = in_.u16le();
    const uint8_t flags = in_.u8();
    frame.interlaced = flags & 0x40;
    if (flags & 0x80) readColorTable(frame.localTable, (flags & 7) + 1);
    frame.dataPosition = in_.position();
    return in_.ok();
  }

  StreamReader& in_;
};

}  // namespace

bool indexGifFile(TIEStream& stream, GifFileIndex& index) {
  index = GifFileIndex{};
  StreamReader in(stream);
  BlockWalker walker(in);
  if (!walker.readHeader(index.screen)) return false;
  index.endsAfterHeader = stream.Remaining() <= 0;
  GifFrame frame;
  while (walker.nextFrame(frame, index.comments)) {
    index.frames.push_back(std::move(frame));
    in.u8();  // the minimum code size
    walker.skipSubBlocks();
  }
  return true;
}

void setGifScreenParams(const GifScreen& screen, TIOParams& params) {
  params.GIF_Version = screen.version;
  params.GIF_WinWidth = screen.width;
  params.GIF_WinHeight = screen.height;
  params.GIF_Ratio = screen.ratio;
  params.GIF_Background = screen.background();
  params.SetDpiX(IEGlobalSettings().DefaultDPIX);
  params.SetDpiY(IEGlobalSettings().DefaultDPIY);
  params.SamplesPerPixel = 1;
}

void setGifFrameParams(const GifScreen& screen, const GifFrame& frame, TIOParams& params) {
  const GifColorTable& table = frame.table(screen);
  params.GIF_TranspColor = table.at(frame.transparentIndex);
  params.GIF_XPos = frame.left;
  params.GIF_YPos = frame.top;
  params.Width = params.OriginalWidth = frame.width;
  params.Height = params.OriginalHeight = frame.height;
  params.GIF_DelayTime = frame.delay;
  params.GIF_FlagTranspColor = frame.transparent;
  params.GIF_Interlaced = frame.interlaced;
  params.GIF_Action = TIEGIFAction(frame.disposal);
  params.BitsPerSample = table.present() ? table.bits : screen.tableBits;
  params.ColorMap = table.colors;
}

}  // namespace vm
