// Parameters of the AVIF codec. Image sequences give their frames by ImageIndex, each frame's
// delay in GIF_DelayTime (hundredths of a second) as GIF frames do.
#pragma once

namespace vm {

struct AVIFParamGroup {
  // Writing: the quality, 0..100 (100 keeps every colour of an 8-bit image, as lossless).
  int AVIF_Quality = 60;
  // Writing: the encoder's speed, 0 (slowest, smallest) to 10 (fastest).
  int AVIF_Speed = 6;
  // Reading: the colour description of the file (ITU-T H.273 code points; 2 = unspecified).
  int AVIF_ColorPrimaries = 2;
  int AVIF_TransferCharacteristics = 2;
  int AVIF_MatrixCoefficients = 2;

  void defaultsAVIF() {
    AVIF_Quality = 60;
    AVIF_Speed = 6;
    resetInfoAVIF();
  }
  void resetInfoAVIF() { AVIF_ColorPrimaries = AVIF_TransferCharacteristics = AVIF_MatrixCoefficients = 2; }
};

}  // namespace vm
