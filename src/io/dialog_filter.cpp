/*
 * Builds the open or save dialog's filter text from the format registry. buildDialogFilter picks
 * which registry rows go to a FilterBuilder, and in what order, from showFormats. The builder
 * keeps three strings: every entry, a ';'-terminated list of every mask for the all-graphics pair,
 * and the entry of limitToFileType. build() joins these last. Each entry is appended as
 * "|title|masks", so a leading bar has to be dropped wherever an entry begins the text.
 */
#include "io/dialog_filter.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "io/file_types.h"
#include "io/messages.h"

namespace vm {

namespace {

// Layer formats lead with iesfLayerFormatsOnly and iesfLayerFormatsPriority, in this order.
constexpr std::array<int, 4> kLayerFormats = {ioLYR, ioPSD, ioSVG, ioPDF};

// Checks whether a file type is one of the four in kLayerFormats. buildDialogFilter uses it to
// skip those rows in the second pass of layer-priority mode.
bool isLayerFormat(int fileType) { return std::ranges::find(kLayerFormats, fileType) != kLayerFormats.end(); }

// The cast to unsigned char keeps std::tolower defined for bytes above 127, so extension "JPG"
// becomes "jpg".
std::string lower(std::string s) {
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Entries start with '|', so one that begins the whole text loses that bar. Any other string is
// returned as it is.
std::string withoutLeadingBar(const std::string& s) { return s.starts_with('|') ? s.substr(1) : s; }

class FilterBuilder {
 public:
  explicit FilterBuilder(const DialogFilterRequest& request) : request_(request) {}

  void addRow(const TIEFileFormatInfo& row) {
    // A row is skipped if it has no extensions, or if it lacks the function for this dialog: a
    // writer when saving, a reader when opening.
    if (row.extensionList().empty() || !(request_.save ? bool(row.WriteFunction) : bool(row.ReadFunction))) return;
    std::string masks;
    // For example, the extensions {JPG, JPEG} give the masks "*.jpg;*.jpeg".
    for (const std::string& ext : row.extensionList()) masks += (masks.empty() ? "*." : ";*.") + lower(ext);
    // Camera raw names too many extensions to show them all.
    const std::string shown = row.FileType == ioRAW ? "*.cr2;*.crw;*.dng;*.nef;*.raw;*.orf;*.nrw..." : masks;
    // For example, "|JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg". For camera raw, the shortened list
    // is shown in the title while the full masks still do the filtering.
    const std::string entry = "|" + row.FullName + " (" + shown + ")|" + masks;
    // In layer-priority mode JPEG keeps its registry place, so the layer formats added first stay
    // in front.
    const bool jpegFirst = row.FileType == ioJPEG && request_.showFormats != iesfLayerFormatsPriority;
    addEntry(entry, masks, row.FileType, jpegFirst);
  }

  void addVideos() {
    // AVI is offered in both dialogs. MPEG and WMV are offered only for opening.
    addEntry("|" + IEMessage(IEMSG_WINDOWSVIDEO, request_.language) + " (*.avi)|*.avi", "*.avi", ioAVI, false);
    if (request_.save) return;
    addEntry("|MPEG Video (*.mpeg;*.mpg)|*.mpeg;*.mpg", "*.mpeg;*.mpg", ioMPEG, false);
    addEntry("|Windows Media Video (*.wmv)|*.wmv", "*.wmv", ioWMV, false);
  }

  // Pairs of title and masks; the masks join the all-formats list.
  void addExtended(const std::string& pairs) {
    if (pairs.empty()) return;
    entries_ += "|" + pairs;
    size_t start = 0;
    // The fields alternate title and masks, so only odd fields are masks. For
    // "Foo|*.foo|Bar|*.bar", fields 1 and 3 are added. The test start <= size also reads a last
    // field with no bar after it, and start then becomes size+1.
    for (int field = 0; start <= pairs.size(); ++field) {
      size_t end = pairs.find('|', start);
      if (end == std::string::npos) end = pairs.size();
      if (field % 2 == 1) addMasks(pairs.substr(start, end - start));
      start = end + 1;
    }
  }

  std::string build() const {
    // A save dialog gets no all-graphics or all-files pair. It gets only the limited entry when
    // one matched, and every entry otherwise.
    if (request_.save) return withoutLeadingBar(limited_.empty() ? entries_ : limited_);
    std::string all;
    if (request_.showFormats != iesfAllOnly && !allMasks_.empty())
      all = IEMessage(IEMSG_ALLGRAPHICS, request_.language) + "|" + allMasks_.substr(0, allMasks_.size() - 1) + "|";
    const std::string allFiles = IEMessage(IEMSG_ALLFILES, request_.language) + " (*.*)|*.*";
    // When an entry is limited, it leads and is followed only by the all-graphics and all-files
    // pairs; every other entry is dropped.
    if (!limited_.empty()) return withoutLeadingBar(limited_) + "|" + all + allFiles;
    return all + allFiles + entries_;
  }

 private:
  // JPEG leads both the entries and the all-formats list.
  void addEntry(const std::string& entry, const std::string& masks, int fileType, bool inFront) {
    // inFront prepends the entry, so JPEG moves to the head however late its row comes.
    entries_ = inFront ? entry + entries_ : entries_ + entry;
    addMasks(masks, inFront);
    // If the same type is added again later, its entry replaces the earlier one here.
    if (fileType == request_.limitToFileType) limited_ = entry;
  }

  void addMasks(const std::string& masks, bool inFront = false) {
    // The masks are split on ';', empty pieces are skipped, and each piece is ended with ';'. For
    // example, "*.mpeg;*.mpg" appends "*.mpeg;*.mpg;".
    std::string list;
    size_t start = 0;
    while (start < masks.size()) {
      size_t end = masks.find(';', start);
      if (end == std::string::npos) end = masks.size();
      if (end > start) list += masks.substr(start, end - start) + ";";
      start = end + 1;
    }
    allMasks_ = inFront ? list + allMasks_ : allMasks_ + list;
  }

  // This is a reference, so the request must outlive the builder; in buildDialogFilter it does.
  const DialogFilterRequest& request_;
  std::string entries_, allMasks_, limited_;
};

}  // namespace

std::string buildDialogFilter(const FormatRegistry& registry, const DialogFilterRequest& request) {
  FilterBuilder builder(request);
  const TIEShowFormats show = request.showFormats;
  // Layer formats come first, in kLayerFormats order. Codes missing from the registry are skipped.
  if (show == iesfLayerFormatsOnly || show == iesfLayerFormatsPriority)
    for (int fileType : kLayerFormats)
      if (const TIEFileFormatInfo* row = registry.byCode(fileType)) builder.addRow(*row);
  if (show == iesfImagesAndVideos || show == iesfImagesOnly || show == iesfAllOnly || show == iesfLayerFormatsPriority)
    for (const TIEFileFormatInfo& row : registry.rows())
      if (show != iesfLayerFormatsPriority || !isLayerFormat(row.FileType)) builder.addRow(row);
  if (show == iesfImagesAndVideos || show == iesfVideosOnly || show == iesfAllOnly) builder.addVideos();
  // The extended pairs always come after the registry and video entries.
  builder.addExtended(request.extendedFilters);
  return builder.build();
}

}  // namespace vm
