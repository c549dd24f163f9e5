// Parameters of the JPEG XL codec. Animations give their frames by ImageIndex, each frame's
// delay in GIF_DelayTime (hundredths of a second) as GIF frames do.
#pragma once

namespace vm {

struct JXLParamGroup {
  // Reading: the file stores its colours losslessly. Writing: store them losslessly.
  bool JXL_Lossless = false;
  // Writing: the visual distance of lossy compression, 0.1 (near lossless) to 15; 1 is
  // visually lossless.
  double JXL_Distance = 1.0;
  // Writing: the encoder's effort, 1 (fastest) to 9 (smallest).
  int JXL_Effort = 7;
  // Reading: the file holds a JPEG file recompressed losslessly (it can be given back as it was).
  bool JXL_HasJPEGReconstruction = false;

  void defaultsJXL() {
    JXL_Lossless = false;
    JXL_Distance = 1.0;
    JXL_Effort = 7;
    resetInfoJXL();
  }
  void resetInfoJXL() { JXL_HasJPEGReconstruction = false; }
};

// The distance of a JPEG-like quality (0..100): 100 is lossless (0), 90 is visually lossless
// (1), lower qualities grow the distance up to 15.
double JXLDistanceOfQuality(int quality);
int JXLQualityOfDistance(double distance);

}  // namespace vm
