// Edit masks of the masked edits: the desktop's mask notation mapped onto
// QLineEdit's input mask.
//
// Desktop mask: "MASK[;SAVE[;BLANK]]". Its characters map as follows:
//   L letter required -> A     l letter optional -> a
//   A letter/digit    -> N     a letter/digit opt. -> n
//   C any character   -> X     c any optional    -> x
//   0 digit required  -> 9     9 digit optional  -> 0
//   # digit or sign   -> #     > upper case      -> >    < lower case -> <
//   <> case as typed  -> !     \x literal x      -> \x
//   _ a blank literal -> " "   ! (keep leading blanks) dropped: Qt always
//                                keeps what is typed
// Every other character is a literal; letters that QLineEdit would read as
// mask characters (N n X x D d H h B b) are escaped. SAVE is ignored (the
// edit's text always holds the literals); BLANK becomes the mask's blank
// character (default "_", as on the desktop). An empty mask is no mask.
#ifndef QRV_CONTROLS_EDIT_MASK_H_
#define QRV_CONTROLS_EDIT_MASK_H_

#include <QString>

namespace qrv {

QString ToQtInputMask(const QString& desktop_mask);

}  // namespace qrv

#endif  // QRV_CONTROLS_EDIT_MASK_H_
