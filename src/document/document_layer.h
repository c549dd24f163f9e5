// What a view keeps with the image it shows and that must stay with that image when another
// is shown: the annotation layer's objects. A document owns its layer without knowing its type.
#pragma once

namespace vm {

class DocumentLayer {
 public:
  virtual ~DocumentLayer() = default;
  // Whether the layer holds nothing a user made (no objects): such a layer needs no saving.
  virtual bool IsEmpty() const = 0;
};

}  // namespace vm
