// The contract of the picture library libPicStore.so (built in services/), which the controls draw their
// glyphs from: numbered glyph pictures for the buttons. Pictures are drawn by the library itself; numbers 1
// to GetMaxBmpID() are valid. A picture holds one or more glyph images side by side, each as wide as the
// picture is high (for example 4: the normal image and the disabled one).
//
// Free functions without shared state; callable from any thread that may use
// QImage (no QApplication is needed).
#ifndef QRV_CONTROLS_PICTURE_LIBRARY_H_
#define QRV_CONTROLS_PICTURE_LIBRARY_H_

class QImage;

extern "C" {

// The highest picture number the library delivers.
__attribute__((visibility("default"))) int GetMaxBmpID();

// On success fills *bitmap with picture `number` and returns true. Returns
// false (leaving *bitmap unchanged) for a number outside 1..GetMaxBmpID() or
// a null bitmap.
__attribute__((visibility("default"))) bool LoadBmp(QImage* bitmap, int number);

}  // extern "C"

#endif  // QRV_CONTROLS_PICTURE_LIBRARY_H_
