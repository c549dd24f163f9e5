// The EXIF, GPS and interoperability fields of an image (from a JPEG APP1 block or a TIFF's
// own directories), and the EXIF thumbnail.
//
// Absent values keep the defaults below: integers -1 (sizes 0), rationals -1 (brightness,
// exposure bias and maximum aperture -1000), texts empty. Texts are UTF-8; the UTF-16 XP
// fields are converted on reading and writing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vm {

class TIEBitmap;

struct EXIFParamGroup {
  bool EXIF_HasEXIFData = false;
  // The thumbnail of the EXIF block (directory 1), upright; null when there is none.
  std::shared_ptr<TIEBitmap> EXIF_Bitmap;

  // Main directory
  std::string EXIF_ImageDescription, EXIF_Make, EXIF_Model, EXIF_DateTime, EXIF_Software, EXIF_Artist, EXIF_Copyright;
  int EXIF_Orientation = 1;
  double EXIF_XResolution = 0, EXIF_YResolution = 0;
  int EXIF_ResolutionUnit = 2;
  int EXIF_XPRating = -1;
  std::string EXIF_XPTitle, EXIF_XPComment, EXIF_XPAuthor, EXIF_XPKeywords, EXIF_XPSubject;
  std::array<double, 2> EXIF_WhitePoint{-1, -1};
  std::array<double, 6> EXIF_PrimaryChromaticities{-1, -1, -1, -1, -1, -1};
  std::array<double, 3> EXIF_YCbCrCoefficients{-1, -1, -1};
  int EXIF_YCbCrPositioning = -1;
  std::array<double, 6> EXIF_ReferenceBlackWhite{-1, -1, -1, -1, -1, -1};
  std::vector<int> EXIF_SubjectArea;

  // EXIF directory
  double EXIF_ExposureTime = -1, EXIF_FNumber = -1;
  int EXIF_ExposureProgram = -1;
  std::array<int, 2> EXIF_ISOSpeedRatings{0, 0};
  std::string EXIF_ExifVersion, EXIF_DateTimeOriginal, EXIF_DateTimeDigitized;
  double EXIF_CompressedBitsPerPixel = -1, EXIF_ShutterSpeedValue = -1, EXIF_ApertureValue = -1;
  double EXIF_BrightnessValue = -1000, EXIF_ExposureBiasValue = -1000, EXIF_MaxApertureValue = -1000;
  double EXIF_SubjectDistance = -1;
  int EXIF_MeteringMode = -1, EXIF_LightSource = -1, EXIF_Flash = -1;
  double EXIF_FocalLength = -1;
  std::string EXIF_SubsecTime, EXIF_SubsecTimeOriginal, EXIF_SubsecTimeDigitized, EXIF_FlashPixVersion;
  int EXIF_ColorSpace = -1;
  int EXIF_ExifImageWidth = 0, EXIF_ExifImageHeight = 0;
  std::string EXIF_RelatedSoundFile;
  double EXIF_FocalPlaneXResolution = -1, EXIF_FocalPlaneYResolution = -1;
  int EXIF_FocalPlaneResolutionUnit = -1;
  double EXIF_ExposureIndex = -1;
  int EXIF_SensingMethod = -1, EXIF_FileSource = -1, EXIF_SceneType = -1, EXIF_ExposureMode = -1, EXIF_WhiteBalance = -1;
  double EXIF_DigitalZoomRatio = -1;
  int EXIF_FocalLengthIn35mmFilm = -1, EXIF_SceneCaptureType = -1, EXIF_GainControl = -1;
  int EXIF_Contrast = -1, EXIF_Saturation = -1, EXIF_Sharpness = -1, EXIF_SubjectDistanceRange = -1;
  std::string EXIF_ImageUniqueID, EXIF_CameraOwnerName, EXIF_BodySerialNumber;
  std::string EXIF_LensMake, EXIF_LensModel, EXIF_LensSerialNumber;
  double EXIF_Gamma = -1;
  int EXIF_SubjectLocationX = -1, EXIF_SubjectLocationY = -1;
  // The first 8 bytes of the comment name its character code ("ASCII", "UNICODE", ...).
  std::string EXIF_UserComment, EXIF_UserCommentCode;

  // GPS directory
  std::string EXIF_GPSVersionID;  // dotted, "2.2.0.0"
  std::string EXIF_GPSLatitudeRef, EXIF_GPSLongitudeRef;
  double EXIF_GPSLatitudeDegrees = -1, EXIF_GPSLatitudeMinutes = -1, EXIF_GPSLatitudeSeconds = -1;
  double EXIF_GPSLongitudeDegrees = -1, EXIF_GPSLongitudeMinutes = -1, EXIF_GPSLongitudeSeconds = -1;
  int EXIF_GPSAltitudeRef = -1;
  double EXIF_GPSAltitude = -1;
  double EXIF_GPSTimeStampHour = -1, EXIF_GPSTimeStampMinute = -1, EXIF_GPSTimeStampSecond = -1;
  std::string EXIF_GPSSatellites, EXIF_GPSStatus, EXIF_GPSMeasureMode;
  double EXIF_GPSDOP = -1;
  std::string EXIF_GPSSpeedRef, EXIF_GPSTrackRef, EXIF_GPSImgDirectionRef, EXIF_GPSMapDatum;
  double EXIF_GPSSpeed = -1, EXIF_GPSTrack = -1, EXIF_GPSImgDirection = -1;
  std::string EXIF_GPSDestLatitudeRef, EXIF_GPSDestLongitudeRef;
  double EXIF_GPSDestLatitudeDegrees = -1, EXIF_GPSDestLatitudeMinutes = -1, EXIF_GPSDestLatitudeSeconds = -1;
  double EXIF_GPSDestLongitudeDegrees = -1, EXIF_GPSDestLongitudeMinutes = -1, EXIF_GPSDestLongitudeSeconds = -1;
  std::string EXIF_GPSDestBearingRef, EXIF_GPSDestDistanceRef;
  double EXIF_GPSDestBearing = -1, EXIF_GPSDestDistance = -1;
  std::string EXIF_GPSDateStamp;

  // Interoperability directory
  std::string EXIF_InteropIndex, EXIF_InteropVersion;

  // Every field back to its absent value, the thumbnail dropped.
  void ResetEXIF() { *this = EXIFParamGroup(); }

  // Field by field; thumbnails are equal when they are the same bitmap object.
  friend bool operator==(const EXIFParamGroup&, const EXIFParamGroup&) = default;
};

}  // namespace vm
