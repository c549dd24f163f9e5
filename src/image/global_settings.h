// Engine-wide settings: one object per process, created on first use. Each module reads the
// settings it needs; tests and tools may change them (the fuzzers lower the pixel budget).
#pragma once

#include <cstdint>
#include <filesystem>

#include "image/geometry_types.h"

namespace vm {

enum TMsgLanguage { msSystem, msEnglish, msChinese, msChineseTraditionalBig5 };
enum TIEDitherMethod { ieOrdered, ieThreshold, ieDithering };

struct TIEGlobalSettings {
  int DefaultDPIX = 300;
  int DefaultDPIY = 300;
  TMsgLanguage MsgLanguage = msSystem;

  // Grey weights in per cent.
  int RedToGrayCoef = 21;
  int GreenToGrayCoef = 71;
  int BlueToGrayCoef = 8;

  int ColorReductionAlgorithm = -1;
  int ColorReductionQuality = -1;

  // CMYK goes through lcms2 with this profile when it is on and the profile loads; otherwise
  // through the plain formula on the stored complements.
  bool UseCMYKProfile = true;
  std::filesystem::path CMYKProfile;

  int MaxImageEMFSize = 8000;
  // Geometry: the filter used where a caller asks for "the default" (and the fallback of
  // rfBilinear and rfBicubic for formats they do not serve), the rotation edge mode, and the
  // worker threads of the resampler: at most ImageProcMaxThreads, and one thread for images
  // of fewer than ImageProcThreadsMinSize pixels. DefaultCoresCount -1: ask the system.
  TResampleFilter DefaultResampleFilter = rfFastLinear;
  TIEAntialiasMode DefaultRotateAntiAlias = ierFast;
  int ImageProcMaxThreads = 4;
  int ImageProcThreadsMinSize = 65536;
  int DefaultCoresCount = -1;

  // Pixel data larger than this many bytes lives in a memory-mapped temporary file instead of
  // main memory. -1: the total physical memory divided by 1.1 (32 MB when unknown).
  int64_t MinFileSize = -1;

  // Largest width x height accepted from any file header or size request.
  int64_t MaxImagePixels = int64_t(1) << 30;
};

TIEGlobalSettings& IEGlobalSettings();

}  // namespace vm
