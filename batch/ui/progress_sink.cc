/*
 * Formats a detail as the file alone while rows are not counted. Otherwise it adds rows done, then
 * "/total" when the total is positive, then " lines".
 */
#include "batch/ui/progress_sink.h"

namespace qrv {

std::string WorkDetail::Text() const {
  std::string text = file;
  if (rows_done < 0) return text;
  text += " " + std::to_string(rows_done);
  if (rows_total > 0) text += "/" + std::to_string(rows_total);
  return text + " lines";
}

}  // namespace qrv
