// Parameters of the WebP codec. Animated files give their frames by ImageIndex, each frame's
// delay in GIF_DelayTime (hundredths of a second) as GIF frames do.
#pragma once

namespace vm {

struct WEBPParamGroup {
  // Writing: the quality of lossy compression, 0..100; with WEBP_Lossless, how hard the
  // encoder works for a smaller file.
  int WEBP_Quality = 80;
  // Reading: the image is stored losslessly. Writing: store it losslessly.
  bool WEBP_Lossless = false;
  // Writing: the encoder's trade between speed and size, 0 (fastest) to 6 (smallest).
  int WEBP_Method = 4;
  // Reading: the file is an animation; its loop count (0: for ever).
  bool WEBP_Animated = false;
  int WEBP_LoopCount = 0;

  void defaultsWEBP() {
    WEBP_Quality = 80;
    WEBP_Lossless = false;
    WEBP_Method = 4;
    resetInfoWEBP();
  }
  void resetInfoWEBP() {
    WEBP_Animated = false;
    WEBP_LoopCount = 0;
  }
};

}  // namespace vm
