// The file-type filter of the open and save dialogs, built from the format registry: pairs of
// title and mask list in one "|"-separated text ("JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg|...").
#pragma once

#include <string>

#include "image/global_settings.h"
#include "io/format_registry.h"

namespace vm {

enum TIEShowFormats {
  iesfImagesAndVideos,
  iesfImagesOnly,
  iesfVideosOnly,
  iesfAllOnly,
  iesfLayerFormatsOnly,
  iesfLayerFormatsPriority,
};

struct DialogFilterRequest {
  bool save = false;
  TIEShowFormats showFormats = iesfImagesOnly;
  int limitToFileType = -1;     // a file type whose entry leads (the save dialog's only entry)
  std::string extendedFilters;  // further "title|masks" pairs
  TMsgLanguage language = msEnglish;
};

// Open dialog: the all-images pair, the all-files pair, then one entry per readable format
// (JPEG first). Save dialog: one entry per writable format (JPEG first).
std::string buildDialogFilter(const FormatRegistry& registry, const DialogFilterRequest& request);

}  // namespace vm
