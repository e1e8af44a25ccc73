// Where the glyph buttons get their pictures: the picture library (GetMaxBmpID,
// LoadBmp) unless a test installs another source, for example one that counts
// calls or fails.
//
// GUI thread only. The installed source must outlive its installation.
#ifndef QRV_CONTROLS_PICTURE_SOURCE_H_
#define QRV_CONTROLS_PICTURE_SOURCE_H_

class QImage;

namespace qrv {

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The highest valid picture number.
  virtual int MaxId() = 0;
  // True when *bitmap now holds picture `number`. May throw; the buttons catch.
  virtual bool Load(QImage* bitmap, int number) = 0;
};

// The installed source; the picture library by default.
PictureSource& CurrentPictureSource();

// Installs `source` (null restores the picture library); returns the previous one.
PictureSource* SetPictureSource(PictureSource* source);

}  // namespace qrv

#endif  // QRV_CONTROLS_PICTURE_SOURCE_H_
