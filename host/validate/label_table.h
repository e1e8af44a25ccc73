// The account labels of a set with what the checks need of each account.
// Every record of a voucher file looks its label up, so the table is flat
// and small (open addressing, 8 bytes a slot) rather than a node per label.
// A label is held by its BoundedKey, so a label of any length takes at most
// a few hundred bytes. Not thread-safe; owned by the validation of one set.
#ifndef QRV_HOST_VALIDATE_LABEL_TABLE_H_
#define QRV_HOST_VALIDATE_LABEL_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrv::validate {

class LabelTable {
 public:
  struct Account {
    uint32_t category = 0;  // index into the set's categories
    int64_t line = 0;       // the account file's line that carries the label
  };

  // Adds label with account. When the label is already there, adds nothing
  // and returns the account it has; otherwise returns nullptr.
  const Account* Add(std::string_view label, const Account& account);
  // The account of label; nullptr when the table lacks it.
  const Account* Find(std::string_view label) const;

  size_t Size() const { return labels_.size(); }
  // The key of the i-th label: the label itself up to kKeptBytes.
  std::string_view LabelAt(size_t i) const { return labels_[i]; }

 private:
  const Account* AddKey(std::string_view key, const Account& account);
  const Account* FindKey(std::string_view key) const;
  struct Slot {
    uint32_t tag = 0;    // high half of the label's hash
    uint32_t index = 0;  // 1 + position in labels_; 0 for a free slot
  };
  static uint64_t Hash(std::string_view label);
  // The slot of label, or the free slot where it would go.
  size_t Probe(std::string_view label, uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::vector<std::string> labels_;
  std::vector<Account> accounts_;
};

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_LABEL_TABLE_H_
