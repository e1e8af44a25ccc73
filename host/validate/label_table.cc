/*
 * Maps labels to accounts in an open-addressing table whose slots hold a 32-bit hash tag and a
 * 1-based index into the parallel labels_ and accounts_ vectors, index 0 meaning empty. Labels
 * longer than kKeptBytes are stored and sought under BoundedKey(label).
 */
#include "host/validate/label_table.h"

#include "host/validate/bounded_key.h"

namespace qrv::validate {

uint64_t LabelTable::Hash(std::string_view label) {
  // FNV-1a: labels are short, and it needs no set-up per call.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : label) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

size_t LabelTable::Probe(std::string_view label, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const auto tag = static_cast<uint32_t>(hash >> 32);
  // Linear probing with wraparound; the mask needs a power-of-two size, which Grow keeps. The loop
  // ends only because AddKey keeps at least half the slots empty.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.index == 0 || (s.tag == tag && labels_[s.index - 1] == label)) return i;
  }
}

void LabelTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  // Starts at 1024 slots and doubles; entries are reinserted because their slots depend on the
  // mask.
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  for (const Slot& s : old) {
    if (s.index == 0) continue;
    const uint64_t hash = Hash(labels_[s.index - 1]);
    slots_[Probe(labels_[s.index - 1], hash)] = s;
  }
}

const LabelTable::Account* LabelTable::Add(std::string_view label, const Account& account) {
  return label.size() > kKeptBytes ? AddKey(BoundedKey(label), account) : AddKey(label, account);
}

const LabelTable::Account* LabelTable::Find(std::string_view label) const {
  return label.size() > kKeptBytes ? FindKey(BoundedKey(label)) : FindKey(label);
}

const LabelTable::Account* LabelTable::AddKey(std::string_view label, const Account& account) {
  if ((labels_.size() + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = Hash(label);
  Slot& s = slots_[Probe(label, hash)];
  // An existing label keeps its first account and gets it back; nullptr means the label was new.
  if (s.index != 0) return &accounts_[s.index - 1];
  labels_.emplace_back(label);
  accounts_.push_back(account);
  s.tag = static_cast<uint32_t>(hash >> 32);
  s.index = static_cast<uint32_t>(labels_.size());
  return nullptr;
}

const LabelTable::Account* LabelTable::FindKey(std::string_view label) const {
  if (slots_.empty()) return nullptr;
  const Slot& s = slots_[Probe(label, Hash(label))];
  return s.index == 0 ? nullptr : &accounts_[s.index - 1];
}

}  // namespace qrv::validate
