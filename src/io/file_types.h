// File-type codes of the format registry. 0 means no format.
#pragma once

namespace vm {

// Being zero lets detection results be tested as booleans, as in detect's `if (const int iso =
// ...)`.
inline constexpr int ioUnknown = 0;
inline constexpr int ioTIFF = 1;
inline constexpr int ioGIF = 2;
inline constexpr int ioJPEG = 3;
inline constexpr int ioPCX = 4;
inline constexpr int ioBMP = 5;
inline constexpr int ioICO = 6;
inline constexpr int ioCUR = 7;
inline constexpr int ioPNG = 8;
inline constexpr int ioWMF = 9;
inline constexpr int ioEMF = 10;
inline constexpr int ioTGA = 11;
inline constexpr int ioPXM = 12;
inline constexpr int ioJP2 = 13;
inline constexpr int ioJ2K = 14;
// AVI, WMV and MPEG reach the dialog filter through addVideos, not through registry rows.
inline constexpr int ioAVI = 15;
inline constexpr int ioWBMP = 16;
inline constexpr int ioPS = 17;
inline constexpr int ioPDF = 18;
inline constexpr int ioDCX = 19;
inline constexpr int ioRAW = 20;
inline constexpr int ioBMPRAW = 21;
inline constexpr int ioWMV = 22;
inline constexpr int ioMPEG = 23;
inline constexpr int ioPSD = 24;
inline constexpr int ioIEV = 25;
inline constexpr int ioLYR = 26;
// This is a format of its own, chosen by the save table for the extension "ALL".
inline constexpr int ioALL = 27;
inline constexpr int ioDICOM = 28;
inline constexpr int ioHDP = 29;
inline constexpr int ioSVG = 31;
inline constexpr int ioDDS = 32;
inline constexpr int ioHEIF = 33;
inline constexpr int ioWEBP = 34;
inline constexpr int ioAVIF = 35;
inline constexpr int ioJXL = 36;
// Content detected as ioOtherWIC in a file with a raw extension counts as RAW, except in Content
// mode.
inline constexpr int ioOtherWIC = 99;

}  // namespace vm
