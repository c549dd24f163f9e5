// Parameters of the camera raw codec. By default a raw file shows the preview the camera
// embedded (at once); the full development of the sensor data is asked for by clearing
// RAW_GetEmbeddedJpeg.
#pragma once

#include <string>

namespace vm {

struct RAWParamGroup {
  // The camera's own preview instead of developing the sensor data; a file without a usable
  // preview is developed anyway.
  bool RAW_GetEmbeddedJpeg = true;
  // Development: half the width and height (four sensor pixels to one, no interpolation).
  bool RAW_HalfSize = false;
  // Development: the white balance the camera recorded, or one computed from the picture.
  bool RAW_UseCameraWB = true;
  bool RAW_UseAutoWB = false;
  // Development: brighten so that the histogram fills the range.
  bool RAW_AutoAdjustColors = false;
  // Reading: the camera's maker and model; whether the picture is the embedded preview.
  std::string RAW_Camera;
  bool RAW_IsPreview = false;

  void resetInfoRAW() {
    RAW_Camera.clear();
    RAW_IsPreview = false;
  }
};

}  // namespace vm
