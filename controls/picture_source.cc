#include "controls/picture_source.h"

#include <utility>

#include "controls/picture_library.h"

namespace qrv {
namespace {

// The picture library, linked in: the UI library does not load without it.
class PicStoreSource : public PictureSource {
 public:
  int MaxId() override { return GetMaxBmpID(); }
  bool Load(QImage* bitmap, int number) override { return LoadBmp(bitmap, number); }
};

PicStoreSource& Library() {
  static PicStoreSource source;
  return source;
}

PictureSource*& Installed() {
  static PictureSource* source = &Library();
  return source;
}

}  // namespace

PictureSource& CurrentPictureSource() { return *Installed(); }

PictureSource* SetPictureSource(PictureSource* source) {
  return std::exchange(Installed(), source != nullptr ? source : &Library());
}

}  // namespace qrv
