/*
 * Gives the annotation view its handle rules and the Obj* properties that read and write object
 * records. Every accessor goes through object(), which sends -1 to the template fNewObj and any
 * other handle through requireLive onto the shown document's AnnotationObjects heap, raising
 * "Invalid object index" before a setter changes anything. objs() gives a document without
 * annotation objects an empty set when a heap handle is first resolved. Setters end in changed(),
 * which marks the document modified and repaints, except for the template.
 */
#include "vect/image_vect.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "image/exception.h"
#include "image/system_colors.h"
#include "vect/memo_layout.h"

namespace vm {

namespace {

// The view's own font, 8 points at 96 dots per inch, in the face new objects write with.
const TIEFont kViewFont{QStringLiteral("Arial"), -11, {}, clWindowText, DEFAULT_CHARSET};

[[noreturn]] void invalidIndex() { throw EIEException("Invalid object index"); }

}  // namespace

TImageVect::TImageVect(QWidget* parent) : TImageView(parent) {
  // The template starts with the view's font and takes the font's colour as its pen colour, as
  // SetObjFont does for any object.
  fNewObj.LogFont = TIELogFont::of(kViewFont);
  fNewObj.PenColor = kViewFont.Color;
  fDrawsOverImage = true;
  fMouseStableTimer.setSingleShot(true);
  // mouseStable runs once each time the single-shot timer is started and runs out.
  connect(&fMouseStableTimer, &QTimer::timeout, this, [this] { mouseStable(); });
  createTextControl();
}

TImageVect::~TImageVect() = default;

// --- handles --------------------------------------------------------------------------------

AnnotationObjects& TImageVect::objs() const {
  Document& shown = *document();
  // A layer of another type, or none, is replaced by an empty object set; the static_cast below
  // relies on that layer having just been set.
  if (auto* objects = dynamic_cast<AnnotationObjects*>(shown.Layer())) return *objects;
  shown.SetLayer(std::make_unique<AnnotationObjects>());
  return static_cast<AnnotationObjects&>(*shown.Layer());
}

// Editing belongs to the image it started on; the template's picture comes along.
void TImageVect::DocumentChanged(Document* previous) {
  // Editing and interactions are ended first, since they work on objects of the previous document.
  endTextEditing();
  CancelInteracts();
  // The template's picture moves only when the previous document held annotation objects; objs()
  // makes the new document's set if it has none.
  if (auto* before = previous ? dynamic_cast<AnnotationObjects*>(previous->Layer()) : nullptr)
    moveTemplatePicture(*before, objs());
}

// The template's picture slot is the view's, whatever objects it shows.
void TImageVect::moveTemplatePicture(AnnotationObjects& from, AnnotationObjects& to) {
  // Nothing moves between the same store or when the template holds no valid slot, e.g. BitmapIdx
  // -1.
  if (&from == &to || fNewObj.BitmapIdx < 0 || size_t(fNewObj.BitmapIdx) >= from.Pictures.size()) return;
  // The bitmap is taken before releasePicture so that it outlives the slot being freed.
  std::shared_ptr<TIEBitmap> picture = from.Pictures[size_t(fNewObj.BitmapIdx)].Bitmap;
  from.releasePicture(fNewObj.BitmapIdx);
  fNewObj.BitmapIdx = to.holdPicture(std::move(picture));
}

int TImageVect::liveHandle(int hobj) const {
  const auto& heap = objs().Heap;
  // -2 becomes the last heap entry, e.g. heap size 5 gives 4; an empty heap gives -1, which the
  // next check rejects.
  if (hobj == kLastAdded) hobj = int(heap.size()) - 1;
  // Null entries are removed slots, which count as dead handles.
  if (hobj < 0 || size_t(hobj) >= heap.size() || !heap[size_t(hobj)]) return -1;
  return hobj;
}

int TImageVect::requireLive(int hobj) const {
  const int h = liveHandle(hobj);
  if (h < 0) invalidIndex();
  return h;
}

const TIEVObject& TImageVect::object(int hobj) const {
  if (hobj == kTemplate) return fNewObj;
  return *objs().Heap[size_t(requireLive(hobj))];
}

TIEVObject& TImageVect::object(int hobj) {
  // The non-const overload reuses the const lookup; casting the const away is valid because *this
  // is not const here.
  return const_cast<TIEVObject&>(std::as_const(*this).object(hobj));
}

void TImageVect::changed(int hobj) {
  if (hobj == kTemplate) return;
  document()->SetModified(true);
  Update();
}

void TImageVect::vectorialChanged() {
  document()->SetModified(true);
  if (OnVectorialChanged) OnVectorialChanged(this);
}

// --- properties with behaviour ----------------------------------------------------------------

void TImageVect::SetObjKind(int hobj, TIEVObjectKind v) {
  setKind(object(hobj), v, fNewObj.LogFont);
  changed(hobj);
}

void TImageVect::SetObjFont(int hobj, const TIEFont& font) {
  TIEVObject& o = object(hobj);
  o.LogFont = TIELogFont::of(font);
  o.PenColor = font.Color;
  changed(hobj);
}

void TImageVect::SetObjText(int hobj, const QString& s) {
  TIEVObject& o = object(hobj);
  o.TextFormat.clear();
  o.TextFormatRef.clear();
  o.Text = s;
  // Only the carriage returns go, so "a\r\nb" is stored as "a\nb".
  o.Text.remove(QChar(13));
  if (o.Kind == iekMEMO && o.TextAutoSize) {
    // y2 is inclusive: y1 10 and a fitting height of 30 give y2 39; without a height, y2 stays as
    // it was.
    if (const std::optional<int> h = memoFittingHeight(o)) o.y2 = o.y1 + *h - 1;
  }
  changed(hobj);
}

TRect TImageVect::GetObjRect(int hobj) const {
  const TIEVObject& o = object(hobj);
  return TRect{o.x1, o.y1, o.x2, o.y2};
}

void TImageVect::SetObjRect(int hobj, const TRect& rect) {
  TIEVObject& o = object(hobj);
  o.x1 = rect.Left;
  o.y1 = rect.Top;
  o.x2 = rect.Right;
  o.y2 = rect.Bottom;
  changed(hobj);
}

int TImageVect::ObjWidth(int hobj) const {
  const TIEVObject& o = object(hobj);
  // Inclusive span in either direction: x1 10 and x2 4 give 7.
  return std::abs(o.x2 - o.x1) + 1;
}

int TImageVect::ObjHeight(int hobj) const {
  const TIEVObject& o = object(hobj);
  return std::abs(o.y2 - o.y1) + 1;
}

void TImageVect::SetObjWidth(int hobj, int v) {
  TIEVObject& o = object(hobj);
  // The width is applied from x1, so v 1 gives x2 equal to x1.
  o.x2 = o.x1 + v - 1;
  changed(hobj);
}

void TImageVect::SetObjHeight(int hobj, int v) {
  TIEVObject& o = object(hobj);
  o.y2 = o.y1 + v - 1;
  changed(hobj);
}

TIELogFont& TImageVect::fontOf(int hobj) {
  std::optional<TIELogFont>& font = object(hobj).LogFont;
  // A missing font record is created with default fields, so setting one field gives the object a
  // font.
  if (!font) font.emplace();
  return *font;
}

QString TImageVect::ObjFontName(int hobj) const {
  const TIEVObject& o = object(hobj);
  return o.LogFont ? o.LogFont->FaceName : QString();
}

void TImageVect::SetObjFontName(int hobj, const QString& v) {
  fontOf(hobj).FaceName = TIELogFont::fittingFaceName(v);
  changed(hobj);
}

int TImageVect::ObjFontHeight(int hobj) const {
  const TIEVObject& o = object(hobj);
  return o.LogFont ? o.LogFont->Height : 0;
}

void TImageVect::SetObjFontHeight(int hobj, int v) {
  fontOf(hobj).Height = v;
  changed(hobj);
}

TFontStyles TImageVect::ObjFontStyles(int hobj) const {
  const TIEVObject& o = object(hobj);
  return o.LogFont ? o.LogFont->styles() : TFontStyles{};
}

void TImageVect::SetObjFontStyles(int hobj, TFontStyles v) {
  fontOf(hobj).setStyles(v);
  changed(hobj);
}

void TImageVect::SetObjUserData(int hobj, std::vector<uint8_t> v) { setField(hobj, &TIEVObject::UserData, std::move(v)); }

void TImageVect::SetObjUserDataLength(int hobj, int v) {
  // Negative lengths are treated as 0; bytes added by growing are zero.
  object(hobj).UserData.resize(size_t(std::max(0, v)));
  changed(hobj);
}

}  // namespace vm
