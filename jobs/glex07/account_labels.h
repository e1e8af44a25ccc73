// AccountLabels: the account label map of one export. A label is an account
// code with "-" between the parts that belong to each level (1002-01-03).
//
// Codes and labels are kept in two parallel lists in the order they were
// added; a look-up finds the first entry whose code equals the given code
// without regard to ASCII letter case, through a hash index (O(1)).
// Built once per run, read by every writer; single-threaded.
#ifndef QRV_JOBS_GLEX07_ACCOUNT_LABELS_H_
#define QRV_JOBS_GLEX07_ACCOUNT_LABELS_H_

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrv {
class CodePageEncoder;
}

namespace qrv::glex07 {

class AccountLabels {
 public:
  void Clear();
  // Appends a code with its label (a code already present is appended again;
  // look-ups keep finding the first entry).
  void Add(std::string code, std::string label);
  // Position of the first entry of code, -1 when absent.
  int IndexOf(std::string_view code) const;
  bool Contains(std::string_view code) const { return IndexOf(code) >= 0; }
  // The label of code, empty when the code is not in the map.
  const std::string& Label(std::string_view code) const;

  // One row of the account tree: A an account, B itself or a direct
  // sub-account. B is split at the length of A measured in `encoder`'s code
  // page (see CodePageOffset, platform/codepage.h).
  void AddTreeRow(const std::string& a, const std::string& b, const CodePageEncoder* encoder = nullptr);

  int Count() const { return static_cast<int>(codes_.size()); }
  const std::string& CodeAt(int i) const { return codes_[static_cast<size_t>(i)]; }
  const std::string& LabelAt(int i) const { return labels_[static_cast<size_t>(i)]; }

 private:
  struct CaseInsensitiveHash {
    size_t operator()(std::string_view s) const noexcept;
  };
  struct CaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };
  std::vector<std::string> codes_;
  std::vector<std::string> labels_;
  // Lower-cased key storage lives in codes_; the index maps views into a
  // separate key store so that vector growth cannot invalidate them.
  std::vector<std::unique_ptr<std::string>> keys_;
  std::unordered_map<std::string_view, int, CaseInsensitiveHash, CaseInsensitiveEqual> index_;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_ACCOUNT_LABELS_H_
