/*
 * Keeps account codes and labels in two lists in the order they were added. A hash index maps each
 * code to the position of its first entry, hashing and comparing with ASCII letters folded to
 * lower case. AddTreeRow builds a child's label from its parent's label, so a parent has to be
 * added before its children for its label to be used.
 */
#include "jobs/glex07/account_labels.h"

#include <algorithm>
#include <memory>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace qrv::glex07 {

namespace {
// Folds only 'A' to 'Z'; bytes of a multi-byte code page pass unchanged.
inline unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
const std::string kEmpty;
}  // namespace

size_t AccountLabels::CaseInsensitiveHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the lower-cased bytes.
  size_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= Lower(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool AccountLabels::CaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

void AccountLabels::Clear() {
  codes_.clear();
  labels_.clear();
  index_.clear();
  keys_.clear();
}

void AccountLabels::Add(std::string code, std::string label) {
  int pos = static_cast<int>(codes_.size());
  // Only a code not yet indexed (ignoring ASCII case) enters the index, so a later duplicate goes
  // into the lists alone and IndexOf keeps returning the first position.
  if (index_.find(code) == index_.end()) {
    keys_.push_back(std::make_unique<std::string>(code));
    index_.emplace(*keys_.back(), pos);
  }
  codes_.push_back(std::move(code));
  labels_.push_back(std::move(label));
}

int AccountLabels::IndexOf(std::string_view code) const {
  auto it = index_.find(code);
  return it == index_.end() ? -1 : it->second;
}

const std::string& AccountLabels::Label(std::string_view code) const {
  int i = IndexOf(code);
  return i < 0 ? kEmpty : labels_[static_cast<size_t>(i)];
}

void AccountLabels::AddTreeRow(const std::string& a, const std::string& b, const CodePageEncoder* encoder) {
  if (a != b) {
    // B's first part is as long as A in the code page's bytes.
    size_t n = CodePageOffset(b, CodePageLength(a, encoder), encoder);
    std::string rest = b.substr(n);
    int parent = IndexOf(a);
    // Example: a "1002" labelled "1002", b "100201", n 4: rest is "01" and the label is "1002-01".
    // When a has no label, b's own first n bytes stand in for it.
    std::string label = parent >= 0 ? labels_[static_cast<size_t>(parent)] : b.substr(0, n);
    label += '-';
    label += rest;
    Add(b, std::move(label));
  } else if (!Contains(b)) {
    Add(b, b);
  }
}

}  // namespace qrv::glex07
