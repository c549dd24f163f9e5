// TForm18: the properties command, which fills the properties window and shows it.
#include "app/form18.h"
#include "app/image_info.h"
#include "image/color_management.h"
#include "vect/image_vect.h"

namespace vm {

void TForm18::AdvGlowButton22Click() {
  ImageInfo->showFor(*ImageVect1->IEBitmap(), CurrentFile, ImageVect1->IO().Params());
}

void TForm18::ShowPropertyIOParams(const TIOParams& params) {
  ImageInfo->ShowPropertyIOParams(CurrentFile, params,
                                  QString::fromStdString(ColorProfileDescription(*ImageVect1->IEBitmap())));
}

}  // namespace vm
