/*
 * Checks the fixed six-element shape of a queue entry and names its elements for messages. The
 * problem comes back as text rather than an exception, so an empty string means the shape is fine.
 */
#include "host/entry_shape.h"

namespace qrv {

namespace {

constexpr const char* kElementNames[] = {"queue id",        "company",       "user",
                                         "the job's array", "database name", "log-file suffix"};
constexpr int kElements = 6;
constexpr int kJobArray = 3;

}  // namespace

std::string EntryElementName(size_t index) {
  return index < static_cast<size_t>(kElements) ? kElementNames[index] : "";
}

std::string EntryShapeProblem(const Variant& entry) {
  if (!entry.IsArray() || entry.DimCount() != 1) return "a queue entry must be an array of parameters";
  // The bounds are read rather than assumed, so an array with any lower bound is counted, and
  // element 3 is taken from its own LowBound.
  const int count = entry.HighBound(1) - entry.LowBound(1) + 1;
  if (count != kElements) {
    std::string names;
    // Joins all six names into the message.
    for (const char* name : kElementNames) names += std::string(names.empty() ? "" : ", ") + name;
    return "the queue entry has " + std::to_string(count) + " element" + (count == 1 ? "" : "s") +
           "; it needs " + std::to_string(kElements) + ": " + names;
  }
  const Variant& job = entry.At(entry.LowBound(1) + kJobArray);
  if (!job.IsArray()) {
    return std::string("element 3 of the queue entry (the job's array) holds a ") +
           Variant::TypeName(job.type()) + ", not an array";
  }
  return std::string();
}

}  // namespace qrv
