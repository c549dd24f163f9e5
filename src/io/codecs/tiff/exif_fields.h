// EXIF metadata in TIFF structures: the EXIF fields of a page's main directory and of the
// EXIF (34665), GPS (34853) and interoperability (40965) directories it points to, read into
// the EXIF_ parameters and written back from them. TIFF pages and the JPEG codec's EXIF block
// (a TIFF structure in an APP1 marker) both go through these two functions.
#pragma once

#include "io/codecs/tiff/tiff_directory.h"
#include "io/codecs/tiff/tiff_directory_writer.h"
#include "io/params/exif_params.h"

namespace vm {

// Fills the EXIF fields from `mainIFD` and the directories it points to (read through the
// same stream, base and byte order). EXIF_HasEXIFData becomes true when an EXIF directory is
// found, or always with `mainIsExif` (an EXIF block whose main directory stands in for a
// missing EXIF directory). Resolutions are in dots per inch: centimetre values (unit 3) are
// multiplied by 2.54 and EXIF_ResolutionUnit keeps the unit read. Absent tags leave the
// fields at their absent values.
void readEXIFFields(const TIETIFFIFDReader& mainIFD, TIEStream& stream, EXIFParamGroup& exif, bool mainIsExif);

// Adds the EXIF tags of the main directory (description, resolution in inches, orientation,
// make, model, ...) and the EXIF directory, plus the interoperability directory when
// EXIF_InteropIndex is set and the GPS directory when EXIF_GPSVersionID is set. Fields at
// their absent values are left out.
void addEXIFTags(TIETIFFIFDWriter& mainIFD, const EXIFParamGroup& exif);

}  // namespace vm
